#pragma once
// A rectangular clipping mask: what lies below the node (the node's own image and text
// included) is drawn only inside the node's screen rectangle, and the pointer reaches it
// only there. Masks nest: a node is clipped by every enabled mask on it and its
// ancestors (the intersection). For scroll views and labels that must not spill. Main
// thread only.

#include "engine/core/Component.h"
#include "engine/ui/Rect.h"
#include "engine/ui/Vector2.h"

#include <optional>

namespace Engine {

class GameObject;

class RectMask : public Component {
    ENGINE_COMPONENT(RectMask, "Engine.UI.RectMask")

public:
    RectMask() = default;

    // The screen rectangle `node` is clipped to, or none when no mask clips it. An empty
    // intersection gives a rectangle of zero size.
    static std::optional<Rect> ClipOf(const GameObject& node);
    // Whether a point in screen pixels lies inside every mask over `node`.
    static bool IsVisibleAt(const GameObject& node, Vector2 screenPoint);

    // The intersection of two rectangles (zero size when they do not meet).
    static Rect Intersect(const Rect& a, const Rect& b) noexcept;
};

} // namespace Engine
