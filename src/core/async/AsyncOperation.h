#pragma once
// An operation that a frame-stepped task can wait on and read a result from.
//
// AsyncOperation<> is completed by its owner (Complete); AsyncOperation<T> also carries a
// result (Data, the default T until CompleteWithData). A task waits with
//     co_await operation;
// which runs the operation's own routine, made once by the most-derived Wait() the first
// time the operation is awaited: the base routine checks once per frame whether the
// operation is complete. Once that routine has ended, awaiting again continues at once. An
// operation is awaited by one task at a time and must outlive the wait.
//
// Complete may be called from any thread: a full fence precedes the release store of the
// flag, so a result stored just before is visible to a thread that sees IsComplete().
// Completing again changes nothing but the stored result. Everything else: main thread.

#include "engine/core/Task.h"

#include <atomic>
#include <utility>

namespace Quendle::Core::Async {

template <typename T = void>
class AsyncOperation;

template <>
class AsyncOperation<void> {
public:
    AsyncOperation() = default;
    virtual ~AsyncOperation() = default;
    AsyncOperation(const AsyncOperation&) = delete;
    AsyncOperation& operator=(const AsyncOperation&) = delete;

    bool IsComplete() const noexcept { return m_isComplete.load(std::memory_order_acquire); }

    AsyncOperation& Complete() noexcept
    {
        std::atomic_thread_fence(std::memory_order_seq_cst);
        m_isComplete.store(true, std::memory_order_release);
        return *this;
    }

    Engine::Task::Awaiter operator co_await() { return Runner().operator co_await(); }

protected:
    // The routine run when the operation is awaited: waits frame by frame for completion.
    virtual Engine::Task Wait();

private:
    Engine::Task& Runner()
    {
        if (!m_runnerMade) {
            m_runnerMade = true;
            m_runner = Wait();
        }
        return m_runner;
    }

    std::atomic<bool> m_isComplete{false};
    bool m_runnerMade = false;
    Engine::Task m_runner;
};

template <typename T>
class AsyncOperation : public AsyncOperation<void> {
public:
    const T& Data() const noexcept { return m_data; }

    virtual AsyncOperation& CompleteWithData(T data)
    {
        m_data = std::move(data);
        Complete();
        return *this;
    }

private:
    T m_data{};
};

} // namespace Quendle::Core::Async
