#pragma once
// The desktop window: an SDL2 window that the game draws into and whose events become
// lifecycle notifications (minimise → pause, close → pause, focus lost, quit).
//
// Open() fails as a value when there is no display, so the caller can run headless
// instead. Pump() drains SDL's event queue once per frame and hands window events to the
// DesktopLifecycle given at construction, feeds the pointer and the canvas size, and raises
// BackKeyPressed for Escape and ReturnKeyChanged for Return; Present() shows the frame. Main thread only.

#include "engine/core/Event.h"

#include <memory>
#include <string>

namespace Engine {

class DesktopLifecycle;

class DesktopWindow {
public:
    explicit DesktopWindow(DesktopLifecycle& lifecycle);
    ~DesktopWindow();
    DesktopWindow(const DesktopWindow&) = delete;
    DesktopWindow& operator=(const DesktopWindow&) = delete;

    // Opens the window; on failure returns false and fills error with SDL's reason.
    bool Open(const std::string& title, int width, int height, std::string& error);
    bool IsOpen() const;

    void Pump();
    void Present();

    // Escape, the desktop's stand-in for the device's back key; raised from Pump.
    Event<>& BackKeyPressed();
    // Return going down (true) or up (false); raised from Pump.
    Event<bool>& ReturnKeyChanged();

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace Engine
