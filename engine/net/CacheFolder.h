#pragma once
// The private cache folder downloads are kept in.
//
// By default $XDG_CACHE_HOME/zindle, or ~/.cache/zindle when XDG_CACHE_HOME is unset or not
// absolute; tests replace it with SetOverride. Ensure creates it with mode 0700 (and gives
// an existing one that mode again). File names in it are chosen by our own code, never
// taken from a server: IsSafeFileName admits only letters, digits, '-', '_' and '.', at
// most 128 characters, not starting with '.'. Any thread.

#include "engine/platform/FileStatus.h"

#include <filesystem>
#include <string_view>

namespace Engine::Net {

class CacheFolder {
public:
    static constexpr const char* c_folderName = "zindle";
    static constexpr std::size_t c_maxFileNameLength = 128;

    static std::filesystem::path Path();
    static std::filesystem::path DefaultPath();
    // An empty path removes the override.
    static void SetOverride(std::filesystem::path path);
    static FileStatus Ensure();

    static bool IsSafeFileName(std::string_view name);
};

} // namespace Engine::Net
