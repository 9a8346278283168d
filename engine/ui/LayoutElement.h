#pragma once
// The sizes a node asks of the layout group it sits in: minimum, preferred and flexible
// width and height (canvas units; a negative value leaves that size to the node's own
// layout group, or 0), and whether the group leaves the node out altogether.
//
// A group gives each child at least its minimum, then shares the space up to the
// preferred sizes, then shares what is left in proportion to the flexible sizes. Changes
// through the setters mark every layout for a rebuild at the end of the frame. Authored
// fields: "m_ignoreLayout", "m_minWidth", "m_minHeight", "m_preferredWidth",
// "m_preferredHeight", "m_flexibleWidth", "m_flexibleHeight". Main thread only.

#include "engine/core/Component.h"
#include "engine/core/MethodRegistry.h"

namespace Engine {

class LayoutElement : public Component {
    ENGINE_COMPONENT(LayoutElement, "Engine.UI.LayoutElement")

public:
    LayoutElement() = default;

    bool ignoreLayout() const noexcept { return m_ignoreLayout; }
    float minWidth() const noexcept { return m_minWidth; }
    float minHeight() const noexcept { return m_minHeight; }
    float preferredWidth() const noexcept { return m_preferredWidth; }
    float preferredHeight() const noexcept { return m_preferredHeight; }
    float flexibleWidth() const noexcept { return m_flexibleWidth; }
    float flexibleHeight() const noexcept { return m_flexibleHeight; }
    // Axis 0 is the width, 1 the height.
    float min(int axis) const noexcept { return axis == 0 ? m_minWidth : m_minHeight; }
    float preferred(int axis) const noexcept { return axis == 0 ? m_preferredWidth : m_preferredHeight; }
    float flexible(int axis) const noexcept { return axis == 0 ? m_flexibleWidth : m_flexibleHeight; }

    void SetIgnoreLayout(bool ignore);
    void SetMinWidth(float width);
    void SetMinHeight(float height);
    void SetPreferredWidth(float width);
    void SetPreferredHeight(float height);
    void SetFlexibleWidth(float width);
    void SetFlexibleHeight(float height);

    static void BindMembers(TypeBinder<LayoutElement>& binder);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    bool m_ignoreLayout = false;
    float m_minWidth = -1.0f;
    float m_minHeight = -1.0f;
    float m_preferredWidth = -1.0f;
    float m_preferredHeight = -1.0f;
    float m_flexibleWidth = -1.0f;
    float m_flexibleHeight = -1.0f;
};

} // namespace Engine
