/*
 * Combines the canvas groups on a node and its ancestors: alphas multiply, while one enabled group
 * with its flag off is enough to turn off interaction or raycasts. The static queries walk from
 * the node to the root on each call and cache nothing, so a changed group or parent shows at the
 * next query.
 */
#include "engine/ui/CanvasGroup.h"

#include "engine/core/Console.h"
#include "engine/core/GameObject.h"

#include <algorithm>
#include <cmath>

namespace Engine {

namespace {

// The group on `node` that counts, or null.
const CanvasGroup* CountingGroup(const GameObject& node)
{
    const CanvasGroup* group = node.GetComponent<CanvasGroup>();
    return group != nullptr && group->enabled() ? group : nullptr;
}

} // namespace

void CanvasGroup::SetAlpha(float alpha)
{
    if (!std::isfinite(alpha)) {
        Console::Warning("CanvasGroup on '" + gameObject().name() + "': refused an alpha that is not a number");
        return;
    }
    m_alpha = std::clamp(alpha, 0.0f, 1.0f);
}

float CanvasGroup::EffectiveAlpha(const GameObject& node)
{
    float alpha = 1.0f;
    for (const GameObject* at = &node; at != nullptr; at = at->parent()) {
        // Clamped again because m_alpha is also bound as a field, a way in that does not pass
        // SetAlpha. Groups of 0.5 and 0.4 give 0.2.
        if (const CanvasGroup* group = CountingGroup(*at))
            alpha *= std::clamp(group->m_alpha, 0.0f, 1.0f);
    }
    return alpha;
}

bool CanvasGroup::IsInteractable(const GameObject& node)
{
    for (const GameObject* at = &node; at != nullptr; at = at->parent()) {
        if (const CanvasGroup* group = CountingGroup(*at); group != nullptr && !group->m_interactable)
            return false;
    }
    return true;
}

bool CanvasGroup::BlocksRaycasts(const GameObject& node)
{
    for (const GameObject* at = &node; at != nullptr; at = at->parent()) {
        if (const CanvasGroup* group = CountingGroup(*at); group != nullptr && !group->m_blocksRaycasts)
            return false;
    }
    return true;
}

void CanvasGroup::BindMembers(TypeBinder<CanvasGroup>& binder)
{
    binder.Field("m_alpha", &CanvasGroup::m_alpha);
    binder.Field("m_interactable", &CanvasGroup::m_interactable);
    binder.Field("m_blocksRaycasts", &CanvasGroup::m_blocksRaycasts);
}

} // namespace Engine
