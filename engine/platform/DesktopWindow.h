#pragma once
// The desktop window: an SDL2 window that the game draws into and whose events become
// lifecycle notifications (minimise → pause, close → pause, focus lost, quit).
//
// Open() makes a resizable, high-DPI window and its renderer (accelerated with vsync, or
// SDL's software renderer), and fails as a value when there is no display, so the caller
// can run headless instead. The UI is laid out in the renderer's output pixels, never in
// window units, so nothing is blurry on a scaled display; the portrait canvas sits centred
// in its viewport (engine/render/Viewport.h) and the background fills the margins.
//
// Pump() drains SDL's event queue once per frame: window events go to the DesktopLifecycle
// given at construction; the canvas size follows the window; the mouse feeds the pointer
// (left button = finger) in the canvas's screen pixels; F11 and Alt+Enter toggle
// borderless full screen; Escape raises BackKeyPressed and Return (without Alt)
// ReturnKeyChanged. Present() draws the frame (nothing while minimised, and nothing when it
// is the frame already shown, which is still shown again once a second), shows it, and
// paces the loop to the display's rate: vsync does it where it works, otherwise the
// window sleeps out the rest of the frame, so an idle screen never spins a core. A window
// of any size, even 1x1, keeps working. Main thread only.

#include "engine/core/Event.h"

#include <memory>
#include <string>

namespace Engine {

class DesktopLifecycle;
class Renderer;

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
    // Whether the mouse moves the pointer (on unless a scripted player is the finger).
    void SetMouseIsPointer(bool mouseIsPointer) noexcept;

    // The window's renderer, or null before Open.
    Renderer* GetRenderer() const;
    bool IsFullscreen() const;
    void ToggleFullscreen();
    // Sets the window's size in window units (the player drags it; tests call this).
    void Resize(int width, int height);
    // Whether the renderer waits for the display (vsync); otherwise Present sleeps.
    bool HasVsync() const;
    // The display's refresh rate that Present paces to (60 when the display does not say).
    int RefreshRate() const;

    // Escape, the desktop's stand-in for the device's back key; raised from Pump.
    Event<>& BackKeyPressed();
    // Return going down (true) or up (false); raised from Pump.
    Event<bool>& ReturnKeyChanged();

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
    bool m_mouseIsPointer = true;
};

} // namespace Engine
