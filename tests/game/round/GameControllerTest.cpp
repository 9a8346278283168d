/*
 * Plays rounds through the game controller by pressing letter buttons and stepping time by hand,
 * then checks score, combo, clock, statistics and advert pre-loading. StartRound runs SetupGame,
 * StartIntro and StartGame in that order; after that a test alternates Step, which spends time,
 * with Spell, which answers the current entry. The round ends inside Step when the clock runs out,
 * and FinaliseGame is called after that to store the results. The controller, the trackers and the
 * dictionary are shared singletons, so state can carry over between rounds within a test.
 */
#include "game/round/GameController.h"

#include "core/platform/NetworkState.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "game/dictionary/DictionaryManager.h"
#include "game/stats/GameStatsRecorder.h"
#include "game/stats/GameStatsTracker.h"
#include "game/stats/OverallStatsTracker.h"
#include "online/leaderboards/LeaderboardManager.h"
#include "online/profile/ProfileManager.h"
#include "services/ads/Advertising.h"
#include "storage/KeyValueStorage.h"
#include "storage/Value.h"
#include "tests/game/stats/StatsTestSupport.h"
#include "tests/services/ads/QuietAdProvider.h"
#include "text/localisation/LocalisationManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

// Counts the pre-load requests that reach the advertising layer.
class CountingAdProvider final : public ZindleTesting::QuietAdProvider {
public:
    Quendle::Advertising::CacheAdResponse CacheInterstitial(std::optional<std::string_view>) override
    {
        ++requests;
        // Reports a request under way without loading anything, so the tests see only that the
        // controller asked.
        return Quendle::Advertising::CacheAdResponse::SendingRequest;
    }
    int requests = 0;
};

using StatsTesting::MakeEntry;
using DeviceLanguage = Quendle::Localisation::LocalisationManager::DeviceLanguage;

class GameControllerTest : public StatsTesting::StatsScene {
protected:
    void SetUp() override
    {
        StatsScene::SetUp();
        DeviceLanguage::SetOverride(DeviceLanguage{"en", "en_US", 10});
        Engine::Random::Seed(7);
        auto english = std::make_shared<DictionaryAsset>();
        // Every entry has exactly one solution, and none of the eight reads the same backwards, so
        // a reversed solution is never the listed word.
        for (auto [letters, word] : {std::pair{"ALPY", "PLAY"}, {"ADEL", "LEAD"}, {"EMOS", "SOME"}, {"ADER", "READ"},
                                     {"EIKL", "LIKE"}, {"ABOT", "BOAT"}, {"EMTI", "TIME"}, {"ENOT", "NOTE"}}) {
            auto entry = MakeEntry(letters, {word});
            for (const auto& single : entry->words)
                single->language = ProfileManager::PuzzleLanguages::English;
            english->Entries.push_back(entry);
        }
        // The Spanish dictionary can stay empty because the device override above makes this an
        // English scene.
        DictionaryManager::Instance()->Initialise(english, std::make_shared<DictionaryAsset>());
        m_game = GameController::Instance();
        ASSERT_NE(m_game, nullptr);
    }
    void TearDown() override
    {
        DeviceLanguage::SetOverride(std::nullopt);
        StatsScene::TearDown();
    }

    // Passing false leaves the tutorial flag untouched, so on a fresh profile the round opens with
    // the tutorial word. The flag has to be set before SetupGame to take effect for this round.
    void StartRound(bool tutorialDone = true)
    {
        if (tutorialDone)
            ProfileManager::Instance()->SetNUFComplete();
        m_game->SetupGame(GameDefines::EGameMode::Normal);
        m_game->StartIntro();
        m_game->StartGame();
    }

    // Presses the buttons that spell `word` (letters not shown are skipped).
    void Spell(const std::string& word)
    {
        for (char letter : word) {
            for (int i = 0; i < GameController::NumLetters; ++i) {
                const auto& cross = m_game->board.cross_letters[static_cast<std::size_t>(i)];
                // Used buttons are skipped and the inner loop stops after one press, so a letter
                // that occurs twice would take two different buttons.
                if (!cross.used && cross.letter == std::string(1, letter)) {
                    m_game->HandleCrossLetterPress(i);
                    break;
                }
            }
        }
    }

    // Returns a copy of the current entry's word. Solving a word moves the controller to the next
    // entry, but Spell(Solution()) keeps working on the text it was given.
    std::string Solution() const { return m_game->current_entry->words.front()->letters; }

    // A wrong word of the dealt letters: the solution reversed, unless that is a word too.
    std::string WrongWord() const
    {
        const std::string solution = Solution();
        return std::string(solution.rbegin(), solution.rend());
    }

    GameController* m_game = nullptr;
};

TEST_F(GameControllerTest, TheTutorialDealsPlayWithItsLastLettersSwappedAndNeverScores)
{
    StartRound(false);
    ASSERT_TRUE(m_game->nuf_active);
    const std::array<std::string, 4> shown{"P", "L", "Y", "A"};
    EXPECT_EQ(m_game->GetLastEntryLetterOrder(), shown);
    // A wrong answer neither ends the tutorial nor changes the layout, and no word time is counted
    // for it.
    Spell("PLYA");
    EXPECT_TRUE(m_game->nuf_active);
    EXPECT_EQ(m_game->GetLastEntryLetterOrder(), shown);
    EXPECT_FLOAT_EQ(m_game->word_time, 0.0f);

    int spelledEvents = 0;
    m_game->OnWordSpelledEvent.Add([&](const std::string&) { ++spelledEvents; });
    m_game->Step(3.0f);
    // The clock stands still for as long as the tutorial is active; the step after the solved word
    // below is the first one to drain it.
    EXPECT_FLOAT_EQ(m_game->time_remaining, m_game->max_time_remaining);
    Spell("PLAY");
    EXPECT_FALSE(m_game->nuf_active);
    EXPECT_EQ(m_game->score, 0);
    EXPECT_EQ(m_game->words_spelled, 0);
    EXPECT_EQ(spelledEvents, 0);
    EXPECT_TRUE(ProfileManager::Instance()->GetNUFComplete());
    m_game->Step(1.0f);
    EXPECT_LT(m_game->time_remaining, m_game->max_time_remaining);
    while (m_game->game_active)
        m_game->Step(1.0f);
    // The untimed tutorial word counts as solved.
    EXPECT_EQ(GameStatsTracker::Instance()->GetWordsSolvedCount(), 1);
}

TEST_F(GameControllerTest, ComboScoresRiseToTheCapAndSlowWordsBreakIt)
{
    StartRound();
    // Each row: the time spent on the word, the points it adds, the combo after it.
    struct Row {
        float seconds;
        int points;
        int combo;
    };
    // Points are one plus the combo, with the combo part capped at 10: the first quick word gives
    // 1 + 1 = 2, the tenth gives 1 + 10 = 11, and the next two stay at 11 while the combo still
    // counts on to 12. At 1.449 s the combo survives; at 1.45 s it breaks, and the word is worth
    // its single base point.
    const Row rows[] = {{0.1f, 2, 1},  {0.1f, 3, 2},   {0.1f, 4, 3},   {0.1f, 5, 4},   {0.1f, 6, 5},  {0.1f, 7, 6},
                        {0.1f, 8, 7},  {0.1f, 9, 8},   {0.1f, 10, 9},  {0.1f, 11, 10}, {0.1f, 11, 11}, {1.449f, 11, 12},
                        {1.45f, 1, 0}, {0.1f, 2, 1}};
    for (const Row& row : rows) {
        const int before = m_game->score;
        m_game->Step(row.seconds);
        Spell(Solution());
        EXPECT_EQ(m_game->score - before, row.points) << "combo " << row.combo;
        EXPECT_EQ(m_game->bonus_combo, row.combo);
    }
    // The maximum is kept when the combo breaks, although the current combo is back at 1 by now.
    EXPECT_EQ(m_game->max_bonus_combo, 12);
    EXPECT_EQ(m_game->words_spelled, 14);
    // Each of the 14 words has one base point and the rest is bonus: the rows add up to 90, which
    // leaves 76.
    EXPECT_EQ(m_game->GetBonusPoints(), m_game->score - 14);
}

TEST_F(GameControllerTest, ACorrectWordAtAFullClockLeavesTheClockAtTheStart)
{
    StartRound();
    Spell(Solution());
    EXPECT_FLOAT_EQ(m_game->time_remaining, m_game->max_time_remaining);
    m_game->Step(8.0f);
    const float left = m_game->time_remaining;
    Spell(Solution());
    // A correct word gives back five seconds, but never lifts the clock above its starting value.
    EXPECT_FLOAT_EQ(m_game->time_remaining, std::min(left + 5.0f, m_game->max_time_remaining));
    // Two solved words at 0.025 each raise the scale from 1 to 1.05.
    EXPECT_NEAR(m_game->time_decay_scale, 1.05f, 1e-5f);
}

TEST_F(GameControllerTest, WrongWordsKeepTheSetItsColourAndItsRunningTime)
{
    StartRound();
    const auto entry = m_game->current_entry;
    const int colour = LetterColours::Instance()->CurrentColourIndex();
    for (int attempt = 1; attempt <= 5; ++attempt) {
        // Half a second passes before each wrong word. The word time is not reset by a wrong
        // answer, so five attempts add up to 2.5 s.
        m_game->Step(0.5f);
        Spell(WrongWord());
        EXPECT_EQ(m_game->current_entry, entry);
        EXPECT_EQ(static_cast<int>(m_game->current_entry_attempts->size()), attempt);
        EXPECT_EQ(LetterColours::Instance()->CurrentColourIndex(), colour);
        EXPECT_EQ(m_game->bonus_combo, 0);
    }
    EXPECT_FLOAT_EQ(m_game->word_time, 2.5f);
    Spell(Solution());
    // At 2.5 s the word is too slow for a combo, so it earns only the base point.
    EXPECT_EQ(m_game->score, 1);
    // A solved word moves to the next of 15 colours, and the modulo covers the wrap from the last
    // one to the first.
    EXPECT_EQ(LetterColours::Instance()->CurrentColourIndex(), (colour + 1) % 15);
}

TEST_F(GameControllerTest, DebugAdvanceRaisesTheDrainWithoutScoring)
{
    StartRound();
    struct Row {
        int advances;
        int words;
        float scale;
    };
    // Words and scale are totals that run on from row to row. The scale grows by 0.025 a word up
    // to 40 words (2.0), by 0.02 up to 80 (2.8) and by 0.015 up to 100 (3.1).
    const Row rows[] = {{4, 40, 2.0f}, {4, 80, 2.8f}, {2, 100, 3.1f}};
    for (const Row& row : rows) {
        for (int i = 0; i < row.advances; ++i) {
            // The row with two advances uses the big step, worth ten words a call. The other rows
            // call the small step twice per pass, so 4 passes make 8 calls of five words, or 40.
            if (row.advances == 2)
                m_game->HandleDebugAdvanceBig();
            else
                m_game->HandleDebugAdvance();
            if (row.advances != 2)
                m_game->HandleDebugAdvance();
        }
        EXPECT_EQ(m_game->words_spelled, row.words);
        EXPECT_NEAR(m_game->time_decay_scale, row.scale, 1e-4f);
    }
    EXPECT_EQ(m_game->score, 0);
}

TEST_F(GameControllerTest, PauseStopsTheClockAndQuitEndsTheRoundWithoutResults)
{
    StartRound();
    m_game->HandlePause();
    m_game->Step(5.0f);
    EXPECT_FLOAT_EQ(m_game->time_remaining, m_game->max_time_remaining);
    EXPECT_FLOAT_EQ(m_game->word_time, 0.0f);
    // The same call resumes the game, since HandlePause toggles.
    m_game->HandlePause();
    int ended = 0;
    m_game->OnGameEndEvent.Add([&] { ++ended; });
    m_game->HandleQuitConfirm();
    EXPECT_FALSE(m_game->game_active);
    // Time that passes after quitting must not finish the round a second way: no end event fires
    // and no game is counted.
    m_game->Step(100.0f);
    EXPECT_EQ(ended, 0);
    EXPECT_EQ(OverallStatsTracker::Instance()->StatGameCount(), 0);
}

TEST_F(GameControllerTest, HighScoreBranch)
{
    struct Row {
        int storedHighScore;
        bool newHighScore;
    };
    // Two words spelled with no time spent score 2 + 3 = 5. A stored 5 is only equalled and does
    // not count as a new high score; a stored 4 is beaten.
    const Row rows[] = {{0, true}, {5, false}, {4, true}, {6, false}};
    for (const Row& row : rows) {
        OverallStatsTracker::Instance()->SetStatHighScore(row.storedHighScore);
        StartRound();
        Spell(Solution());
        Spell(Solution());
        ASSERT_EQ(m_game->score, 5);
        // Queued calls pile up over the rows, so each row compares with the count taken just
        // before its round ends.
        const std::size_t queued = LeaderboardManager::Instance()->QueuedCallCount();
        m_game->Step(60.0f);
        EXPECT_FALSE(m_game->game_active);
        EXPECT_EQ(m_game->IsNewHighScore(), row.newHighScore) << "stored " << row.storedHighScore;
        // Signed out: only a new high score queues a call.
        EXPECT_EQ(LeaderboardManager::Instance()->QueuedCallCount() > queued, row.newHighScore);
    }
}

TEST_F(GameControllerTest, AWholeRoundIsStoredAtFinalisation)
{
    StartRound();
    int ended = 0;
    m_game->OnGameEndEvent.Add([&] { ++ended; });
    std::vector<std::string> spelled;
    m_game->OnWordSpelledEvent.Add([&](const std::string& word) { spelled.push_back(word); });
    for (int i = 0; i < 3; ++i) {
        // Two seconds a word is over the combo limit, so the three words are worth one point each
        // and the stored score is 3.
        m_game->Step(2.0f);
        Spell(Solution());
    }
    // Read after the third word, this is the entry on the board when time runs out, and the
    // controller reports it as the last entry.
    const auto unsolved = m_game->current_entry;
    while (m_game->game_active)
        m_game->Step(0.25f);
    EXPECT_EQ(ended, 1);
    EXPECT_FLOAT_EQ(m_game->time_remaining, 0.0f);
    EXPECT_EQ(m_game->GetLastEntry(), unsolved);
    m_game->FinaliseGame();
    EXPECT_FALSE(m_game->foul_play_suspected);
    EXPECT_EQ(spelled.size(), 3u);
    EXPECT_EQ(OverallStatsTracker::Instance()->StatGameCount(), 1);
    EXPECT_EQ(OverallStatsTracker::Instance()->StatHighScore(), 3);
    EXPECT_EQ(GameStatsRecorder::Instance()->GetLastGameStats().stat_total_score, 3);
}

TEST_F(GameControllerTest, ARoundWithoutACorrectWordIsMarkedSuspicious)
{
    StartRound();
    while (m_game->game_active)
        m_game->Step(1.0f);
    m_game->FinaliseGame();
    EXPECT_EQ(m_game->score, 0);
    EXPECT_TRUE(m_game->foul_play_suspected);
    // The suspicion does not keep the round out of the statistics; it still counts as a game.
    EXPECT_EQ(OverallStatsTracker::Instance()->StatGameCount(), 1);
}

TEST_F(GameControllerTest, SetUpPreloadsAnInterstitialDueWithinTheNextMinute)
{
    // The default remote threshold is 720 s of lifetime play.
    struct Case {
        bool online;
        bool advertsDisabled;
        float played;
        bool preloads;
    };
    // A minute before the 720 s threshold is 660 s, so 659 s is just too early and 660 s is the
    // first value that pre-loads. Being offline or having adverts disabled prevents it however
    // long the player has played.
    const Case cases[] = {
        {true, false, 659.0f, false},
        {true, false, 660.0f, true},
        {false, false, 5000.0f, false},
        {true, true, 5000.0f, false},
    };
    auto provider = std::make_shared<CountingAdProvider>();
    Quendle::Advertising::Advertising::Instance()->AddProvider(provider);
    ProfileManager::Instance()->SetNUFComplete();
    for (const Case& c : cases) {
        Quendle::Core::NetworkState::Instance()->OnNetworkConnectivityChanged(c.online ? "true" : "false");
        Quendle::Core::Storage::KeyValueStorage::SetValue(ProfileManager::ProfileKeyID_AdvertsDisabled,
                                                          Quendle::Core::Storage::Value(c.advertsDisabled));
        OverallStatsTracker::Instance()->SetStatPlayTime(c.played);
        // One provider serves all the cases, so its counter starts again for each.
        provider->requests = 0;
        m_game->SetupGame(GameDefines::EGameMode::Normal);
        EXPECT_EQ(provider->requests, c.preloads ? 1 : 0) << c.online << c.advertsDisabled << c.played;
    }
}

} // namespace
