/*
 * Tints the background image, blending between two fixed colours while a countdown runs.
 * TransitionToColour sets the target and restarts the timer; Update counts it down, writes the
 * mixed colour and, at the end, makes the target the current colour. A timer at or below zero
 * means that no blend is running. Without an image the timer and the colours still advance.
 */
#include "ui/flow/BackgroundScript.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/ui/Image.h"

#include <algorithm>

Engine::Colour BackgroundScript::GetColor(BackgroundColour colour)
{
    switch (colour) {
    case BackgroundColour::Beige:
        return bg_colour_beige;
    case BackgroundColour::Yellow:
        return bg_colour_yellow;
    case BackgroundColour::Blue:
        return bg_colour_blue;
    case BackgroundColour::Green:
        return bg_colour_green;
    case BackgroundColour::Purple:
        return bg_colour_purple;
    default:
        return bg_colour_red;
    }
}

void BackgroundScript::Start()
{
    bg_image = gameObject().GetComponent<Engine::Image>();
    if (bg_image != nullptr)
        bg_image->SetColour(bg_colour_red);
}

void BackgroundScript::TransitionToColour(BackgroundColour colour)
{
    if (transition_timer > 0.0f) {
        if (colour == target_background_colour)
            return;
        current_background_colour = target_background_colour;
    }
    target_background_colour = colour;
    transition_timer = TransitionTimerPeriod;
}

void BackgroundScript::Update()
{
    if (transition_timer <= 0.0f)
        return;
    transition_timer -= Engine::Time::deltaTime();
    if (transition_timer <= 0.0f) {
        current_background_colour = target_background_colour;
        if (bg_image != nullptr)
            bg_image->SetColour(GetColor(target_background_colour));
        return;
    }
    if (bg_image == nullptr)
        return;
    // Share of the blend done: with 0.1 s of 0.25 s left, t is 0.6, so red's 200 on the way to
    // beige's 231 gives about 218.6.
    const float t = std::clamp(1.0f - transition_timer / TransitionTimerPeriod, 0.0f, 1.0f);
    const Engine::Colour from = GetColor(current_background_colour);
    const Engine::Colour to = GetColor(target_background_colour);
    bg_image->SetColour({from.r + (to.r - from.r) * t, from.g + (to.g - from.g) * t, from.b + (to.b - from.b) * t, 1.0f});
}
