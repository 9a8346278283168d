/*
 * Feeds pointer presses, moves and releases through the event system and checks which nodes
 * receive which events. A raycast picks the topmost target under the pointer, and the event then
 * climbs from there to the nearest ancestor able to handle it. Recorder components write to a
 * shared journal, which a test clears between gestures, while Screen collects the calls made
 * through button bindings. Positions are fractions of the root area, and input takes effect when a
 * frame is run.
 */
#include "engine/core/Console.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/RaycastTarget.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/Text.h"

#include "UiTestSupport.h"

#include <string>
#include <vector>

namespace {

using Engine::GameObject;
using Engine::Vector2;
using EngineTests::Journal;
using UiTests::Recorder;

// Makes a node hittable without an image, and lets a test withdraw it by flipping the flag while
// the component stays in place.
class HitArea : public Engine::Component, public Engine::RaycastTarget {
    ENGINE_COMPONENT(HitArea, "Tests.UI.HitArea")

public:
    bool on = true;
    bool IsRaycastTarget() const override { return on; }
};

class EventSystemTest : public UiTests::UiTest {};

TEST_F(EventSystemTest, HitsTheTopMostTargetInReverseDrawOrder)
{
    GameObject& panel = Box("Panel", m_root, {0.0f, 0.0f}, {1.0f, 1.0f});
    GameObject& left = Box("Left", panel, {0.0f, 0.0f}, {0.6f, 1.0f});
    GameObject& right = Box("Right", panel, {0.4f, 0.0f}, {1.0f, 1.0f});
    GameObject& leftChild = Box("LeftChild", left, {0.0f, 0.0f}, {1.0f, 0.5f});
    GameObject& plain = Box("Plain", right, {0.0f, 0.5f}, {1.0f, 1.0f}, false);
    GameObject& area = Box("Area", m_root, {0.9f, 0.9f}, {1.0f, 1.0f}, false);
    HitArea& hitArea = area.AddComponent<HitArea>();

    struct Case {
        const char* label;
        Vector2 point;
        GameObject* expected;
    };
    // At (0.5, 0.2) Left, its child and Right overlap: Left spans x 0 to 0.6 and Right 0.4 to 1.
    // Right wins over LeftChild too, although that is nested deeper, because a later sibling draws
    // over the earlier one's whole subtree.
    const std::vector<Case> cases = {
        {"a child draws over its parent", At(0.1f, 0.2f), &leftChild},
        {"a later sibling draws over an earlier one", At(0.5f, 0.2f), &right},
        {"no image: the node below is hit", At(0.5f, 0.8f), &right},
        {"only the earlier sibling there", At(0.1f, 0.8f), &left},
        {"a raycast target component", At(0.95f, 0.95f), &area},
        {"outside every node", At(1.5f, 0.5f), nullptr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(m_system->Raycast(c.point), c.expected) << c.label;
    static_cast<void>(plain);

    // From here the changes add up: each step takes away or restores one target and leaves the
    // earlier ones as they are, so the order of these checks matters.
    right.SetActive(false);
    EXPECT_EQ(m_system->Raycast(At(0.5f, 0.8f)), &left) << "an inactive node is not hit";
    left.GetComponent<Engine::Image>()->SetEnabled(false);
    EXPECT_EQ(m_system->Raycast(At(0.5f, 0.8f)), &panel) << "a disabled image is not hit";
    hitArea.on = false;
    EXPECT_EQ(m_system->Raycast(At(0.95f, 0.95f)), &panel) << "a target that says no is not hit";
    area.AddComponent<Engine::Text>();
    EXPECT_EQ(m_system->Raycast(At(0.95f, 0.95f)), &panel) << "a text is no raycast target unless set";
    area.GetComponent<Engine::Text>()->SetRaycastTarget(true);
    EXPECT_EQ(m_system->Raycast(At(0.95f, 0.95f)), &area) << "a text that is one";
    // Right is inactive and Left's image is disabled by now, so the panel was the last target at
    // this point.
    panel.GetComponent<Engine::Image>()->SetRaycastTarget(false);
    EXPECT_EQ(m_system->Raycast(At(0.5f, 0.8f)), nullptr) << "an image that is no raycast target";
}

// Label covers the button and takes the hit but has no Recorder, so the press and click climb to
// Button. They stop there: Panel gets enter and exit, which go to the whole chain of ancestors,
// but no down or click.
TEST_F(EventSystemTest, ATapEntersOnPressThenClicksAndExitsOnRelease)
{
    GameObject& panel = Box("Panel", m_root, {0.0f, 0.0f}, {1.0f, 0.5f});
    panel.AddComponent<Recorder>();
    GameObject& button = Box("Button", panel, {0.25f, 0.25f}, {0.75f, 0.75f});
    button.AddComponent<Recorder>();
    GameObject& label = Box("Label", button, {0.0f, 0.0f}, {1.0f, 1.0f});

    // Hovering with the button up does nothing at all.
    MoveTo(At(0.5f, 0.25f));
    EXPECT_TRUE(Journal().empty());

    PressAt(At(0.5f, 0.25f));
    EXPECT_EQ(Journal(), (std::vector<std::string>{"Button.enter", "Panel.enter", "Button.down"}));
    Journal().clear();
    Release();
    EXPECT_EQ(Journal(), (std::vector<std::string>{"Button.up", "Button.click", "Button.exit", "Panel.exit"}));
    static_cast<void>(label);

    // A click that goes down and up between two frames is not lost.
    Journal().clear();
    // These calls set the pointer directly without running a frame, so a single frame has to
    // deliver both the press and the release.
    Engine::Pointer::Press(At(0.5f, 0.25f));
    Engine::Pointer::Release();
    Frame(1.0 / 60.0);
    EXPECT_EQ(Entries("Button.click").size(), 1u);
    // Nor is a second press made before the first one's release was seen.
    PressAt(At(0.5f, 0.25f));
    Journal().clear();
    // Release and press again within one frame. The first press's click must be sent before the
    // new press begins.
    Engine::Pointer::Release();
    Engine::Pointer::Press(At(0.5f, 0.25f));
    Frame(1.0 / 60.0);
    Release();
    // Two clicks but one down, because the journal was cleared after the first press had been
    // recorded.
    EXPECT_EQ(Entries("Button.click").size(), 2u);
    EXPECT_EQ(Entries("Button.down").size(), 1u);
}

// The release is sent to A, which took the press, and not to B under the finger. With different
// nodes at press and release there is no click, yet enter and exit still follow the pointer,
// leaving A before entering B.
TEST_F(EventSystemTest, ReleasingOverAnotherNodeDoesNotClickAndEnteringFollowsTheFinger)
{
    GameObject& a = Box("A", m_root, {0.0f, 0.0f}, {0.5f, 1.0f});
    a.AddComponent<Recorder>();
    GameObject& b = Box("B", m_root, {0.5f, 0.0f}, {1.0f, 1.0f});
    b.AddComponent<Recorder>();

    PressAt(At(0.25f, 0.5f));
    MoveTo(At(0.75f, 0.5f));
    Release();
    EXPECT_EQ(Journal(), (std::vector<std::string>{"A.enter", "A.down", "A.exit", "B.enter", "A.up", "B.exit"}));
}

TEST_F(EventSystemTest, APressThatBecomesADragGoesToTheNearestDragReceiverAndNeverClicks)
{
    GameObject& scroll = Box("Scroll", m_root, {0.0f, 0.0f}, {1.0f, 1.0f});
    // With drags set, the Recorder takes part in dragging. The one on the button leaves it off, so
    // the search for a drag receiver passes on to Scroll.
    scroll.AddComponent<Recorder>().drags = true;
    GameObject& button = Box("Button", scroll, {0.25f, 0.25f}, {0.75f, 0.75f});
    button.AddComponent<Recorder>();

    // Below the threshold the press still clicks.
    PressAt(At(0.5f, 0.5f));
    // Half the threshold is taken from the event system rather than written as a number, so the
    // move stays too short whatever the threshold is.
    MoveTo(At(0.5f, 0.5f) + Vector2{0.0f, m_system->DragThresholdPixels() * 0.5f});
    Release();
    EXPECT_EQ(Entries(".click"), (std::vector<std::string>{"Button.click"}));
    EXPECT_TRUE(Entries("drag").empty());

    Journal().clear();
    PressAt(At(0.5f, 0.5f));
    MoveTo(At(0.5f, 0.6f));
    MoveTo(At(0.5f, 0.7f));
    // Repeating the position adds no drag event: the move to 0.6 gives begin-drag and drag, the
    // move to 0.7 gives one more drag, and this one none.
    MoveTo(At(0.5f, 0.7f));
    Release();
    // Button gets its up before the drag begins, which ends the press and is why no click follows.
    // It is exited only at the release, since y = 0.7 is still inside its 0.25 to 0.75.
    EXPECT_EQ(Journal(), (std::vector<std::string>{"Button.enter", "Scroll.enter", "Button.down", "Button.up",
                                                   "Scroll.begin-drag", "Scroll.drag", "Scroll.drag",
                                                   "Scroll.end-drag", "Button.exit", "Scroll.exit"}));
}

// A screen component whose handlers the buttons bind to.
class Screen : public Engine::Component {
    ENGINE_COMPONENT(Screen, "Tests.UI.Screen")

public:
    std::vector<std::string> calls;
    // A handle rather than a pointer, so that Get() yields null once the node has been destroyed.
    Engine::Handle<GameObject> doomed;

    void OnPress() { calls.push_back("press"); }
    void OnDrag(int index) { calls.push_back("drag " + std::to_string(index)); }
    void DestroyDoomed()
    {
        // Recorded before the destruction, and also when there is nothing left to destroy.
        calls.push_back("destroy");
        if (GameObject* node = doomed.Get())
            Engine::DestroyImmediate(*node);
    }

    static void BindMembers(Engine::TypeBinder<Screen>& binder)
    {
        binder.Method("OnPress", &Screen::OnPress);
        binder.Method("OnDrag", &Screen::OnDrag);
        binder.Method("DestroyDoomed", &Screen::DestroyDoomed);
    }
};

TEST_F(EventSystemTest, ButtonsClickOnATapOnlyWhenInteractableAndTakeDragsOnlyWithDragBindings)
{
    Screen& screen = m_root.AddComponent<Screen>();
    GameObject& scroll = Box("Scroll", m_root, {0.0f, 0.0f}, {1.0f, 1.0f});
    scroll.AddComponent<Recorder>().drags = true;
    GameObject& node = Box("Letter", scroll, {0.25f, 0.25f}, {0.75f, 0.75f});
    auto& button = node.AddComponent<Engine::Button>();
    ASSERT_EQ(button.AddClickBinding(screen, "OnPress"), Engine::BindError::None);

    Tap(At(0.5f, 0.5f));
    button.SetInteractable(false);
    Tap(At(0.5f, 0.5f));
    EXPECT_EQ(screen.calls, (std::vector<std::string>{"press"})) << "a disabled button does not click";

    // Without drag bindings the drag passes to the scroll view behind.
    button.SetInteractable(true);
    // The whole move stays inside the button, so it is the missing drag binding, and not the
    // pointer leaving, that hands the drag to Scroll.
    PressAt(At(0.5f, 0.5f));
    MoveTo(At(0.5f, 0.7f));
    Release();
    EXPECT_EQ(Entries("Scroll.begin-drag").size(), 1u);

    ASSERT_EQ(button.AddBeginDragBinding(screen, "OnDrag", 2), Engine::BindError::None);
    Journal().clear();
    PressAt(At(0.5f, 0.5f));
    MoveTo(At(0.5f, 0.7f));
    Release();
    EXPECT_TRUE(Entries("Scroll.begin-drag").empty());
    // The single "press" is from the first tap; neither of the two drags added another.
    EXPECT_EQ(screen.calls, (std::vector<std::string>{"press", "drag 2"})) << "a drag start is no click";
}

TEST_F(EventSystemTest, ATapLooksPressedWhileDownWithTheColourTransition)
{
    GameObject& node = Box("Button", m_root, {0.25f, 0.25f}, {0.75f, 0.75f});
    auto& image = *node.GetComponent<Engine::Image>();
    image.SetColour(Engine::Colour::FromBytes(200, 100, 50));
    auto& button = node.AddComponent<Engine::Button>();
    button.SetTransition(Engine::Button::Transition::ColourTint);
    // Tints multiply the image's own colour. Pressed red is 200 * 128 / 255, about 100, and the
    // disabled tint has an alpha of 128 / 255, about 0.5.
    button.SetTints(Engine::Colour::White(), Engine::Colour::FromBytes(128, 128, 128),
                    Engine::Colour::FromBytes(255, 255, 255, 128));

    PressAt(At(0.5f, 0.5f));
    EXPECT_EQ(button.state(), Engine::Button::State::Pressed);
    EXPECT_NEAR(image.colour().r, 100.0f / 255.0f, 0.005f);
    Release();
    EXPECT_EQ(button.state(), Engine::Button::State::Normal);
    // An exact comparison, as the original colour has to be kept aside and put back; dividing the
    // tint out again would lose precision.
    EXPECT_EQ(image.colour(), Engine::Colour::FromBytes(200, 100, 50));
    button.SetInteractable(false);
    Frame();
    EXPECT_NEAR(image.colour().a, 0.5f, 0.005f);

    // A button made before its graphic takes the graphic's own colour once it is there.
    GameObject& late = Box("Late", m_root, {0.0f, 0.0f}, {0.1f, 0.1f}, false);
    auto& lateButton = late.AddComponent<Engine::Button>();
    lateButton.SetTransition(Engine::Button::Transition::ColourTint);
    lateButton.SetInteractable(false);
    // This frame runs with the button already disabled but no graphic to tint, so the image
    // arrives in the middle of a state.
    Frame();
    auto& lateImage = late.AddComponent<Engine::Image>();
    // The colour is set before the next frame, so it is the one to be taken as the base. Enabling
    // the button afterwards must bring it back and not the tinted colour.
    lateImage.SetColour(Engine::Colour::FromBytes(10, 20, 30));
    Frame();
    lateButton.SetInteractable(true);
    Frame();
    EXPECT_EQ(lateImage.colour(), Engine::Colour::FromBytes(10, 20, 30));
}

TEST_F(EventSystemTest, ABindingThatDestroysItsOwnButtonLeavesTheOthersSafe)
{
    Screen& screen = m_root.AddComponent<Screen>();
    GameObject& node = Box("Button", m_root, {0.25f, 0.25f}, {0.75f, 0.75f});
    Screen& local = node.AddComponent<Screen>();
    auto& button = node.AddComponent<Engine::Button>();
    screen.doomed = Engine::Handle<GameObject>(node);
    // The order of the three bindings is the test: the first destroys the node, the second targets
    // a component that dies with it, and the third targets the surviving screen and must still
    // run.
    ASSERT_EQ(button.AddClickBinding(screen, "DestroyDoomed"), Engine::BindError::None);
    ASSERT_EQ(button.AddClickBinding(local, "OnPress"), Engine::BindError::None);
    ASSERT_EQ(button.AddClickBinding(screen, "OnPress"), Engine::BindError::None);

    Engine::ConsoleCapture capture;
    // After this tap node, local and button refer to destroyed objects and must not be touched.
    Tap(At(0.5f, 0.5f));
    EXPECT_EQ(screen.calls, (std::vector<std::string>{"destroy", "press"}));
    // The one message is for the skipped binding to local. It still names the button, although the
    // button is gone by then.
    ASSERT_EQ(capture.Lines().size(), 1u);
    EXPECT_NE(capture.Lines()[0].text.find("'Button'"), std::string::npos);
    // One more frame lets the event system run on after the node it was pressing has disappeared.
    Frame();
}

TEST_F(EventSystemTest, SendClickReachesEveryClickReceiverOnTheNodeEvenOfANonInteractableButton)
{
    Screen& screen = m_root.AddComponent<Screen>();
    GameObject& node = Box("Back", m_root, {0.0f, 0.0f}, {0.1f, 0.1f});
    auto& button = node.AddComponent<Engine::Button>();
    ASSERT_EQ(button.AddClickBinding(screen, "OnPress"), Engine::BindError::None);
    button.SetInteractable(false);
    auto& relay = node.AddComponent<Engine::EventTrigger>();
    // InvokeClick runs the bindings without asking whether the button is interactable. The lambda
    // holds the button by reference, which works as both components live on the same node.
    relay.triggers().push_back({Engine::EventTriggerType::PointerClick,
                                {[&button](Engine::PointerEventData&) { button.InvokeClick(); }},
                                {}});
    node.AddComponent<Recorder>();

    EXPECT_TRUE(Engine::EventSystem::SendClick(node));
    // Exactly one "press": it comes through the trigger, while the button's own click handling
    // stays silent because it is not interactable. A second entry would mean that both had
    // delivered.
    EXPECT_EQ(screen.calls, (std::vector<std::string>{"press"}));
    EXPECT_EQ(Journal(), (std::vector<std::string>{"Back.click"}));
}

TEST_F(EventSystemTest, CanvasGroupsAndMasksDecideWhatThePointerReaches)
{
    GameObject& panel = Box("Panel", m_root, {0.0f, 0.0f}, {1.0f, 1.0f});
    GameObject& grouped = Box("Grouped", panel, {0.0f, 0.0f}, {0.5f, 1.0f}, false);
    auto& group = grouped.AddComponent<Engine::CanvasGroup>();
    GameObject& inGroup = Box("InGroup", grouped, {0.0f, 0.0f}, {1.0f, 1.0f});
    GameObject& masked = Box("Masked", panel, {0.5f, 0.25f}, {1.0f, 0.75f}, false);
    masked.AddComponent<Engine::RectMask>();
    // Reaches past the mask on every side.
    GameObject& spill = Box("Spill", masked, {-0.5f, -0.5f}, {1.5f, 1.5f});

    struct Case {
        const char* label;
        Vector2 point;
        GameObject* expected;
    };
    const std::vector<Case> cases = {
        {"inside a blocking group", At(0.25f, 0.5f), &inGroup},
        {"inside the mask", At(0.75f, 0.5f), &spill},
        {"outside the mask, inside the child's own rectangle", At(0.75f, 0.9f), &panel},
    };
    for (const Case& c : cases)
        EXPECT_EQ(m_system->Raycast(c.point), c.expected) << c.label;
    // The group sits on the parent, yet it takes InGroup out of the raycast as well.
    group.SetBlocksRaycasts(false);
    EXPECT_EQ(m_system->Raycast(At(0.25f, 0.5f)), &panel) << "a group that lets raycasts through";
    group.SetBlocksRaycasts(true);

    // A group that is not interactable keeps its buttons from clicking, though they are hit.
    Screen& screen = m_root.AddComponent<Screen>();
    auto& button = inGroup.AddComponent<Engine::Button>();
    ASSERT_EQ(button.AddClickBinding(screen, "OnPress"), Engine::BindError::None);
    group.SetInteractable(false);
    // The tap still lands on the button, as the group blocks raycasts again; it is the button that
    // refuses the click and shows itself as disabled.
    Tap(At(0.25f, 0.5f));
    EXPECT_TRUE(screen.calls.empty());
    EXPECT_EQ(button.state(), Engine::Button::State::Disabled);
    group.SetInteractable(true);
    Tap(At(0.25f, 0.5f));
    EXPECT_EQ(screen.calls, (std::vector<std::string>{"press"}));
}

} // namespace
