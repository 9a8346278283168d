#pragma once
// Starting and ending disposable routines on a component.
//
// StartDisposableRoutine starts `routine` on `target` (as Component::StartCoroutine) and
// returns its handle. StopAndDisposeRoutine stops the routine on `target` when the target
// still exists, then disposes the handle; DisposeRoutine only disposes it. Both do nothing
// for an absent (null) handle. Main thread only.

#include "core/async/DisposableRoutine.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Task.h"

namespace Quendle::Core::Async {

class DisposableRoutineExtensions {
public:
    static DisposableRoutine StartDisposableRoutine(Engine::Component& target, Engine::Task routine);
    static void StopAndDisposeRoutine(const Engine::Handle<Engine::Component>& target, DisposableRoutine* handle);
    static void DisposeRoutine(const Engine::Handle<Engine::Component>& target, DisposableRoutine* handle);
};

} // namespace Quendle::Core::Async
