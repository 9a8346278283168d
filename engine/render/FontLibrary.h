#pragma once
// Installed fonts by face name, opened per pixel size, and the face that draws a text.
//
// A face name is a font file's name without its extension ("LeagueSpartan-Bold",
// "Inter-Regular"), looked up in the font folders (by default the system folders of
// League Spartan, Inter, DejaVu, Noto CJK and the Thai TLWG fonts). A collection file
// (.ttc) names its face after a colon: "NotoSansCJK-Bold:JP" (JP, KR, SC, TC, HK). A face
// that is not found falls back to DejaVu Sans (its bold cut for bold-looking names) with
// one warning per face; when even that is missing, one error, and the face has no font
// (its texts are not drawn).
//
// FaceFor picks, for a face and a text, the face that has a glyph for every character of
// the text: the face itself when it has them all, otherwise the first of its script faces
// that does, each of the face's weight (bold-looking faces take bold cuts): Inter for
// Latin, Cyrillic and Greek beyond the face (Inter Display for the display faces), Noto
// Sans CJK for Chinese, Japanese and Korean (the JP, KR, SC or TC cut by the language set
// with SetLanguage, so shared ideographs take that language's forms; without a CJK
// language, KR for text with Hangul, JP for text with kana, else SC), Loma for Thai
// (shaped with the Thai script), DejaVu Sans for the rest (Arabic, Hebrew, symbols).
// When no face has them all, the one that lacks the fewest; the characters it lacks are
// counted (MissingGlyphs) and the first texts that had some are kept for reports.
//
// Fonts stay open until Sweep closes the ones unused for a while, or the library is
// destroyed. Not copyable. Main thread only.

#include <SDL_ttf.h>

#include <cstddef>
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

    // The language texts are in, as a BCP 47 tag ("ja", "zh-CN", "zh-TW", "ko", "th",
    // "ru" ...); empty for none. It decides the CJK cut; process-wide, read by FaceFor.
    // SetLanguage fixes the tag; SetLanguageSource asks `source` (main thread) each time
    // instead, so the fonts follow whoever chooses the language. Either replaces the other.
    static void SetLanguage(std::string_view tag);
    static void SetLanguageSource(std::function<std::string()> source);
    static std::string Language();

    // A small id for a face (resolved, and logged if it falls back, on first use).
    int FaceId(std::string_view face);
    // The face's font at `pixelSize`, or null when the face has no file or it fails to open.
    TTF_Font* Get(int faceId, int pixelSize, std::uint64_t frame);
    // The face that draws `text` (UTF-8) for `faceId` (see above).
    int FaceFor(int faceId, std::string_view text, std::uint64_t frame);
    // How many characters of `text` the face has no glyph for (spaces, controls and
    // joiners are not counted); -1 when the face has no font.
    int CountMissing(int faceId, std::string_view text, std::uint64_t frame);
    // The face's resolved file and its index within a collection.
    std::filesystem::path FileOf(int faceId) const;

    // Characters that FaceFor could not give a glyph since the library was made, and the
    // first few texts they were in.
    std::size_t MissingGlyphs() const noexcept { return m_missingGlyphs; }
    const std::vector<std::string>& TextsWithMissingGlyphs() const noexcept { return m_textsWithMissing; }

    // Closes fonts last used before `frame` - `maxAge`.
    void Sweep(std::uint64_t frame, std::uint64_t maxAge);

private:
    struct StringHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const noexcept { return std::hash<std::string_view>{}(text); }
    };
    struct Face {
        std::filesystem::path file;
        long index = 0;
        // The HarfBuzz script its texts are shaped with ("Thai"), or empty.
        std::string script;
    };
    struct Open {
        TTF_Font* font = nullptr;
        std::uint64_t lastUsed = 0;
    };

    std::filesystem::path Resolve(const std::string& face) const;
    // Like FaceId, for a script face: -1 (and no log) when it is not installed.
    int ScriptFaceId(const std::string& face);
    // The faces FaceFor tries after `faceId` itself, in order.
    void ScriptFaces(int faceId, std::string_view text, std::vector<int>& faces);

    std::unordered_map<std::string, int, StringHash, std::equal_to<>> m_faceIds;
    std::vector<std::string> m_faceNames;
    std::vector<Face> m_faces;
    std::unordered_map<std::uint64_t, Open> m_open;
    std::vector<int> m_candidates;
    std::size_t m_missingGlyphs = 0;
    std::vector<std::string> m_textsWithMissing;
};

} // namespace Engine
