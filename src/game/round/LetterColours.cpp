/*
 * Turns a fixed table of byte triples into engine colours once, at construction, and then serves
 * them through a single index. Randomising replaces the index, stepping advances it and reading
 * returns the entry it points at, so a round that randomises first walks the table in its fixed
 * order from a random starting point.
 */
#include "game/round/LetterColours.h"

#include "engine/core/Random.h"

#include <array>

namespace {

struct Triple {
    int main[3];
    int detail[3];
};

// The shadow shares the detail's components in every triple.
constexpr std::array<Triple, LetterColours::c_paletteSize> c_palette{{
    {{232, 76, 61}, {174, 60, 48}},   {{61, 97, 232}, {48, 73, 174}},   {{90, 61, 232}, {70, 48, 174}},
    {{232, 134, 61}, {174, 105, 48}}, {{61, 158, 232}, {48, 118, 174}}, {{118, 61, 232}, {92, 48, 174}},
    {{230, 190, 39}, {172, 144, 32}}, {{39, 211, 230}, {32, 158, 172}}, {{161, 39, 230}, {123, 32, 172}},
    {{176, 207, 46}, {129, 155, 36}}, {{46, 207, 176}, {36, 155, 136}}, {{186, 46, 207}, {142, 36, 155}},
    {{151, 223, 59}, {112, 167, 46}}, {{59, 223, 115}, {46, 167, 88}},  {{223, 59, 167}, {167, 46, 124}},
}};

Engine::Colour FromBytes(const int (&rgb)[3])
{
    return Engine::Colour::FromBytes(rgb[0], rgb[1], rgb[2]);
}

} // namespace

LetterColours::LetterColours()
{
    // Filled at construction so the palette is ready before the first round asks for it.
    letter_colours.reserve(c_palette.size());
    for (const Triple& triple : c_palette)
        letter_colours.push_back({FromBytes(triple.main), FromBytes(triple.detail), FromBytes(triple.detail)});
}

void LetterColours::RandomiseStartingColour()
{
    // Relies on Range leaving out its upper bound, as an index of 15 would read past the palette.
    current_colour_index = Engine::Random::Range(0, static_cast<int>(letter_colours.size()));
}

LetterColours::LetterColour LetterColours::GetCurrentColour() const
{
    return letter_colours[static_cast<std::size_t>(current_colour_index)];
}

LetterColours::LetterColour LetterColours::GetNextColour()
{
    // The modulo closes the cycle: from index 14, (14 + 1) % 15 gives 0.
    current_colour_index = (current_colour_index + 1) % static_cast<int>(letter_colours.size());
    return GetCurrentColour();
}
