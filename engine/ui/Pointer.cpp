#include "engine/ui/Pointer.h"

namespace Engine {

namespace {
PointerState& Store() noexcept
{
    static PointerState s_state;
    return s_state;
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

void Pointer::Reset() noexcept
{
    Store() = {};
}

} // namespace Engine
