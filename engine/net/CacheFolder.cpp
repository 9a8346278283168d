#include "engine/net/CacheFolder.h"

#include "engine/platform/FileSystem.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <pwd.h>
#include <unistd.h>

namespace Engine::Net {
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
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/')
        return home;
    if (const passwd* entry = ::getpwuid(::getuid()); entry != nullptr && entry->pw_dir != nullptr)
        return entry->pw_dir;
    return std::filesystem::current_path();
}

} // namespace

std::filesystem::path CacheFolder::DefaultPath()
{
    // The XDG base directory rules ignore relative values.
    if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg != nullptr && xdg[0] == '/')
        return std::filesystem::path(xdg) / c_folderName;
    return HomeFolder() / ".cache" / c_folderName;
}

std::filesystem::path CacheFolder::Path()
{
    OverrideState& state = Override();
    std::lock_guard lock(state.mutex);
    return state.path.empty() ? DefaultPath() : state.path;
}

void CacheFolder::SetOverride(std::filesystem::path path)
{
    OverrideState& state = Override();
    std::lock_guard lock(state.mutex);
    state.path = std::move(path);
}

FileStatus CacheFolder::Ensure()
{
    const FileSystem files(Path());
    return files.CreateFolder(files.Root());
}

bool CacheFolder::IsSafeFileName(std::string_view name)
{
    if (name.empty() || name.size() > c_maxFileNameLength || name.front() == '.')
        return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
               c == '.';
    });
}

} // namespace Engine::Net
