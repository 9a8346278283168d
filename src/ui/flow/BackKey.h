#pragma once
// The device back key as the screens see it. On the desktop the Escape key stands in for
// it: the window layer (or a test) reports each press with Press(). WentDown() is true
// for the whole frame that answers the press (the frame it arrived in, or the next one when
// it arrived between frames), so every screen active in that frame answers the same press.
// A press no screen asked about by then is dropped, never queued.
// Main thread only.

namespace Quendle::UI {

class BackKey {
public:
    BackKey() = delete;

    static void Press();
    static bool WentDown();
    // Forgets a reported press (a new runtime, a test's set-up).
    static void Clear();
};

} // namespace Quendle::UI
