#pragma once
// The screen as the game sees it: its size in pixels, dots per inch, safe area,
// resolution requests and the sleep timeout.
//
// The size is the canvases' screen size (the portrait viewport of the window, or what a
// test or headless run set). SetResolution asks for a new size: the window installs a
// handler that enters or leaves borderless full screen and, windowed, resizes itself so
// its drawable has that many pixels (in full screen the display decides); without a
// handler the requested size becomes the screen size at once. The safe area is the whole
// screen (desktop windows have no cut-outs). Dpi is the display's, or 96 when no display
// says. The sleep timeout is c_neverSleep (the desktop's screen saver is held off) or
// c_systemSetting (the desktop decides); any other value counts as the system setting.
// Main thread only.

#include "engine/ui/Rect.h"

#include <functional>

namespace Engine {

class Screen {
public:
    static constexpr int c_neverSleep = -1;
    static constexpr int c_systemSetting = -2;

    using ResolutionHandler = std::function<void(int width, int height, bool fullScreen)>;

    static int Width() noexcept;
    static int Height() noexcept;
    static float Dpi();
    static Rect SafeArea() noexcept;

    static void SetResolution(int width, int height, bool fullScreen);
    // Replaces the handler (empty: none) and returns the previous one.
    static ResolutionHandler SetResolutionHandler(ResolutionHandler handler);

    static int SleepTimeout() noexcept;
    static void SetSleepTimeout(int timeout);
};

} // namespace Engine
