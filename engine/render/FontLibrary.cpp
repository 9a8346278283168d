/*
 * Maps face names to ids, opens faces at pixel sizes on demand, and picks a substitute for text
 * the wanted face cannot show. FaceId turns a name into an id, FaceFor may swap that id after
 * counting missing glyphs, and Get opens the font for an id and size. An id is the index into both
 * m_faces and m_faceNames, which are only appended to, and always together. Open fonts sit in
 * m_open with the frame of their last use, and Sweep closes those left unused too long. Folders
 * and language are process-wide.
 */
#include "engine/render/FontLibrary.h"

#include "engine/core/Console.h"
#include "engine/render/SdlLibraries.h"

#include <algorithm>
#include <array>
#include <mutex>
#include <system_error>

namespace Engine {

namespace {

std::vector<std::filesystem::path>& Folders()
{
    static std::vector<std::filesystem::path> s_folders = FontLibrary::DefaultFolders();
    return s_folders;
}

bool LooksBold(std::string_view face)
{
    return face.find("Bold") != std::string_view::npos || face.find("Black") != std::string_view::npos ||
           face.find("Heavy") != std::string_view::npos;
}

// The size at which faces are asked which glyphs they have.
constexpr int c_probeSize = 16;
// How many texts with missing glyphs are kept for reports.
constexpr std::size_t c_keptTexts = 8;

// Guards the tag and the source together, as setting one clears the other.
std::mutex& LanguageMutex()
{
    static std::mutex s_mutex;
    return s_mutex;
}

std::string& LanguageTag()
{
    static std::string s_tag;
    return s_tag;
}

std::function<std::string()>& LanguageSource()
{
    static std::function<std::string()> s_source;
    return s_source;
}

// The weight word of a face name ("Bold" of "LeagueSpartan-Bold"), "Regular" without one.
std::string_view WeightOf(std::string_view face)
{
    const std::size_t colon = face.find(':');
    if (colon != std::string_view::npos)
        face = face.substr(0, colon);
    const std::size_t dash = face.rfind('-');
    return dash == std::string_view::npos ? std::string_view("Regular") : face.substr(dash + 1);
}

bool StartsWith(std::string_view text, std::string_view prefix)
{
    return text.substr(0, prefix.size()) == prefix;
}

std::string Lower(std::string_view text)
{
    std::string lower(text);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return lower;
}

// Decodes the code point at `at` and moves past it; U+FFFD for a malformed sequence.
char32_t NextCodePoint(std::string_view text, std::size_t& at)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    // The lead byte's high bits give the length; a continuation byte, or 0xF8 and above, gives 0.
    std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
    if (length == 0 || at + length > text.size()) {
        // One byte is still consumed, so a loop over a text always moves on.
        ++at;
        return 0xFFFD;
    }
    // Drops the length marker. For two bytes the mask is 0x1F, so C3 A9 starts as 0x03 and becomes
    // (0x03 << 6) | 0x29 = 0xE9.
    char32_t code = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        const unsigned char next = byte(at + i);
        if ((next & 0xC0) != 0x80) {
            // Stops on the offending byte without consuming it, since it may start the next
            // character.
            at += i;
            return 0xFFFD;
        }
        code = (code << 6) | (next & 0x3F);
    }
    at += length;
    return code;
}

// Characters no font is asked for: spaces, controls, joiners, variation selectors.
bool NeedsNoGlyph(char32_t c)
{
    return c < 0x20 || c == 0x20 || c == 0x7F || c == 0xA0 || c == 0x3000 || (c >= 0x200B && c <= 0x200F) ||
           c == 0x2060 || c == 0xFEFF || (c >= 0xFE00 && c <= 0xFE0F);
}

// The Noto Sans CJK cut for a language tag, or none.
std::string_view CjkCutOfLanguage(std::string_view tag)
{
    const std::string lower = Lower(tag);
    if (StartsWith(lower, "ja"))
        return "JP";
    if (StartsWith(lower, "ko"))
        return "KR";
    if (StartsWith(lower, "zh")) {
        for (const char* traditional : {"-tw", "-hk", "-mo", "-hant"}) {
            if (lower.find(traditional) != std::string::npos)
                return "TC";
        }
        return "SC";
    }
    return {};
}

// The Noto Sans CJK cut a text's own characters ask for.
std::string_view CjkCutOfText(std::string_view text)
{
    bool kana = false;
    for (std::size_t at = 0; at < text.size();) {
        const char32_t c = NextCodePoint(text, at);
        // Hangul decides at once, while kana is only noted, so Hangul later in the text still
        // wins. Han characters alone decide nothing and end as SC.
        if ((c >= 0xAC00 && c <= 0xD7AF) || (c >= 0x1100 && c <= 0x11FF) || (c >= 0x3130 && c <= 0x318F))
            return "KR";
        if (c >= 0x3040 && c <= 0x30FF)
            kana = true;
    }
    return kana ? "JP" : "SC";
}

// The face index of a collection's cut.
long CollectionIndex(std::string_view cut)
{
    // The order matters: a cut's position becomes the face index handed to TTF_OpenFontIndex, so
    // "SC" is 2.
    static constexpr std::array<std::string_view, 5> c_cuts{"JP", "KR", "SC", "TC", "HK"};
    for (std::size_t i = 0; i < c_cuts.size(); ++i) {
        if (c_cuts[i] == cut)
            return static_cast<long>(i);
    }
    return 0;
}

std::uint64_t OpenKey(int faceId, int pixelSize)
{
    // The face fills the upper 32 bits and the size the lower: face 3 at 16 pixels is
    // 0x0000000300000010. Making the size unsigned at 32 bits keeps a sign out of the face's half.
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(faceId)) << 32) |
           static_cast<std::uint32_t>(pixelSize);
}

} // namespace

FontLibrary::FontLibrary() = default;

FontLibrary::~FontLibrary()
{
    for (auto& [key, open] : m_open) {
        if (open.font != nullptr)
            TTF_CloseFont(open.font);
    }
}

void FontLibrary::SetFolders(std::vector<std::filesystem::path> folders)
{
    // Applies to names resolved from now on; faces that already have an id keep their file.
    Folders() = std::move(folders);
}

std::vector<std::filesystem::path> FontLibrary::DefaultFolders()
{
    return {"/usr/share/fonts/opentype/league-spartan", "/usr/share/fonts/opentype/inter",
            "/usr/share/fonts/truetype/dejavu", "/usr/share/fonts/opentype/noto", "/usr/share/fonts/truetype/tlwg"};
}

void FontLibrary::SetLanguage(std::string_view tag)
{
    const std::lock_guard<std::mutex> lock(LanguageMutex());
    LanguageTag() = std::string(tag);
    LanguageSource() = nullptr;
}

void FontLibrary::SetLanguageSource(std::function<std::string()> source)
{
    const std::lock_guard<std::mutex> lock(LanguageMutex());
    LanguageTag().clear();
    LanguageSource() = std::move(source);
}

std::string FontLibrary::Language()
{
    std::function<std::string()> source;
    {
        const std::lock_guard<std::mutex> lock(LanguageMutex());
        if (!LanguageSource())
            return LanguageTag();
        // Copied out so that it is called without the mutex held; a source that itself calls
        // Language or SetLanguage would otherwise lock it twice.
        source = LanguageSource();
    }
    return source();
}

std::filesystem::path FontLibrary::Resolve(const std::string& face) const
{
    const std::string file = face.substr(0, face.find(':'));
    std::error_code error;
    // Folder order counts before extension: a .ttc in the first folder beats an .otf in the
    // second.
    for (const std::filesystem::path& folder : Folders()) {
        for (const char* extension : {".otf", ".ttf", ".ttc"}) {
            std::filesystem::path candidate = folder / (file + extension);
            if (std::filesystem::is_regular_file(candidate, error))
                return candidate;
        }
    }
    return {};
}

int FontLibrary::FaceId(std::string_view face)
{
    // Answering known names here also keeps the messages below to one per face name.
    if (auto found = m_faceIds.find(face); found != m_faceIds.end())
        return found->second;
    const std::string name(face);
    std::filesystem::path file = Resolve(name);
    if (file.empty()) {
        const std::string fallback = LooksBold(face) ? "DejaVuSans-Bold" : "DejaVuSans";
        file = Resolve(fallback);
        if (file.empty()) {
            Console::Error("Renderer: font '" + name + "' is not installed and neither is the fallback " + fallback +
                           "; its texts are not drawn");
        } else {
            Console::Warning("Renderer: font '" + name + "' is not installed; using " + fallback);
        }
    }
    const std::size_t colon = name.find(':');
    const long index = colon == std::string::npos ? 0 : CollectionIndex(std::string_view(name).substr(colon + 1));
    const int id = static_cast<int>(m_faces.size());
    // Added even when no file was found: the id is still valid, and Get answers null for it.
    m_faces.push_back({std::move(file), index, {}});
    m_faceNames.push_back(name);
    m_faceIds.emplace(name, id);
    return id;
}

int FontLibrary::ScriptFaceId(const std::string& face)
{
    // The prefix keeps these entries apart from FaceId's, whose id for the same name may stand for
    // the fallback file. Here a face that is not installed gives -1, without a log line, and that
    // answer is remembered too.
    const std::string key = "script:" + face;
    if (auto found = m_faceIds.find(key); found != m_faceIds.end())
        return found->second;
    std::filesystem::path file = Resolve(face);
    int id = -1;
    if (!file.empty()) {
        const std::size_t colon = face.find(':');
        const long index = colon == std::string::npos ? 0 : CollectionIndex(std::string_view(face).substr(colon + 1));
        id = static_cast<int>(m_faces.size());
        m_faces.push_back({std::move(file), index, {}});
        m_faceNames.push_back(face);
    }
    m_faceIds.emplace(key, id);
    return id;
}

void FontLibrary::ScriptFaces(int faceId, std::string_view text, std::vector<int>& faces)
{
    faces.clear();
    const std::string& name = m_faceNames[static_cast<std::size_t>(faceId)];
    // Weight and boldness are taken out before the first ScriptFaceId call, which appends to
    // m_faceNames and could leave `name` dangling.
    const std::string weight(WeightOf(name));
    const bool bold = LooksBold(name);
    // The order of adding is the order of preference, as FaceFor keeps the earlier face on a tie.
    const auto add = [&faces](int id) {
        if (id >= 0 && std::find(faces.begin(), faces.end(), id) == faces.end())
            faces.push_back(id);
    };
    // Latin, Cyrillic and Greek: Inter of the same weight (Display for display faces).
    if (!StartsWith(name, "Inter")) {
        const bool display = StartsWith(name, "LeagueSpartan");
        // "LeagueSpartan-Bold" tries "InterDisplay-Bold" first; when that file is not found, plain
        // Inter in Bold or Regular is tried.
        int inter = ScriptFaceId((display ? "InterDisplay-" : "Inter-") + weight);
        if (inter < 0)
            inter = ScriptFaceId(bold ? "Inter-Bold" : "Inter-Regular");
        add(inter);
    }
    // Chinese, Japanese and Korean: the language's cut, else the one the text asks for.
    std::string_view cut = CjkCutOfLanguage(Language());
    if (cut.empty())
        cut = CjkCutOfText(text);
    add(ScriptFaceId(std::string(bold ? "NotoSansCJK-Bold:" : "NotoSansCJK-Regular:") + std::string(cut)));
    // Thai, shaped as Thai.
    const int thai = ScriptFaceId(bold ? "Loma-Bold" : "Loma");
    // Must be set before the face is first opened, because Get applies the script only when
    // opening.
    if (thai >= 0)
        m_faces[static_cast<std::size_t>(thai)].script = "Thai";
    add(thai);
    add(ScriptFaceId(bold ? "DejaVuSans-Bold" : "DejaVuSans"));
}

// Answers -1 when the face cannot be opened, which FaceFor keeps apart from 0, nothing missing. A
// character is counted each time it occurs.
int FontLibrary::CountMissing(int faceId, std::string_view text, std::uint64_t frame)
{
    TTF_Font* font = Get(faceId, c_probeSize, frame);
    if (font == nullptr)
        return -1;
    int missing = 0;
    for (std::size_t at = 0; at < text.size();) {
        const char32_t c = NextCodePoint(text, at);
        if (!NeedsNoGlyph(c) && TTF_GlyphIsProvided32(font, static_cast<Uint32>(c)) == 0)
            ++missing;
    }
    return missing;
}

// One face is chosen for the whole text. With 5 glyphs missing in the wanted face and candidates
// missing 5, 2 and 0, the first is passed over, the second becomes best, and the third ends the
// search. If no candidate does better, the wanted face stays.
int FontLibrary::FaceFor(int faceId, std::string_view text, std::uint64_t frame)
{
    if (faceId < 0 || faceId >= static_cast<int>(m_faces.size()))
        return faceId;
    int best = faceId;
    int fewest = CountMissing(faceId, text, frame);
    if (fewest != 0) {
        ScriptFaces(faceId, text, m_candidates);
        for (const int candidate : m_candidates) {
            const int missing = CountMissing(candidate, text, frame);
            // A negative `fewest` means the wanted face did not open, so the first candidate that
            // opens replaces it.
            if (missing >= 0 && (fewest < 0 || missing < fewest)) {
                best = candidate;
                fewest = missing;
                if (missing == 0)
                    break;
            }
        }
    }
    if (fewest > 0) {
        m_missingGlyphs += static_cast<std::size_t>(fewest);
        if (m_textsWithMissing.size() < c_keptTexts)
            m_textsWithMissing.emplace_back(text);
    }
    return best;
}

std::filesystem::path FontLibrary::FileOf(int faceId) const
{
    if (faceId < 0 || faceId >= static_cast<int>(m_faces.size()))
        return {};
    const Face& face = m_faces[static_cast<std::size_t>(faceId)];
    if (face.file.empty() || face.file.extension() != ".ttc")
        return face.file;
    // The cuts of a collection share one file, so the index tells them apart, as in
    // "NotoSansCJK-Bold.ttc#2".
    return face.file.string() + "#" + std::to_string(face.index);
}

TTF_Font* FontLibrary::Get(int faceId, int pixelSize, std::uint64_t frame)
{
    if (faceId < 0 || faceId >= static_cast<int>(m_faces.size()) || pixelSize < 1 || !SdlLibraries::Ttf())
        return nullptr;
    const std::uint64_t key = OpenKey(faceId, pixelSize);
    if (auto found = m_open.find(key); found != m_open.end()) {
        found->second.lastUsed = frame;
        return found->second.font;
    }
    const Face& face = m_faces[static_cast<std::size_t>(faceId)];
    if (face.file.empty())
        return nullptr;
    TTF_Font* font = TTF_OpenFontIndex(face.file.c_str(), pixelSize, face.index);
    if (font == nullptr) {
        // Remembered as failed, so the error is logged once per size.
        Console::Error("Renderer: cannot open font " + face.file.string() + ": " + TTF_GetError());
        m_open.emplace(key, Open{nullptr, frame});
        return nullptr;
    }
    TTF_SetFontHinting(font, TTF_HINTING_LIGHT);
    if (!face.script.empty())
        TTF_SetFontScriptName(font, face.script.c_str());
    m_open.emplace(key, Open{font, frame});
    return font;
}

void FontLibrary::Sweep(std::uint64_t frame, std::uint64_t maxAge)
{
    for (auto it = m_open.begin(); it != m_open.end();) {
        // The subtraction is unsigned, so `frame` must not be behind lastUsed, or the difference
        // wraps and the font closes. With maxAge 60, a font last used at frame 40 stays at frame
        // 100 and goes at 101.
        if (frame - it->second.lastUsed > maxAge) {
            // Pointers that Get handed out for this entry end here. A failed entry is dropped as
            // well, so the next Get tries the file again.
            if (it->second.font != nullptr)
                TTF_CloseFont(it->second.font);
            it = m_open.erase(it);
        } else {
            ++it;
        }
    }
}

} // namespace Engine
