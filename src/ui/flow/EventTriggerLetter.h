#pragma once
// An authored button that animates on press and release and clicks through the
// pointer-event relay on its node (EventTriggerButton.h). EventTriggerClick and
// EventTriggerLetter behave alike; the authored scene picks one per button. Main thread
// only.

#include "ui/flow/EventTriggerButton.h"

class EventTriggerLetter : public EventTriggerButton {
    ENGINE_COMPONENT(EventTriggerLetter, "EventTriggerLetter")

public:
    EventTriggerLetter() = default;
};
