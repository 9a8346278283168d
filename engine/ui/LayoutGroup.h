#pragma once
// The base of layout groups: places a node's children (those active and not left out by
// a layout element) inside its rectangle less the padding, and reports the sizes the
// node asks of its own parent's group.
//
// The alignment (0..8: upper left, upper centre, upper right, middle left, ... lower
// right) places children that do not fill the space. Children are anchored to the
// group's upper-left corner with their pivots kept. Groups rebuild at the end of the
// frame when their layout changed, or at once through
// LayoutRebuilder::ForceRebuildLayoutImmediate. Authored fields (every group):
// "m_paddingLeft", "m_paddingRight", "m_paddingTop", "m_paddingBottom",
// "m_childAlignment". Main thread only.

#include "engine/core/Component.h"
#include "engine/core/MethodRegistry.h"
#include "engine/ui/LayoutRebuilder.h"
#include "engine/ui/Vector2.h"

namespace Engine {

class RectTransform;

class LayoutGroup : public Component {
public:
    // After the components whose Update changes what is laid out, before scroll views.
    static constexpr int c_executionOrder = 100;

    struct Padding {
        float left = 0.0f;
        float right = 0.0f;
        float top = 0.0f;
        float bottom = 0.0f;
        float Along(int axis) const noexcept { return axis == 0 ? left + right : top + bottom; }
    };

    Padding padding() const noexcept { return {m_paddingLeft, m_paddingRight, m_paddingTop, m_paddingBottom}; }
    void SetPadding(Padding padding);
    int childAlignment() const noexcept { return m_childAlignment; }
    void SetChildAlignment(int alignment);

    // The sizes gathered by the last CalculateLayoutInput of that axis.
    float minSize(int axis) const noexcept { return m_totalMin[Index(axis)]; }
    float preferredSize(int axis) const noexcept { return m_totalPreferred[Index(axis)]; }
    float flexibleSize(int axis) const noexcept { return m_totalFlexible[Index(axis)]; }

    // Gathers the sizes along `axis` from the children (their own sizes gathered first).
    virtual void CalculateLayoutInput(int axis) = 0;
    // Places the children along `axis` in the current rectangle.
    virtual void SetLayout(int axis) = 0;

    template <typename U>
    static void BindMembers(TypeBinder<U>& binder)
    {
        binder.Field("m_paddingLeft", &LayoutGroup::m_paddingLeft);
        binder.Field("m_paddingRight", &LayoutGroup::m_paddingRight);
        binder.Field("m_paddingTop", &LayoutGroup::m_paddingTop);
        binder.Field("m_paddingBottom", &LayoutGroup::m_paddingBottom);
        binder.Field("m_childAlignment", &LayoutGroup::m_childAlignment);
    }

protected:
    LayoutGroup() = default;

    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;

    static int Index(int axis) noexcept { return axis == 0 ? 0 : 1; }
    // The alignment as a fraction along `axis`, from the left or from the top.
    float AlignmentOnAxis(int axis) const noexcept;
    // Where content of `requiredSpaceWithoutPadding` starts along `axis`, from the left
    // or the top edge.
    float StartOffset(int axis, float requiredSpaceWithoutPadding) const;
    // Places `child` at `pos` from the left or top edge along `axis`, with `size` when
    // given (else its current size).
    static void SetChildAlongAxis(RectTransform& child, int axis, float pos, float size);
    static void SetChildAlongAxis(RectTransform& child, int axis, float pos);
    // A child's size along `axis` as it stands, in its own units.
    static float CurrentSize(const RectTransform& child, int axis);
    // The size of this node's rectangle along `axis`, in its own units.
    float OwnSize(int axis) const;
    void SetTotals(int axis, float min, float preferred, float flexible) noexcept;

    // Calls `visit(RectTransform&)` for every laid-out child in sibling order; returns
    // their number.
    template <typename Visit>
    int ForEachChild(Visit&& visit) const;
    int LaidOutChildCount() const;

    float m_paddingLeft = 0.0f;
    float m_paddingRight = 0.0f;
    float m_paddingTop = 0.0f;
    float m_paddingBottom = 0.0f;
    int m_childAlignment = 0;

private:
    float m_totalMin[2] = {0.0f, 0.0f};
    float m_totalPreferred[2] = {0.0f, 0.0f};
    float m_totalFlexible[2] = {0.0f, 0.0f};
    LayoutRebuilder::Built m_built;
};

} // namespace Engine

#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"

namespace Engine {

template <typename Visit>
int LayoutGroup::ForEachChild(Visit&& visit) const
{
    int count = 0;
    const GameObject& node = gameObject();
    for (std::size_t i = 0; i < node.ChildCount(); ++i) {
        GameObject& child = node.Child(i);
        if (LayoutRebuilder::IgnoresLayout(child))
            continue;
        if (RectTransform* rect = child.GetComponent<RectTransform>()) {
            visit(*rect);
            ++count;
        }
    }
    return count;
}

} // namespace Engine
