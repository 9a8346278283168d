#pragma once
// The achievements screen as the player sees it: a title bar with the back button, the
// Normal and Secret tabs, and a scrolling list of achievement rows on the yellow ground;
// the stored templates of the four row kinds and of a word line; its window states (from
// the main menu, and over the results screen); the main menu's achievements button.
// Main thread only.

namespace Engine {
class AnimatorController;
class GameObject;
} // namespace Engine

namespace AchievementsView {

// Registers the row templates (idempotent).
void RegisterTemplates();
// "Achievements" under `menu`, inactive, with its screen component.
Engine::GameObject& Build(Engine::GameObject& menu);
// Makes the main menu's achievements button open the screen ("mainMenu_to_achievements").
void WireMainMenuButton(Engine::GameObject& mainMenu);
// The window states: in from the main menu, or from the results ("to_achievements"), and
// back where it came from with "achievements_back".
void AddWindows(Engine::AnimatorController& graph);

Engine::GameObject& BuildSimpleRow(Engine::GameObject& parent);
Engine::GameObject& BuildInitialLetterRow(Engine::GameObject& parent);
Engine::GameObject& BuildAccentsRow(Engine::GameObject& parent);
Engine::GameObject& BuildWordRow(Engine::GameObject& parent);
Engine::GameObject& BuildWordLine(Engine::GameObject& parent);

} // namespace AchievementsView
