#pragma once
// The root of a UI tree: lays its nodes out in canvas units against a portrait reference
// resolution (1080x1920) and scales them to the screen.
//
// The canvas node covers the whole screen. Its scale factor blends the width ratio and
// the height ratio of screen to reference resolution in log space by m_matchWidthOrHeight
// (0 = width only, 1 = height only), so a screen of the reference shape scales evenly.
// The screen size (pixels, shared by every canvas) is set by the window, or by a test;
// until then it is the reference resolution. Screen coordinates start at the lower-left
// corner, y upwards. Main thread only.

#include "engine/core/Component.h"
#include "engine/core/MethodRegistry.h"
#include "engine/ui/Vector2.h"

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

    static void BindMembers(TypeBinder<Canvas>& binder);

private:
    float m_matchWidthOrHeight = 0.5f;
};

} // namespace Engine
