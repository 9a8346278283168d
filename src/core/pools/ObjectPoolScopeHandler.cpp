/*
 * Ties the lifetime of a pool scope to this component: enabling pushes the scope and may start its
 * prewarm as a coroutine, disabling pops the same id.
 */
#include "core/pools/ObjectPoolScopeHandler.h"

#include "core/pools/ObjectPoolManager.h"

#include <optional>
#include <utility>

namespace Quendle::Core {

void ObjectPoolScopeHandler::BindMembers(Engine::TypeBinder<ObjectPoolScopeHandler>& binder)
{
    binder.Field("m_scopeID", &ObjectPoolScopeHandler::m_scopeID);
    binder.Field("m_autoPrewarm", &ObjectPoolScopeHandler::m_autoPrewarm);
    binder.Field("m_targetPrewarmRateLimitFPS", &ObjectPoolScopeHandler::m_targetPrewarmRateLimitFPS);
}

void ObjectPoolScopeHandler::OnEnable()
{
    ObjectPoolScope& scope = ObjectPoolManager::Instance()->PushScope(m_scopeID, m_profile);
    if (!m_autoPrewarm || !m_profile)
        return;
    // Negative rates become 0 before the cast, since -1 as unsigned would turn into 4294967295.
    const unsigned int rate = m_targetPrewarmRateLimitFPS > 0 ? static_cast<unsigned int>(m_targetPrewarmRateLimitFPS) : 0u;
    if (std::optional<Engine::Task> routine = scope.PrewarmPool(rate))
        StartCoroutine(std::move(*routine));
}

void ObjectPoolScopeHandler::OnDisable()
{
    // The manager may already be gone when this runs, and then there is nothing to pop.
    if (ObjectPoolManager::Exists())
        ObjectPoolManager::Instance()->PopScope(m_scopeID);
}

} // namespace Quendle::Core
