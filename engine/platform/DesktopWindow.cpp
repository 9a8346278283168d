/*
 * Runs the game's SDL2 window behind a private Impl that holds the SDL handles, the mouse state
 * and the frame clock. Open has to succeed first; until then Pump, Present, Resize and
 * ToggleFullscreen return without doing anything. In a frame, Pump drains SDL's queue, passing
 * window events to the lifecycle, keys to the two Event members and the mouse to Pointer; Present
 * then draws and waits. Size changes go through UpdateScreenSize, which hands the canvas the size
 * of the current viewport.
 */
#include "engine/platform/DesktopWindow.h"

#include "engine/core/Console.h"
#include "engine/platform/DesktopLifecycle.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screen.h"
#include "engine/render/Viewport.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Pointer.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace Engine {

namespace {
using SteadyClock = std::chrono::steady_clock;
} // namespace

struct DesktopWindow::Impl {
    DesktopLifecycle& lifecycle;
    SDL_Window* window = nullptr;
    SDL_Renderer* sdlRenderer = nullptr;
    std::unique_ptr<Renderer> renderer;
    bool sdlStarted = false;
    bool vsync = false;
    int refreshRate = 60;
    // When the next frame is due; the default value means Pace has not run yet.
    SteadyClock::time_point nextFrame{};
    // Present calls since a frame last reached the screen, counted only while the window is
    // neither minimised nor hidden.
    int framesSinceShown = 0;
    // Kept in window units and scaled only in UpdatePointer, so a size change after the last mouse
    // event is still taken into account.
    int mouseX = 0;
    int mouseY = 0;
    bool mouseHeld = false;
    Event<> backKeyPressed;
    Event<bool> returnKeyChanged;

    explicit Impl(DesktopLifecycle& target) : lifecycle(target) {}

    // Undoes Open in reverse. The resolution handler holds a raw pointer to this Impl, so it is
    // cleared first; the Renderer goes before the SDL_Renderer it was built on, and that before
    // its window. Each step checks its own handle because Open can stop halfway.
    ~Impl()
    {
        if (window) {
            Screen::SetResolutionHandler({});
        }
        renderer.reset();
        if (sdlRenderer) {
            SDL_DestroyRenderer(sdlRenderer);
        }
        if (window) {
            SDL_DestroyWindow(window);
        }
        if (sdlStarted) {
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
        }
    }

    void HandleWindowEvent(const SDL_WindowEvent& event)
    {
        switch (event.event) {
        case SDL_WINDOWEVENT_MINIMIZED: lifecycle.OnWindowEvent(WindowEvent::Minimised); break;
        case SDL_WINDOWEVENT_HIDDEN: lifecycle.OnWindowEvent(WindowEvent::Hidden); break;
        case SDL_WINDOWEVENT_RESTORED: lifecycle.OnWindowEvent(WindowEvent::Restored); break;
        case SDL_WINDOWEVENT_SHOWN: lifecycle.OnWindowEvent(WindowEvent::Shown); break;
        case SDL_WINDOWEVENT_FOCUS_GAINED: lifecycle.OnWindowEvent(WindowEvent::FocusGained); break;
        case SDL_WINDOWEVENT_FOCUS_LOST: lifecycle.OnWindowEvent(WindowEvent::FocusLost); break;
        case SDL_WINDOWEVENT_CLOSE: lifecycle.OnWindowEvent(WindowEvent::CloseRequested); break;
        // SDL sends SIZE_CHANGED for any change of size and RESIZED as well when the change came
        // from outside the program, so one drag can run this twice; the second pass just
        // recomputes the same values.
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESIZED:
        case SDL_WINDOWEVENT_DISPLAY_CHANGED:
            UpdateScreenSize();
            UpdateRefreshRate();
            renderer->Invalidate();
            break;
        case SDL_WINDOWEVENT_EXPOSED: renderer->Invalidate(); break;
        default: break;
        }
        // The first switch has only told the lifecycle about these two events. They also need a
        // redraw, because Present skips a frame that has not changed and the window may have lost
        // its picture.
        switch (event.event) {
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_SHOWN: renderer->Invalidate(); break;
        default: break;
        }
    }

    Viewport CurrentViewport() const
    {
        int width = 1;
        int height = 1;
        if (SDL_GetRendererOutputSize(sdlRenderer, &width, &height) != 0) {
            width = 1;
            height = 1;
        }
        return Viewport::ForOutput(width, height);
    }

    // The canvas lays out in drawable pixels, which differ from window units on high-DPI displays.
    void UpdateScreenSize()
    {
        const Viewport viewport = CurrentViewport();
        Canvas::SetScreenSize(Vector2{static_cast<float>(viewport.width), static_cast<float>(viewport.height)});
    }

    void UpdateRefreshRate()
    {
        SDL_DisplayMode mode{};
        // A display that fails the query or reports 0 counts as 60, which also keeps Pace from
        // dividing by zero.
        refreshRate = SDL_GetWindowDisplayMode(window, &mode) == 0 && mode.refresh_rate > 0 ? mode.refresh_rate : 60;
    }

    // The left mouse button stands in for the finger; its position is taken into the
    // portrait viewport's pixels, the canvas's screen space.
    void UpdatePointer()
    {
        int windowWidth = 0;
        int windowHeight = 0;
        SDL_GetWindowSize(window, &windowWidth, &windowHeight);
        int pixelWidth = windowWidth;
        int pixelHeight = windowHeight;
        SDL_GetRendererOutputSize(sdlRenderer, &pixelWidth, &pixelHeight);
        // Mouse events are in window units but the canvas is in output pixels. With a 400x800
        // window and an 800x1600 output both scales are 2, so a mouse at (100, 50) becomes pixel
        // (200, 100), from which the viewport's origin is then subtracted. A zero window size
        // falls back to a scale of 1.
        const float scaleX = windowWidth > 0 ? static_cast<float>(pixelWidth) / static_cast<float>(windowWidth) : 1.0f;
        const float scaleY = windowHeight > 0 ? static_cast<float>(pixelHeight) / static_cast<float>(windowHeight) : 1.0f;
        const Viewport viewport = Viewport::ForOutput(pixelWidth, pixelHeight);
        Pointer::SetFromWindow(mouseHeld,
                               Vector2{static_cast<float>(mouseX) * scaleX - static_cast<float>(viewport.x),
                                       static_cast<float>(mouseY) * scaleY - static_cast<float>(viewport.y)},
                               static_cast<float>(viewport.height));
    }

    // The mouse as its events report it (window units, y downwards).
    void HandleMouse(const SDL_Event& event)
    {
        switch (event.type) {
        case SDL_MOUSEMOTION:
            mouseX = event.motion.x;
            mouseY = event.motion.y;
            // Motion events carry the button state too, so a release whose own event never arrived
            // is noticed at the next move.
            mouseHeld = (event.motion.state & SDL_BUTTON_LMASK) != 0;
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            mouseX = event.button.x;
            mouseY = event.button.y;
            if (event.button.button == SDL_BUTTON_LEFT) {
                mouseHeld = event.type == SDL_MOUSEBUTTONDOWN;
            }
            break;
        default: break;
        }
    }

    void ToggleFullscreen()
    {
        // SDL_WINDOW_FULLSCREEN_DESKTOP includes the bit of SDL_WINDOW_FULLSCREEN, so this test is
        // true for either kind of full screen.
        const bool full = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
        if (SDL_SetWindowFullscreen(window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
            Console::Warning(std::string("Window: cannot change full screen: ") + SDL_GetError());
        }
        UpdateScreenSize();
    }

    // A resolution request: full screen is the desktop's borderless one, whose size the
    // display decides; windowed, the window is sized so its drawable has those pixels.
    void ApplyResolution(int width, int height, bool fullScreen)
    {
        // Full screen is left before anything is measured, so the scale below comes from the
        // window and not from the full-screen state.
        SDL_SetWindowFullscreen(window, fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
        if (!fullScreen) {
            int windowWidth = 1;
            int windowHeight = 1;
            int pixelWidth = 1;
            int pixelHeight = 1;
            SDL_GetWindowSize(window, &windowWidth, &windowHeight);
            SDL_GetRendererOutputSize(sdlRenderer, &pixelWidth, &pixelHeight);
            // Output pixels per window unit, taken from the width and used for both axes. If 800
            // units give 1600 pixels the scale is 2, and a request for 1080x1920 makes a window of
            // 540x960 units.
            const double scale = windowWidth > 0 && pixelWidth > 0 ? static_cast<double>(pixelWidth) / windowWidth : 1.0;
            SDL_SetWindowSize(window, std::max(1, static_cast<int>(width / scale)),
                              std::max(1, static_cast<int>(height / scale)));
        }
        UpdateScreenSize();
    }

    void HandleKey(const SDL_KeyboardEvent& key)
    {
        // SDL repeats key-down events while a key is held; dropping them makes one press raise one
        // event or toggle full screen once.
        if (key.repeat != 0) {
            return;
        }
        const bool down = key.type == SDL_KEYDOWN;
        const bool alt = (key.keysym.mod & KMOD_ALT) != 0;
        switch (key.keysym.sym) {
        case SDLK_ESCAPE:
            if (down) {
                backKeyPressed.Raise();
            }
            break;
        case SDLK_F11:
            if (down) {
                ToggleFullscreen();
            }
            break;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            if (alt) {
                if (down) {
                    ToggleFullscreen();
                }
            } else if (key.keysym.sym == SDLK_RETURN) {
                // Keypad Enter counts for the Alt shortcut only; without Alt it raises nothing.
                returnKeyChanged.Raise(down);
            }
            break;
        default: break;
        }
    }

    // Vsync paces the loop where it works; where it does not (no vsync, or a hidden or
    // minimised window whose present returns at once) sleep out the frame.
    void Pace()
    {
        // The time one frame may take, about 16.7 ms at 60 Hz.
        const auto interval = std::chrono::duration_cast<SteadyClock::duration>(
            std::chrono::duration<double>(1.0 / static_cast<double>(refreshRate)));
        const SteadyClock::time_point now = SteadyClock::now();
        if (nextFrame == SteadyClock::time_point{} || now > nextFrame + interval) {
            // First frame, or far behind: start the rhythm from now.
            nextFrame = now + interval;
            return;
        }
        // Waking within a quarter interval of the due time, or after it, is taken as the display
        // having done the waiting. At 60 Hz that is less than about 4.2 ms early; anything earlier
        // means the present did not block, or nothing was presented, and the rest is slept.
        if (vsync && now > nextFrame - interval / 4) {
            // The present waited for the display.
            nextFrame = now + interval;
            return;
        }
        std::this_thread::sleep_until(nextFrame);
        // Stepping from the due time and not from the wake-up keeps delays from adding up: waking
        // 1 ms late makes the next wait 1 ms shorter.
        nextFrame += interval;
    }
};

DesktopWindow::DesktopWindow(DesktopLifecycle& lifecycle)
    : m_impl(std::make_unique<Impl>(lifecycle))
{
}

// Defined here because destroying the unique_ptr needs the complete Impl, which only this source
// file has.
DesktopWindow::~DesktopWindow() = default;

bool DesktopWindow::Open(const std::string& title, int width, int height, std::string& error)
{
    if (IsOpen()) {
        return true;
    }
    // SIGINT and SIGTERM stay with the lifecycle's own handlers.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // An idle game must not keep the desktop from its screen saver; the game asks for that
    // itself while it needs the screen (SleepSupressionScope).
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = SDL_GetError();
        return false;
    }
    // Recorded at once, so ~Impl gives the video subsystem back even when a later step fails.
    m_impl->sdlStarted = true;
    m_impl->window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                      SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!m_impl->window) {
        error = SDL_GetError();
        return false;
    }
    m_impl->sdlRenderer =
        SDL_CreateRenderer(m_impl->window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    // Without an accelerated vsync renderer, SDL's software one is tried before giving up.
    if (!m_impl->sdlRenderer) {
        m_impl->sdlRenderer = SDL_CreateRenderer(m_impl->window, -1, SDL_RENDERER_SOFTWARE);
    }
    if (!m_impl->sdlRenderer) {
        error = SDL_GetError();
        return false;
    }
    SDL_RendererInfo info{};
    // The flags tell what SDL actually granted, not what was asked for. If the query fails, vsync
    // stays false and Pace sleeps.
    if (SDL_GetRendererInfo(m_impl->sdlRenderer, &info) == 0) {
        m_impl->vsync = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
        Console::Info(std::string("Window: drawing with ") + info.name + (m_impl->vsync ? ", vsync" : ", paced"));
    }
    m_impl->renderer = std::make_unique<Renderer>(m_impl->sdlRenderer);
    // The raw pointer stays valid because Impl lives on the heap at a fixed address, and ~Impl
    // clears the handler.
    Screen::SetResolutionHandler(
        [impl = m_impl.get()](int w, int h, bool fullScreen) { impl->ApplyResolution(w, h, fullScreen); });
    m_impl->UpdateScreenSize();
    m_impl->UpdateRefreshRate();
    return true;
}

bool DesktopWindow::IsOpen() const
{
    // Both handles are needed: a window whose renderer could not be made does not count as open.
    return m_impl->window != nullptr && m_impl->sdlRenderer != nullptr;
}

void DesktopWindow::Pump()
{
    if (!IsOpen()) {
        return;
    }
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        if (event.type == SDL_WINDOWEVENT) {
            m_impl->HandleWindowEvent(event.window);
        } else if (event.type == SDL_QUIT) {
            // By default SDL also posts SDL_QUIT after the last window's close event, so one click
            // on the close button can report CloseRequested twice.
            m_impl->lifecycle.OnWindowEvent(WindowEvent::CloseRequested);
        } else if (event.type == SDL_KEYDOWN || event.type == SDL_KEYUP) {
            m_impl->HandleKey(event.key);
        } else if (event.type == SDL_MOUSEMOTION) {
            m_impl->HandleMouse(event);
        } else if (event.type == SDL_MOUSEBUTTONDOWN || event.type == SDL_MOUSEBUTTONUP) {
            m_impl->HandleMouse(event);
            if (event.button.button == SDL_BUTTON_LEFT) {
                // Each change as it came, so a click shorter than a frame still counts.
                Pointer::NoteButton(event.type == SDL_MOUSEBUTTONDOWN);
            }
        } else if (event.type == SDL_MOUSEWHEEL) {
            // Under a flipped (natural) scroll setting SDL reports the opposite sign; multiplying
            // by -1 turns it back.
            const float direction = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
            Pointer::AddScroll(Vector2{event.wheel.preciseX * direction, event.wheel.preciseY * direction});
        }
    }
    // Done once after the queue is empty, so the pointer gets the last position of the frame and
    // not each step on the way.
    if (m_mouseIsPointer)
        m_impl->UpdatePointer();
}

void DesktopWindow::SetMouseIsPointer(bool mouseIsPointer) noexcept
{
    m_mouseIsPointer = mouseIsPointer;
}

Event<>& DesktopWindow::BackKeyPressed()
{
    return m_impl->backKeyPressed;
}

Event<bool>& DesktopWindow::ReturnKeyChanged()
{
    return m_impl->returnKeyChanged;
}

Renderer* DesktopWindow::GetRenderer() const
{
    return m_impl->renderer.get();
}

bool DesktopWindow::IsFullscreen() const
{
    return IsOpen() && (SDL_GetWindowFlags(m_impl->window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
}

void DesktopWindow::ToggleFullscreen()
{
    if (IsOpen()) {
        m_impl->ToggleFullscreen();
    }
}

void DesktopWindow::Resize(int width, int height)
{
    if (IsOpen()) {
        SDL_SetWindowSize(m_impl->window, std::max(width, 1), std::max(height, 1));
        // Updates the canvas right away; the size event that arrives in a later Pump does it
        // again.
        m_impl->UpdateScreenSize();
    }
}

bool DesktopWindow::HasVsync() const
{
    return m_impl->vsync;
}

int DesktopWindow::RefreshRate() const
{
    return m_impl->refreshRate;
}

void DesktopWindow::Present()
{
    if (!IsOpen()) {
        return;
    }
    const Uint32 flags = SDL_GetWindowFlags(m_impl->window);
    if ((flags & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN)) == 0) {
        // Once a second the frame is shown even when it did not change, in case the
        // system let go of the window's buffers.
        if (++m_impl->framesSinceShown >= m_impl->refreshRate) {
            m_impl->renderer->Invalidate();
        }
        if (m_impl->renderer->DrawFrame()) {
            SDL_RenderPresent(m_impl->sdlRenderer);
            m_impl->framesSinceShown = 0;
        }
    }
    // Also runs when nothing was drawn, since no vsync wait happens then and the loop would
    // otherwise spin.
    m_impl->Pace();
}

} // namespace Engine
