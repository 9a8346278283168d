/*
 * Lowers the screen resolution and keeps a matching factor for the reported DPI. Both setters
 * return when the limit is not below the native size; otherwise they record that size, set the
 * resolution, update the factor and raise the event last, so that listeners see the new factor.
 * Sizes derive from the native size, so repeated lowerings do not compound.
 */
#include "core/util/ScreenUtils.h"

#include "engine/render/Screen.h"

namespace Quendle::Core {

// -1 means not recorded yet.
int ScreenUtils::s_nativeWidth = -1;
int ScreenUtils::s_nativeHeight = -1;
float ScreenUtils::s_DPIScale = 1.0f;
Engine::Event<> ScreenUtils::OnScreenResolutionChanged;

namespace {

// Must run before SetResolution; a side already recorded is kept, so a later lowering cannot take
// a reduced size for the native one.
void RecordNativeSize()
{
    if (ScreenUtils::s_nativeWidth == -1)
        ScreenUtils::s_nativeWidth = Engine::Screen::Width();
    if (ScreenUtils::s_nativeHeight == -1)
        ScreenUtils::s_nativeHeight = Engine::Screen::Height();
}

} // namespace

int ScreenUtils::NativeWidth()
{
    return s_nativeWidth != -1 ? s_nativeWidth : Engine::Screen::Width();
}

int ScreenUtils::NativeHeight()
{
    return s_nativeHeight != -1 ? s_nativeHeight : Engine::Screen::Height();
}

Engine::Rect ScreenUtils::NativeSafeArea()
{
    return Engine::Screen::SafeArea();
}

float ScreenUtils::DPI()
{
    return Engine::Screen::Dpi() * s_DPIScale;
}

void ScreenUtils::SetMaxWidthScreenResolution(int maxWidth)
{
    if (maxWidth >= NativeWidth())
        return;
    const int nativeHeight = NativeHeight();
    const int nativeWidth = NativeWidth();
    RecordNativeSize();
    // A 1920 by 1080 screen limited to 1280 wide gets 0.5625 * 1280 = 720 lines.
    const float height = static_cast<float>(nativeHeight) / static_cast<float>(nativeWidth) * static_cast<float>(maxWidth);
    Engine::Screen::SetResolution(maxWidth, static_cast<int>(height), true);
    s_DPIScale = static_cast<float>(maxWidth) / static_cast<float>(NativeWidth());
    OnScreenResolutionChanged.Raise();
}

void ScreenUtils::SetMaxHeightScreenResolution(int maxHeight)
{
    if (maxHeight >= NativeHeight())
        return;
    const int nativeHeight = NativeHeight();
    const int nativeWidth = NativeWidth();
    RecordNativeSize();
    const int width =
        static_cast<int>(static_cast<float>(nativeWidth) / static_cast<float>(nativeHeight) * static_cast<float>(maxHeight));
    Engine::Screen::SetResolution(width, maxHeight, true);
    // Uses the truncated width: 2000 by 1000 limited to 500 high gives width 1000 and factor 0.5.
    s_DPIScale = static_cast<float>(width) / static_cast<float>(NativeWidth());
    OnScreenResolutionChanged.Raise();
}

void ScreenUtils::ResetToNativeResolution()
{
    if (NativeWidth() == Engine::Screen::Width())
        return;
    Engine::Screen::SetResolution(NativeWidth(), NativeHeight(), true);
    s_DPIScale = 1.0f;
    OnScreenResolutionChanged.Raise();
}

} // namespace Quendle::Core
