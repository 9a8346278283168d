#pragma once
// The dictionary screen as the player sees it: a title bar with the back button, the
// language switch, the all/found filters and the found count, a scrolling grid of word rows,
// the footer with the page buttons and the letter filter, and the letter pop-up. Also the
// stored templates of a row ("Templates/DictionaryWordItem") and of a letter button
// ("Templates/DictionaryFilterItem"), the dictionary's window states, and the main menu's
// dictionary button. Main thread only.

#include "engine/ui/Colour.h"

#include <memory>
#include <string>

namespace Engine {
class AnimatorController;
class Button;
class GameObject;
} // namespace Engine

namespace DictionaryView {

// Registers the row and letter-button templates (idempotent).
void RegisterTemplates();
// "Dictionary" under `menu`, inactive, with its screen component and animators.
Engine::GameObject& Build(Engine::GameObject& menu);
// Makes the main menu's dictionary button open the dictionary ("mainMenu_to_dictionary").
void WireMainMenuButton(Engine::GameObject& mainMenu);
// Adds the dictionary's window states and triggers to the window graph: from the main menu
// in, and back out with "dictionary_to_mainMenu".
void AddWindows(Engine::AnimatorController& graph);

Engine::GameObject& BuildRow(Engine::GameObject& parent);
Engine::GameObject& BuildLetterButton(Engine::GameObject& parent);

// The look of a selectable pill in its two states.
struct ToggleLook {
    Engine::Colour offFace;
    Engine::Colour offInk;
    Engine::Colour onFace;
    Engine::Colour onInk;
};
// A selectable pill under `node` (which sets its size), shown selected by its animator's
// bool "on": the face "button_off" and, while on, the face "Selected" above it, with the
// caption at "Text" (a game string, or plain text when `translated` is false).
Engine::Button& TogglePill(Engine::GameObject& node, std::string text, bool translated, float fontSize,
                           const ToggleLook& look);
// Registers "enabled" of the component type `type` as an animatable property.

} // namespace DictionaryView
