#pragma once
// Installed fonts by face name, opened per pixel size.
//
// A face name is a font file's name without its extension ("LeagueSpartan-Bold",
// "Inter-Regular"), looked up in the font folders (by default the system folders of
// League Spartan, Inter and DejaVu). A face that is not found falls back to DejaVu Sans
// (its bold cut for bold-looking names) with one warning per face; when even that is
// missing, one error, and the face has no font (its texts are not drawn). Fonts stay open
// until Sweep closes the ones unused for a while, or the library is destroyed. Not
// copyable. Main thread only.

#include <SDL_ttf.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Engine {

class FontLibrary {
public:
    FontLibrary();
    ~FontLibrary();
    FontLibrary(const FontLibrary&) = delete;
    FontLibrary& operator=(const FontLibrary&) = delete;

    // The folders searched for faces, first match wins; tests point them elsewhere.
    static void SetFolders(std::vector<std::filesystem::path> folders);
    static std::vector<std::filesystem::path> DefaultFolders();

    // A small id for a face (resolved, and logged if it falls back, on first use).
    int FaceId(std::string_view face);
    // The face's font at `pixelSize`, or null when the face has no file or it fails to open.
    TTF_Font* Get(int faceId, int pixelSize, std::uint64_t frame);
    // Closes fonts last used before `frame` - `maxAge`.
    void Sweep(std::uint64_t frame, std::uint64_t maxAge);

private:
    struct StringHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const noexcept { return std::hash<std::string_view>{}(text); }
    };
    struct Face {
        std::filesystem::path file;
    };
    struct Open {
        TTF_Font* font = nullptr;
        std::uint64_t lastUsed = 0;
    };

    std::filesystem::path Resolve(const std::string& face) const;

    std::unordered_map<std::string, int, StringHash, std::equal_to<>> m_faceIds;
    std::vector<Face> m_faces;
    std::unordered_map<std::uint64_t, Open> m_open;
};

} // namespace Engine
