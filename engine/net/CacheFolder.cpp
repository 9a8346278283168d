/*
 * Passes the path and creation calls on to one shared XdgFolder, and vets the file names that
 * WebClient joins to that path.
 */
#include "engine/net/CacheFolder.h"

#include "engine/platform/XdgFolder.h"

#include <algorithm>

namespace Engine::Net {
namespace {

XdgFolder& Folder()
{
    static XdgFolder folder("XDG_CACHE_HOME", ".cache", CacheFolder::c_folderName);
    return folder;
}

} // namespace

std::filesystem::path CacheFolder::DefaultPath()
{
    return Folder().DefaultPath();
}

std::filesystem::path CacheFolder::Path()
{
    return Folder().Path();
}

void CacheFolder::SetOverride(std::filesystem::path path)
{
    Folder().SetOverride(std::move(path));
}

FileStatus CacheFolder::Ensure()
{
    return Folder().Ensure();
}

bool CacheFolder::IsSafeFileName(std::string_view name)
{
    // Refusing a leading dot rules out "." and "..".
    if (name.empty() || name.size() > c_maxFileNameLength || name.front() == '.')
        return false;
    // With no '/' admitted, a name cannot lead into another folder; "a..b" passes as a plain name.
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
               c == '.';
    });
}

} // namespace Engine::Net
