#pragma once
// A scene for the statistics tests: a virtual-clock runtime, a save store in a temporary
// data folder that can be reopened from its file, a settable local calendar, a recording
// score outlet, a desktop games service, and small hand-made dictionary entries.

#include "engine/core/Console.h"
#include "engine/core/Runtime.h"
#include "engine/platform/DataFolder.h"
#include "game/achievements/GamesService_Desktop.h"
#include "game/dictionary/DictionaryData.h"
#include "game/stats/GameStatsTracker.h"
#include "game/stats/LocalCalendar.h"
#include "game/stats/StatsScoreOutlet.h"
#include "storage/KeyValueStorage.h"
#include "tests/engine/platform/TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace StatsTesting {

using Entry = std::shared_ptr<DictionaryModel::DictionaryEntry>;

// An entry with the given letter set and words.
inline Entry MakeEntry(std::string letters, std::initializer_list<const char*> words)
{
    auto entry = std::make_shared<DictionaryModel::DictionaryEntry>();
    entry->letters = std::move(letters);
    for (const char* letters_of_word : words) {
        auto word = std::make_shared<DictionaryModel::SingleWord>();
        word->letters = letters_of_word;
        entry->words.push_back(std::move(word));
    }
    return entry;
}

inline GameStatsTracker::AttemptList Attempts(std::initializer_list<const char*> words)
{
    auto attempts = std::make_shared<std::vector<std::string>>();
    for (const char* word : words)
        attempts->emplace_back(word);
    return attempts;
}

// The local date of a calendar day.
inline LocalDate Date(int year, unsigned month, unsigned day)
{
    const std::chrono::sys_days date{std::chrono::year{year} / std::chrono::month{month} / std::chrono::day{day}};
    const std::chrono::sys_days first{std::chrono::year{year} / std::chrono::January / 1};
    return LocalDate{year, static_cast<int>((date - first).count()) + 1};
}

class RecordingScoreOutlet final : public StatsScoreOutlet {
public:
    void ReportGamesServiceScore(std::int64_t score, std::string_view leaderboard_id) override
    {
        reports.emplace_back(score, std::string(leaderboard_id));
    }
    void PostWatchHighScore(std::int32_t score) override { watchPosts.push_back(score); }

    std::vector<std::pair<std::int64_t, std::string>> reports;
    std::vector<std::int32_t> watchPosts;
};

class StatsScene : public ::testing::Test {
protected:
    void SetUp() override
    {
        Quendle::Core::Storage::KeyValueStorage::DisposeInstance();
        Engine::DataFolder::SetOverride(m_data.Path());
        StatsScoreOutlet::Install(m_outlet);
        GamesService::Install(m_gamesService);
        LocalCalendar::SetDateSource([this] { return m_today; });
    }
    void TearDown() override
    {
        Quendle::Core::Storage::KeyValueStorage::DisposeInstance();
        Engine::DataFolder::SetOverride({});
        StatsScoreOutlet::Install(nullptr);
        GamesService::Install(nullptr);
        LocalCalendar::SetDateSource({});
    }

    // Flushes the store and closes it, so the next use reads the save file again, as the
    // next start of the game would.
    static void ReopenStore()
    {
        Quendle::Core::Storage::KeyValueStorage::Flush();
        Quendle::Core::Storage::KeyValueStorage::DisposeInstance();
    }

    std::shared_ptr<Engine::VirtualClock> m_clock = std::make_shared<Engine::VirtualClock>();
    Engine::Runtime m_runtime{m_clock};
    Engine::Testing::TempFolder m_data;
    std::shared_ptr<RecordingScoreOutlet> m_outlet = std::make_shared<RecordingScoreOutlet>();
    // Signed out until a test signs it in.
    std::shared_ptr<GamesService_Desktop> m_gamesService = std::make_shared<GamesService_Desktop>();
    LocalDate m_today = Date(2024, 3, 1);
};

} // namespace StatsTesting
