#pragma once
// Single-instance scene components: at most one live instance of each type T.
//
// T derives from one of the families (SingletonBehaviour<T>, Singleton<T>,
// SceneSingleton<T>), which fix its creation flags, and declares its names with
// ENGINE_COMPONENT. Instance() returns the registered instance; when there is none it
// finds, creates or refuses one according to the flags (null while the runtime is not
// playing). Exists() tells whether a live instance is registered and never creates one.
//
// The registration is a weak handle: it reads empty the moment the instance is destroyed.
// Registration runs in the component's creation hook (Awake), release in OnDestroy; a type
// that overrides them must call the base hook, and a type that adds its own registration
// work overrides RegisterInstance and runs the base step first. Creation hooks run at
// execution order -31998. Misuse raises AccessViolationError. Main thread only.

#include "core/pools/StringUtils.h"
#include "core/singletons/AccessViolationError.h"
#include "core/singletons/SingletonFlagsAttribute.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/core/Runtime.h"

#include <optional>
#include <string>
#include <vector>

namespace Quendle::Core {

template <typename T>
class BaseSingleton : public Engine::Component {
public:
    static constexpr int c_executionOrder = -31998;

    static T* Instance()
    {
        if (T* instance = s_instance.Get()) [[likely]]
            return instance;
        return FindOrCreateInstance();
    }

    static bool Exists() noexcept { return static_cast<bool>(s_instance); }

protected:
    BaseSingleton() = default;

    void Awake() override { RegisterInstance(); }
    void OnDestroy() override { ReleaseInstance(); }

    virtual void RegisterInstance()
    {
        T* self = static_cast<T*>(this);
        T* registered = s_instance.Get();
        if (registered != nullptr && registered != self) {
            Engine::Destroy(*this);
            throw AccessViolationError(
                StringUtils::Format("Multiple instances of singleton (type:{0}) detected! Very strange!", T::c_typeName));
        }
        s_instance = self;
        if (HasFlag(Flags(), CreationFlags::DontDestroyOnLoad))
            Engine::GameObject::DontDestroyOnLoad(gameObject());
    }

    virtual void ReleaseInstance()
    {
        if (s_instance.Refers(*this))
            s_instance.Reset();
    }

private:
    static CreationFlags Flags()
    {
        if (!s_cachedAttributes) {
            s_cachedAttributes = FindSingletonFlags<T>();
            if (!s_cachedAttributes)
                throw AccessViolationError(StringUtils::Format(
                    "Creating Singleton: {0}. Singleton is missing SingletonFlagsAttribute!", T::c_typeName));
        }
        return s_cachedAttributes->CreationProperties();
    }

    [[gnu::noinline]] static T* FindOrCreateInstance()
    {
        if (!Engine::Runtime::IsPlaying())
            return nullptr;
        const CreationFlags flags = Flags();
        if (HasFlag(flags, CreationFlags::AllowFindObjects)) {
            const std::vector<T*> found = Engine::GameObject::FindObjectsOfType<T>();
            if (found.size() == 1) {
                s_instance = found.front();
                return found.front();
            }
            if (found.size() > 1) {
                std::string names;
                for (const T* instance : found) {
                    if (!names.empty())
                        names += ", ";
                    names += instance->gameObject().name();
                }
                throw AccessViolationError(
                    StringUtils::Format("Multiple instances of {0} attached to {1} objects: ", T::c_typeName, names));
            }
        }
        if (!HasFlag(flags, CreationFlags::AllowAutomaticCreation))
            throw AccessViolationError(StringUtils::Format(
                "Creating Singleton: {0} these should be instantiated in the scene not at runtime", T::c_typeName));
        T& created = Engine::GameObject::Create(std::string(T::c_typeName)).template AddComponent<T>();
        s_instance = &created;
        return &created;
    }

    static inline Engine::Handle<T> s_instance;
    static inline std::optional<SingletonFlagsAttribute> s_cachedAttributes;
};

} // namespace Quendle::Core
