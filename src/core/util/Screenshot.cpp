/*
 * Converts a fractional screen area to pixels, trims it to an aspect ratio and gives the picture
 * to a callback. GetScreenShot first asks the renderer to keep the frame, then starts the
 * coroutine, which waits for the end of that frame before it measures and reads. Once past the
 * wait, both a successful and a failed read end in the callback.
 */
#include "core/util/Screenshot.h"

#include "core/pools/StringUtils.h"
#include "engine/core/Console.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screen.h"

#include <utility>

namespace Quendle::Core {

void Screenshot::GetScreenShot(Engine::Rect area, float constrainAspectRatio, Callback callback)
{
    // The frame being drawn now must stay readable after it is shown.
    if (Engine::Renderer* renderer = Engine::Renderer::Current())
        renderer->KeepNextFrame();
    StartCoroutine(DoScreenShot(area, constrainAspectRatio, std::move(callback)));
}

// The parameters are taken by value because the coroutine still uses them after GetScreenShot has
// returned.
Engine::Task Screenshot::DoScreenShot(Engine::Rect area, float constrainAspectRatio, Callback callback)
{
    co_await Engine::WaitForEndOfFrame();

    const float screenWidth = static_cast<float>(Engine::Screen::Width());
    const float screenHeight = static_cast<float>(Engine::Screen::Height());
    float x0 = area.min.x * screenWidth;
    float y0 = area.min.y * screenHeight;
    float x1 = area.Max().x * screenWidth;
    float y1 = area.Max().y * screenHeight;
    float width = x1 - x0;
    float height = y1 - y0;

    if (constrainAspectRatio > 0.0f) {
        const float ratio = width / height;
        // The wanted shape is wider than the area, so the width stays and the height shrinks. An
        // area of 800 by 600 with ratio 2 becomes 800 by 400, and y0 moves up by 100 to keep the
        // centre.
        if (constrainAspectRatio > ratio) {
            const float newHeight = width / constrainAspectRatio;
            y0 = y0 + (height - newHeight) * 0.5f;
            y1 = y0 + newHeight;
            Engine::Console::Info(StringUtils::Format("Constrain ratio from {0} to {1} : height {2} to {3}",
                                                      std::span<const FormatArg>(std::initializer_list<FormatArg>{
                                                          ratio, constrainAspectRatio, height, newHeight})));
            height = newHeight;
        } else if (constrainAspectRatio < ratio) {
            // The opposite case keeps the height: 800 by 600 with ratio 1 becomes 600 by 600, and
            // x0 moves right by 100.
            const float newWidth = height * constrainAspectRatio;
            x0 = x0 + (width - newWidth) * 0.5f;
            x1 = x0 + newWidth;
            Engine::Console::Info(StringUtils::Format("Constrain ratio from {0} to {1} : width {2} to {3}",
                                                      std::span<const FormatArg>(std::initializer_list<FormatArg>{
                                                          ratio, constrainAspectRatio, width, newWidth})));
            width = newWidth;
        }
    }
    Engine::Console::Info(StringUtils::Format(
        "DoScreenShot captures pixels... x: {0} to {1}, y: {2} to {3}\n -> Texture size is {4} by {5}",
        std::span<const FormatArg>(std::initializer_list<FormatArg>{x0, x1, y0, y1, width, height})));

    // Fractions are cut off, so 100.7 gives 100 pixels. An area less than one pixel wide or high
    // skips the read, and the callback gets a default-constructed image.
    const int pixelsWide = static_cast<int>(width);
    const int pixelsHigh = static_cast<int>(height);
    Engine::PixelImage image;
    if (pixelsWide > 0 && pixelsHigh > 0) {
        Engine::Renderer* renderer = Engine::Renderer::Current();
        std::optional<Engine::PixelImage> read;
        if (renderer != nullptr)
            read = renderer->ReadScreen(static_cast<int>(x0), static_cast<int>(y0), pixelsWide, pixelsHigh, 3);
        // A picture of another size counts as a failed read, so the callback can rely on the
        // computed size.
        if (read.has_value() && read->width == pixelsWide && read->height == pixelsHigh) {
            image = std::move(*read);
        } else {
            Engine::Console::Error("Screenshot: the screen could not be read back; the picture is black");
            image.width = pixelsWide;
            image.height = pixelsHigh;
            image.channels = 3;
            // Three zero bytes per pixel; the factors are widened first so that the product is not
            // computed in int.
            image.pixels.assign(static_cast<std::size_t>(pixelsWide) * static_cast<std::size_t>(pixelsHigh) * 3, 0);
        }
    }
    if (callback)
        callback(std::move(image));
}

} // namespace Quendle::Core
