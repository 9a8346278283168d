/*
 * Clones a scene object tree in two passes that share a CopyPlan. CopyTree first makes the bare
 * objects and components and records which original became which copy; CopyComponentState then
 * fills in the component state, using that record to re-point references. Build runs both and
 * restores the active flags below the root. Each Instantiate overload activates the root last,
 * just before its batch closes.
 */
#include "engine/core/Instantiate.h"

#include "engine/core/Component.h"
#include "engine/core/Console.h"
#include "engine/core/MethodRegistry.h"
#include "engine/core/SceneBatch.h"

#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Engine {

namespace {

struct CopyPlan {
    // Original object or component -> its copy, for re-pointing references.
    std::unordered_map<const Object*, Object*> copies;
    // Original and copy in creation order, limited to components that could be made.
    std::vector<std::pair<const Component*, Component*>> components;
};

GameObject& CopyTree(const GameObject& original, GameObject* parent, CopyPlan& plan)
{
    GameObject& copy = GameObject::Create(original.name(), parent);
    // Inactive first, so nothing of the copy is created while it is half built.
    copy.SetActive(false);
    copy.SetTag(original.tag());
    copy.SetLayer(original.layer());
    copy.transform() = original.transform();
    plan.copies.emplace(&original, &copy);
    for (Component* component : original.GetComponents<Component>()) {
        const ComponentType& type = component->GetType();
        // A default-made component only; its state waits for CopyComponentState, because its
        // references may lead to objects that have no copy yet.
        Component* made = type.AddTo(copy);
        if (made == nullptr) {
            Console::Warning("Instantiate: " + std::string(type.FullName()) + " on '" + original.name() +
                             "' cannot be made without arguments and is left out of the copy");
            continue;
        }
        made->SetEnabled(component->enabled());
        plan.copies.emplace(component, made);
        plan.components.emplace_back(component, made);
    }
    // Creating the children in index order keeps sibling order, since new objects join as the last
    // sibling.
    for (std::size_t index = 0; index < original.ChildCount(); ++index)
        CopyTree(original.Child(index), &copy, plan);
    return copy;
}

void CopyComponentState(const CopyPlan& plan)
{
    for (const auto& [from, to] : plan.components) {
        const ComponentType& type = from->GetType();
        for (const FieldDescriptor& field : type.Fields())
            field.set(*to, field.get(*from));
        // A handle to the original's root or a child is found in the map and becomes a handle to
        // the matching copy. A target outside the tree is not found and stays shared, and an empty
        // handle is set as null.
        for (const ReferenceDescriptor& reference : type.References()) {
            if (!reference.get)
                continue;
            Object* target = reference.get(*from);
            if (target != nullptr) {
                const auto inside = plan.copies.find(target);
                if (inside != plan.copies.end())
                    target = inside->second;
            }
            reference.set(*to, target);
        }
        for (const AssetFieldDescriptor& asset : type.AssetFields()) {
            if (asset.copy)
                asset.copy(*to, *from);
        }
        // Runs last, so a type's own CopyFrom finds this component's registered fields and
        // references already in place and has the final say over them.
        type.CopyState(*to, *from);
    }
}

// Builds the copy, then lets its objects take their own active flags; the batch runs the
// creation hooks when it closes.
GameObject& Build(const GameObject& original, GameObject* parent, CopyPlan& plan)
{
    GameObject& copy = CopyTree(original, parent, plan);
    CopyComponentState(plan);
    // The map also holds components, which the cast filters out. Its order is arbitrary, which
    // does no harm: the root is skipped and still inactive, so nothing below it becomes active in
    // the hierarchy yet.
    for (const auto& [from, to] : plan.copies) {
        if (const auto* object = dynamic_cast<const GameObject*>(from); object != nullptr && object != &original)
            static_cast<GameObject*>(to)->SetActive(object->activeSelf());
    }
    return copy;
}

} // namespace

GameObject& Instantiate(const GameObject& original, GameObject* parent)
{
    CopyPlan plan;
    GameObject* copy = nullptr;
    {
        SceneBatch batch;
        copy = &Build(original, parent, plan);
        copy->SetActive(original.activeSelf());
    }
    return *copy;
}

GameObject& Instantiate(const GameObject& original, const Vector3& position, float rotation)
{
    CopyPlan plan;
    GameObject* copy = nullptr;
    {
        SceneBatch batch;
        copy = &Build(original, nullptr, plan);
        // Placed while the root is still inactive and the batch open, so creation hooks see the
        // final position and rotation.
        copy->transform().localPosition = position;
        copy->transform().localRotation = rotation;
        copy->SetActive(original.activeSelf());
    }
    return *copy;
}

} // namespace Engine
