#pragma once
// One pointer's state as the event system hands it to handlers: where the pointer is and
// was pressed, what it entered, pressed and drags, and whether the press can still click.
//
// Positions are in screen pixels (lower-left origin, y upwards, the space of
// RectTransform::ScreenRect); delta is the movement since the previous frame and
// scrollDelta the wheel movement of this frame (y > 0: away from the user). Nodes are
// held by weak handle, so a handler may destroy any of them. A fresh value (no press, no
// nodes) is what code makes to send one event by hand. Main thread only.

#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/ui/Vector2.h"

namespace Engine {

struct PointerEventData {
    Vector2 position{};
    Vector2 delta{};
    Vector2 pressPosition{};
    Vector2 scrollDelta{};
    // The top-most node under the pointer this frame.
    Handle<GameObject> hit;
    // The node the pointer is inside (touch: only while pressed).
    Handle<GameObject> pointerEnter;
    // The node that took the press (its down or click receiver), and the node first hit.
    Handle<GameObject> pointerPress;
    Handle<GameObject> rawPointerPress;
    // The node whose drag receiver this press feeds.
    Handle<GameObject> pointerDrag;
    bool eligibleForClick = false;
    bool dragging = false;
};

} // namespace Engine
