/*
 * Forwards small animator, image and text operations to widgets held by handle. The handle is
 * resolved anew on each call and nothing is kept between calls, so a widget destroyed in the
 * meantime is passed over the next time.
 */
#include "game/round/LetterTile.h"

namespace LetterTile {

void CrossFadeNow(const Engine::Handle<Engine::Animator>& animator, std::string_view state)
{
    if (Engine::Animator* anim = animator.Get())
        anim->CrossFade(state, 0.0f);
}

void SetTrigger(const Engine::Handle<Engine::Animator>& animator, std::string_view trigger)
{
    if (Engine::Animator* anim = animator.Get())
        anim->SetTrigger(trigger);
}

void ResetTriggers(const Engine::Handle<Engine::Animator>& animator, std::initializer_list<std::string_view> triggers)
{
    if (Engine::Animator* anim = animator.Get()) {
        for (std::string_view trigger : triggers)
            anim->ResetTrigger(trigger);
    }
}

void Paint(const Engine::Handle<Engine::Image>& base, const Engine::Handle<Engine::Image>& detail,
           const Engine::Handle<Engine::Image>& shadow, const LetterColours::LetterColour& colour)
{
    // The three images are resolved separately, so a tile lacking one still gets the other two
    // painted.
    if (Engine::Image* image = base.Get())
        image->SetColour(colour.colour_main);
    if (Engine::Image* image = detail.Get())
        image->SetColour(colour.colour_detail);
    if (Engine::Image* image = shadow.Get())
        image->SetColour(colour.colour_shadow);
}

void SetText(const Engine::Handle<Engine::Text>& text, const std::string& value)
{
    if (Engine::Text* widget = text.Get())
        widget->SetText(value);
}

// Call this before SetText on `shown`; afterwards the old text is gone and both widgets would hold
// the new one.
void KeepPrevious(const Engine::Handle<Engine::Text>& shown, const Engine::Handle<Engine::Text>& previous)
{
    if (Engine::Text* widget = previous.Get()) {
        const Engine::Text* current = shown.Get();
        widget->SetText(current != nullptr ? current->text() : std::string());
    }
}

} // namespace LetterTile
