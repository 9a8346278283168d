/*
 * Scrolls a content rectangle behind a viewport by drag, wheel, glide and normalised position.
 * CurrentBounds puts both rectangles into the units of the content's parent, and Offset tells how
 * far the content must shift to cover the view again; the ways of moving build on these two. A
 * drag sets the position from where it began, while LateUpdate measures its speed. Once the drag
 * ends, LateUpdate uses that speed to glide, or springs the content back from past an edge.
 */
#include "engine/ui/ScrollView.h"

#include "engine/core/Console.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <cmath>

namespace Engine {

namespace {

float& On(Vector2& v, int axis) noexcept
{
    return axis == 0 ? v.x : v.y;
}

float Of(Vector2 v, int axis) noexcept
{
    return axis == 0 ? v.x : v.y;
}

// How far a pull of `overStretching` past an edge shows: less and less the further it goes.
float RubberDelta(float overStretching, float viewSize)
{
    if (viewSize <= 0.0f)
        return 0.0f;
    // The result approaches viewSize but does not pass it: in a view of 100, a pull of 100 shows
    // as about 35 and one of 1000 as about 85.
    const float shown = (1.0f - 1.0f / (std::fabs(overStretching) * 0.55f / viewSize + 1.0f)) * viewSize;
    return overStretching < 0.0f ? -shown : shown;
}

// A critically damped spring towards `target` (the usual game-engine smooth damp).
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt)
{
    // Keeps the division below defined when the elasticity is 0.
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * dt;
    const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    const float change = current - target;
    const float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * decay;
    float output = target + (change + temp) * decay;
    // True when the step reached or crossed the target; it then stops there with no speed left, so
    // the spring does not swing past.
    if ((target - current > 0.0f) == (output > target)) {
        output = target;
        velocity = dt > 0.0f ? (output - target) / dt : 0.0f;
    }
    return output;
}

} // namespace

RectTransform* ScrollView::content() const
{
    if (RectTransform* known = m_contentSet.Get())
        return known;
    if (m_content.empty())
        return nullptr;
    // Found by path once, then held until it is gone.
    const GameObject* node = gameObject().Find(m_content);
    RectTransform* found = node != nullptr ? node->GetComponent<RectTransform>() : nullptr;
    // A failed search stores an empty handle, so the next call searches again.
    m_contentSet = Handle<RectTransform>(found);
    return found;
}

void ScrollView::SetContent(RectTransform* content)
{
    m_contentSet = Handle<RectTransform>(content);
    // Without clearing the path, content() would look the old node up again.
    if (content == nullptr)
        m_content.clear();
}

GameObject* ScrollView::viewport() const
{
    if (m_viewport.empty())
        return &gameObject();
    return gameObject().Find(m_viewport);
}

void ScrollView::SetAxes(bool horizontal, bool vertical) noexcept
{
    m_horizontal = horizontal;
    m_vertical = vertical;
}

ScrollView::Movement ScrollView::movementType() const noexcept
{
    // Any stored value other than 0 and 2 counts as Elastic.
    return m_movementType == 0 ? Movement::Unrestricted : m_movementType == 2 ? Movement::Clamped : Movement::Elastic;
}

// Both rectangles are relative to the lower-left corner of the content's parent, so they can be
// compared directly with each other and with anchoredPosition changes. Callers must check valid
// before relying on them.
ScrollView::Bounds ScrollView::CurrentBounds() const
{
    Bounds bounds;
    const RectTransform* rect = content();
    const GameObject* view = viewport();
    if (rect == nullptr || view == nullptr || rect->gameObject().parent() == nullptr)
        return bounds;
    const GameObject& parent = *rect->gameObject().parent();
    const RectTransform::Placement placed = RectTransform::PlacementOf(parent);
    if (placed.pixelsPerUnit.x == 0.0f || placed.pixelsPerUnit.y == 0.0f)
        return bounds;
    bounds.unitsPerPixel = {1.0f / placed.pixelsPerUnit.x, 1.0f / placed.pixelsPerUnit.y};
    const Vector2 parentSize = placed.screen.size * bounds.unitsPerPixel;
    const Rect viewScreen = RectTransform::ScreenRectOf(*view);
    bounds.view = {(viewScreen.min - placed.screen.min) * bounds.unitsPerPixel, viewScreen.size * bounds.unitsPerPixel};
    bounds.content = rect->LocalRect(parentSize);
    for (int axis = 0; axis < 2; ++axis) {
        const float excess = Of(bounds.view.size, axis) - Of(bounds.content.size, axis);
        // Content smaller than the view is treated as filling it, with the spare room split by the
        // pivot. For a view of 100, content of 60 and pivot 1, min drops by 40 and the upper edge
        // stays put, so content resting at that edge needs no correction.
        if (excess > 0.0f) {
            On(bounds.content.min, axis) -= excess * Of(rect->pivot(), axis);
            On(bounds.content.size, axis) = Of(bounds.view.size, axis);
        }
    }
    bounds.valid = std::isfinite(bounds.content.min.x) && std::isfinite(bounds.content.min.y) &&
                   std::isfinite(bounds.view.size.x) && std::isfinite(bounds.view.size.y);
    return bounds;
}

// Returns the shift that brings the content back over the view after it has moved by `delta`. It
// is zero on an axis that does not scroll.
Vector2 ScrollView::Offset(const Bounds& bounds, Vector2 delta) const
{
    Vector2 offset{};
    if (movementType() == Movement::Unrestricted || !bounds.valid)
        return offset;
    for (int axis = 0; axis < 2; ++axis) {
        if ((axis == 0 && !m_horizontal) || (axis == 1 && !m_vertical))
            continue;
        const float min = Of(bounds.content.min, axis) + Of(delta, axis);
        const float max = min + Of(bounds.content.size, axis);
        // With a view 0..100 and content 300 long, min 20 leaves a gap at the low end and gives
        // -20; min -250 puts max at 50 and gives +50.
        const float minOffset = Of(bounds.view.min, axis) - min;
        const float maxOffset = Of(bounds.view.min, axis) + Of(bounds.view.size, axis) - max;
        // Horizontally the left edge wins, vertically the top edge.
        if (axis == 0)
            On(offset, axis) = minOffset < -0.001f ? minOffset : maxOffset > 0.001f ? maxOffset : 0.0f;
        else
            On(offset, axis) = maxOffset > 0.001f ? maxOffset : minOffset < -0.001f ? minOffset : 0.0f;
    }
    return offset;
}

float ScrollView::NormalisedPosition(int axis) const
{
    const Bounds bounds = CurrentBounds();
    if (!bounds.valid)
        return 0.0f;
    const float contentMin = Of(bounds.content.min, axis);
    const float viewMin = Of(bounds.view.min, axis);
    const float hidden = Of(bounds.content.size, axis) - Of(bounds.view.size, axis);
    // With nothing hidden there is no range to divide by, so the answer is one end or the other.
    if (hidden <= 0.0f)
        return viewMin > contentMin ? 1.0f : 0.0f;
    // 0 means the low edges (left or bottom) meet, 1 the high ones. A view 0..100 over content of
    // 300 starting at -50 hides 200, giving 50 / 200 = 0.25.
    return (viewMin - contentMin) / hidden;
}

bool ScrollView::SetNormalisedPosition(int axis, float value)
{
    // Checked before the clamp, because std::clamp lets a NaN through.
    if (!std::isfinite(value)) {
        Console::Error("ScrollView '" + gameObject().name() + "': refused a normalised position that is not finite");
        return false;
    }
    value = std::clamp(value, 0.0f, 1.0f);
    RectTransform* rect = content();
    const Bounds bounds = CurrentBounds();
    if (rect == nullptr || !bounds.valid)
        return false;
    const float hidden = Of(bounds.content.size, axis) - Of(bounds.view.size, axis);
    // The reverse of NormalisedPosition: 0.25 of 200 hidden units wants the content's min at -50.
    const float wantedMin = Of(bounds.view.min, axis) - value * std::max(hidden, 0.0f);
    const float move = wantedMin - Of(bounds.content.min, axis);
    if (std::fabs(move) > 0.001f) {
        Vector2 position = rect->anchoredPosition();
        On(position, axis) += move;
        rect->SetAnchoredPosition(position);
    }
    // Stops a glide on this axis from carrying the content off the place just set.
    On(m_velocity, axis) = 0.0f;
    return true;
}

float ScrollView::HorizontalNormalisedPosition() const
{
    return NormalisedPosition(0);
}

float ScrollView::VerticalNormalisedPosition() const
{
    return NormalisedPosition(1);
}

bool ScrollView::SetHorizontalNormalisedPosition(float value)
{
    return SetNormalisedPosition(0, value);
}

bool ScrollView::SetVerticalNormalisedPosition(float value)
{
    return SetNormalisedPosition(1, value);
}

// An axis that does not scroll keeps its present position, so callers may pass a full vector.
void ScrollView::MoveContentTo(Vector2 anchoredPosition)
{
    RectTransform* rect = content();
    if (rect == nullptr)
        return;
    Vector2 position = rect->anchoredPosition();
    if (m_horizontal)
        position.x = anchoredPosition.x;
    if (m_vertical)
        position.y = anchoredPosition.y;
    rect->SetAnchoredPosition(position);
}

bool ScrollView::WantsDrag() const
{
    return (m_horizontal || m_vertical) && content() != nullptr;
}

void ScrollView::OnInitializePotentialDrag(PointerEventData&)
{
    // A press stops gliding content at once, before any drag begins.
    m_velocity = {};
}

void ScrollView::OnBeginDrag(PointerEventData& data)
{
    const RectTransform* rect = content();
    if (rect == nullptr)
        return;
    m_pointerStart = data.position;
    m_contentStart = rect->anchoredPosition();
    m_dragging = true;
}

void ScrollView::OnDrag(PointerEventData& data)
{
    const RectTransform* rect = content();
    if (!m_dragging || rect == nullptr)
        return;
    const Bounds bounds = CurrentBounds();
    if (!bounds.valid)
        return;
    const Vector2 pointerDelta = (data.position - m_pointerStart) * bounds.unitsPerPixel;
    // Measured from the start of the drag, not added up move by move, so the pull lost to the
    // rubber effect does not build up and the content returns with the pointer.
    Vector2 position = m_contentStart + pointerDelta;
    // The bounds describe the content where it is now, so the move is given relative to its
    // current position, not to the start of the drag.
    const Vector2 offset = Offset(bounds, position - rect->anchoredPosition());
    position = position + offset;
    if (movementType() == Movement::Elastic) {
        for (int axis = 0; axis < 2; ++axis) {
            // The position was just put back on the edge; this lets it out again by the damped
            // amount. A pull 20 past the edge of a view of 100 has offset -20 and shows as about
            // 9.9.
            if (Of(offset, axis) != 0.0f)
                On(position, axis) -= RubberDelta(Of(offset, axis), Of(bounds.view.size, axis));
        }
    }
    MoveContentTo(position);
}

void ScrollView::OnEndDrag(PointerEventData&)
{
    m_dragging = false;
}

void ScrollView::OnScroll(PointerEventData& data)
{
    const RectTransform* rect = content();
    const Bounds bounds = CurrentBounds();
    if (rect == nullptr || !bounds.valid)
        return;
    Vector2 delta = data.scrollDelta;
    // A view with one axis takes the stronger of the two wheel directions, so an ordinary vertical
    // wheel also scrolls a horizontal view.
    if (m_vertical && !m_horizontal) {
        if (std::fabs(delta.x) > std::fabs(delta.y))
            delta.y = delta.x;
        delta.x = 0.0f;
    } else if (m_horizontal && !m_vertical) {
        if (std::fabs(delta.y) > std::fabs(delta.x))
            delta.x = delta.y;
        delta.y = 0.0f;
    }
    // A wheel turned away from the user shows what lies above: the content moves down.
    Vector2 position = rect->anchoredPosition() + Vector2{delta.x, -delta.y} * m_scrollSensitivity;
    // The wheel stops at the edges even when Elastic; only a drag or a glide stretches past them.
    if (movementType() == Movement::Clamped || movementType() == Movement::Elastic)
        position = position + Offset(bounds, position - rect->anchoredPosition());
    MoveContentTo(position);
    m_velocity = {};
}

// Binds the settings only; the content handle, velocity and drag tracking are run-time state and
// stay out.
void ScrollView::BindMembers(TypeBinder<ScrollView>& binder)
{
    binder.Field("m_content", &ScrollView::m_content);
    binder.Field("m_viewport", &ScrollView::m_viewport);
    binder.Field("m_horizontal", &ScrollView::m_horizontal);
    binder.Field("m_vertical", &ScrollView::m_vertical);
    binder.Field("m_movementType", &ScrollView::m_movementType);
    binder.Field("m_elasticity", &ScrollView::m_elasticity);
    binder.Field("m_inertia", &ScrollView::m_inertia);
    binder.Field("m_decelerationRate", &ScrollView::m_decelerationRate);
    binder.Field("m_scrollSensitivity", &ScrollView::m_scrollSensitivity);
}

void ScrollView::OnDisable()
{
    m_dragging = false;
    m_velocity = {};
    // The content may move while this is disabled; an old position would be measured as a burst of
    // speed.
    m_hasPrevious = false;
}

void ScrollView::LateUpdate()
{
    RectTransform* rect = content();
    if (rect == nullptr)
        return;
    const float dt = Time::unscaledDeltaTime();
    const Bounds bounds = CurrentBounds();
    const Vector2 offset = Offset(bounds, {});
    // During a drag OnDrag owns the position, so neither glide nor spring may touch it.
    if (!m_dragging && dt > 0.0f && (offset.x != 0.0f || offset.y != 0.0f || m_velocity.x != 0.0f || m_velocity.y != 0.0f)) {
        Vector2 position = rect->anchoredPosition();
        for (int axis = 0; axis < 2; ++axis) {
            float& speed = On(m_velocity, axis);
            // The spring takes over the glide's speed, so content that runs past an edge slows and
            // turns back smoothly.
            if (movementType() == Movement::Elastic && Of(offset, axis) != 0.0f) {
                const float at = Of(position, axis);
                On(position, axis) = SmoothDamp(at, at + Of(offset, axis), speed, m_elasticity, dt);
                if (std::fabs(speed) < 1.0f)
                    speed = 0.0f;
            } else if (m_inertia) {
                // The rate is the share of speed left after one second, whatever the frame rate:
                // 0.25 over half a second leaves half.
                speed *= std::pow(m_decelerationRate, dt);
                if (std::fabs(speed) < 1.0f)
                    speed = 0.0f;
                On(position, axis) += speed * dt;
            } else {
                speed = 0.0f;
            }
        }
        // A glide is cut off at the edge here; Elastic content may pass it and is sprung back in
        // later frames.
        if (movementType() == Movement::Clamped)
            position = position + Offset(bounds, position - rect->anchoredPosition());
        MoveContentTo(position);
    }
    const Vector2 now = rect->anchoredPosition();
    if (m_dragging && m_inertia && dt > 0.0f && m_hasPrevious) {
        const Vector2 measured = (now - m_previousPosition) * (1.0f / dt);
        // Smooths out uneven pointer moves: at 0.02 s a fifth of the difference is taken, so 0
        // goes to 100 when 500 is measured. From 0.1 s on the measured speed is taken whole.
        const float blend = std::min(1.0f, dt * 10.0f);
        m_velocity = m_velocity + (measured - m_velocity) * blend;
    }
    if (!m_horizontal)
        m_velocity.x = 0.0f;
    if (!m_vertical)
        m_velocity.y = 0.0f;
    // Stored when idle too, so the first frame of a drag has the previous frame's position to
    // measure from.
    m_previousPosition = now;
    m_hasPrevious = true;
}

} // namespace Engine
