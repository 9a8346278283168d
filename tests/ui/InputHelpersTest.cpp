/*
 * Sends simulated pointer and back key input through a canvas and checks the components that react
 * to it. The click relays take over from the button widget: they set the animator's triggers and
 * pass the click on themselves, and a recording component notes each click that arrives. The last
 * test follows a touch marker's position, size and opacity. Pointer state is shared by the whole
 * program, so the fixture resets it around each test, and a press or release is noticed only when
 * a frame runs.
 */
#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneBatch.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/Image.h"
#include "engine/ui/Pointer.h"
#include "engine/ui/RectTransform.h"
#include "tests/ui/UiTestScene.h"
#include "ui/flow/BackKey.h"
#include "ui/flow/EventTriggerClick.h"
#include "ui/flow/EventTriggerLetter.h"
#include "ui/flow/InputWatcher.h"
#include "ui/flow/UISceneBase.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Notes the state of the "released" trigger at the moment of each click, because reading it after
// the frame would miss the order of events. The length of the list is the click count.
class Presses : public Engine::Component {
    ENGINE_COMPONENT(Presses, "ZindleTesting.Presses")

public:
    static void BindMembers(Engine::TypeBinder<Presses>& binder) { binder.Method("Press", &Presses::Press); }
    // What the button's animator showed when its click event ran.
    void Press()
    {
        // Also records false when no animator is watched, so such an entry counts a click but says
        // nothing about the trigger.
        released_at_click.push_back(watched != nullptr && watched->GetTrigger("released"));
    }
    std::vector<bool> released_at_click;
    // Points to the animator of the button that AnimatedButton made last.
    Engine::Animator* watched = nullptr;
};

class HelperScreen : public UISceneBase {
    ENGINE_COMPONENT(HelperScreen, "ZindleTesting.HelperScreen")
};

class InputHelpersTest : public ZindleTesting::UiScene {
protected:
    void SetUp() override
    {
        UiScene::SetUp();
        Engine::Pointer::Reset();
        // At the reference size, screen positions and canvas units agree, so the pointer
        // coordinates in the tests can be used as they are.
        Engine::Canvas::SetScreenSize(Engine::Canvas::c_referenceResolution);
        m_canvas = &Engine::GameObject::Create("Canvas");
        m_canvas->AddComponent<Engine::Canvas>();
        Engine::GameObject::Create("EventSystem").AddComponent<Engine::EventSystem>();
        m_presses = &Engine::GameObject::Create("Handlers").AddComponent<Presses>();
    }
    void TearDown() override
    {
        Engine::Pointer::Reset();
        UiScene::TearDown();
    }

    // A button node in the middle of the screen with an animator and a relay, bound to Press.
    template <typename Component>
    Engine::GameObject& AnimatedButton(const std::string& name, Engine::GameObject& parent)
    {
        Engine::GameObject& node = Engine::GameObject::Create(name, &parent);
        node.AddComponent<Engine::RectTransform>().SetSizeDelta({300.0f, 300.0f});
        node.AddComponent<Engine::Image>();
        auto graph = std::make_shared<Engine::AnimatorController>();
        graph->AddState("idle");
        graph->AddTrigger("pressed");
        graph->AddTrigger("released");
        m_presses->watched = &node.AddComponent<Engine::Animator>(graph);
        EXPECT_EQ(node.AddComponent<Engine::Button>().AddClickBinding(*m_presses, "Press"), Engine::BindError::None);
        node.AddComponent<Engine::EventTrigger>();
        // Added last, so the button, animator and event trigger are already on the node when the
        // relay looks for them.
        node.AddComponent<Component>();
        return node;
    }

    // Press and release get a frame each; within a single frame the press could be missed.
    void Tap(Engine::Vector2 at)
    {
        Engine::Pointer::Press(at);
        Frame();
        Engine::Pointer::Release();
        Frame();
    }

    Engine::GameObject* m_canvas = nullptr;
    Presses* m_presses = nullptr;
};

TEST_F(InputHelpersTest, APressAnimatesAndAClickClearsTheReleaseBeforeTheClickEventRuns)
{
    Engine::GameObject& node = AnimatedButton<EventTriggerClick>("Play", *m_canvas);
    auto& animator = *node.GetComponent<Engine::Animator>();
    auto& button = *node.GetComponent<Engine::Button>();
    EXPECT_FALSE(button.interactable()) << "the relay drives the button now";
    EXPECT_EQ(node.GetComponent<Engine::EventTrigger>()->triggers().size(), 3u);

    // The middle of a 1080 x 1920 screen, well inside the 300 unit button.
    const Engine::Vector2 centre{540.0f, 960.0f};
    Engine::Pointer::Press(centre);
    Frame();
    EXPECT_TRUE(animator.GetTrigger("pressed"));
    EXPECT_FALSE(animator.GetTrigger("released"));
    // An earlier release still pending is cleared by the click.
    animator.SetTrigger("released");
    Engine::Pointer::Release();
    Frame();
    // One entry shows that the widget did not click as well, and its false value that the pending
    // release was cleared before the click event ran.
    EXPECT_EQ(m_presses->released_at_click, (std::vector<bool>{false})) << "one click, through the relay only";
    EXPECT_TRUE(animator.GetTrigger("released")) << "the exit after the click";

    // Enabling again adds no second set of entries.
    auto& component = *node.GetComponent<EventTriggerClick>();
    component.SetEnabled(false);
    component.SetEnabled(true);
    EXPECT_EQ(node.GetComponent<Engine::EventTrigger>()->triggers().size(), 3u);
    Tap(centre);
    // A second set of entries would have clicked twice here and given three.
    EXPECT_EQ(m_presses->released_at_click.size(), 2u);
}

TEST_F(InputHelpersTest, PresetFieldsAreKeptAndALetterButtonBehavesTheSame)
{
    Engine::GameObject& node = Engine::GameObject::Create("Letter0", m_canvas);
    node.AddComponent<Engine::RectTransform>().SetSizeDelta({300.0f, 300.0f});
    node.AddComponent<Engine::Image>();
    auto& button = node.AddComponent<Engine::Button>();
    ASSERT_EQ(button.AddClickBinding(*m_presses, "Press"), Engine::BindError::None);
    auto& relay = node.AddComponent<Engine::EventTrigger>();
    {
        // As a scene loads: fields are filled before the creation hooks run.
        Engine::SceneBatch batch;
        // While the batch is open the creation hooks wait, so both fields are set by the time they
        // run at the closing brace. Without the batch, the relay would find the fields empty and
        // take over the button.
        auto& letter = node.AddComponent<EventTriggerLetter>();
        letter.m_button = &button;
        letter.m_eventTrigger = &relay;
    }
    EXPECT_TRUE(button.interactable()) << "a preset button is not changed";
    EXPECT_TRUE(relay.triggers().empty()) << "a preset relay gets no entries";

    // A node without a relay gets one, so its button still clicks.
    Engine::GameObject& bare = AnimatedButton<EventTriggerLetter>("Letter1", *m_canvas);
    ASSERT_NE(bare.GetComponent<Engine::EventTrigger>(), nullptr);
    Engine::GameObject& lone = Engine::GameObject::Create("Letter2", m_canvas);
    ASSERT_EQ(lone.AddComponent<Engine::Button>().AddClickBinding(*m_presses, "Press"), Engine::BindError::None);
    lone.AddComponent<EventTriggerLetter>();
    ASSERT_NE(lone.GetComponent<Engine::EventTrigger>(), nullptr);
    // Sent straight to the node, since it has no rectangle or image for a pointer to hit.
    EXPECT_TRUE(Engine::EventSystem::SendClick(lone));
    // Neither of the other two buttons was tapped, so the single click comes from this node.
    EXPECT_EQ(m_presses->released_at_click.size(), 1u);
}

TEST_F(InputHelpersTest, TheBackKeyClicksABackButtonWhoseWidgetTheRelayMadeNonInteractable)
{
    Engine::GameObject& screenNode = Engine::GameObject::Create("Settings", m_canvas);
    screenNode.AddComponent<HelperScreen>();
    Engine::GameObject& back = AnimatedButton<EventTriggerClick>("BackButton", screenNode);
    back.SetTag(std::string(UISceneBase::c_commonBackTag));
    // Makes sure the case is the intended one: the back key must click even though the widget
    // refuses input.
    ASSERT_FALSE(back.GetComponent<Engine::Button>()->interactable());
    Frame();

    Quendle::UI::BackKey::Press();
    Frame();
    EXPECT_EQ(m_presses->released_at_click.size(), 1u);
}

TEST_F(InputHelpersTest, TheTouchMarkerFollowsTheHeldFingerAndGrowsAndShrinksOverATenthOfASecond)
{
    Engine::GameObject& marker = Engine::GameObject::Create("InputWatcher", m_canvas);
    auto& rect = marker.AddComponent<Engine::RectTransform>();
    rect.SetSizeDelta({80.0f, 80.0f});
    auto& group = marker.AddComponent<Engine::CanvasGroup>();
    group.SetAlpha(0.0f);
    marker.AddComponent<InputWatcher>();
    Frame(0.01);

    Engine::Pointer::Press({300.0f, 500.0f});
    // Two frames of 0.025 seconds are half of the 0.1 second growth, so opacity and scale both
    // reach 0.5. Depth is left at 1.
    Frame(0.025);
    Frame(0.025);
    EXPECT_NEAR(group.alpha(), 0.5f, 1e-4f);
    EXPECT_NEAR(marker.transform().localScale.x, 0.5f, 1e-4f);
    EXPECT_NEAR(marker.transform().localScale.y, 0.5f, 1e-4f);
    EXPECT_EQ(marker.transform().localScale.z, 1.0f);
    const Engine::Rect at = Engine::RectTransform::ScreenRectOf(marker);
    // The centre is compared and not a corner, because the corners move while the marker grows.
    EXPECT_NEAR(at.min.x + at.size.x * 0.5f, 300.0f, 0.01f);
    EXPECT_NEAR(at.min.y + at.size.y * 0.5f, 500.0f, 0.01f);

    Engine::Pointer::Release();
    Frame(0.04);
    // Shrinking runs at the same rate from the current value: 0.04 seconds take off 0.4, leaving
    // 0.1.
    EXPECT_NEAR(group.alpha(), 0.1f, 1e-4f);
    Frame(0.04);
    // Another 0.4 would go below zero, so the value must be clamped to exactly 0.
    EXPECT_EQ(group.alpha(), 0.0f);
    EXPECT_EQ(marker.transform().localScale.x, 0.0f);
}

} // namespace
