/*
 * Turns the polled pointer state into enter, exit, down, up, click, drag and scroll calls on scene
 * nodes. At a frame's start the current system's Process works out which steps happened, hit-tests
 * once, and runs the end of the old press, the new press or move, and the scroll in that order.
 * These steps share m_data, which carries the press and drag from frame to frame. Nodes and
 * receivers are held by weak handle and looked up again between calls, since a handler may destroy
 * them or disable the system.
 */
#include "engine/ui/EventSystem.h"

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/ExecuteEvents.h"
#include "engine/ui/Image.h"
#include "engine/ui/Pointer.h"
#include "engine/ui/PointerHandlers.h"
#include "engine/ui/RaycastTarget.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/Text.h"

#include <algorithm>
#include <cmath>

namespace Engine {

namespace {

Handle<EventSystem>& CurrentStore()
{
    static Handle<EventSystem> s_current;
    return s_current;
}

bool IsTarget(const GameObject& node)
{
    if (const Image* image = node.GetComponent<Image>(); image != nullptr && image->enabled() && image->raycastTarget())
        return true;
    if (const Text* text = node.GetComponent<Text>(); text != nullptr && text->enabled() && text->raycastTarget())
        return true;
    const RaycastTarget* target = node.GetComponent<RaycastTarget>();
    if (target == nullptr)
        return false;
    // RaycastTarget is not itself a Component, so the enabled flag is reached by a cross-cast; a
    // target that is no component does not count.
    const auto* component = dynamic_cast<const Component*>(target);
    return component != nullptr && component->enabled() && target->IsRaycastTarget();
}

// The top-most target at `point` in the subtree of `node`, placed at `placement`.
GameObject* Visit(GameObject& node, const RectTransform::Placement& placement, Vector2 point)
{
    // Nothing below a group that lets raycasts through, or outside a mask, can be hit.
    if (const CanvasGroup* group = node.GetComponent<CanvasGroup>();
        group != nullptr && group->enabled() && !group->blocksRaycasts())
        return nullptr;
    if (const RectMask* mask = node.GetComponent<RectMask>();
        mask != nullptr && mask->enabled() && !placement.screen.Contains(point))
        return nullptr;
    // Later children lie above earlier ones and above the node itself, so the last child is tried
    // first and the node only when no child is hit. Without a mask, a child can be hit outside its
    // parent's rectangle.
    for (std::size_t i = node.ChildCount(); i-- > 0;) {
        GameObject& child = node.Child(i);
        if (!child.activeSelf())
            continue;
        if (GameObject* hit = Visit(child, RectTransform::PlaceChild(placement, child), point))
            return hit;
    }
    return IsTarget(node) && placement.screen.Contains(point) ? &node : nullptr;
}

bool HasCanvasAbove(const GameObject& node)
{
    for (const GameObject* up = node.parent(); up != nullptr; up = up->parent()) {
        if (up->GetComponent<Canvas>() != nullptr)
            return true;
    }
    return false;
}

// The first drag receiver that wants the drag, at or above `start`.
Component* DragReceiverAbove(GameObject* start)
{
    // A receiver that does not want the drag is passed over, and the search goes on through the
    // node's other receivers and then its ancestors.
    for (GameObject* node = start; node != nullptr; node = node->parent()) {
        if (ExecuteEvents::FirstReceiver<DragHandler>(*node) == nullptr)
            continue;
        for (DragHandler* receiver : node->GetComponents<DragHandler>()) {
            auto* component = dynamic_cast<Component*>(receiver);
            if (component != nullptr && ExecuteEvents::Receives(*component) && receiver->WantsDrag())
                return component;
        }
    }
    return nullptr;
}

// Null once the receiver is gone or no longer receives, so callers ask again before each call
// instead of keeping the pointer.
DragHandler* AsDrag(const Handle<Component>& handle)
{
    Component* component = handle.Get();
    if (component == nullptr || !ExecuteEvents::Receives(*component))
        return nullptr;
    return dynamic_cast<DragHandler*>(component);
}

} // namespace

EventSystem* EventSystem::Current()
{
    return CurrentStore().Get();
}

float EventSystem::DragThresholdPixels() const noexcept
{
    // The threshold is in reference units and follows the screen height alone: 10 units on a
    // screen 960 high make 5 pixels.
    return m_dragThreshold * Canvas::ScreenSize().y / Canvas::c_referenceResolution.y;
}

GameObject* EventSystem::Raycast(Vector2 screenPoint)
{
    // A call may come at any time, so the canvas list from the last press cannot be relied on
    // here.
    RefreshCanvases();
    return HitTest(screenPoint);
}

bool EventSystem::SendClick(GameObject& node)
{
    // A record of its own keeps the press under way in m_data untouched. No hit test is made and
    // no down or up is sent.
    PointerEventData data;
    data.pointerPress = Handle<GameObject>(node);
    data.rawPointerPress = data.pointerPress;
    data.pointerEnter = data.pointerPress;
    data.eligibleForClick = true;
    return ExecuteEvents::Execute<PointerClickHandler>(node, [&data](PointerClickHandler& h) { h.OnPointerClick(data); });
}

void EventSystem::BindMembers(TypeBinder<EventSystem>& binder)
{
    binder.Field("m_dragThreshold", &EventSystem::m_dragThreshold);
}

void EventSystem::OnEnable()
{
    // The system enabled last becomes the current one.
    CurrentStore() = Handle<EventSystem>(*this);
    // A pointer already held at this moment counts as a new press in the first Process.
    m_held = false;
    // The frame-start handler captures a weak handle instead of this, so a call after the system
    // is gone does nothing.
    const Handle<EventSystem> self(*this);
    m_frameStart = Runtime::Instance().AddFrameStartHandler([self] {
        if (EventSystem* system = self.Get(); system != nullptr && system->isActiveAndEnabled())
            system->Process();
    });
}

void EventSystem::OnDisable()
{
    if (Runtime* runtime = Runtime::Current())
        runtime->RemoveFrameStartHandler(m_frameStart);
    m_frameStart = {};
    LetGo();
    // Only the current system clears the store; disabling an older one must not unseat the one
    // that replaced it.
    if (CurrentStore().Get() == this)
        CurrentStore().Reset();
}

void EventSystem::Process()
{
    // One system answers the pointer: the current one.
    if (Current() != this)
        return;
    const PointerState state = Pointer::Current();
    const PointerChanges changes = Pointer::TakeChanges();
    const Vector2 scroll = Pointer::TakeScroll();
    const bool wasHeld = m_held;
    const bool held = state.primaryHeld;
    m_held = held;
    // What happened since the last frame, in order: the press under way ended, a new
    // press began, and, for a click that went down and up between two frames, it ended.
    const bool endPress = wasHeld && (!held || changes.releases > 0);
    const bool tapBetween = !wasHeld && !held && changes.presses > 0;
    // Held before and now, with a release between, sets both endPress and startPress: the old
    // press ends and a new one begins in this frame. Held neither before nor now, with one press
    // counted, is a tap: Press runs and Release follows at once.
    const bool startPress = held ? !wasHeld || changes.releases > 0 : tapBetween;
    const bool scrolled = scroll.x != 0.0f || scroll.y != 0.0f;
    // An idle pointer costs no hit test and enters no node; only its position is kept, as the
    // start of the next delta.
    if (!held && !wasHeld && !tapBetween && !scrolled) {
        m_data.position = state.position;
        return;
    }
    // The scene is searched only when a press or a free scroll begins. Moves during a hold reuse
    // the list, so a canvas enabled in the meantime is not hit until the next refresh.
    if (startPress || (scrolled && !held))
        RefreshCanvases();
    GameObject* hit = HitTest(state.position);
    // A new press has no delta; otherwise the jump from where the pointer was last seen would
    // count as movement.
    m_data.delta = startPress ? Vector2{} : state.position - m_data.position;
    m_data.position = state.position;
    m_data.scrollDelta = scroll;
    // Kept as a handle because the handlers run by Release may destroy the node before Press or
    // Scroll needs it.
    m_data.hit = Handle<GameObject>(hit);

    if (endPress)
        Release(m_data.hit.Get());
    if (startPress)
        Press(m_data.hit.Get());
    else if (held)
        Move(m_data.hit.Get());
    if (tapBetween)
        Release(m_data.hit.Get());
    if (scrolled)
        Scroll(m_data.hit.Get());
}

void EventSystem::RefreshCanvases()
{
    m_canvases.clear();
    for (Canvas* canvas : GameObject::FindObjectsOfType<Canvas>()) {
        // Visit reaches nested canvases through their outer one, so listing them as well would
        // test them twice and out of order.
        if (!HasCanvasAbove(canvas->gameObject()))
            m_canvases.emplace_back(*canvas);
    }
}

GameObject* EventSystem::HitTest(Vector2 screenPoint) const
{
    // Canvases later in scene order draw over earlier ones.
    for (auto it = m_canvases.rbegin(); it != m_canvases.rend(); ++it) {
        Canvas* canvas = it->Get();
        if (canvas == nullptr || !canvas->isActiveAndEnabled())
            continue;
        GameObject& root = canvas->gameObject();
        if (GameObject* hit = Visit(root, RectTransform::PlacementOf(root), screenPoint))
            return hit;
    }
    return nullptr;
}

void EventSystem::Press(GameObject* hit)
{
    m_data.pressPosition = m_data.position;
    m_data.eligibleForClick = true;
    m_data.dragging = false;
    // From here on the node is read from m_data.hit: enter and exit handlers may have destroyed
    // it, leaving the raw pointer dangling.
    EnterExit(hit);

    GameObject* press = ExecuteEvents::ExecuteHierarchy<PointerDownHandler>(
        m_data.hit.Get(), [this](PointerDownHandler& h) { h.OnPointerDown(m_data); });
    // When no node takes the down, the nearest click handler becomes the press, so it can still
    // get its click at the release.
    if (press == nullptr)
        press = ExecuteEvents::HandlerNode<PointerClickHandler>(m_data.hit.Get());
    m_data.pointerPress = Handle<GameObject>(press);
    m_data.rawPointerPress = m_data.hit;

    // The receiver is chosen once, at the press, and stays the same for the whole hold even if the
    // pointer moves over other nodes.
    Component* drag = DragReceiverAbove(m_data.hit.Get());
    m_dragReceiver = Handle<Component>(drag);
    m_data.pointerDrag = drag != nullptr ? Handle<GameObject>(drag->gameObject()) : Handle<GameObject>();
    if (DragHandler* receiver = AsDrag(m_dragReceiver))
        receiver->OnInitializePotentialDrag(m_data);
}

void EventSystem::Move(GameObject* hit)
{
    EnterExit(hit);
    // Without a drag receiver the press never becomes a drag, so it stays eligible for a click
    // however far the pointer moves.
    if (AsDrag(m_dragReceiver) == nullptr)
        return;
    if (!m_data.dragging) {
        const Vector2 moved = m_data.position - m_data.pressPosition;
        // This is the straight distance from the press point, not the path travelled: an offset of
        // (3, 4) counts as 5 and waits under a threshold of 6.
        if (std::hypot(moved.x, moved.y) < DragThresholdPixels())
            return;
        m_data.dragging = true;
        // Moving back to the press point does not restore the click.
        m_data.eligibleForClick = false;
        // A press receiver other than the drag receiver lets go now.
        if (GameObject* press = m_data.pointerPress.Get(); press != nullptr && press != m_data.pointerDrag.Get()) {
            // Cleared before the call so that Release sends no second up. A node that is both
            // press and drag receiver keeps its press and gets its up at the release, without a
            // click.
            m_data.pointerPress.Reset();
            ExecuteEvents::Execute<PointerUpHandler>(*press, [this](PointerUpHandler& h) { h.OnPointerUp(m_data); });
        }
        if (DragHandler* receiver = AsDrag(m_dragReceiver))
            receiver->OnBeginDrag(m_data);
    }
    // The frame that begins a drag can send OnBeginDrag and OnDrag together; a pointer held still
    // sends neither.
    if (m_data.delta.x == 0.0f && m_data.delta.y == 0.0f)
        return;
    if (DragHandler* receiver = AsDrag(m_dragReceiver))
        receiver->OnDrag(m_data);
}

void EventSystem::Release(GameObject* hit)
{
    if (GameObject* press = m_data.pointerPress.Get())
        ExecuteEvents::Execute<PointerUpHandler>(*press, [this](PointerUpHandler& h) { h.OnPointerUp(m_data); });
    // Fetched again because the up handler may have destroyed the node or disabled the system,
    // which clears the press.
    GameObject* press = m_data.pointerPress.Get();
    // The click needs the nearest click handler at the release point to be the pressed node.
    // Pressing a button's label and releasing over its icon still clicks; releasing over another
    // button does not.
    if (press != nullptr && m_data.eligibleForClick &&
        ExecuteEvents::HandlerNode<PointerClickHandler>(hit) == press)
        ExecuteEvents::Execute<PointerClickHandler>(*press,
                                                   [this](PointerClickHandler& h) { h.OnPointerClick(m_data); });
    if (m_data.dragging) {
        if (DragHandler* receiver = AsDrag(m_dragReceiver))
            receiver->OnEndDrag(m_data);
    }
    // The press is cleared before the exits are sent, so exit handlers already see it as over.
    m_data.pointerPress.Reset();
    m_data.rawPointerPress.Reset();
    m_data.pointerDrag.Reset();
    m_dragReceiver.Reset();
    m_data.eligibleForClick = false;
    m_data.dragging = false;
    EnterExit(nullptr);
}

void EventSystem::Scroll(GameObject* hit)
{
    ExecuteEvents::ExecuteHierarchy<ScrollHandler>(hit, [this](ScrollHandler& h) { h.OnScroll(m_data); });
}

void EventSystem::EnterExit(GameObject* target)
{
    if (!m_entered.empty() && target != nullptr && m_entered.front().Get() == target)
        return;
    // The deepest node the old and new chains share stays entered, with all above it.
    std::size_t kept = m_entered.size();
    // With [label, row, list] entered and an icon in the same row as the new target, common is the
    // row and kept is 1. The new chain is [icon, row, list] with entering 1, so only the label
    // exits and only the icon enters. A null target shares nothing, and the whole old chain exits.
    GameObject* common = nullptr;
    for (GameObject* node = target; node != nullptr && common == nullptr; node = node->parent()) {
        for (std::size_t i = 0; i < m_entered.size(); ++i) {
            if (m_entered[i].Get() == node) {
                common = node;
                kept = i;
                break;
            }
        }
    }
    // The new chain: from the target up to the shared node, then the shared part.
    m_enteredNext.clear();
    for (GameObject* node = target; node != nullptr && node != common; node = node->parent())
        m_enteredNext.emplace_back(*node);
    const std::size_t entering = m_enteredNext.size();
    m_enteredNext.insert(m_enteredNext.end(), m_entered.begin() + static_cast<std::ptrdiff_t>(kept), m_entered.end());
    std::swap(m_entered, m_enteredNext);
    m_data.pointerEnter = Handle<GameObject>(target);
    // m_enteredNext holds the old chain now. Exits first, deepest first, then enters from
    // the target up. Receivers may change the scene (or even these lists, by disabling
    // the system), so every step re-checks its bounds and holds its node by handle.
    for (std::size_t i = 0; i < kept && i < m_enteredNext.size(); ++i) {
        const Handle<GameObject> node = m_enteredNext[i];
        if (GameObject* live = node.Get())
            ExecuteEvents::Execute<PointerExitHandler>(*live, [this](PointerExitHandler& h) { h.OnPointerExit(m_data); });
    }
    for (std::size_t i = 0; i < entering && i < m_entered.size(); ++i) {
        const Handle<GameObject> node = m_entered[i];
        if (GameObject* live = node.Get())
            ExecuteEvents::Execute<PointerEnterHandler>(*live,
                                                        [this](PointerEnterHandler& h) { h.OnPointerEnter(m_data); });
    }
}

// Abandons the press when the system is disabled: a running drag gets its end and entered nodes
// their exit, but no up or click is sent.
void EventSystem::LetGo()
{
    if (m_data.dragging) {
        if (DragHandler* receiver = AsDrag(m_dragReceiver))
            receiver->OnEndDrag(m_data);
    }
    m_data.pointerPress.Reset();
    m_data.rawPointerPress.Reset();
    m_data.pointerDrag.Reset();
    m_dragReceiver.Reset();
    m_data.eligibleForClick = false;
    m_data.dragging = false;
    EnterExit(nullptr);
    m_held = false;
}

} // namespace Engine
