#pragma once
// Delivery of one pointer event to the receivers of a node (PointerHandlers.h).
//
// A receiver takes events while it is live, enabled and on an object active in the
// hierarchy. Execute calls every such receiver of kind H on one node, in component
// order; before each call it checks through a weak handle that the receiver still lives
// and still takes events, so a receiver that destroys its own node, a sibling or the
// whole screen never leads to a call into freed memory. HandlerNode finds the nearest
// node at or above `start` with a receiver of kind H; ExecuteHierarchy delivers there.
// Main thread only.

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"

#include <vector>

namespace Engine::ExecuteEvents {

inline bool Receives(const Component& component)
{
    return !component.IsDestroyed() && component.isActiveAndEnabled();
}

// The first receiver of kind H on `node` that takes events now, or null.
template <typename H>
H* FirstReceiver(const GameObject& node)
{
    // The common case, one receiver of a kind, needs no list.
    H* first = node.GetComponent<H>();
    if (first == nullptr)
        return nullptr;
    if (const auto* component = dynamic_cast<const Component*>(first); component != nullptr && Receives(*component))
        return first;
    for (H* candidate : node.GetComponents<H>()) {
        if (const auto* component = dynamic_cast<const Component*>(candidate); component != nullptr && Receives(*component))
            return candidate;
    }
    return nullptr;
}

template <typename H>
GameObject* HandlerNode(GameObject* start)
{
    for (GameObject* node = start; node != nullptr; node = node->parent()) {
        if (FirstReceiver<H>(*node) != nullptr)
            return node;
    }
    return nullptr;
}

// Calls `call(H&)` on every receiver of kind H on `node`; true when any took it.
template <typename H, typename Call>
bool Execute(GameObject& node, Call&& call)
{
    if (FirstReceiver<H>(node) == nullptr)
        return false;
    std::vector<Handle<Component>> receivers;
    for (H* receiver : node.GetComponents<H>()) {
        if (auto* component = dynamic_cast<Component*>(receiver))
            receivers.emplace_back(*component);
    }
    bool delivered = false;
    for (const Handle<Component>& handle : receivers) {
        Component* component = handle.Get();
        if (component == nullptr || !Receives(*component))
            continue;
        if (H* receiver = dynamic_cast<H*>(component)) {
            call(*receiver);
            delivered = true;
        }
    }
    return delivered;
}

// Delivers to the nearest node at or above `start` with a receiver of kind H; returns
// that node (null when none). The node may be destroyed by the time this returns, so
// callers that keep it take a handle first.
template <typename H, typename Call>
GameObject* ExecuteHierarchy(GameObject* start, Call&& call)
{
    GameObject* node = HandlerNode<H>(start);
    if (node == nullptr)
        return nullptr;
    Handle<GameObject> kept(*node);
    Execute<H>(*node, call);
    return kept.Get();
}

} // namespace Engine::ExecuteEvents
