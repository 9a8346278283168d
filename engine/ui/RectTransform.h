#pragma once
// Rect layout of a UI node: anchors, pivot, anchored position, size delta and offsets,
// and the rectangle the node covers on the screen.
//
// A node's anchors are fractions of its parent's rectangle (anchorMin the lower-left,
// anchorMax the upper-right anchor). Its size is the anchors' span plus sizeDelta; its
// pivot (a fraction of its own size) sits at the pivot-weighted point of the anchor span
// plus anchoredPosition. offsetMin / offsetMax are the distances of the lower-left and
// upper-right corners from their anchors; setting them moves anchoredPosition and
// sizeDelta and keeps the other corner. All of these are in canvas units.
//
// ScreenRect walks up to the nearest Canvas: the canvas node covers the whole screen in
// canvas units (Canvas::ScreenSize() / ScaleFactor()), then each node below it lays out
// in its parent's rectangle, scaled about its pivot by its transform's localScale (x, y),
// which also scales its children. A node without a RectTransform on the way counts as
// stretched over its parent (anchors 0..1, no offsets). With no canvas above, the top
// node lays out against the screen at one pixel per unit. The result is in screen pixels
// (lower-left origin, y upwards), the space of the Pointer's position. Nothing is cached:
// every call reads the current values. Main thread only.

#include "engine/core/Component.h"
#include "engine/ui/Rect.h"
#include "engine/ui/Vector2.h"

namespace Engine {

class RectTransform : public Component {
    ENGINE_COMPONENT(RectTransform, "Engine.UI.RectTransform")

public:
    RectTransform() = default;
    // What a copy made by Instantiate takes over.
    void CopyFrom(const RectTransform& other) noexcept
    {
        m_anchorMin = other.m_anchorMin;
        m_anchorMax = other.m_anchorMax;
        m_pivot = other.m_pivot;
        m_anchoredPosition = other.m_anchoredPosition;
        m_sizeDelta = other.m_sizeDelta;
    }

    Vector2 anchorMin() const noexcept { return m_anchorMin; }
    Vector2 anchorMax() const noexcept { return m_anchorMax; }
    Vector2 pivot() const noexcept { return m_pivot; }
    Vector2 anchoredPosition() const noexcept { return m_anchoredPosition; }
    Vector2 sizeDelta() const noexcept { return m_sizeDelta; }
    void SetAnchorMin(Vector2 anchor) noexcept { m_anchorMin = anchor; }
    void SetAnchorMax(Vector2 anchor) noexcept { m_anchorMax = anchor; }
    void SetAnchors(Vector2 anchorMin, Vector2 anchorMax) noexcept;
    void SetPivot(Vector2 pivot) noexcept { m_pivot = pivot; }
    void SetAnchoredPosition(Vector2 position) noexcept { m_anchoredPosition = position; }
    void SetSizeDelta(Vector2 size) noexcept { m_sizeDelta = size; }

    Vector2 offsetMin() const noexcept;
    Vector2 offsetMax() const noexcept;
    void SetOffsetMin(Vector2 offset) noexcept;
    void SetOffsetMax(Vector2 offset) noexcept;

    // The node's rectangle in its parent's layout, in canvas units, relative to the
    // parent's lower-left corner; `parentSize` is the parent rectangle's size.
    Rect LocalRect(Vector2 parentSize) const noexcept;

    // The rectangle the node covers on the screen, in pixels.
    Rect ScreenRect() const;
    bool ContainsScreenPoint(Vector2 pixels) const { return ScreenRect().Contains(pixels); }

    // The screen rectangle of any node (see the rules above for nodes without one).
    static Rect ScreenRectOf(const GameObject& node);

    // A node's screen rectangle with the screen pixels per canvas unit its children lay
    // out in; PlaceChild gives a child's from its parent's, so a walk down a tree places
    // every node once.
    struct Placement {
        Rect screen;
        Vector2 pixelsPerUnit;
    };
    static Placement PlacementOf(const GameObject& node);
    static Placement PlaceChild(const Placement& parent, const GameObject& child);

    // The node's size in its own canvas units (its rectangle before its own scale).
    static Vector2 SizeOf(const GameObject& node);
    // Moves the node so that its pivot lies on `pixels` (screen pixels), changing only
    // anchoredPosition.
    void SetPivotScreenPosition(Vector2 pixels);

private:
    Vector2 m_anchorMin{0.5f, 0.5f};
    Vector2 m_anchorMax{0.5f, 0.5f};
    Vector2 m_pivot{0.5f, 0.5f};
    Vector2 m_anchoredPosition{};
    Vector2 m_sizeDelta{100.0f, 100.0f};
};

} // namespace Engine
