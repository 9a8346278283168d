/*
 * Checks the statistics of a single round: solved words, times, misspells, ranked and random
 * words, new words and the game timer. The tests add entries straight to the tracker, each with a
 * time, a list of attempts and whether it was solved, and then query it. Queries over times skip
 * untimed and unsolved entries, while counts may include them. FinaliseGame is the step that
 * writes back to the entries themselves, and the timer runs only between StartGame and EndGame as
 * the runtime is stepped.
 */
#include "tests/game/stats/StatsTestSupport.h"

#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "game/stats/GameStatsTracker.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace StatsTesting {
namespace {

using testing::ElementsAre;
using WordTiming = GameStatsTracker::WordTiming;

class GameStatsTrackerTest : public StatsScene {
protected:
    void SetUp() override
    {
        StatsScene::SetUp();
        m_tracker = GameStatsTracker::Instance();
        ASSERT_NE(m_tracker, nullptr);
    }

    // Adds a solved entry whose word is the last attempt.
    void Solve(const char* word, float time, std::initializer_list<const char*> wrong = {})
    {
        // The wrong tries go in first because the tracker takes the last attempt of a solved entry
        // as its word.
        auto attempts = std::make_shared<std::vector<std::string>>(wrong.begin(), wrong.end());
        attempts->emplace_back(word);
        m_tracker->AddEntry(MakeEntry("ABCD", {word}), time, attempts, true);
    }
    void Fail(float time, std::initializer_list<const char*> attempts)
    {
        // No attempt solved this entry, so each one counts as a misspell, the last included.
        m_tracker->AddEntry(MakeEntry("WXYZ", {"ZYXW"}), time, Attempts(attempts), false);
    }

    GameStatsTracker* m_tracker = nullptr;
};

// One round holds every special kind of entry at once, so each query has something it must leave
// out or a tie to settle.
TEST_F(GameStatsTrackerTest, QueriesOverATutorialGameWithTiedTimesAndAFinalEntry)
{
    Solve("PLAY", GameStatsTracker::c_untimed);
    Solve("STOP", 0.5f, {"POTS", "TOPS"});
    Solve("LATE", 2.0f);
    Solve("TEAL", 0.5f);
    Solve("MOST", 2.0f, {"TOMS"});
    Fail(0.8f, {"ABCD", "BCDA", "CDAB"});

    EXPECT_EQ(m_tracker->GetWordsSolvedCount(), 5);
    // Only the four timed words count: (0.5 + 2 + 0.5 + 2) / 4 = 1.25. Neither the tutorial's -1
    // nor the unsolved 0.8 takes part.
    EXPECT_FLOAT_EQ(m_tracker->GetAverageSolveTime(), 1.25f);
    // The tutorial (-1), both 0.5 s words and the final entry abandoned within a second.
    EXPECT_EQ(m_tracker->GetWordsSpelledQuicklyCount(), 4);
    EXPECT_THAT(m_tracker->GetWordsSolved(), ElementsAre("PLAY", "STOP", "LATE", "TEAL", "MOST"));

    std::string word = "stale";
    float time = 0.0f;
    m_tracker->GetFastestSolveTime(word, time);
    // STOP and TEAL tie at 0.5 seconds and the first one played wins; LATE beats MOST below for
    // the same reason.
    EXPECT_EQ(word, "STOP");
    EXPECT_FLOAT_EQ(time, 0.5f);
    m_tracker->GetSlowestSolveTime(word, time);
    EXPECT_EQ(word, "LATE");
    EXPECT_FLOAT_EQ(time, 2.0f);

    // Two before STOP, one before MOST and three in the unsolved entry.
    EXPECT_EQ(m_tracker->GetMisspells(), 6);
    // A negative limit means no limit, 0 gives an empty list, and a limit in between keeps the
    // first misspells in game order.
    EXPECT_THAT(m_tracker->GetMisspellsList(-1), ElementsAre("POTS", "TOPS", "TOMS", "ABCD", "BCDA", "CDAB"));
    EXPECT_THAT(m_tracker->GetMisspellsList(4), ElementsAre("POTS", "TOPS", "TOMS", "ABCD"));
    EXPECT_TRUE(m_tracker->GetMisspellsList(0).empty());
    // With four timed words a limit of five returns all of them. Equal times stay in game order.
    EXPECT_THAT(m_tracker->GetWorstWords(5), ElementsAre(WordTiming{"LATE", 2.0f}, WordTiming{"MOST", 2.0f},
                                                         WordTiming{"STOP", 0.5f}, WordTiming{"TEAL", 0.5f}));
}

TEST_F(GameStatsTrackerTest, RoundsWithoutACorrectWordAnswerTheEmptyValues)
{
    struct Case {
        const char* name;
        bool finalEntry;
        std::vector<const char*> attempts;
        int misspells;
    };
    const Case cases[] = {
        {"no entries at all", false, {}, 0},
        {"a final entry, nothing tried", true, {}, 0},
        {"a final entry with two tries", true, {"ABCD", "DCBA"}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One tracker serves all the cases, so entries must not carry over.
        m_tracker->Reset();
        if (c.finalEntry) {
            // Built directly because Fail takes an initializer list and the case holds a vector.
            auto attempts = std::make_shared<std::vector<std::string>>(c.attempts.begin(), c.attempts.end());
            m_tracker->AddEntry(MakeEntry("WXYZ", {"ZYXW"}), 3.0f, attempts, false);
        }
        EXPECT_EQ(m_tracker->GetWordsSolvedCount(), 0);
        // With nothing to divide by, the average is 0, while the extreme times answer -1.
        EXPECT_EQ(m_tracker->GetAverageSolveTime(), 0.0f);
        std::string word = "kept";
        float time = 0.0f;
        m_tracker->GetFastestSolveTime(word, time);
        EXPECT_EQ(time, -1.0f);
        // The caller's old text is overwritten, so "kept" must not survive.
        EXPECT_EQ(word, "");
        m_tracker->GetSlowestSolveTime(word, time);
        EXPECT_EQ(time, -1.0f);
        EXPECT_TRUE(m_tracker->GetWordsSolved().empty());
        EXPECT_TRUE(m_tracker->GetWorstWords(5).empty());
        EXPECT_TRUE(m_tracker->GetRandomWords(5).empty());
        EXPECT_EQ(m_tracker->GetMisspells(), c.misspells);
        // The limit of five exceeds both tries, so the list is as long as the count.
        EXPECT_EQ(m_tracker->GetMisspellsList(5).size(), static_cast<std::size_t>(c.misspells));
        EXPECT_EQ(m_tracker->GetNewWordsSolvedCount(), 0);
    }
}

TEST_F(GameStatsTrackerTest, WorstWordsAreTheFiveSlowestSlowestFirst)
{
    Solve("PLAY", GameStatsTracker::c_untimed);
    // The times are mixed so that neither game order nor its reverse gives the expected ranking.
    // Of seven timed words the 2 and 1 second ones drop out, as do the untimed word and the
    // unsolved entry.
    const float times[] = {1.0f, 6.0f, 3.0f, 7.0f, 2.0f, 5.0f, 4.0f};
    const char* words[] = {"AAAA", "BBBB", "CCCC", "DDDD", "EEEE", "FFFF", "GGGG"};
    for (int i = 0; i < 7; ++i)
        Solve(words[i], times[i]);
    Fail(1.0f, {});

    EXPECT_THAT(m_tracker->GetWorstWords(5),
                ElementsAre(WordTiming{"DDDD", 7.0f}, WordTiming{"BBBB", 6.0f}, WordTiming{"FFFF", 5.0f},
                            WordTiming{"GGGG", 4.0f}, WordTiming{"CCCC", 3.0f}));
}

TEST_F(GameStatsTrackerTest, RandomWordsAreAllInGameOrderOrDistinctPicks)
{
    Solve("PLAY", GameStatsTracker::c_untimed);
    Solve("AAAA", 1.0f);
    Solve("BBBB", 2.0f);
    Solve("CCCC", 3.0f);
    EXPECT_THAT(m_tracker->GetRandomWords(5),
                ElementsAre(WordTiming{"AAAA", 1.0f}, WordTiming{"BBBB", 2.0f}, WordTiming{"CCCC", 3.0f}));
    // A limit equal to the number of timed words still returns every one.
    EXPECT_EQ(m_tracker->GetRandomWords(3).size(), 3u);

    // Seven timed words now exceed the limit of five, so a real choice has to be made.
    for (const char* word : {"DDDD", "EEEE", "FFFF", "GGGG"})
        Solve(word, 4.0f);
    bool differsFromGameOrder = false;
    for (std::uint32_t seed = 1; seed <= 20; ++seed) {
        // Fixed seeds make the picks repeatable from run to run.
        Engine::Random::Seed(seed);
        const std::vector<WordTiming> picked = m_tracker->GetRandomWords(5);
        ASSERT_EQ(picked.size(), 5u);
        std::set<std::string> distinct;
        for (const WordTiming& timing : picked) {
            EXPECT_NE(timing.word, "PLAY");
            distinct.insert(timing.word);
        }
        // A word picked twice would make the set smaller than the list.
        EXPECT_EQ(distinct.size(), 5u);
        const std::vector<std::string> gameOrder = {"AAAA", "BBBB", "CCCC", "DDDD", "EEEE"};
        std::vector<std::string> names;
        for (const WordTiming& timing : picked)
            names.push_back(timing.word);
        // A random pick may happen to match game order, so one differing seed out of twenty is
        // enough; requiring it of each seed would be too strict.
        differsFromGameOrder = differsFromGameOrder || names != gameOrder;
    }
    EXPECT_TRUE(differsFromGameOrder);
}

TEST_F(GameStatsTrackerTest, FinalisingCountsSpellsAndFailsAndListsANewWordOnce)
{
    const Entry lead = MakeEntry("ADEL", {"LEAD", "DEAL"});
    const Entry fail = MakeEntry("ABCD", {"DCBA"});
    // DEAL has been spelled in earlier games, so solving it now must not list it as new.
    lead->words[1]->spell_count = 3;
    m_tracker->AddEntry(lead, 1.5f, Attempts({"LEAD"}), true);
    // Only DEAL is counted for this entry; the wrong DALE leaves no mark on the spell counts.
    m_tracker->AddEntry(lead, 2.5f, Attempts({"DALE", "DEAL"}), true);
    m_tracker->AddEntry(lead, 1.0f, Attempts({"LEAD"}), true);
    m_tracker->AddEntry(fail, 4.0f, Attempts({"ABCD"}), false);

    m_tracker->FinaliseGame();

    // LEAD goes from 0 to 2 and DEAL from 3 to 4. The same entry was added three times, and each
    // solve counts.
    EXPECT_EQ(lead->words[0]->spell_count, 2);
    EXPECT_EQ(lead->words[1]->spell_count, 4);
    // Fails are counted per entry and only for unsolved ones.
    EXPECT_EQ(lead->fail_count, 0);
    EXPECT_EQ(fail->fail_count, 1);
    // LEAD was solved twice in its first game but is listed once.
    EXPECT_EQ(m_tracker->GetNewWordsSolvedCount(), 1);
    EXPECT_THAT(m_tracker->GetNewWordsSolved(), ElementsAre("LEAD"));
}

TEST_F(GameStatsTrackerTest, TheGameTimerCountsScaledFrameTimeWhileActive)
{
    const auto frames = [&](int count, double seconds) {
        for (int i = 0; i < count; ++i) {
            // The clock moves before the step, so the frame that follows sees the elapsed time.
            m_clock->Advance(seconds);
            m_runtime.Step();
        }
    };
    frames(2, 0.25);
    // Half a second passes before StartGame and none of it is counted.
    EXPECT_EQ(m_tracker->GetGameTime(), 0.0f);

    m_tracker->StartGame();
    frames(4, 0.25);
    EXPECT_NEAR(m_tracker->GetGameTime(), 1.0f, 1e-4f);
    Engine::Time::SetTimeScale(2.0f);
    // Two frames of 0.25 seconds at double speed add 1 second, taking the timer from 1 to 2.
    frames(2, 0.25);
    // The scale is global, so it is put back before more frames run.
    Engine::Time::SetTimeScale(1.0f);
    EXPECT_NEAR(m_tracker->GetGameTime(), 2.0f, 1e-4f);

    m_tracker->EndGame();
    frames(4, 0.25);
    // The timer holds its value after EndGame, so the length of the round can still be read.
    EXPECT_NEAR(m_tracker->GetGameTime(), 2.0f, 1e-4f);

    m_tracker->AddSPEntry(MakeEntry("AHLO", {"HOLA"}));
    // Entries added through AddSPEntry have a count of their own, which Reset also clears.
    EXPECT_EQ(m_tracker->GetWordsSolvedCountSP(), 1);
    m_tracker->Reset();
    EXPECT_EQ(m_tracker->GetWordsSolvedCountSP(), 0);
    EXPECT_FALSE(m_tracker->game_active);
    m_tracker->StartGame();
    EXPECT_EQ(m_tracker->GetGameTime(), 0.0f);
}

} // namespace
} // namespace StatsTesting
