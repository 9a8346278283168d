#pragma once
// The game's visual building blocks, shared by every screen so they all look alike: nodes
// placed in reference canvas units (1080 x 1920, measured from the top-left corner of the
// parent like a drawing), rounded panels and pill buttons, round icon buttons, labels in
// the game's two type faces, letter tiles with their ring and drop shadow, and the small
// animation clips the screens reuse (fades, pops, slides).
//
// The colours of the look live here too. Everything returns the node it made; the scene
// owns it. Main thread only.

#include "engine/anim/AnimationClip.h"
#include "engine/anim/AnimatorController.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Colour.h"
#include "engine/ui/Text.h"

#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

namespace Engine {
class Button;
class Component;
class Image;
} // namespace Engine

namespace SceneKit {

// Ink on light grounds, and its softer label tone; white for strong grounds.
inline constexpr Engine::Colour c_ink = Engine::Colour::FromBytes(60, 56, 48);
inline constexpr Engine::Colour c_inkSoft = Engine::Colour::FromBytes(90, 84, 72);
inline constexpr Engine::Colour c_white = Engine::Colour::FromBytes(255, 255, 255);
inline constexpr Engine::Colour c_timerBlue = Engine::Colour::FromBytes(61, 158, 232);
inline constexpr Engine::Colour c_good = Engine::Colour::FromBytes(46, 167, 88);
inline constexpr Engine::Colour c_bad = Engine::Colour::FromBytes(200, 66, 53);
inline constexpr Engine::Colour c_gold = Engine::Colour::FromBytes(252, 178, 43);

inline constexpr const char* c_titleFont = "LeagueSpartan-Bold";
inline constexpr const char* c_bodyFont = "Inter-Regular";
inline constexpr const char* c_mediumFont = "Inter-Medium";
inline constexpr const char* c_semiBoldFont = "Inter-SemiBold";

Engine::Colour WithAlpha(Engine::Colour colour, float alpha);

// A node stretched over its parent.
Engine::GameObject& Stretch(std::string name, Engine::GameObject& parent);
// A node of w x h whose top-left corner is (x, y) from the parent's top-left corner.
Engine::GameObject& Place(std::string name, Engine::GameObject& parent, float x, float y, float w, float h);
// A node of w x h centred at (cx, cy) from the parent's top-left corner.
Engine::GameObject& Centre(std::string name, Engine::GameObject& parent, float cx, float cy, float w, float h);

Engine::Image& Fill(Engine::GameObject& node, Engine::Colour colour, std::string_view sprite = {});
Engine::Text& Label(Engine::GameObject& node, std::string text, const char* font, float size, Engine::Colour colour,
                    Engine::TextAnchor alignment = Engine::TextAnchor::MiddleCenter);
// A label showing a game string (translated when it starts and on every later enabling).
Engine::Text& GameLabel(Engine::GameObject& node, std::string key, const char* font, float size, Engine::Colour colour,
                        Engine::TextAnchor alignment = Engine::TextAnchor::MiddleCenter, bool upperCase = false);
// A localised label through the localisation sets: the key is translated (and again on a
// language change); the widgets the screens address by name use these.
Engine::Text& LocalisedLabel(Engine::GameObject& node, std::string key, const char* font, float size,
                             Engine::Colour colour, Engine::TextAnchor alignment = Engine::TextAnchor::MiddleCenter);

// A pill button with a game-string caption; `face` fills it, `ink` colours the caption.
Engine::Button& PillButton(Engine::GameObject& node, std::string key, Engine::Colour face, Engine::Colour ink,
                           float fontSize = 52.0f);
// A round icon button: a faint disc with a vector glyph ("Art/pause", ...).
Engine::Button& IconButton(Engine::GameObject& node, std::string_view art, Engine::Colour disc, Engine::Colour glyph);
// A "new" badge in the corner of a button; inactive until the screen shows it.
Engine::GameObject& Badge(Engine::GameObject& button);

// A letter tile under `node` (which sets its size): "Shadow", "Base", "Detail" images and
// a "Text" label, plus an optional "TextPrevious" label for letter changes.
void Tile(Engine::GameObject& node, float size, bool withPrevious);

// Animation helpers: a clip of `seconds` whose tracks are added with Key.
std::shared_ptr<Engine::AnimationClip> Clip(std::string name, float seconds, bool loop = false);
struct KeyPoint {
    float time;
    float a;
    float b = 0.0f;
    float c = 0.0f;
    float d = 0.0f;
    Engine::Ease ease = Engine::Ease::EaseOut;
};
// A track of `property` (component type "" for the object's own) at `path` with the keys.
void Key(Engine::AnimationClip& clip, std::string path, std::string component, std::string property,
         std::initializer_list<KeyPoint> keys);
void Event(Engine::AnimationClip& clip, float time, std::string method, Engine::ArgumentValue argument = {});
// One-key tracks for a state that just holds: active flag, alpha of a canvas group, scale.
void Hold(Engine::AnimationClip& clip, std::string path, std::string component, std::string property, float a,
          float b = 0.0f, float c = 0.0f, float d = 0.0f);

// A transition on a trigger (and optionally further conditions) with a fade of `duration`.
Engine::AnimatorTransition On(std::string from, std::string to, std::string trigger, float duration = 0.0f);
// A transition when the source state's clip has played (exit time 1).
Engine::AnimatorTransition After(std::string from, std::string to, float duration = 0.0f);
void Add(Engine::AnimatorController& graph, Engine::AnimatorTransition transition);

// Registers the animatable properties the screens key beyond the engine's own (the canvas
// group's alpha). Safe to call more than once.
void RegisterProperties();
// Registers "enabled" of the component type `type` as an animatable (discrete) property,
// for window clips that switch a screen's component on and off. Safe to call more than once.
void RegisterEnabled(const char* type);
// The input shield ("InputShield" under the UI root) up from the start of `clip` until
// `until` seconds; down for the whole clip when `until` is not positive.
void Shield(Engine::AnimationClip& clip, float until);

} // namespace SceneKit
