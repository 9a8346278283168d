// How a row shows another player's alias: as plain text, cut with an ellipsis when it is
// longer than the row has room for, never cut inside a letter.

#include "online/leaderboards/LeaderboardUIEntry.h"

#include <gtest/gtest.h>

namespace {

TEST(LeaderboardRow, AliasesAreShownPlainAndCutToTheRow)
{
    const struct {
        const char* alias;
        const char* shown;
    } cases[] = {
        {"Ann", "Ann"},
        {"Sixteen letters!", "Sixteen letters!"},
        {"Seventeen letters", "Seventeen lette\u2026"},
        {"Player10000000000000001", "Player100000000\u2026"},
        {"ÑÑÑÑÑÑÑÑÑÑÑÑÑÑÑÑÑ", "ÑÑÑÑÑÑÑÑÑÑÑÑÑÑÑ\u2026"},
        {"<color=red>x</color>", "<color=red>x</c\u2026"},
        {"tab\there\nnew", "tabherenew"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LeaderboardUIEntry::ShownAlias(c.alias), c.shown) << c.alias;
}

} // namespace
