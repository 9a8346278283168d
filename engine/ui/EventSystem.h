#pragma once
// The event system: turns the pointer (Pointer.h) into pointer events on the UI nodes
// (PointerHandlers.h), once a frame.
//
// Hit test: the pointer hits the top-most raycast target under it, in reverse draw order
// (later canvases, later siblings and deeper children are on top). A raycast target is an
// enabled image that is a raycast target, a text that is one, or a component implementing
// RaycastTarget (RaycastTarget.h) that says so, on an object active in the hierarchy,
// whose screen rectangle holds the point. Nothing below a canvas group that does not block
// raycasts can be hit; nothing below a rect mask can be hit outside the mask's rectangle.
// The canvases are looked up again on each press and each wheel movement; a canvas made
// while the finger is down is hit from the next press on.
//
// Touch emulation (the left mouse button is the finger): nothing happens while it is up.
// On a press the hit node and its ancestors are entered, the nearest down receiver gets
// the press (or, without one, the nearest click receiver takes it), and the nearest drag
// receiver that wants drags gets InitializePotentialDrag. While held, entering and
// leaving follow the finger; once it has moved the drag threshold from where it went
// down, the drag receiver gets BeginDrag (the press then can no longer click, and a
// press receiver that is not the drag receiver gets its up at once), then Drag on every
// move. On the release: up to the press receiver, a click when the finger is still over
// the press receiver's node and the press did not become a drag, EndDrag when it did,
// then exit from every node entered. A click that went down and up between two frames
// is delivered whole in the next one. Wheel movement goes to the nearest scroll receiver
// under the pointer. A receiver may destroy any node, itself included: every node is held
// by weak handle and checked before each delivery.
//
// The system runs at the start of each frame, with the frame's outside input and before
// any component's Update, so a handler's effect is seen by every Update of that frame.
// The most recently enabled one is Current(), and only it answers the pointer. SendClick needs no system: it delivers a click
// with fresh event data to every click receiver on one node (the back key's button).
// Authored field: "m_dragThreshold" (canvas units of the reference resolution). Main
// thread only.

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Handle.h"
#include "engine/core/MethodRegistry.h"
#include "engine/ui/PointerEventData.h"
#include "engine/ui/RectTransform.h"

#include <vector>

namespace Engine {

class Canvas;

class EventSystem : public Component {
    ENGINE_COMPONENT(EventSystem, "Engine.UI.EventSystem")

public:
    static constexpr float c_defaultDragThreshold = 20.0f;

    EventSystem() = default;

    static EventSystem* Current();

    float dragThreshold() const noexcept { return m_dragThreshold; }
    void SetDragThreshold(float units) noexcept { m_dragThreshold = units; }
    // The drag threshold in screen pixels for the current screen size.
    float DragThresholdPixels() const noexcept;

    // The top-most raycast target at `screenPoint`, or null; looks the canvases up anew.
    GameObject* Raycast(Vector2 screenPoint);

    const PointerEventData& pointer() const noexcept { return m_data; }
    // Whether the press under way has become a drag.
    bool IsDragging() const noexcept { return m_data.dragging; }

    // A click as a finished tap would deliver it, to every click receiver on `node`.
    static bool SendClick(GameObject& node);

    static void BindMembers(TypeBinder<EventSystem>& binder);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void Process();
    void RefreshCanvases();
    GameObject* HitTest(Vector2 screenPoint) const;
    void Press(GameObject* hit);
    void Move(GameObject* hit);
    void Release(GameObject* hit);
    void Scroll(GameObject* hit);
    void EnterExit(GameObject* target);
    void LetGo();

    float m_dragThreshold = c_defaultDragThreshold;
    EventToken m_frameStart;
    bool m_held = false;
    PointerEventData m_data;
    Handle<Component> m_dragReceiver;
    // The nodes the pointer is inside, deepest first; the second list is reused scratch.
    std::vector<Handle<GameObject>> m_entered;
    std::vector<Handle<GameObject>> m_enteredNext;
    std::vector<Handle<Canvas>> m_canvases;
};

} // namespace Engine
