/*
 * Climbs the scene hierarchy to build paths and descends it to destroy children or set layers.
 * Both path methods share one recursive helper and differ only in where the climb stops.
 */
#include "core/util/TransformUtils.h"

#include "core/pools/StringUtils.h"
#include "engine/core/GameObject.h"

#include <memory>

namespace Quendle::Core {

namespace {

// Recurses to the top first and appends on the way back: C under B under A gives "A/B/C", or "B/C"
// when root is A.
void AppendPath(std::string& builder, const Engine::GameObject& node, const Engine::GameObject* root)
{
    const Engine::GameObject* parent = node.parent();
    if (parent != nullptr && parent != root) {
        AppendPath(builder, *parent, root);
        builder.push_back('/');
    }
    builder.append(node.name());
}

std::string BuildPath(const Engine::GameObject& node, const Engine::GameObject* root)
{
    std::unique_ptr<std::string> builder = StringUtils::Pop();
    AppendPath(*builder, node, root);
    // Copied, not moved, so the pooled string keeps its buffer for the next user.
    std::string path = *builder;
    StringUtils::Push(std::move(builder));
    return path;
}

} // namespace

std::string TransformUtils::GetFullPath(const Engine::GameObject& node)
{
    return BuildPath(node, nullptr);
}

std::string TransformUtils::GetFullPathToRoot(const Engine::GameObject& node, const Engine::GameObject* root)
{
    return BuildPath(node, root);
}

void TransformUtils::DestroyChildren(Engine::GameObject& node, bool immediate)
{
    // Counting down keeps the remaining indexes valid as children go, and the test before the
    // decrement handles zero children.
    for (std::size_t index = node.ChildCount(); index-- > 0;) {
        Engine::GameObject& child = node.Child(index);
        if (immediate)
            Engine::DestroyImmediate(child);
        else
            Engine::Destroy(child);
    }
}

void TransformUtils::SetLayerRecusively(Engine::GameObject& object, int layer)
{
    object.SetLayer(layer);
    for (std::size_t index = 0; index < object.ChildCount(); ++index)
        SetLayerRecusively(object.Child(index), layer);
}

} // namespace Quendle::Core
