#pragma once
// A touch marker: while the finger (the left mouse button) is down the marker follows it
// and grows in; when it lifts the marker shrinks out, each over 0.1 s.
//
// When it starts it takes the canvas group of its own node (canvas_group). Each frame
// the group's alpha moves 10 per second of frame time towards 1 while the pointer is held
// (and the node's pivot goes to the pointer) or towards 0 otherwise, and the group's node
// is scaled to (alpha, alpha, 1). Without a canvas group it does nothing. Main thread
// only.

#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace Engine {
class CanvasGroup;
} // namespace Engine

class InputWatcher : public Engine::Component {
    ENGINE_COMPONENT(InputWatcher, "InputWatcher")

public:
    InputWatcher() = default;

    Engine::Handle<Engine::CanvasGroup> canvas_group;

protected:
    void Start() override;
    void Update() override;
};
