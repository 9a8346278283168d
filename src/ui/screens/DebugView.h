#pragma once
// The debug screen as a tester sees it: the header, then a scrolling column of switch
// rows (each item node with its "ToggleButton") and action rows. Its labels are plain
// developer texts, not game strings. Main thread only.

namespace Engine {
class GameObject;
}

namespace DebugView {

// "Debug" under `menu`, inactive, with its screen component.
Engine::GameObject& Build(Engine::GameObject& menu);

} // namespace DebugView
