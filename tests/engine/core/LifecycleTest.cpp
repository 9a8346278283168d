#include "EngineTestSupport.h"

#include "engine/core/Console.h"
#include "engine/core/SceneBatch.h"

#include <gmock/gmock.h>

#include <stdexcept>
#include <thread>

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
        Engine::SceneBatch batch;
        Engine::GameObject::Create("a").AddComponent<Probe>();
        Engine::GameObject::Create("b").AddComponent<OrderedProbe<-31998>>();
        Engine::GameObject::Create("c").AddComponent<OrderedProbe<-32000>>();
        Engine::GameObject::Create("d").AddComponent<OrderedProbe<-31999>>();
        Engine::GameObject::Create("e").AddComponent<Probe>();
        EXPECT_THAT(Journal(), IsEmpty());
        EXPECT_EQ(Engine::GameObject::FindObjectsOfType<Probe>().size(), 2u);
    }
    EXPECT_THAT(Entries("Awake"), ElementsAre("c.Awake", "d.Awake", "b.Awake", "a.Awake", "e.Awake"));
    // Each creation is followed by its enable, before the next creation.
    EXPECT_EQ(Journal()[1], "c.OnEnable");
}

TEST_F(LifecycleTest, StartPrecedesFirstUpdateAndHooksFollowExecutionOrder)
{
    Engine::Time::SetFixedDeltaTime(10.0f);  // keep fixed steps out of this journal
    Engine::GameObject::Create("late").AddComponent<OrderedProbe<5>>();
    Engine::GameObject::Create("early").AddComponent<OrderedProbe<-5>>();
    EXPECT_THAT(Journal(), ElementsAre("late.Awake", "late.OnEnable", "early.Awake", "early.OnEnable"));
    Journal().clear();

    Frame();
    EXPECT_THAT(Journal(), ElementsAre("early.Start", "late.Start", "early.Update", "late.Update", "early.LateUpdate",
                                       "late.LateUpdate"));
    Journal().clear();
    Frame();
    EXPECT_THAT(Journal(), ElementsAre("early.Update", "late.Update", "early.LateUpdate", "late.LateUpdate"));
}

TEST_F(LifecycleTest, FixedStepsFollowScaledTime)
{
    Engine::GameObject::Create("p").AddComponent<Probe>();
    Frame(0.0);  // Start
    Journal().clear();
    Engine::Time::SetFixedDeltaTime(0.125f);
    Frame(0.25);
    EXPECT_EQ(Entries("FixedUpdate").size(), 2u);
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
    ASSERT_EQ(console.Lines().size(), 2u);
    EXPECT_EQ(console.Lines()[0].severity, Engine::ConsoleSeverity::Error);
    EXPECT_EQ(console.Lines()[0].text, "Exception in Thrower.Update on 'Bad': boom");
}

TEST_F(LifecycleTest, InactiveObjectsCreateOnActivationAndDisabledComponentsSkipUpdates)
{
    Engine::GameObject& object = Engine::GameObject::Create("p");
    object.SetActive(false);
    Probe& probe = object.AddComponent<Probe>();
    Frame();
    EXPECT_THAT(Journal(), IsEmpty());

    object.SetActive(true);
    EXPECT_THAT(Journal(), ElementsAre("p.Awake", "p.OnEnable"));
    Journal().clear();
    Frame();
    EXPECT_THAT(Journal(), ElementsAre("p.Start", "p.Update", "p.LateUpdate"));

    Journal().clear();
    probe.SetEnabled(false);
    Frame();
    object.SetActive(false);
    probe.SetEnabled(true);  // no enable while the object is inactive
    EXPECT_THAT(Journal(), ElementsAre("p.OnDisable"));
    Journal().clear();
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
    EXPECT_TRUE(child.activeSelf());
    EXPECT_FALSE(child.ActiveInHierarchy());
    EXPECT_THAT(Journal(), ElementsAre("child.OnDisable"));
}

TEST_F(LifecycleTest, NotificationsArriveAtFrameStartInQueueOrder)
{
    Engine::Time::SetFixedDeltaTime(10.0f);
    Engine::GameObject::Create("late").AddComponent<OrderedProbe<1>>();
    Engine::GameObject::Create("early").AddComponent<OrderedProbe<-1>>();
    Frame();
    Journal().clear();
    m_runtime->PauseEvent().Add([](bool paused) { Note(std::string("event.Pause:") + (paused ? "1" : "0")); });
    m_runtime->FocusEvent().Add([](bool focused) { Note(std::string("event.Focus:") + (focused ? "1" : "0")); });
    m_runtime->QuitEvent().Add([] { Note("event.Quit"); });
    m_runtime->AddFrameStartHandler([] { Note("frameStart"); });

    m_runtime->NotifyPause(true);
    std::thread poster([this] { m_runtime->Post([] { Note("post"); }); });
    poster.join();
    m_runtime->NotifyFocus(false);
    m_runtime->NotifyQuit();
    EXPECT_THAT(Journal(), IsEmpty());

    Frame();
    const std::vector<std::string> expected = {
        "frameStart",    "early.Pause:1", "late.Pause:1", "event.Pause:1", "post",       "early.Focus:0",
        "late.Focus:0",  "event.Focus:0", "early.Quit",   "late.Quit",     "event.Quit", "early.Update"};
    ASSERT_GE(Journal().size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(Journal().begin(), Journal().begin() + 12), expected);
}

TEST_F(LifecycleTest, PlayingStateAndTeardown)
{
    EXPECT_TRUE(Engine::Runtime::IsPlaying());
    m_runtime->SetPlaying(false);
    EXPECT_FALSE(Engine::Runtime::IsPlaying());
    Engine::GameObject::Create("p").AddComponent<Probe>();
    Journal().clear();
    m_runtime.reset();
    EXPECT_FALSE(Engine::Runtime::IsPlaying());
    EXPECT_THAT(Journal(), ElementsAre("p.OnDisable", "p.OnDestroy"));
    EXPECT_THROW(Engine::GameObject::Create("none"), std::logic_error);
}

TEST_F(LifecycleTest, TimeFollowsTheClockAndScale)
{
    Frame(0.5);
    EXPECT_EQ(Engine::Time::frameCount(), 1);
    EXPECT_FLOAT_EQ(Engine::Time::deltaTime(), 0.5f);
    Engine::Time::SetTimeScale(0.5f);
    Frame(0.5);
    EXPECT_FLOAT_EQ(Engine::Time::deltaTime(), 0.25f);
    EXPECT_FLOAT_EQ(Engine::Time::unscaledDeltaTime(), 0.5f);
    EXPECT_DOUBLE_EQ(Engine::Time::time(), 0.75);
    EXPECT_DOUBLE_EQ(Engine::Time::unscaledTime(), 1.0);
    m_clock->Advance(0.25);
    EXPECT_DOUBLE_EQ(Engine::Time::realtimeSinceStartup(), 1.25);
}

} // namespace
} // namespace EngineTests
