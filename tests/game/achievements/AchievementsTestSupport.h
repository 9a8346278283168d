/*
 * Redirects the engine's shared managers to a temporary folder and fills them with known data, so
 * that a test can run the real checks on it. A test loads definitions first, then marks words as
 * found or plays a round, and calls BootCheck or OnGameEnd itself, as the helpers here run no
 * check. Events are read back from the recording provider and reports from the desktop games
 * service. The managers are reached through shared instances, so the redirected folders and the
 * installed service are put back after each test.
 */
#pragma once
// Helpers for the achievement tests: a playing engine with the save store and the packaged
// resources in a scratch folder, small hand-made dictionaries, definitions written as XML,
// a recording analytics provider and a recording games service.

#include "engine/assets/Resources.h"
#include "engine/core/Console.h"
#include "engine/core/Runtime.h"
#include "engine/platform/DataFolder.h"
#include "game/achievements/AchievementsManager.h"
#include "game/achievements/GamesService.h"
#include "game/achievements/GamesService_Desktop.h"
#include "game/dictionary/DictionaryManager.h"
#include "game/stats/GameStatsTracker.h"
#include "game/stats/OverallStatsTracker.h"
#include "online/profile/ProfileManager.h"
#include "services/analytics/Analytics.h"
#include "storage/KeyValueStorage.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace AchievementsTesting {

using Classification = DictionaryModel::WordClassification;
using Languages = ProfileManager::PuzzleLanguages;
using UnlockState = AchievementState::UnlockState;

// Keeps a copy of each event, so a test can inspect it after the sender is done. Tests may clear
// the list between steps.
class RecordingProvider final : public Quendle::Analytics::AnalyticsProvider {
public:
    void Send(const Quendle::Analytics::AnalyticEvent& analyticEvent) override { sent.push_back(analyticEvent); }
    std::vector<Quendle::Analytics::AnalyticEvent> sent;
};

// The defaults let {"PLAY"} stand for a Normal word without categories. In the fixtures the inner
// braces are one word and the braces around them one entry.
struct WordSpec {
    std::string letters;
    Classification classification = Classification::Normal;
    std::vector<std::string> categories = {};
};

// One entry per group of words sharing a letter set; `language` is set on every word.
inline std::shared_ptr<DictionaryAsset> MakeAsset(Languages language,
                                                  std::initializer_list<std::initializer_list<WordSpec>> entries)
{
    auto asset = std::make_shared<DictionaryAsset>();
    for (const auto& words : entries) {
        auto entry = std::make_shared<DictionaryModel::DictionaryEntry>();
        for (const WordSpec& spec : words) {
            auto word = std::make_shared<DictionaryModel::SingleWord>();
            word->letters = spec.letters;
            word->classification = spec.classification;
            word->categories = spec.categories;
            word->language = language;
            entry->words.push_back(word);
        }
        // The key comes from the first word alone, so the words of a group must be anagrams of one
        // another, and a group must not be empty. The difficulty is worked out last, once words
        // and letters are in place.
        entry->letters = DictionaryManager::LetterSetKey(entry->words.front()->letters);
        entry->CalculateDifficulty();
        asset->Entries.push_back(entry);
    }
    return asset;
}

// A definition as it is authored.
struct Definition {
    std::string id;
    std::string type;
    int integer_data = 0;
    std::string string_data = {};
    std::string prerequisite = {};
    bool secret = false;
    int tier = 1;
    std::string gpg_id = {};
};

inline std::string DefinitionsXml(const std::vector<Definition>& definitions)
{
    std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Achievements>\n";
    // Every element is written even when its field is empty, so no prerequisite appears as an
    // empty element. Text goes in unescaped and must not contain XML characters such as & or <.
    for (const Definition& d : definitions) {
        xml += "  <AchievementData><id>" + d.id + "</id><type>" + d.type + "</type><prerequisite>" + d.prerequisite +
               "</prerequisite><secret>" + (d.secret ? "true" : "false") + "</secret><integer_data>" +
               std::to_string(d.integer_data) + "</integer_data><string_data>" + d.string_data +
               "</string_data><tier>" + std::to_string(d.tier) + "</tier><gpg_id>" + d.gpg_id +
               "</gpg_id></AchievementData>\n";
    }
    return xml + "</Achievements>\n";
}

// The English fixture: PLAY, a set with a Hidden word, and animals (one of them Hidden).
inline std::shared_ptr<DictionaryAsset> EnglishFixture()
{
    // Tests depend on the exact numbers here: eight Normal words, three Hidden ones, and two
    // Normal animals beside one Hidden. A ninth Normal word would turn the expected 2/8 of the
    // completion test into 2/9.
    return MakeAsset(Languages::English, {
        {{"PLAY"}},
        {{"SAME", Classification::Normal, {"act"}}, {"SEAM"}, {"SEMA", Classification::Hidden}},
        {{"BEAR", Classification::Normal, {"animal"}}, {"BARE"}},
        {{"DEER", Classification::Normal, {"animal"}}},
        {{"BOAR", Classification::Hidden, {"animal", "edgy"}}},
        {{"ARSE", Classification::Hidden, {"edgy"}}, {"SEAR"}},
        {{"ZERO"}},
    });
}

// The Spanish fixture: Ñ words, one word per accented vowel, and the bilingual set AEMS.
inline std::shared_ptr<DictionaryAsset> SpanishFixture()
{
    // MESA has the same letters as SAME and SEAM, which makes three words to count in AEMS.
    // Another word with these letters would change the bilingual fractions.
    return MakeAsset(Languages::Spanish, {
        {{"HOLA"}},
        {{"MESA"}},
        {{"MANO"}},
        {{"ÑAME"}},
        {{"BOLA"}},
        {{"AÑOS"}},
        {{"NIÑO"}},
        {{"PEÑA"}},
        {{"CAÑA"}},
        {{"BAÑO"}},
        {{"SOFÁ"}},
        {{"CAFÉ"}},
        {{"PAÍS"}},
        {{"LEÓN"}},
        {{"MENÚ"}},
        {{"GATO", Classification::Normal, {"animales"}}},
    });
}

// A playing engine over a scratch folder (save store and resources), the fixture
// dictionaries built, recording analytics and games service installed.
class AchievementsTest : public ::testing::Test {
public:
    void SetUp() override
    {
        // mkdtemp replaces the six X characters in place, so it needs a writable string, and it
        // creates a folder with a unique name.
        std::string pattern = (std::filesystem::temp_directory_path() / "zindle-achievements-XXXXXX").string();
        m_folder = mkdtemp(pattern.data());
        // Disposed before the data folder moves, so a store opened by earlier code is not carried
        // into this test.
        Quendle::Core::Storage::KeyValueStorage::DisposeInstance();
        Engine::DataFolder::SetOverride(m_folder / "data");
        m_previousRoot = Engine::Resources::Root();
        m_previousGeneratedRoot = Engine::Resources::GeneratedRoot();
        Engine::Resources::SetRoot(m_folder / "resources");
        Engine::Resources::SetGeneratedRoot({});
        std::filesystem::create_directories(m_folder / "resources");

        m_games = std::make_shared<GamesService_Desktop>();
        GamesService::Install(m_games);
        m_analytics = std::make_shared<RecordingProvider>();
        Quendle::Analytics::Analytics::Instance()->AddProvider(m_analytics);

        profile = ProfileManager::Instance();
        profile->SetPuzzleLanguage(Languages::English);
        profile->SetDefinitionLanguage(Languages::English);
        dictionary = DictionaryManager::Instance();
        game = GameStatsTracker::Instance();
        overall = OverallStatsTracker::Instance();
        BuildDictionary(EnglishFixture(), SpanishFixture());
    }

    void TearDown() override
    {
        GamesService::Install(nullptr);
        m_console.reset();
        // The runtime ends while the store and the folder still exist; both are removed further
        // down.
        m_runtime.reset();
        Quendle::Core::Storage::KeyValueStorage::DisposeInstance();
        Engine::DataFolder::SetOverride({});
        Engine::Resources::SetRoot(m_previousRoot);
        Engine::Resources::SetGeneratedRoot(m_previousGeneratedRoot);
        std::filesystem::remove_all(m_folder);
    }

    void BuildDictionary(std::shared_ptr<DictionaryAsset> english, std::shared_ptr<DictionaryAsset> spanish)
    {
        // The members keep both assets alive for the whole test, since a later
        // ReloadDictionaryWithConfig is given none.
        m_english = std::move(english);
        m_spanish = std::move(spanish);
        dictionary->Initialise(m_english, m_spanish);
    }

    void WriteResource(const std::string& name, const std::string& text)
    {
        const std::filesystem::path path = m_folder / "resources" / name;
        std::filesystem::create_directories(path.parent_path());
        // The stream is a temporary that closes at the end of this statement, so the text is fully
        // written before a load reads it. Binary mode keeps the line ends as given.
        std::ofstream(path, std::ios::binary) << text;
    }

    // Writes the definitions as the packaged resource and makes the manager load them.
    AchievementsManager& LoadDefinitions(const std::vector<Definition>& definitions)
    {
        WriteResource("achievements.xml", DefinitionsXml(definitions));
        AchievementsManager* manager = AchievementsManager::Instance();
        // Each call replaces the previous set of definitions. Loading measures nothing, so counts
        // and completion appear after a later check.
        manager->Load();
        return *manager;
    }

    // Marks a word of the current lists as found.
    void Find(const std::string& word, int list = 2)
    {
        for (const auto& entry : dictionary->DictionaryWithId(list)) {
            if (const auto found = entry->GetWord(word)) {
                // The mark is set directly, with no round played and the manager not told. A boot
                // check picks it up, but a following OnGameEnd does not treat the word as new.
                found->spell_count = 1;
                return;
            }
        }
        ADD_FAILURE() << word << " is not in list " << list;
    }

    // Plays a round: each word solved in order (Spanish ones also as Spanish entries), then
    // the final unsolved entry, and finalises it (new words and spell counts).
    void PlayRound(const std::vector<std::string>& solved, float game_time = 30.0f)
    {
        game->Reset();
        game->StartGame();
        for (const std::string& word : solved) {
            const auto entry = dictionary->GetSpecificDictionaryEntry(word, true);
            ASSERT_NE(entry, nullptr) << word;
            game->AddEntry(entry, 2.0f, std::make_shared<std::vector<std::string>>(1, word), true);
            if (entry->GetWord(word)->language == Languages::Spanish) {
                game->AddSPEntry(entry);
            }
        }
        // ZERO is in the English fixture for this entry. With an empty word list and the solved
        // flag off, it adds neither a word nor the letter Z.
        game->AddEntry(dictionary->GetSpecificDictionaryEntry("ZERO", true), 5.0f,
                       std::make_shared<std::vector<std::string>>(), false);
        game->EndGame();
        // The time is set after EndGame and before FinaliseGame, so the round is finalised with
        // the value the test asked for.
        game->game_timer = game_time;
        game->FinaliseGame();
    }

    std::vector<std::string> EventIds() const
    {
        std::vector<std::string> ids;
        for (const auto& event : m_analytics->sent) {
            if (event.Name == "Achievement") {
                const auto* id = event.Find("ac:id");
                // An event without an id shows as "?", which fails the comparison in the test
                // instead of dereferencing null.
                ids.push_back(id != nullptr ? std::get<std::string>(*id) : std::string("?"));
            }
        }
        return ids;
    }

    std::unique_ptr<Engine::ConsoleCapture> m_console = std::make_unique<Engine::ConsoleCapture>();
    std::unique_ptr<Engine::Runtime> m_runtime =
        std::make_unique<Engine::Runtime>(std::make_shared<Engine::VirtualClock>());
    std::filesystem::path m_folder;
    std::filesystem::path m_previousRoot;
    std::filesystem::path m_previousGeneratedRoot;
    std::shared_ptr<GamesService_Desktop> m_games;
    std::shared_ptr<RecordingProvider> m_analytics;
    std::shared_ptr<DictionaryAsset> m_english;
    std::shared_ptr<DictionaryAsset> m_spanish;
    ProfileManager* profile = nullptr;
    DictionaryManager* dictionary = nullptr;
    GameStatsTracker* game = nullptr;
    OverallStatsTracker* overall = nullptr;
};

} // namespace AchievementsTesting
