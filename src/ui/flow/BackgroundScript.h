#pragma once
// The full-screen background behind every screen: one of six fixed colours, blended
// linearly to another over a quarter of a second when the flow asks. A request for the
// colour a running blend is heading to is ignored; a request for another colour mid-blend
// starts the new blend from the running target colour (not from the colour shown). Without
// a running blend every request starts one, even to the colour already shown.
// A scene component on the UI root's "Background" child; it tints that node's image,
// which the scene owns. Main thread only.

#include "engine/core/Component.h"
#include "engine/ui/Colour.h"

#include <cstdint>

namespace Engine {
class Image;
}

class BackgroundScript : public Engine::Component {
    ENGINE_COMPONENT(BackgroundScript, "BackgroundScript")

public:
    enum class BackgroundColour : std::int32_t { Red = 0, Beige = 1, Yellow = 2, Blue = 3, Green = 4, Purple = 5 };

    static constexpr Engine::Colour bg_colour_red = Engine::Colour::FromBytes(200, 66, 53);
    static constexpr Engine::Colour bg_colour_beige = Engine::Colour::FromBytes(231, 227, 215);
    static constexpr Engine::Colour bg_colour_yellow = Engine::Colour::FromBytes(209, 146, 35);
    static constexpr Engine::Colour bg_colour_blue = Engine::Colour::FromBytes(70, 139, 201);
    static constexpr Engine::Colour bg_colour_green = Engine::Colour::FromBytes(116, 168, 19);
    static constexpr Engine::Colour bg_colour_purple = Engine::Colour::FromBytes(107, 26, 159);
    static constexpr float TransitionTimerPeriod = 0.25f;

    // Values outside Beige..Purple give red.
    static Engine::Colour GetColor(BackgroundColour colour);

    void TransitionToColour(BackgroundColour colour);
    void TransitionToRed() { TransitionToColour(BackgroundColour::Red); }
    void TransitionToBeige() { TransitionToColour(BackgroundColour::Beige); }
    void TransitionToYellow() { TransitionToColour(BackgroundColour::Yellow); }
    void TransitionToBlue() { TransitionToColour(BackgroundColour::Blue); }
    void TransitionToGreen() { TransitionToColour(BackgroundColour::Green); }
    void TransitionToPurple() { TransitionToColour(BackgroundColour::Purple); }

    Engine::Image* bg_image = nullptr;
    float transition_timer = 0.0f;
    BackgroundColour current_background_colour = BackgroundColour::Red;
    BackgroundColour target_background_colour = BackgroundColour::Red;

protected:
    void Start() override;
    void Update() override;
};
