#pragma once
// An operation whose work is a task of its own.
//
// SetEnumerator gives the operation its work (a task not yet started; set it once, right
// after construction or later). The operation owns the work, so the work must not own the
// operation: pass it the operation by reference.
//   AsyncEnumerator<>: awaiting it runs the work to its end (or, with no work set by then,
//   waits one frame) and then completes the operation.
//   AsyncEnumerator<T>: awaiting it waits frame by frame until work is set, runs the work
//   to its end, and then, unless the work completed the operation (CompleteWithData),
//   waits frame by frame until something else does. It never completes itself.
// Main thread only, as for every operation (see AsyncOperation.h).

#include "core/async/AsyncOperation.h"
#include "engine/core/Task.h"

#include <utility>

namespace Quendle::Core::Async {

template <typename T = void>
class AsyncEnumerator;

template <>
class AsyncEnumerator<void> : public AsyncOperation<void> {
public:
    void SetEnumerator(Engine::Task work) { m_enumerator = std::move(work); }

protected:
    Engine::Task Wait() override;

private:
    Engine::Task m_enumerator;
};

template <typename T>
class AsyncEnumerator : public AsyncOperation<T> {
public:
    void SetEnumerator(Engine::Task work) { m_enumerator = std::move(work); }

protected:
    Engine::Task Wait() override
    {
        while (!m_enumerator.Valid())
            co_await Engine::NextFrame();
        co_await m_enumerator;
        if (!this->IsComplete())
            co_await AsyncOperation<void>::Wait();
    }

private:
    Engine::Task m_enumerator;
};

} // namespace Quendle::Core::Async
