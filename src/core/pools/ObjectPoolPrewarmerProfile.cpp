/*
 * Runs a profile's three prewarm lists as one coroutine: poolables first, then components, then
 * plain scene objects. Each source is awaited before the next one starts, and a single
 * PrewarmScope covers the whole run.
 */
#include "core/pools/ObjectPoolPrewarmerProfile.h"

#include "core/pools/ObjectPoolScope.h"

#include <utility>

namespace Quendle::Core {

Engine::Task ObjectPoolPrewarmerProfile::Prewarm(std::shared_ptr<ObjectPoolScope> scope, unsigned int fpsTarget)
{
    // The coroutine frame holds this shared_ptr, so the profile stays alive across suspensions.
    // The profile must itself be owned by a shared_ptr.
    return Run(std::static_pointer_cast<ObjectPoolPrewarmerProfile>(shared_from_this()), std::move(scope), fpsTarget);
}

Engine::Task ObjectPoolPrewarmerProfile::Run(std::shared_ptr<ObjectPoolPrewarmerProfile> self,
                                             std::shared_ptr<ObjectPoolScope> scope, unsigned int fpsTarget)
{
    using Kind = ObjectPoolScope::SourceKind;
    // Closed however the routine ends: completed, stopped or failed.
    const ObjectPoolScope::PrewarmScope prewarming(scope);
    // The list may change while the routine is suspended. Entries appended beyond this count are
    // not visited, and a list cut from 3 to 1 during the first wait ends the loop at index 1.
    const std::size_t poolables = self->m_poolablePrewarmData.size();
    for (std::size_t i = 0; i < poolables && i < self->m_poolablePrewarmData.size(); ++i) {
        // Copied, since a reference could dangle if the list reallocates during the wait.
        const PoolablePrewarmData entry = self->m_poolablePrewarmData[i];
        if (entry.Count != 0 && entry.Source)
            co_await ObjectPoolScope::PrewarmSource(scope, entry.Source, Kind::Poolable, entry.Count, fpsTarget);
    }
    const std::size_t components = self->m_componentPrewarmData.size();
    for (std::size_t i = 0; i < components && i < self->m_componentPrewarmData.size(); ++i) {
        const ComponentPrewarmData entry = self->m_componentPrewarmData[i];
        if (entry.Count != 0 && entry.Source)
            co_await ObjectPoolScope::PrewarmSource(scope, entry.Source, Kind::Component, entry.Count, fpsTarget);
    }
    const std::size_t objects = self->m_sceneObjectPrewarmData.size();
    for (std::size_t i = 0; i < objects && i < self->m_sceneObjectPrewarmData.size(); ++i) {
        const SceneObjectPrewarmData entry = self->m_sceneObjectPrewarmData[i];
        if (entry.Count != 0 && entry.Source)
            co_await ObjectPoolScope::PrewarmSource(scope, entry.Source, Kind::SceneObject, entry.Count, fpsTarget);
    }
}

} // namespace Quendle::Core
