#pragma once
// The round screen as the player sees it: the score and the quit control at the top, the
// timer bar, the feedback text, four word slots, four letter tiles and the clear control,
// with the animation graphs that move them (the screen's own, one per letter tile and one
// per word slot). Made fresh for every round as the stored template "Templates/Game"; the
// node names are the ones the round binds ("CrossLetters/Letter0/Idle/Base", ...).
// Main thread only.

namespace Engine {
class GameObject;
}

namespace GameScreenView {

inline constexpr const char* c_templateName = "Templates/Game";

// Builds a game screen under `parent`; the caller names and places it.
Engine::GameObject& Build(Engine::GameObject& parent);

} // namespace GameScreenView
