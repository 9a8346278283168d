#include "engine/ui/RectTransform.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"

namespace Engine {

namespace {

// A node's rectangle on the screen and the pixels per canvas unit its children use.
struct Placement {
    Rect screen;
    Vector2 pixelsPerUnit;
};

Placement Place(const GameObject& node)
{
    if (const Canvas* canvas = node.GetComponent<Canvas>()) {
        const float scale = canvas->ScaleFactor();
        return {{{0.0f, 0.0f}, Canvas::ScreenSize()}, {scale, scale}};
    }
    const Placement parent =
        node.parent() != nullptr ? Place(*node.parent()) : Placement{{{0.0f, 0.0f}, Canvas::ScreenSize()}, {1.0f, 1.0f}};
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
    const Vector2 pivotOnScreen = parent.screen.min + (local.min + local.size * pivot) * parent.pixelsPerUnit;
    const Vector2 size = local.size * pixelsPerUnit;
    return {{pivotOnScreen - size * pivot, size}, pixelsPerUnit};
}

} // namespace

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
    const Vector2 pivotAt = anchorLow + span * m_pivot + m_anchoredPosition;
    return {pivotAt - size * m_pivot, size};
}

Rect RectTransform::ScreenRect() const
{
    return ScreenRectOf(gameObject());
}

Rect RectTransform::ScreenRectOf(const GameObject& node)
{
    return Place(node).screen;
}

} // namespace Engine
