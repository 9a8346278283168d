/*
 * Fits the reference resolution's shape into an output by height, then centres it across the
 * width.
 */
#include "engine/render/Viewport.h"

#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

namespace Engine {

Viewport Viewport::ForOutput(int outputWidth, int outputHeight) noexcept
{
    const int width = std::max(outputWidth, 1);
    const int height = std::max(outputHeight, 1);
    const double portrait =
        static_cast<double>(Canvas::c_referenceResolution.x) / static_cast<double>(Canvas::c_referenceResolution.y);
    const int portraitWidth = std::max(1, static_cast<int>(std::lround(height * portrait)));
    if (portraitWidth >= width)
        return {0, 0, width, height};
    // With a 9:16 reference a 1600x1600 output gets 900 across, so x is (1600 - 900) / 2 = 350.
    return {(width - portraitWidth) / 2, 0, portraitWidth, height};
}

} // namespace Engine
