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
