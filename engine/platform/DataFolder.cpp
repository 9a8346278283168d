/*
 * Forwards every call to one shared XdgFolder, which is made on first use under the language's
 * thread-safe initialisation of local statics, so an override set once holds for later calls.
 */
#include "engine/platform/DataFolder.h"

#include "engine/platform/XdgFolder.h"

namespace Engine {
namespace {

XdgFolder& Folder()
{
    static XdgFolder folder("XDG_DATA_HOME", std::filesystem::path(".local") / "share", DataFolder::c_folderName);
    return folder;
}

} // namespace

std::filesystem::path DataFolder::DefaultPath()
{
    return Folder().DefaultPath();
}

std::filesystem::path DataFolder::Path()
{
    return Folder().Path();
}

void DataFolder::SetOverride(std::filesystem::path path)
{
    Folder().SetOverride(std::move(path));
}

FileStatus DataFolder::Ensure()
{
    return Folder().Ensure();
}

} // namespace Engine
