#pragma once
// Pictures that arrive while the game runs (an advert's image fetched from a server), shown
// by image widgets the way packaged art is.
//
// Add keeps the bytes of one SVG or PNG picture and answers the sprite name that shows it:
// c_prefix followed by a number never handed out before in this process, so a renderer's
// cache can never mistake a new picture for an old one. Remove lets the picture go; a sprite
// that names a picture which is gone draws nothing, and so does one whose bytes do not
// decode (logged once by the renderer). Nothing here decodes or checks the bytes: whoever adds untrusted
// pictures bounds their size first (the renderer still refuses sizes beyond its art limit).
// Main thread only.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

class RuntimeArt {
public:
    static constexpr std::string_view c_prefix = "runtime:";

    enum class Format { Svg, Png };
    struct Picture {
        Format format = Format::Svg;
        std::vector<std::uint8_t> bytes;
    };

    RuntimeArt() = delete;

    static std::string Add(Format format, std::vector<std::uint8_t> bytes);
    static void Remove(std::string_view name);
    // The picture a sprite name shows, or null.
    static const Picture* Find(std::string_view name);
    static bool IsRuntimeName(std::string_view name) noexcept { return name.starts_with(c_prefix); }
    // How many pictures are kept.
    static std::size_t Count() noexcept;
};

} // namespace Engine
