/*
 * Checks how watch games become statistics. A test hands the tracker finished game records, or
 * writes its keys to the store directly, then compares the totals, the averages, the posted high
 * scores and the analytics events. Results are caught at the edges: by the recording outlet of the
 * base scene, a recording analytics provider, a console capture and the XML files in the temporary
 * folder. The last test swaps the recording outlet for the desktop one and follows a score through
 * the leaderboard queue to a fake backend. The tracker, store and managers are shared instances,
 * so the fixture sets up the store and folder before it fetches the tracker.
 */
#include "tests/game/stats/StatsTestSupport.h"

#include "backend/login/UserService.h"
#include "backend/services/LeaderboardService.h"

#include "engine/core/Random.h"
#include "engine/platform/FileSystem.h"
#include "game/dictionary/DictionaryManager.h"
#include "game/stats/WatchInterop.h"
#include "game/stats/WatchStatsTracker.h"
#include "online/leaderboards/LeaderboardManager.h"
#include "online/profile/ProfileManager.h"
#include "services/analytics/Analytics.h"
#include "storage/KeyValueStorage.h"
#include "tests/backend/services/FakeBackend.h"
#include "tests/game/settings/RemoteConfigTestSupport.h"
#include "text/localisation/LocalisationManager.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <string>
#include <vector>

namespace StatsTesting {
namespace {

using Quendle::Core::Storage::KeyValueStorage;
using Quendle::Core::Storage::Value;
using testing::ElementsAre;
using DeviceLanguage = Quendle::Localisation::LocalisationManager::DeviceLanguage;

// Keeps a copy of the events in the order they were sent, so a test can pick one by index after
// the games have been applied.
class RecordingProvider final : public Quendle::Analytics::AnalyticsProvider {
public:
    void Send(const Quendle::Analytics::AnalyticEvent& event) override { sent.push_back(event); }
    std::vector<Quendle::Analytics::AnalyticEvent> sent;
};

// Reads a field that must be held as text: std::get throws if the event stored a number instead,
// which fails the test. A missing key gives "<absent>", so it can't be mistaken for an empty
// value.
std::string Text(const Quendle::Analytics::AnalyticEvent& event, std::string_view key)
{
    const auto* value = event.Find(key);
    return value ? std::get<std::string>(*value) : std::string("<absent>");
}

class WatchStatsTrackerTest : public StatsScene {
protected:
    void SetUp() override
    {
        // The base comes first because it closes the old store and points the data folder at the
        // temporary one; the tracker fetched below then starts without figures from an earlier
        // test.
        StatsScene::SetUp();
        DeviceLanguage::SetOverride(DeviceLanguage{"en", "en_US", 10});
        m_watch = WatchStatsTracker::Instance();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can use the
        // pointer without checking it again.
        ASSERT_NE(m_watch, nullptr);
    }
    void TearDown() override
    {
        DeviceLanguage::SetOverride(std::nullopt);
        StatsScene::TearDown();
    }

    // An English list with one entry of two words.
    DictionaryManager& LoadDictionary()
    {
        auto english = std::make_shared<DictionaryAsset>();
        Entry entry = MakeEntry("ADEL", {"LEAD", "DEAL"});
        // MakeEntry fills in letters only, so the language has to be set here on the words
        // themselves.
        for (const auto& word : entry->words)
            word->language = ProfileManager::PuzzleLanguages::English;
        english->Entries.push_back(entry);
        DictionaryManager* dictionary = DictionaryManager::Instance();
        // The second list stays empty, which leaves LEAD and DEAL as the only words the lookups
        // can find.
        dictionary->Initialise(english, std::make_shared<DictionaryAsset>());
        return *dictionary;
    }

    // Not owned by the fixture; it is fetched again in SetUp for each test.
    WatchStatsTracker* m_watch = nullptr;
};

// With nothing stored the page is hidden, asking for game 0 gives an empty string, and processing
// an empty set of records changes nothing.
TEST_F(WatchStatsTrackerTest, TheWatchPageShowsOnlyOnceAWatchGameIsStored)
{
    EXPECT_FALSE(m_watch->ShouldShowWatchStats());
    WatchInterop* bridge = WatchInterop::Instance();
    EXPECT_EQ(bridge->GetNumWatchGames(), 0);
    EXPECT_EQ(bridge->GetWatchGameString(0), "");
    m_watch->ProcessWatchGameRecords();
    EXPECT_FALSE(m_watch->ShouldShowWatchStats());

    KeyValueStorage::SetValue(WatchStatsTracker::ProfileKey_WatchGameCount, Value(static_cast<std::int32_t>(2)));
    KeyValueStorage::SetValue(WatchStatsTracker::ProfileKey_WatchHighScore, Value(static_cast<std::int32_t>(50)));
    // The two values above bypass the tracker, so it learns of them only through this call. Taking
    // over a stored high score of 50 must not post it, or loading saved figures would send an old
    // score again.
    m_watch->Load();
    EXPECT_TRUE(m_watch->ShouldShowWatchStats());
    EXPECT_EQ(m_watch->StatHighScore(), 50);
    EXPECT_TRUE(m_outlet->watchPosts.empty());
}

// Posting needs a strict rise: 30 and 31 go out, the repeated 31 does not. The setter still stores
// a lower value, so 12 replaces 31 without a post.
TEST_F(WatchStatsTrackerTest, OnlyARisingHighScoreIsPosted)
{
    m_watch->SetStatHighScore(30);
    m_watch->SetStatHighScore(31);
    m_watch->SetStatHighScore(31);
    m_watch->SetStatHighScore(12);
    EXPECT_EQ(m_watch->StatHighScore(), 12);
    EXPECT_THAT(m_outlet->watchPosts, ElementsAre(30, 31));
}

TEST_F(WatchStatsTrackerTest, AWatchGameFoldsInCountsItsWordsAndIsReported)
{
    DictionaryManager& dictionary = LoadDictionary();
    auto provider = std::make_shared<RecordingProvider>();
    Quendle::Analytics::Analytics::Instance()->AddProvider(provider);
    // Starting from 5 makes the first record's 8 a rise and the second record's 4 none, which
    // gives the posts 5 and 8.
    m_watch->SetStatHighScore(5);

    // The values are score, play time, bonus points, best speed combo and the words with their
    // spelling times. LEAD appears twice and ZZZZ is not in the dictionary.
    WatchGameRecord record{8, 21.5f, 2, 2, {{"LEAD", 2.5f}, {"ZZZZ", 1.25f}, {"LEAD", 4.0f}}};
    Engine::ConsoleCapture capture;
    m_watch->ApplyWatchGameRecord(record);
    m_watch->ApplyWatchGameRecord(WatchGameRecord{4, 3.0f, 0, 0, {}});

    EXPECT_EQ(m_watch->StatGameCount(), 2);
    EXPECT_EQ(m_watch->StatHighScore(), 8);
    EXPECT_THAT(m_outlet->watchPosts, ElementsAre(5, 8));
    // Both games add up: 8 + 4 = 12 points, 21.5 + 3 = 24.5 of play time, and 12 / 2 = 6 on
    // average. The word total of 3 counts the repeated LEAD and the unknown ZZZZ as well.
    EXPECT_EQ(m_watch->stat_total_points, 12);
    EXPECT_FLOAT_EQ(m_watch->StatPlayTime(), 24.5f);
    EXPECT_EQ(m_watch->StatTotalWordsMadeCount(), 3);
    EXPECT_EQ(m_watch->StatBestSpeedBonusCombo(), 2);
    EXPECT_FLOAT_EQ(m_watch->StatAverageScore(), 6.0f);
    // The first game fills all five places with its score; the next one pushes out the oldest and
    // joins at the end. The mean is (4 * 8 + 4) / 5 = 7.2.
    EXPECT_THAT(m_watch->stat_rolling_average_scores, ElementsAre(8, 8, 8, 8, 4));
    EXPECT_FLOAT_EQ(m_watch->GetRollingAverageScore(), 7.2f);
    EXPECT_EQ(dictionary.GetSpecificSingleWord("LEAD")->spell_count, 2);
    EXPECT_EQ(dictionary.GetSpecificSingleWord("DEAL")->spell_count, 0);
    // A word the dictionary lacks must be named in exactly one warning and must not stop the
    // count: the second LEAD comes after ZZZZ in the record and is still counted.
    int unknownWordWarnings = 0;
    for (const auto& line : capture.Lines()) {
        if (line.severity == Engine::ConsoleSeverity::Warning && line.text.find("ZZZZ") != std::string::npos)
            ++unknownWordWarnings;
    }
    EXPECT_EQ(unknownWordWarnings, 1);

    // Fatal on purpose, since the checks below index both events.
    ASSERT_EQ(provider->sent.size(), 2u);
    const auto& event = provider->sent[0];
    EXPECT_EQ(event.Name, "Watch Game End");
    EXPECT_FALSE(event.IncludeCommonSegmentation);
    EXPECT_EQ(Text(event, "wgm:length"), "21.5");
    EXPECT_EQ(Text(event, "wgm:word_count"), "3");
    EXPECT_EQ(Text(event, "wgm:score"), "8");
    EXPECT_EQ(Text(event, "wgm:bonus"), "2");
    EXPECT_EQ(Text(event, "wgm:max_bonus"), "2");
    // The fastest and slowest spells are the smallest and largest times in the record, 1.25 and 4.
    // A game without words has neither and reports "0" for both, as the second event shows.
    EXPECT_EQ(Text(event, "wgm:fastest_spell"), "1.25");
    EXPECT_EQ(Text(event, "wgm:slowest_spell"), "4");
    EXPECT_EQ(Text(event, "wov:remote_config_version"), "<absent>");
    EXPECT_EQ(Text(provider->sent[1], "wgm:fastest_spell"), "0");
    EXPECT_EQ(Text(provider->sent[1], "wgm:slowest_spell"), "0");

    // The version field is present only when a version is passed in; the events sent above had
    // none, so the key was left out instead of being sent empty.
    EXPECT_EQ(Text(WatchStatsTracker::BuildWatchGameEndEvent(record, std::string("v7")), "wov:remote_config_version"),
              "v7");
}

TEST_F(WatchStatsTrackerTest, FiguresRoundTripThroughTheStore)
{
    m_watch->ApplyWatchGameRecord(WatchGameRecord{9, 30.25f, 3, 2, {}});
    m_watch->ApplyWatchGameRecord(WatchGameRecord{3, 10.0f, 0, 0, {}});
    m_watch->Save();
    ReopenStore();
    // Clears the figures in memory but not the stored ones, so what Load brings back can only come
    // from the reopened save file.
    m_watch->Reset();
    EXPECT_FALSE(m_watch->ShouldShowWatchStats());
    m_watch->Load();
    EXPECT_EQ(m_watch->StatHighScore(), 9);
    EXPECT_EQ(m_watch->StatGameCount(), 2);
    EXPECT_FLOAT_EQ(m_watch->StatPlayTime(), 40.25f);
    EXPECT_EQ(m_watch->stat_total_points, 12);
    EXPECT_EQ(m_watch->StatBestSpeedBonusCombo(), 2);
    EXPECT_FLOAT_EQ(m_watch->StatAverageScore(), 6.0f);
    EXPECT_THAT(m_watch->stat_rolling_average_scores, ElementsAre(9, 9, 9, 9, 3));
}

TEST_F(WatchStatsTrackerTest, DebugRecordsAreWrittenAsXmlAtTheNextFreeIndex)
{
    LoadDictionary();
    // Find a seed whose first draw makes an empty game, and one that makes a game with words.
    std::uint32_t emptySeed = 0;
    std::uint32_t fullSeed = 0;
    // Zero marks a seed not yet found, so the search starts at 1.
    for (std::uint32_t seed = 1; seed < 5000 && (emptySeed == 0 || fullSeed == 0); ++seed) {
        Engine::Random::Seed(seed);
        // Repeats the first draw the tracker makes for a debug record. The seeds stay useful only
        // while the tracker draws its word count first and with these same bounds.
        const int words = Engine::Random::Range(0, WatchStatsTracker::c_debugMaxWords);
        if (words == 0 && emptySeed == 0)
            emptySeed = seed;
        if (words >= 3 && fullSeed == 0)
            fullSeed = seed;
    }
    ASSERT_NE(emptySeed, 0u);

    Engine::Random::Seed(emptySeed);
    const auto first = m_watch->DebugCreateDebugWatchGameRecord();
    ASSERT_TRUE(first.has_value());
    // The returned path is relative to the data folder, so it is joined to that folder for
    // loading. Index 0 is free here; the second record finds it taken and gets 1.
    EXPECT_EQ(*first, std::filesystem::path("WatchGames/watch_game_0.xml"));
    pugi::xml_document document;
    ASSERT_TRUE(document.load_file((m_data.Path() / *first).c_str()));
    const pugi::xml_node root = document.child("WatchGameRecord");
    std::vector<std::string> names;
    for (const pugi::xml_node child : root.children())
        names.emplace_back(child.name());
    EXPECT_THAT(names, ElementsAre("score", "play_time", "bonus_points", "best_speed_combo", "entries"));
    EXPECT_STREQ(root.child_value("score"), "0");
    EXPECT_STREQ(root.child_value("play_time"), "0");
    EXPECT_TRUE(root.child("entries").first_child().empty());

    Engine::Random::Seed(fullSeed);
    const auto second = m_watch->DebugCreateDebugWatchGameRecord();
    ASSERT_TRUE(second.has_value());
    EXPECT_EQ(*second, std::filesystem::path("WatchGames/watch_game_1.xml"));
    // Loading again discards the earlier tree, so nodes taken from the first file, such as root,
    // must not be used after this.
    ASSERT_TRUE(document.load_file((m_data.Path() / *second).c_str()));
    const pugi::xml_node full = document.child("WatchGameRecord");
    int entries = 0;
    float total = 0.0f;
    for (const pugi::xml_node entry : full.child("entries").children("WatchGameRecordEntry")) {
        ++entries;
        const std::string word = entry.child_value("word");
        EXPECT_TRUE(word == "LEAD" || word == "DEAL") << word;
        const float time = entry.child("spell_time").text().as_float();
        EXPECT_GE(time, 1.0f);
        EXPECT_LE(time, 10.0f);
        total += time;
    }
    EXPECT_GE(entries, 3);
    // A debug game scores one point per word, and its play time is the sum of the spelling times.
    // The sum is compared with a tolerance because the times have passed through text.
    EXPECT_EQ(full.child("score").text().as_int(), entries);
    EXPECT_NEAR(full.child("play_time").text().as_float(), total, 1e-3f);
    EXPECT_LE(full.child("best_speed_combo").text().as_int(), 1);
}

TEST_F(WatchStatsTrackerTest, ADebugRecordThatCannotBeWrittenIsReported)
{
    // A plain file where the folder should be.
    std::vector<std::uint8_t> bytes{'x'};
    ASSERT_TRUE(Engine::FileSystem(m_data.Path()).WriteAtomically("WatchGames", bytes));
    Engine::ConsoleCapture capture;
    EXPECT_FALSE(m_watch->DebugCreateDebugWatchGameRecord().has_value());
    ASSERT_FALSE(capture.Lines().empty());
    EXPECT_EQ(capture.Lines().back().severity, Engine::ConsoleSeverity::Error);
}

// The desktop outlet (no recording double): a rising watch high score goes through the
// leaderboard manager's queue to the backend's watch board.
TEST_F(WatchStatsTrackerTest, ARisingHighScoreReachesTheWatchLeaderboard)
{
    StatsScoreOutlet::Install(nullptr);
    ZindleTesting::FakeBackend backend;
    auto users = std::make_shared<Quendle::Corvane::UserService>();
    backend.AddService(users);
    backend.AddService(std::make_shared<Quendle::Corvane::Services::Deprecated::V1::LeaderboardService>());
    backend.StartServices();
    auto me = std::make_shared<Quendle::Corvane::User>("guid", "g", "t");
    me->SessionID = "S";
    users->SetCurrentUserReference(me);
    // Every post is answered as soon as it is sent.
    std::vector<std::pair<std::string, std::int64_t>> posts;
    // Runs after each frame over all requests so far. Skipping the completed ones keeps a post
    // from being recorded or answered twice.
    auto answerPosts = [&backend, &posts] {
        for (auto& sent : backend.sent) {
            if (sent.request->IsComplete())
                continue;
            const auto& board = *sent.arguments.Find("leaderboards")->AsObject();
            posts.emplace_back(*board.Find("name")->AsString(), *std::get_if<std::int64_t>(&board.Find("score")->Data()));
            sent.request->Complete(std::nullopt, Quendle::Core::JSONObject());
        }
    };
    // The leaderboard queue sends nothing while the profile is logged out.
    ProfileManager::Instance()->m_loggedIn = true;
    LeaderboardManager* boards = LeaderboardManager::Instance();
    ASSERT_NE(boards, nullptr);
    std::vector<LeaderboardManager::ELeaderboard> posted;
    boards->EventLeaderboardScorePosted.Add([&posted](LeaderboardManager::ELeaderboard board) { posted.push_back(board); });

    m_watch->SetStatHighScore(30);
    m_watch->SetStatHighScore(31);
    m_watch->SetStatHighScore(31);
    m_watch->SetStatHighScore(12);
    EXPECT_EQ(boards->QueuedCallCount(), 2u);
    // The queue has one call under way at a time, so the two posts go out in different frames,
    // with each answered before the next step.
    for (int frame = 0; frame < 4; ++frame) {
        m_clock->Advance(0.05);
        m_runtime.Step();
        answerPosts();
    }
    using Post = std::pair<std::string, std::int64_t>;
    EXPECT_THAT(posts, ElementsAre(Post{"QV_Watch", 30}, Post{"QV_Watch", 31}));
    EXPECT_THAT(posted, ElementsAre(LeaderboardManager::ELeaderboard::Watch, LeaderboardManager::ELeaderboard::Watch));
    EXPECT_EQ(boards->QueuedCallCount(), 0u);
    EXPECT_TRUE(m_outlet->watchPosts.empty());
}

} // namespace
} // namespace StatsTesting
