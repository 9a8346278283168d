/*
 * Tracks nested scene batches through a depth count in the runtime.
 */
#include "engine/core/SceneBatch.h"

#include "engine/core/RuntimeState.h"

namespace Engine {

SceneBatch::SceneBatch() : m_runtime(Runtime::Instance())
{
    ++detail::SceneOps::State(m_runtime).batchDepth;
}

SceneBatch::~SceneBatch()
{
    // An inner close takes 2 to 1 and completes nothing.
    if (--detail::SceneOps::State(m_runtime).batchDepth == 0)
        detail::SceneOps::CompleteBatch();
}

} // namespace Engine
