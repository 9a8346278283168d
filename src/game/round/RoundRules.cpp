/*
 * Works out a round's numbers from the arguments alone: difficulty band, timer scale, combo,
 * remaining time, music level and the plausibility of a finished game. No state is kept, so the
 * functions can be called in any order. Negative word counts are treated as zero for the band and
 * the timer scale.
 */
#include "game/round/RoundRules.h"

#include <algorithm>
#include <cmath>

// Thresholds are tested from the highest down, so they should be ascending. Within a stage the
// word count cycles by six: with bounds2 <= 10 and bounds3 > 12, 10 words give r = 4 and {1, 2},
// while 12 give r = 0 and {0, 1}.
RoundRules::Band RoundRules::ChooseBand(int words_spelled, const BandBounds& bounds)
{
    const int w = std::max(words_spelled, 0);
    const int r = w % 6;
    const bool easy = r == 0;
    const bool hard = r == 4;
    auto pick = [&](Band easyBand, Band hardBand, Band normalBand) {
        return easy ? easyBand : (hard ? hardBand : normalBand);
    };
    if (w >= bounds.bounds4)
        return pick({0, 2}, {2, 4}, {0, 4});
    if (w >= bounds.bounds3)
        return pick({0, 2}, {2, 3}, {0, 3});
    if (w >= bounds.bounds2)
        return pick({0, 1}, {1, 2}, {0, 2});
    if (w >= bounds.bounds1)
        return pick({0, 0}, {1, 1}, {0, 1});
    return {0, 0};
}

// Sums three linear stretches. With bounds 10 and 30, 35 words give initial + 10 * early + 20 *
// mid + 5 * late.
float RoundRules::TimerScale(int words_spelled, const DecaySettings& settings)
{
    // Bounds in the wrong order would make the middle stretch negative; treat it as empty.
    const int e1 = std::max(settings.bounds1, 0);
    const int midSpan = std::max(settings.bounds2 - e1, 0);
    const int w = std::max(words_spelled, 0);
    const int a = std::min(e1, w);
    float scale = settings.initial + settings.early * static_cast<float>(a);
    if (w - a > 0) {
        const int b = std::min(midSpan, w - a);
        scale += settings.mid * static_cast<float>(b);
        if (w - a - b > 0)
            scale += settings.late * static_cast<float>(w - a - b);
    }
    // The scale never drops below zero, and a non-finite sum falls back to the neutral 1.
    return std::isfinite(scale) ? std::max(scale, 0.0f) : 1.0f;
}

int RoundRules::CappedCombo(int bonus_combo, int max_bonus)
{
    return std::max(std::min(bonus_combo, max_bonus), 0);
}

float RoundRules::AddTime(float time_remaining, float bonus, float max_time_remaining)
{
    // A negative bonus counts as zero, so it can't take time away.
    return std::clamp(time_remaining + std::max(bonus, 0.0f), 0.0f, max_time_remaining);
}

float RoundRules::Fraction(float time_remaining, float max_time_remaining)
{
    // Written as a negation so that NaN is caught along with zero and negative limits.
    if (!(max_time_remaining > 0.0f))
        return 0.0f;
    const float fraction = time_remaining / max_time_remaining;
    return std::isfinite(fraction) ? std::clamp(fraction, 0.0f, 1.0f) : 0.0f;
}

int RoundRules::MusicIntensity(int words_spelled)
{
    if (words_spelled > 40)
        return 3;
    if (words_spelled > 20)
        return 2;
    return 1;
}

std::vector<std::string_view> RoundRules::CheckPlausibility(const FinishedGame& game)
{
    std::vector<std::string_view> failures;
    // Reaching a limit exactly passes, and the checks are independent, so one game can collect
    // several failures.
    if (game.words_solved * c_maxPointsPerWord < game.score)
        failures.push_back(c_tooManyPoints);
    if (game.average_solve_time < c_minAverageSolveTime)
        failures.push_back(c_tooFast);
    if (game.words_solved < game.max_bonus_combo)
        failures.push_back(c_comboTooHigh);
    return failures;
}
