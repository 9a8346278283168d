/*
 * Drives Animator through its parameters, state changes, clip events, property tracks and
 * transitions between states. A test builds a controller graph, attaches it to an object, advances
 * time and reads back the state, the properties and the journal. The first group lets frames
 * advance the animator; the later ones disable it and call Update themselves, so each step has an
 * exact length. Handlers write into one journal shared by the tests, and refused calls are counted
 * as captured console lines.
 */
#include "engine/anim/Animator.h"

#include "../core/EngineTestSupport.h"

#include "engine/core/Console.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Writes every animation event it receives into the journal, with the state it came in.
class EventProbe : public Engine::Component {
    ENGINE_COMPONENT(EventProbe, "Tests.EventProbe")

public:
    // Events name their handler as text, so a method can be reached only under a name bound here.
    // A test relies on "Nobody" not being among them.
    static void BindMembers(Engine::TypeBinder<EventProbe>& binder)
    {
        binder.Method("Mark", &EventProbe::Mark);
        binder.Method("Say", &EventProbe::Say);
        binder.Method("Count", &EventProbe::Count);
        binder.Method("Jump", &EventProbe::Jump);
        binder.Method("Fail", &EventProbe::Fail);
    }

    void Mark() { EngineTests::Note("Mark"); }
    void Say(std::string text) { EngineTests::Note("Say:" + text); }
    void Count(int n) { EngineTests::Note("Count:" + std::to_string(n)); }
    // Changes the state while the events of the current one are still being fired.
    void Jump() { EngineTests::Note("Jump"); gameObject().GetComponent<Engine::Animator>()->Play("b"); }
    // Stands for a handler that breaks; the animator is expected to catch this and report it.
    void Fail() { throw std::runtime_error("broken handler"); }
};

// Fills the components from the first one on and leaves the others at their defaults. The list
// must not be longer than the key's value array, as the loop doesn't check.
Engine::Keyframe Key(float time, std::initializer_list<float> value, Engine::Ease ease = Engine::Ease::Linear)
{
    Engine::Keyframe key;
    key.time = time;
    std::size_t i = 0;
    for (float v : value)
        key.value[i++] = v;
    key.ease = ease;
    return key;
}

// An empty path means the animator's own object, and an empty component a property of the object
// or its transform, such as "active" or "localScale".
Engine::AnimationTrack Track(std::string path, std::string component, std::string property,
                             std::vector<Engine::Keyframe> keys)
{
    Engine::AnimationTrack track;
    track.path = std::move(path);
    track.component = std::move(component);
    track.property = std::move(property);
    track.keys = std::move(keys);
    return track;
}

// One clip with events at the given times (each a "Say" with its index).
std::shared_ptr<Engine::AnimationClip> EventClip(std::initializer_list<float> times, float length, bool loop)
{
    auto clip = std::make_shared<Engine::AnimationClip>("events");
    // Numbers the events in the order given, so "Say:1" in the journal is the second time in the
    // list.
    int index = 0;
    for (float t : times)
        clip->AddEvent({t, "Say", std::to_string(index++)});
    clip->SetLength(length);
    clip->SetLoop(loop);
    return clip;
}

class AnimatorTest : public EngineTests::EngineTest {
protected:
    // States without clips or transitions: nothing changes the state or uses up a trigger unless a
    // test does so itself.
    static std::shared_ptr<const Engine::AnimatorController> LetterGraph()
    {
        auto graph = std::make_shared<Engine::AnimatorController>();
        graph->AddState("cross_letter_idle");
        graph->AddState("cross_letter_setup");
        graph->AddState("cross_letter_selected");
        // The default is deliberately not the first state added, so starting in it shows that this
        // setting is followed.
        graph->SetDefaultState("cross_letter_setup");
        graph->AddTrigger("change");
        graph->AddBool("shown", true);
        graph->AddInt("count", 3);
        graph->AddFloat("speed", 1.5f);
        return graph;
    }

    Engine::GameObject& m_object = Engine::GameObject::Create("Letter0");
    // Must come after m_object, which it is added to.
    Engine::Animator& m_animator = m_object.AddComponent<Engine::Animator>(LetterGraph());
};

TEST_F(AnimatorTest, ATriggerStaysSetUntilConsumedOrReset)
{
    EXPECT_FALSE(m_animator.GetTrigger("change"));
    EXPECT_TRUE(m_animator.SetTrigger("change"));
    // Setting a trigger twice doesn't count up: one ConsumeTrigger below clears it and the next
    // finds nothing.
    EXPECT_TRUE(m_animator.SetTrigger("change"));
    Frame();
    // No transition tests the trigger, so neither a frame nor a long update clears it.
    m_animator.Update(5.0f);
    EXPECT_TRUE(m_animator.GetTrigger("change"));

    EXPECT_TRUE(m_animator.ConsumeTrigger("change"));
    EXPECT_FALSE(m_animator.GetTrigger("change"));
    EXPECT_FALSE(m_animator.ConsumeTrigger("change"));

    m_animator.SetTrigger("change");
    // Clears the trigger without using it, so the next consume reports false.
    EXPECT_TRUE(m_animator.ResetTrigger("change"));
    EXPECT_FALSE(m_animator.ConsumeTrigger("change"));

    // A disabled animator keeps what was set.
    m_animator.SetEnabled(false);
    m_animator.SetTrigger("change");
    m_animator.SetEnabled(true);
    EXPECT_TRUE(m_animator.GetTrigger("change"));
}

TEST_F(AnimatorTest, ParametersKeepTheirKindAndUnknownNamesChangeNothing)
{
    EXPECT_TRUE(m_animator.GetBool("shown"));
    EXPECT_EQ(m_animator.GetInteger("count"), 3);
    EXPECT_FLOAT_EQ(m_animator.GetFloat("speed"), 1.5f);
    EXPECT_TRUE(m_animator.SetBool("shown", false));
    EXPECT_TRUE(m_animator.SetInteger("count", 7));
    EXPECT_TRUE(m_animator.SetFloat("speed", 0.25f));

    // Begins after the valid calls, so the four lines counted below belong to the four refused
    // ones.
    Engine::ConsoleCapture capture;
    EXPECT_FALSE(m_animator.SetTrigger("chnage"));
    // "speed" exists but is a float; a wrong kind is refused just like an unknown name.
    EXPECT_FALSE(m_animator.SetInteger("speed", 2));
    EXPECT_FALSE(m_animator.SetTrigger("shown"));
    // A getter of the wrong kind also writes a line, and returns false although the count is 7.
    EXPECT_FALSE(m_animator.GetBool("count"));
    EXPECT_EQ(capture.Lines().size(), 4u);

    EXPECT_FALSE(m_animator.GetBool("shown"));
    EXPECT_EQ(m_animator.GetInteger("count"), 7);
    EXPECT_FLOAT_EQ(m_animator.GetFloat("speed"), 0.25f);
}

TEST_F(AnimatorTest, AZeroLengthCrossFadeTakesEffectAtOnceAndALongerOneWhenItEnds)
{
    EXPECT_EQ(m_animator.CurrentState(), "cross_letter_setup");
    // Moves the state time off zero, so the zero after the cross-fade shows that the new state
    // starts afresh.
    m_animator.Update(0.5f);
    EXPECT_TRUE(m_animator.CrossFade("cross_letter_selected", 0.0f));
    EXPECT_TRUE(m_animator.IsInState("cross_letter_selected"));
    EXPECT_FALSE(m_animator.IsInTransition());
    EXPECT_FLOAT_EQ(m_animator.StateTime(), 0.0f);

    EXPECT_TRUE(m_animator.CrossFade("cross_letter_idle", 0.2f));
    EXPECT_EQ(m_animator.NextState(), "cross_letter_idle");
    m_animator.Update(0.1f);
    EXPECT_TRUE(m_animator.IsInState("cross_letter_selected"));
    // 0.1 + 0.15 = 0.25 passes the fade's 0.2 and completes it. The new state has been running
    // since the fade began, so its time is 0.25 and not the 0.05 left over.
    m_animator.Update(0.15f);
    EXPECT_TRUE(m_animator.IsInState("cross_letter_idle"));
    EXPECT_FALSE(m_animator.IsInTransition());
    EXPECT_NEAR(m_animator.StateTime(), 0.25f, 1e-6f);

    Engine::ConsoleCapture capture;
    EXPECT_FALSE(m_animator.CrossFade("word_letter_setup", 0.0f));
    // An unknown state costs one console line and leaves the current state as it was.
    EXPECT_TRUE(m_animator.IsInState("cross_letter_idle"));
    EXPECT_EQ(capture.Lines().size(), 1u);
}

TEST_F(AnimatorTest, TheFrameAdvancesOnlyAnActiveEnabledAnimator)
{
    Frame(0.25);
    // The time is read back and not assumed to be 0.25, so the later checks compare with what the
    // frame really added.
    const float afterOne = m_animator.StateTime();
    EXPECT_GT(afterOne, 0.0f);

    m_animator.SetEnabled(false);
    Frame(0.25);
    EXPECT_FLOAT_EQ(m_animator.StateTime(), afterOne);
    // Disabling only stops the frame from advancing the animator; a direct Update still works. The
    // playback tests below depend on this.
    m_animator.Update(0.001f);
    EXPECT_FLOAT_EQ(m_animator.StateTime(), afterOne + 0.001f);

    m_animator.SetEnabled(true);
    Frame(0.25);
    EXPECT_GT(m_animator.StateTime(), afterOne + 0.001f);
}

TEST_F(AnimatorTest, DeactivatingTheObjectReturnsToDefaultsWhenReactivatedButDisablingDoesNot)
{
    m_animator.CrossFade("cross_letter_idle", 0.0f);
    m_animator.SetTrigger("change");
    m_animator.SetInteger("count", 9);

    // Disabling the component keeps state and parameters, whereas deactivating the whole object
    // below brings back the default state, clears the trigger and returns "count" to 3.
    m_animator.SetEnabled(false);
    m_animator.SetEnabled(true);
    EXPECT_TRUE(m_animator.IsInState("cross_letter_idle"));
    EXPECT_EQ(m_animator.GetInteger("count"), 9);

    m_object.SetActive(false);
    m_object.SetActive(true);
    EXPECT_TRUE(m_animator.IsInState("cross_letter_setup"));
    EXPECT_FALSE(m_animator.GetTrigger("change"));
    EXPECT_EQ(m_animator.GetInteger("count"), 3);
}

TEST_F(AnimatorTest, AGraphRefusesDuplicateNamesAndAnAnimatorWithoutOneRefusesEverything)
{
    Engine::ConsoleCapture capture;
    Engine::AnimatorController graph;
    EXPECT_TRUE(graph.AddState("a"));
    EXPECT_FALSE(graph.AddState("a"));
    EXPECT_TRUE(graph.AddTrigger("go"));
    // Parameters share one set of names whatever their kind, so a float can't be called "go"
    // beside the trigger.
    EXPECT_FALSE(graph.AddFloat("go"));
    EXPECT_FALSE(graph.SetDefaultState("b"));
    EXPECT_EQ(graph.states().size(), 1u);
    EXPECT_EQ(graph.parameters().size(), 1u);
    EXPECT_EQ(graph.parameters()[0].kind, Engine::AnimatorParameterKind::Trigger);

    Engine::Animator& bare = Engine::GameObject::Create("Bare").AddComponent<Engine::Animator>();
    EXPECT_FALSE(bare.SetTrigger("go"));
    EXPECT_FALSE(bare.CrossFade("a", 0.0f));
    EXPECT_EQ(bare.CurrentState(), "");
    // Three lines come from the graph (second "a", second "go", unknown default "b") and two from
    // the animator without a graph. Asking that one for its state gives "" and no line.
    EXPECT_EQ(capture.Lines().size(), 5u);
}

} // namespace

namespace {

// Root object with the animator and the event handlers, and a child "Panel" that carries the
// components the tracks write to.
class AnimatorPlaybackTest : public EngineTests::EngineTest {
protected:
    // The objects are created by the member initialisers below, which run before this body.
    AnimatorPlaybackTest()
    {
        m_panel.AddComponent<Engine::Image>();
        m_panel.AddComponent<Engine::RectTransform>();
        m_panel.AddComponent<Engine::CanvasGroup>();
        m_root.AddComponent<EventProbe>();
    }

    // Adds an animator that moves only when the test calls Update, and empties the journal
    // afterwards so that only later events are seen. A test that calls this repeatedly must
    // destroy the previous animator first, or both would sit on the same root.
    Engine::Animator& Play(std::shared_ptr<const Engine::AnimatorController> graph)
    {
        m_animator = &m_root.AddComponent<Engine::Animator>(std::move(graph));
        m_animator->SetEnabled(false);
        EngineTests::Journal().clear();
        return *m_animator;
    }

    float Alpha() const { return m_panel.GetComponent<Engine::Image>()->colour().a; }

    Engine::GameObject& m_root = Engine::GameObject::Create("Window");
    Engine::GameObject& m_panel = Engine::GameObject::Create("Panel", &m_root);
    // Not owned: the component belongs to m_root. Null until Play has been called.
    Engine::Animator* m_animator = nullptr;
};

TEST_F(AnimatorPlaybackTest, EventsFireOnceWhenTheirTimeIsCrossed)
{
    struct Case {
        const char* name;
        bool loop;
        std::vector<float> steps;
        std::vector<std::string> expected;
    };
    // Events at 0, 0.5 and 1 in a clip of length 1.
    const Case cases[] = {
        {"entry fires time 0 even with a zero step", false, {0.0f}, {"Say:0"}},
        {"a step ending on an event fires it", false, {0.5f}, {"Say:0", "Say:1"}},
        {"the next step does not fire it again", false, {0.5f, 0.25f}, {"Say:0", "Say:1"}},
        {"the end of a clip fires once", false, {0.75f, 0.25f, 0.5f, 1.0f}, {"Say:0", "Say:1", "Say:2"}},
        {"one long step fires all in order", false, {5.0f}, {"Say:0", "Say:1", "Say:2"}},
        {"a loop fires again on each pass", true, {0.5f, 0.5f, 0.5f},
         {"Say:0", "Say:1", "Say:2", "Say:0", "Say:1"}},
        {"a wrap inside a step fires the end and the start", true, {0.9f, 0.2f}, {"Say:0", "Say:1", "Say:2", "Say:0"}},
        {"a long step through a loop fires every pass", true, {2.25f},
         {"Say:0", "Say:1", "Say:2", "Say:0", "Say:1", "Say:2", "Say:0"}},
    };
    // A step fires the events after its start up to and including its end; time 0 is added when a
    // state is entered. So 0.5 then 0.25 fires "Say:1" once. In the loop, 0.9 + 0.2 runs to 1.1
    // and fires the end at 1 and then the start of the next pass. A step of 2.25 covers two full
    // passes and the beginning of a third.
    for (const Case& c : cases) {
        auto graph = std::make_shared<Engine::AnimatorController>();
        graph->AddState("a", EventClip({0.0f, 0.5f, 1.0f}, 1.0f, c.loop));
        Engine::Animator& animator = Play(graph);
        for (float step : c.steps)
            animator.Update(step);
        EXPECT_EQ(EngineTests::Journal(), c.expected) << c.name;
        // Removes the animator so that the next case starts with a single one on the root.
        Engine::DestroyImmediate(animator);
    }
}

TEST_F(AnimatorPlaybackTest, EventsCarryTheirArgumentAndSurviveAFailingOrMissingHandler)
{
    auto clip = std::make_shared<Engine::AnimationClip>("a");
    clip->AddEvent({0.1f, "Count", 7});
    // Has the same time as the event before it; events at equal times fire in the order they were
    // added.
    clip->AddEvent({0.1f, "Fail", {}});
    clip->AddEvent({0.2f, "Nobody", {}});
    clip->AddEvent({0.3f, "Mark", {}});
    auto graph = std::make_shared<Engine::AnimatorController>();
    graph->AddState("a", clip);
    Engine::Animator& animator = Play(graph);

    Engine::ConsoleCapture capture;
    animator.Update(0.5f);
    // The exception and the missing handler each cost one console line, and neither keeps the
    // later "Mark" from firing.
    EXPECT_EQ(EngineTests::Journal(), (std::vector<std::string>{"Count:7", "Mark"}));
    ASSERT_EQ(capture.Lines().size(), 2u);
    EXPECT_NE(capture.Lines()[0].text.find("broken handler"), std::string::npos);
    EXPECT_NE(capture.Lines()[1].text.find("Nobody"), std::string::npos);
}

TEST_F(AnimatorPlaybackTest, AHandlerThatChangesTheStateDropsTheRestOfTheOldStatesEvents)
{
    auto first = std::make_shared<Engine::AnimationClip>("a");
    first->AddEvent({0.0f, "Jump", {}});
    first->AddEvent({0.0f, "Mark", {}});
    auto graph = std::make_shared<Engine::AnimatorController>();
    graph->AddState("a", first);
    graph->AddState("b", EventClip({0.0f}, 1.0f, false));
    Engine::Animator& animator = Play(graph);
    // Both events are due at time 0, but "Jump" moves to state b, so "Mark" is dropped. The time-0
    // event of b doesn't fire within this update; it comes with the next one.
    animator.Update(0.1f);
    EXPECT_EQ(EngineTests::Journal(), (std::vector<std::string>{"Jump"}));
    EXPECT_TRUE(animator.IsInState("b"));
    animator.Update(0.1f);
    EXPECT_EQ(EngineTests::Journal(), (std::vector<std::string>{"Jump", "Say:0"}));
}

TEST_F(AnimatorPlaybackTest, TracksWritePropertiesBelowTheAnimator)
{
    auto clip = std::make_shared<Engine::AnimationClip>("show");
    clip->AddTrack(Track("Panel", "Engine.UI.Image", "alpha", {Key(0.0f, {0.0f}), Key(1.0f, {1.0f})}));
    clip->AddTrack(Track("Panel", "Engine.UI.RectTransform", "anchoredPosition",
                         {Key(0.0f, {0.0f, -100.0f}, Engine::Ease::EaseOut), Key(1.0f, {0.0f, 0.0f})}));
    // An on/off track: it stays at 0 until the key at 0.5. The panel is therefore inactive at
    // 0.25, and the other tracks must still write to it.
    clip->AddTrack(Track("Panel", "", "active", {Key(0.0f, {0.0f}), Key(0.5f, {1.0f})}));
    // A single key holds its value at all times. Both names are empty, so it scales the root
    // itself.
    clip->AddTrack(Track("", "", "localScale", {Key(0.0f, {2.0f, 2.0f, 1.0f})}));
    clip->AddTrack(Track("Panel", "Engine.UI.CanvasGroup", "alpha", {Key(0.0f, {1.0f}), Key(0.5f, {0.0f})}));
    // No such child exists; this track must be reported without stopping the others.
    clip->AddTrack(Track("Missing", "", "rotation", {Key(0.0f, {90.0f})}));
    auto graph = std::make_shared<Engine::AnimatorController>();
    graph->AddState("show", clip);
    Engine::ConsoleCapture capture;
    Engine::Animator& animator = Play(graph);

    animator.Update(0.25f);
    EXPECT_FLOAT_EQ(Alpha(), 0.25f);
    EXPECT_FALSE(m_panel.activeSelf());
    // EaseOut leaves (1 - u)^3 of the way: with u = 0.25 that is 0.75^3 = 0.42, so y is about
    // -42.2.
    EXPECT_NEAR(m_panel.GetComponent<Engine::RectTransform>()->anchoredPosition().y, -100.0f * 0.75f * 0.75f * 0.75f,
                1e-3f);
    EXPECT_EQ(m_root.transform().localScale, (Engine::Vector3{2.0f, 2.0f, 1.0f}));
    // This track ends at 0.5, so 0.25 is halfway from 1 down to 0.
    EXPECT_FLOAT_EQ(m_panel.GetComponent<Engine::CanvasGroup>()->alpha(), 0.5f);
    animator.Update(0.5f);
    EXPECT_TRUE(m_panel.activeSelf());
    // Reaches 1.75, past the last keys, where the alpha holds its final 1.
    animator.Update(1.0f);
    EXPECT_FLOAT_EQ(Alpha(), 1.0f);
    // The missing node is reported once, not every update.
    ASSERT_EQ(capture.Lines().size(), 1u);
    EXPECT_NE(capture.Lines()[0].text.find("Missing"), std::string::npos);
}

// Adds a ready-made graph and short builders for transitions and conditions.
class AnimatorGraphTest : public AnimatorPlaybackTest {
protected:
    // A clip with one linear track on the panel's alpha; equal ends give a constant.
    static std::shared_ptr<Engine::AnimationClip> Fade(float from, float to, float length = 1.0f)
    {
        auto clip = std::make_shared<Engine::AnimationClip>("fade");
        clip->AddTrack(Track("Panel", "Engine.UI.Image", "alpha", {Key(0.0f, {from}), Key(length, {to})}));
        return clip;
    }

    // Has states and parameters but no transitions, and is returned as non-const so that each test
    // adds its own. "idle" comes first and is the state an animator starts in when no default is
    // set.
    std::shared_ptr<Engine::AnimatorController> Graph()
    {
        auto graph = std::make_shared<Engine::AnimatorController>();
        graph->AddState("idle");
        graph->AddState("intro", Fade(0.0f, 1.0f));
        graph->AddState("chooser");
        graph->AddState("prompt", EventClip({0.0f}, 1.0f, false));
        graph->AddState("hidden", Fade(0.0f, 0.0f));
        graph->AddTrigger("go");
        graph->AddTrigger("to_upsell");
        graph->AddTrigger("to_prompt");
        graph->AddTrigger("back");
        graph->AddBool("on", false);
        graph->AddInt("panel", 0);
        graph->AddFloat("fraction", 0.0f);
        return graph;
    }

    // An empty from matches any state. By default there is no condition, no exit time and no fade,
    // so the change happens at once.
    static Engine::AnimatorTransition Edge(std::string from, std::string to,
                                           std::vector<Engine::AnimatorCondition> conditions = {},
                                           std::optional<float> exitTime = std::nullopt, float duration = 0.0f)
    {
        Engine::AnimatorTransition transition;
        transition.from = std::move(from);
        transition.to = std::move(to);
        transition.conditions = std::move(conditions);
        transition.exitTime = exitTime;
        transition.duration = duration;
        return transition;
    }

    // The threshold matters only for modes that compare numbers; If and IfNot test a bool or
    // trigger.
    static Engine::AnimatorCondition If(std::string parameter, Engine::ConditionMode mode = Engine::ConditionMode::If,
                                        float threshold = 0.0f)
    {
        return {std::move(parameter), mode, threshold};
    }
};

TEST_F(AnimatorGraphTest, ATriggerIsConsumedByTheTransitionItTakesAndChainsWithinOneUpdate)
{
    auto graph = Graph();
    ASSERT_TRUE(graph->AddTransition(Edge("idle", "chooser", {If("to_upsell")})));
    ASSERT_TRUE(graph->AddTransition(Edge("chooser", "prompt", {If("to_prompt")})));
    Engine::Animator& animator = Play(graph);

    animator.SetTrigger("to_prompt");
    animator.Update(0.1f);
    // "to_prompt" is tested only by the transition out of "chooser", which is not the current
    // state yet.
    EXPECT_TRUE(animator.IsInState("idle"));
    EXPECT_TRUE(animator.GetTrigger("to_prompt")) << "a trigger no transition tests stays set";

    animator.SetTrigger("to_upsell");
    animator.Update(0.1f);
    // One update goes from "idle" to "chooser" and on to "prompt", because the trigger set earlier
    // was still waiting. Each transition uses up only its own trigger.
    EXPECT_TRUE(animator.IsInState("prompt"));
    EXPECT_FALSE(animator.GetTrigger("to_upsell"));
    EXPECT_FALSE(animator.GetTrigger("to_prompt"));
    EXPECT_EQ(EngineTests::Journal(), (std::vector<std::string>{"Say:0"})) << "the entered state's time-0 events fire";
}

TEST_F(AnimatorGraphTest, ConditionsOnEachKindAndExitTimeGateATransition)
{
    struct Case {
        const char* name;
        Engine::AnimatorCondition condition;
        // A plain function pointer is enough because the lambdas below capture nothing.
        void (*set)(Engine::Animator&);
        bool leaves;
    };
    const Case cases[] = {
        {"bool true", If("on"), [](Engine::Animator& a) { a.SetBool("on", true); }, true},
        {"bool still false", If("on"), [](Engine::Animator&) {}, false},
        {"bool if not", If("on", Engine::ConditionMode::IfNot), [](Engine::Animator&) {}, true},
        {"int equals", If("panel", Engine::ConditionMode::Equals, 2), [](Engine::Animator& a) { a.SetInteger("panel", 2); }, true},
        {"int differs", If("panel", Engine::ConditionMode::Equals, 2), [](Engine::Animator& a) { a.SetInteger("panel", 1); }, false},
        {"int not equal", If("panel", Engine::ConditionMode::NotEqual, 0), [](Engine::Animator& a) { a.SetInteger("panel", 1); }, true},
        {"int greater", If("panel", Engine::ConditionMode::Greater, 1), [](Engine::Animator& a) { a.SetInteger("panel", 1); }, false},
        {"float less", If("fraction", Engine::ConditionMode::Less, 0.5f), [](Engine::Animator& a) { a.SetFloat("fraction", 0.25f); }, true},
        {"float greater", If("fraction", Engine::ConditionMode::Greater, 0.5f), [](Engine::Animator& a) { a.SetFloat("fraction", 0.5f); }, false},
    };
    // The comparisons are strict: 1 is not greater than 1, and 0.5 not greater than 0.5, so these
    // cases stay in "idle". Where the setter does nothing, the graph's default of false decides.
    for (const Case& c : cases) {
        auto graph = Graph();
        ASSERT_TRUE(graph->AddTransition(Edge("idle", "chooser", {c.condition}))) << c.name;
        Engine::Animator& animator = Play(graph);
        c.set(animator);
        animator.Update(0.1f);
        EXPECT_EQ(animator.IsInState("chooser"), c.leaves) << c.name;
        Engine::DestroyImmediate(animator);
    }

    // Exit time alone: the intro leaves when its clip has played through.
    auto graph = Graph();
    ASSERT_TRUE(graph->AddTransition(Edge("intro", "chooser", {}, 1.0f)));
    Engine::Animator& animator = Play(graph);
    // Needed because the graph starts in "idle", not in "intro".
    animator.Play("intro");
    animator.Update(0.6f);
    EXPECT_TRUE(animator.IsInState("intro"));
    // 0.6 + 0.4 reaches the end of the clip of length 1. The exit happens in this same update, but
    // only after the final pose has been written; "chooser" has no clip that could set the alpha
    // to 1.
    animator.Update(0.4f);
    EXPECT_TRUE(animator.IsInState("chooser"));
    EXPECT_FLOAT_EQ(Alpha(), 1.0f) << "the last pose of the intro was written";
}

TEST_F(AnimatorGraphTest, AnyStateTransitionsComeFirstAndNeverReenterTheirTarget)
{
    auto graph = Graph();
    ASSERT_TRUE(graph->AddTransition(Edge("idle", "intro", {If("go")})));
    // Added after the transition out of "idle", so it winning below shows that any-state
    // transitions come first whatever the order of adding.
    ASSERT_TRUE(graph->AddTransition(Edge("", "chooser", {If("back")})));
    Engine::Animator& animator = Play(graph);
    animator.SetTrigger("go");
    animator.SetTrigger("back");
    animator.Update(0.1f);
    EXPECT_TRUE(animator.IsInState("chooser"));
    // Only the transition that was taken uses up its trigger; "go" stays set although its
    // condition was met too.
    EXPECT_TRUE(animator.GetTrigger("go"));

    animator.SetTrigger("back");
    // The animator is already in "chooser", so the any-state transition into it is passed over and
    // "back" remains set.
    animator.Update(0.1f);
    EXPECT_TRUE(animator.IsInState("chooser"));
    EXPECT_TRUE(animator.GetTrigger("back")) << "a transition not taken leaves its trigger set";
}

TEST_F(AnimatorGraphTest, ACrossFadeBlendsTheTwoClipsAndEndsInTheTarget)
{
    auto graph = Graph();
    ASSERT_TRUE(graph->AddTransition(Edge("intro", "hidden", {If("go")}, std::nullopt, 0.5f)));
    Engine::Animator& animator = Play(graph);
    animator.Play("intro");
    animator.Update(0.5f);
    EXPECT_FLOAT_EQ(Alpha(), 0.5f);

    animator.SetTrigger("go");
    // A step of zero still tests the transitions. It starts the fade without moving time, so the
    // next two steps of 0.25 measure its 0.5 exactly.
    animator.Update(0.0f);
    EXPECT_EQ(animator.NextState(), "hidden");
    animator.Update(0.25f);
    // Intro at 0.75 blended halfway towards hidden's 0.
    EXPECT_NEAR(Alpha(), 0.375f, 1e-5f);
    // The source remains the current state until the fade is over; the target is visible only
    // through NextState.
    EXPECT_TRUE(animator.IsInState("intro"));
    // Completes the fade at 0.5, leaving only the target's constant 0.
    animator.Update(0.25f);
    EXPECT_TRUE(animator.IsInState("hidden"));
    EXPECT_FALSE(animator.IsInTransition());
    EXPECT_FLOAT_EQ(Alpha(), 0.0f);
}

TEST_F(AnimatorGraphTest, ReactivationRestoresTheDefaultStateParametersAndPose)
{
    auto graph = Graph();
    graph->SetDefaultState("intro");
    ASSERT_TRUE(graph->AddTransition(Edge("intro", "prompt", {If("go")})));
    Engine::Animator& animator = Play(graph);
    // Play leaves the animator disabled; here it is to be reset as an enabled one.
    animator.SetEnabled(true);
    animator.Update(0.5f);
    animator.SetTrigger("go");
    animator.SetInteger("panel", 4);
    // Moves to "prompt", which has no alpha track, so the panel keeps the alpha that the intro
    // gave it.
    animator.Update(0.1f);
    ASSERT_TRUE(animator.IsInState("prompt"));

    m_root.SetActive(false);
    m_root.SetActive(true);
    EXPECT_TRUE(animator.IsInState("intro"));
    EXPECT_EQ(animator.GetInteger("panel"), 0);
    // A step of zero writes the pose at the intro's start, which takes the alpha back to 0.
    animator.Update(0.0f);
    EXPECT_FLOAT_EQ(Alpha(), 0.0f);
}

} // namespace
