#pragma once
// The palette of letter colours: 15 fixed triples (main, detail, shadow) and the index of
// the set being shown. A round randomises the start once and steps on with each new set.
// Single-instance component on the round's scene object; main thread only.

#include "core/singletons/Singleton.h"
#include "engine/ui/Colour.h"

#include <vector>

class LetterColours : public Quendle::Core::Singleton<LetterColours> {
    ENGINE_COMPONENT(LetterColours, "LetterColours")

public:
    struct LetterColour {
        Engine::Colour colour_main;
        Engine::Colour colour_detail;
        Engine::Colour colour_shadow;
        friend bool operator==(const LetterColour&, const LetterColour&) = default;
    };

    static constexpr int c_paletteSize = 15;

    LetterColours();

    void RandomiseStartingColour();
    LetterColour GetCurrentColour() const;
    // Steps to the next triple (wrapping after the last) and returns it.
    LetterColour GetNextColour();

    int CurrentColourIndex() const { return current_colour_index; }
    const std::vector<LetterColour>& Palette() const { return letter_colours; }

private:
    std::vector<LetterColour> letter_colours;
    int current_colour_index = 0;
};
