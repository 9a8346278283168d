#include "game/round/WordLetter.h"

namespace {

template <typename T>
Engine::Handle<T> ComponentAt(Engine::GameObject& node, std::string_view path)
{
    Engine::GameObject* child = node.Find(path);
    return child != nullptr ? Engine::Handle<T>(child->GetComponent<T>()) : Engine::Handle<T>();
}

} // namespace

void WordLetter::Bind(Engine::GameObject& node)
{
    game_object = node;
    animator = node.GetComponent<Engine::Animator>();
    image_base = ComponentAt<Engine::Image>(node, "Filled/Base");
    image_detail = ComponentAt<Engine::Image>(node, "Filled/Detail");
    image_shadow = ComponentAt<Engine::Image>(node, "Filled/Shadow");
    text = ComponentAt<Engine::Text>(node, "Filled/Text");
    text_previous = ComponentAt<Engine::Text>(node, "Filled/TextPrevious");
}

void WordLetter::Rebind()
{
    CrossFade("word_letter_setup");
}

void WordLetter::ClearTriggers()
{
    if (Engine::Animator* anim = animator.Get()) {
        anim->ResetTrigger("empty_to_filled");
        anim->ResetTrigger("filled_to_empty");
        anim->ResetTrigger("correct");
        anim->ResetTrigger("wrong");
        anim->ResetTrigger("bonus");
    }
}

void WordLetter::CrossFade(std::string_view state)
{
    if (Engine::Animator* anim = animator.Get())
        anim->CrossFade(state, 0.0f);
}

void WordLetter::SetTrigger(std::string_view trigger)
{
    if (Engine::Animator* anim = animator.Get())
        anim->SetTrigger(trigger);
}

void WordLetter::SetColour(const LetterColours::LetterColour& colour)
{
    if (Engine::Image* image = image_base.Get())
        image->SetColour(colour.colour_main);
    if (Engine::Image* image = image_detail.Get())
        image->SetColour(colour.colour_detail);
    if (Engine::Image* image = image_shadow.Get())
        image->SetColour(colour.colour_shadow);
}

void WordLetter::KeepPreviousText()
{
    if (Engine::Text* previous = text_previous.Get()) {
        const Engine::Text* shown = text.Get();
        previous->SetText(shown != nullptr ? shown->text() : std::string());
    }
}

void WordLetter::SetLetter(std::string value)
{
    letter = std::move(value);
    if (Engine::Text* widget = text.Get())
        widget->SetText(letter);
}
