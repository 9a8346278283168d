/*
 * Ties a task started on a component to a disposable handle, and ends it again through that
 * handle.
 */
#include "core/async/DisposableRoutineExtensions.h"

namespace Quendle::Core::Async {

DisposableRoutine DisposableRoutineExtensions::StartDisposableRoutine(Engine::Component& target, Engine::Task routine)
{
    return DisposableRoutine(target.StartCoroutine(std::move(routine)));
}

void DisposableRoutineExtensions::StopAndDisposeRoutine(const Engine::Handle<Engine::Component>& target,
                                                        DisposableRoutine* handle)
{
    if (handle == nullptr)
        return;
    // The component may already be gone; the handle is disposed either way.
    if (Engine::Component* component = target.Get())
        component->StopCoroutine(handle->Routine());
    // Must follow StopCoroutine, which still needs the routine that Dispose makes the handle
    // forget.
    handle->Dispose();
}

void DisposableRoutineExtensions::DisposeRoutine(const Engine::Handle<Engine::Component>&, DisposableRoutine* handle)
{
    if (handle != nullptr)
        handle->Dispose();
}

} // namespace Quendle::Core::Async
