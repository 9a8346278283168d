#pragma once
// Base of everything that lives in a scene: scene objects and their components.
//
// Each object has an instance id, unique in the process and stable for its life, and a
// liveness anchor that weak handles (Handle.h) observe; the anchor is cleared the moment
// the object is destroyed, even though its memory is freed only at the end of the frame.
// The scene owns every object; code outside the scene holds handles, never owners.
//
// Destroy detaches at once (path look-ups, child counts, finds and handles no longer see
// it), then runs the disable and destroy hooks and frees at the end of the frame.
// DestroyImmediate does all of it now; it must not be called on an object from inside one
// of that object's own hooks. Destroying something already destroyed does nothing.
// Main thread only.

#include <memory>

namespace Engine {

class Component;
class GameObject;
class Object;

namespace detail {
struct SceneOps;
// `target` is cleared when the object is destroyed, `storage` when its memory is freed.
struct Anchor {
    Object* target = nullptr;
    Object* storage = nullptr;
};
} // namespace detail

template <typename T>
class Handle;

class Object {
public:
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    int GetInstanceID() const noexcept { return m_instanceId; }
    bool IsDestroyed() const noexcept { return m_anchor->target == nullptr; }

protected:
    Object();
    virtual ~Object();

private:
    template <typename T>
    friend class Handle;
    friend struct detail::SceneOps;

    int m_instanceId;
    std::shared_ptr<detail::Anchor> m_anchor;
};

void Destroy(GameObject& object);
void Destroy(Component& component);
void DestroyImmediate(GameObject& object);
void DestroyImmediate(Component& component);

} // namespace Engine
