#pragma once
// Scene objects: a name, a tag, a layer, an active flag, a place in the hierarchy, a small
// transform and the components they carry.
//
// The scene owns every object: roots belong to the loaded scene or, after
// DontDestroyOnLoad, to the persistent root that survives scene loads; children belong to
// their parent, in sibling order. Pointers returned here stay valid until the object is
// destroyed and freed at the end of the frame; keep a Handle to hold on longer.
// "Scene order" is depth first over the scene's roots, then over the persistent roots.
// An object is active in the hierarchy when it and all its ancestors are active.
//
// AddComponent runs the component's Awake at once (then OnEnable) when the object is
// active and no scene batch is open; inside a batch all creations wait for its close, and
// on an inactive object until the object is first activated. SendMessage calls a method
// registered by name (MethodRegistry.h) on every component of an active object; its
// argument text is converted to the method's parameter type; an exception thrown by a
// method reaches the caller. Needs a live Runtime. Main thread only.

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/MethodRegistry.h"
#include "engine/core/Object.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace Engine {

struct Vector3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    friend bool operator==(const Vector3&, const Vector3&) = default;
};

// Local placement relative to the parent; at the root local equals world. Reparenting
// keeps the local values.
struct Transform {
    Vector3 localPosition{};
    Vector3 localScale{1.0f, 1.0f, 1.0f};
    // Degrees counter-clockwise about the view axis (UI nodes turn about their pivot).
    float localRotation = 0.0f;
};

class GameObject final : public Object {
public:
    // A new, active root object in the loaded scene.
    static GameObject& Create(std::string name);
    // A new, active object under `parent` (a root when parent is null).
    static GameObject& Create(std::string name, GameObject* parent);

    ~GameObject() override;

    const std::string& name() const noexcept { return m_name; }
    void SetName(std::string name) { m_name = std::move(name); }
    const std::string& tag() const noexcept { return m_tag; }
    // Tagged objects are indexed for FindGameObjectsWithTag; the empty tag is not indexed.
    void SetTag(std::string tag);
    int layer() const noexcept { return m_layer; }
    void SetLayer(int layer) noexcept { m_layer = layer; }
    void SetLayerRecursively(int layer);

    bool activeSelf() const noexcept { return m_active; }
    bool ActiveInHierarchy() const noexcept;
    void SetActive(bool active);

    Transform& transform() noexcept { return m_transform; }
    const Transform& transform() const noexcept { return m_transform; }

    GameObject* parent() const noexcept { return m_parent; }
    bool IsRoot() const noexcept { return m_parent == nullptr; }
    // Moves this object under `parent` (last sibling) or, when null, to the roots of the
    // scene it belongs to. Parenting under itself, a descendant or a destroyed object is a
    // programming error (std::logic_error).
    void SetParent(GameObject* parent);
    std::size_t ChildCount() const noexcept { return m_children.size(); }
    GameObject& Child(std::size_t index) const { return *m_children.at(index); }
    std::size_t SiblingIndex() const;
    // Moves this object to position `index` among its siblings (past the end: last). Sibling
    // order is draw and hit-test order.
    void SetSiblingIndex(std::size_t index);
    // "A/B/C" below this object: the first child with each name, inactive ones included.
    GameObject* Find(std::string_view path) const;
    // Names from the root down, joined with '/'.
    std::string FullPath() const;
    // Whether the object belongs to the persistent root.
    bool IsPersistent() const noexcept { return m_persistent; }

    template <typename T, typename... Args>
    T& AddComponent(Args&&... args)
    {
        static_assert(std::is_base_of_v<Component, T>, "AddComponent takes component types");
        static_assert(std::is_same_v<typename T::EngineComponentSelf, T>,
                      "a component type needs ENGINE_COMPONENT(Type, \"Full.Name\") in its class body");
        auto component = std::make_unique<T>(std::forward<Args>(args)...);
        T& added = *component;
        Attach(std::move(component), ComponentTypeOf<T>());
        return added;
    }

    // The first live component that is a T, or null.
    template <typename T>
    T* GetComponent() const
    {
        for (const auto& component : m_components) {
            if (component->IsDestroyed())
                continue;
            if (auto* typed = dynamic_cast<T*>(component.get()))
                return typed;
        }
        return nullptr;
    }

    template <typename T>
    std::vector<T*> GetComponents() const
    {
        std::vector<T*> found;
        for (const auto& component : m_components) {
            if (component->IsDestroyed())
                continue;
            if (auto* typed = dynamic_cast<T*>(component.get()))
                found.push_back(typed);
        }
        return found;
    }

    std::size_t ComponentCount() const;

    // True when at least one component took the message. Unknown names, an inactive or
    // destroyed object, and argument text that does not convert deliver nothing (the
    // last is logged).
    bool SendMessage(std::string_view method, std::optional<std::string_view> argument = std::nullopt);

    // First active object with this name in scene order, or null.
    static GameObject* FindObjectByName(std::string_view name);
    // Active objects carrying `tag`, in the order they were tagged.
    static std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag);
    // Components that are a T, in scene order: those on active objects, or all with
    // includeInactive. Inside an open scene batch this includes components whose Awake has
    // not run yet.
    template <typename T>
    static std::vector<T*> FindObjectsOfType(bool includeInactive = false)
    {
        std::vector<T*> found;
        for (Component* component : AllComponents(includeInactive)) {
            if (auto* typed = dynamic_cast<T*>(component))
                found.push_back(typed);
        }
        return found;
    }
    // Detaches `object` from its parent and moves it to the persistent root.
    static void DontDestroyOnLoad(GameObject& object);

private:
    friend struct detail::SceneOps;

    explicit GameObject(std::string name);
    void Attach(std::unique_ptr<Component> component, const ComponentType& type);
    static std::vector<Component*> AllComponents(bool includeInactive);

    std::string m_name;
    std::string m_tag;
    int m_layer = 0;
    bool m_active = true;
    // Kept by every change of an own flag or of the parent, so the per-frame enabled checks
    // never walk the ancestors.
    bool m_activeInHierarchy = true;
    bool m_persistent = false;
    Transform m_transform;
    GameObject* m_parent = nullptr;
    std::vector<std::unique_ptr<GameObject>> m_children;
    std::vector<std::unique_ptr<Component>> m_components;
};

} // namespace Engine
