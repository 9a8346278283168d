#include "engine/core/Task.h"

#include "engine/core/RuntimeState.h"

#include <stdexcept>
#include <utility>

namespace Engine {

std::coroutine_handle<> Task::FinalAwaiter::await_suspend(Frame frame) const noexcept
{
    promise_type& promise = frame.promise();
    const Frame continuation = std::exchange(promise.m_continuation, {});
    if (!continuation)
        return std::noop_coroutine();
    continuation.promise().m_child = {};
    return continuation;
}

Task::Awaiter::~Awaiter()
{
    if (!m_parent)
        return;
    if (m_parent.promise().m_awaiter == this)
        m_parent.promise().m_awaiter = nullptr;
    // The awaiting frame is going away while a borrowed task still runs: let the task be
    // awaited again later instead of continuing into a destroyed frame.
    if (m_task != nullptr) {
        const Frame child = m_task->m_frame;
        if (child && !child.done() && child.promise().m_continuation == m_parent)
            child.promise().m_continuation = {};
    }
}

bool Task::Awaiter::await_ready() const noexcept
{
    return !m_task->m_frame || m_task->m_frame.done();
}

std::coroutine_handle<> Task::Awaiter::await_suspend(Frame parent)
{
    const Frame child = m_task->m_frame;
    promise_type& childPromise = child.promise();
    if (childPromise.m_continuation)
        throw std::logic_error("a task can be awaited by one task at a time");
    for (Frame link = child; link; link = link.promise().m_child) {
        if (link == parent)
            throw std::logic_error("a task cannot await itself");
    }
    childPromise.m_continuation = parent;
    m_parent = parent;
    promise_type& parentPromise = parent.promise();
    parentPromise.m_child = child;
    parentPromise.m_awaiter = this;
    parentPromise.m_wait = detail::WaitKind::None;
    if (!childPromise.m_started)
        return child;
    // A task that already runs (its earlier awaiter went away) keeps its own wait; the
    // runtime resumes it through this chain from now on.
    return std::noop_coroutine();
}

void Task::Awaiter::await_resume()
{
    if (m_parent && m_parent.promise().m_awaiter == this)
        m_parent.promise().m_awaiter = nullptr;
    if (m_task == nullptr || !m_task->m_frame)
        return;
    if (std::exception_ptr error = std::exchange(m_task->m_frame.promise().m_exception, nullptr))
        std::rethrow_exception(error);
}

Task::Task(Task&& other) noexcept : m_frame(std::exchange(other.m_frame, {})) {}

Task& Task::operator=(Task&& other) noexcept
{
    if (this != &other) {
        Release();
        m_frame = std::exchange(other.m_frame, {});
    }
    return *this;
}

Task::~Task()
{
    Release();
}

void Task::Release() noexcept
{
    if (!m_frame)
        return;
    const Frame frame = std::exchange(m_frame, {});
    if (const Frame continuation = frame.promise().m_continuation) {
        // The awaiting task stays suspended for good: it is never resumed into a frame that
        // no longer exists, and goes when its own owner stops it.
        promise_type& waiting = continuation.promise();
        waiting.m_child = {};
        if (waiting.m_awaiter != nullptr) {
            waiting.m_awaiter->m_task = nullptr;
            waiting.m_awaiter = nullptr;
        }
    }
    frame.destroy();
}

void WaitAwaiter::await_suspend(Task::Frame frame)
{
    Runtime* runtime = Runtime::Current();
    if (runtime == nullptr)
        throw std::logic_error("waits need a running Engine::Runtime");
    const detail::RuntimeState& state = detail::SceneOps::State(*runtime);
    Task::promise_type& promise = frame.promise();
    promise.m_wait = m_kind;
    promise.m_suspendFrame = state.frameCount;
    promise.m_until = {};
    if (m_kind == detail::WaitKind::Seconds)
        promise.m_resumeAt = state.time + m_seconds;
    else if (m_kind == detail::WaitKind::SecondsRealtime)
        promise.m_resumeAt = state.unscaledTime + m_seconds;
    else if (m_kind == detail::WaitKind::Until)
        promise.m_until = std::move(m_until);
}

bool CoroutineHandle::IsRunning() const noexcept
{
    return m_entry && !m_entry->ended;
}

void CoroutineHandle::Stop() const
{
    if (m_entry)
        detail::SceneOps::StopEntry(m_entry);
}

} // namespace Engine
