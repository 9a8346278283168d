#pragma once
// Components: behaviour attached to a scene object.
//
// Every concrete component type opens its class body with
//     ENGINE_COMPONENT(MyComponent, "Quendle.Core.MyComponent")
// which gives it its short type name (the class name) and its full dotted name (nested
// types use '+'); AddComponent refuses types without it at compile time. The macro ends in
// `private:`. A type may set its execution order with
//     static constexpr int c_executionOrder = -100;
// (default 0; lower runs first, for creation and for every per-frame hook).
//
// Hooks, each optional and run by the engine: Awake (creation, inside AddComponent, at
// the close of a scene batch, or at first activation of an inactive object), OnEnable,
// Start (once, on the frame after creation, before the first Update), Update,
// FixedUpdate, LateUpdate, OnDisable, OnDestroy, and the application hooks. A hook's
// exception is caught by the engine and logged with the component's type and object name.
// `enabled` gates the update hooks and fires OnEnable/OnDisable while the object is active.
// The constructor runs before the component is attached: use Awake for scene work.
//
// Tasks started here (StartCoroutine) stop when the component is destroyed or its object
// is deactivated; disabling the component does not stop them. Invoke calls a method
// registered by name (MethodRegistry.h) after a delay in scaled time; only destroying the
// component or CancelInvoke stops it, even when the call is due in the frame in which it
// is cancelled. The scene owns components. Main thread only.

#include "engine/core/Object.h"
#include "engine/core/Task.h"

#include <cstdint>
#include <string_view>

#define ENGINE_COMPONENT(Type, FullName)                                               \
public:                                                                                \
    using EngineComponentSelf = Type;                                                  \
    static constexpr std::string_view c_typeName = #Type;                              \
    static constexpr std::string_view c_fullTypeName = FullName;                       \
    std::string_view TypeName() const override { return c_typeName; }                  \
    std::string_view FullTypeName() const override { return c_fullTypeName; }          \
                                                                                       \
private:

namespace Engine {

class ComponentType;

class Component : public Object {
public:
    static constexpr int c_executionOrder = 0;

    ~Component() override;

    GameObject& gameObject() const noexcept { return *m_gameObject; }
    bool enabled() const noexcept { return m_enabled; }
    void SetEnabled(bool enabled);
    // Enabled, created, not destroyed, and its object active in the hierarchy.
    bool isActiveAndEnabled() const;

    virtual std::string_view TypeName() const = 0;
    virtual std::string_view FullTypeName() const = 0;
    const ComponentType& GetType() const noexcept { return *m_type; }
    int ExecutionOrder() const noexcept;

    // Runs `task` at once up to its first wait. Refused (logged, empty handle) when the
    // object is inactive or destroyed, or the task is empty or already started.
    CoroutineHandle StartCoroutine(Task task);
    // Stops a task started on this component; tasks of other components are left alone.
    void StopCoroutine(const CoroutineHandle& handle);
    void StopAllCoroutines();

    // Calls the registered argument-less method `method` after `delaySeconds` of scaled
    // time. False (and logged) when this type registers no such method.
    bool Invoke(std::string_view method, double delaySeconds);
    void CancelInvoke();
    void CancelInvoke(std::string_view method);
    bool IsInvoking(std::string_view method) const;

protected:
    Component() = default;

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void FixedUpdate() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationPause(bool paused) { static_cast<void>(paused); }
    virtual void OnApplicationFocus(bool focused) { static_cast<void>(focused); }
    virtual void OnApplicationQuit() {}

private:
    friend struct detail::SceneOps;

    GameObject* m_gameObject = nullptr;
    const ComponentType* m_type = nullptr;
    std::uint64_t m_sequence = 0;
    bool m_enabled = true;
    bool m_awake = false;
    bool m_awakeQueued = false;
    bool m_started = false;
    bool m_enableFired = false;
    bool m_destroyHooksDone = false;
};

} // namespace Engine
