#pragma once
// A picture read back from a drawn frame: width x height pixels, rows from the top down,
// 3 bytes (red, green, blue) or 4 (with alpha) per pixel, no padding between rows.
//
// Encode makes a PNG or JPEG file's bytes (SDL_image); it answers none (logged) when
// encoding fails or the image is empty. A small copyable value. Any thread.

#include <cstdint>
#include <optional>
#include <vector>

namespace Engine {

enum class ImageEncoding { Png, Jpeg };

struct PixelImage {
    int width = 0;
    int height = 0;
    int channels = 3;
    std::vector<std::uint8_t> pixels;

    bool Empty() const noexcept { return width <= 0 || height <= 0 || pixels.empty(); }
    // Red, green, blue, alpha (255 without an alpha channel) of a pixel; x from the left,
    // y from the top. Outside the image: all zero.
    struct Rgba {
        std::uint8_t r = 0, g = 0, b = 0, a = 0;
        friend bool operator==(const Rgba&, const Rgba&) = default;
    };
    Rgba At(int x, int y) const noexcept;

    // `quality` (1..100) is for JPEG.
    std::optional<std::vector<std::uint8_t>> Encode(ImageEncoding encoding, int quality = 90) const;
    // Reads a PNG or JPEG file's bytes back (for tests and tools); none when they do not decode.
    static std::optional<PixelImage> Decode(const std::vector<std::uint8_t>& bytes);
    // The same, read only as the given format (no guessing from the bytes: a file of
    // another kind, or one that merely looks like it, does not decode).
    static std::optional<PixelImage> Decode(const std::vector<std::uint8_t>& bytes, std::optional<ImageEncoding> only);
};

} // namespace Engine
