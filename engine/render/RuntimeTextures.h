#pragma once
// Pictures made while the game runs (downloaded, decoded or drawn by code), shown by image
// widgets like vector art: Add keeps the pixels and answers a sprite name ("texture:N")
// that an Image can show; the renderer scales the pixels to the node's pixel size (linear
// filtering), tinted by the image's colour like art.
//
// Names are never reused, so a renderer's cache of a scaled picture can never show another
// picture's pixels. A picture stays until Remove; a name that is not (or no longer) here
// draws nothing. Only RGBA pictures (4 channels) of at most ArtLibrary::c_maxSide a side
// are kept; anything else is refused (logged) with an empty name. Main thread only.

#include "engine/render/PixelImage.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace Engine {

class RuntimeTextures {
public:
    static constexpr std::string_view c_prefix = "texture:";

    static std::string Add(PixelImage image);
    static void Remove(std::string_view name);
    static const PixelImage* Find(std::string_view name);
    static bool IsRuntimeName(std::string_view name) noexcept { return name.starts_with(c_prefix); }
    static std::size_t Count();
};

} // namespace Engine
