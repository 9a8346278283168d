#pragma once
// The window states of a full-screen menu screen at "Menu/<Name>" (dictionary, statistics,
// achievements): it scales and fades in over the main menu, which fades out and goes
// inactive, or over the results, which are suspended below it and resumed when it closes;
// it idles; it fades out under the input shield. And the main menu strip's button that
// leads to it. Main thread only.

#include "engine/anim/AnimatorController.h"
#include "engine/core/GameObject.h"

#include <string>
#include <string_view>

namespace MenuWindow {

struct Screen {
    std::string node;       // the screen's node under the UI root, "Menu/Dictionary"
    std::string type;       // the type name of its screen component, switched by the clips
    std::string background; // the UI root's background call as it opens
    std::string enter;      // the UI root's window-enter call
    std::string exit;       // the UI root's window-exit call
};

// Adds the states `state` (opening), `state` + "Idle" and `state` + "Close" to `graph`,
// with the opening leading to the idle state once played. The caller adds the triggers
// and the ways in and out.
void AddStates(Engine::AnimatorController& graph, const std::string& state, const Screen& screen, bool overResults);

// Makes the main menu strip's `button` (under "MenuStrip/Holder/LayoutGroup") interactable
// and opaque, playing the menu click and setting the main flow's `trigger`; a main menu
// without the button or its screen is logged under `screen`.
void WireStripButton(Engine::GameObject& mainMenu, std::string_view button, const std::string& trigger,
                     std::string_view screen);

} // namespace MenuWindow
