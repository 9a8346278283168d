/*
 * Drives the letter board with taps, drags, clears and swipes, and checks which letters end up in
 * the word slots. Buttons and slots point at each other, and many steps confirm that these links
 * still agree. When the fourth letter lands, the board calls its listener, which here records the
 * word and normally lays out an empty board at once, in the middle of the gesture that completed
 * it. Drags are fed step by step, with the set of buttons under the finger given by the test.
 */
#include "game/round/LetterBoard.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

struct RecordingListener final : LetterBoard::Listener {
    LetterBoard* board = nullptr;
    std::vector<std::string> words;
    int clicks = 0;
    int menuClicks = 0;
    bool resetOnComplete = true;

    void OnWordComplete() override
    {
        // The word has to be read first, because the reset below empties the slots it is read
        // from.
        words.push_back(board->SpelledWord());
        if (!resetOnComplete)
            return;
        // What the round does on a finished word: a fresh layout.
        for (auto& cross : board->cross_letters) {
            // Both ends of each link are cleared, here and in the slots below; clearing one side
            // alone would leave the links disagreeing.
            cross.used = false;
            cross.word_letter = CrossLetter::c_noSlot;
        }
        for (auto& slot : board->word_letters) {
            slot.used = false;
            slot.cross_letter = WordLetter::c_noButton;
            slot.letter.clear();
        }
        // Without this the drag still in progress could pick up letters of the new layout.
        board->InvalidateDrag();
    }
    void OnLetterClick() override { ++clicks; }
    void OnMenuClick() override { ++menuClicks; }
};

struct ZoneHits final : LetterBoard::HitTest {
    std::set<int> inside;
    bool InsideDragZone(int button) const override { return inside.count(button) != 0; }
};

class LetterBoardTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        listener.board = &board;
        board.SetListener(&listener);
        Deal("PLYA");
    }

    // Changes only the letters shown; used flags, links and slots stay as they are.
    void Deal(const std::string& letters)
    {
        for (std::size_t i = 0; i < LetterBoard::NumLetters; ++i)
            board.cross_letters[i].letter = std::string(1, letters[i]);
    }

    // Empty slots are skipped, so the result gives the order of the placed letters but not their
    // slot numbers.
    std::vector<std::string> Slots() const
    {
        std::vector<std::string> placed;
        for (const auto& slot : board.word_letters) {
            if (slot.used)
                placed.push_back(slot.letter);
        }
        return placed;
    }

    LetterBoard board;
    RecordingListener listener;
};

TEST_F(LetterBoardTest, TapScriptKeepsLinksAndOrder)
{
    struct Step {
        enum Kind { Button, Slot } kind;
        int index;
        std::vector<std::string> slots;
    };
    // Buttons read P, L, Y, A.
    const Step script[] = {
        {Step::Button, 0, {"P"}},      {Step::Button, 1, {"P", "L"}}, {Step::Button, 2, {"P", "L", "Y"}},
        {Step::Button, 1, {"P", "Y"}}, {Step::Slot, 0, {"Y"}},        {Step::Slot, 3, {"Y"}},
        {Step::Button, 0, {"Y", "P"}}, {Step::Slot, 1, {"Y"}},
    };
    for (const Step& step : script) {
        if (step.kind == Step::Button)
            board.HandleCrossLetterPress(step.index);
        else
            board.HandleWordLetterPress(step.index);
        EXPECT_EQ(Slots(), step.slots) << "after " << (step.kind == Step::Button ? "button " : "slot ") << step.index;
        EXPECT_TRUE(board.LinksConsistent());
    }
    // Eight steps give seven clicks, because the tap on the empty slot 3 does nothing.
    EXPECT_EQ(listener.clicks, 7);
    EXPECT_TRUE(listener.words.empty());
}

TEST_F(LetterBoardTest, FourthLetterCompletesAndAFullWordTakesNoMore)
{
    // The finished word stays on the board, so a fifth letter can be tried on full slots.
    listener.resetOnComplete = false;
    for (int i : {1, 0, 3, 2})
        board.HandleCrossLetterPress(i);
    ASSERT_EQ(listener.words, std::vector<std::string>{"LPAY"});
    EXPECT_TRUE(board.LinksConsistent());

    Deal("PLYA");
    // Calls AddLetter directly; with all slots taken it changes nothing and does not report the
    // word again.
    board.AddLetter(0);
    EXPECT_EQ(Slots(), (std::vector<std::string>{"L", "P", "A", "Y"}));
    EXPECT_EQ(listener.words.size(), 1u);
    EXPECT_TRUE(board.LinksConsistent());
}

TEST_F(LetterBoardTest, ClearTapReturnsEveryLetter)
{
    board.HandleCrossLetterPress(2);
    board.HandleCrossLetterPress(0);
    board.HandleTapClear();
    EXPECT_TRUE(Slots().empty());
    EXPECT_EQ(listener.menuClicks, 1);
    EXPECT_TRUE(board.LinksConsistent());

    board.options().disable_tap_clear = true;
    board.HandleCrossLetterPress(2);
    board.HandleTapClear();
    EXPECT_EQ(Slots(), std::vector<std::string>{"Y"});
    // A swipe clears only when its own option is enabled, so the first swipe leaves Y in place.
    board.HandleSwipeStart();
    EXPECT_EQ(Slots(), std::vector<std::string>{"Y"});
    board.options().enable_swipe_clear = true;
    board.HandleSwipeStart();
    EXPECT_TRUE(Slots().empty());
}

TEST_F(LetterBoardTest, PickingDragAddsInCrossingOrderAndIgnoresTaps)
{
    ZoneHits hits;
    board.HandleCrossLetterDrag(2);
    EXPECT_TRUE(board.drag_active);
    // While a drag is active, taps are ignored, so P is not added here.
    board.HandleCrossLetterPress(0);
    EXPECT_EQ(Slots(), std::vector<std::string>{"Y"});

    hits.inside = {0};
    board.DragStep(true, hits);
    // The finger is still over the same button, and a second step neither adds P again nor takes
    // it back. Moving back over Y later does not remove it either.
    board.DragStep(true, hits);
    hits.inside = {2};
    board.DragStep(true, hits);
    EXPECT_EQ(Slots(), (std::vector<std::string>{"Y", "P"}));
    EXPECT_TRUE(board.LinksConsistent());

    board.DragStep(false, hits);
    EXPECT_FALSE(board.drag_active);
    board.HandleCrossLetterPress(1);
    EXPECT_EQ(Slots(), (std::vector<std::string>{"Y", "P", "L"}));
}

TEST_F(LetterBoardTest, ReturningDragOnlyRemoves)
{
    ZoneHits hits;
    board.HandleCrossLetterPress(0);
    board.HandleCrossLetterPress(1);
    // A drag that starts on a used button removes that letter and becomes a removing drag.
    // Crossing 0, 2 and 3 then takes P away but does not pick up the free Y and A.
    board.HandleCrossLetterDrag(1);
    EXPECT_FALSE(board.drag_is_selecting);
    EXPECT_EQ(Slots(), std::vector<std::string>{"P"});
    hits.inside = {0, 2, 3};
    board.DragStep(true, hits);
    EXPECT_TRUE(Slots().empty());
    EXPECT_TRUE(board.LinksConsistent());
}

TEST_F(LetterBoardTest, CompletingAWordEndsTheDragsEffect)
{
    ZoneHits hits;
    board.HandleCrossLetterDrag(0);
    hits.inside = {1, 2, 3};
    // All three buttons are crossed in a single step and are taken in index order, which spells
    // PLYA.
    board.DragStep(true, hits);
    ASSERT_EQ(listener.words, std::vector<std::string>{"PLYA"});
    // The new set is laid out under the finger; nothing of it is picked up.
    EXPECT_TRUE(Slots().empty());
    board.DragStep(true, hits);
    EXPECT_TRUE(Slots().empty());
    // The drag stays active but without effect until the finger is lifted; only a new drag picks
    // letters again.
    EXPECT_TRUE(board.drag_active);
    board.DragStep(false, hits);
    board.HandleCrossLetterDrag(3);
    EXPECT_EQ(Slots(), std::vector<std::string>{"A"});
}

TEST_F(LetterBoardTest, DisabledDragIgnoresTheGesture)
{
    board.options().disable_drag = true;
    board.HandleCrossLetterDrag(0);
    EXPECT_FALSE(board.drag_active);
    EXPECT_TRUE(Slots().empty());
}

} // namespace
