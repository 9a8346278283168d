#include "engine/ui/EventTrigger.h"

#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"

#include <string>

namespace Engine {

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
    const std::string name = gameObject().name();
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
