#pragma once
// An image widget: a tint colour, a fill amount and the name of what it shows.
//
// What it shows (the sprite name, resolved by the renderer):
//   ""               a plain rectangle, with rounded corners when cornerRadius > 0;
//   "shape:rounded"  a rounded rectangle, radius cornerRadius or, when that is 0, 18% of
//                    the short side (the look's tiles, panels and buttons);
//   "shape:pill"     corners of half the short side (text buttons, the timer bar);
//   "shape:circle"   a circle in a square node (on a longer node it becomes a pill);
//   anything else    vector art: a resource name such as "Art/pause" naming an SVG file,
//                    or a picture added at run time (engine/render/RuntimeArt.h),
//                    rasterised at the node's pixel size. The colour multiplies the art,
//                    so white art takes the tint.
// Missing or damaged art is logged once by the renderer and draws nothing.
//
// The fill amount is the shown fraction, kept in [0, 1] (a value outside is clamped; a
// non-finite one is refused and logged); the image fills from its left edge. A rounded
// shape keeps its rounded right end while the filled part is wider than the shape is
// tall; below that it is cut off. A raycast target is what the pointer can hit. An image
// that fills the window is drawn over the whole window, the margins beside a centred
// portrait canvas included (the screen's background). Authored fields: "m_sprite",
// "m_fillAmount", "m_cornerRadius", "m_raycastTarget", "m_fillWindow". Main thread only.

#include "engine/core/Component.h"
#include "engine/core/MethodRegistry.h"
#include "engine/ui/Colour.h"

#include <string>
#include <string_view>

namespace Engine {

class Image : public Component {
    ENGINE_COMPONENT(Image, "Engine.UI.Image")

public:
    static constexpr std::string_view c_shapeRounded = "shape:rounded";
    static constexpr std::string_view c_shapePill = "shape:pill";
    static constexpr std::string_view c_shapeCircle = "shape:circle";

    Image() = default;
    // What a copy made by Instantiate takes over beyond the registered fields.
    void CopyFrom(const Image& other) noexcept { m_colour = other.m_colour; }

    const Colour& colour() const noexcept { return m_colour; }
    void SetColour(Colour colour) noexcept { m_colour = colour; }

    float fillAmount() const noexcept { return m_fillAmount; }
    void SetFillAmount(float fraction);

    const std::string& sprite() const noexcept { return m_sprite; }
    void SetSprite(std::string name) { m_sprite = std::move(name); }

    // Canvas units; negative or non-finite values count as 0.
    float cornerRadius() const noexcept { return m_cornerRadius; }
    void SetCornerRadius(float radius) noexcept { m_cornerRadius = radius; }

    bool raycastTarget() const noexcept { return m_raycastTarget; }
    void SetRaycastTarget(bool target) noexcept { m_raycastTarget = target; }

    bool fillWindow() const noexcept { return m_fillWindow; }
    void SetFillWindow(bool fill) noexcept { m_fillWindow = fill; }

    static void BindMembers(TypeBinder<Image>& binder);

private:
    Colour m_colour{};
    float m_fillAmount = 1.0f;
    std::string m_sprite;
    float m_cornerRadius = 0.0f;
    bool m_raycastTarget = true;
    bool m_fillWindow = false;
};

} // namespace Engine
