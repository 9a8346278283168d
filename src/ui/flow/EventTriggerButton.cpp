/*
 * Turns pointer events on a node into animator triggers and a button click. OnEnable finds the
 * components and appends the relay entries; from then on the relay calls OnEnter, OnExit and
 * OnClick. Each of these resolves its weak handle at the time of the event and skips a component
 * that is gone.
 */
#include "ui/flow/EventTriggerButton.h"

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"

#include <utility>

// Existing entries stay, so a second call with the same callback adds a second entry.
void EventTriggerButton::AddEventTriggerListener(Engine::EventTrigger& relay, Engine::EventTriggerType type,
                                                 std::function<void(Engine::PointerEventData&)> callback)
{
    Engine::EventTrigger::Entry entry;
    entry.eventID = type;
    entry.callbacks.push_back(std::move(callback));
    relay.triggers().push_back(std::move(entry));
}

void EventTriggerButton::OnEnable()
{
    Engine::GameObject& node = gameObject();
    if (m_button.Get() == nullptr) {
        m_button = node.GetComponent<Engine::Button>();
        if (Engine::Button* button = m_button.Get())
            button->SetInteractable(false);
    }
    if (m_animator.Get() == nullptr)
        m_animator = node.GetComponent<Engine::Animator>();
    // A live relay handle doubles as the mark that the entries were added. If that relay is
    // destroyed, the next enable finds or adds another and wires it afresh.
    if (m_eventTrigger.Get() != nullptr)
        return;
    Engine::EventTrigger* relay = node.GetComponent<Engine::EventTrigger>();
    if (relay == nullptr)
        relay = &node.AddComponent<Engine::EventTrigger>();
    m_eventTrigger = relay;
    const Engine::Handle<EventTriggerButton> self(*this);
    AddEventTriggerListener(*relay, Engine::EventTriggerType::PointerEnter, [self](Engine::PointerEventData& data) {
        if (EventTriggerButton* live = self.Get())
            live->OnEnter(data);
    });
    AddEventTriggerListener(*relay, Engine::EventTriggerType::PointerExit, [self](Engine::PointerEventData& data) {
        if (EventTriggerButton* live = self.Get())
            live->OnExit(data);
    });
    AddEventTriggerListener(*relay, Engine::EventTriggerType::PointerClick, [self](Engine::PointerEventData& data) {
        if (EventTriggerButton* live = self.Get())
            live->OnClick(data);
    });
}

void EventTriggerButton::OnEnter(Engine::PointerEventData&)
{
    if (Engine::Animator* animator = m_animator.Get())
        animator->SetTrigger("pressed");
}

void EventTriggerButton::OnExit(Engine::PointerEventData&)
{
    if (Engine::Animator* animator = m_animator.Get())
        animator->SetTrigger("released");
}

void EventTriggerButton::OnClick(Engine::PointerEventData&)
{
    // Done before the click, so that a release still pending is not left waiting when the click's
    // bindings run and perhaps change the screen.
    if (Engine::Animator* animator = m_animator.Get())
        animator->ResetTrigger("released");
    if (Engine::Button* button = m_button.Get())
        button->InvokeClick();
}
