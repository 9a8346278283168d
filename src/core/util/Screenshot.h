#pragma once
// Captures part of the drawn screen into a picture once the frame has been drawn.
//
// GetScreenShot starts the capture routine on this component: at the end of the frame
// (after drawing) it works out the rectangle from `area` (fractions 0..1 of the screen,
// lower-left origin, y upwards), narrows it to `constrainAspectRatio` (width / height;
// 0 or less keeps it) about its centre, logs what it captures to the engine console, and
// reads those pixels into a 24-bit RGB picture (rows from the top) that it hands to the
// callback, which owns it from then on. When nothing can be read back (no renderer) the
// picture has the same size and is black, and an error says so. Created on first use,
// found in the scene, kept across scene loads. Main thread only.

#include "core/singletons/Singleton.h"
#include "engine/core/Task.h"
#include "engine/render/PixelImage.h"
#include "engine/ui/Rect.h"

#include <functional>

namespace Quendle::Core {

class Screenshot : public Singleton<Screenshot> {
    ENGINE_COMPONENT(Screenshot, "Quendle.Core.Screenshot")

public:
    using Callback = std::function<void(Engine::PixelImage image)>;

    Screenshot() = default;

    void GetScreenShot(Engine::Rect area, float constrainAspectRatio, Callback callback);

private:
    Engine::Task DoScreenShot(Engine::Rect area, float constrainAspectRatio, Callback callback);
};

} // namespace Quendle::Core
