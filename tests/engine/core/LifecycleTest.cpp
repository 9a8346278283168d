/*
 * Checks the order in which the runtime calls component hooks, from creation through frames to
 * teardown. Probes write each hook to the shared journal, a virtual clock makes every frame's
 * length exact, and the tests compare the entries after each step. Execution order decides first
 * and position in the scene breaks ties. The remaining tests cover notifications queued for the
 * next frame, exceptions in hooks and subscribers, changes made in the middle of a pass, and time
 * scaling.
 */
#include "EngineTestSupport.h"

#include "engine/core/Console.h"
#include "engine/core/SceneBatch.h"

#include <gmock/gmock.h>

#include <functional>
#include <stdexcept>
#include <thread>
#include <utility>

namespace EngineTests {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

class Thrower : public Engine::Component {
    ENGINE_COMPONENT(Thrower, "Tests.Thrower")

protected:
    void Update() override { throw std::runtime_error("boom"); }
};

using LifecycleTest = EngineTest;

TEST_F(LifecycleTest, BatchRunsCreationInExecutionOrderAfterEverythingExists)
{
    {
        // Creation hooks are held back until this batch leaves scope, then run sorted by execution
        // order.
        Engine::SceneBatch batch;
        Engine::GameObject::Create("a").AddComponent<Probe>();
        Engine::GameObject::Create("b").AddComponent<OrderedProbe<-31998>>();
        Engine::GameObject::Create("c").AddComponent<OrderedProbe<-32000>>();
        Engine::GameObject::Create("d").AddComponent<OrderedProbe<-31999>>();
        Engine::GameObject::Create("e").AddComponent<Probe>();
        EXPECT_THAT(Journal(), IsEmpty());
        // Queries already see the objects although no hook has run. Only "a" and "e" count,
        // because each OrderedProbe order is a separate type.
        EXPECT_EQ(Engine::GameObject::FindObjectsOfType<Probe>().size(), 2u);
    }
    // The orders are -32000, -31999, -31998, 0 and 0; the tie between "a" and "e" keeps creation
    // order.
    EXPECT_THAT(Entries("Awake"), ElementsAre("c.Awake", "d.Awake", "b.Awake", "a.Awake", "e.Awake"));
    // Each creation is followed by its enable, before the next creation.
    EXPECT_EQ(Journal()[1], "c.OnEnable");
}

TEST_F(LifecycleTest, StartPrecedesFirstUpdateAndHooksFollowExecutionOrder)
{
    Engine::Time::SetFixedDeltaTime(10.0f);  // keep fixed steps out of this journal
    Engine::GameObject::Create("late").AddComponent<OrderedProbe<5>>();
    Engine::GameObject::Create("early").AddComponent<OrderedProbe<-5>>();
    // Without a batch each component is created as soon as it is added, so execution order has no
    // say here.
    EXPECT_THAT(Journal(), ElementsAre("late.Awake", "late.OnEnable", "early.Awake", "early.OnEnable"));
    Journal().clear();

    Frame();
    // Every hook is a full pass over all components: both Starts finish before the first Update.
    EXPECT_THAT(Journal(), ElementsAre("early.Start", "late.Start", "early.Update", "late.Update", "early.LateUpdate",
                                       "late.LateUpdate"));
    Journal().clear();
    Frame();
    EXPECT_THAT(Journal(), ElementsAre("early.Update", "late.Update", "early.LateUpdate", "late.LateUpdate"));
}

TEST_F(LifecycleTest, FixedStepsFollowScaledTime)
{
    Engine::GameObject::Create("p").AddComponent<Probe>();
    // Zero elapsed time starts the probe without adding anything to the fixed-step time.
    Frame(0.0);  // Start
    Journal().clear();
    Engine::Time::SetFixedDeltaTime(0.125f);
    // 0.25 / 0.125 gives exactly 2 steps, and both values are exact in binary, so rounding cannot
    // drop one.
    Frame(0.25);
    EXPECT_EQ(Entries("FixedUpdate").size(), 2u);
    // Scaled time stands still, so the next 0.25 seconds add no fixed step.
    Engine::Time::SetTimeScale(0.0f);
    Journal().clear();
    Frame(0.25);
    EXPECT_THAT(Entries("FixedUpdate"), IsEmpty());
}

TEST_F(LifecycleTest, ExceptionInUpdateIsLoggedAndTheFrameGoesOn)
{
    Engine::ConsoleCapture console;
    Engine::GameObject::Create("Bad").AddComponent<Thrower>();
    Engine::GameObject::Create("good").AddComponent<Probe>();
    Frame();
    Frame();
    EXPECT_EQ(Entries("good.Update").size(), 2u);
    EXPECT_EQ(Entries("good.LateUpdate").size(), 2u);
    // One entry per frame: a component that throws stays enabled and is called again in the next
    // frame.
    ASSERT_EQ(console.Lines().size(), 2u);
    EXPECT_EQ(console.Lines()[0].severity, Engine::ConsoleSeverity::Error);
    // The message names the component without its "Tests." prefix, then the hook, the object and
    // the exception's text.
    EXPECT_EQ(console.Lines()[0].text, "Exception in Thrower.Update on 'Bad': boom");
}

TEST_F(LifecycleTest, InactiveObjectsCreateOnActivationAndDisabledComponentsSkipUpdates)
{
    Engine::GameObject& object = Engine::GameObject::Create("p");
    object.SetActive(false);
    Probe& probe = object.AddComponent<Probe>();
    Frame();
    EXPECT_THAT(Journal(), IsEmpty());

    // Activation brings Awake and OnEnable at once, while Start waits for the next frame.
    object.SetActive(true);
    EXPECT_THAT(Journal(), ElementsAre("p.Awake", "p.OnEnable"));
    Journal().clear();
    Frame();
    EXPECT_THAT(Journal(), ElementsAre("p.Start", "p.Update", "p.LateUpdate"));

    Journal().clear();
    // OnDisable runs here. Deactivating the object afterwards adds no second one, because the
    // component is already disabled.
    probe.SetEnabled(false);
    Frame();
    object.SetActive(false);
    probe.SetEnabled(true);  // no enable while the object is inactive
    EXPECT_THAT(Journal(), ElementsAre("p.OnDisable"));
    Journal().clear();
    // Only OnEnable follows, since Awake runs once in a component's life.
    object.SetActive(true);
    EXPECT_THAT(Journal(), ElementsAre("p.OnEnable"));
}

TEST_F(LifecycleTest, ParentDeactivationReachesChildrenButKeepsTheirOwnFlag)
{
    Engine::GameObject& parent = Engine::GameObject::Create("parent");
    Engine::GameObject& child = Engine::GameObject::Create("child", &parent);
    child.AddComponent<Probe>();
    Journal().clear();
    parent.SetActive(false);
    // The child's own flag stays set; only its effective state follows the parent.
    EXPECT_TRUE(child.activeSelf());
    EXPECT_FALSE(child.ActiveInHierarchy());
    EXPECT_THAT(Journal(), ElementsAre("child.OnDisable"));
}

TEST_F(LifecycleTest, NotificationsArriveAtFrameStartInQueueOrderBeforeInputIsSampled)
{
    // Long enough that no fixed step falls into the journal of these short frames.
    Engine::Time::SetFixedDeltaTime(10.0f);
    Engine::GameObject::Create("late").AddComponent<OrderedProbe<1>>();
    Engine::GameObject::Create("early").AddComponent<OrderedProbe<-1>>();
    Frame();
    Journal().clear();
    m_runtime->PauseEvent().Add([](bool paused) { Note(std::string("event.Pause:") + (paused ? "1" : "0")); });
    m_runtime->FocusEvent().Add([](bool focused) { Note(std::string("event.Focus:") + (focused ? "1" : "0")); });
    m_runtime->QuitEvent().Add([] { Note("event.Quit"); });
    // Sampling input may itself queue (a window event turning into a pause): that arrives
    // in the same frame, after the sampling.
    bool first = true;
    m_runtime->AddFrameStartHandler([this, &first] {
        Note("frameStart");
        // The exchange makes the handler post on its first call only, so later frames would not
        // queue the entry again.
        if (std::exchange(first, false))
            m_runtime->Post([] { Note("posted while sampling"); });
    });

    m_runtime->NotifyPause(true);
    // Posting works from another thread. Joining before the next notification fixes the place of
    // "post" between pause and focus.
    std::thread poster([this] { m_runtime->Post([] { Note("post"); }); });
    poster.join();
    m_runtime->NotifyFocus(false);
    m_runtime->NotifyQuit();
    // Notifying only queues; nothing is delivered until a frame runs.
    EXPECT_THAT(Journal(), IsEmpty());

    Frame();
    // For each notification the components hear it first, in execution order, and then the event's
    // subscribers.
    const std::vector<std::string> expected = {
        "early.Pause:1", "late.Pause:1", "event.Pause:1", "post",       "early.Focus:0",
        "late.Focus:0",  "event.Focus:0", "early.Quit",   "late.Quit",  "event.Quit",
        "frameStart",    "posted while sampling",          "early.Update"};
    // The comparison below reads 13 entries, so a shorter journal must stop the test here. Later
    // entries of the frame, such as "late.Update", are left out of it.
    ASSERT_GE(Journal().size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(Journal().begin(), Journal().begin() + 13), expected);
}

TEST_F(LifecycleTest, EachApplicationSubscriberIsGuardedOnItsOwn)
{
    Engine::ConsoleCapture console;
    // The throwing subscriber is added first on each event. A plain Event::Raise would stop there,
    // but the runtime must log the exception and still reach the second one.
    m_runtime->PauseEvent().Add([](bool) { throw std::runtime_error("pause failed"); });
    m_runtime->PauseEvent().Add([](bool) { Note("pause heard"); });
    m_runtime->FocusEvent().Add([](bool) { throw std::runtime_error("focus failed"); });
    m_runtime->FocusEvent().Add([](bool) { Note("focus heard"); });
    m_runtime->QuitEvent().Add([] { throw std::runtime_error("quit failed"); });
    m_runtime->QuitEvent().Add([] { Note("quit heard"); });
    m_runtime->NotifyPause(true);
    m_runtime->NotifyFocus(false);
    m_runtime->NotifyQuit();
    Frame();
    EXPECT_THAT(Journal(), ElementsAre("pause heard", "focus heard", "quit heard"));
    EXPECT_THAT(console.Texts(), ElementsAre("Exception in Runtime.PauseEvent: pause failed",
                                             "Exception in Runtime.FocusEvent: focus failed",
                                             "Exception in Runtime.QuitEvent: quit failed"));
}

TEST_F(LifecycleTest, ActivationHooksFollowExecutionOrder)
{
    Engine::GameObject& parent = Engine::GameObject::Create("parent");
    parent.AddComponent<OrderedProbe<5>>();
    Engine::GameObject& child = Engine::GameObject::Create("child", &parent);
    child.AddComponent<Probe>();
    // The deepest object has the lowest order, so sorting by depth from the parent down would give
    // the opposite result.
    Engine::GameObject::Create("grandchild", &child).AddComponent<OrderedProbe<-5>>();
    Journal().clear();

    // The whole subtree is sorted by execution order, -5, 0, 5, and disabling uses the same
    // direction as enabling.
    parent.SetActive(false);
    EXPECT_THAT(Journal(), ElementsAre("grandchild.OnDisable", "child.OnDisable", "parent.OnDisable"));
    Journal().clear();
    parent.SetActive(true);
    EXPECT_THAT(Journal(), ElementsAre("grandchild.OnEnable", "child.OnEnable", "parent.OnEnable"));
}

TEST_F(LifecycleTest, UpdateOrderFollowsEveryChangeToTheScene)
{
    Engine::Time::SetFixedDeltaTime(10.0f);
    Engine::GameObject& a = Engine::GameObject::Create("a");
    a.AddComponent<Probe>();
    Engine::GameObject& b = Engine::GameObject::Create("b");
    Probe& bProbe = b.AddComponent<Probe>();
    Engine::GameObject& c = Engine::GameObject::Create("c");
    Probe& cProbe = c.AddComponent<Probe>();
    // Runs one frame and returns only its Update entries. The leading dot in the filter keeps out
    // ".LateUpdate" and ".FixedUpdate".
    const auto updates = [this] {
        Journal().clear();
        Frame();
        return Entries(".Update");
    };
    EXPECT_THAT(updates(), ElementsAre("a.Update", "b.Update", "c.Update"));
    // Equal orders follow the hierarchy depth first, so "c" moves up to stand right after its new
    // parent "a".
    c.SetParent(&a);
    EXPECT_THAT(updates(), ElementsAre("a.Update", "c.Update", "b.Update"));
    b.SetActive(false);
    EXPECT_THAT(updates(), ElementsAre("a.Update", "c.Update"));
    b.SetActive(true);
    // The persistent root comes after the loaded scene's roots.
    Engine::GameObject::DontDestroyOnLoad(a);
    EXPECT_THAT(updates(), ElementsAre("b.Update", "a.Update", "c.Update"));
    // The newest object runs first, because execution order outranks position in the scene.
    Engine::GameObject::Create("d").AddComponent<OrderedProbe<-1>>();
    EXPECT_THAT(updates(), ElementsAre("d.Update", "b.Update", "a.Update", "c.Update"));
    // Disabling and destroying both take the component out of the next pass, though "b" and "c"
    // themselves remain.
    bProbe.SetEnabled(false);
    Engine::Destroy(cProbe);
    EXPECT_THAT(updates(), ElementsAre("d.Update", "a.Update"));
    // The component returns to its place in the hierarchy, ahead of the persistent "a", not to the
    // end.
    bProbe.SetEnabled(true);
    EXPECT_THAT(updates(), ElementsAre("d.Update", "b.Update", "a.Update"));
}

class Scripted : public Engine::Component {
    ENGINE_COMPONENT(Scripted, "Tests.Scripted")

public:
    // Runs before the probes at order 0, so the script can change them before their own Update is
    // reached.
    static constexpr int c_executionOrder = -1;
    std::function<void()> onUpdate;

protected:
    void Update() override
    {
        // The callback is cleared before it is called, so it runs once and may install a successor
        // without losing it.
        if (onUpdate)
            std::exchange(onUpdate, nullptr)();
    }
};

TEST_F(LifecycleTest, ChangesMadeDuringUpdateTakeEffectSafely)
{
    Engine::Time::SetFixedDeltaTime(10.0f);
    Scripted& script = Engine::GameObject::Create("script").AddComponent<Scripted>();
    Engine::GameObject& victim = Engine::GameObject::Create("victim");
    victim.AddComponent<Probe>();
    Engine::GameObject& sleeper = Engine::GameObject::Create("sleeper");
    sleeper.AddComponent<Probe>();
    // Starts both probes first, so a missing Update later comes from the script and not from a
    // pending Start.
    Frame();
    sleeper.SetActive(false);
    Journal().clear();

    // All three changes happen inside a running Update pass: the victim is freed, "born" is
    // created and the sleeper is woken.
    script.onUpdate = [&] {
        Engine::DestroyImmediate(victim);
        Engine::GameObject::Create("born").AddComponent<Probe>();
        sleeper.SetActive(true);
    };
    Frame();
    // The pass that was running keeps its list: the woken object waits for the next
    // hook, the new component for its Start.
    EXPECT_THAT(Journal(), ElementsAre("victim.OnDisable", "victim.OnDestroy", "born.Awake", "born.OnEnable",
                                       "sleeper.OnEnable", "sleeper.LateUpdate"));
    Journal().clear();
    // "born" now gets its Start. The sleeper was created earlier and so comes before it in both
    // update passes.
    Frame();
    EXPECT_THAT(Journal(),
                ElementsAre("born.Start", "sleeper.Update", "born.Update", "sleeper.LateUpdate", "born.LateUpdate"));
}

TEST_F(LifecycleTest, PlayingStateAndTeardown)
{
    EXPECT_TRUE(Engine::Runtime::IsPlaying());
    m_runtime->SetPlaying(false);
    EXPECT_FALSE(Engine::Runtime::IsPlaying());
    Engine::GameObject::Create("p").AddComponent<Probe>();
    Journal().clear();
    // Destroying the runtime tears down its remaining objects with their hooks, even while not
    // playing. No frame can be run after this.
    m_runtime.reset();
    EXPECT_FALSE(Engine::Runtime::IsPlaying());
    EXPECT_THAT(Journal(), ElementsAre("p.OnDisable", "p.OnDestroy"));
    // Objects need a live runtime, so creating one now throws.
    EXPECT_THROW(Engine::GameObject::Create("none"), std::logic_error);
}

TEST_F(LifecycleTest, TimeFollowsTheClockAndScale)
{
    Frame(0.5);
    EXPECT_EQ(Engine::Time::frameCount(), 1);
    EXPECT_FLOAT_EQ(Engine::Time::deltaTime(), 0.5f);
    Engine::Time::SetTimeScale(0.5f);
    // Scaled time grows by 0.5 * 0.5 = 0.25 to 0.75, while unscaled time grows by the full 0.5 to
    // 1.0.
    Frame(0.5);
    EXPECT_FLOAT_EQ(Engine::Time::deltaTime(), 0.25f);
    EXPECT_FLOAT_EQ(Engine::Time::unscaledDeltaTime(), 0.5f);
    EXPECT_DOUBLE_EQ(Engine::Time::time(), 0.75);
    EXPECT_DOUBLE_EQ(Engine::Time::unscaledTime(), 1.0);
    // The clock moves without a frame, so only the real-time reading sees it: 1.0 + 0.25 = 1.25.
    m_clock->Advance(0.25);
    EXPECT_DOUBLE_EQ(Engine::Time::realtimeSinceStartup(), 1.25);
}

} // namespace
} // namespace EngineTests
