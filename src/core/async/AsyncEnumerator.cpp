/*
 * Waits for the stored task, or for a single frame without one, before setting the completion
 * flag.
 */
#include "core/async/AsyncEnumerator.h"

namespace Quendle::Core::Async {

Engine::Task AsyncEnumerator<void>::Wait()
{
    if (m_enumerator.Valid())
        co_await m_enumerator;
    else
        co_await Engine::NextFrame();
    Complete();
}

} // namespace Quendle::Core::Async
