#pragma once
// The pointer: whether the primary button is held and where the pointer is.
//
// On the desktop the left mouse button stands in for the finger: the window reports each
// button change as it happens (NoteButton) and the pointer's place once a frame
// (SetFromWindow); tests feed it directly (Press, MoveTo, Release or Set). The position
// is in screen pixels, lower-left origin, y upwards (the space of
// RectTransform::ScreenRect). Every change of the held state is counted until the event
// system takes the counts once a frame (TakeChanges), so a click that goes down and up
// between two frames is still seen as one. Wheel movement adds up (AddScroll, y > 0 away
// from the user) until taken (TakeScroll). The state is shared by the whole process;
// Reset returns it to released at the origin with nothing counted. Main thread only.

#include "engine/ui/Vector2.h"

namespace Engine {

struct PointerState {
    bool primaryHeld = false;
    Vector2 position{};
    friend bool operator==(const PointerState&, const PointerState&) = default;
};

// How often the primary button went down and came up since the changes were last taken.
struct PointerChanges {
    int presses = 0;
    int releases = 0;
};

class Pointer {
public:
    static PointerState Current() noexcept;
    static bool IsPrimaryHeld() noexcept { return Current().primaryHeld; }
    static Vector2 Position() noexcept { return Current().position; }

    // Holds the primary button at `position`.
    static void Press(Vector2 position) noexcept;
    // Moves the pointer, held or not.
    static void MoveTo(Vector2 position) noexcept;
    // Lets go of the primary button where the pointer is.
    static void Release() noexcept;
    static void Set(PointerState state) noexcept;
    // A button change as the window's event queue reports it, in order.
    static void NoteButton(bool held) noexcept;
    // The mouse as a window reports it: left button held, position in window pixels from
    // the top-left corner, y downwards, in a window `windowHeight` pixels tall.
    static void SetFromWindow(bool leftHeld, Vector2 windowPosition, float windowHeight) noexcept;
    static PointerChanges TakeChanges() noexcept;
    static void AddScroll(Vector2 delta) noexcept;
    static Vector2 TakeScroll() noexcept;
    static void Reset() noexcept;
};

} // namespace Engine
