#pragma once
// The post-game prompts as the player sees them: a white card in the middle of the
// window with a round icon, a title, a few lines of text and two pill buttons (the offer
// and "not now", which the back key also presses), and a thank-you card with one button
// that goes on. Every button that leaves a prompt fires the window trigger
// c_leaveTrigger. Main thread only.

namespace Engine {
class AnimatorController;
class GameObject;
} // namespace Engine

namespace PromptViews {

inline constexpr const char* c_leaveTrigger = "prompt_to_mainMenu";

// "RateGameUpsell", "FacebookConnectUpsell" and "PushNotificationUpsell" under `menu`,
// inactive, each with its screen component.
Engine::GameObject& BuildRateGameUpsell(Engine::GameObject& menu);
Engine::GameObject& BuildFacebookConnectUpsell(Engine::GameObject& menu);
Engine::GameObject& BuildPushNotificationUpsell(Engine::GameObject& menu);
// All three.
void BuildPrompts(Engine::GameObject& menu);
// Their windows: entered from the prompt chooser by their triggers, left to the main menu.
void AddWindows(Engine::AnimatorController& graph);

} // namespace PromptViews
