#pragma once
// The share screen as the player sees it: over the results, on the results' blue, a title
// bar with the back button, the card area ("ScreenshotZone", the part that is shared) with
// its six cards on a beige card that carries the game's name, the page dots between the
// previous and next arrows, the share button and, for a player signed in to the social
// network, the photo post button; the page dot template ("Templates/ShareDot"); and the
// screen's window states from the results screen. Main thread only.

namespace Engine {
class AnimatorController;
class GameObject;
} // namespace Engine

namespace SocialShareView {

// Registers the dot template (idempotent).
void RegisterTemplates();
// "SocialShare" under `menu`, inactive, with its screen component.
Engine::GameObject& Build(Engine::GameObject& menu);
Engine::GameObject& BuildDot(Engine::GameObject& parent);
// "to_socialShare" from the results, and back to them with "common_back".
void AddWindows(Engine::AnimatorController& graph);

} // namespace SocialShareView
