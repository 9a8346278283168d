#include "engine/render/FontLibrary.h"

#include "engine/core/Console.h"
#include "engine/render/SdlLibraries.h"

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

std::uint64_t OpenKey(int faceId, int pixelSize)
{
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
    Folders() = std::move(folders);
}

std::vector<std::filesystem::path> FontLibrary::DefaultFolders()
{
    return {"/usr/share/fonts/opentype/league-spartan", "/usr/share/fonts/opentype/inter",
            "/usr/share/fonts/truetype/dejavu"};
}

std::filesystem::path FontLibrary::Resolve(const std::string& face) const
{
    std::error_code error;
    for (const std::filesystem::path& folder : Folders()) {
        for (const char* extension : {".otf", ".ttf"}) {
            std::filesystem::path candidate = folder / (face + extension);
            if (std::filesystem::is_regular_file(candidate, error))
                return candidate;
        }
    }
    return {};
}

int FontLibrary::FaceId(std::string_view face)
{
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
    const int id = static_cast<int>(m_faces.size());
    m_faces.push_back({std::move(file)});
    m_faceIds.emplace(name, id);
    return id;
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
    TTF_Font* font = TTF_OpenFont(face.file.c_str(), pixelSize);
    if (font == nullptr) {
        // Remembered as failed, so the error is logged once per size.
        Console::Error("Renderer: cannot open font " + face.file.string() + ": " + TTF_GetError());
        m_open.emplace(key, Open{nullptr, frame});
        return nullptr;
    }
    TTF_SetFontHinting(font, TTF_HINTING_LIGHT);
    m_open.emplace(key, Open{font, frame});
    return font;
}

void FontLibrary::Sweep(std::uint64_t frame, std::uint64_t maxAge)
{
    for (auto it = m_open.begin(); it != m_open.end();) {
        if (frame - it->second.lastUsed > maxAge) {
            if (it->second.font != nullptr)
                TTF_CloseFont(it->second.font);
            it = m_open.erase(it);
        } else {
            ++it;
        }
    }
}

} // namespace Engine
