#pragma once
// The round's timer bar: four filled images ("Timer", "TimerChange", "TimerBonus",
// "TimerWrong") under the component's node. A transition shows the new level on the change
// image at once and moves the other fills towards it over 0.6 s; a level set without
// transition while one runs only moves the change image. Images are bound by child name on
// first use (weak handles). Component; main thread only.

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/ui/Colour.h"
#include "engine/ui/Image.h"

class TimerController : public Engine::Component {
    ENGINE_COMPONENT(TimerController, "TimerController")

public:
    static constexpr float m_TransitionPeriod = 0.6f;

    TimerController() = default;

    void SetTimer(float fraction, bool transition);
    void SetBonusColour(Engine::Colour colour);
    void GetObjectHandles();
    // Moves a running transition on by `seconds` (the per-frame step).
    void Advance(float seconds);

    float TransitionTimer() const { return transition_timer; }
    float TransitionInitialValue() const { return transition_initial_value; }

    Engine::Handle<Engine::Image> timer_image;
    Engine::Handle<Engine::Image> timer_change_image;
    Engine::Handle<Engine::Image> timer_bonus_image;
    Engine::Handle<Engine::Image> timer_wrong_image;

protected:
    void Start() override;
    void Update() override;

private:
    static void Fill(const Engine::Handle<Engine::Image>& image, float fraction);
    static float FillOf(const Engine::Handle<Engine::Image>& image);
    void ShowChange(bool shown);

    float transition_initial_value = 0.0f;
    float transition_timer = 0.0f;
};
