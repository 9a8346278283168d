#pragma once
// The root of a UI tree: lays its nodes out in canvas units against a portrait reference
// resolution (1080x1920) and scales them to the screen.
//
// The canvas node covers the whole screen. Its scale factor blends the width ratio and
// the height ratio of screen to reference resolution in log space by m_matchWidthOrHeight
// (0 = width only, 1 = height only), so a screen of the reference shape scales evenly.
// The screen size (pixels, shared by every canvas) is set by the window, or by a test;
// until then it is the reference resolution. On the desktop the "screen" is the portrait
// area of the window that the canvas fills (see engine/render/Viewport.h). Screen
// coordinates start at the lower-left corner, y upwards.
//
// Enabled canvases on active objects are listed, with a version that changes with the
// list, so the renderer can keep its drawing order (scene order, as the pointer's hit
// test sees it) without searching the scene every frame; a canvas below another canvas is
// drawn as part of the outer one. Main thread
// only.

#include "engine/core/Component.h"
#include "engine/core/MethodRegistry.h"
#include "engine/ui/Vector2.h"

#include <vector>

namespace Engine {

class Canvas : public Component {
    ENGINE_COMPONENT(Canvas, "Engine.UI.Canvas")

public:
    static constexpr Vector2 c_referenceResolution{1080.0f, 1920.0f};

    Canvas() = default;

    // Screen pixels per canvas unit.
    float ScaleFactor() const noexcept;
    float matchWidthOrHeight() const noexcept { return m_matchWidthOrHeight; }
    // Clamped to [0, 1].
    void SetMatchWidthOrHeight(float match) noexcept;

    static Vector2 ScreenSize() noexcept;
    // A non-positive or non-finite size is refused (logged) and the old size kept.
    static bool SetScreenSize(Vector2 pixels);

    // Enabled canvases on active objects, in the order they were enabled.
    static const std::vector<Canvas*>& Enabled() noexcept;
    // Changes whenever a canvas is enabled or disabled.
    static unsigned EnabledVersion() noexcept;
    // Whether a canvas sits on an ancestor of this one's object.
    bool IsNested() const noexcept;

    static void BindMembers(TypeBinder<Canvas>& binder);

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    float m_matchWidthOrHeight = 0.5f;
};

} // namespace Engine
