/*
 * Sets up one isolated world per test: the store, data folder, device language and random seed are
 * fixed first, and only then are the dictionaries parsed and the singletons fetched. A test calls
 * Build to choose the puzzle language and fill the manager, and Adopt to push remote settings
 * through a request. Adopt leaves the dictionary alone, so the test itself calls
 * ReloadDictionaryWithConfig afterwards. The overrides are process-wide, which is why TearDown
 * lifts them.
 */
#pragma once
// A scene for the dictionary tests: a virtual-clock runtime, a save store in a temporary
// data folder, an English device, the backend doubles of the remote settings, and the two
// hand-written fixture dictionaries.

#include "engine/assets/DataAssets.h"
#include "engine/core/Random.h"
#include "engine/core/Runtime.h"
#include "engine/platform/DataFolder.h"
#include "game/dictionary/DictionaryManager.h"
#include "game/settings/RemoteConfigSettings.h"
#include "online/profile/ProfileManager.h"
#include "storage/KeyValueStorage.h"
#include "tests/engine/platform/TempFolder.h"
#include "tests/game/settings/RemoteConfigTestSupport.h"
#include "text/localisation/LocalisationManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <system_error>

namespace ZindleTesting {

inline std::string ReadTestFile(const std::string& relativePath)
{
    const std::filesystem::path path = std::filesystem::path(ZINDLE_TEST_DATA_DIR) / relativePath;
    // Binary mode keeps the number of bytes read equal to file_size; newline translation could
    // make the read fall short and fail the stream.
    std::ifstream file(path, std::ios::binary);
    std::error_code error;
    std::string text(static_cast<std::size_t>(std::filesystem::file_size(path, error)), '\0');
    file.read(text.data(), static_cast<std::streamsize>(text.size()));
    return file && !error ? text : std::string();
}

inline std::shared_ptr<DictionaryAsset> LoadFixture(const std::string& relativePath)
{
    DictionaryAsset::RegisterAssetTypes();
    // A parsed asset of another type turns into null in the cast, which the ASSERT_TRUE checks in
    // SetUp catch.
    return std::dynamic_pointer_cast<DictionaryAsset>(Engine::DataAssets::Parse(ReadTestFile(relativePath), relativePath));
}

class DictionaryScene : public testing::Test {
protected:
    using Languages = ProfileManager::PuzzleLanguages;

    void SetUp() override
    {
        // The store is dropped before the folder changes, so an instance opened by an earlier test
        // is not carried into this one.
        Quendle::Core::Storage::KeyValueStorage::DisposeInstance();
        Engine::DataFolder::SetOverride(m_data.Path());
        Quendle::Localisation::LocalisationManager::DeviceLanguage::SetOverride(
            Quendle::Localisation::LocalisationManager::DeviceLanguage{"en", "en_US", 10});
        Engine::Random::Seed(7);
        m_english = LoadFixture("game/dictionary_fixture.json");
        m_spanish = LoadFixture("game/dictionary_fixture_spanish.json");
        ASSERT_TRUE(m_english);
        ASSERT_TRUE(m_spanish);
        m_dictionary = DictionaryManager::Instance();
        m_profile = ProfileManager::Instance();
    }
    void TearDown() override
    {
        Quendle::Core::Storage::KeyValueStorage::DisposeInstance();
        Engine::DataFolder::SetOverride({});
        Quendle::Localisation::LocalisationManager::DeviceLanguage::SetOverride(std::nullopt);
    }

    // Adopts a "Settings" resource through a successful request.
    void Adopt(const Data& data)
    {
        m_clock->Advance(1000.0);
        RemoteConfigSettings::Instance()->Reload();
        ASSERT_TRUE(m_remote.service->pending);
        // The version counts up ("v1", "v2"), so a second Adopt in the same test never repeats the
        // version of the first.
        m_remote.service->Answer(std::make_pair("v" + std::to_string(++m_version), data));
        m_runtime.Step();
        m_runtime.Step();
    }
    void Build(Languages language)
    {
        // The language must be in place before Initialise, which receives both dictionaries and
        // works out the difficulty bounds.
        m_profile->SetPuzzleLanguage(language);
        m_dictionary->Initialise(m_english, m_spanish);
    }
    static std::vector<std::string> Letters(const DictionaryManager::EntryList& list)
    {
        std::vector<std::string> letters;
        for (const auto& entry : list) {
            letters.push_back(entry->letters);
        }
        return letters;
    }

    Engine::Testing::TempFolder m_data;
    RemoteConfigScope m_remote;
    // Declared before m_runtime because members are initialised in declaration order and the
    // runtime is built from this clock.
    std::shared_ptr<Engine::VirtualClock> m_clock = std::make_shared<Engine::VirtualClock>();
    Engine::Runtime m_runtime{m_clock};
    std::shared_ptr<DictionaryAsset> m_english;
    std::shared_ptr<DictionaryAsset> m_spanish;
    DictionaryManager* m_dictionary = nullptr;
    ProfileManager* m_profile = nullptr;
    int m_version = 0;
};

} // namespace ZindleTesting
