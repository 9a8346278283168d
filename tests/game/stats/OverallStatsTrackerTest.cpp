/*
 * Checks the lifetime statistics that each finished game is folded into: totals, averages, a
 * window of the last five scores, a streak of days played and the score reports sent out. The
 * scene supplies the date, the games service and an outlet that records reports, so a test can
 * move the calendar or sign out between games. The later tests take the figures through the store,
 * where the two curious counters are saved by a call of their own. They also cover how a newly
 * created tracker picks up stored values and what happens to damaged ones.
 */
#include "tests/game/stats/StatsTestSupport.h"

#include "game/stats/OverallStatsTracker.h"
#include "storage/KeyValueStorage.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

namespace StatsTesting {
namespace {

using Quendle::Core::Storage::KeyValueStorage;
using Quendle::Core::Storage::Value;
using testing::ElementsAre;
using testing::ElementsAreArray;

class OverallStatsTrackerTest : public StatsScene {
protected:
    void SetUp() override
    {
        StatsScene::SetUp();
        m_stats = OverallStatsTracker::Instance();
        ASSERT_NE(m_stats, nullptr);
    }

    // All figures but the score are fixed, as the tests that use it look only at the score window
    // or the date.
    void Play(int score) { m_stats->FinaliseGame(score, 10.0f, 3, 1, 2, false); }

    OverallStatsTracker* m_stats = nullptr;
};

TEST_F(OverallStatsTrackerTest, TheRollingWindowFillsThenShifts)
{
    struct Case {
        const char* name;
        StatsMath::Window start;
        std::vector<int> scores;
        StatsMath::Window slots;
        float average;
    };
    // An empty slot holds -1. The first score fills a fresh window; later ones drop the oldest and
    // join at the end, so 12 then 20 gives (4 * 12 + 20) / 5 = 13.6. In the partial window the 5
    // is dropped, its slot takes the -1 beside it and the empty slots take 8. The average skips
    // the remaining -1: 32 / 4 = 8.
    const Case cases[] = {
        {"a fresh window", {-1, -1, -1, -1, -1}, {12}, {12, 12, 12, 12, 12}, 12.0f},
        {"a second game", {-1, -1, -1, -1, -1}, {12, 20}, {12, 12, 12, 12, 20}, 13.6f},
        {"six games", {-1, -1, -1, -1, -1}, {1, 2, 3, 4, 5, 6}, {2, 3, 4, 5, 6}, 4.0f},
        {"a stored partial window", {5, -1, -1, -1, -1}, {8}, {-1, 8, 8, 8, 8}, 8.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_stats->Reset();
        // Set after Reset, which would otherwise empty the window again.
        m_stats->stat_rolling_average_scores = c.start;
        for (const int score : c.scores)
            Play(score);
        EXPECT_THAT(m_stats->stat_rolling_average_scores, ElementsAreArray(c.slots));
        EXPECT_FLOAT_EQ(m_stats->GetRollingAverageScore(), c.average);
    }
    m_stats->Reset();
    // With every slot empty the average is 0, not -1.
    EXPECT_EQ(m_stats->GetRollingAverageScore(), 0.0f);
    m_stats->DebugOverrideRollingAverageScore(7);
    EXPECT_THAT(m_stats->stat_rolling_average_scores, ElementsAre(7, 7, 7, 7, 7));
}

TEST_F(OverallStatsTrackerTest, AGameFoldsIntoEveryFigureAndOnlyAFairOneIsReported)
{
    // Reports depend on being signed in, so this comes before the first game.
    m_gamesService->Authenticate({});
    m_stats->FinaliseGame(12, 40.5f, 5, 2, 3, false);
    // The true flag keeps this game out of the reports, yet its points, words and time still
    // count.
    m_stats->FinaliseGame(12, 20.0f, 4, 1, 1, true);
    m_stats->FinaliseGame(9, 10.0f, 2, 0, 4, false);
    m_gamesService->SignOut();
    // Played after signing out: it sets the high score of 30 but is not reported.
    m_stats->FinaliseGame(30, 10.0f, 8, 3, 2, false);

    EXPECT_EQ(m_stats->StatGameCount(), 4);
    EXPECT_EQ(m_stats->StatHighScore(), 30);
    // All four games add up, 12 + 12 + 9 + 30 = 63, which over four games gives the average of
    // 15.75 checked below.
    EXPECT_EQ(m_stats->stat_total_points, 63);
    EXPECT_FLOAT_EQ(m_stats->StatPlayTime(), 80.5f);
    EXPECT_EQ(m_stats->StatTotalWordsMadeCount(), 19);
    EXPECT_EQ(m_stats->StatTotalWordsSpelledUnderOneSecCount(), 6);
    // The largest of 3, 1, 4 and 2, not their sum.
    EXPECT_EQ(m_stats->StatBestSpeedBonusCombo(), 4);
    EXPECT_FLOAT_EQ(m_stats->StatAverageScore(), 15.75f);
    // A score need not be a new high to be reported: 9 is sent although 12 came before it.
    const std::vector<std::pair<std::int64_t, std::string>> expected = {
        {12, std::string(StatsScoreOutlet::GPGLeaderboardID)}, {9, std::string(StatsScoreOutlet::GPGLeaderboardID)}};
    EXPECT_EQ(m_outlet->reports, expected);
}

TEST_F(OverallStatsTrackerTest, TheDayStreakFollowsTheLocalCalendar)
{
    struct Game {
        // Each game carries the streak expected after it, so a case fails at the exact day that
        // went wrong.
        LocalDate date;
        int current;
        int best;
    };
    struct Case {
        const char* name;
        std::vector<Game> games;
    };
    // Dates are kept as a year and a day of the year, which makes year ends and leap years the
    // hard cases. 1 March 2023 is day 60 and 1 March 2024 is day 61, so comparing days alone would
    // see neighbours. In a leap year day 365 is 30 December, and 1 January does not follow it. A
    // clock set back leaves the streak alone but moves the measured date, so 31 December 2022 then
    // 1 January 2023 continues it to 3.
    const Case cases[] = {
        {"consecutive days, a repeat, then a gap",
         {{Date(2023, 3, 1), 1, 1}, {Date(2023, 3, 2), 2, 2}, {Date(2023, 3, 2), 2, 2}, {Date(2023, 3, 3), 3, 3},
          {Date(2023, 3, 5), 1, 3}}},
        {"across a year end", {{Date(2023, 12, 31), 1, 1}, {Date(2024, 1, 1), 2, 2}}},
        {"the leap day", {{Date(2024, 2, 28), 1, 1}, {Date(2024, 2, 29), 2, 2}, {Date(2024, 3, 1), 3, 3}}},
        {"the end of a leap year",
         {{Date(2024, 12, 30), 1, 1}, {Date(2024, 12, 31), 2, 2}, {Date(2025, 1, 1), 3, 3}}},
        {"no leap day: 28 February to 1 March", {{Date(2023, 2, 28), 1, 1}, {Date(2023, 3, 1), 2, 2}}},
        {"day 365 of a leap year is not its end", {{Date(2024, 12, 30), 1, 1}, {Date(2025, 1, 1), 1, 1}}},
        {"a year and a day later", {{Date(2022, 3, 1), 1, 1}, {Date(2023, 3, 2), 1, 1}}},
        {"the same day of the next year", {{Date(2023, 3, 1), 1, 1}, {Date(2024, 3, 1), 1, 1}}},
        {"the clock set back",
         {{Date(2023, 3, 4), 1, 1}, {Date(2023, 3, 5), 2, 2}, {Date(2023, 3, 3), 2, 2}, {Date(2022, 12, 31), 2, 2},
          {Date(2023, 1, 1), 3, 3}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Also forgets the last measured date, so the first game of each case starts a streak of
        // 1.
        m_stats->Reset();
        for (const Game& game : c.games) {
            // The date has to change before the game is played, since finalising reads it.
            m_today = game.date;
            Play(5);
            EXPECT_EQ(m_stats->StatDaysInARowCurrent(), game.current) << game.date.year << "/" << game.date.day_of_year;
            EXPECT_EQ(m_stats->StatDaysInARowBest(), game.best) << game.date.year << "/" << game.date.day_of_year;
            // The measured date follows each game, even one dated earlier than the game before.
            EXPECT_EQ(m_stats->stat_last_measured_year, game.date.year);
            EXPECT_EQ(m_stats->stat_last_measured_day, game.date.day_of_year);
        }
    }
}

TEST_F(OverallStatsTrackerTest, TheDebugStreakOverrideMeasuresToday)
{
    m_today = Date(2024, 6, 10);
    // The override also marks 10 June as measured. Without that, the game on the 11th would not
    // follow on and the streak would not reach 10.
    m_stats->DebugOverrideDaysInARow(9);
    m_today = Date(2024, 6, 11);
    Play(1);
    EXPECT_EQ(m_stats->StatDaysInARowCurrent(), 10);
    EXPECT_EQ(m_stats->StatDaysInARowBest(), 10);
}

TEST_F(OverallStatsTrackerTest, FiguresRoundTripAndTheCuriousCountersAreSavedApart)
{
    m_today = Date(2024, 2, 29);
    m_stats->FinaliseGame(14, 33.25f, 6, 2, 3, false);
    m_stats->FinaliseGame(20, 12.5f, 7, 1, 5, false);
    m_stats->SetCuriousEnSpAchievementCurrent(4);
    m_stats->SetCuriousSpEnAchievementCurrent(2);
    m_stats->Save();
    // Save leaves the curious counters out, even though both were set just before it.
    EXPECT_FALSE(KeyValueStorage::Contains(OverallStatsTracker::ProfileKey_CuriousEnSp));
    // The window is stored one slot per key, numbered from 0, so 4 is the last.
    EXPECT_EQ(KeyValueStorage::GetValue("st:rolling_average_score_4", Value()).GetTypeCode(),
              Quendle::Core::Storage::TypeCode::Int32);
    EXPECT_EQ(KeyValueStorage::GetValue("st:average_score", Value()).GetTypeCode(),
              Quendle::Core::Storage::TypeCode::Single);

    ReopenStore();
    const OverallStatsTracker& saved = *m_stats;
    // Puts whole and fractional figures into one list so that a single comparison covers them. The
    // window is represented by its first and last slots.
    const auto figures = [](const OverallStatsTracker& s) {
        return std::vector<double>{static_cast<double>(s.stat_high_score),
                                   static_cast<double>(s.stat_game_count),
                                   s.stat_play_time,
                                   static_cast<double>(s.stat_total_points),
                                   static_cast<double>(s.stat_best_speed_bonus_combo),
                                   static_cast<double>(s.stat_total_words_made_count),
                                   static_cast<double>(s.stat_total_words_spelled_under_one_sec_count),
                                   s.stat_average_score,
                                   static_cast<double>(s.stat_rolling_average_scores[0]),
                                   static_cast<double>(s.stat_rolling_average_scores[4]),
                                   static_cast<double>(s.stat_days_in_a_row_best),
                                   static_cast<double>(s.stat_days_in_a_row_current),
                                   static_cast<double>(s.stat_last_measured_year),
                                   static_cast<double>(s.stat_last_measured_day)};
    };
    // Taken as values before Load overwrites the tracker they come from.
    const std::vector<double> before = figures(saved);
    m_stats->Load();
    EXPECT_EQ(figures(*m_stats), before);
    // 29 February is day 60: 31 + 29.
    EXPECT_EQ(m_stats->stat_last_measured_day, 60);
    // The counter was 4 in memory but never stored, so Load takes it to 0.
    EXPECT_EQ(m_stats->CuriousEnSpAchievementCurrent(), 0);

    // Load has just cleared both counters, so they are set again before being saved.
    m_stats->SetCuriousEnSpAchievementCurrent(4);
    m_stats->SetCuriousSpEnAchievementCurrent(2);
    m_stats->SaveCurious();
    ReopenStore();
    m_stats->Load();
    EXPECT_EQ(m_stats->CuriousEnSpAchievementCurrent(), 4);
    EXPECT_EQ(m_stats->CuriousSpEnAchievementCurrent(), 2);

    m_stats->Reset();
    // Reset figures are saved like any others, including the -1 of the empty slots.
    m_stats->Save();
    ReopenStore();
    m_stats->Load();
    EXPECT_EQ(m_stats->StatGameCount(), 0);
    EXPECT_THAT(m_stats->stat_rolling_average_scores, ElementsAre(-1, -1, -1, -1, -1));
    // The curious counters survive because Save does not write them, so the stored 4 from
    // SaveCurious is still there to load.
    EXPECT_EQ(m_stats->CuriousEnSpAchievementCurrent(), 4);
}

TEST_F(OverallStatsTrackerTest, CreationLoadsTheStoredFiguresAndDamagedOnesDefault)
{
    Engine::Destroy(*m_stats);
    // Destruction is completed by a runtime step. The old tracker has to be gone before Instance
    // is called, or no new one would be created to read the store.
    m_runtime.Step();
    KeyValueStorage::SetValue(OverallStatsTracker::ProfileKey_HighScore, Value(static_cast<std::int32_t>(41)));
    // A text where a number belongs: the count falls back to 0 and the other figures still load.
    KeyValueStorage::SetValue(OverallStatsTracker::ProfileKey_GameCount, Value("many"));
    KeyValueStorage::SetValue("st:rolling_average_score_2", Value(static_cast<std::int32_t>(17)));
    Engine::ConsoleCapture capture;

    OverallStatsTracker* created = OverallStatsTracker::Instance();
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(created->StatHighScore(), 41);
    EXPECT_EQ(created->StatGameCount(), 0);
    // Only slot 2 has a stored value. Each missing slot stays -1 by itself, and the average below
    // uses the 17 alone.
    EXPECT_THAT(created->stat_rolling_average_scores, ElementsAre(-1, -1, 17, -1, -1));
    EXPECT_FLOAT_EQ(created->GetRollingAverageScore(), 17.0f);
    // The damaged count is the one thing reported; missing keys are not.
    EXPECT_EQ(capture.Lines().size(), 1u);

    // Not kept across a scene load: unsaved figures go, and the next lookup reads the store.
    created->SetStatHighScore(99);
    m_runtime.LoadScene([] {});
    m_runtime.Step();
    // The scene load destroyed the tracker, so the earlier pointer must not be used from here on.
    EXPECT_FALSE(OverallStatsTracker::Exists());
    EXPECT_EQ(OverallStatsTracker::Instance()->StatHighScore(), 41);
}

} // namespace
} // namespace StatsTesting
