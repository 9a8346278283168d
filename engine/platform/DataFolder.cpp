#include "engine/platform/DataFolder.h"

#include "engine/platform/FileSystem.h"

#include <cstdlib>
#include <mutex>
#include <pwd.h>
#include <unistd.h>

namespace Engine {
namespace {

struct OverrideState {
    std::mutex mutex;
    std::filesystem::path path;
};

OverrideState& Override()
{
    static OverrideState state;
    return state;
}

std::filesystem::path HomeFolder()
{
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') {
        return home;
    }
    if (const passwd* entry = ::getpwuid(::getuid()); entry != nullptr && entry->pw_dir != nullptr) {
        return entry->pw_dir;
    }
    // No home at all (a stripped-down service account): keep data beside the process.
    return std::filesystem::current_path();
}

} // namespace

std::filesystem::path DataFolder::DefaultPath()
{
    // The XDG base directory rules ignore relative values.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && xdg[0] == '/') {
        return std::filesystem::path(xdg) / c_folderName;
    }
    return HomeFolder() / ".local" / "share" / c_folderName;
}

std::filesystem::path DataFolder::Path()
{
    OverrideState& state = Override();
    std::lock_guard lock(state.mutex);
    return state.path.empty() ? DefaultPath() : state.path;
}

void DataFolder::SetOverride(std::filesystem::path path)
{
    OverrideState& state = Override();
    std::lock_guard lock(state.mutex);
    state.path = std::move(path);
}

FileStatus DataFolder::Ensure()
{
    const FileSystem files(Path());
    return files.CreateFolder(files.Root());
}

} // namespace Engine
