#pragma once
// Vector art (SVG files among the resources) parsed once per name and rasterised with
// librsvg at any pixel size; pictures added at run time (RuntimeArt.h, SVG or PNG) too.
//
// A name is a resource name ("Art/pause") or a run-time picture's name. Art that is
// missing or does not parse is logged once, naming it, and rasterises to nothing from then
// on. Rasterise fits the art's view box (a PNG: its pixels, scaled smoothly) into the given
// size (centred, aspect kept) and answers a new surface of that size with straight (not
// premultiplied) alpha, owned by the caller, or null. A run-time picture is decoded on
// first use and let go once it has been removed from RuntimeArt. Not copyable. Main thread
// only.

#include <SDL.h>

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace Engine {

class ArtLibrary {
public:
    static constexpr int c_maxSide = 4096;

    ArtLibrary() = default;
    ~ArtLibrary();
    ArtLibrary(const ArtLibrary&) = delete;
    ArtLibrary& operator=(const ArtLibrary&) = delete;

    // Whether the art exists and parses (loading it on first use).
    bool Has(std::string_view name);
    SDL_Surface* Rasterise(std::string_view name, int width, int height);

private:
    struct StringHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const noexcept { return std::hash<std::string_view>{}(text); }
    };
    // A run-time picture, decoded: an SVG document or a PNG image, or neither when it failed.
    struct Picture {
        void* document = nullptr;
        void* image = nullptr;
    };
    // A parsed document, or null for art that failed.
    void* Load(std::string_view name);
    const Picture* LoadPicture(std::string_view name);
    static void Release(Picture& picture);

    std::unordered_map<std::string, void*, StringHash, std::equal_to<>> m_documents;
    std::unordered_map<std::string, Picture, StringHash, std::equal_to<>> m_pictures;
};

} // namespace Engine
