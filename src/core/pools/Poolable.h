#pragma once
// Base of pooled components that want notice of their spawns and despawns.
//
// m_poolScopeID (scene data on the source object, carried into every copy) names the pool
// scope the instances belong to; m_sourceInstanceID is the pool key of the source an
// instance was made from, set by the pool. OnSpawn runs on every spawn, before the
// instance is activated; OnDespawn on every despawn, after it was deactivated. Neither runs
// for instances made by prewarming until they are spawned. A derived type that binds its
// own authored fields calls Poolable::BindMembers(binder) from its BindMembers. Main
// thread only.

#include "engine/core/Component.h"
#include "engine/core/MethodRegistry.h"

namespace Quendle::Core {

class ObjectPoolScope;

class Poolable : public Engine::Component {
public:
    int PoolScopeID() const noexcept { return m_poolScopeID; }
    void SetPoolScopeID(int scopeID) noexcept { m_poolScopeID = scopeID; }
    int SourceInstanceID() const noexcept { return m_sourceInstanceID; }

    template <typename U>
    static void BindMembers(Engine::TypeBinder<U>& binder)
    {
        binder.Field("m_poolScopeID", &Poolable::m_poolScopeID);
    }

protected:
    Poolable() = default;

    virtual void OnSpawn() {}
    virtual void OnDespawn() {}

private:
    friend class ObjectPoolScope;

    int m_poolScopeID = -1;
    int m_sourceInstanceID = -1;
};

} // namespace Quendle::Core
