#include "online/profile/ProfileManager.h"

#include "game/dictionary/DictionaryManager.h"
#include "storage/DictionaryValue.h"
#include "storage/KeyValueStorage.h"
#include "tests/game/dictionary/DictionaryTestSupport.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using Languages = ProfileManager::PuzzleLanguages;
using Quendle::Core::Storage::KeyValueStorage;
using Quendle::Core::Storage::Value;
using Quendle::Localisation::LocalisationManager;

class ProfileManagerTest : public ZindleTesting::DictionaryScene {
protected:
    void Device(int systemLanguage)
    {
        LocalisationManager::DeviceLanguage::SetOverride(LocalisationManager::DeviceLanguage{"xx", "xx", systemLanguage});
    }
};

TEST_F(ProfileManagerTest, LanguagesFollowTheStoredValueAndTheDevice)
{
    struct Case {
        std::optional<Value> stored;
        int systemLanguage;
        Languages puzzle;
        Languages definition;
    };
    const Case cases[] = {
        {std::nullopt, 10, Languages::English, Languages::English},
        {std::nullopt, 34, Languages::Spanish, Languages::Spanish},
        {Value(std::int32_t{0}), 34, Languages::Spanish, Languages::Spanish},
        {Value(std::int32_t{1}), 34, Languages::English, Languages::English},
        {Value(std::int32_t{2}), 10, Languages::Spanish, Languages::Spanish},
        {Value(std::int32_t{3}), 34, Languages::Both, Languages::English},
        {Value(std::int32_t{7}), 10, Languages::English, Languages::English},
        {Value(std::string("Spanish")), 10, Languages::Spanish, Languages::Spanish},
        {Value(std::string("garbage")), 34, Languages::Spanish, Languages::Spanish},
    };
    for (const Case& c : cases) {
        Device(c.systemLanguage);
        KeyValueStorage::Remove(ProfileManager::ProfileKeyID_PuzzleLanguage);
        KeyValueStorage::Remove(ProfileManager::ProfileKeyID_DefinitionLanguage);
        if (c.stored) {
            KeyValueStorage::SetValue(ProfileManager::ProfileKeyID_PuzzleLanguage, *c.stored);
            KeyValueStorage::SetValue(ProfileManager::ProfileKeyID_DefinitionLanguage, *c.stored);
        }
        EXPECT_EQ(m_profile->GetPuzzleLanguage(), c.puzzle);
        EXPECT_EQ(m_profile->GetDefinitionLanguage(), c.definition);
    }
    Device(10);
    m_profile->SetPuzzleLanguage(Languages::Both);
    EXPECT_TRUE(m_profile->IsPuzzleLanguage(Languages::Spanish));
    EXPECT_TRUE(m_profile->IsPuzzleLanguage(Languages::English));
    m_profile->SetDefinitionLanguage(Languages::Spanish);
    EXPECT_FALSE(m_profile->IsDefinitionLanguage(Languages::English));
    EXPECT_FALSE(m_profile->IsDefinitionLanguage(Languages::NotSet));
}

TEST_F(ProfileManagerTest, FlagsAreStoredAndSurviveARestartOfTheStore)
{
    EXPECT_FALSE(m_profile->GetNUFComplete());
    EXPECT_FALSE(m_profile->GetAdvertsDisabled());
    m_profile->SetNUFComplete();
    m_profile->SetPuzzleLanguage(Languages::Spanish);
    KeyValueStorage::DisposeInstance();
    EXPECT_TRUE(m_profile->GetNUFComplete());
    EXPECT_EQ(m_profile->GetPuzzleLanguage(), Languages::Spanish);

    KeyValueStorage::SetValue(ProfileManager::ProfileKeyID_AdvertsDisabled, Value(true));
    EXPECT_TRUE(m_profile->GetAdvertsDisabled());
    KeyValueStorage::SetValue(ProfileManager::ProfileKeyID_AdvertsDisabled, Value(std::int32_t{2}));
    EXPECT_FALSE(m_profile->GetAdvertsDisabled());
    EXPECT_FALSE(m_profile->m_loggedIn);
}

TEST_F(ProfileManagerTest, SaveProfileWritesTheDictionaryProgressAndFlushes)
{
    Build(Languages::English);
    m_dictionary->GetSpecificDictionaryEntry("PLAY", false)->words[0]->spell_count = 4;
    m_profile->SaveProfile();
    KeyValueStorage::DisposeInstance();
    std::shared_ptr<Quendle::Core::Storage::DictionaryValue> stored;
    ASSERT_TRUE(KeyValueStorage::TryGetKeyValue("dw", stored));
    EXPECT_EQ(stored->Get<std::int32_t>("PLAY"), 4);
}

} // namespace
