#pragma once
// The persistent data folder: where everything the game keeps across runs lives.
//
// By default $XDG_DATA_HOME/zindle, or ~/.local/share/zindle when XDG_DATA_HOME is unset or
// not absolute. The command line (--data-dir) and tests replace it with SetOverride before
// anything opens a file. Ensure creates it with mode 0700. Any thread.

#include "engine/platform/FileStatus.h"

#include <filesystem>

namespace Engine {

class DataFolder {
public:
    static constexpr const char* c_folderName = "zindle";

    // The override when one is set, otherwise the default.
    static std::filesystem::path Path();
    // The default from the environment, ignoring any override.
    static std::filesystem::path DefaultPath();
    // Replaces the folder; an empty path removes the override.
    static void SetOverride(std::filesystem::path path);
    // Creates the folder (and missing parents) with mode 0700 when it does not exist.
    static FileStatus Ensure();
};

} // namespace Engine
