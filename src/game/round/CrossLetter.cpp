#include "game/round/CrossLetter.h"

namespace {

template <typename T>
Engine::Handle<T> ComponentAt(Engine::GameObject& node, std::string_view path)
{
    Engine::GameObject* child = node.Find(path);
    return child != nullptr ? Engine::Handle<T>(child->GetComponent<T>()) : Engine::Handle<T>();
}

void SetTextOf(const Engine::Handle<Engine::Text>& text, const std::string& value)
{
    if (Engine::Text* widget = text.Get())
        widget->SetText(value);
}

} // namespace

void CrossLetter::Bind(Engine::GameObject& node)
{
    game_object = node;
    drag_zone_object = node.Find("DragZone");
    animator = node.GetComponent<Engine::Animator>();
    image_base = ComponentAt<Engine::Image>(node, "Idle/Base");
    image_detail = ComponentAt<Engine::Image>(node, "Idle/Detail");
    image_shadow = ComponentAt<Engine::Image>(node, "Idle/Shadow");
    idle_text = ComponentAt<Engine::Text>(node, "Idle/Text");
    idle_text_previous = ComponentAt<Engine::Text>(node, "Idle/TextPrevious");
    selected_text = ComponentAt<Engine::Text>(node, "Selected/Text");
}

void CrossLetter::Rebind()
{
    CrossFade("cross_letter_setup");
}

void CrossLetter::ClearTriggers()
{
    if (Engine::Animator* anim = animator.Get()) {
        anim->ResetTrigger("idle_to_selected");
        anim->ResetTrigger("selected_to_idle");
        anim->ResetTrigger("change");
    }
}

void CrossLetter::CrossFade(std::string_view state)
{
    if (Engine::Animator* anim = animator.Get())
        anim->CrossFade(state, 0.0f);
}

void CrossLetter::SetTrigger(std::string_view trigger)
{
    if (Engine::Animator* anim = animator.Get())
        anim->SetTrigger(trigger);
}

void CrossLetter::SetColour(const LetterColours::LetterColour& colour)
{
    if (Engine::Image* image = image_base.Get())
        image->SetColour(colour.colour_main);
    if (Engine::Image* image = image_detail.Get())
        image->SetColour(colour.colour_detail);
    if (Engine::Image* image = image_shadow.Get())
        image->SetColour(colour.colour_shadow);
}

void CrossLetter::KeepPreviousText()
{
    if (Engine::Text* previous = idle_text_previous.Get()) {
        const Engine::Text* shown = idle_text.Get();
        previous->SetText(shown != nullptr ? shown->text() : std::string());
    }
}

void CrossLetter::SetLetter(std::string value)
{
    letter = std::move(value);
    SetTextOf(idle_text, letter);
    SetTextOf(selected_text, letter);
}
