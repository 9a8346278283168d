#pragma once
// The device back key as the screens see it. On the desktop the Escape key stands in for
// it: the window layer (or a test) reports each press with Press(), and WentDown() is
// true for the rest of the frame in which the press arrived, so every screen active in
// that frame answers the same press. A press is never queued into a later frame.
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
