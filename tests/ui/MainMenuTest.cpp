#include "ui/screens/MainMenuScreen.h"

#include <gtest/gtest.h>

namespace {

struct WindowCase {
    int rows;
    int player;
    int first;
    int last;
    float scroll;
};

TEST(MainMenuRows, WindowAroundThePlayerAndItsScrollTarget)
{
    const WindowCase cases[] = {
        {30, 6, 1, 20, 1.0f - 4.0f / 17.0f}, // 7th of 30
        {30, 29, 9, 29, 0.0f},               // last of 30: 21 rows, bottom
        {30, 1, 1, 20, 1.0f},                // 2nd
        {3, -1, 1, 2, 1.0f},                 // absent
        {30, -1, 1, 20, 1.0f},               // absent from a long list
        {3, 0, 1, 2, 1.0f},                  // leader of three
        {60, 40, 21, 40, 0.0f},              // far down: negative target applied as the bottom
    };
    for (const WindowCase& c : cases) {
        const MainMenuScreen::RowWindow window = MainMenuScreen::BodyRows(c.rows, c.player);
        EXPECT_EQ(window.first, c.first) << c.rows << " rows, player " << c.player;
        EXPECT_EQ(window.last, c.last) << c.rows << " rows, player " << c.player;
        EXPECT_FLOAT_EQ(window.scroll, c.scroll) << c.rows << " rows, player " << c.player;
    }
}

} // namespace
