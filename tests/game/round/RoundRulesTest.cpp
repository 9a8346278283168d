/*
 * Checks the arithmetic of a round as plain functions of their arguments, with no runtime, screen
 * or clock. The tables concentrate on the values on either side of a limit, where an off-by-one or
 * a wrong comparison would show, and include odd settings such as reversed bounds or a negative
 * cap. The tests share no state and can run in any order.
 */
#include "game/round/RoundRules.h"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

namespace {

using Band = RoundRules::Band;

TEST(RoundRules, BandTableWithDefaultBounds)
{
    struct Case {
        int words;
        Band band;
    };
    // The band does not simply rise with the word count: 10 words give {1, 1}, 11 give {0, 1} and
    // 12 drop back to {0, 0}.
    const Case cases[] = {
        {0, {0, 0}},  {4, {0, 0}},  {9, {0, 0}},  {10, {1, 1}}, {11, {0, 1}}, {12, {0, 0}},
        {20, {0, 2}}, {22, {1, 2}}, {24, {0, 1}}, {30, {0, 2}}, {31, {0, 3}}, {34, {2, 3}},
        {36, {0, 2}}, {49, {0, 3}}, {50, {0, 4}}, {52, {2, 4}}, {54, {0, 2}}, {100, {2, 4}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RoundRules::ChooseBand(c.words, {}), c.band) << "words " << c.words;
}

TEST(RoundRules, BandFollowsRemoteBounds)
{
    // A bound takes effect at its own value. With bounds 2, 3, 4 and 5 the upper end is 0 at one
    // word and 1 at two, then rises by one per word up to 4.
    const RoundRules::BandBounds bounds{2, 3, 4, 5};
    EXPECT_EQ(RoundRules::ChooseBand(1, bounds), (Band{0, 0}));
    EXPECT_EQ(RoundRules::ChooseBand(2, bounds), (Band{0, 1}));
    EXPECT_EQ(RoundRules::ChooseBand(3, bounds), (Band{0, 2}));
    EXPECT_EQ(RoundRules::ChooseBand(4, bounds), (Band{2, 3}));
    EXPECT_EQ(RoundRules::ChooseBand(5, bounds), (Band{0, 4}));
}

TEST(RoundRules, DrainScaleRisesInThreeStretches)
{
    struct Case {
        int words;
        float scale;
    };
    // The default slope flattens twice. Forty words at 0.025 lift 1.0 to 2.0, the next forty at
    // 0.02 reach 2.8, and twenty more at 0.015 give 3.1.
    const Case cases[] = {{0, 1.0f}, {1, 1.025f}, {40, 2.0f}, {41, 2.02f}, {80, 2.8f}, {100, 3.1f}};
    for (const Case& c : cases)
        EXPECT_NEAR(RoundRules::TimerScale(c.words, {}), c.scale, 1e-4f) << "words " << c.words;
}

TEST(RoundRules, DrainScaleWithBoundsOutOfOrderNeverDrops)
{
    // The first bound, 40, lies above the second, 10. The exact curve is left open; it only must
    // not fall from one word to the next.
    const RoundRules::DecaySettings reversed{40, 10, 1.0f, 0.025f, 0.02f, 0.015f};
    float previous = 0.0f;
    for (int words = 0; words <= 100; ++words) {
        const float scale = RoundRules::TimerScale(words, reversed);
        EXPECT_GE(scale, previous) << "words " << words;
        previous = scale;
    }
}

TEST(RoundRules, ComboStepIsCappedAndNeverNegative)
{
    struct Case {
        int combo;
        int cap;
        int step;
    };
    // The combo is limited from above by the cap, so 25 with a cap of 10 gives 10. A zero or
    // negative cap gives 0, not a negative step.
    const Case cases[] = {{1, 10, 1}, {6, 10, 6}, {10, 10, 10}, {11, 10, 10}, {25, 10, 10}, {3, 0, 0}, {3, -4, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(RoundRules::CappedCombo(c.combo, c.cap), c.step) << c.combo << "/" << c.cap;
}

TEST(RoundRules, SpeedBonusWindowIsStrict)
{
    EXPECT_TRUE(RoundRules::IsSpeedBonus(1.449f, 1.45f));
    EXPECT_FALSE(RoundRules::IsSpeedBonus(1.45f, 1.45f));
}

TEST(RoundRules, TimeBonusIsCappedAtTheStartingTime)
{
    EXPECT_FLOAT_EQ(RoundRules::AddTime(15.0f, 5.0f, 15.0f), 15.0f);
    // 12 plus 5 would be 17 and is cut to 15, while 4 plus 5 stays below the limit and gives 9.
    EXPECT_FLOAT_EQ(RoundRules::AddTime(12.0f, 5.0f, 15.0f), 15.0f);
    EXPECT_FLOAT_EQ(RoundRules::AddTime(4.0f, 5.0f, 15.0f), 9.0f);
    EXPECT_FLOAT_EQ(RoundRules::Fraction(7.5f, 15.0f), 0.5f);
    // A maximum of zero yields 0 instead of a division by zero.
    EXPECT_FLOAT_EQ(RoundRules::Fraction(7.5f, 0.0f), 0.0f);
}

TEST(RoundRules, MusicIntensityByWords)
{
    EXPECT_EQ(RoundRules::MusicIntensity(0), 1);
    EXPECT_EQ(RoundRules::MusicIntensity(20), 1);
    EXPECT_EQ(RoundRules::MusicIntensity(21), 2);
    EXPECT_EQ(RoundRules::MusicIntensity(40), 2);
    EXPECT_EQ(RoundRules::MusicIntensity(41), 3);
}

TEST(RoundRules, PlausibilityTable)
{
    struct Case {
        RoundRules::FinishedGame game;
        std::vector<std::string_view> failures;
    };
    // With ten words, 110 points pass and 111 fail; an average of 0.3 passes and 0.29 fails; a
    // combo may equal the word count but not exceed it. Failures are compared as a list, so their
    // order counts too: points, speed, combo.
    const Case cases[] = {
        {{10, 40, 1.2f, 5}, {}},
        {{10, 110, 1.2f, 5}, {}},
        {{10, 111, 1.2f, 5}, {RoundRules::c_tooManyPoints}},
        {{10, 40, 0.29f, 5}, {RoundRules::c_tooFast}},
        {{10, 40, 0.3f, 10}, {}},
        {{10, 40, 1.0f, 11}, {RoundRules::c_comboTooHigh}},
        // A round without a correct word: no timed solve, so the average reads 0.
        {{0, 0, 0.0f, 0}, {RoundRules::c_tooFast}},
        {{1, 30, 0.1f, 3}, {RoundRules::c_tooManyPoints, RoundRules::c_tooFast, RoundRules::c_comboTooHigh}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RoundRules::CheckPlausibility(c.game), c.failures) << "score " << c.game.score;
}

} // namespace
