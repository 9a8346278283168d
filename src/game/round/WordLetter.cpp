/*
 * Passes one word slot's animator, images and texts to the static helpers of LetterTile, which do
 * the screen work. Bind fills the handles that the other methods pass on, so it comes first.
 */
#include "game/round/WordLetter.h"

#include "game/round/LetterTile.h"

void WordLetter::Bind(Engine::GameObject& node)
{
    // Sets only the screen handles; letter, used and cross_letter keep their values.
    game_object = node;
    animator = node.GetComponent<Engine::Animator>();
    image_base = LetterTile::ComponentAt<Engine::Image>(node, "Filled/Base");
    image_detail = LetterTile::ComponentAt<Engine::Image>(node, "Filled/Detail");
    image_shadow = LetterTile::ComponentAt<Engine::Image>(node, "Filled/Shadow");
    text = LetterTile::ComponentAt<Engine::Text>(node, "Filled/Text");
    text_previous = LetterTile::ComponentAt<Engine::Text>(node, "Filled/TextPrevious");
}

void WordLetter::Rebind()
{
    CrossFade("word_letter_setup");
}

void WordLetter::ClearTriggers()
{
    LetterTile::ResetTriggers(animator, {"empty_to_filled", "filled_to_empty", "correct", "wrong", "bonus"});
}

void WordLetter::CrossFade(std::string_view state)
{
    LetterTile::CrossFadeNow(animator, state);
}

void WordLetter::SetTrigger(std::string_view trigger)
{
    LetterTile::SetTrigger(animator, trigger);
}

void WordLetter::SetColour(const LetterColours::LetterColour& colour)
{
    LetterTile::Paint(image_base, image_detail, image_shadow, colour);
}

void WordLetter::KeepPreviousText()
{
    // Belongs before SetLetter, which replaces the content of text.
    LetterTile::KeepPrevious(text, text_previous);
}

void WordLetter::SetLetter(std::string value)
{
    letter = std::move(value);
    // Uses the member because value has been moved from by now.
    LetterTile::SetText(text, letter);
}
