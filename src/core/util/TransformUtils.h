#pragma once
// Scene-hierarchy helpers: an object's path from the top of its hierarchy, destroying
// every child, and setting a layer on a whole subtree. Main thread only.

#include <string>

namespace Engine {
class GameObject;
}

namespace Quendle::Core {

class TransformUtils {
public:
    TransformUtils() = delete;

    // The names from the top of the hierarchy down to `node`, joined by '/'.
    static std::string GetFullPath(const Engine::GameObject& node);
    // As GetFullPath, but starting below `root`; a root that is not an ancestor gives the
    // full path.
    static std::string GetFullPathToRoot(const Engine::GameObject& node, const Engine::GameObject* root);
    // Destroys every child's object, from the last to the first: at once when `immediate`,
    // else detached now and freed at the end of the frame.
    static void DestroyChildren(Engine::GameObject& node, bool immediate);
    // Sets the layer on the object and on every descendant, depth first in child order.
    static void SetLayerRecusively(Engine::GameObject& object, int layer);
};

} // namespace Quendle::Core
