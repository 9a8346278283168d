#pragma once
// Where the portrait canvas sits in a window: the window's full height and a portrait
// width (9:16, the reference resolution's shape) centred, when the window is wider than
// that; the whole window when it is as narrow or narrower (the canvas's own layout
// absorbs a taller shape). The margins beside the canvas show the screen's background.
// Sizes in output pixels; a viewport is never smaller than 1x1. Any thread.

namespace Engine {

struct Viewport {
    int x = 0;
    int y = 0;
    int width = 1;
    int height = 1;

    // The viewport for an output of `outputWidth` x `outputHeight` pixels (values below 1
    // count as 1).
    static Viewport ForOutput(int outputWidth, int outputHeight) noexcept;

    friend bool operator==(const Viewport&, const Viewport&) = default;
};

} // namespace Engine
