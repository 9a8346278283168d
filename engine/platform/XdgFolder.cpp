/*
 * Works out where a per-user folder lives and can create it. Path gives the override or falls back
 * to DefaultPath, which builds on the variable or on HomeFolder; Ensure creates whatever Path
 * gives at that moment. The default is not cached, so a changed environment shows in the next
 * call.
 */
#include "engine/platform/XdgFolder.h"

#include "engine/platform/FileSystem.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

namespace Engine {

// Only the pointer `variable` is kept, so its text must outlive the object, as a string literal
// does.
XdgFolder::XdgFolder(const char* variable, std::filesystem::path underHome, std::string name)
    : m_variable(variable), m_underHome(std::move(underHome)), m_name(std::move(name))
{
}

std::filesystem::path XdgFolder::HomeFolder()
{
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/')
        return home;
    if (const passwd* entry = ::getpwuid(::getuid()); entry != nullptr && entry->pw_dir != nullptr)
        return entry->pw_dir;
    // No home at all (a stripped-down service account): keep the files beside the process.
    return std::filesystem::current_path();
}

std::filesystem::path XdgFolder::DefaultPath() const
{
    if (const char* value = std::getenv(m_variable); value != nullptr && value[0] == '/')
        return std::filesystem::path(value) / m_name;
    return HomeFolder() / m_underHome / m_name;
}

std::filesystem::path XdgFolder::Path() const
{
    {
        std::lock_guard lock(m_mutex);
        // The returned copy is made before the lock is released.
        if (!m_override.empty())
            return m_override;
    }
    return DefaultPath();
}

void XdgFolder::SetOverride(std::filesystem::path path)
{
    std::lock_guard lock(m_mutex);
    m_override = std::move(path);
}

FileStatus XdgFolder::Ensure() const
{
    const FileSystem files(Path());
    return files.CreateFolder(files.Root());
}

} // namespace Engine
