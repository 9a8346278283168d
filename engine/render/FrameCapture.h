#pragma once
// Saves what a renderer drew to a picture file.
//
// Save writes the last drawn frame's whole output (margins included) into `folder` as
// `fileName`, a PNG unless the name ends in ".jpg" or ".jpeg". The folder is made when
// missing; the name must stay inside it (no separators or ".."). The file is replaced
// all at once. False, with one log line saying why, when the frame cannot be read,
// encoded or written. Main thread only.

#include <filesystem>
#include <string_view>

namespace Engine {

class Renderer;

class FrameCapture {
public:
    static bool Save(Renderer& renderer, const std::filesystem::path& folder, std::string_view fileName);
};

} // namespace Engine
