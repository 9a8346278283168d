/*
 * Plays scripted rounds through the round's tracker and checks what the recorder keeps of them:
 * one record for the last game and one for the best. A round must be finished in the tracker
 * before the recorder is finalised, because the recorder reads the tracker for words and times and
 * takes only the score and two counts as arguments. The later tests save both records to the
 * key-value store, reopen it and load them again, with empty lists, missing keys and values of the
 * wrong type among the cases.
 */
#include "tests/game/stats/StatsTestSupport.h"

#include "game/stats/GameStatsRecorder.h"
#include "game/stats/GameStatsTracker.h"
#include "storage/KeyValueStorage.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

namespace StatsTesting {
namespace {

using Quendle::Core::Storage::KeyValueStorage;
using Quendle::Core::Storage::TypeCode;
using Quendle::Core::Storage::Value;
using testing::ElementsAre;
using Record = GameStatsRecorder::GameStatRecord;

class GameStatsRecorderTest : public StatsScene {
protected:
    void SetUp() override
    {
        StatsScene::SetUp();
        m_tracker = GameStatsTracker::Instance();
        m_recorder = GameStatsRecorder::Instance();
        ASSERT_NE(m_tracker, nullptr);
        ASSERT_NE(m_recorder, nullptr);
    }

    // A finished round: the tutorial word, the given timed words and a final unsolved entry.
    void PlayRound(int score, std::initializer_list<std::pair<const char*, float>> timed)
    {
        // The tracker is shared by all rounds of a test, so the entries of the round before must
        // go first.
        m_tracker->Reset();
        m_tracker->StartGame();
        // Reset and StartGame leave the timer at zero, so the 30 seconds can only be put in after
        // them.
        m_tracker->game_timer = 30.0f;
        m_tracker->AddEntry(MakeEntry("ALPY", {"PLAY"}), GameStatsTracker::c_untimed, Attempts({"PLAY"}), true);
        for (const auto& [word, time] : timed) {
            auto attempts = Attempts({});
            attempts->emplace_back(word);
            // Each word gets a fresh entry that has never been spelled, so every solved word of a
            // round counts as new.
            m_tracker->AddEntry(MakeEntry("ABCD", {word}), time, attempts, true);
        }
        m_tracker->AddEntry(MakeEntry("WXYZ", {"ZYXW"}), 2.0f, Attempts({"WXZY"}), false);
        m_tracker->EndGame();
        m_tracker->FinaliseGame();
        // Both counts are the number of timed words, so the tutorial word is left out of them
        // although the tracker counts it.
        m_recorder->FinaliseGame(
            GameStatsRecorder::RoundResult{score, static_cast<int>(timed.size()), static_cast<int>(timed.size())});
    }

    GameStatsTracker* m_tracker = nullptr;
    GameStatsRecorder* m_recorder = nullptr;
};

TEST_F(GameStatsRecorderTest, TheLastGameRecordTakesTheRoundAndTheTracker)
{
    PlayRound(9, {{"LATE", 1.25f}, {"TEAL", 0.75f}, {"MOST", 1.25f}});

    const Record& last = m_recorder->GetLastGameStats();
    EXPECT_EQ(last.stat_total_score, 9);
    // Three timed words plus the tutorial word: this count comes from the tracker, not from the
    // round's result.
    EXPECT_EQ(last.stat_words_made_count, 4);
    // The score less the timed words: 9 - 3 = 6.
    EXPECT_EQ(last.stat_bonus_points, 6);
    EXPECT_EQ(last.stat_highest_bonus, 3);
    EXPECT_EQ(last.stat_play_time, 30.0f);
    // The untimed word is in neither the sum nor the divisor: (1.25 + 0.75 + 1.25) / 3.
    EXPECT_FLOAT_EQ(last.stat_average_solve_time, 3.25f / 3.0f);
    EXPECT_EQ(last.stat_fastest_solve_word, "TEAL");
    EXPECT_EQ(last.stat_fastest_solve_time, 0.75f);
    // LATE and MOST tie at 1.25 seconds and the earlier one is kept.
    EXPECT_EQ(last.stat_slowest_solve_word, "LATE");
    EXPECT_EQ(last.stat_slowest_solve_time, 1.25f);
    EXPECT_THAT(last.stat_words_made_list, ElementsAre("PLAY", "LATE", "TEAL", "MOST"));
    EXPECT_THAT(last.stat_new_words_made_list, ElementsAre("PLAY", "LATE", "TEAL", "MOST"));
}

// The last-game record is updated in place, not started afresh, so the second round shows what a
// round without times leaves untouched.
TEST_F(GameStatsRecorderTest, AGameWithoutTimedWordsKeepsThePreviousWordsBesideNoTimes)
{
    PlayRound(4, {{"LATE", 1.25f}});
    PlayRound(0, {});

    const Record& last = m_recorder->GetLastGameStats();
    EXPECT_EQ(last.stat_words_made_count, 1);
    // The average falls to 0 while both extreme times become -1, so the two kinds of empty value
    // differ.
    EXPECT_EQ(last.stat_average_solve_time, 0.0f);
    EXPECT_EQ(last.stat_fastest_solve_time, -1.0f);
    EXPECT_EQ(last.stat_slowest_solve_time, -1.0f);
    // The word is left from the first round. A reader has to check for a time of -1 before showing
    // it.
    EXPECT_EQ(last.stat_fastest_solve_word, "LATE");
    EXPECT_EQ(last.stat_slowest_solve_word, "LATE");
    EXPECT_THAT(last.stat_words_made_list, ElementsAre("PLAY"));
}

TEST_F(GameStatsRecorderTest, OnlyAStrictlyHigherScoreReplacesTheBestGame)
{
    // Each game's one timed word takes its own time, which tells whose record is the best.
    struct Step {
        int score;
        float time;
        int bestScore;
        float bestTime;
    };
    // A first score of 0 does not beat the initial best of 0, so the best record keeps its default
    // time of -1. The tie at 5 and the lower 4 leave the 2-second game in place, and 6 replaces
    // it.
    const Step steps[] = {{0, 1.0f, 0, -1.0f}, {5, 2.0f, 5, 2.0f}, {5, 3.0f, 5, 2.0f},
                          {4, 4.0f, 5, 2.0f},  {6, 5.0f, 6, 5.0f}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.time);
        PlayRound(step.score, {{"LATE", step.time}});
        EXPECT_EQ(m_recorder->GetBestGameStats().stat_total_score, step.bestScore);
        EXPECT_EQ(m_recorder->GetBestGameStats().stat_slowest_solve_time, step.bestTime);
    }
    // The final step set a new best, so both records describe the same game.
    EXPECT_EQ(m_recorder->GetBestGameStats(), m_recorder->GetLastGameStats());
}

TEST_F(GameStatsRecorderTest, RecordsRoundTripThroughTheStoreIncludingEmptyLists)
{
    PlayRound(7, {{"LATE", 1.5f}, {"TEAL", 2.5f}});
    // Emptied by hand because PlayRound lists at least the tutorial word as new. Save has to
    // follow for the store to hold the change.
    m_recorder->record_last_game.stat_new_words_made_list.clear();
    m_recorder->Save();
    // Both are copies, since Reset and Load below overwrite the recorder's own records.
    const Record last = m_recorder->GetLastGameStats();
    const Record best = m_recorder->GetBestGameStats();

    // Numbers keep their own type in the store, whole or single precision; lists are joined with
    // commas into one text.
    EXPECT_EQ(KeyValueStorage::GetValue("lg:total_score", Value()).GetTypeCode(), TypeCode::Int32);
    EXPECT_EQ(KeyValueStorage::GetValue("bg:play_time", Value()).GetTypeCode(), TypeCode::Single);
    EXPECT_EQ(static_cast<std::string>(KeyValueStorage::GetValue("lg:words_made_list", Value())), "PLAY,LATE,TEAL");
    const Value emptyList = KeyValueStorage::GetValue("lg:new_words_made_list", Value());
    EXPECT_EQ(emptyList.GetTypeCode(), TypeCode::String);
    EXPECT_EQ(static_cast<std::string>(emptyList), "");

    ReopenStore();
    // Cleared after the store is reopened, so whatever Load brings back can only come from the
    // store.
    m_recorder->Reset();
    EXPECT_EQ(m_recorder->GetLastGameStats(), Record{});
    m_recorder->Load();
    EXPECT_EQ(m_recorder->GetLastGameStats(), last);
    EXPECT_EQ(m_recorder->GetBestGameStats(), best);
    // An empty list has to come back with no items, not with a single empty word.
    EXPECT_TRUE(m_recorder->GetLastGameStats().stat_new_words_made_list.empty());
}

TEST_F(GameStatsRecorderTest, AbsentOrUnreadableKeysLoadAsDefaults)
{
    KeyValueStorage::SetValue("lg:total_score", Value("lots"));
    // A wider integer than the 32-bit one Save writes is still readable and is converted, unlike
    // the text above.
    KeyValueStorage::SetValue("bg:total_score", Value(static_cast<std::int64_t>(12)));
    Engine::ConsoleCapture capture;
    m_recorder->Load();

    Record expectedBest;
    expectedBest.stat_total_score = 12;
    EXPECT_EQ(m_recorder->GetLastGameStats(), Record{});
    EXPECT_EQ(m_recorder->GetBestGameStats(), expectedBest);
    // A record never filled has an average of -1, whereas a game played without timed words
    // records 0.
    EXPECT_EQ(m_recorder->GetLastGameStats().stat_average_solve_time, -1.0f);
    // Only the unreadable value is reported. The many absent keys take their defaults silently.
    ASSERT_EQ(capture.Lines().size(), 1u);
    EXPECT_NE(capture.Lines()[0].text.find("lg:total_score"), std::string::npos);
}

} // namespace
} // namespace StatsTesting
