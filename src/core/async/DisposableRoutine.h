#pragma once
// Handle of a routine started on a component, which can be disposed of.
//
// Disposing ends the routine if it still runs (its coroutine frames are destroyed, the
// innermost awaited one first, so their scopes unwind) and forgets it; disposing again,
// or after the routine ended, only forgets. Main thread only.

#include "engine/core/Task.h"

namespace Quendle::Core::Async {

class DisposableRoutine {
public:
    DisposableRoutine() = default;
    explicit DisposableRoutine(Engine::CoroutineHandle routine) : m_routine(std::move(routine)) {}

    const Engine::CoroutineHandle& Routine() const noexcept { return m_routine; }

    void Dispose();

private:
    Engine::CoroutineHandle m_routine;
};

} // namespace Quendle::Core::Async
