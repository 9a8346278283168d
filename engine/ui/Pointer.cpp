#include "engine/ui/Pointer.h"

namespace Engine {

namespace {
PointerState& Store() noexcept
{
    static PointerState s_state;
    return s_state;
}

Vector2& Scroll() noexcept
{
    static Vector2 s_scroll;
    return s_scroll;
}
} // namespace

PointerState Pointer::Current() noexcept
{
    return Store();
}

void Pointer::Press(Vector2 position) noexcept
{
    Store() = {true, position};
}

void Pointer::MoveTo(Vector2 position) noexcept
{
    Store().position = position;
}

void Pointer::Release() noexcept
{
    Store().primaryHeld = false;
}

void Pointer::Set(PointerState state) noexcept
{
    Store() = state;
}

void Pointer::SetFromWindow(bool leftHeld, Vector2 windowPosition, float windowHeight) noexcept
{
    Store() = {leftHeld, {windowPosition.x, windowHeight - windowPosition.y}};
}

void Pointer::AddScroll(Vector2 delta) noexcept
{
    Scroll() = Scroll() + delta;
}

Vector2 Pointer::TakeScroll() noexcept
{
    const Vector2 taken = Scroll();
    Scroll() = {};
    return taken;
}

void Pointer::Reset() noexcept
{
    Store() = {};
    Scroll() = {};
}

} // namespace Engine
