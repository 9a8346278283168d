/*
 * Drives the main flow controller and the helpers around it without the real scenes: window
 * triggers, animation events, the tip rotation, the back key and the background blend. The fixture
 * puts an animator and the controller on one "UI" node with a "Menu" child, and the tests hang the
 * screens they need below that by name. Handlers are called either directly or by message, and the
 * results are read from animator triggers, active flags and click counters. Frames are stepped by
 * hand because several effects show only after the next update.
 */
#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "online/leaderboards/BackendUser.h"
#include "tests/ui/UiTestScene.h"
#include "ui/audio/AudioController.h"
#include "ui/flow/BackgroundScript.h"
#include "ui/flow/BackKey.h"
#include "ui/flow/UIController.h"
#include "ui/flow/UISceneBase.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

// Receives clicks through a named binding, as a scene's buttons do. The name registered in
// BindMembers must match the one passed to AddClickBinding.
class ClickCounter : public Engine::Component {
    ENGINE_COMPONENT(ClickCounter, "ZindleTesting.ClickCounter")

public:
    static void BindMembers(Engine::TypeBinder<ClickCounter>& binder) { binder.Method("Count", &ClickCounter::Count); }
    void Count() { ++clicks; }
    int clicks = 0;
};

// Adds nothing to the base class, so whatever it does in the tests is the behaviour every screen
// inherits.
class TestScreen : public UISceneBase {
    ENGINE_COMPONENT(TestScreen, "ZindleTesting.TestScreen")
};

class FlowTest : public ZindleTesting::UiScene {
protected:
    void SetUp() override
    {
        UiScene::SetUp();
        // The graph has triggers but no transitions, so nothing consumes a trigger and the tests
        // can still read it after it was set.
        auto graph = std::make_shared<Engine::AnimatorController>();
        graph->AddState("Boot");
        for (const char* trigger : {"game_setup_complete", "game_to_mainMenu", "gameOver_setup_complete", "to_achievements"})
            graph->AddTrigger(trigger);
        m_root = &Engine::GameObject::Create("UI");
        m_animator = &m_root->AddComponent<Engine::Animator>(graph);
        m_controller = &m_root->AddComponent<UIController>();
        m_menu = &Engine::GameObject::Create("Menu", m_root);
    }

    // A tagged back button under `parent` whose clicks `counter` counts.
    Engine::GameObject& BackButton(const std::string& name, Engine::GameObject& parent, ClickCounter& counter)
    {
        Engine::GameObject& node = Engine::GameObject::Create(name, &parent);
        // The tag marks the button for the back key. The node names differ between the tests'
        // buttons, so the name plays no part.
        node.SetTag(std::string(UISceneBase::c_commonBackTag));
        EXPECT_EQ(node.AddComponent<Engine::Button>().AddClickBinding(counter, "Count"), Engine::BindError::None);
        return node;
    }

    Engine::GameObject* m_root = nullptr;
    Engine::GameObject* m_menu = nullptr;
    Engine::Animator* m_animator = nullptr;
    UIController* m_controller = nullptr;
};

TEST_F(FlowTest, TriggersReenableADisabledWindowAnimator)
{
    struct Case {
        bool startEnabled;
        bool reset;
    };
    for (const Case c : {Case{false, false}, Case{true, false}, Case{false, true}, Case{true, true}}) {
        SCOPED_TRACE(testing::Message() << "enabled " << c.startEnabled << " reset " << c.reset);
        // Set before the animator is switched off, so that the reset cases have something to
        // clear.
        m_animator->SetTrigger("game_to_mainMenu");
        m_animator->SetEnabled(c.startEnabled);
        if (c.reset)
            m_controller->ResetMainFlowTrigger("game_to_mainMenu");
        else
            m_controller->SetMainFlowTrigger("game_setup_complete");
        EXPECT_TRUE(m_animator->enabled());
        // Setting one trigger must leave the other standing, so both read true after a set. After
        // a reset the first is cleared and the second was never set.
        EXPECT_EQ(m_animator->GetTrigger("game_to_mainMenu"), !c.reset);
        EXPECT_EQ(m_animator->GetTrigger("game_setup_complete"), !c.reset);
        // The trigger outlives the loop pass. Without this, a later reset case would find it still
        // set and fail.
        m_animator->ResetTrigger("game_setup_complete");
    }
}

TEST_F(FlowTest, AnimationEventsActOnTheirNodesByName)
{
    Engine::GameObject& game = Engine::GameObject::Create("Game", m_menu);
    Engine::GameObject& gameOver = Engine::GameObject::Create("GameOver", m_menu);
    Frame();

    // The controller's own handler sets the trigger directly, leaving the animator as it is.
    m_animator->SetEnabled(false);
    // The true result shows that a component answered to the name, which is how an animation event
    // reaches its handler.
    EXPECT_TRUE(m_root->SendMessage("OnAnimEvent_GameOverIntroFinished"));
    EXPECT_TRUE(m_animator->GetTrigger("gameOver_setup_complete"));
    EXPECT_FALSE(m_animator->enabled());

    EXPECT_TRUE(m_root->SendMessage("OnAnimEvent_DeactivateGameScreen"));
    EXPECT_FALSE(game.activeSelf());
    // "Game" is also the start of "GameOver", so this checks that the handler picks its node by
    // the whole name.
    EXPECT_TRUE(gameOver.activeSelf());
    m_controller->OnAnimEvent_DeactivateGameOverScreen();
    EXPECT_FALSE(gameOver.activeSelf());

    EXPECT_TRUE(m_root->SendMessage("SetMainFlowTrigger", "to_achievements"));
    EXPECT_TRUE(m_animator->GetTrigger("to_achievements"));
    // Unlike the handler above, this route switches the animator back on.
    EXPECT_TRUE(m_animator->enabled());

    // Without the nodes the handlers have nothing to act on.
    Engine::Destroy(game);
    // Lets the destruction complete, so the handler really finds no node.
    Frame();
    m_controller->OnAnimEvent_DeactivateGameScreen();
}

TEST_F(FlowTest, TipsRotateSkippingTheSocialTipForSignedInPlayers)
{
    struct Case {
        bool facebook;
        int from;
        std::vector<int> next;
    };
    // There are ten tips, 0 to 9, and tip 7 is the social one. A signed-in player goes from 6
    // straight to 8, and after 9 both kinds of player wrap to 0.
    const Case cases[] = {
        {false, 5, {6, 7, 8, 9, 0, 1}},
        {true, 5, {6, 8, 9, 0, 1}},
        {true, 7, {8}},
        {false, 9, {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "facebook " << c.facebook << " from " << c.from);
        if (c.facebook)
            Quendle::Online::BackendUser::Set({1, "me", true});
        else
            Quendle::Online::BackendUser::Clear();
        // Each call moves this index on, so one starting value yields the whole expected sequence.
        m_controller->current_tip_index = c.from;
        for (int expected : c.next)
            EXPECT_EQ(m_controller->GetNextTipIndex(), expected);
    }
}

TEST_F(FlowTest, FirstTipIsUniformOverAllTenEvenTheSocialOne)
{
    Quendle::Online::BackendUser::Set({1, "me", true});
    std::set<int> seen;
    for (int seed = 0; seed < 400; ++seed) {
        Engine::Random::Seed(seed);
        // A negative index means no tip was shown yet, so the next one is drawn at random instead
        // of following on. Seeding each round makes the draws repeatable.
        m_controller->current_tip_index = -1;
        const int first = m_controller->GetNextTipIndex();
        ASSERT_GE(first, 0);
        ASSERT_LT(first, UIController::NumTips);
        EXPECT_EQ(m_controller->current_tip_index, first);
        seen.insert(first);
    }
    // All ten values turn up although the user is signed in, so the first draw does not skip tip
    // 7.
    EXPECT_EQ(seen.size(), 10u);
}

TEST_F(FlowTest, BackKeyClicksEveryActiveBackButtonOfTheScreenUnlessShielded)
{
    Engine::GameObject& counters = Engine::GameObject::Create("Counters");
    auto& first = counters.AddComponent<ClickCounter>();
    auto& second = counters.AddComponent<ClickCounter>();
    auto& hidden = counters.AddComponent<ClickCounter>();
    auto& elsewhere = counters.AddComponent<ClickCounter>();

    Engine::GameObject& screenNode = Engine::GameObject::Create("Game", m_menu);
    auto& screen = screenNode.AddComponent<TestScreen>();
    // One button sits a level deeper, to show that the search covers the whole subtree and not
    // just direct children.
    Engine::GameObject& panel = Engine::GameObject::Create("Panel", &screenNode);
    BackButton("Back", screenNode, first);
    BackButton("Close", panel, second);
    BackButton("Hidden", screenNode, hidden).SetActive(false);
    // This node has no screen component and lies outside the tested screen, so its tagged button
    // must stay untouched.
    Engine::GameObject& other = Engine::GameObject::Create("Settings", m_menu);
    BackButton("Back", other, elsewhere);

    Frame();
    // By the first frame the screen has filled in its own references; the test assigns none of
    // them.
    EXPECT_EQ(screen.ui_controller, m_controller);
    EXPECT_NE(screen.audio_controller, nullptr);
    EXPECT_NE(screen.profile_manager, nullptr);
    EXPECT_EQ(first.clicks + second.clicks, 0);

    Quendle::UI::BackKey::Press();
    Frame();
    EXPECT_EQ(first.clicks, 1);
    EXPECT_EQ(second.clicks, 1);
    EXPECT_EQ(hidden.clicks, 0);
    EXPECT_EQ(elsewhere.clicks, 0);
    // A press answers one frame only.
    Frame();
    EXPECT_EQ(first.clicks, 1);

    // Creating an active node of this name under the root is enough to block the back key.
    Engine::GameObject::Create("InputShield", m_root);
    Quendle::UI::BackKey::Press();
    Frame();
    EXPECT_EQ(first.clicks, 1);
    EXPECT_EQ(second.clicks, 1);
    // Dropped, not queued: lowering the shield does not replay it.
    m_root->Find("InputShield")->SetActive(false);
    Frame();
    EXPECT_EQ(first.clicks, 1);

    // A press made while no screen is active is not answered by a screen shown later.
    screenNode.SetActive(false);
    Quendle::UI::BackKey::Press();
    Frame();
    // Two frames pass with the screen inactive, so the press has expired before the screen
    // returns.
    Frame();
    screenNode.SetActive(true);
    Frame();
    EXPECT_EQ(first.clicks, 1);
}

TEST_F(FlowTest, BackgroundBlendsAndRestartsFromTheRunningTarget)
{
    using Colour = BackgroundScript::BackgroundColour;
    Engine::GameObject& node = Engine::GameObject::Create("Background", m_root);
    auto& image = node.AddComponent<Engine::Image>();
    auto& background = node.AddComponent<BackgroundScript>();
    // White is neither end of the blend, so finding red after a frame proves that the component
    // set it.
    image.SetColour(Engine::Colour::White());
    Frame();
    // The controller was created first and is never handed the background, so the link is made by
    // the components themselves.
    EXPECT_EQ(m_controller->m_background.Get(), &background);
    EXPECT_EQ(image.colour(), BackgroundScript::bg_colour_red);

    background.TransitionToBlue();
    // Half of the 0.25 second blend, so each channel should lie midway between red and blue.
    Frame(0.125);
    const Engine::Colour red = BackgroundScript::bg_colour_red;
    const Engine::Colour blue = BackgroundScript::bg_colour_blue;
    EXPECT_NEAR(image.colour().r, (red.r + blue.r) / 2, 1e-4f);
    EXPECT_NEAR(image.colour().b, (red.b + blue.b) / 2, 1e-4f);

    // The same target does not restart the blend; another one starts from that target.
    background.TransitionToBlue();
    EXPECT_FLOAT_EQ(background.transition_timer, 0.125f);
    background.TransitionToColour(Colour::Green);
    // The unfinished blend counts as complete: the new one starts from full blue, not from the
    // mixed colour, with the timer back at 0.25 and running down.
    EXPECT_EQ(background.current_background_colour, Colour::Blue);
    EXPECT_FLOAT_EQ(background.transition_timer, 0.25f);
    // Longer than the blend, so the colour must stop exactly on green without overshooting.
    Frame(0.3);
    EXPECT_EQ(image.colour(), BackgroundScript::bg_colour_green);
    EXPECT_EQ(background.current_background_colour, Colour::Green);

    // Out-of-range values read as red.
    EXPECT_EQ(BackgroundScript::GetColor(static_cast<Colour>(9)), BackgroundScript::bg_colour_red);
}

} // namespace
