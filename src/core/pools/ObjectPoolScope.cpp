/*
 * Instances circulate between the scene and the idle stacks, with the source's instance id as the
 * key throughout. Spawn gets or builds the set through SetFor, takes the newest living idle
 * instance or clones the template, and Despawn finds the same set again and puts the instance
 * back. QueueDespawn only records a deadline; DespawnDelayTick later feeds due targets into
 * Despawn. PrewarmSource fills the same idle stacks over several frames, and DisposeScope empties
 * everything and raises the flag that stops it.
 */
#include "core/pools/ObjectPoolScope.h"

#include "core/logging/Log.h"
#include "core/logging/LogID.h"
#include "core/pools/FrameTime.h"
#include "core/pools/ObjectPoolManager.h"
#include "core/pools/StringUtils.h"
#include "engine/core/Instantiate.h"
#include "engine/core/Time.h"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace Quendle::Core {

using Logging::Log;

namespace {

Engine::GameObject& ManagerObject()
{
    return ObjectPoolManager::Instance()->gameObject();
}

// The component of `copy` that stands where `original` stands on its own object: the same
// type, at the same place among the components of that type.
Engine::Component* Counterpart(const Engine::Component& original, Engine::GameObject& copy)
{
    // Position is counted among components of the same type only. If the original is the second of
    // two equal components, ordinal becomes 1, so the search in the copy passes one match and
    // returns the next.
    std::size_t ordinal = 0;
    for (const Engine::Component* component : original.gameObject().GetComponents<Engine::Component>()) {
        if (component == &original)
            break;
        if (&component->GetType() == &original.GetType())
            ++ordinal;
    }
    for (Engine::Component* component : copy.GetComponents<Engine::Component>()) {
        if (&component->GetType() != &original.GetType())
            continue;
        if (ordinal == 0)
            return component;
        --ordinal;
    }
    return nullptr;
}

} // namespace

std::size_t ObjectPoolScope::PooledSet::IdleCount() const
{
    // Handles whose object was destroyed still sit in Idle until Spawn pops them, so the size of
    // the vector can be larger than this count.
    return static_cast<std::size_t>(std::count_if(Idle.begin(), Idle.end(), [](const auto& idle) {
        return static_cast<bool>(idle);
    }));
}

// Sharing ownership keeps the scope alive until the destructor has written the final status, even
// if the manager has let go of it by then.
ObjectPoolScope::PrewarmScope::PrewarmScope(std::shared_ptr<ObjectPoolScope> scope) : m_objectPoolScope(std::move(scope))
{
    m_objectPoolScope->PrewarmStatus = PrewarmState::Prewarming;
}

ObjectPoolScope::PrewarmScope::~PrewarmScope()
{
    m_objectPoolScope->PrewarmStatus = PrewarmState::Prewarmed;
}

ObjectPoolScope::ObjectPoolScope(int scopeID, std::shared_ptr<AObjectPoolPrewarmerProfile> profile)
    : m_scopeID(scopeID)
    , m_prewarmerProfile(std::move(profile))
{
    if (m_prewarmerProfile)
        m_prewarmerProfile->ActiveScopeID = scopeID;
}

const ObjectPoolScope::PooledSet* ObjectPoolScope::FindSet(int key) const
{
    const auto found = m_poolSets.find(key);
    return found != m_poolSets.end() ? &found->second : nullptr;
}

ObjectPoolScope::PooledSet* ObjectPoolScope::MutableSet(int key)
{
    const auto found = m_poolSets.find(key);
    return found != m_poolSets.end() ? &found->second : nullptr;
}

std::string ObjectPoolScope::GetPoolName(const Engine::Object& source)
{
    // The cast keeps negative ids readable: -2 becomes FFFFFFFE, which HexToIntParseFast turns
    // back into -2.
    return StringUtils::Format("{0:X}", static_cast<std::uint32_t>(source.GetInstanceID()));
}

int ObjectPoolScope::HexToIntParseFast(std::string_view text) noexcept
{
    // Unsigned arithmetic makes overflow wrap instead of being undefined. For "1F" the steps are
    // 1, then 1 * 16 + 15 = 31.
    std::uint32_t result = 0;
    for (const char c : text) {
        std::uint32_t digit = 0;
        if (c >= '0' && c <= '9')
            digit = static_cast<std::uint32_t>(c - '0');
        else if (c >= 'A' && c <= 'F')
            digit = static_cast<std::uint32_t>(c - 'A' + 10);
        else
            break;
        result = result * 16u + digit;
    }
    return static_cast<int>(result);
}

Engine::GameObject& ObjectPoolScope::ObjectOf(Engine::Object& object)
{
    // Whatever is not a component is taken to be a scene object without a check, so callers must
    // pass one of the two.
    if (auto* component = dynamic_cast<Engine::Component*>(&object))
        return component->gameObject();
    return static_cast<Engine::GameObject&>(object);
}

Engine::Object* ObjectPoolScope::MakeTemplate(Engine::Object& source, SourceKind kind, int key)
{
    Engine::GameObject& original = ObjectOf(source);
    // The source is switched off while it is copied so that the template starts out inactive, then
    // it gets its former state back. A source that was already inactive is not touched.
    const bool wasActive = original.activeSelf();
    if (wasActive)
        original.SetActive(false);
    Engine::GameObject& copy = Engine::Instantiate(original, &ManagerObject());
    copy.SetName(StringUtils::Format("{0:X}", static_cast<std::uint32_t>(key)));
    if (wasActive)
        original.SetActive(true);
    if (kind == SourceKind::SceneObject)
        return &copy;
    // The whole object was copied, so the component to hand out has to be located in the copy.
    // Null here leaves the set without a template, and Spawn then returns null.
    Engine::Component* templ = Counterpart(static_cast<Engine::Component&>(source), copy);
    if (kind == SourceKind::Poolable && templ != nullptr)
        static_cast<Poolable*>(templ)->m_sourceInstanceID = key;
    return templ;
}

ObjectPoolScope::PooledSet& ObjectPoolScope::SetFor(Engine::Object& source, SourceKind kind)
{
    const int key = source.GetInstanceID();
    // The lookup creates an empty set for a new key. References into a std::map stay valid when
    // other keys are added, so callers may hold on to the result while more sources are pooled.
    PooledSet& set = m_poolSets[key];
    // A template destroyed from outside the pool is made again.
    if (!set.Template)
        set.Template = MakeTemplate(source, kind, key);
    return set;
}

Engine::Object* ObjectPoolScope::Clone(Engine::Object& templ, const Placement& placement)
{
    Engine::GameObject& original = ObjectOf(templ);
    Engine::GameObject& copy = placement.atPosition
                                   ? Engine::Instantiate(original, placement.position, placement.rotation)
                                   : Engine::Instantiate(original, placement.parent);
    // The template's name is the key in hexadecimal, and Despawn reads it back from the instance,
    // so the clone must carry exactly that name.
    copy.SetName(original.name());
    if (&templ == &original)
        return &copy;
    return Counterpart(static_cast<Engine::Component&>(templ), copy);
}

void ObjectPoolScope::SetupPoolableInstance(Engine::Object& instance, int key)
{
    if (auto* poolable = dynamic_cast<Poolable*>(&instance))
        poolable->m_sourceInstanceID = key;
}

void ObjectPoolScope::DestroyPooledObject(Engine::Object& object)
{
    // For a component this destroys the whole object it sits on, since the pool copies whole
    // objects.
    Engine::Destroy(ObjectOf(object));
}

Engine::Object* ObjectPoolScope::Spawn(Engine::Object& source, SourceKind kind, const Placement& placement,
                                       bool setActive)
{
    const int key = source.GetInstanceID();
    PooledSet& set = SetFor(source, kind);
    Engine::Object* templ = set.Template.Get();
    if (templ == nullptr)
        return nullptr;
    Engine::Object* instance = nullptr;
    // Destroyed instances read as null and are discarded on the way down. With a living A below a
    // dead B, B is popped first and the loop goes on to return A.
    while (instance == nullptr && !set.Idle.empty()) {
        instance = set.Idle.back().Get();
        set.Idle.pop_back();
    }
    if (instance != nullptr) {
        Engine::GameObject& object = ObjectOf(*instance);
        if (placement.atPosition) {
            object.transform().localPosition = placement.position;
            object.transform().localRotation = placement.rotation;
            object.SetParent(nullptr);
        } else {
            // A reused instance may have been moved during its last use, so it takes the
            // template's transform again before it goes under the new parent.
            const Engine::Transform& model = ObjectOf(*templ).transform();
            object.transform() = model;
            object.SetParent(placement.parent);
        }
    } else {
        instance = Clone(*templ, placement);
        if (instance == nullptr)
            return nullptr;
        // Despawn looks up a Poolable by this id rather than by name, so a fresh clone needs it
        // before it leaves the pool.
        if (kind == SourceKind::Poolable)
            SetupPoolableInstance(*instance, key);
    }
    if (kind == SourceKind::Poolable) {
        auto& poolable = static_cast<Poolable&>(*instance);
        // The scope id is scene data of the source; every instance carries it.
        poolable.m_poolScopeID = static_cast<const Poolable&>(*templ).m_poolScopeID;
        poolable.OnSpawn();
    }
    // Activation comes last, after placement and OnSpawn, so the object becomes active fully set
    // up. With setActive false the instance is returned without being activated here.
    if (setActive)
        ObjectOf(*instance).SetActive(true);
    return instance;
}

Engine::GameObject* ObjectPoolScope::SpawnGeneric(Engine::GameObject& source, const Engine::Vector3& position,
                                                  float rotation, bool setActive)
{
    return static_cast<Engine::GameObject*>(
        Spawn(source, SourceKind::SceneObject, Placement{true, position, rotation, nullptr}, setActive));
}

Engine::GameObject* ObjectPoolScope::SpawnGeneric(Engine::GameObject& source, Engine::GameObject* parent, bool setActive)
{
    return static_cast<Engine::GameObject*>(Spawn(source, SourceKind::SceneObject, Placement{false, {}, 0.0f, parent}, setActive));
}

bool ObjectPoolScope::IsIdle(const PooledSet& set, const Engine::Object& instance) const
{
    return std::any_of(set.Idle.begin(), set.Idle.end(), [&instance](const auto& idle) { return idle.Refers(instance); });
}

void ObjectPoolScope::Despawn(Engine::Object& instance, SourceKind kind)
{
    Engine::GameObject& object = ObjectOf(instance);
    // The kind decides where the key is read from, so it has to match the kind the instance was
    // spawned with.
    const int key = kind == SourceKind::Poolable ? static_cast<Poolable&>(instance).m_sourceInstanceID
                                                 : HexToIntParseFast(object.name());
    PooledSet* set = MutableSet(key);
    // No set exists under this key in this scope, so there is no stack to return to and the object
    // is destroyed instead.
    if (set == nullptr) {
        Log::Warning(LogID::GAME_OBJECT_POOL(),
                     "Attempting to return non registered object to pool. Did you forget to spawn from ObjectPool?");
        DestroyPooledObject(instance);
        return;
    }
    // An instance in the pool twice would be handed to two users.
    if (object.parent() == &ManagerObject() && IsIdle(*set, instance)) {
        Log::Warning(LogID::GAME_OBJECT_POOL(), "Object '{0}' is already in the pool. Ignoring despawn.", object.name());
        return;
    }
    // An early despawn cancels the delayed one. Otherwise the old deadline could pull the instance
    // away from its next user.
    const auto waiting = std::find_if(m_delayedDespawnList.begin(), m_delayedDespawnList.end(),
                                      [&instance](const DelayedDespawn& entry) { return entry.Target.Refers(instance); });
    if (waiting != m_delayedDespawnList.end()) {
        // The last entry fills the gap, so nothing is shifted and the list keeps no order. The
        // test avoids moving the last entry onto itself.
        if (waiting + 1 != m_delayedDespawnList.end())
            *waiting = std::move(m_delayedDespawnList.back());
        m_delayedDespawnList.pop_back();
    }
    object.SetActive(false);
    if (kind == SourceKind::Poolable)
        static_cast<Poolable&>(instance).OnDespawn();
    object.SetParent(&ManagerObject());
    // The instance joins the stack only after OnDespawn has run, so a spawn made from within that
    // call cannot be given this same instance.
    set->Idle.emplace_back(&instance);
}

void ObjectPoolScope::QueueDespawn(Engine::Object& instance, float delay, bool independentTime)
{
    // A target has at most one entry, and the first deadline stands; a second request does not
    // shorten or extend it.
    const bool waiting = std::any_of(m_delayedDespawnList.begin(), m_delayedDespawnList.end(),
                                     [&instance](const DelayedDespawn& entry) { return entry.Target.Refers(instance); });
    if (waiting) {
        Log::Warning(LogID::GAME_OBJECT_POOL(), "Object '{0}' is already being despawned. Ignoring delayed despawn.",
                     ObjectOf(instance).name());
        return;
    }
    DelayedDespawn entry;
    entry.IsIndependentTime = independentTime;
    // The deadline is absolute on the chosen clock: a delay of 2.5 queued at 10 is due once that
    // clock reaches 12.5.
    entry.DespawnTime = (independentTime ? Engine::Time::unscaledTime() : Engine::Time::time()) + delay;
    entry.Target = &instance;
    // Poolable is itself a component, so it must be tested before falling back to the plain
    // component kind.
    if (dynamic_cast<Engine::GameObject*>(&instance) != nullptr)
        entry.Kind = SourceKind::SceneObject;
    else if (dynamic_cast<Poolable*>(&instance) != nullptr)
        entry.Kind = SourceKind::Poolable;
    else
        entry.Kind = SourceKind::Component;
    m_delayedDespawnList.push_back(std::move(entry));
    // The scope registers for ticks when its list goes from empty to one entry; later entries
    // share that registration.
    if (m_delayedDespawnList.size() == 1)
        ObjectPoolManager::Instance()->RegisterPendingDelayedDespawnScope(*this);
}

void ObjectPoolScope::DespawnDelayTick(double scaledTime, double unscaledTime)
{
    // Going backwards suits removal by swapping: the entry moved into slot i comes from the end,
    // which was already visited. With A, B, C and only A due, C lands in slot 0 after its own
    // check.
    for (std::size_t i = m_delayedDespawnList.size(); i-- > 0;) {
        // Despawn can run OnDespawn, which may itself shorten the list, so the index is checked
        // again on each pass.
        if (i >= m_delayedDespawnList.size())
            continue;
        DelayedDespawn& entry = m_delayedDespawnList[i];
        Engine::Object* target = entry.Target.Get();
        const bool due = target == nullptr || entry.DespawnTime <= (entry.IsIndependentTime ? unscaledTime : scaledTime);
        if (!due)
            continue;
        // The kind is copied, like the target pointer above, because the swap below overwrites the
        // slot that entry refers to.
        const SourceKind kind = entry.Kind;
        if (i + 1 != m_delayedDespawnList.size())
            entry = std::move(m_delayedDespawnList.back());
        // The entry leaves the list before Despawn runs, so Despawn finds no waiting entry for
        // this target and the list may change freely during the call.
        m_delayedDespawnList.pop_back();
        // A target destroyed elsewhere simply leaves the list.
        if (target != nullptr)
            Despawn(*target, kind);
    }
    if (m_delayedDespawnList.empty())
        ObjectPoolManager::Instance()->UnregisterPendingDelayedDespawnScope(*this);
}

void ObjectPoolScope::DisposeScope()
{
    // The flag is set first because prewarm routines can still hold the scope; PrewarmSource
    // checks it after each wait and stops.
    m_disposed = true;
    if (m_prewarmerProfile) {
        m_prewarmerProfile->ActiveScopeID = InvalidScopeID;
        m_prewarmerProfile.reset();
    }
    for (auto& [key, set] : m_poolSets) {
        for (const auto& idle : set.Idle) {
            if (Engine::Object* instance = idle.Get())
                DestroyPooledObject(*instance);
        }
        if (Engine::Object* templ = set.Template.Get())
            DestroyPooledObject(*templ);
    }
    m_poolSets.clear();
    // Noted before the list is cleared, since afterwards nothing would show that the scope had
    // despawns waiting with the manager.
    const bool pending = !m_delayedDespawnList.empty();
    for (const DelayedDespawn& entry : m_delayedDespawnList) {
        if (Engine::Object* target = entry.Target.Get())
            DestroyPooledObject(*target);
    }
    m_delayedDespawnList.clear();
    if (pending && ObjectPoolManager::Exists())
        ObjectPoolManager::Instance()->UnregisterPendingDelayedDespawnScope(*this);
}

std::optional<Engine::Task> ObjectPoolScope::PrewarmPool(unsigned int targetRate)
{
    // The status leaves NoPrewarm once a PrewarmScope opens and never returns to it, which is what
    // limits prewarming to one run.
    if (PrewarmStatus != PrewarmState::NoPrewarm || !m_prewarmerProfile)
        return std::nullopt;
    // shared_from_this requires that the scope is already owned by a shared_ptr.
    return m_prewarmerProfile->Prewarm(shared_from_this(), targetRate);
}

// The scope and the source handle are taken by value so that they live in the coroutine across its
// waits, while the handle still lets the source be destroyed.
Engine::Task ObjectPoolScope::PrewarmSource(std::shared_ptr<ObjectPoolScope> scope, Engine::Handle<Engine::Object> source,
                                            SourceKind kind, unsigned int count, unsigned int targetRate)
{
    if (scope->PrewarmStatus != PrewarmState::Prewarming) {
        Log::Error(LogID::GAME_OBJECT_POOL(), "Cannot prewarm outside of prewarm scope!");
        co_return;
    }
    Engine::Object* original = source.Get();
    if (original == nullptr || scope->m_disposed)
        co_return;
    // Name and key are copied now because the source may be gone after the first wait, when both
    // are still needed.
    const std::string name = ObjectOf(*original).name();
    const int key = original->GetInstanceID();
    Log::Info(LogID::GAME_OBJECT_POOL(), "[{2}] [{0}] Prewarming... Count: {1}", name, count, Engine::Time::frameCount());
    scope->SetFor(*original, kind);
    FrameTime::RateLimiter limiter(targetRate);
    while (true) {
        // Looked up afresh after every wait: the scope may have ended meanwhile.
        PooledSet* set = scope->m_disposed || !ObjectPoolManager::Exists() ? nullptr : scope->MutableSet(key);
        // Only living instances count. With a count of 5 and three idle handles, one of them dead,
        // three more clones are made.
        if (set == nullptr || set->IdleCount() >= count)
            break;
        if (!limiter.CanProcessMoreInThisFrame()) {
            Log::Info(LogID::GAME_OBJECT_POOL(), "[{3}] [{0}] Prewarmed progress: {1}/{2}", name, set->IdleCount(), count,
                      Engine::Time::frameCount());
            co_await Engine::WaitForEndOfFrame();
            // The loop restarts instead of going on, because the set pointer may no longer be
            // valid after the wait.
            continue;
        }
        Engine::Object* templ = set->Template.Get();
        // A template lost during a wait is rebuilt from the source if that still lives; with both
        // gone there is nothing left to clone.
        if (templ == nullptr) {
            Engine::Object* again = source.Get();
            if (again == nullptr)
                break;
            scope->SetFor(*again, kind);
            continue;
        }
        // The clone goes straight under the manager and, like its template, is inactive. OnSpawn
        // is left to the first real spawn.
        Engine::Object* instance = Clone(*templ, Placement{false, {}, 0.0f, &ManagerObject()});
        if (instance == nullptr)
            break;
        if (kind == SourceKind::Poolable)
            SetupPoolableInstance(*instance, key);
        set->Idle.emplace_back(instance);
    }
    limiter.Dispose();
    Log::Info(LogID::GAME_OBJECT_POOL(), "[{1}] [{0}] Prewarming Complete: {2}", name, Engine::Time::frameCount(), count);
}

} // namespace Quendle::Core
