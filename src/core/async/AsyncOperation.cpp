/*
 * Polls the completion flag once per frame; an operation already complete ends the wait without
 * spending a frame.
 */
#include "core/async/AsyncOperation.h"

namespace Quendle::Core::Async {

Engine::Task AsyncOperation<void>::Wait()
{
    while (!IsComplete())
        co_await Engine::NextFrame();
}

} // namespace Quendle::Core::Async
