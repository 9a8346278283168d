/*
 * Runs coroutines on a host component and checks in which frame a wait resumes, how a nested task
 * hands its end or its exception to the outer one, and what ends a task early. The coroutines
 * report through the shared journal, often with the frame number. A Scope inside a coroutine notes
 * its own destruction, which shows when the coroutine's frame is freed. A started task runs at
 * once up to its first wait and then moves on as Frame steps the runtime.
 */
#include "EngineTestSupport.h"

#include "engine/core/Console.h"
#include "engine/core/Task.h"

#include <gmock/gmock.h>

#include <functional>
#include <optional>
#include <stdexcept>

namespace EngineTests {
namespace {

using ::testing::ElementsAre;

class Host : public Engine::Component {
    ENGINE_COMPONENT(Host, "Tests.Host")

public:
    // Gives a test a place to act in the middle of a frame, before LateUpdate of the same frame.
    std::function<void()> onUpdate;

protected:
    void Update() override
    {
        if (onUpdate)
            onUpdate();
    }
    void LateUpdate() override { Note("LateUpdate"); }
};

// Notes its release when the scope it lives in ends, however it ends.
struct Scope {
    ~Scope() { Note("released"); }
};

// Takes a function that makes the wait, not the wait itself, so the wait begins when the coroutine
// runs. The parameter lives in the coroutine's frame and so stays valid until the task ends.
Engine::Task WaitThenNote(std::function<Engine::WaitAwaiter()> wait)
{
    co_await wait();
    Note("resumed@" + std::to_string(Engine::Time::frameCount()));
}

// Cannot end by itself, so a "released" entry proves that its frame was destroyed from outside
// while suspended.
Engine::Task Forever()
{
    Scope scope;
    while (true)
        co_await Engine::NextFrame();
}

// Needs two frames to finish. Its last note comes before the release, since the scope ends after
// the body.
Engine::Task Inner()
{
    Scope scope;
    co_await Engine::NextFrame();
    co_await Engine::NextFrame();
    Note("inner done@" + std::to_string(Engine::Time::frameCount()));
}

Engine::Task Outer()
{
    co_await Inner();
    Note("outer@" + std::to_string(Engine::Time::frameCount()));
}

// The wait moves the exception into a later frame, so it is thrown while the runtime resumes the
// task and not inside StartCoroutine.
Engine::Task Failing()
{
    co_await Engine::NextFrame();
    throw std::runtime_error("inner failed");
}

Engine::Task Catching()
{
    try {
        co_await Failing();
    } catch (const std::runtime_error& error) {
        Note(std::string("caught ") + error.what());
    }
}

class TaskTest : public EngineTest {
protected:
    // Created after the EngineTest part of the fixture and before the test body. It belongs to the
    // runtime that the fixture starts with.
    Host& host = Engine::GameObject::Create("host").AddComponent<Host>();
};

struct WaitCase {
    const char* name;
    std::function<Engine::WaitAwaiter()> wait;
    float timeScale;
    std::optional<int> resumedAt;  // frame of resumption with 0.25 s frames, none within 12 frames
};

TEST_F(TaskTest, WaitsResumeOnTheRightFrame)
{
    int flagFrame = 3;
    // With frames of 0.25 s, a wait of 1.0 s takes 4 frames. At half speed a frame adds 0.125 s,
    // which makes 8, and at scale 0 the scaled time stands still while the real-time wait still
    // ends after 4. A condition that is already true costs one frame all the same.
    const WaitCase cases[] = {
        {"next frame", [] { return Engine::NextFrame(); }, 1.0f, 1},
        {"scaled seconds", [] { return Engine::WaitForSeconds(1.0); }, 1.0f, 4},
        {"scaled seconds at half speed", [] { return Engine::WaitForSeconds(1.0); }, 0.5f, 8},
        {"scaled seconds at scale 0", [] { return Engine::WaitForSeconds(1.0); }, 0.0f, std::nullopt},
        {"real seconds at scale 0", [] { return Engine::WaitForSecondsRealtime(1.0); }, 0.0f, 4},
        {"until", [&] { return Engine::WaitUntil([&] { return Engine::Time::frameCount() >= flagFrame; }); }, 1.0f, 3},
        {"until true at once waits a frame", [] { return Engine::WaitUntil([] { return true; }); }, 1.0f, 1},
    };
    for (const WaitCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh runtime and clock let each case count its frames from the start. The old runtime
        // goes before its successor is made. The fixture's host went with it, so this loop uses
        // its own owner.
        m_runtime = nullptr;
        m_clock = std::make_shared<Engine::VirtualClock>();
        m_runtime = std::make_unique<Engine::Runtime>(m_clock);
        Engine::Time::SetTimeScale(c.timeScale);
        Journal().clear();
        Host& owner = Engine::GameObject::Create("host").AddComponent<Host>();
        owner.StartCoroutine(WaitThenNote(c.wait));
        // Twelve frames reach past the latest expected resumption, frame 8, so a case without a
        // result has really been waited for.
        for (int frame = 0; frame < 12; ++frame)
            Frame(0.25);
        const auto resumed = Entries("resumed@");
        if (c.resumedAt)
            EXPECT_THAT(resumed, ElementsAre("resumed@" + std::to_string(*c.resumedAt)));
        else
            EXPECT_TRUE(resumed.empty());
    }
}

TEST_F(TaskTest, EndOfFrameResumesAfterLateUpdateInTheSameFrame)
{
    // Uses up frame 1, so the coroutine is started from Update in frame 2.
    Frame();
    host.onUpdate = [&] {
        host.onUpdate = nullptr;
        host.StartCoroutine(WaitThenNote([] { return Engine::WaitForEndOfFrame(); }));
    };
    Journal().clear();
    Frame();
    // The same frame number in the entry shows that the wait did not slip into frame 3.
    EXPECT_THAT(Journal(), ElementsAre("LateUpdate", "resumed@2"));
}

TEST_F(TaskTest, NestedTaskRunsToItsEndThenTheOuterContinues)
{
    host.StartCoroutine(Outer());
    // Inner has already reached its first wait inside StartCoroutine. This frame takes it to the
    // second wait and the next one to its end, where Outer goes on without losing a further frame.
    Frame();
    EXPECT_TRUE(Entries("done").empty());
    Frame();
    EXPECT_THAT(Entries("@"), ElementsAre("inner done@2", "outer@2"));
    EXPECT_THAT(Entries("released"), ElementsAre("released"));
}

TEST_F(TaskTest, NestedExceptionReachesTheAwaitingTask)
{
    Engine::ConsoleCapture console;
    host.StartCoroutine(Catching());
    // This one has no awaiting task to catch its exception, so the exception ends up on the
    // console. The one caught by Catching must leave no text there.
    host.StartCoroutine(Failing());
    Frame();
    EXPECT_THAT(Entries("caught"), ElementsAre("caught inner failed"));
    ASSERT_EQ(console.Texts().size(), 1u);
    EXPECT_EQ(console.Texts()[0], "Exception in Host.coroutine on 'host': inner failed");
}

TEST_F(TaskTest, StoppingDestroysTheFrameAndItsScopes)
{
    // By handle, by component, by destroying the component, by destroying its object, and by
    // deactivating the object.
    const std::function<void(Host&, const Engine::CoroutineHandle&)> stops[] = {
        [](Host& owner, const Engine::CoroutineHandle& handle) { owner.StopCoroutine(handle); },
        [](Host& owner, const Engine::CoroutineHandle&) { owner.StopAllCoroutines(); },
        [](Host& owner, const Engine::CoroutineHandle&) { Engine::Destroy(owner); },
        [](Host& owner, const Engine::CoroutineHandle&) { Engine::Destroy(owner.gameObject()); },
        [](Host& owner, const Engine::CoroutineHandle&) { owner.gameObject().SetActive(false); },
    };
    for (std::size_t i = 0; i < std::size(stops); ++i) {
        SCOPED_TRACE(i);
        Journal().clear();
        Host& owner = Engine::GameObject::Create("owner").AddComponent<Host>();
        const Engine::CoroutineHandle handle = owner.StartCoroutine(Forever());
        Frame();
        EXPECT_TRUE(handle.IsRunning());
        EXPECT_TRUE(Entries("released").empty());
        // The release is checked right after the stop, with no frame in between, so the scopes
        // must end inside the stopping call.
        stops[i](owner, handle);
        EXPECT_THAT(Entries("released"), ElementsAre("released"));
        EXPECT_FALSE(handle.IsRunning());
        // Runs the loop once more with the stopped task gone, before the next owner is made.
        Frame();
    }
}

TEST_F(TaskTest, DisablingTheComponentKeepsItsTasks)
{
    const Engine::CoroutineHandle handle = host.StartCoroutine(Forever());
    // Disabling the component is not one of the ways to stop a task, unlike deactivating its
    // object.
    host.SetEnabled(false);
    Frame();
    EXPECT_TRUE(handle.IsRunning());
    EXPECT_TRUE(Entries("released").empty());
}

// The object goes while its own coroutine is executing, so the frame cannot be freed at that
// moment. The body runs on to the next co_await and ends there, which releases the scope.
Engine::Task DestroyOwnObjectThenWait(Host& owner)
{
    Scope scope;
    Engine::Destroy(owner.gameObject());
    co_await Engine::NextFrame();
    Note("not reached");
}

TEST_F(TaskTest, TaskDestroyingItsOwnerEndsAtItsNextWait)
{
    const Engine::CoroutineHandle handle = host.StartCoroutine(DestroyOwnObjectThenWait(host));
    // No Frame has run yet: the task was started, destroyed its owner and ended, all within
    // StartCoroutine.
    EXPECT_THAT(Journal(), ElementsAre("released"));
    EXPECT_FALSE(handle.IsRunning());
    Frame();
    EXPECT_TRUE(Entries("not reached").empty());
}

TEST_F(TaskTest, StartIsRefusedOnInactiveObjects)
{
    Engine::ConsoleCapture console;
    host.gameObject().SetActive(false);
    const Engine::CoroutineHandle handle = host.StartCoroutine(Forever());
    // The refused start gives an empty handle, not the handle of a stopped task, and leaves one
    // line on the console.
    EXPECT_TRUE(handle.IsEmpty());
    EXPECT_EQ(console.Lines().size(), 1u);
}

} // namespace
} // namespace EngineTests
