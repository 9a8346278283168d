/*
 * Drives one letter button's screen nodes and keeps the letter it stands for. Bind looks the parts
 * up below a node once, and the later calls pass those stored handles to the LetterTile helpers,
 * so nothing is searched for again during play. To swap letters with a transition,
 * KeepPreviousText has to run before SetLetter, because it copies from the label that SetLetter
 * overwrites.
 */
#include "game/round/CrossLetter.h"

#include "game/round/LetterTile.h"

void CrossLetter::Bind(Engine::GameObject& node)
{
    game_object = node;
    drag_zone_object = node.Find("DragZone");
    animator = node.GetComponent<Engine::Animator>();
    image_base = LetterTile::ComponentAt<Engine::Image>(node, "Idle/Base");
    image_detail = LetterTile::ComponentAt<Engine::Image>(node, "Idle/Detail");
    image_shadow = LetterTile::ComponentAt<Engine::Image>(node, "Idle/Shadow");
    idle_text = LetterTile::ComponentAt<Engine::Text>(node, "Idle/Text");
    idle_text_previous = LetterTile::ComponentAt<Engine::Text>(node, "Idle/TextPrevious");
    selected_text = LetterTile::ComponentAt<Engine::Text>(node, "Selected/Text");
}

void CrossLetter::Rebind()
{
    CrossFade("cross_letter_setup");
}

void CrossLetter::ClearTriggers()
{
    LetterTile::ResetTriggers(animator, {"idle_to_selected", "selected_to_idle", "change"});
}

void CrossLetter::CrossFade(std::string_view state)
{
    LetterTile::CrossFadeNow(animator, state);
}

void CrossLetter::SetTrigger(std::string_view trigger)
{
    LetterTile::SetTrigger(animator, trigger);
}

void CrossLetter::SetColour(const LetterColours::LetterColour& colour)
{
    LetterTile::Paint(image_base, image_detail, image_shadow, colour);
}

void CrossLetter::KeepPreviousText()
{
    LetterTile::KeepPrevious(idle_text, idle_text_previous);
}

void CrossLetter::SetLetter(std::string value)
{
    // The labels are fed from the member, since value has been moved from by then.
    letter = std::move(value);
    LetterTile::SetText(idle_text, letter);
    LetterTile::SetText(selected_text, letter);
}
