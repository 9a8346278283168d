#pragma once
// What the letter buttons and the word slots share: finding their widgets below their node,
// driving their animator, painting their three images in a letter colour and keeping the
// text shown before a change. Every operation does nothing for a widget that is missing or
// destroyed. Main thread only.

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/round/LetterColours.h"

#include <initializer_list>
#include <string>
#include <string_view>

namespace LetterTile {

// The component T on the node at `path` below `node`, or an empty handle.
template <typename T>
Engine::Handle<T> ComponentAt(Engine::GameObject& node, std::string_view path)
{
    Engine::GameObject* child = node.Find(path);
    return child != nullptr ? Engine::Handle<T>(child->GetComponent<T>()) : Engine::Handle<T>();
}

void CrossFadeNow(const Engine::Handle<Engine::Animator>& animator, std::string_view state);
void SetTrigger(const Engine::Handle<Engine::Animator>& animator, std::string_view trigger);
void ResetTriggers(const Engine::Handle<Engine::Animator>& animator, std::initializer_list<std::string_view> triggers);
void Paint(const Engine::Handle<Engine::Image>& base, const Engine::Handle<Engine::Image>& detail,
           const Engine::Handle<Engine::Image>& shadow, const LetterColours::LetterColour& colour);
void SetText(const Engine::Handle<Engine::Text>& text, const std::string& value);
// Copies the text `shown` holds now into `previous` (empty when `shown` is missing).
void KeepPrevious(const Engine::Handle<Engine::Text>& shown, const Engine::Handle<Engine::Text>& previous);

} // namespace LetterTile
