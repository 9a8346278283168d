#pragma once
// The statistics screen as the player sees it: a title bar with the back button, the row of
// view tabs, and a scrolling list of rows on the green ground; the stored templates of its
// rows; its window states; the main menu's statistics button. Also the title bar and the
// selectable tab that the achievements screen shares. Main thread only.

#include "engine/ui/Colour.h"

#include <memory>
#include <string>

namespace Engine {
class AnimatorController;
class Button;
class Component;
class GameObject;
} // namespace Engine

namespace StatisticsView {

// Registers the row templates (idempotent).
void RegisterTemplates();
// "Statistics" under `menu`, inactive, with its screen component.
Engine::GameObject& Build(Engine::GameObject& menu);
// Makes the main menu's statistics button open the screen ("mainMenu_to_statistics").
void WireMainMenuButton(Engine::GameObject& mainMenu);
// The window states: in from the main menu, out with "statistics_to_mainMenu".
void AddWindows(Engine::AnimatorController& graph);

Engine::GameObject& BuildRow(Engine::GameObject& parent);
Engine::GameObject& BuildListRow(Engine::GameObject& parent);
Engine::GameObject& BuildValueLine(Engine::GameObject& parent);

// A screen's back button ("BackButton", tagged "Common Back", firing `trigger`) and its
// title (a game string).
void TitleBar(Engine::GameObject& screen, Engine::Component& target, const std::string& trigger,
              const std::string& titleKey);
// A selectable tab under `node` (which sets its size): a faint pill, and while its
// animator's bool "on" is set a white one ("Selected") with the caption (a game string at
// "Text") in the ground colour.
Engine::Button& Tab(Engine::GameObject& node, const std::string& key, Engine::Colour ground);

} // namespace StatisticsView
