#pragma once
// The shared part of the horizontal and vertical layout groups: children in a row (or a
// column) with spacing between them.
//
// Along the row each child gets its minimum size, then the free space is shared up to
// the preferred sizes, then what is left goes to the flexible sizes in proportion; with
// no flexible size the row is placed by the alignment. Across the row each child takes
// the inner size, kept between its minimum and (unless flexible) its preferred size.
// With control of child size off, a child keeps its size and is placed within the size it
// would have got; child force expand makes every child at least flexible 1. The group
// asks its own parent for the sum of the children along the row (plus padding and
// spacing) and the largest child across it. Authored fields: those of LayoutGroup plus
// "m_spacing", "m_childControlWidth", "m_childControlHeight", "m_childForceExpandWidth",
// "m_childForceExpandHeight". Main thread only.

#include "engine/ui/LayoutGroup.h"

namespace Engine {

class LinearLayoutGroup : public LayoutGroup {
public:
    float spacing() const noexcept { return m_spacing; }
    void SetSpacing(float spacing);
    bool childControlWidth() const noexcept { return m_childControlWidth; }
    bool childControlHeight() const noexcept { return m_childControlHeight; }
    bool childForceExpandWidth() const noexcept { return m_childForceExpandWidth; }
    bool childForceExpandHeight() const noexcept { return m_childForceExpandHeight; }
    void SetChildControl(bool width, bool height);
    void SetChildForceExpand(bool width, bool height);

    void CalculateLayoutInput(int axis) override;
    void SetLayout(int axis) override;

    template <typename U>
    static void BindMembers(TypeBinder<U>& binder)
    {
        LayoutGroup::BindMembers(binder);
        binder.Field("m_spacing", &LinearLayoutGroup::m_spacing);
        binder.Field("m_childControlWidth", &LinearLayoutGroup::m_childControlWidth);
        binder.Field("m_childControlHeight", &LinearLayoutGroup::m_childControlHeight);
        binder.Field("m_childForceExpandWidth", &LinearLayoutGroup::m_childForceExpandWidth);
        binder.Field("m_childForceExpandHeight", &LinearLayoutGroup::m_childForceExpandHeight);
    }

protected:
    explicit LinearLayoutGroup(bool vertical) : m_vertical(vertical) {}

private:
    struct ChildSizes {
        float min = 0.0f;
        float preferred = 0.0f;
        float flexible = 0.0f;
    };
    ChildSizes SizesOf(const RectTransform& child, int axis) const;
    bool Controls(int axis) const noexcept { return axis == 0 ? m_childControlWidth : m_childControlHeight; }
    bool Expands(int axis) const noexcept { return axis == 0 ? m_childForceExpandWidth : m_childForceExpandHeight; }

    bool m_vertical;
    float m_spacing = 0.0f;
    bool m_childControlWidth = false;
    bool m_childControlHeight = false;
    bool m_childForceExpandWidth = true;
    bool m_childForceExpandHeight = true;
};

} // namespace Engine
