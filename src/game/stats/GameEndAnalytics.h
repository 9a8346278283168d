#pragma once
// The "Game End" analytics event: the finished round's figures, the per-game statistics,
// the lifetime figures with this game folded in, the collection of the puzzle language and
// the adopted remote settings version, all as text attributes.
//
// Build makes the event from values in hand; Post gathers them from the single-instance
// components and sends the event, and does nothing when the analytics hub does not exist.
// The round posts once per finished game, as the last step of its finalisation. Numbers are
// decimal text, floats in their shortest round-trip form with "." whatever the culture; an
// empty text (no final entry, no remote version) is refused by the event and left out.
// Stateless; main thread only.

#include "services/analytics/AnalyticEvent.h"

#include <optional>
#include <string>

class GameStatsTracker;
class OverallStatsTracker;

class GameEndAnalytics {
public:
    static constexpr const char* c_eventName = "Game End";
    // Misspellings, worst and random words listed per event.
    static constexpr int c_listedCount = 5;

    // What the round knows of a finished game.
    struct RoundFigures {
        int score = 0;
        // Correct words, the tutorial word excluded.
        int words_spelled = 0;
        int max_bonus_combo = 0;
        // Letters of the entry left unsolved.
        std::string final_entry;
    };

    struct CollectionFigures {
        int collected_words = 0;
        int uncollected_words = 0;
    };

    GameEndAnalytics() = delete;

    static Quendle::Analytics::AnalyticEvent Build(const RoundFigures& round, const GameStatsTracker& tracker,
                                                   const OverallStatsTracker& overall,
                                                   const CollectionFigures& collection,
                                                   const std::optional<std::string>& remote_config_version);
    static void Post(const RoundFigures& round);

    static std::string FloatText(float value);
};
