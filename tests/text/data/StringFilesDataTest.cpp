// Checks the packaged game string files themselves: there is one for every language of the
// table's language list, each loads without a repeated key, every language carries the
// same keys with the same placeholders and line-break marks, every value formats, and
// every key the game looks up is present.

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

// Every language of the table's list has its file.
std::vector<std::string> Languages()
{
    // The names double as the middle part of the file names, so a language added to the list
    // without a file makes the tests below fail.
    std::vector<std::string> languages;
    for (const auto& row : StringTableData::language_data())
        languages.push_back(row.language_name);
    return languages;
}

std::string ReadFile(const std::string& path)
{
    // Binary mode keeps the line ends as stored. A missing file gives an empty string, which
    // LoadPackaged reports.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

StringTableDictionary LoadPackaged(const std::string& language)
{
    const std::string text = ReadFile(std::string(ZINDLE_SOURCE_DIR) + "/assets/Data/strings_" + language + ".tsv");
    // Fatal assertions cannot be used in a function that returns a value, so a bad file is
    // recorded as a failure and the caller goes on with whatever was loaded.
    EXPECT_FALSE(text.empty()) << language;
    StringTableDictionary table;
    const StringTableData::LoadResult result = StringTableData::LoadDictionary(text, table, false);
    EXPECT_TRUE(result.Ok()) << language << ": repeated key " << result.key;
    return table;
}

// The argument indexes a composite format names ("{{" and "}}" are literal braces).
std::set<int> Placeholders(const std::string& value)
{
    // The doubled braces come first in the pattern so that they are consumed as pairs: "{{0}}"
    // yields no index, while "{0:P0} of {1}" yields 0 and 1. Group 1 takes part only in a real
    // placeholder.
    static const std::regex c_item(R"(\{\{|\}\}|\{(\d+)[^}]*\})");
    std::set<int> indexes;
    for (auto it = std::sregex_iterator(value.begin(), value.end(), c_item); it != std::sregex_iterator(); ++it) {
        if ((*it)[1].matched) {
            indexes.insert(std::stoi((*it)[1].str()));
        }
    }
    return indexes;
}

// The placeholders as written ("{0:P0}" stays itself), in order of appearance sorted.
std::multiset<std::string> PlaceholderTexts(const std::string& value)
{
    // A multiset keeps repeats, so "{0} {0}" differs from "{0}" here although both give the same
    // index set. Translations may still reorder their placeholders.
    static const std::regex c_item(R"(\{\{|\}\}|\{\d+[^}]*\})");
    std::multiset<std::string> items;
    for (auto it = std::sregex_iterator(value.begin(), value.end(), c_item); it != std::sregex_iterator(); ++it) {
        if (it->str() != "{{" && it->str() != "}}")
            items.insert(it->str());
    }
    return items;
}

// Counts matches that do not overlap, so "aa" occurs once in "aaa". The searched text must not be
// empty, or the position would never move on.
std::size_t Count(const std::string& text, std::string_view what)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size()))
        ++count;
    return count;
}

TEST(StringFiles, LanguagesCarryTheSameKeysAndPlaceholders)
{
    // Stops at once on a wrong count; with an empty list the loops below would pass without
    // checking anything.
    ASSERT_EQ(Languages().size(), 22u);
    const StringTableDictionary english = LoadPackaged("english");
    for (const std::string& language : Languages()) {
        const StringTableDictionary table = LoadPackaged(language);
        EXPECT_EQ(table.Size(), english.Size()) << language;
        for (const auto& [key, entry] : english.Items()) {
            const Data::StringTableEntry* other = table.Find(key);
            if (other == nullptr) {
                ADD_FAILURE() << key << " is missing from " << language;
                // The checks below read through the pointer, so a missing key is reported and
                // skipped, and the remaining keys are still compared.
                continue;
            }
            EXPECT_EQ(Placeholders(other->Value), Placeholders(entry.Value)) << key << " in " << language;
            EXPECT_EQ(PlaceholderTexts(other->Value), PlaceholderTexts(entry.Value)) << key << " in " << language;
            EXPECT_EQ(Count(other->Value, "\n"), Count(entry.Value, "\n")) << key << " in " << language;
            EXPECT_FALSE(other->Value.empty()) << key << " in " << language;
        }
        // The loop above walks only the English keys, so extra keys in a translation need this
        // pass the other way. The size check alone would not name them.
        for (const auto& [key, entry] : table.Items()) {
            EXPECT_NE(english.Find(key), nullptr) << key << " is only in " << language;
        }
    }
}

TEST(StringFiles, EveryValueFormatsWithNumbers)
{
    // Ten arguments serve the indexes 0 to 9, and a number lets numeric formats such as "{0:P0}"
    // be applied.
    const std::vector<Quendle::Core::FormatArg> args(10, Quendle::Core::FormatArg(1.5));
    for (const std::string& language : Languages()) {
        const StringTableDictionary table = LoadPackaged(language);
        for (const auto& [key, entry] : table.Items()) {
            // The formatted text is thrown away; only an exception counts as a failure.
            EXPECT_NO_THROW(Quendle::Core::StringUtils::Format(entry.Value, args)) << key << " in " << language;
        }
    }
}

TEST(StringFiles, EveryReferencedKeyIsPresent)
{
    std::ifstream list(std::string(ZINDLE_SOURCE_DIR) + "/tests/text/data/referenced_keys.txt");
    std::vector<std::string> keys;
    for (std::string line; std::getline(list, line);) {
        // Blank lines and lines starting with # are not keys.
        if (!line.empty() && line.front() != '#') {
            keys.push_back(line);
        }
    }
    // A list that could not be opened gives no keys and would let the loops pass untested, so at
    // least 51 are required.
    ASSERT_GT(keys.size(), 50u);
    for (const std::string& language : Languages()) {
        const StringTableDictionary table = LoadPackaged(language);
        for (const std::string& key : keys) {
            EXPECT_NE(table.Find(key), nullptr) << key << " is missing from " << language;
        }
    }
}

} // namespace
