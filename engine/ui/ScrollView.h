#pragma once
// A scroll view: moves its content inside its viewport by drag, with inertia and an
// elastic edge, and by the mouse wheel; its normalised position reads and sets where the
// content stands.
//
// The viewport is the node at "m_viewport" below the scroll view (its own node when
// empty); the content is the node at "m_content" below it ("Content" unless authored),
// or the one given to SetContent. Only the enabled axes move. Content smaller than the
// viewport along an axis counts as the viewport's size there, anchored at its pivot.
// Movement: unrestricted (0), elastic (1: pulled past an edge it gives way less the
// further it goes, and springs back over about m_elasticity seconds once let go) or
// clamped (2: never past an edge). With inertia, content let go keeps its speed and slows
// by m_decelerationRate per second. A wheel notch moves m_scrollSensitivity canvas units
// (a wheel turned away from the user shows what lies above); wheel movement across a
// one-axis view moves it along its axis.
//
// Normalised positions run from 0 (left, bottom) to 1 (right, top); a value set outside
// [0, 1] is applied clamped, and one that is not finite is refused. They read 0 or 1 when
// the content does not exceed the viewport. Sizes and positions are in canvas units of
// the content's parent. The view settles in LateUpdate, after layouts have rebuilt
// (execution order 200). Authored fields: "m_content", "m_viewport", "m_horizontal",
// "m_vertical", "m_movementType", "m_elasticity", "m_inertia", "m_decelerationRate",
// "m_scrollSensitivity". Main thread only.

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/MethodRegistry.h"
#include "engine/ui/PointerHandlers.h"
#include "engine/ui/Rect.h"
#include "engine/ui/Vector2.h"

#include <string>

namespace Engine {

class RectTransform;

class ScrollView : public Component, public DragHandler, public ScrollHandler {
    ENGINE_COMPONENT(ScrollView, "Engine.UI.ScrollView")

public:
    static constexpr int c_executionOrder = 200;

    enum class Movement { Unrestricted = 0, Elastic = 1, Clamped = 2 };

    ScrollView() = default;

    RectTransform* content() const;
    void SetContent(RectTransform* content);
    GameObject* viewport() const;

    bool horizontal() const noexcept { return m_horizontal; }
    bool vertical() const noexcept { return m_vertical; }
    void SetAxes(bool horizontal, bool vertical) noexcept;
    Movement movementType() const noexcept;
    void SetMovementType(Movement movement) noexcept { m_movementType = static_cast<int>(movement); }
    void SetInertia(bool inertia) noexcept { m_inertia = inertia; }
    void SetElasticity(float seconds) noexcept { m_elasticity = seconds; }
    void SetDecelerationRate(float rate) noexcept { m_decelerationRate = rate; }
    void SetScrollSensitivity(float units) noexcept { m_scrollSensitivity = units; }

    Vector2 velocity() const noexcept { return m_velocity; }
    void StopMovement() noexcept { m_velocity = {}; }
    bool IsDragging() const noexcept { return m_dragging; }

    float HorizontalNormalisedPosition() const;
    float VerticalNormalisedPosition() const;
    bool SetHorizontalNormalisedPosition(float value);
    bool SetVerticalNormalisedPosition(float value);

    bool WantsDrag() const override;
    void OnInitializePotentialDrag(PointerEventData& data) override;
    void OnBeginDrag(PointerEventData& data) override;
    void OnDrag(PointerEventData& data) override;
    void OnEndDrag(PointerEventData& data) override;
    void OnScroll(PointerEventData& data) override;

    static void BindMembers(TypeBinder<ScrollView>& binder);

protected:
    void OnDisable() override;
    void LateUpdate() override;

private:
    // The content's and the viewport's rectangles in the content parent's units, with
    // the content widened to the viewport where it is smaller.
    struct Bounds {
        Rect content;
        Rect view;
        // Canvas units of the content's parent per screen pixel.
        Vector2 unitsPerPixel;
        bool valid = false;
    };
    Bounds CurrentBounds() const;
    // How far the content, moved by `delta`, must move back to lie within the edges.
    Vector2 Offset(const Bounds& bounds, Vector2 delta) const;
    float NormalisedPosition(int axis) const;
    bool SetNormalisedPosition(int axis, float value);
    void MoveContentTo(Vector2 anchoredPosition);

    std::string m_content = "Content";
    std::string m_viewport;
    bool m_horizontal = false;
    bool m_vertical = true;
    int m_movementType = static_cast<int>(Movement::Elastic);
    float m_elasticity = 0.1f;
    bool m_inertia = true;
    float m_decelerationRate = 0.135f;
    float m_scrollSensitivity = 120.0f;

    mutable Handle<RectTransform> m_contentSet;
    Vector2 m_velocity{};
    bool m_dragging = false;
    Vector2 m_pointerStart{};
    Vector2 m_contentStart{};
    Vector2 m_previousPosition{};
    bool m_hasPrevious = false;
};

} // namespace Engine
