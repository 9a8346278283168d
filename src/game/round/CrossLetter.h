#pragma once
// One letter button of the round: its letter, whether it is placed in the word and the
// slot it went to, and the screen nodes it drives (animator, tinted images, texts). The
// node references are weak handles: a destroyed screen leaves them empty and the visual
// calls then do nothing, so the letter state can also run without a screen (tests).
// Plain object owned by the round; main thread only.

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/round/LetterColours.h"

#include <string>
#include <string_view>

class CrossLetter {
public:
    static constexpr int c_noSlot = -1;

    CrossLetter() = default;
    // Binds "CrossLetters/Letter{index}"'s parts below `node`.
    void Bind(Engine::GameObject& node);

    void Rebind();
    void ClearTriggers();
    void CrossFade(std::string_view state);
    void SetTrigger(std::string_view trigger);
    void SetColour(const LetterColours::LetterColour& colour);
    // "TextPrevious" takes the shown letter (before a new set replaces it).
    void KeepPreviousText();
    void SetLetter(std::string letter);

    Engine::GameObject* DragZone() const { return drag_zone_object.Get(); }
    Engine::Animator* GetAnimator() const { return animator.Get(); }

    Engine::Handle<Engine::GameObject> game_object;
    Engine::Handle<Engine::GameObject> drag_zone_object;
    Engine::Handle<Engine::Animator> animator;
    Engine::Handle<Engine::Image> image_base;
    Engine::Handle<Engine::Image> image_detail;
    Engine::Handle<Engine::Image> image_shadow;
    Engine::Handle<Engine::Text> idle_text;
    Engine::Handle<Engine::Text> idle_text_previous;
    Engine::Handle<Engine::Text> selected_text;

    std::string letter;
    bool used = false;
    int word_letter = c_noSlot;
};
