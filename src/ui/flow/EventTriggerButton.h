#pragma once
// What EventTriggerClick and EventTriggerLetter share: an authored button that animates
// on press and release and clicks through the pointer-event relay on its node.
//
// When enabled it fills the fields that are not preset: m_button with the node's button,
// which it makes non-interactable so the button no longer answers pointer events itself
// (a preset button is left as it is); m_animator with the node's animator; m_eventTrigger
// with the node's relay, which then gets three entries: pointer enter calls OnEnter, exit
// OnExit, click OnClick. A preset relay, or one taken on an earlier enable, gets none, so
// enabling again never doubles them. A node without a relay gets one added, since its
// button no longer clicks by itself. OnEnter sets the animator trigger "pressed", OnExit
// "released"; OnClick clears "released", then raises the button's click event (its
// authored bindings) whatever the button's state. The fields are weak handles; the
// relay's entries call only while this component lives. Main thread only.

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/PointerEventData.h"

#include <functional>

namespace Engine {
class Animator;
class Button;
} // namespace Engine

class EventTriggerButton : public Engine::Component {
public:
    // Appends to `relay` an entry of `type` whose one callback is `callback`.
    static void AddEventTriggerListener(Engine::EventTrigger& relay, Engine::EventTriggerType type,
                                        std::function<void(Engine::PointerEventData&)> callback);

    void OnEnter(Engine::PointerEventData& data);
    void OnExit(Engine::PointerEventData& data);
    void OnClick(Engine::PointerEventData& data);

    Engine::Handle<Engine::Button> m_button;
    Engine::Handle<Engine::Animator> m_animator;
    Engine::Handle<Engine::EventTrigger> m_eventTrigger;

protected:
    EventTriggerButton() = default;

    void OnEnable() override;
};
