/*
 * Turns raw pixels into PNG or JPEG bytes and back through SDL_image, entirely in memory. Encode
 * lends the pixels to an SDL surface and gives the encoder a stream whose callbacks append to a
 * byte vector. Decode reads through an SDL memory stream and converts whatever it loaded to four
 * channels, so a three-channel picture comes back with an alpha channel.
 */
#include "engine/render/PixelImage.h"

#include "engine/core/Console.h"
#include "engine/render/SdlLibraries.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>

namespace Engine {

namespace {

// An SDL stream that appends whatever is written to a byte vector.
struct ByteSink {
    // Borrowed: the vector is a local of Encode and must outlive the stream.
    std::vector<std::uint8_t>* bytes;
};

// Returns the number of items, not bytes, as SDL's write callback expects; the `size * count`
// bytes go to the end, so writing is append-only.
size_t SinkWrite(SDL_RWops* stream, const void* data, size_t size, size_t count)
{
    auto* sink = static_cast<ByteSink*>(stream->hidden.unknown.data1);
    const auto* begin = static_cast<const std::uint8_t*>(data);
    sink->bytes->insert(sink->bytes->end(), begin, begin + size * count);
    return count;
}

Sint64 SinkSize(SDL_RWops* stream)
{
    return static_cast<Sint64>(static_cast<ByteSink*>(stream->hidden.unknown.data1)->bytes->size());
}

// Since writing only appends, the position equals the size: a zero offset from the current place
// or the end is answered with it, and a real move fails.
Sint64 SinkSeek(SDL_RWops* stream, Sint64 offset, int whence)
{
    // The encoders only ask where they are.
    const Sint64 size = SinkSize(stream);
    if (whence == RW_SEEK_CUR && offset == 0)
        return size;
    if (whence == RW_SEEK_END && offset == 0)
        return size;
    SDL_SetError("byte sink cannot seek");
    return -1;
}

size_t SinkRead(SDL_RWops*, void*, size_t, size_t)
{
    return 0;
}

int SinkClose(SDL_RWops*)
{
    return 0;
}

} // namespace

PixelImage::Rgba PixelImage::At(int x, int y) const noexcept
{
    if (x < 0 || y < 0 || x >= width || y >= height || Empty())
        return {};
    // With width 4 and 3 channels, pixel (2, 1) starts at byte (1 * 4 + 2) * 3 = 18. The check
    // that follows covers a `pixels` vector shorter than the sizes claim.
    const std::size_t at = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) *
                           static_cast<std::size_t>(channels);
    if (at + static_cast<std::size_t>(channels) > pixels.size())
        return {};
    return {pixels[at], pixels[at + 1], pixels[at + 2], channels == 4 ? pixels[at + 3] : std::uint8_t{255}};
}

std::optional<std::vector<std::uint8_t>> PixelImage::Encode(ImageEncoding encoding, int quality) const
{
    if (Empty() || (channels != 3 && channels != 4) ||
        pixels.size() < static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * static_cast<std::size_t>(channels)) {
        Console::Error("PixelImage: nothing to encode");
        return std::nullopt;
    }
    SdlLibraries::Image();
    // The surface borrows the pixels without copying, hence the const_cast, and is freed before
    // this method returns. RGBA32 means the bytes R, G, B, A in that order on either endianness.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<std::uint8_t*>(pixels.data()), width, height, channels * 8, width * channels,
        channels == 4 ? SDL_PIXELFORMAT_RGBA32 : SDL_PIXELFORMAT_RGB24);
    if (surface == nullptr) {
        Console::Error(std::string("PixelImage: cannot wrap the pixels: ") + SDL_GetError());
        return std::nullopt;
    }
    std::vector<std::uint8_t> bytes;
    ByteSink sink{&bytes};
    SDL_RWops stream{};
    stream.size = SinkSize;
    stream.seek = SinkSeek;
    stream.read = SinkRead;
    stream.write = SinkWrite;
    stream.close = SinkClose;
    stream.type = SDL_RWOPS_UNKNOWN;
    stream.hidden.unknown.data1 = &sink;
    // The 0 tells SDL_image not to close the stream, which is a local variable and not SDL's to
    // free.
    const int result = encoding == ImageEncoding::Png ? IMG_SavePNG_RW(surface, &stream, 0)
                                                      : IMG_SaveJPG_RW(surface, &stream, 0, std::clamp(quality, 1, 100));
    SDL_FreeSurface(surface);
    if (result != 0 || bytes.empty()) {
        Console::Error(std::string("PixelImage: encoding failed: ") + IMG_GetError());
        return std::nullopt;
    }
    return bytes;
}

std::optional<PixelImage> PixelImage::Decode(const std::vector<std::uint8_t>& bytes)
{
    return Decode(bytes, std::nullopt);
}

std::optional<PixelImage> PixelImage::Decode(const std::vector<std::uint8_t>& bytes, std::optional<ImageEncoding> only)
{
    // SDL_RWFromConstMem takes its length as an int, so larger input is refused before the cast.
    if (bytes.empty() || bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max()))
        return std::nullopt;
    SdlLibraries::Image();
    SDL_RWops* stream = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    SDL_Surface* loaded = nullptr;
    if (stream != nullptr) {
        if (!only)
            loaded = IMG_Load_RW(stream, 0);
        else if (*only == ImageEncoding::Png)
            loaded = IMG_LoadPNG_RW(stream);
        else
            loaded = IMG_LoadJPG_RW(stream);
        SDL_RWclose(stream);
    }
    if (loaded == nullptr)
        return std::nullopt;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (rgba == nullptr)
        return std::nullopt;
    PixelImage image;
    image.width = rgba->w;
    image.height = rgba->h;
    image.channels = 4;
    image.pixels.resize(static_cast<std::size_t>(rgba->w) * static_cast<std::size_t>(rgba->h) * 4);
    // Copied row by row, because a surface's pitch can exceed width * 4 while `pixels` has no
    // padding.
    for (int row = 0; row < rgba->h; ++row) {
        std::memcpy(image.pixels.data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(rgba->w) * 4,
                    static_cast<const std::uint8_t*>(rgba->pixels) + static_cast<std::ptrdiff_t>(row) * rgba->pitch,
                    static_cast<std::size_t>(rgba->w) * 4);
    }
    SDL_FreeSurface(rgba);
    return image;
}

} // namespace Engine
