/*
 * Finds a node's clip by walking from it up through its parents and intersecting the screen
 * rectangles of the enabled masks on the way. The point test builds on that walk, and a node with
 * no mask over it is visible everywhere.
 */
#include "engine/ui/RectMask.h"

#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>

namespace Engine {

std::optional<Rect> RectMask::ClipOf(const GameObject& node)
{
    std::optional<Rect> clip;
    for (const GameObject* at = &node; at != nullptr; at = at->parent()) {
        const RectMask* mask = at->GetComponent<RectMask>();
        if (mask == nullptr || !mask->enabled())
            continue;
        const Rect rect = RectTransform::ScreenRectOf(*at);
        clip = clip.has_value() ? Intersect(*clip, rect) : rect;
    }
    return clip;
}

bool RectMask::IsVisibleAt(const GameObject& node, Vector2 screenPoint)
{
    const std::optional<Rect> clip = ClipOf(node);
    return !clip.has_value() || clip->Contains(screenPoint);
}

Rect RectMask::Intersect(const Rect& a, const Rect& b) noexcept
{
    const float left = std::max(a.min.x, b.min.x);
    const float bottom = std::max(a.min.y, b.min.y);
    const float right = std::min(a.Max().x, b.Max().x);
    const float top = std::min(a.Max().y, b.Max().y);
    // Spans 0..10 and 20..30 give left 20 and right 10; the floor makes that width 0 instead of
    // -10.
    return {{left, bottom}, {std::max(0.0f, right - left), std::max(0.0f, top - bottom)}};
}

} // namespace Engine
