/*
 * Plays whole rounds through a scripted player that taps, drags and steps frames, then checks the
 * screen nodes, the round state and the stored statistics. The fixtures build on StatsScene: one
 * installs a tiny dictionary, one derived from it swaps in special dictionaries, and one points
 * the resource roots at the packaged assets. A test prepares the profile and any switches first,
 * calls StartRound, which hands back the controller and the screen, and then reads nodes by path.
 * Pointer, language override, dictionary and profile are reached through static calls, so what a
 * test sets there has to be in place before the round starts.
 */
#include "game/round/RoundAutoplay.h"

#include "engine/anim/Animator.h"
#include "engine/assets/Resources.h"
#include "engine/core/Random.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Pointer.h"
#include "engine/ui/Text.h"
#include "game/dictionary/DictionaryManager.h"
#include "game/round/GameController.h"
#include "game/round/GameScreen.h"
#include "game/round/TimerController.h"
#include "engine/core/Console.h"
#include "engine/core/Time.h"
#include "text/localisation/UI/LocaliseText.h"
#include "game/stats/GameStatsRecorder.h"
#include "game/stats/OverallStatsTracker.h"
#include "online/profile/ProfileManager.h"
#include "tests/game/stats/StatsTestSupport.h"
#include "text/localisation/LocalisationManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

namespace {

using DeviceLanguage = Quendle::Localisation::LocalisationManager::DeviceLanguage;

// Fixture for rounds on a known dictionary. A test that wants a normal round marks the tutorial
// complete before StartRound; without that, the round opens as the tutorial.
class RoundPlayTest : public StatsTesting::StatsScene {
protected:
    void SetUp() override
    {
        StatsScene::SetUp();
        // Pins the device language, so the results don't depend on the machine the tests run on.
        DeviceLanguage::SetOverride(DeviceLanguage{"en", "en_US", 10});
        Engine::Pointer::Reset();
        // With a fixed seed the random choices repeat from run to run, which keeps a failure
        // reproducible.
        Engine::Random::Seed(11);
        auto english = std::make_shared<DictionaryAsset>();
        // Each pair holds the letters to deal and the one word they spell. The tutorial test needs
        // PLAY to stay in this list. There are only eight entries, so the round of twelve words
        // further down also has to deal some of them again.
        for (auto [letters, word] : {std::pair{"ALPY", "PLAY"}, {"ADEL", "LEAD"}, {"EMOS", "SOME"}, {"ADER", "READ"},
                                     {"EIKL", "LIKE"}, {"ABOT", "BOAT"}, {"EMTI", "TIME"}, {"ENOT", "NOTE"}}) {
            auto entry = StatsTesting::MakeEntry(letters, {word});
            // The language is set on each word here because the MakeEntry call takes only letters
            // and words. The loop variable is a const reference to a pointer, which still lets the
            // word behind it change.
            for (const auto& single : entry->words)
                single->language = ProfileManager::PuzzleLanguages::English;
            english->Entries.push_back(entry);
        }
        // The second dictionary has no entries, so the eight words above are all there is to deal.
        DictionaryManager::Instance()->Initialise(english, std::make_shared<DictionaryAsset>());
    }
    void TearDown() override
    {
        // The pointer and the language override are static state that would otherwise carry over
        // into the next test. They are put back before the base class tears down its scene.
        Engine::Pointer::Reset();
        DeviceLanguage::SetOverride(std::nullopt);
        StatsScene::TearDown();
    }

    std::string Shown(Engine::GameObject& screen, const std::string& path) const
    {
        Engine::GameObject* node = screen.Find(path);
        const Engine::Text* text = node != nullptr ? node->GetComponent<Engine::Text>() : nullptr;
        return text != nullptr ? text->text() : "<none>";
    }

    // The runtime and the clock belong to the base class, which is constructed before this member,
    // so both exist when the player is built from them.
    RoundAutoplay m_player{m_runtime, *m_clock};
};

// The profile is left untouched here, so the round starts as the tutorial: the clock stands still
// until PLAY is entered, and only then does play begin.
TEST_F(RoundPlayTest, TheTutorialRoundShowsPlayAndThenRunsTheClock)
{
    Engine::GameObject* screen = nullptr;
    GameController& game = m_player.StartRound(screen);
    ASSERT_TRUE(game.nuf_active);
    // Slot order is not spelling order. P is in Letter0, Y in Letter2 and, as checked below, A in
    // Letter3, which leaves Letter1 for L, so PLAY runs through slots 0, 1, 3, 2.
    EXPECT_EQ(Shown(*screen, "CrossLetters/Letter0/Idle/Text"), "P");
    EXPECT_EQ(Shown(*screen, "CrossLetters/Letter2/Selected/Text"), "Y");
    m_player.StepFrames(120);
    // After 120 frames the time is still at its maximum, which shows that the tutorial holds the
    // clock.
    EXPECT_FLOAT_EQ(game.time_remaining, game.max_time_remaining);
    // PLYA uses the right four letters in the wrong order. It raises the "wrong" trigger, and the
    // letters keep their slots, so A is still shown in Letter3.
    m_player.TapWord("PLYA");
    EXPECT_EQ(Shown(*screen, "CrossLetters/Letter3/Idle/Text"), "A");
    EXPECT_TRUE(screen->GetComponent<Engine::Animator>()->GetTrigger("wrong"));
    m_player.DragWord("PLAY");
    EXPECT_FALSE(game.nuf_active);
    // The tutorial word ends the tutorial but earns no points.
    EXPECT_EQ(game.score, 0);
    m_player.StepFrames(60);
    EXPECT_LT(game.time_remaining, game.max_time_remaining);
    const float fill = screen->Find("CrossLetters/Timer/Timer")->GetComponent<Engine::Image>()->fillAmount();
    // The bar shows remaining time divided by maximum time; the small tolerance allows for float
    // rounding.
    EXPECT_NEAR(fill, game.time_remaining / game.max_time_remaining, 1e-5f);
}

TEST_F(RoundPlayTest, ANormalRoundPlaysToGameOverWithTapsAndDragsAndIsStored)
{
    ProfileManager::Instance()->SetNUFComplete();
    Engine::GameObject* screen = nullptr;
    GameController& game = m_player.StartRound(screen);
    ASSERT_FALSE(game.nuf_active);
    // The last argument matches the number of words that come back. The checks below count on
    // exactly twelve, hence the ASSERT on the size before they are tallied.
    const auto words = m_player.PlayToGameOver(30, 3, 12);
    ASSERT_EQ(words.size(), 12u);
    int drags = 0;
    for (const auto& word : words)
        drags += word.by_drag ? 1 : 0;
    // Half of the twelve words are dragged and the other half are not, so both ways of input feed
    // the same word count and score.
    EXPECT_EQ(drags, 6);
    EXPECT_EQ(game.words_spelled, 12);
    EXPECT_FALSE(game.game_active);
    EXPECT_EQ(Shown(*screen, "Score/Value"), std::to_string(game.score));
    EXPECT_TRUE(screen->GetComponent<Engine::Animator>()->GetTrigger("game_over"));
    // The stored statistics are read only after Finalise; the checks before it look at the live
    // round and the screen.
    m_player.Finalise();
    EXPECT_EQ(OverallStatsTracker::Instance()->StatGameCount(), 1);
    EXPECT_EQ(OverallStatsTracker::Instance()->StatHighScore(), game.score);
    EXPECT_EQ(GameStatsRecorder::Instance()->GetLastGameStats().stat_words_made_count, 12);
}

TEST_F(RoundPlayTest, ADragOverTheScreenPicksInCrossingOrderAndTapsWaitForTheRelease)
{
    ProfileManager::Instance()->SetNUFComplete();
    Engine::GameObject* screen = nullptr;
    GameController& game = m_player.StartRound(screen);
    // The pointer is placed over slot 3 before the button's BeginDrag. From there on the drag
    // follows the pointer, with a frame stepped after each move so that the new position is
    // noticed.
    Engine::Pointer::Press(GameScreenBuilder::DragZoneCentre(*screen, 3));
    screen->Find("CrossLetters/Letter3")->GetComponent<Engine::Button>()->BeginDrag();
    m_player.StepFrames(1);
    Engine::Pointer::MoveTo(GameScreenBuilder::DragZoneCentre(*screen, 1));
    m_player.StepFrames(1);
    // A tap on a third letter while the drag is still held. It must add nothing, so the word below
    // has two letters, not three.
    screen->Find("CrossLetters/Letter0")->GetComponent<Engine::Button>()->Click();
    m_player.StepFrames(1);
    const auto& letters = game.GetLastEntryLetterOrder();
    // The expected word is built from the dealt letter order, so it holds whichever entry and
    // layout came up. Slot 3 was entered before slot 1, hence that order.
    EXPECT_EQ(game.board.SpelledWord(), letters[3] + letters[1]);
    EXPECT_TRUE(game.board.LinksConsistent());
    // Back over the start letter and off again: the start letter is never toggled by the drag.
    Engine::Pointer::MoveTo(GameScreenBuilder::DragZoneCentre(*screen, 3));
    m_player.StepFrames(1);
    // Still the two slots 3 and 1: passing over the start letter neither removes it nor adds it a
    // second time.
    EXPECT_EQ(game.board.UsedSlots(), 2);
    Engine::Pointer::Release();
    // The release is noticed in a frame step, so the drag counts as over only after this one.
    m_player.StepFrames(1);
    EXPECT_FALSE(game.board.drag_active);
    screen->Find("CrossLetters/Letter0")->GetComponent<Engine::Button>()->Click();
    // The same tap that was ignored during the drag now takes a slot at once, going from two used
    // slots to three.
    EXPECT_EQ(game.board.UsedSlots(), 3);
}

TEST_F(RoundPlayTest, AQuitRoundLeavesNoResults)
{
    ProfileManager::Instance()->SetNUFComplete();
    Engine::GameObject* screen = nullptr;
    GameController& game = m_player.StartRound(screen);
    // One word is solved before quitting, so the round has something it could have stored.
    m_player.TapWord(game.current_entry->words.front()->letters);
    screen->Find("Score/QuitButton")->GetComponent<Engine::Button>()->Click();
    EXPECT_TRUE(screen->Find("Score/QuitButton")->GetComponent<Engine::Animator>()->GetTrigger("show_confirm"));
    // The first click only asks for confirmation and the round goes on. It ends with the click on
    // Confirm.
    EXPECT_TRUE(game.game_active);
    screen->Find("Score/QuitButton/Confirm")->GetComponent<Engine::Button>()->Click();
    EXPECT_FALSE(game.game_active);
    EXPECT_TRUE(screen->GetComponent<Engine::Animator>()->GetTrigger("quit"));
    // Plenty of frames pass after the quit, so that a result stored with a delay would show up in
    // the count.
    m_player.StepFrames(600);
    EXPECT_EQ(OverallStatsTracker::Instance()->StatGameCount(), 0);
}

TEST_F(RoundPlayTest, TheTimerBarTransitionsAfterACorrectWord)
{
    ProfileManager::Instance()->SetNUFComplete();
    Engine::GameObject* screen = nullptr;
    GameController& game = m_player.StartRound(screen);
    auto* timer = screen->Find("CrossLetters/Timer")->GetComponent<TimerController>();
    // Looks the image up and reads its fill on each call, so the values compared below are current
    // ones.
    auto fill = [&](const char* name) {
        return screen->Find(std::string("CrossLetters/Timer/") + name)->GetComponent<Engine::Image>()->fillAmount();
    };
    // Lets the clock drain first. Added time is capped at the starting time, so on a full bar the
    // word could not lift the level above what it was before.
    m_player.StepFrames(240);
    const float before = fill("Timer");
    m_player.TapWord(game.current_entry->words.front()->letters);
    EXPECT_GT(timer->TransitionTimer(), 0.0f);
    EXPECT_TRUE(screen->Find("CrossLetters/Timer/TimerChange")->activeSelf());
    EXPECT_GT(fill("TimerChange"), before);
    // Right after the word the change image already stands at the new level while the main image
    // is still behind it.
    EXPECT_LT(fill("Timer"), fill("TimerChange"));
    // Sixty frames outlast the transition. The change image is then hidden, and both images agree
    // with the remaining time again.
    m_player.StepFrames(60);
    EXPECT_FALSE(screen->Find("CrossLetters/Timer/TimerChange")->activeSelf());
    EXPECT_NEAR(fill("Timer"), fill("TimerChange"), 1e-5f);
    EXPECT_NEAR(fill("Timer"), game.time_remaining / game.max_time_remaining, 1e-5f);
}

} // namespace

namespace {

// Fixture for a run on the real asset folders instead of a dictionary built in code. It keeps the
// earlier resource roots and puts them back afterwards, since the roots are static and later tests
// would otherwise load from the wrong place.
class AutoplayTest : public StatsTesting::StatsScene {
protected:
    void SetUp() override
    {
        StatsScene::SetUp();
        DeviceLanguage::SetOverride(DeviceLanguage{"en", "en_US", 10});
        Engine::Pointer::Reset();
        // Both roots have to be read before the two calls below replace them.
        m_previousRoot = Engine::Resources::Root();
        m_previousGenerated = Engine::Resources::GeneratedRoot();
        Engine::Resources::SetRoot(ZINDLE_SOURCE_DIR "/assets");
        Engine::Resources::SetGeneratedRoot(ZINDLE_GENERATED_ASSETS_DIR);
    }
    void TearDown() override
    {
        Engine::Resources::SetRoot(m_previousRoot);
        Engine::Resources::SetGeneratedRoot(m_previousGenerated);
        Engine::Pointer::Reset();
        DeviceLanguage::SetOverride(std::nullopt);
        StatsScene::TearDown();
    }

    std::filesystem::path m_previousRoot;
    std::filesystem::path m_previousGenerated;
};

TEST_F(AutoplayTest, PlaysTheTutorialRoundOnThePackagedDictionaryAndPrintsWhatWasStored)
{
    std::ostringstream out;
    // A return value of 0 means the run succeeded. The transcript is then searched for fragments,
    // so scores and dealt words may vary, and each check prints the whole text when it fails.
    EXPECT_EQ(RunAutoplay(5, out), 0);
    const std::string text = out.str();
    EXPECT_NE(text.find("tutorial first"), std::string::npos) << text;
    EXPECT_NE(text.find("  PLAY "), std::string::npos) << text;
    EXPECT_NE(text.find("Game over: score"), std::string::npos) << text;
    // One game in the store shows that the tutorial round was carried through to its end and
    // recorded.
    EXPECT_NE(text.find("Stored: games 1"), std::string::npos) << text;
    EXPECT_NE(text.find("Achievements completed:"), std::string::npos) << text;
}

} // namespace

namespace {

// Rounds on dictionaries chosen per test. The inherited SetUp has already installed the eight-word
// dictionary, so UseDictionary has to run before StartRound to have an effect on the first deal.
class RoundEdgeTest : public RoundPlayTest {
protected:
    // Replaces the dictionary with these entries (each letters, then its words).
    void UseDictionary(std::initializer_list<std::pair<const char*, std::vector<const char*>>> entries)
    {
        auto english = std::make_shared<DictionaryAsset>();
        for (const auto& [letters, words] : entries) {
            // The entry is built by hand with its letters, words and language only; its other
            // fields keep their defaults.
            auto entry = std::make_shared<DictionaryModel::DictionaryEntry>();
            entry->letters = letters;
            for (const char* word : words) {
                auto single = std::make_shared<DictionaryModel::SingleWord>();
                single->letters = word;
                single->language = ProfileManager::PuzzleLanguages::English;
                entry->words.push_back(single);
            }
            english->Entries.push_back(entry);
        }
        DictionaryManager::Instance()->Initialise(english, std::make_shared<DictionaryAsset>());
    }

    std::string HintKey(Engine::GameObject& screen) const
    {
        // Compares the localisation key and not the displayed text, so a change of wording doesn't
        // break the tests. The node and its component must exist, as neither is checked for null.
        return screen.Find("Hint/Text")->GetComponent<Quendle::Localisation::UI::LocaliseText>()->Key();
    }
};

TEST_F(RoundEdgeTest, AMissingTutorialWordStartsANormalRound)
{
    // PLAY is missing here, so the tutorial cannot be dealt although the profile still asks for
    // it.
    UseDictionary({{"ADEL", {"LEAD", "DEAL"}}, {"EMOS", {"SOME"}}});
    Engine::ConsoleCapture console;
    Engine::GameObject* screen = nullptr;
    GameController& game = m_player.StartRound(screen);
    EXPECT_FALSE(game.nuf_active);
    ASSERT_NE(game.current_entry, nullptr);
    // Falling back to a normal round must not mark the tutorial as done.
    EXPECT_FALSE(ProfileManager::Instance()->GetNUFComplete());
    m_player.StepFrames(30);
    // Unlike in the tutorial, the clock runs without waiting for a word.
    EXPECT_LT(game.time_remaining, game.max_time_remaining);
}

TEST_F(RoundEdgeTest, TheHintNamesOneWordOrTheCount)
{
    UseDictionary({{"ADEL", {"LEAD", "DEAL"}}});
    ProfileManager::Instance()->SetNUFComplete();
    Engine::GameObject* screen = nullptr;
    GameController& game = m_player.StartRound(screen);
    // ADEL has two solutions, LEAD and DEAL, so the hint uses the counted form, which carries one
    // parameter.
    EXPECT_EQ(HintKey(*screen), "ID_GAME_POSSIBLE_WORDS");
    const auto& parameters =
        screen->Find("Hint/Text")->GetComponent<Quendle::Localisation::UI::LocaliseText>()->Parameters();
    ASSERT_TRUE(parameters.has_value());
    ASSERT_EQ(parameters->size(), 1u);
    // Swaps in an entry with a single solution by hand. ResetEntry then sets the screen up for it,
    // and the hint changes to the form for one word.
    game.current_entry = StatsTesting::MakeEntry("ADEL", {"LEAD"});
    game.ResetEntry(false, false, false, true);
    EXPECT_EQ(HintKey(*screen), "ID_GAME_ONE_POSSIBLE_WORD");
}

TEST_F(RoundEdgeTest, TheScriptedModeDealsItsWordsInTurn)
{
    UseDictionary({{"OURY", {"YOUR"}}, {"ENTX", {"NEXT"}}, {"MSTU", {"MUST"}}, {"ALPY", {"PLAY"}}});
    ProfileManager::Instance()->SetNUFComplete();
    // The controller is created before StartRound, with the switch already on, so that the very
    // first deal follows the script.
    Engine::GameObject& owner = Engine::GameObject::Create("GameController");
    owner.AddComponent<LetterColours>();
    owner.AddComponent<GameController>().m_DebugPrevisMode = true;
    Engine::GameObject* screen = nullptr;
    Engine::ConsoleCapture console;
    GameController& game = m_player.StartRound(screen);
    // Holds the first deal; the loop solves three words and records the deal after each, which
    // makes four.
    std::vector<std::string> dealt{game.current_entry->letters};
    for (int i = 0; i < 3; ++i) {
        m_player.TapWord(game.current_entry->words.front()->letters);
        dealt.push_back(game.current_entry->letters);
    }
    EXPECT_EQ(dealt, (std::vector<std::string>{"OURY", "ENTX", "MSTU", "ALPY"}));
    // "GAME" is not in this dictionary: a normal pick stands in.
    m_player.TapWord(game.current_entry->words.front()->letters);
    EXPECT_NE(game.current_entry, nullptr);
    // Five deals have been made, and the missing word counts among them: the index moves on even
    // when a normal pick takes its place.
    EXPECT_EQ(game.previs_index, 5);
}

TEST_F(RoundEdgeTest, AChangedTimeScaleMarksTheRoundEvenAfterItReturns)
{
    ProfileManager::Instance()->SetNUFComplete();
    Engine::GameObject* screen = nullptr;
    GameController& game = m_player.StartRound(screen);
    // Two frames at half speed are enough to mark the round. The scale is back at 1 for the last
    // two frames, so the final check proves that the mark stays.
    Engine::Time::SetTimeScale(0.5f);
    m_player.StepFrames(2);
    Engine::Time::SetTimeScale(1.0f);
    m_player.StepFrames(2);
    EXPECT_TRUE(game.foul_play_suspected);
}

TEST_F(RoundEdgeTest, ReturnEndsTheRoundOnlyInDebugBuilds)
{
    ProfileManager::Instance()->SetNUFComplete();
    Engine::GameObject* screen = nullptr;
    GameController& game = m_player.StartRound(screen);
    GameController::SetReturnKeyHeld(true);
    m_player.StepFrames(1);
    // The key state is static, so it is released before the checks and cannot end a round in a
    // later test.
    GameController::SetReturnKeyHeld(false);
#ifdef NDEBUG
    EXPECT_TRUE(game.game_active);
#else
    EXPECT_FALSE(game.game_active);
    // Time is left on the clock, so it was the key and not a timeout that ended the round.
    EXPECT_GT(game.time_remaining, 0.0f);
#endif
}

TEST(LetterColoursTest, PaletteStartsAndWraps)
{
    // This test uses no fixture, so it needs a runtime of its own before it can create a game
    // object.
    Engine::Runtime runtime(std::make_shared<Engine::VirtualClock>());
    auto& colours = Engine::GameObject::Create("Colours").AddComponent<LetterColours>();
    ASSERT_EQ(colours.Palette().size(), 15u);
    // Entries 0, 10 and 14 each check a different colour field, so a shifted row or swapped fields
    // would be noticed.
    EXPECT_EQ(colours.Palette()[0].colour_main, Engine::Colour::FromBytes(232, 76, 61));
    EXPECT_EQ(colours.Palette()[10].colour_shadow, Engine::Colour::FromBytes(36, 155, 136));
    EXPECT_EQ(colours.Palette()[14].colour_detail, Engine::Colour::FromBytes(167, 46, 124));
    // The starting colour is random, so only its range is checked, over thirty draws.
    for (int i = 0; i < 30; ++i) {
        colours.RandomiseStartingColour();
        EXPECT_GE(colours.CurrentColourIndex(), 0);
        EXPECT_LT(colours.CurrentColourIndex(), 15);
    }
    while (colours.CurrentColourIndex() != 14)
        colours.GetNextColour();
    // From the last index, 14, the next step returns entry 0: the method advances first and
    // returns the colour it arrives at.
    EXPECT_EQ(colours.GetNextColour(), colours.Palette()[0]);
}

} // namespace

namespace {

TEST_F(RoundPlayTest, TheFifthWrongAttemptPlaysTheLongAnimation)
{
    ProfileManager::Instance()->SetNUFComplete();
    Engine::GameObject* screen = nullptr;
    GameController& game = m_player.StartRound(screen);
    auto* animator = screen->GetComponent<Engine::Animator>();
    const std::string solution = game.current_entry->words.front()->letters;
    // Each entry has a single solution and none of the eight words reads the same backwards, so
    // the reversed word is a wrong answer with valid letters.
    const std::string wrong(solution.rbegin(), solution.rend());
    for (int attempt = 1; attempt <= 6; ++attempt) {
        // Both triggers are cleared before each attempt, otherwise one raised earlier could
        // satisfy or spoil the next check.
        animator->ResetTrigger("wrong");
        animator->ResetTrigger("wrong_long");
        m_player.TapWord(wrong);
        // Attempts 1 to 4 raise "wrong", and 5 and 6 raise "wrong_long". The sixth shows that the
        // long animation stays in use after the fifth.
        EXPECT_EQ(animator->GetTrigger("wrong"), attempt <= 4) << "attempt " << attempt;
        EXPECT_EQ(animator->GetTrigger("wrong_long"), attempt > 4) << "attempt " << attempt;
    }
}

} // namespace

namespace {

TEST_F(RoundPlayTest, TheShowInfoSwitchFillsTheDebugNodeOnEveryDeal)
{
    ProfileManager::Instance()->SetNUFComplete();
    Engine::GameObject& owner = Engine::GameObject::Create("GameController");
    owner.AddComponent<LetterColours>();
    // The switch is set before the round starts, so the first deal already fills the debug node
    // with a word count of 0.
    owner.AddComponent<GameController>().m_DebugShowInfo = true;
    Engine::GameObject* screen = nullptr;
    GameController& game = m_player.StartRound(screen);
    EXPECT_TRUE(screen->Find("CrossLetters/Debug")->activeSelf());
    EXPECT_EQ(Shown(*screen, "CrossLetters/Debug/WordCount/Value"), "0");
    m_player.TapWord(game.current_entry->words.front()->letters);
    EXPECT_EQ(Shown(*screen, "CrossLetters/Debug/WordCount/Value"), "1");
    // The size of the pool is not pinned, only that it isn't shown as zero.
    EXPECT_NE(Shown(*screen, "CrossLetters/Debug/WordPool/Value"), "0");
    EXPECT_EQ(Shown(*screen, "CrossLetters/Debug/Difficulty/Value"), std::to_string(game.current_entry->difficulty));
}

TEST_F(RoundPlayTest, WithoutTheSwitchTheDebugNodeStaysHidden)
{
    ProfileManager::Instance()->SetNUFComplete();
    Engine::GameObject* screen = nullptr;
    m_player.StartRound(screen);
    EXPECT_FALSE(screen->Find("CrossLetters/Debug")->activeSelf());
    EXPECT_EQ(Shown(*screen, "CrossLetters/Debug/WordCount/Value"), "");
}

} // namespace
