#pragma once
// Frame-stepped tasks written as C++20 coroutines.
//
// A function returning Engine::Task is a coroutine that does not run until it is started
// on a component (Component::StartCoroutine) or awaited by another task. Started, it runs
// at once up to its first wait; the runtime then resumes it when the wait is over:
//   co_await NextFrame();                 the next frame
//   co_await WaitForSeconds(s);           s seconds of scaled game time (stands still at scale 0)
//   co_await WaitForSecondsRealtime(s);   s seconds of real time
//   co_await WaitUntil(predicate);        the first later frame on which predicate() holds
//   co_await WaitForEndOfFrame();         after rendering, within the same frame
//   co_await OtherTask();                 runs that task to its end, frame by frame
// The first four are checked after the frame's updates, never in the frame of the wait.
//
// The Task object owns its coroutine frame. Awaiting an rvalue task nests it inside the
// awaiting one; awaiting an lvalue task borrows it (its owner keeps it, and awaiting it
// again after it ended continues at once). A task may be awaited by one task at a time.
// Stopping a task, destroying its component or deactivating the component's object
// destroys the coroutine frames, so the RAII scopes inside them run. When that happens
// from the task's own code or from its WaitUntil condition, the frames go as soon as that
// code returns to the runtime, and the task does not run again. An exception leaving
// a nested task reaches the task that awaits it; one leaving the outermost task is logged.
// A plain object becomes awaitable by owning a Task and returning its awaiter from its own
// operator co_await. Main thread only.

#include <coroutine>
#include <exception>
#include <functional>
#include <memory>

namespace Engine {

namespace detail {
struct SceneOps;
struct CoroutineEntry;
enum class WaitKind { None, NextFrame, Seconds, SecondsRealtime, Until, EndOfFrame };
} // namespace detail

class Task {
public:
    struct promise_type;
    using Frame = std::coroutine_handle<promise_type>;
    class Awaiter;

    struct InitialAwaiter {
        promise_type* promise;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<>) const noexcept {}
        void await_resume() const noexcept { promise->m_started = true; }
    };

    struct FinalAwaiter {
        bool await_ready() const noexcept { return false; }
        std::coroutine_handle<> await_suspend(Frame frame) const noexcept;
        void await_resume() const noexcept {}
    };

    struct promise_type {
        Task get_return_object() noexcept { return Task(Frame::from_promise(*this)); }
        InitialAwaiter initial_suspend() noexcept { return {this}; }
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept { m_exception = std::current_exception(); }

        // The task that awaits this one, and the task this one awaits.
        Frame m_continuation;
        Frame m_child;
        Awaiter* m_awaiter = nullptr;
        bool m_started = false;
        // The wait this task is suspended on when it is the innermost of its chain.
        detail::WaitKind m_wait = detail::WaitKind::None;
        double m_resumeAt = 0.0;
        int m_suspendFrame = 0;
        std::function<bool()> m_until;
        std::exception_ptr m_exception;
    };

    class Awaiter {
    public:
        explicit Awaiter(Task& task) noexcept : m_task(&task) {}
        Awaiter(const Awaiter&) = delete;
        Awaiter& operator=(const Awaiter&) = delete;
        ~Awaiter();

        bool await_ready() const noexcept;
        std::coroutine_handle<> await_suspend(Frame parent);
        void await_resume();

    private:
        friend class Task;
        Task* m_task;
        Frame m_parent;
    };

    Task() = default;
    Task(Task&& other) noexcept;
    Task& operator=(Task&& other) noexcept;
    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;
    ~Task();

    bool Valid() const noexcept { return static_cast<bool>(m_frame); }
    bool Started() const noexcept { return m_frame && m_frame.promise().m_started; }
    bool Done() const noexcept { return m_frame && m_frame.done(); }

    Awaiter operator co_await() & noexcept { return Awaiter(*this); }
    Awaiter operator co_await() && noexcept { return Awaiter(*this); }

private:
    friend struct detail::SceneOps;
    explicit Task(Frame frame) noexcept : m_frame(frame) {}
    void Release() noexcept;

    Frame m_frame;
};

// A wait on the runtime's clocks or frames; awaitable from a Task only.
class WaitAwaiter {
public:
    WaitAwaiter(detail::WaitKind kind, double seconds, std::function<bool()> until)
        : m_kind(kind), m_seconds(seconds), m_until(std::move(until))
    {
    }
    bool await_ready() const noexcept { return false; }
    void await_suspend(Task::Frame frame);
    void await_resume() const noexcept {}

private:
    detail::WaitKind m_kind;
    double m_seconds;
    std::function<bool()> m_until;
};

inline WaitAwaiter NextFrame() { return {detail::WaitKind::NextFrame, 0.0, {}}; }
inline WaitAwaiter WaitForSeconds(double seconds) { return {detail::WaitKind::Seconds, seconds, {}}; }
inline WaitAwaiter WaitForSecondsRealtime(double seconds)
{
    return {detail::WaitKind::SecondsRealtime, seconds, {}};
}
inline WaitAwaiter WaitUntil(std::function<bool()> predicate)
{
    return {detail::WaitKind::Until, 0.0, std::move(predicate)};
}
inline WaitAwaiter WaitForEndOfFrame() { return {detail::WaitKind::EndOfFrame, 0.0, {}}; }

// Refers to a task started on a component. Copyable; it never keeps the task running.
class CoroutineHandle {
public:
    CoroutineHandle() = default;
    // True while the task has neither ended nor been stopped.
    bool IsRunning() const noexcept;
    // True when the handle refers to no task at all (default-made or reset).
    bool IsEmpty() const noexcept { return !m_entry; }
    // Stops the task (its coroutine frames are destroyed); nothing when it already ended.
    void Stop() const;
    void Reset() noexcept { m_entry.reset(); }
    friend bool operator==(const CoroutineHandle&, const CoroutineHandle&) = default;

private:
    friend struct detail::SceneOps;
    std::shared_ptr<detail::CoroutineEntry> m_entry;
};

} // namespace Engine
