#pragma once
// What a component implements to receive pointer events from the event system.
//
// A component derives from any of these next to Component; the event system finds them
// on the nodes it hits (only on enabled components of active objects). Enter and exit go
// to every node the pointer comes into or leaves; down, up, click and scroll go to the
// nearest node at or above the hit that has a receiver of that kind (every receiver on
// that node gets it). A drag goes to one receiver: the first DragHandler that WantsDrag()
// on the nearest such node; it gets InitializePotentialDrag on the press, then BeginDrag
// once the pointer has moved past the drag threshold, Drag on every later move, and
// EndDrag on the release. Main thread only.

#include "engine/ui/PointerEventData.h"

namespace Engine {

class PointerEnterHandler {
public:
    virtual void OnPointerEnter(PointerEventData& data) = 0;

protected:
    ~PointerEnterHandler() = default;
};

class PointerExitHandler {
public:
    virtual void OnPointerExit(PointerEventData& data) = 0;

protected:
    ~PointerExitHandler() = default;
};

class PointerDownHandler {
public:
    virtual void OnPointerDown(PointerEventData& data) = 0;

protected:
    ~PointerDownHandler() = default;
};

class PointerUpHandler {
public:
    virtual void OnPointerUp(PointerEventData& data) = 0;

protected:
    ~PointerUpHandler() = default;
};

class PointerClickHandler {
public:
    virtual void OnPointerClick(PointerEventData& data) = 0;

protected:
    ~PointerClickHandler() = default;
};

class DragHandler {
public:
    // Whether this receiver takes drags now; one that does not lets a drag pass on to
    // the receivers above it (a button inside a scroll view).
    virtual bool WantsDrag() const { return true; }
    virtual void OnInitializePotentialDrag(PointerEventData& data) { static_cast<void>(data); }
    virtual void OnBeginDrag(PointerEventData& data) { static_cast<void>(data); }
    virtual void OnDrag(PointerEventData& data) = 0;
    virtual void OnEndDrag(PointerEventData& data) { static_cast<void>(data); }

protected:
    ~DragHandler() = default;
};

class ScrollHandler {
public:
    virtual void OnScroll(PointerEventData& data) = 0;

protected:
    ~ScrollHandler() = default;
};

} // namespace Engine
