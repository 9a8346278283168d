#pragma once
// Test fixture for the asset tests: a temporary resources root with files written into
// it, made the current root while the fixture lives; the cache is emptied on both ends.

#include "engine/assets/DataAssets.h"
#include "engine/assets/Resources.h"
#include "tests/engine/platform/TempFolder.h"

#include <filesystem>
#include <fstream>
#include <string_view>

namespace Engine::Testing {

class ResourceFolder {
public:
    ResourceFolder() : m_previous(Resources::Root())
    {
        Resources::SetRoot(m_folder.Path());
        DataAssets::UnloadAll();
    }
    ~ResourceFolder()
    {
        DataAssets::UnloadAll();
        Resources::SetRoot(m_previous);
    }
    ResourceFolder(const ResourceFolder&) = delete;
    ResourceFolder& operator=(const ResourceFolder&) = delete;

    // Writes `content` to `relativePath` (folders created) below the root.
    void Write(const std::filesystem::path& relativePath, std::string_view content) const
    {
        const std::filesystem::path file = m_folder.Path() / relativePath;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary).write(content.data(), static_cast<std::streamsize>(content.size()));
    }

    const std::filesystem::path& Path() const { return m_folder.Path(); }

private:
    TempFolder m_folder;
    std::filesystem::path m_previous;
};

} // namespace Engine::Testing
