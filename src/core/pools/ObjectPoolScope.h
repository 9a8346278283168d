#pragma once
// One numbered scope of the scene object pool: per source object, a hidden inactive
// template and a stack of idle instances, plus the delayed despawns waiting in the scope.
//
// The key of a source is its instance id. The template and every instance made for a key
// are named with the key as unsigned upper-case hexadecimal ("FF"; negative ids give eight
// digits), and despawning a scene object or a component finds its set by reading that
// name back, so an instance keeps its name while it is out; a Poolable instance is found
// by its m_sourceInstanceID. Idle instances are inactive, parented under the manager, and
// the last one despawned is the first one spawned again.
//
// Scopes are made and ended by ObjectPoolManager (PushScope, PopScope), which owns them;
// prewarm routines share them, so a routine outliving its scope sees IsDisposed() and
// ends. Instances that are out are not tracked: they stay in the scene when the scope
// ends. Handles to idle instances and delayed-despawn targets read empty when something
// else destroyed them, and such entries are dropped. Needs the scene's ObjectPoolManager.
// Main thread only.

#include "core/pools/AObjectPoolPrewarmerProfile.h"
#include "core/pools/Poolable.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/core/Task.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace Quendle::Core {

class ObjectPoolScope : public std::enable_shared_from_this<ObjectPoolScope> {
public:
    static constexpr int GenericScopeID = -1;
    static constexpr int InvalidScopeID = -2;

    enum class PrewarmState { NoPrewarm = 0, Prewarming = 1, Prewarmed = 2 };

    // What a set holds: plain scene objects, components of one type, or Poolables.
    enum class SourceKind { SceneObject, Component, Poolable };

    struct PooledSet {
        // The scope's hidden, inactive copy of the source (the object, or its component).
        Engine::Handle<Engine::Object> Template;
        std::vector<Engine::Handle<Engine::Object>> Idle;
        // Idle instances still alive.
        std::size_t IdleCount() const;
    };

    struct DelayedDespawn {
        bool IsIndependentTime = false;
        double DespawnTime = 0.0;
        Engine::Handle<Engine::Object> Target;
        SourceKind Kind = SourceKind::SceneObject;
    };

    // Opens a prewarm on the scope for its lifetime: Prewarming now, Prewarmed when closed.
    class PrewarmScope {
    public:
        explicit PrewarmScope(std::shared_ptr<ObjectPoolScope> scope);
        ~PrewarmScope();
        PrewarmScope(const PrewarmScope&) = delete;
        PrewarmScope& operator=(const PrewarmScope&) = delete;

    private:
        std::shared_ptr<ObjectPoolScope> m_objectPoolScope;
    };

    ObjectPoolScope(int scopeID, std::shared_ptr<AObjectPoolPrewarmerProfile> profile);
    ObjectPoolScope(const ObjectPoolScope&) = delete;
    ObjectPoolScope& operator=(const ObjectPoolScope&) = delete;

    int ScopeID() const noexcept { return m_scopeID; }
    int ScopeCounter() const noexcept { return m_scopeCounter; }
    PrewarmState PrewarmStatus = PrewarmState::NoPrewarm;
    const std::shared_ptr<AObjectPoolPrewarmerProfile>& PrewarmerProfile() const noexcept { return m_prewarmerProfile; }
    bool IsDisposed() const noexcept { return m_disposed; }
    // The set made for `key`, or null.
    const PooledSet* FindSet(int key) const;
    std::size_t SetCount() const noexcept { return m_poolSets.size(); }
    std::size_t DelayedDespawnCount() const noexcept { return m_delayedDespawnList.size(); }

    Engine::GameObject* SpawnGeneric(Engine::GameObject& source, const Engine::Vector3& position, float rotation,
                                     bool setActive = true);
    Engine::GameObject* SpawnGeneric(Engine::GameObject& source, Engine::GameObject* parent, bool setActive = true);
    template <typename T>
        requires std::is_base_of_v<Engine::Component, T>
    T* SpawnGeneric(T& source, const Engine::Vector3& position, float rotation, bool setActive = true)
    {
        return dynamic_cast<T*>(Spawn(source, SourceKind::Component, Placement{true, position, rotation, nullptr}, setActive));
    }
    template <typename T>
        requires std::is_base_of_v<Engine::Component, T>
    T* SpawnGeneric(T& source, Engine::GameObject* parent, bool setActive = true)
    {
        return dynamic_cast<T*>(Spawn(source, SourceKind::Component, Placement{false, {}, 0.0f, parent}, setActive));
    }
    template <typename T>
        requires std::is_base_of_v<Poolable, T>
    T* SpawnPoolable(T& source, const Engine::Vector3& position, float rotation, bool setActive = true)
    {
        return dynamic_cast<T*>(Spawn(source, SourceKind::Poolable, Placement{true, position, rotation, nullptr}, setActive));
    }
    template <typename T>
        requires std::is_base_of_v<Poolable, T>
    T* SpawnPoolable(T& source, Engine::GameObject* parent, bool setActive = true)
    {
        return dynamic_cast<T*>(Spawn(source, SourceKind::Poolable, Placement{false, {}, 0.0f, parent}, setActive));
    }

    void DespawnGeneric(Engine::GameObject& instance) { Despawn(instance, SourceKind::SceneObject); }
    template <typename T>
        requires std::is_base_of_v<Engine::Component, T>
    void DespawnGeneric(T& instance)
    {
        Despawn(instance, SourceKind::Component);
    }
    template <typename T>
        requires std::is_base_of_v<Poolable, T>
    void DespawnPoolable(T& instance)
    {
        Despawn(instance, SourceKind::Poolable);
    }
    // Despawns after `delay` seconds of the game clock, or of real time with independentTime.
    void DespawnDelayed(Engine::GameObject& instance, float delay, bool independentTime = false)
    {
        QueueDespawn(instance, delay, independentTime);
    }
    template <typename T>
        requires std::is_base_of_v<Engine::Component, T>
    void DespawnDelayed(T& instance, float delay, bool independentTime = false)
    {
        QueueDespawn(instance, delay, independentTime);
    }
    // Carries out every waiting despawn that is due on its clock.
    void DespawnDelayTick(double scaledTime, double unscaledTime);
    // Ends the scope: lets go of its profile, destroys idle instances, templates and the
    // targets of waiting delayed despawns.
    void DisposeScope();
    // The profile's prewarm routine, once in the scope's life and only with a profile.
    std::optional<Engine::Task> PrewarmPool(unsigned int targetRate = 0);

    // The routine that fills one source's set of `scope` up to `count` idle instances,
    // cloning while the frame budget of `targetRate` allows; it ends early when the scope
    // ends or the source is destroyed. Runs only inside a PrewarmScope.
    static Engine::Task PrewarmSource(std::shared_ptr<ObjectPoolScope> scope, Engine::Handle<Engine::Object> source,
                                      SourceKind kind, unsigned int count, unsigned int targetRate);

    // "{0:X}" of the instance id taken as unsigned.
    static std::string GetPoolName(const Engine::Object& source);
    // Reads back a pool name: upper-case hex digits in wrapping 32-bit arithmetic; the first
    // other character ends it; empty text gives 0.
    static int HexToIntParseFast(std::string_view text) noexcept;

private:
    friend class ObjectPoolManager;

    struct Placement {
        bool atPosition = false;
        Engine::Vector3 position{};
        float rotation = 0.0f;
        Engine::GameObject* parent = nullptr;
    };

    Engine::Object* Spawn(Engine::Object& source, SourceKind kind, const Placement& placement, bool setActive);
    void Despawn(Engine::Object& instance, SourceKind kind);
    void QueueDespawn(Engine::Object& instance, float delay, bool independentTime);
    PooledSet& SetFor(Engine::Object& source, SourceKind kind);
    PooledSet* MutableSet(int key);
    bool IsIdle(const PooledSet& set, const Engine::Object& instance) const;
    // An inactive copy of the source under the manager, named after the source's key.
    static Engine::Object* MakeTemplate(Engine::Object& source, SourceKind kind, int key);
    static Engine::Object* Clone(Engine::Object& templ, const Placement& placement);
    static void SetupPoolableInstance(Engine::Object& instance, int key);
    static void DestroyPooledObject(Engine::Object& object);
    static Engine::GameObject& ObjectOf(Engine::Object& object);

    int m_scopeID;
    int m_scopeCounter = 1;
    bool m_disposed = false;
    std::shared_ptr<AObjectPoolPrewarmerProfile> m_prewarmerProfile;
    std::map<int, PooledSet> m_poolSets;
    std::vector<DelayedDespawn> m_delayedDespawnList;
};

} // namespace Quendle::Core
