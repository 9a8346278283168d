#pragma once
// An image widget: a tint colour, a fill amount and the name of the sprite it shows.
//
// The fill amount is the shown fraction of the image, kept in [0, 1] (a value outside is
// clamped; a non-finite one is refused and logged). The sprite is referenced by resource
// name and resolved by the renderer; the empty name shows a plain rectangle. Authored
// fields: "m_sprite", "m_fillAmount". Main thread only.

#include "engine/core/Component.h"
#include "engine/core/MethodRegistry.h"
#include "engine/ui/Colour.h"

#include <string>

namespace Engine {

class Image : public Component {
    ENGINE_COMPONENT(Image, "Engine.UI.Image")

public:
    Image() = default;

    const Colour& colour() const noexcept { return m_colour; }
    void SetColour(Colour colour) noexcept { m_colour = colour; }

    float fillAmount() const noexcept { return m_fillAmount; }
    void SetFillAmount(float fraction);

    const std::string& sprite() const noexcept { return m_sprite; }
    void SetSprite(std::string name) { m_sprite = std::move(name); }

    static void BindMembers(TypeBinder<Image>& binder);

private:
    Colour m_colour{};
    float m_fillAmount = 1.0f;
    std::string m_sprite;
};

} // namespace Engine
