/*
 * Keeps the list of live pool scopes and routes spawns and despawns, by scope id, to the scope
 * that does the work. RegisterInstance opens the generic scope; after that PushScope and PopScope
 * count users, and the pop that brings a count to zero disposes the scope and drops it from the
 * list. A second list holds the scopes waiting on delayed despawns: its first entry enables the
 * component so that LateUpdate ticks them, and removing the last one disables it again. Both lists
 * share ownership of their scopes.
 */
#include "core/pools/ObjectPoolManager.h"

#include "core/logging/Log.h"
#include "core/logging/LogID.h"
#include "engine/core/Time.h"

#include <algorithm>
#include <utility>

namespace Quendle::Core {

using Logging::Log;

namespace {

// Removes without shifting the rest, by moving the last element into the gap, so order is not
// kept: taking A out of [A, B, C] leaves [C, B]. `at` must point at an element, not at end().
template <typename List>
void RemoveBySwap(List& list, typename List::iterator at)
{
    if (at + 1 != list.end())
        *at = std::move(list.back());
    list.pop_back();
}

// Zero and negative settings both become 0, which means no budget. A plain cast would wrap -1
// round to the largest unsigned value, a huge rate instead of none.
unsigned int Rate(int fps)
{
    return fps > 0 ? static_cast<unsigned int>(fps) : 0u;
}

} // namespace

void ObjectPoolManager::BindMembers(Engine::TypeBinder<ObjectPoolManager>& binder)
{
    binder.Field("m_autoPrewarm", &ObjectPoolManager::m_autoPrewarm);
    binder.Field("m_targetPrewarmRateLimitFPS", &ObjectPoolManager::m_targetPrewarmRateLimitFPS);
}

void ObjectPoolManager::RegisterInstance()
{
    SceneSingleton<ObjectPoolManager>::RegisterInstance();
    auto generic = std::make_shared<ObjectPoolScope>(ObjectPoolScope::GenericScopeID, m_genericScopePrewarmerProfile);
    m_activeObjectPoolScopes.push_back(generic);
    // The scope has been given its profile either way; the flag decides only whether prewarming
    // starts now. PrewarmPool may return no routine, and then nothing is started.
    if (m_autoPrewarm && m_genericScopePrewarmerProfile) {
        if (std::optional<Engine::Task> routine = generic->PrewarmPool(Rate(m_targetPrewarmRateLimitFPS)))
            StartCoroutine(std::move(*routine));
    }
    SetEnabled(false);
}

ObjectPoolScope& ObjectPoolManager::PushScope(int scopeID, std::shared_ptr<AObjectPoolPrewarmerProfile> profile)
{
    // A scope that is already live only gains a user. It keeps the profile it has: a different one
    // is reported and ignored, while null or the same profile again passes without a warning.
    if (ObjectPoolScope* scope = GetPoolScope(scopeID)) {
        ++scope->m_scopeCounter;
        if (profile && profile != scope->PrewarmerProfile()) {
            const std::string held = scope->PrewarmerProfile() ? scope->PrewarmerProfile()->Name() : std::string();
            Log::Warning(LogID::GAME_OBJECT_POOL(),
                         "Another prewarmer profile ({1}) is already assigned for scope '{0}'. Ignoring profile ({2}).",
                         GetScopeName(scopeID), held, profile->Name());
        }
        Log::Verbose(LogID::GAME_OBJECT_POOL(), "Scope pushed: {0} - count: {1}", GetScopeName(scopeID),
                     scope->ScopeCounter());
        return *scope;
    }
    // A profile whose ActiveScopeID is set is already in use, so it is dropped here. The new scope
    // is still made, just without a profile.
    if (profile && profile->ActiveScopeID != ObjectPoolScope::InvalidScopeID) {
        Log::Error(LogID::GAME_OBJECT_POOL(), "Prewarmer profile ({1}) is already assigned for scope '{0}'. Ignoring profile!",
                   GetScopeName(scopeID), profile->Name());
        profile.reset();
    }
    auto scope = std::make_shared<ObjectPoolScope>(scopeID, std::move(profile));
    m_activeObjectPoolScopes.push_back(scope);
    Log::Verbose(LogID::GAME_OBJECT_POOL(), "Scope pushed: {0} - count: {1}", GetScopeName(scopeID), scope->ScopeCounter());
    return *scope;
}

void ObjectPoolManager::PopScope(int scopeID)
{
    const auto found = std::find_if(m_activeObjectPoolScopes.begin(), m_activeObjectPoolScopes.end(),
                                    [scopeID](const auto& scope) { return scope->ScopeID() == scopeID; });
    if (found == m_activeObjectPoolScopes.end()) {
        Log::Error(LogID::GAME_OBJECT_POOL(), "Unable to pop GameObjectPool scope {0}! It is not active!",
                   GetScopeName(scopeID));
        return;
    }
    // This copy keeps the scope alive after its removal from the list, because the log line at the
    // end still reads its counter.
    const std::shared_ptr<ObjectPoolScope> scope = *found;
    --scope->m_scopeCounter;
    if (scope->m_scopeCounter == 0) {
        scope->DisposeScope();
        RemoveBySwap(m_activeObjectPoolScopes, found);
    }
    Log::Verbose(LogID::GAME_OBJECT_POOL(), "Scope popped: {0} - count: {1}", GetScopeName(scopeID), scope->ScopeCounter());
}

ObjectPoolScope* ObjectPoolManager::GetPoolScope(int scopeID) const
{
    // The temporary shared_ptr ends here, so the raw pointer is good only while another owner,
    // such as the active list, holds the scope. Use GetPoolScopeShared to keep it across a pop.
    return GetPoolScopeShared(scopeID).get();
}

std::shared_ptr<ObjectPoolScope> ObjectPoolManager::GetPoolScopeShared(int scopeID) const
{
    for (const auto& scope : m_activeObjectPoolScopes) {
        if (scope->ScopeID() == scopeID)
            return scope;
    }
    return nullptr;
}

std::string ObjectPoolManager::GetScopeName(int scopeID)
{
    return std::to_string(scopeID);
}

ObjectPoolScope* ObjectPoolManager::ScopeForSpawn(int scopeID) const
{
    ObjectPoolScope* scope = GetPoolScope(scopeID);
    if (scope == nullptr)
        Log::Error(LogID::GAME_OBJECT_POOL(), "Unable to spawn into scope {0}! It is not active!", GetScopeName(scopeID));
    return scope;
}

// Null tells the caller that the instance has already been passed to Destroy, so it must not go on
// to a scope.
ObjectPoolScope* ObjectPoolManager::ScopeForDespawn(int scopeID, Engine::GameObject& object) const
{
    ObjectPoolScope* scope = GetPoolScope(scopeID);
    if (scope == nullptr) {
        Log::Error(LogID::GAME_OBJECT_POOL(), "Despawning to invalid scope {0}! Destroying instance instead.",
                   GetScopeName(scopeID));
        Engine::Destroy(object);
    }
    return scope;
}

ObjectPoolScope* ObjectPoolManager::ScopeForDelayedDespawn(int scopeID, Engine::GameObject& object) const
{
    ObjectPoolScope* scope = GetPoolScope(scopeID);
    if (scope == nullptr) {
        Log::Error(LogID::GAME_OBJECT_POOL(),
                   "Delayed despawning to invalid scope {0}! Destroying instance instead. Ignoring delay!",
                   GetScopeName(scopeID));
        Engine::Destroy(object);
    }
    return scope;
}

Engine::GameObject* ObjectPoolManager::SpawnGeneric(Engine::GameObject& source, const Engine::Vector3& position,
                                                    float rotation, bool setActive, int scopeID)
{
    ObjectPoolScope* scope = ScopeForSpawn(scopeID);
    return scope != nullptr ? scope->SpawnGeneric(source, position, rotation, setActive) : nullptr;
}

Engine::GameObject* ObjectPoolManager::SpawnGeneric(Engine::GameObject& source, Engine::GameObject* parent,
                                                    bool setActive, int scopeID)
{
    ObjectPoolScope* scope = ScopeForSpawn(scopeID);
    return scope != nullptr ? scope->SpawnGeneric(source, parent, setActive) : nullptr;
}

void ObjectPoolManager::DespawnGeneric(Engine::GameObject& instance, int scopeID)
{
    if (ObjectPoolScope* scope = ScopeForDespawn(scopeID, instance))
        scope->DespawnGeneric(instance);
}

void ObjectPoolManager::DespawnGenericDelayed(Engine::GameObject& instance, float delay, bool independentTime,
                                              int scopeID)
{
    if (ObjectPoolScope* scope = ScopeForDelayedDespawn(scopeID, instance))
        scope->DespawnDelayed(instance, delay, independentTime);
}

void ObjectPoolManager::RegisterPendingDelayedDespawnScope(ObjectPoolScope& scope)
{
    // Duplicates are not checked and Unregister removes a single entry, so a scope must register
    // once per waiting period. shared_from_this needs a scope owned by a shared_ptr, as those made
    // in this class are.
    m_pendingDelayedDespawnScopes.push_back(scope.shared_from_this());
    if (m_pendingDelayedDespawnScopes.size() == 1)
        SetEnabled(true);
}

void ObjectPoolManager::UnregisterPendingDelayedDespawnScope(ObjectPoolScope& scope)
{
    const auto found = std::find_if(m_pendingDelayedDespawnScopes.begin(), m_pendingDelayedDespawnScopes.end(),
                                    [&scope](const auto& pending) { return pending.get() == &scope; });
    if (found == m_pendingDelayedDespawnScopes.end())
        return;
    RemoveBySwap(m_pendingDelayedDespawnScopes, found);
    if (m_pendingDelayedDespawnScopes.empty())
        SetEnabled(false);
}

void ObjectPoolManager::OnDestroy()
{
    SceneSingleton<ObjectPoolManager>::OnDestroy();
    // Both member lists are emptied before the first disposal, so a scope that calls back into the
    // manager finds nothing to remove and cannot alter the list being walked.
    const std::vector<std::shared_ptr<ObjectPoolScope>> scopes = std::move(m_activeObjectPoolScopes);
    m_activeObjectPoolScopes.clear();
    m_pendingDelayedDespawnScopes.clear();
    for (const auto& scope : scopes)
        scope->DisposeScope();
}

void ObjectPoolManager::LateUpdate()
{
    const double scaled = Engine::Time::time();
    const double unscaled = Engine::Time::unscaledTime();
    // Every scope pending at the start of the step gets its tick, whatever the ticks do to the list.
    const std::vector<std::shared_ptr<ObjectPoolScope>> pending = m_pendingDelayedDespawnScopes;
    // The copied pointers also keep a scope alive if an earlier tick leads to its removal from
    // both lists.
    for (const auto& scope : pending)
        scope->DespawnDelayTick(scaled, unscaled);
}

} // namespace Quendle::Core
