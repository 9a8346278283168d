// Checks the packaged game string files themselves: each loads without a repeated key,
// every language carries the same keys with the same placeholders, every value formats,
// and every key the game looks up is present.

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "core/pools/FormatArg.h"
#include "core/pools/FormatError.h"
#include "core/pools/StringUtils.h"
#include "text/data/StringTableData.h"

namespace {

using Data::StringTableData;
using Data::StringTableDictionary;

constexpr const char* c_languages[] = {"english", "spanish"};

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

StringTableDictionary LoadPackaged(const std::string& language)
{
    const std::string text = ReadFile(std::string(ZINDLE_SOURCE_DIR) + "/assets/Data/strings_" + language + ".tsv");
    EXPECT_FALSE(text.empty()) << language;
    StringTableDictionary table;
    const StringTableData::LoadResult result = StringTableData::LoadDictionary(text, table, false);
    EXPECT_TRUE(result.Ok()) << language << ": repeated key " << result.key;
    return table;
}

// The argument indexes a composite format names ("{{" and "}}" are literal braces).
std::set<int> Placeholders(const std::string& value)
{
    static const std::regex c_item(R"(\{\{|\}\}|\{(\d+)[^}]*\})");
    std::set<int> indexes;
    for (auto it = std::sregex_iterator(value.begin(), value.end(), c_item); it != std::sregex_iterator(); ++it) {
        if ((*it)[1].matched) {
            indexes.insert(std::stoi((*it)[1].str()));
        }
    }
    return indexes;
}

TEST(StringFiles, LanguagesCarryTheSameKeysAndPlaceholders)
{
    const StringTableDictionary english = LoadPackaged("english");
    for (const char* language : c_languages) {
        const StringTableDictionary table = LoadPackaged(language);
        EXPECT_EQ(table.Size(), english.Size()) << language;
        for (const auto& [key, entry] : english.Items()) {
            const Data::StringTableEntry* other = table.Find(key);
            if (other == nullptr) {
                ADD_FAILURE() << key << " is missing from " << language;
                continue;
            }
            EXPECT_EQ(Placeholders(other->Value), Placeholders(entry.Value)) << key << " in " << language;
            EXPECT_FALSE(other->Value.empty()) << key << " in " << language;
        }
        for (const auto& [key, entry] : table.Items()) {
            EXPECT_NE(english.Find(key), nullptr) << key << " is only in " << language;
        }
    }
}

TEST(StringFiles, EveryValueFormatsWithNumbers)
{
    const std::vector<Quendle::Core::FormatArg> args(10, Quendle::Core::FormatArg(1.5));
    for (const char* language : c_languages) {
        const StringTableDictionary table = LoadPackaged(language);
        for (const auto& [key, entry] : table.Items()) {
            EXPECT_NO_THROW(Quendle::Core::StringUtils::Format(entry.Value, args)) << key << " in " << language;
        }
    }
}

TEST(StringFiles, EveryReferencedKeyIsPresent)
{
    std::ifstream list(std::string(ZINDLE_SOURCE_DIR) + "/tests/text/data/referenced_keys.txt");
    std::vector<std::string> keys;
    for (std::string line; std::getline(list, line);) {
        if (!line.empty() && line.front() != '#') {
            keys.push_back(line);
        }
    }
    ASSERT_GT(keys.size(), 50u);
    for (const char* language : c_languages) {
        const StringTableDictionary table = LoadPackaged(language);
        for (const std::string& key : keys) {
            EXPECT_NE(table.Find(key), nullptr) << key << " is missing from " << language;
        }
    }
}

} // namespace
