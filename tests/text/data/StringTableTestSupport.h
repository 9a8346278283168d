#pragma once
// A private resources folder for string-table tests: string files are written under
// "Data/" below a fresh temporary root, which replaces the resources root while the fixture
// lives, and the device's language answers are fixed to English.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "engine/assets/Resources.h"
#include "text/data/StringTableData.h"

namespace StringTableTest {

class ResourceFolder {
public:
    ResourceFolder()
        : m_previousRoot(Engine::Resources::Root())
        , m_root(std::filesystem::temp_directory_path()
                 / ("zindle_strings_" + std::to_string(::getpid()) + "_" + std::to_string(s_counter++)))
    {
        std::filesystem::create_directories(m_root / "Data");
        Engine::Resources::SetRoot(m_root);
        Data::StringTableData::DeviceLanguage::SetOverride(Data::StringTableData::DeviceLanguage{"en", "en_US", 10});
    }
    ~ResourceFolder()
    {
        Data::StringTableData::DeviceLanguage::SetOverride(std::nullopt);
        Engine::Resources::SetRoot(m_previousRoot);
        std::error_code ignored;
        std::filesystem::remove_all(m_root, ignored);
    }
    ResourceFolder(const ResourceFolder&) = delete;
    ResourceFolder& operator=(const ResourceFolder&) = delete;

    // Writes "Data/strings_<language>.tsv".
    void WriteStrings(std::string_view language, std::string_view text) const
    {
        std::ofstream out(m_root / "Data" / ("strings_" + std::string(language) + ".tsv"), std::ios::binary);
        out << text;
    }

private:
    static inline int s_counter = 0;
    std::filesystem::path m_previousRoot;
    std::filesystem::path m_root;
};

} // namespace StringTableTest
