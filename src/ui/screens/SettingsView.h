#pragma once
// The settings screen as the player sees it, and the pieces the other menu screens
// (languages, credits, debug) share with it: a header with a round back button (pressed by
// the back key too) and the title, a scrolling column of rows on faint panels, switches
// that slide their knob, and rows that lead somewhere. Reference canvas units, as SceneKit.
// Main thread only.

#include "engine/ui/Button.h"

#include <memory>
#include <string>

#include <initializer_list>

namespace Engine {
class AnimationClip;
class AnimatorController;
class Component;
class GameObject;
} // namespace Engine

namespace SettingsView {

inline constexpr float c_rowHeight = 150.0f;
inline constexpr float c_rowWidth = 960.0f;

// "Settings" under `menu`, inactive, with its screen component.
Engine::GameObject& Build(Engine::GameObject& menu);

// A menu screen's node under `menu`: stretched, with a canvas group.
Engine::GameObject& Screen(Engine::GameObject& menu, const char* name);
// The header: "Header/BackButton" (tagged for the back key; a back click, then the
// window trigger `back`) and "Header/Title" showing the game string `titleKey`.
Engine::GameObject& Header(Engine::GameObject& screen, Engine::Component& target, const char* titleKey,
                           const std::string& back);
// "ScrollRect" below the header down to `bottom`, with its vertical "Content" column
// (rows laid out top to bottom, `spacing` apart); returns the content.
Engine::GameObject& Column(Engine::GameObject& screen, float bottom = 1860.0f, float spacing = 24.0f);
// A row panel of `height` in the column, with a "Text" label (game string `key`, or the
// plain text `key` when `plain`).
Engine::GameObject& Row(Engine::GameObject& content, const char* name, const std::string& key, bool plain = false,
                        float height = c_rowHeight);
// A row that is a switch: a button on the row with an animator (bool "on", states
// "ui_buttonToggle_on" / "ui_buttonToggle_off") sliding the knob of its "Switch".
Engine::Button& ToggleRow(Engine::GameObject& content, const char* name, const std::string& key, bool plain = false);
// A switch of its own (used inside debug rows): the same graph on `node`.
Engine::Button& Switch(Engine::GameObject& node);
// A row that leads somewhere: a button on the row with a chevron.
Engine::Button& LinkRow(Engine::GameObject& content, const char* name, const std::string& key, bool plain = false);

std::shared_ptr<const Engine::AnimatorController> ToggleGraph();

// The menu screens (settings, languages, credits, debug) under `menu`, and the main
// menu's settings and languages buttons made to lead to them.
void BuildMenus(Engine::GameObject& menu);
// Their windows in the window graph: the states, their triggers and the ways in and back.
void AddWindows(Engine::AnimatorController& graph);

// A window state's clip for the screen at "Menu/<screen>": it shows and fades the screen
// in (hiding `hide`, paths under the UI root), raises the input shield while it does,
// and calls `background` and then `enter` (each when given) on the UI root.
std::shared_ptr<Engine::AnimationClip> WindowClip(const std::string& screen, std::initializer_list<const char*> hide,
                                                  const char* background, const char* enter);
// The clip that fades the screen out and hides it, under the shield.
std::shared_ptr<Engine::AnimationClip> CloseClip(const std::string& screen);

// Binds or logs the refusal.
void Bind(Engine::BindError error);

} // namespace SettingsView
