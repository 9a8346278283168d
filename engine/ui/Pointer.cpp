/*
 * Keeps one process-wide record of pointer state, change counts and wheel movement behind
 * Pointer's static calls. Apart from Reset, a button change goes through SetHeld, which does the
 * counting. The Take calls hand over what has piled up and zero it, so a second reader in the same
 * frame gets nothing.
 */
#include "engine/ui/Pointer.h"

namespace Engine {

namespace {

struct Store {
    PointerState state;
    PointerChanges changes;
    Vector2 scroll;
};

Store& Shared() noexcept
{
    static Store s_store;
    return s_store;
}

void SetHeld(bool held) noexcept
{
    Store& store = Shared();
    // A repeated report counts nothing, so NoteButton followed by SetFromWindow with the same
    // button state is one press.
    if (store.state.primaryHeld == held)
        return;
    store.state.primaryHeld = held;
    ++(held ? store.changes.presses : store.changes.releases);
}

} // namespace

PointerState Pointer::Current() noexcept
{
    return Shared().state;
}

void Pointer::Press(Vector2 position) noexcept
{
    Shared().state.position = position;
    SetHeld(true);
}

void Pointer::MoveTo(Vector2 position) noexcept
{
    Shared().state.position = position;
}

void Pointer::Release() noexcept
{
    SetHeld(false);
}

void Pointer::Set(PointerState state) noexcept
{
    Shared().state.position = state.position;
    SetHeld(state.primaryHeld);
}

void Pointer::NoteButton(bool held) noexcept
{
    SetHeld(held);
}

void Pointer::SetFromWindow(bool leftHeld, Vector2 windowPosition, float windowHeight) noexcept
{
    // Flips y: in a window 600 high, 100 from the top becomes 500.
    Shared().state.position = {windowPosition.x, windowHeight - windowPosition.y};
    SetHeld(leftHeld);
}

PointerChanges Pointer::TakeChanges() noexcept
{
    const PointerChanges taken = Shared().changes;
    Shared().changes = {};
    return taken;
}

void Pointer::AddScroll(Vector2 delta) noexcept
{
    Shared().scroll = Shared().scroll + delta;
}

Vector2 Pointer::TakeScroll() noexcept
{
    const Vector2 taken = Shared().scroll;
    Shared().scroll = {};
    return taken;
}

void Pointer::Reset() noexcept
{
    // Bypasses SetHeld: a held button comes up with no release counted.
    Shared() = {};
}

} // namespace Engine
