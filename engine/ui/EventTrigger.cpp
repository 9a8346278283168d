/*
 * Fills a list of event entries with checked bindings and walks that list to make the calls when a
 * pointer event arrives. A binding must pass Button::MakeBinding before the list is touched. The
 * pointer handlers in the header all lead to Relay, which reads the list while the calls it makes
 * may edit it or destroy the component. WantsDrag reads the same list, so adding a drag entry also
 * changes whether this relay takes drags.
 */
#include "engine/ui/EventTrigger.h"

#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"

#include <string>
#include <utility>

namespace Engine {

// Every success appends a new entry, even when the last one has the same type; the other overload
// merges. On failure m_triggers is unchanged.
BindError EventTrigger::AddBinding(EventTriggerType type, GameObject& target, std::string_view componentType,
                                   std::string_view method, std::optional<std::string_view> argument)
{
    Button::Binding binding;
    const BindError error = Button::MakeBinding(gameObject(), target, componentType, method, argument, binding);
    if (error != BindError::None)
        return error;
    Entry entry;
    entry.eventID = type;
    entry.bindings.push_back(std::move(binding));
    m_triggers.push_back(std::move(entry));
    return BindError::None;
}

BindError EventTrigger::AddBinding(EventTriggerType type, Component& target, std::string_view method,
                                   ArgumentValue argument)
{
    Button::Binding binding;
    const BindError error = Button::MakeBinding(gameObject(), target, method, std::move(argument), binding);
    // Leaving before an entry is made matters: an empty entry of a drag type would already turn
    // WantsDrag true.
    if (error != BindError::None)
        return error;
    // Looking only at the last entry keeps calls in the order added: PointerDown, PointerUp,
    // PointerDown makes three entries, two PointerDown in a row share one.
    if (m_triggers.empty() || m_triggers.back().eventID != type) {
        Entry entry;
        entry.eventID = type;
        m_triggers.push_back(std::move(entry));
    }
    m_triggers.back().bindings.push_back(std::move(binding));
    return BindError::None;
}

void EventTrigger::BindMembers(TypeBinder<EventTrigger>& binder)
{
    static constexpr std::pair<const char*, EventTriggerType> c_types[] = {
        {"PointerEnter", EventTriggerType::PointerEnter},
        {"PointerExit", EventTriggerType::PointerExit},
        {"PointerDown", EventTriggerType::PointerDown},
        {"PointerUp", EventTriggerType::PointerUp},
        {"PointerClick", EventTriggerType::PointerClick},
        {"InitializePotentialDrag", EventTriggerType::InitializePotentialDrag},
        {"BeginDrag", EventTriggerType::BeginDrag},
        {"Drag", EventTriggerType::Drag},
        {"EndDrag", EventTriggerType::EndDrag},
        {"Scroll", EventTriggerType::Scroll},
    };
    for (const auto& entry : c_types) {
        // A local captured by value, so each lambda keeps its own type after the loop has moved
        // on.
        const EventTriggerType type = entry.second;
        binder.Calls(entry.first, [type](EventTrigger& relay, Component& target, std::string_view method,
                                         const ArgumentValue& argument) {
            return relay.AddBinding(type, target, method, argument) == BindError::None;
        });
    }
}

// An InitializePotentialDrag entry alone does not count as wanting drags.
bool EventTrigger::WantsDrag() const
{
    for (const Entry& entry : m_triggers) {
        if (entry.eventID == EventTriggerType::BeginDrag || entry.eventID == EventTriggerType::Drag ||
            entry.eventID == EventTriggerType::EndDrag)
            return true;
    }
    return false;
}

void EventTrigger::Relay(EventTriggerType type, PointerEventData& data)
{
    const Handle<Component> self(*this);
    // Copied because the bindings below still need the name after a callback may have changed or
    // destroyed the node.
    const std::string name = gameObject().name();
    // The handle is tested before m_triggers is read, and the size is read again each round, so a
    // matching entry appended by a callback is reached in this same delivery.
    for (std::size_t i = 0; self.Get() != nullptr && i < m_triggers.size(); ++i) {
        if (m_triggers[i].eventID != type)
            continue;
        // Copies, so a callback that edits the entries or destroys this relay leaves the
        // lists being walked intact.
        const std::vector<Callback> callbacks = m_triggers[i].callbacks;
        const std::vector<Button::Binding> bindings = m_triggers[i].bindings;
        for (const Callback& callback : callbacks) {
            if (self.Get() == nullptr)
                return;
            // Calling an empty std::function would throw, so blank callbacks are passed over.
            if (callback)
                callback(data);
        }
        for (const Button::Binding& binding : bindings) {
            if (self.Get() == nullptr)
                return;
            Button::Call(binding, name, "event");
        }
    }
}

} // namespace Engine
