/*
 * Keeps the tint in one function-local static, made on first use, which getter and setter share.
 */
#include "engine/render/ImmediateGui.h"

namespace Engine {

namespace {
Colour& Store() noexcept
{
    static Colour s_colour = Colour::White();
    return s_colour;
}
} // namespace

Colour ImmediateGui::colour() noexcept
{
    return Store();
}

void ImmediateGui::SetColour(Colour colour) noexcept
{
    Store() = colour;
}

} // namespace Engine
