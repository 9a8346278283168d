#pragma once
// Sizes its own node to what the node asks of a layout (LayoutRebuilder::MinSize or
// PreferredSize along each axis), keeping the anchors: a list's content grows with its
// rows so a scroll view can scroll it. Each axis is left alone (0), fitted to the minimum
// (1) or to the preferred size (2). Authored fields: "m_horizontalFit", "m_verticalFit".
// Main thread only.

#include "engine/core/Component.h"
#include "engine/core/MethodRegistry.h"
#include "engine/ui/LayoutRebuilder.h"

namespace Engine {

class ContentSizeFitter : public Component {
    ENGINE_COMPONENT(ContentSizeFitter, "Engine.UI.ContentSizeFitter")

public:
    static constexpr int c_executionOrder = 100;

    enum class Fit { Unconstrained = 0, MinSize = 1, PreferredSize = 2 };

    ContentSizeFitter() = default;

    Fit horizontalFit() const noexcept { return FitOf(m_horizontalFit); }
    Fit verticalFit() const noexcept { return FitOf(m_verticalFit); }
    void SetFit(Fit horizontal, Fit vertical);

    // Sets the node's size along `axis` (0 width, 1 height) from its layout sizes.
    void SetLayout(int axis);

    static void BindMembers(TypeBinder<ContentSizeFitter>& binder);

protected:
    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;

private:
    static Fit FitOf(int value) noexcept;

    int m_horizontalFit = 0;
    int m_verticalFit = 0;
    LayoutRebuilder::Built m_built;
};

} // namespace Engine
