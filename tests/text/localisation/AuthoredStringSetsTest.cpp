#include "core/pools/FormatError.h"
#include "core/pools/StringUtils.h"
#include "engine/assets/DataAssets.h"
#include "engine/assets/Resources.h"
#include "text/localisation/LocalisationBaseManifest.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <set>
#include <string>

namespace {

using Quendle::Localisation::LocalisationBaseManifest;

// The packaged string sets as the game ships them.
class AuthoredStringSetsTest : public ::testing::Test {
protected:
    AuthoredStringSetsTest() : m_previousRoot(Engine::Resources::Root())
    {
        Engine::Resources::SetRoot(ZINDLE_SOURCE_DIR "/assets");
        Engine::DataAssets::UnloadAll();
    }
    ~AuthoredStringSetsTest() override
    {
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

    std::set<std::string> englishKeys;
    for (const std::string& language : manifest->SupportedLanguages()) {
        const auto strings = manifest->Load(language);
        ASSERT_TRUE(strings) << language;
        std::set<std::string> keys;
        for (const auto& entry : strings->Strings) {
            EXPECT_TRUE(keys.insert(entry.Key).second) << language << " repeats " << entry.Key;
            EXPECT_FALSE(entry.Value.empty()) << language << " " << entry.Key;
            const std::array<Quendle::Core::FormatArg, 4> arguments{1, 2, 3, 4};
            EXPECT_NO_THROW(Quendle::Core::StringUtils::Format(entry.Value, arguments)) << language << " " << entry.Key;
        }
        manifest->Unload();
        if (language == "english")
            englishKeys = keys;
        else
            EXPECT_EQ(keys, englishKeys) << language;
    }
    EXPECT_FALSE(englishKeys.empty());
}

} // namespace
