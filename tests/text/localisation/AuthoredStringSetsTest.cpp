/*
 * Checks the string sets in the source tree's assets folder as data, without starting the
 * localisation manager. English is loaded first and serves as the model: its keys and placeholders
 * are recorded, and each later language is compared with them. Texts must also be non-empty and
 * must format without throwing. The fixture points the resources root at the assets and puts the
 * earlier root back afterwards.
 */
#include "core/pools/FormatError.h"
#include "core/pools/StringUtils.h"
#include "engine/assets/DataAssets.h"
#include "engine/assets/Resources.h"
#include "text/localisation/LocalisationBaseManifest.h"
#include "text/localisation/LocalisationManager.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <regex>
#include <set>
#include <string>

namespace {

using Quendle::Localisation::LocalisationBaseManifest;

// The placeholders of a text as written ("{1}", "{0:P0}"), and its "//" line breaks.
std::multiset<std::string> Marks(const std::string& value)
{
    // Matches a brace, digits and everything up to the next closing brace, or a double slash.
    // "{0:P0} of {1}" gives "{0:P0}" and "{1}", so a changed format suffix counts as a difference.
    static const std::regex c_mark(R"(\{\d+[^}]*\}|//)");
    // A multiset ignores order but keeps counts: a translation may swap {0} and {1}, but may not
    // drop or double one.
    std::multiset<std::string> marks;
    for (auto it = std::sregex_iterator(value.begin(), value.end(), c_mark); it != std::sregex_iterator(); ++it)
        marks.insert(it->str());
    return marks;
}

// The packaged string sets as the game ships them.
class AuthoredStringSetsTest : public ::testing::Test {
protected:
    AuthoredStringSetsTest() : m_previousRoot(Engine::Resources::Root())
    {
        Engine::Resources::SetRoot(ZINDLE_SOURCE_DIR "/assets");
        // Unloading after the switch keeps assets loaded under another root from answering for
        // this one.
        Engine::DataAssets::UnloadAll();
    }
    ~AuthoredStringSetsTest() override
    {
        // Drops the shipped assets before the old root returns, so later tests do not get them.
        Engine::DataAssets::UnloadAll();
        Engine::Resources::SetRoot(m_previousRoot);
    }

    std::filesystem::path m_previousRoot;
};

TEST_F(AuthoredStringSetsTest, EveryLanguageHasTheSameUniqueKeysAndFormattableTexts)
{
    const std::shared_ptr<LocalisationBaseManifest> manifest = LocalisationBaseManifest::LoadResource();
    ASSERT_TRUE(manifest);
    EXPECT_THAT(manifest->SupportedLanguages(), ::testing::Contains("english"));

    // Every language the library knows has its set; English is read first.
    std::vector<std::string> languages{"english"};
    // Adds everything but English, which is already at the front because the other languages are
    // compared with what it records.
    for (const auto& [language, details] : Quendle::Localisation::LocalisationManager::ValidLanguageDetails()) {
        EXPECT_THAT(manifest->SupportedLanguages(), ::testing::Contains(language));
        if (language != "english")
            languages.push_back(language);
    }

    std::set<std::string> englishKeys;
    std::map<std::string, std::multiset<std::string>> englishMarks;
    for (const std::string& language : languages) {
        const auto strings = manifest->Load(language);
        ASSERT_TRUE(strings) << language;
        std::set<std::string> keys;
        for (const auto& entry : strings->Strings) {
            // insert() reports false for a key already seen, which is how a repeat within one
            // language shows up.
            EXPECT_TRUE(keys.insert(entry.Key).second) << language << " repeats " << entry.Key;
            // A key that English lacks gets an empty set of marks here; the comparison of whole
            // key sets after the loop reports it in any case.
            if (language == "english")
                englishMarks[entry.Key] = Marks(entry.Value);
            else
                EXPECT_EQ(Marks(entry.Value), englishMarks[entry.Key]) << language << " " << entry.Key;
            EXPECT_FALSE(entry.Value.empty()) << language << " " << entry.Key;
            // Four arguments cover {0} to {3}; a text that uses {4} would throw and fail here.
            const std::array<Quendle::Core::FormatArg, 4> arguments{1, 2, 3, 4};
            EXPECT_NO_THROW(Quendle::Core::StringUtils::Format(entry.Value, arguments)) << language << " " << entry.Key;
        }
        // Releases this language before the next one is loaded from the same manifest.
        manifest->Unload();
        if (language == "english")
            englishKeys = keys;
        else
            EXPECT_EQ(keys, englishKeys) << language;
    }
    EXPECT_FALSE(englishKeys.empty());
}

} // namespace
