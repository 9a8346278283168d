#pragma once
// A pointer-event relay: a list of entries, each an event type with callbacks, called
// when that pointer event reaches the node.
//
// Callbacks are code (a function taking the event data) or authored bindings by method
// name, checked like a button's (Button::MakeBinding). Entries run in list order, and
// within an entry the code callbacks first, then the bindings, each over the entry as it
// was when the event arrived. Before each call the relay checks that it still lives (a
// callback that destroys the node ends the delivery, since nothing of the relay may be
// read after that), and each binding checks its target. The relay takes drags only while
// it has an entry for a drag event, so a relay for presses inside a scroll view leaves
// the drag to the scroll view. Main thread only.

#include "engine/core/Component.h"
#include "engine/core/MethodRegistry.h"
#include "engine/ui/Button.h"
#include "engine/ui/PointerHandlers.h"

#include <functional>
#include <optional>
#include <string_view>
#include <vector>

namespace Engine {

enum class EventTriggerType {
    PointerEnter,
    PointerExit,
    PointerDown,
    PointerUp,
    PointerClick,
    InitializePotentialDrag,
    BeginDrag,
    Drag,
    EndDrag,
    Scroll,
};

class EventTrigger : public Component,
                     public PointerEnterHandler,
                     public PointerExitHandler,
                     public PointerDownHandler,
                     public PointerUpHandler,
                     public PointerClickHandler,
                     public DragHandler,
                     public ScrollHandler {
    ENGINE_COMPONENT(EventTrigger, "Engine.UI.EventTrigger")

public:
    using Callback = std::function<void(PointerEventData&)>;

    struct Entry {
        EventTriggerType eventID = EventTriggerType::PointerClick;
        std::vector<Callback> callbacks;
        std::vector<Button::Binding> bindings;
    };

    EventTrigger() = default;

    std::vector<Entry>& triggers() noexcept { return m_triggers; }
    const std::vector<Entry>& triggers() const noexcept { return m_triggers; }

    // Appends an entry of `type` holding one authored binding.
    BindError AddBinding(EventTriggerType type, GameObject& target, std::string_view componentType,
                         std::string_view method, std::optional<std::string_view> argument = std::nullopt);

    // Appends one binding to the last entry when it is of `type`, else to a new entry.
    BindError AddBinding(EventTriggerType type, Component& target, std::string_view method, ArgumentValue argument);

    // Authored entries: one call list per event type, named as the type ("PointerClick").
    static void BindMembers(TypeBinder<EventTrigger>& binder);

    void OnPointerEnter(PointerEventData& data) override { Relay(EventTriggerType::PointerEnter, data); }
    void OnPointerExit(PointerEventData& data) override { Relay(EventTriggerType::PointerExit, data); }
    void OnPointerDown(PointerEventData& data) override { Relay(EventTriggerType::PointerDown, data); }
    void OnPointerUp(PointerEventData& data) override { Relay(EventTriggerType::PointerUp, data); }
    void OnPointerClick(PointerEventData& data) override { Relay(EventTriggerType::PointerClick, data); }
    bool WantsDrag() const override;
    void OnInitializePotentialDrag(PointerEventData& data) override
    {
        Relay(EventTriggerType::InitializePotentialDrag, data);
    }
    void OnBeginDrag(PointerEventData& data) override { Relay(EventTriggerType::BeginDrag, data); }
    void OnDrag(PointerEventData& data) override { Relay(EventTriggerType::Drag, data); }
    void OnEndDrag(PointerEventData& data) override { Relay(EventTriggerType::EndDrag, data); }
    void OnScroll(PointerEventData& data) override { Relay(EventTriggerType::Scroll, data); }

private:
    void Relay(EventTriggerType type, PointerEventData& data);

    std::vector<Entry> m_triggers;
};

} // namespace Engine
