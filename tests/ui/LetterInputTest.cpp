// The round's letters played with the pointer alone, through the event system: taps
// click, a press that moves becomes a drag that begins on the letter pressed, and the
// release of a drag clicks nothing.

#include "engine/anim/Animator.h"
#include "engine/core/Random.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Pointer.h"
#include "engine/ui/RectTransform.h"
#include "game/dictionary/DictionaryManager.h"
#include "game/round/GameController.h"
#include "game/round/RoundAutoplay.h"
#include "online/profile/ProfileManager.h"
#include "tests/game/stats/StatsTestSupport.h"
#include "text/localisation/LocalisationManager.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using DeviceLanguage = Quendle::Localisation::LocalisationManager::DeviceLanguage;

class LetterInputTest : public StatsTesting::StatsScene {
protected:
    void SetUp() override
    {
        StatsScene::SetUp();
        DeviceLanguage::SetOverride(DeviceLanguage{"en", "en_US", 10});
        Engine::Pointer::Reset();
        Engine::Random::Seed(5);
        auto english = std::make_shared<DictionaryAsset>();
        for (auto [letters, word] : {std::pair{"ALPY", "PLAY"}, {"ADEL", "LEAD"}, {"EMOS", "SOME"}, {"ADER", "READ"}}) {
            auto entry = StatsTesting::MakeEntry(letters, {word});
            for (const auto& single : entry->words)
                single->language = ProfileManager::PuzzleLanguages::English;
            english->Entries.push_back(entry);
        }
        DictionaryManager::Instance()->Initialise(english, std::make_shared<DictionaryAsset>());
        Engine::GameObject::Create("EventSystem").AddComponent<Engine::EventSystem>();
    }
    void TearDown() override
    {
        Engine::Pointer::Reset();
        DeviceLanguage::SetOverride(std::nullopt);
        StatsScene::TearDown();
    }

    Engine::Vector2 Letter(int index) const { return GameScreenBuilder::DragZoneCentre(*m_screen, index); }
    int ButtonShowing(GameController& game, const std::string& letter) const
    {
        for (int i = 0; i < GameController::NumLetters; ++i) {
            if (game.board.cross_letters[static_cast<std::size_t>(i)].letter == letter)
                return i;
        }
        return -1;
    }
    // The letters of the used slots.
    static std::string Placed(const GameController& game)
    {
        std::string word;
        for (const WordLetter& slot : game.board.word_letters)
            word += slot.used ? slot.letter : "";
        return word;
    }
    void Tap(Engine::Vector2 at)
    {
        Engine::Pointer::Press(at);
        m_player.StepFrames(1);
        Engine::Pointer::Release();
        m_player.StepFrames(1);
    }

    RoundAutoplay m_player{m_runtime, *m_clock};
    Engine::GameObject* m_screen = nullptr;
};

TEST_F(LetterInputTest, TapsAndADragOfThePointerSpellTheTutorialWord)
{
    GameController& game = m_player.StartRound(m_screen);
    ASSERT_TRUE(game.nuf_active);
    // The built screen's timer bar has no rectangle of its own, so it would cover the
    // whole screen; an authored bar sits at the top.
    auto& bar = m_screen->Find("CrossLetters/Timer")->AddComponent<Engine::RectTransform>();
    bar.SetAnchors({0.0f, 0.9f}, {1.0f, 0.95f});
    bar.SetSizeDelta({0.0f, 0.0f});
    m_player.StepFrames(10);

    Tap(Letter(ButtonShowing(game, "P")));
    Tap(Letter(ButtonShowing(game, "L")));
    EXPECT_EQ(Placed(game), "PL");
    // A slight wobble of the finger is still a tap.
    Engine::Pointer::Press(Letter(ButtonShowing(game, "L")));
    m_player.StepFrames(1);
    Engine::Pointer::MoveTo(Letter(ButtonShowing(game, "L")) + Engine::Vector2{2.0f, 1.0f});
    m_player.StepFrames(1);
    Engine::Pointer::Release();
    m_player.StepFrames(1);
    EXPECT_EQ(Placed(game), "P");
    Tap(Letter(ButtonShowing(game, "P")));
    EXPECT_EQ(game.board.UsedSlots(), 0);

    // One drag from P over L and A to Y spells the word; its release clicks nothing.
    Engine::Pointer::Press(Letter(ButtonShowing(game, "P")));
    m_player.StepFrames(1);
    for (const char* next : {"L", "A", "Y"}) {
        Engine::Pointer::MoveTo(Letter(ButtonShowing(game, next)));
        m_player.StepFrames(1);
    }
    EXPECT_FALSE(game.nuf_active) << "PLAY was spelled";
    Engine::Pointer::Release();
    m_player.StepFrames(1);
    EXPECT_FALSE(game.board.drag_active);
    EXPECT_EQ(game.board.UsedSlots(), 0) << "the release of the drag placed no letter of the new set";
}

} // namespace
