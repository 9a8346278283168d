#pragma once
// One word slot of the round: the letter it holds, whether it is used and the letter
// button it came from, and the screen nodes it drives. Weak handles as in CrossLetter.h.
// Plain object owned by the round; main thread only.

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/round/LetterColours.h"

#include <string>
#include <string_view>

class WordLetter {
public:
    static constexpr int c_noButton = -1;

    WordLetter() = default;
    // Binds "Word/Letter{index}"'s parts below `node`.
    void Bind(Engine::GameObject& node);

    void Rebind();
    void ClearTriggers();
    void CrossFade(std::string_view state);
    void SetTrigger(std::string_view trigger);
    void SetColour(const LetterColours::LetterColour& colour);
    void KeepPreviousText();
    void SetLetter(std::string letter);

    Engine::Animator* GetAnimator() const { return animator.Get(); }

    Engine::Handle<Engine::GameObject> game_object;
    Engine::Handle<Engine::Animator> animator;
    Engine::Handle<Engine::Image> image_base;
    Engine::Handle<Engine::Image> image_detail;
    Engine::Handle<Engine::Image> image_shadow;
    Engine::Handle<Engine::Text> text;
    Engine::Handle<Engine::Text> text_previous;

    std::string letter;
    bool used = false;
    int cross_letter = c_noButton;
};
