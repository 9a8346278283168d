/*
 * Stops the routine before resetting the handle, since a reset handle could no longer reach it.
 */
#include "core/async/DisposableRoutine.h"

namespace Quendle::Core::Async {

void DisposableRoutine::Dispose()
{
    m_routine.Stop();
    m_routine.Reset();
}

} // namespace Quendle::Core::Async
