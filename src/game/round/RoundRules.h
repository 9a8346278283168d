#pragma once
// The round's arithmetic: the difficulty band of the next pick, the clock's drain scale,
// the speed-bonus points, the time bonus, the music level and the plausibility checks of
// a finished game. Pure functions over plain values; any thread.
//
// Remote numbers reach these functions already clamped by the settings; the functions
// still keep their results in range (no negative points, no fraction outside [0, 1]).

#include <string_view>
#include <vector>

class RoundRules {
public:
    RoundRules() = delete;

    struct Band {
        int min_pool = 0;
        int max_pool = 0;
        friend bool operator==(const Band&, const Band&) = default;
    };

    struct BandBounds {
        int bounds1 = 10;
        int bounds2 = 20;
        int bounds3 = 30;
        int bounds4 = 50;
    };

    struct DecaySettings {
        int bounds1 = 40;
        int bounds2 = 80;
        float initial = 1.0f;
        float early = 0.025f;
        float mid = 0.02f;
        float late = 0.015f;
    };

    struct FinishedGame {
        int words_solved = 0;
        int score = 0;
        float average_solve_time = 0.0f;
        int max_bonus_combo = 0;
    };

    static constexpr float c_minAverageSolveTime = 0.3f;
    static constexpr int c_maxPointsPerWord = 11;
    static constexpr std::string_view c_tooManyPoints = "Foul play suspected - more than 11 points per word";
    static constexpr std::string_view c_tooFast = "Foul play suspected - less than 0.3 second average solve time";
    static constexpr std::string_view c_comboTooHigh = "Foul play suspected - bonus higher than number of words solved";

    // Every sixth pick (from the first) is easy, the fifth of each six hard.
    static Band ChooseBand(int words_spelled, const BandBounds& bounds);
    static float TimerScale(int words_spelled, const DecaySettings& settings);
    // The combo step that a bonus word adds on top of its base point: min(combo, cap), >= 0.
    static int CappedCombo(int bonus_combo, int max_bonus);
    static bool IsSpeedBonus(float word_time, float bonus_window) { return word_time < bonus_window; }
    static float AddTime(float time_remaining, float bonus, float max_time_remaining);
    static float Fraction(float time_remaining, float max_time_remaining);
    static int MusicIntensity(int words_spelled);
    // The messages of the failing checks, in check order; empty when the game is plausible.
    static std::vector<std::string_view> CheckPlausibility(const FinishedGame& game);
};
