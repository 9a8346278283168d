/*
 * Turns anchors, pivot, offsets and scale into screen rectangles. PlacementOf recurses up to a
 * canvas or the top node, then PlaceChild lays out one level at a time on the way back down, using
 * LocalRect for nodes that have a RectTransform. The setters only store values, so a change shows
 * in the next query.
 */
#include "engine/ui/RectTransform.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"

namespace Engine {

namespace {

RectTransform::Placement ScreenPlacement(float pixelsPerUnit)
{
    return {{{0.0f, 0.0f}, Canvas::ScreenSize()}, {pixelsPerUnit, pixelsPerUnit}};
}

} // namespace

RectTransform::Placement RectTransform::PlaceChild(const Placement& parent, const GameObject& node)
{
    // A canvas starts afresh from the screen, so the parent's placement and scale have no effect
    // on it.
    if (const Canvas* canvas = node.GetComponent<Canvas>())
        return ScreenPlacement(canvas->ScaleFactor());
    const Vector2 parentUnits{parent.screen.size.x / parent.pixelsPerUnit.x,
                              parent.screen.size.y / parent.pixelsPerUnit.y};

    Rect local{{0.0f, 0.0f}, parentUnits};
    Vector2 pivot{0.5f, 0.5f};
    if (const RectTransform* rect = node.GetComponent<RectTransform>()) {
        local = rect->LocalRect(parentUnits);
        pivot = rect->pivot();
    }
    const Vector3& scale = node.transform().localScale;
    const Vector2 pixelsPerUnit = parent.pixelsPerUnit * Vector2{scale.x, scale.y};
    // The pivot is placed with the parent's scale and the size with the node's own, so scaling
    // leaves the pivot still. At 2 pixels per unit, a local span 10..110 with pivot 0.5 has its
    // pivot at 120; scale 0.5 makes it 100 pixels wide, from 70 to 170.
    const Vector2 pivotOnScreen = parent.screen.min + (local.min + local.size * pivot) * parent.pixelsPerUnit;
    const Vector2 size = local.size * pixelsPerUnit;
    return {{pivotOnScreen - size * pivot, size}, pixelsPerUnit};
}

RectTransform::Placement RectTransform::PlacementOf(const GameObject& node)
{
    if (const Canvas* canvas = node.GetComponent<Canvas>())
        return ScreenPlacement(canvas->ScaleFactor());
    const Placement parent = node.parent() != nullptr ? PlacementOf(*node.parent()) : ScreenPlacement(1.0f);
    return PlaceChild(parent, node);
}

void RectTransform::SetAnchors(Vector2 anchorMin, Vector2 anchorMax) noexcept
{
    m_anchorMin = anchorMin;
    m_anchorMax = anchorMax;
}

Vector2 RectTransform::offsetMin() const noexcept
{
    return m_anchoredPosition - m_sizeDelta * m_pivot;
}

Vector2 RectTransform::offsetMax() const noexcept
{
    return m_anchoredPosition + m_sizeDelta * (Vector2{1.0f, 1.0f} - m_pivot);
}

void RectTransform::SetOffsetMin(Vector2 offset) noexcept
{
    const Vector2 change = offset - offsetMin();
    m_sizeDelta = m_sizeDelta - change;
    // The size shrinks by the change, and this shift makes up for it at the other corner, so
    // offsetMax stays the same.
    m_anchoredPosition = m_anchoredPosition + change * (Vector2{1.0f, 1.0f} - m_pivot);
}

void RectTransform::SetOffsetMax(Vector2 offset) noexcept
{
    const Vector2 change = offset - offsetMax();
    m_sizeDelta = m_sizeDelta + change;
    m_anchoredPosition = m_anchoredPosition + change * m_pivot;
}

Rect RectTransform::LocalRect(Vector2 parentSize) const noexcept
{
    const Vector2 anchorLow = parentSize * m_anchorMin;
    const Vector2 span = parentSize * m_anchorMax - anchorLow;
    const Vector2 size = span + m_sizeDelta;
    // With a parent 200 wide, anchors 0 and 1, pivot 0.5, position 0 and sizeDelta -20, the span
    // is 200, the size 180 and the pivot at 100, so the rectangle runs from 10 to 190.
    const Vector2 pivotAt = anchorLow + span * m_pivot + m_anchoredPosition;
    return {pivotAt - size * m_pivot, size};
}

Rect RectTransform::ScreenRect() const
{
    return ScreenRectOf(gameObject());
}

Rect RectTransform::ScreenRectOf(const GameObject& node)
{
    return PlacementOf(node).screen;
}

Vector2 RectTransform::SizeOf(const GameObject& node)
{
    const Placement placement = PlacementOf(node);
    // Both values include the node's own scale, so the division cancels it.
    return {placement.screen.size.x / placement.pixelsPerUnit.x, placement.screen.size.y / placement.pixelsPerUnit.y};
}

void RectTransform::SetPivotScreenPosition(Vector2 pixels)
{
    const GameObject& node = gameObject();
    if (node.GetComponent<Canvas>() != nullptr)
        return;
    // The pivot's place does not depend on the node's own scale, so a node scaled to
    // nothing still moves.
    const Placement parent = node.parent() != nullptr ? PlacementOf(*node.parent()) : ScreenPlacement(1.0f);
    if (parent.pixelsPerUnit.x == 0.0f || parent.pixelsPerUnit.y == 0.0f)
        return;
    const Vector2 parentUnits{parent.screen.size.x / parent.pixelsPerUnit.x,
                              parent.screen.size.y / parent.pixelsPerUnit.y};
    const Rect local = LocalRect(parentUnits);
    const Vector2 pivotAt = parent.screen.min + (local.min + local.size * m_pivot) * parent.pixelsPerUnit;
    const Vector2 move = pixels - pivotAt;
    // The pivot moves one for one with anchoredPosition, so adding the difference is enough: 30
    // pixels at 2 pixels per unit add 15.
    m_anchoredPosition =
        m_anchoredPosition + Vector2{move.x / parent.pixelsPerUnit.x, move.y / parent.pixelsPerUnit.y};
}

} // namespace Engine
