// Reads arbitrary bytes as a player's profile picture. Nothing may crash, hang or throw; a
// picture that is accepted is always the round square of the rows' size, and a refusal
// always says why.

#include "engine/core/Console.h"
#include "online/leaderboards/ProfileImageManager.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool s_silenced = [] {
        Engine::Console::SetSink([](Engine::ConsoleSeverity, std::string_view) { });
        // The image library keeps its error text in storage made once, on its first error.
        std::string ignored;
        static const uint8_t c_badJpeg[] = {0xff, 0xd8, 0xff, 0xc0, 0x00, 0x0b, 0x08, 0x00, 0x08, 0x00, 0x08, 0x01, 0x01, 0x11, 0x00};
        ProfileImageManager::DecodePicture(c_badJpeg, ignored);
        return true;
    }();
    (void)s_silenced;

    std::string why;
    const auto picture = ProfileImageManager::DecodePicture(std::span<const uint8_t>(data, size), why);
    if (picture) {
        const auto side = static_cast<std::size_t>(ProfileImageManager::c_pictureSide);
        if (picture->width != ProfileImageManager::c_pictureSide || picture->height != ProfileImageManager::c_pictureSide ||
            picture->channels != 4 || picture->pixels.size() != side * side * 4 || picture->At(0, 0).a != 0)
            std::abort();
    } else if (why.empty()) {
        std::abort();
    }
    return 0;
}
