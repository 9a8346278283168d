/*
 * Sets a node's sizeDelta so that its size along an axis matches its minimum or preferred layout
 * size. Changing the fit, enabling and disabling only mark the layout changed; LateUpdate then
 * asks for the rebuild, unless an enabled layout group on the node does so.
 */
#include "engine/ui/ContentSizeFitter.h"

#include "engine/core/GameObject.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectTransform.h"

namespace Engine {

ContentSizeFitter::Fit ContentSizeFitter::FitOf(int value) noexcept
{
    // An authored number other than 1 or 2 leaves the axis alone.
    return value == 1 ? Fit::MinSize : value == 2 ? Fit::PreferredSize : Fit::Unconstrained;
}

void ContentSizeFitter::SetFit(Fit horizontal, Fit vertical)
{
    m_horizontalFit = static_cast<int>(horizontal);
    m_verticalFit = static_cast<int>(vertical);
    LayoutRebuilder::MarkChanged();
}

void ContentSizeFitter::SetLayout(int axis)
{
    const Fit fit = axis == 0 ? horizontalFit() : verticalFit();
    RectTransform* rect = gameObject().GetComponent<RectTransform>();
    if (fit == Fit::Unconstrained || rect == nullptr)
        return;
    const float size = fit == Fit::MinSize ? LayoutRebuilder::MinSize(gameObject(), axis)
                                           : LayoutRebuilder::PreferredSize(gameObject(), axis);
    // The size with the current anchors: the anchors' span in the parent plus sizeDelta.
    const GameObject* parent = gameObject().parent();
    // A node without a parent gets a zero span, so its sizeDelta becomes the whole size.
    const Vector2 parentSize = parent != nullptr ? RectTransform::SizeOf(*parent) : Vector2{};
    const Vector2 span = parentSize * (rect->anchorMax() - rect->anchorMin());
    // Anchors from 0 to 1 in a parent 300 wide span 300, so a wanted width of 500 gives a
    // sizeDelta of 200. The other axis keeps its value.
    Vector2 sizeDelta = rect->sizeDelta();
    (axis == 0 ? sizeDelta.x : sizeDelta.y) = size - (axis == 0 ? span.x : span.y);
    rect->SetSizeDelta(sizeDelta);
}

void ContentSizeFitter::BindMembers(TypeBinder<ContentSizeFitter>& binder)
{
    binder.Field("m_horizontalFit", &ContentSizeFitter::m_horizontalFit);
    binder.Field("m_verticalFit", &ContentSizeFitter::m_verticalFit);
}

void ContentSizeFitter::OnEnable()
{
    LayoutRebuilder::MarkChanged();
}

void ContentSizeFitter::OnDisable()
{
    LayoutRebuilder::MarkChanged();
}

void ContentSizeFitter::LateUpdate()
{
    // With a layout group on the same node, the group drives the rebuild.
    if (const LayoutGroup* group = gameObject().GetComponent<LayoutGroup>(); group != nullptr && group->enabled())
        return;
    LayoutRebuilder::RebuildIfChanged(gameObject(), m_built);
}

} // namespace Engine
