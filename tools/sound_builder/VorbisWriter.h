#pragma once
// Encodes a rendered clip as Ogg Vorbis (libvorbisenc, quality-based variable bit rate)
// and writes it through a temporary file and a rename, so a failed build never leaves a
// half-written clip behind. The stream's serial number comes from the clip's name, so the
// same samples always give the same bytes. Stateless.

#include "tools/sound_builder/ClipRenderer.h"

#include <filesystem>
#include <string>

namespace Quendle::Tools {

class VorbisWriter {
public:
    static bool Write(const RenderedClip& clip, const std::filesystem::path& file, std::string& error);
};

} // namespace Quendle::Tools
