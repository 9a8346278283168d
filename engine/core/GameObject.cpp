/*
 * Objects form a tree in which parents own their children and the roots belong to two lists in the
 * runtime state, one for the scene and one for persistent objects. Reparenting moves an object's
 * unique_ptr between these owners. A change of active flag or parent records the effective state,
 * propagates the new one, and calls Activate or Deactivate only if it flipped. Lookups walk the
 * tree by name or use the tag index, and SendMessage calls registered methods by name.
 */
#include "engine/core/GameObject.h"

#include "engine/core/Console.h"
#include "engine/core/RuntimeState.h"

#include <algorithm>
#include <stdexcept>

namespace Engine {

using detail::SceneOps;

GameObject::GameObject(std::string name) : m_name(std::move(name)) {}

GameObject::~GameObject() = default;

GameObject& GameObject::Create(std::string name)
{
    return Create(std::move(name), nullptr);
}

GameObject& GameObject::Create(std::string name, GameObject* parent)
{
    detail::RuntimeState& state = SceneOps::State();
    if (parent != nullptr && parent->IsDestroyed())
        throw std::logic_error("GameObject::Create under a destroyed parent");
    std::unique_ptr<GameObject> object(new GameObject(std::move(name)));
    GameObject& created = *object;
    if (parent != nullptr) {
        // The child takes its parent's persistence and effective activity at once; with no
        // components yet, there are no hooks to fire.
        created.m_parent = parent;
        created.m_persistent = parent->m_persistent;
        created.m_activeInHierarchy = parent->m_activeInHierarchy;
        parent->m_children.push_back(std::move(object));
    } else {
        state.sceneRoots.push_back(std::move(object));
    }
    return created;
}

void GameObject::SetTag(std::string tag)
{
    // Untag runs while m_tag still holds the old tag. An empty tag is not put in the index, so it
    // cannot be searched for.
    SceneOps::Untag(*this);
    m_tag = std::move(tag);
    if (!m_tag.empty() && !IsDestroyed())
        SceneOps::State().tags[m_tag].push_back(this);
}

void GameObject::SetLayerRecursively(int layer)
{
    m_layer = layer;
    for (const auto& child : m_children)
        child->SetLayerRecursively(layer);
}

bool GameObject::ActiveInHierarchy() const noexcept
{
    return m_activeInHierarchy && !IsDestroyed();
}

void GameObject::SetActive(bool active)
{
    if (m_active == active)
        return;
    // The object's own flag may change without effect: under an inactive parent, SetActive(true)
    // leaves the effective state false before and after, and neither Activate nor Deactivate runs.
    const bool wasActive = ActiveInHierarchy();
    m_active = active;
    SceneOps::PropagateActive(*this);
    const bool isActive = ActiveInHierarchy();
    if (wasActive && !isActive)
        SceneOps::Deactivate(*this);
    else if (!wasActive && isActive)
        SceneOps::Activate(*this);
}

void GameObject::SetParent(GameObject* parent)
{
    if (IsDestroyed())
        throw std::logic_error("SetParent on a destroyed object");
    if (parent == m_parent)
        return;
    if (parent != nullptr) {
        if (parent->IsDestroyed())
            throw std::logic_error("SetParent under a destroyed object");
        // Without this walk an object could end up owned by its own descendant, cut off from the
        // roots. Like the other checks it comes before Detach, so a refused move leaves the tree
        // as it was.
        for (const GameObject* ancestor = parent; ancestor != nullptr; ancestor = ancestor->m_parent) {
            if (ancestor == this)
                throw std::logic_error("SetParent under itself or one of its descendants");
        }
    }
    const bool wasActive = ActiveInHierarchy();
    // `self` is the sole owner between the two lists; dropping it here would destroy the object
    // and its subtree.
    std::unique_ptr<GameObject> self = SceneOps::Detach(*this);
    if (parent != nullptr) {
        m_parent = parent;
        SceneOps::SetPersistent(*this, parent->m_persistent);
        parent->m_children.push_back(std::move(self));
    } else {
        SceneOps::RootsOf(*this).push_back(std::move(self));
    }
    SceneOps::PropagateActive(*this);
    const bool isActive = ActiveInHierarchy();
    if (wasActive && !isActive)
        SceneOps::Deactivate(*this);
    else if (!wasActive && isActive)
        SceneOps::Activate(*this);
}

std::size_t GameObject::SiblingIndex() const
{
    const auto& siblings = m_parent != nullptr ? m_parent->m_children : SceneOps::RootsOf(*this);
    const auto found = std::find_if(siblings.begin(), siblings.end(),
                                    [this](const std::unique_ptr<GameObject>& o) { return o.get() == this; });
    return static_cast<std::size_t>(found - siblings.begin());
}

void GameObject::SetSiblingIndex(std::size_t index)
{
    auto& siblings = m_parent != nullptr ? m_parent->m_children : SceneOps::RootsOf(*this);
    const auto found = std::find_if(siblings.begin(), siblings.end(),
                                    [this](const std::unique_ptr<GameObject>& o) { return o.get() == this; });
    if (found == siblings.end())
        return;
    // Taken out before the erase, which would otherwise destroy the object.
    std::unique_ptr<GameObject> self = std::move(*found);
    siblings.erase(found);
    // `index` is the position after the move, clamped to the end of the shortened list. With A, B,
    // C, moving A to 1 gives B, A, C; moving it to 9 gives B, C, A.
    siblings.insert(siblings.begin() + static_cast<std::ptrdiff_t>(std::min(index, siblings.size())), std::move(self));
    // Scene order is hook order among equals.
    SceneOps::State().hookOrderStale = true;
}

// Takes one path segment per turn: for `Arm/Hand` it looks for the child `Arm`, then for `Hand`
// under it. Only the first child with a matching name is followed, so `Hand` under a second `Arm`
// isn't found. A trailing slash asks for a child with an empty name.
GameObject* GameObject::Find(std::string_view path) const
{
    if (path.empty())
        return nullptr;
    const GameObject* current = this;
    while (current != nullptr) {
        const std::size_t slash = path.find('/');
        const std::string_view segment = path.substr(0, slash);
        const GameObject* next = nullptr;
        for (const auto& child : current->m_children) {
            if (child->m_name == segment) {
                next = child.get();
                break;
            }
        }
        if (slash == std::string_view::npos)
            return const_cast<GameObject*>(next);
        current = next;
        path.remove_prefix(slash + 1);
    }
    return nullptr;
}

std::string GameObject::FullPath() const
{
    std::string path = m_name;
    for (const GameObject* ancestor = m_parent; ancestor != nullptr; ancestor = ancestor->m_parent)
        path = ancestor->m_name + "/" + path;
    return path;
}

std::size_t GameObject::ComponentCount() const
{
    return static_cast<std::size_t>(std::count_if(m_components.begin(), m_components.end(),
                                                  [](const auto& component) { return !component->IsDestroyed(); }));
}

void GameObject::Attach(std::unique_ptr<Component> component, const ComponentType& type)
{
    if (IsDestroyed())
        throw std::logic_error("AddComponent on a destroyed object");
    SceneOps::Attach(*this, std::move(component), type);
}

bool GameObject::SendMessage(std::string_view method, std::optional<std::string_view> argument)
{
    if (!ActiveInHierarchy())
        return false;
    // Handles are collected first because a called method may add components, which can reallocate
    // m_components, or destroy a later receiver, whose handle then yields null.
    std::vector<Handle<Component>> receivers;
    for (const auto& component : m_components) {
        if (!component->IsDestroyed())
            receivers.emplace_back(component.get());
    }
    bool delivered = false;
    for (const Handle<Component>& receiver : receivers) {
        Component* component = receiver.Get();
        if (component == nullptr)
            continue;
        const MethodBinding* binding = component->GetType().FindMethod(method);
        if (binding == nullptr)
            continue;
        // A missing argument reads as empty text; numbers and bools need one.
        std::optional<ArgumentValue> value;
        if (argument || binding->kind == ArgumentKind::None || binding->kind == ArgumentKind::String)
            value = ParseArgument(binding->kind, argument.value_or(std::string_view()));
        if (!value) {
            Console::Error("SendMessage " + std::string(component->TypeName()) + "." + std::string(method) + " on '" +
                           m_name + "': argument '" + std::string(argument.value_or("")) +
                           "' does not convert to the method's parameter");
            // Only this receiver is passed over; another component's method of the same name may
            // take a different kind of argument.
            continue;
        }
        delivered = true;
        binding->call(*component, *value);
    }
    return delivered;
}

// Searches depth first, scene roots before persistent ones, and returns the first match. Skipping
// an inactive object skips its whole subtree too, since its children are never pushed.
GameObject* GameObject::FindObjectByName(std::string_view name)
{
    detail::RuntimeState& state = SceneOps::State();
    std::vector<GameObject*> stack;
    for (auto* roots : {&state.sceneRoots, &state.persistentRoots}) {
        for (const auto& root : *roots) {
            stack.assign(1, root.get());
            while (!stack.empty()) {
                GameObject* object = stack.back();
                stack.pop_back();
                if (!object->m_active)
                    continue;
                if (object->m_name == name)
                    return object;
                // Pushed in reverse so the first child is on top of the stack and visited next.
                for (auto child = object->m_children.rbegin(); child != object->m_children.rend(); ++child)
                    stack.push_back(child->get());
            }
        }
    }
    return nullptr;
}

std::vector<GameObject*> GameObject::FindGameObjectsWithTag(std::string_view tag)
{
    detail::RuntimeState& state = SceneOps::State();
    std::vector<GameObject*> found;
    const auto tagged = state.tags.find(std::string(tag));
    if (tagged == state.tags.end())
        return found;
    for (GameObject* object : tagged->second) {
        // SetTag indexes inactive objects as well, so they are filtered out here.
        if (object->ActiveInHierarchy())
            found.push_back(object);
    }
    return found;
}

std::vector<Component*> GameObject::AllComponents(bool includeInactive)
{
    std::vector<Component*> components;
    SceneOps::CollectComponents(!includeInactive, components);
    return components;
}

void GameObject::DontDestroyOnLoad(GameObject& object)
{
    if (object.IsDestroyed())
        return;
    // Only a root can be owned by persistentRoots, so a child leaves its parent first.
    if (!object.IsRoot())
        object.SetParent(nullptr);
    if (object.m_persistent)
        return;
    // Removed from its current owner while m_persistent is still false; the flag changes before
    // the new list takes it.
    std::unique_ptr<GameObject> owned = SceneOps::Detach(object);
    SceneOps::SetPersistent(object, true);
    SceneOps::State().persistentRoots.push_back(std::move(owned));
}

} // namespace Engine
