#pragma once
// The scene's pool of reusable scene objects, grouped into numbered scopes.
//
// Place one ObjectPoolManager in the scene (it is a scene singleton); its creation opens the
// generic scope (-1), which lives until it is popped, and prewarms it when m_autoPrewarm is
// set and it has a profile. PushScope/PopScope count the users of a scope: the first push
// makes it, the last pop ends it (its idle instances and templates are destroyed).
// ObjectPoolScopeHandler components do the pushing and popping for scene data.
//
// Spawn hands out an idle instance made from the source (a plain scene object, a component
// or a Poolable) or clones a new one; despawn takes it back at once or after a delay on the
// game clock (or real time). Spawning and despawning into a scope that is not active fail
// with a log line (a despawned instance is then destroyed). The manager's late step, which
// carries out delayed despawns after every other update, is switched on only while some
// scope has one waiting. Log lines go to the GameObjectPool category. Main thread only.
//
// Typical use for rows of a list:
//     auto* pool = ObjectPoolManager::Instance();
//     Row* row = pool->SpawnGeneric(rowOriginal, contentParent);   // or SpawnPoolable
//     ...
//     pool->DespawnGeneric(*row);                                  // back to the pool

#include "core/pools/AObjectPoolPrewarmerProfile.h"
#include "core/pools/ObjectPoolScope.h"
#include "core/pools/Poolable.h"
#include "core/singletons/SceneSingleton.h"
#include "engine/core/GameObject.h"
#include "engine/core/MethodRegistry.h"

#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace Quendle::Core {

class ObjectPoolManager final : public SceneSingleton<ObjectPoolManager> {
    ENGINE_COMPONENT(ObjectPoolManager, "Quendle.Core.ObjectPoolManager")

public:
    ObjectPoolManager() = default;

    static void BindMembers(Engine::TypeBinder<ObjectPoolManager>& binder);

    // Scene data, read when the manager is created.
    void SetGenericScopePrewarmerProfile(std::shared_ptr<AObjectPoolPrewarmerProfile> profile)
    {
        m_genericScopePrewarmerProfile = std::move(profile);
    }
    void SetAutoPrewarm(bool autoPrewarm) noexcept { m_autoPrewarm = autoPrewarm; }
    void SetTargetPrewarmRateLimitFPS(unsigned int fps) noexcept { m_targetPrewarmRateLimitFPS = static_cast<int>(fps); }

    ObjectPoolScope& PushScope(int scopeID, std::shared_ptr<AObjectPoolPrewarmerProfile> profile = nullptr);
    void PopScope(int scopeID);
    // The first live scope with that id, or null.
    ObjectPoolScope* GetPoolScope(int scopeID) const;
    std::shared_ptr<ObjectPoolScope> GetPoolScopeShared(int scopeID) const;
    static std::string GetScopeName(int scopeID);
    std::size_t ActiveScopeCount() const noexcept { return m_activeObjectPoolScopes.size(); }
    std::size_t PendingDelayedDespawnScopeCount() const noexcept { return m_pendingDelayedDespawnScopes.size(); }

    Engine::GameObject* SpawnGeneric(Engine::GameObject& source, const Engine::Vector3& position, float rotation,
                                     bool setActive = true, int scopeID = ObjectPoolScope::GenericScopeID);
    Engine::GameObject* SpawnGeneric(Engine::GameObject& source, Engine::GameObject* parent, bool setActive = true,
                                     int scopeID = ObjectPoolScope::GenericScopeID);
    template <typename T>
        requires std::is_base_of_v<Engine::Component, T>
    T* SpawnGeneric(T& source, const Engine::Vector3& position, float rotation, bool setActive = true,
                    int scopeID = ObjectPoolScope::GenericScopeID)
    {
        ObjectPoolScope* scope = ScopeForSpawn(scopeID);
        return scope != nullptr ? scope->SpawnGeneric(source, position, rotation, setActive) : nullptr;
    }
    template <typename T>
        requires std::is_base_of_v<Engine::Component, T>
    T* SpawnGeneric(T& source, Engine::GameObject* parent, bool setActive = true,
                    int scopeID = ObjectPoolScope::GenericScopeID)
    {
        ObjectPoolScope* scope = ScopeForSpawn(scopeID);
        return scope != nullptr ? scope->SpawnGeneric(source, parent, setActive) : nullptr;
    }
    template <typename T>
        requires std::is_base_of_v<Poolable, T>
    T* SpawnPoolable(T& source, const Engine::Vector3& position, float rotation, bool setActive = true)
    {
        ObjectPoolScope* scope = ScopeForSpawn(source.PoolScopeID());
        return scope != nullptr ? scope->SpawnPoolable(source, position, rotation, setActive) : nullptr;
    }
    template <typename T>
        requires std::is_base_of_v<Poolable, T>
    T* SpawnPoolable(T& source, Engine::GameObject* parent, bool setActive = true)
    {
        ObjectPoolScope* scope = ScopeForSpawn(source.PoolScopeID());
        return scope != nullptr ? scope->SpawnPoolable(source, parent, setActive) : nullptr;
    }

    void DespawnGeneric(Engine::GameObject& instance, int scopeID = ObjectPoolScope::GenericScopeID);
    template <typename T>
        requires std::is_base_of_v<Engine::Component, T>
    void DespawnGeneric(T& instance, int scopeID = ObjectPoolScope::GenericScopeID)
    {
        if (ObjectPoolScope* scope = ScopeForDespawn(scopeID, instance.gameObject()))
            scope->DespawnGeneric(instance);
    }
    template <typename T>
        requires std::is_base_of_v<Poolable, T>
    void DespawnPoolable(T& instance)
    {
        if (ObjectPoolScope* scope = ScopeForDespawn(instance.PoolScopeID(), instance.gameObject()))
            scope->DespawnPoolable(instance);
    }
    void DespawnGenericDelayed(Engine::GameObject& instance, float delay, bool independentTime = false,
                               int scopeID = ObjectPoolScope::GenericScopeID);
    template <typename T>
        requires std::is_base_of_v<Engine::Component, T>
    void DespawnGenericDelayed(T& instance, float delay, bool independentTime = false,
                               int scopeID = ObjectPoolScope::GenericScopeID)
    {
        if (ObjectPoolScope* scope = ScopeForDelayedDespawn(scopeID, instance.gameObject()))
            scope->DespawnDelayed(instance, delay, independentTime);
    }
    template <typename T>
        requires std::is_base_of_v<Poolable, T>
    void DespawnPoolableDelayed(T& instance, float delay, bool independentTime = false)
    {
        if (ObjectPoolScope* scope = ScopeForDelayedDespawn(instance.PoolScopeID(), instance.gameObject()))
            scope->DespawnDelayed(instance, delay, independentTime);
    }

    // Called by scopes as their first delayed despawn arrives and their last one leaves.
    void RegisterPendingDelayedDespawnScope(ObjectPoolScope& scope);
    void UnregisterPendingDelayedDespawnScope(ObjectPoolScope& scope);

protected:
    void RegisterInstance() override;
    void LateUpdate() override;
    // The scopes end with the manager, so that running prewarms stop.
    void OnDestroy() override;

private:
    ObjectPoolScope* ScopeForSpawn(int scopeID) const;
    // The scope, or null after destroying `object` with the error of a missing scope.
    ObjectPoolScope* ScopeForDespawn(int scopeID, Engine::GameObject& object) const;
    ObjectPoolScope* ScopeForDelayedDespawn(int scopeID, Engine::GameObject& object) const;

    std::shared_ptr<AObjectPoolPrewarmerProfile> m_genericScopePrewarmerProfile;
    bool m_autoPrewarm = false;
    // Frame rate that sets the prewarm budget; 0 (or less) means no budget.
    int m_targetPrewarmRateLimitFPS = 0;
    std::vector<std::shared_ptr<ObjectPoolScope>> m_activeObjectPoolScopes;
    std::vector<std::shared_ptr<ObjectPoolScope>> m_pendingDelayedDespawnScopes;
};

} // namespace Quendle::Core
