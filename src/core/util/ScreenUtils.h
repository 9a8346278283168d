#pragma once
// Lowers the rendering resolution to a maximum width or height while keeping the screen's
// shape, scales the reported dots per inch to match, and goes back to the native size.
//
// The native size is recorded once, at the first lowering; until then NativeWidth and
// NativeHeight follow the screen. Sizes are worked out in single-precision floats and
// truncated. Each change raises OnScreenResolutionChanged. Static, process-wide state;
// main thread only, not locked.

#include "engine/core/Event.h"
#include "engine/ui/Rect.h"

namespace Quendle::Core {

class ScreenUtils {
public:
    ScreenUtils() = delete;

    static int s_nativeWidth;
    static int s_nativeHeight;
    static float s_DPIScale;
    static Engine::Event<> OnScreenResolutionChanged;

    static int NativeWidth();
    static int NativeHeight();
    static Engine::Rect NativeSafeArea();
    static float DPI();

    static void SetMaxWidthScreenResolution(int maxWidth);
    static void SetMaxHeightScreenResolution(int maxHeight);
    static void ResetToNativeResolution();
};

} // namespace Quendle::Core
