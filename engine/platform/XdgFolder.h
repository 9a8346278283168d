#pragma once
// A per-user folder under the XDG base directory rules: $VARIABLE/<name> when the variable
// holds an absolute path (the rules ignore relative values), else ~/<underHome>/<name>,
// with the home folder from $HOME or the password database (the working folder for an
// account without a home). An override, when set, replaces the default. Ensure creates
// the folder and its missing parents with mode 0700. Any thread.

#include "engine/platform/FileStatus.h"

#include <filesystem>
#include <mutex>
#include <string>

namespace Engine {

class XdgFolder {
public:
    XdgFolder(const char* variable, std::filesystem::path underHome, std::string name);

    // The override when one is set, otherwise the default.
    std::filesystem::path Path() const;
    // The default from the environment, ignoring any override.
    std::filesystem::path DefaultPath() const;
    // An empty path removes the override.
    void SetOverride(std::filesystem::path path);
    FileStatus Ensure() const;

    static std::filesystem::path HomeFolder();

private:
    const char* m_variable;
    std::filesystem::path m_underHome;
    std::string m_name;
    mutable std::mutex m_mutex;
    std::filesystem::path m_override;
};

} // namespace Engine
