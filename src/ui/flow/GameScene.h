#pragma once
// The game's scene: the backend manager, the round's controller, the audio player and the
// UI root with the window flow (the background, the boot panel, "Menu" with the main menu,
// the settings, languages, credits and debug screens, the post-game prompts and the quit
// popup, the input shield, the banner area) and the window graph that moves
// between them. It also makes the stored screen templates ("Templates/Game",
// "Templates/GameOver", the leaderboard rows) available to the flow.
//
// Build makes the scene in the current runtime; the window graph's first state then starts
// the start-up sequence. Main thread only.

#include <memory>

namespace Engine {
class AnimatorController;
class GameObject;
} // namespace Engine

namespace GameScene {

// Registers the stored screen templates (idempotent).
void RegisterTemplates();
// The window graph on the UI root.
std::shared_ptr<const Engine::AnimatorController> WindowGraph();
// The whole scene; returns the UI root.
Engine::GameObject& Build();

} // namespace GameScene
