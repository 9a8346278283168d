/*
 * Takes the picture a renderer last drew, encodes it and puts it in a folder, giving up at the
 * first step that fails. The name is checked before the folder is made, so a refused name leaves
 * nothing on disk.
 */
#include "engine/render/FrameCapture.h"

#include "engine/core/Console.h"
#include "engine/platform/FileSystem.h"
#include "engine/render/Renderer.h"

#include <string>

namespace Engine {

namespace {

// Only `text` is lowered, so `end` must be given in lower case: "shot.JPG" matches ".jpg",
// compared from index 8 - 4 = 4.
bool EndsWith(std::string_view text, std::string_view end)
{
    if (text.size() < end.size())
        return false;
    for (std::size_t i = 0; i < end.size(); ++i) {
        const char c = text[text.size() - end.size() + i];
        if ((c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) != end[i])
            return false;
    }
    return true;
}

} // namespace

bool FrameCapture::Save(Renderer& renderer, const std::filesystem::path& folder, std::string_view fileName)
{
    const std::string name(fileName);
    if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..") {
        Console::Error("FrameCapture: refused the file name '" + name + "'");
        return false;
    }
    const FileSystem files(folder);
    if (const FileStatus made = files.CreateFolder("."); !made) {
        Console::Error("FrameCapture: cannot make " + folder.string() + ": " + made.Text());
        return false;
    }
    // ReadOutput and Encode log their own failures, so the early returns after them add no second
    // line.
    const std::optional<PixelImage> frame = renderer.ReadOutput();
    if (!frame.has_value())
        return false;
    const bool jpeg = EndsWith(name, ".jpg") || EndsWith(name, ".jpeg");
    const std::optional<std::vector<std::uint8_t>> bytes =
        frame->Encode(jpeg ? ImageEncoding::Jpeg : ImageEncoding::Png, 90);
    if (!bytes.has_value())
        return false;
    if (const FileStatus written = files.WriteAtomically(name, *bytes); !written) {
        Console::Error("FrameCapture: cannot write " + (folder / name).string() + ": " + written.Text());
        return false;
    }
    return true;
}

} // namespace Engine
