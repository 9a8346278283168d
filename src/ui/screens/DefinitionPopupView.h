#pragma once
// The definition popup as the player sees it: a beige card over the dimmed screen with the
// close button, the EN/ES switch, the headline word, the definition, the example and the
// cells of the other words; the stored cell template ("Templates/DefinitionWordItem"); the
// popup's window states from the dictionary and from the results screen. Main thread only.

namespace Engine {
class AnimatorController;
class GameObject;
} // namespace Engine

namespace DefinitionPopupView {

// Registers the cell template (idempotent).
void RegisterTemplates();
// "DefinitionPopup" under `menu`, inactive, with its screen component and animator.
Engine::GameObject& Build(Engine::GameObject& menu);
Engine::GameObject& BuildCell(Engine::GameObject& parent);
// Adds the popup's window states: "to_definitionPopup" from the dictionary or the results,
// and back to where it came from with "definitionPopup_back".
void AddWindows(Engine::AnimatorController& graph);

} // namespace DefinitionPopupView
