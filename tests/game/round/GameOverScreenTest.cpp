/*
 * Checks two pure helpers of the game over display: the counted-up score and the numbered tip
 * keys.
 */
#include "game/round/GameOverScreen.h"
#include "game/round/GameOverTicker.h"

#include <gtest/gtest.h>

namespace {

TEST(GameOverScreenCountUp, RisesFromZeroToTheScoreOverThePeriod)
{
    EXPECT_EQ(GameOverScreen::CountUpValue(0, 0.3f), 0);
    EXPECT_EQ(GameOverScreen::CountUpValue(0, 0.1f), 0);
    EXPECT_EQ(GameOverScreen::CountUpValue(7, 0.3f), 0);
    // The second argument is the time left of 0.3 s: 7 * (1 - 0.15 / 0.3) = 3.5. Once it passes
    // below zero, the full score stays.
    EXPECT_EQ(GameOverScreen::CountUpValue(7, 0.15f), 3); // 3.5 truncated
    EXPECT_EQ(GameOverScreen::CountUpValue(7, 0.0f), 7);
    EXPECT_EQ(GameOverScreen::CountUpValue(7, -0.01f), 7);
}

TEST(GameOverTickerTips, KeysAreNumberedWithThreeDigits)
{
    EXPECT_EQ(GameOverTicker::TipKey(1), "ID_TIP_001");
    EXPECT_EQ(GameOverTicker::TipKey(10), "ID_TIP_010");
}

} // namespace
