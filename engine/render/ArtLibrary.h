#pragma once
// Vector art (SVG files among the resources) parsed once per name and rasterised with
// librsvg at any pixel size.
//
// A name is a resource name ("Art/pause"). Art that is missing or does not parse is
// logged once, naming it, and rasterises to nothing from then on. Rasterise fits the
// art's view box into the given size (centred, aspect kept) and answers a new surface of
// that size with straight (not premultiplied) alpha, owned by the caller, or null.
// Not copyable. Main thread only.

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
    // A parsed document, or null for art that failed.
    void* Load(std::string_view name);

    std::unordered_map<std::string, void*, StringHash, std::equal_to<>> m_documents;
};

} // namespace Engine
