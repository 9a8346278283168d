/*
 * Drives the round's timer bar by blending image fills between two levels. SetTimer starts a
 * transition or writes a level directly, and Update hands the frame time to Advance, which
 * interpolates and hides the change image at the end. The change image's own fill is the stored
 * target, so a new level set midway redirects the movement. A transition_timer above zero marks a
 * running transition.
 */
#include "game/round/TimerController.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"

namespace {

Engine::Handle<Engine::Image> ImageAt(const Engine::GameObject& node, std::string_view name)
{
    Engine::GameObject* child = node.Find(name);
    return child != nullptr ? Engine::Handle<Engine::Image>(child->GetComponent<Engine::Image>())
                            : Engine::Handle<Engine::Image>();
}

} // namespace

void TimerController::Start()
{
    // SetTimer also binds the images when needed, so it has to run before ShowChange uses the
    // change image.
    SetTimer(1.0f, false);
    ShowChange(false);
}

void TimerController::Update()
{
    Advance(Engine::Time::deltaTime());
}

void TimerController::GetObjectHandles()
{
    timer_image = ImageAt(gameObject(), "Timer");
    timer_change_image = ImageAt(gameObject(), "TimerChange");
    timer_bonus_image = ImageAt(gameObject(), "TimerBonus");
    timer_wrong_image = ImageAt(gameObject(), "TimerWrong");
}

void TimerController::SetTimer(float fraction, bool transition)
{
    if (!timer_image)
        GetObjectHandles();
    if (transition) {
        // Read before the fill is overwritten below, because the old fill is where the movement
        // starts.
        transition_initial_value = FillOf(timer_change_image);
        ShowChange(true);
        Fill(timer_change_image, fraction);
        transition_timer = m_TransitionPeriod;
        return;
    }
    if (transition_timer > 0.0f) {
        Fill(timer_change_image, fraction);
        return;
    }
    Fill(timer_image, fraction);
    // Kept level with the bar so that the next transition starts from the level on show.
    Fill(timer_change_image, fraction);
    Fill(timer_bonus_image, fraction);
    Fill(timer_wrong_image, fraction);
}

void TimerController::Advance(float seconds)
{
    if (!(transition_timer > 0.0f))
        return;
    transition_timer -= seconds;
    const float target = FillOf(timer_change_image);
    float level = target;
    // Only a rise is animated; a target below the start ends the transition at once. From 0.4 to
    // 0.8 with 0.15 s left, the level is 0.4 + 0.75 * 0.4 = 0.7.
    const bool running = transition_timer > 0.0f && !(target < transition_initial_value);
    if (running)
        level = transition_initial_value +
                (1.0f - transition_timer / m_TransitionPeriod) * (target - transition_initial_value);
    Fill(timer_image, level);
    Fill(timer_bonus_image, level);
    Fill(timer_wrong_image, level);
    if (!running)
        ShowChange(false);
}

void TimerController::SetBonusColour(Engine::Colour colour)
{
    if (!timer_image)
        GetObjectHandles();
    if (Engine::Image* image = timer_bonus_image.Get())
        image->SetColour(colour);
}

void TimerController::Fill(const Engine::Handle<Engine::Image>& image, float fraction)
{
    if (Engine::Image* target = image.Get())
        target->SetFillAmount(fraction);
}

float TimerController::FillOf(const Engine::Handle<Engine::Image>& image)
{
    const Engine::Image* target = image.Get();
    return target != nullptr ? target->fillAmount() : 0.0f;
}

void TimerController::ShowChange(bool shown)
{
    if (Engine::Image* image = timer_change_image.Get())
        image->gameObject().SetActive(shown);
}
