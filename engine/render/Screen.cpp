/*
 * Answers the screen's size from the canvases and passes size requests either to the installed
 * handler or straight to the canvases. The handler and the sleep timeout live in one process-wide
 * state, made on first use.
 */
#include "engine/render/Screen.h"

#include "engine/ui/Canvas.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <utility>

namespace Engine {

namespace {

struct ScreenState {
    Screen::ResolutionHandler resolution;
    int sleepTimeout = Screen::c_systemSetting;
};

ScreenState& State()
{
    static ScreenState s_state;
    return s_state;
}

} // namespace

int Screen::Width() noexcept
{
    return static_cast<int>(std::lround(Canvas::ScreenSize().x));
}

int Screen::Height() noexcept
{
    return static_cast<int>(std::lround(Canvas::ScreenSize().y));
}

float Screen::Dpi()
{
    float diagonal = 0.0f;
    // SDL is asked about display 0 once its video part is running; a failed call or a diagonal of
    // 0 falls through to 96.
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0 && SDL_GetDisplayDPI(0, &diagonal, nullptr, nullptr) == 0 && diagonal > 0.0f)
        return diagonal;
    return 96.0f;
}

Rect Screen::SafeArea() noexcept
{
    return {{0.0f, 0.0f}, Canvas::ScreenSize()};
}

void Screen::SetResolution(int width, int height, bool fullScreen)
{
    // Raised to 1 before either path, so neither the handler nor the canvases get a size of 0 or
    // less.
    width = std::max(width, 1);
    height = std::max(height, 1);
    if (State().resolution) {
        State().resolution(width, height, fullScreen);
        return;
    }
    Canvas::SetScreenSize({static_cast<float>(width), static_cast<float>(height)});
}

Screen::ResolutionHandler Screen::SetResolutionHandler(ResolutionHandler handler)
{
    return std::exchange(State().resolution, std::move(handler));
}

int Screen::SleepTimeout() noexcept
{
    return State().sleepTimeout;
}

void Screen::SetSleepTimeout(int timeout)
{
    State().sleepTimeout = timeout == c_neverSleep ? c_neverSleep : timeout;
    // SDL's screen-saver switch; before the window opens it only takes note.
    if (timeout == c_neverSleep)
        SDL_DisableScreenSaver();
    else
        SDL_EnableScreenSaver();
}

} // namespace Engine
