/*
 * Tests awaitable operations and disposable routines on an engine runtime whose frames the test
 * steps by hand. A coroutine started on the host component waits on an operation and stores the
 * frame count at which it went on, so the checks compare frame numbers instead of real time.
 * Operations are completed from the test body, by a coroutine handed over as their work, or by
 * having no work at all. Operations and flags reach the coroutines by reference, so they must
 * outlive the routines that use them.
 */
#include "core/async/AsyncEnumerator.h"
#include "core/async/AsyncOperation.h"
#include "core/async/DisposableRoutineExtensions.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace {

using namespace Quendle::Core::Async;

class Host : public Engine::Component {
    ENGINE_COMPONENT(Host, "Tests.AsyncHost")
};

// Awaits `operation` and notes the frame on which it went on.
Engine::Task AwaitOperation(AsyncOperation<>& operation, std::optional<int>& resumedAt)
{
    co_await operation;
    resumedAt = Engine::Time::frameCount();
}

Engine::Task CompleteNextFrame(AsyncOperation<int>& operation, int result)
{
    co_await Engine::NextFrame();
    operation.CompleteWithData(result);
}

Engine::Task EndWithoutCompleting()
{
    // The keyword makes this function a coroutine that ends without touching the operation it is
    // given to.
    co_return;
}

struct Released {
    bool& flag;
    ~Released() { flag = true; }
};

Engine::Task HoldScope(bool& released)
{
    // The loop below never ends, so this destructor runs only when the coroutine itself is
    // destroyed. The flag therefore shows that the routine's frame is gone, not just that it is no
    // longer stepped.
    Released scope{released};
    while (true)
        co_await Engine::NextFrame();
}

class AsyncOperationTest : public ::testing::Test {
protected:
    void Frames(int count)
    {
        for (int i = 0; i < count; ++i) {
            m_clock->Advance(0.25);
            m_runtime->Step();
        }
    }

    std::shared_ptr<Engine::VirtualClock> m_clock = std::make_shared<Engine::VirtualClock>();
    // Members are initialised in declaration order: the clock must exist before the runtime that
    // takes it, and the runtime before the host object is created.
    std::unique_ptr<Engine::Runtime> m_runtime = std::make_unique<Engine::Runtime>(m_clock);
    Host& m_host = Engine::GameObject::Create("host").AddComponent<Host>();
    std::optional<int> m_resumedAt;
};

TEST_F(AsyncOperationTest, PlainOperationWaitsUntilCompletedThenEndsAtTheNextStep)
{
    AsyncOperation<> operation;
    m_host.StartCoroutine(AwaitOperation(operation, m_resumedAt));
    Frames(10);
    EXPECT_FALSE(m_resumedAt);
    EXPECT_FALSE(operation.IsComplete());
    operation.Complete();
    EXPECT_TRUE(operation.IsComplete());
    Frames(1);
    // Ten frames of waiting plus the one stepped after Complete() make 11. An optional that is
    // still empty would compare unequal.
    EXPECT_EQ(m_resumedAt, 11);

    // Its routine has ended: a later wait goes on at once.
    std::optional<int> again;
    m_host.StartCoroutine(AwaitOperation(operation, again));
    // No frame is stepped in between, so StartCoroutine has to run the routine at once up to its
    // first real wait.
    EXPECT_EQ(again, 11);
}

TEST_F(AsyncOperationTest, EnumeratorWithoutWorkWaitsOneFrameAndCompletes)
{
    AsyncEnumerator<> operation;
    m_host.StartCoroutine(AwaitOperation(operation, m_resumedAt));
    EXPECT_FALSE(operation.IsComplete());
    Frames(1);
    EXPECT_TRUE(operation.IsComplete());
    EXPECT_EQ(m_resumedAt, 1);
}

TEST_F(AsyncOperationTest, TypedEnumeratorWaitsForLateWorkAndEndsRightAfterIt)
{
    AsyncEnumerator<int> operation;
    m_host.StartCoroutine(AwaitOperation(operation, m_resumedAt));
    Frames(3);
    EXPECT_FALSE(m_resumedAt);
    operation.SetEnumerator(CompleteNextFrame(operation, 7));
    EXPECT_EQ(operation.Data(), 0);
    Frames(1);  // the work starts and waits a frame
    EXPECT_FALSE(m_resumedAt);
    Frames(1);
    // Frame 4 starts the work, frame 5 completes it, and the waiter goes on within that same
    // frame.
    EXPECT_EQ(m_resumedAt, 5);
    EXPECT_EQ(operation.Data(), 7);
}

TEST_F(AsyncOperationTest, TypedEnumeratorWhoseWorkDoesNotCompleteKeepsWaiting)
{
    AsyncEnumerator<int> operation;
    operation.SetEnumerator(EndWithoutCompleting());
    m_host.StartCoroutine(AwaitOperation(operation, m_resumedAt));
    Frames(10);
    EXPECT_FALSE(m_resumedAt);
    EXPECT_EQ(operation.Data(), 0);
    // The work ended long ago without a result, so completion from outside must still release the
    // waiter.
    operation.CompleteWithData(3);
    Frames(1);
    EXPECT_EQ(m_resumedAt, 11);
    EXPECT_EQ(operation.Data(), 3);
}

TEST_F(AsyncOperationTest, DisposingEndsTheRoutineWhetherOrNotTheTargetStillExists)
{
    struct Case {
        const char* name;
        bool destroyTarget;
        bool stop;
    };
    for (const Case c : {Case{"stop, live target", false, true}, Case{"stop, destroyed target", true, true},
                         Case{"dispose only", false, false}}) {
        SCOPED_TRACE(c.name);
        Host& target = Engine::GameObject::Create("target").AddComponent<Host>();
        // The handle is taken while the target is alive, because in one case the target is
        // destroyed before the routine is disposed.
        const Engine::Handle<Engine::Component> targetHandle(&target);
        bool released = false;
        DisposableRoutine routine = DisposableRoutineExtensions::StartDisposableRoutine(target, HoldScope(released));
        Frames(1);
        EXPECT_TRUE(routine.Routine().IsRunning());
        if (c.destroyTarget)
            Engine::Destroy(target.gameObject());
        if (c.stop)
            DisposableRoutineExtensions::StopAndDisposeRoutine(targetHandle, &routine);
        else
            DisposableRoutineExtensions::DisposeRoutine(targetHandle, &routine);
        // Checked before the next frame is stepped: the call itself must destroy the coroutine.
        EXPECT_TRUE(released);
        EXPECT_TRUE(routine.Routine().IsEmpty());
        Frames(1);
    }
    // An empty handle together with a null routine must be accepted without effect.
    DisposableRoutineExtensions::StopAndDisposeRoutine(Engine::Handle<Engine::Component>(), nullptr);
}

} // namespace
