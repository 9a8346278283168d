// The achievement rows as the screen builds them from their templates: the stars of every
// tier, the new badge, value rows before and after completion, the letter grids and the
// word grid with its lines, masked secret and hidden words.

#include "engine/core/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/Text.h"
#include "game/achievements/AchievementState.h"
#include "game/stats/OverallStatsTracker.h"
#include "tests/game/stats/StatsTestSupport.h"
#include "tests/ui/UiTestScene.h"
#include "ui/flow/UIController.h"
#include "ui/screens/AchievementsScreenItem.h"
#include "ui/screens/AchievementsView.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>

namespace {

using Data = AchievementsModel::AchievementData;
using Type = AchievementsModel::AchievementType;
using Unlock = AchievementState::UnlockState;

// The colour that marks completion: a complete row's bar background and a complete grid's panel
// take it, and an open row's bar must not.
constexpr Engine::Colour c_green{157.0f / 255.0f, 214.0f / 255.0f, 61.0f / 255.0f, 1.0f};

class AchievementRows : public ZindleTesting::UiScene {
protected:
    // The templates are registered once the base scene is set up and before a test calls one of
    // the Build functions.
    void SetUp() override
    {
        UiScene::SetUp();
        AchievementsView::RegisterTemplates();
    }

    // The data is taken by value and moved into its own shared object, so a test can pass the same
    // Data to several states and change it between calls.
    static std::shared_ptr<AchievementState> State(Data data, Unlock unlock)
    {
        auto state = std::make_shared<AchievementState>(std::make_shared<Data>(std::move(data)));
        state->unlock_state = unlock;
        return state;
    }
    // A row of the kind `build` makes, showing `state`, as the screen adds it.
    template <typename Build>
    Engine::GameObject& Row(Build build, std::shared_ptr<AchievementState> state, bool dictionary = false)
    {
        Engine::GameObject& row = build(m_list);
        auto* item = row.GetComponent<AchievementsScreenItem>();
        // The state and the dictionary flag must be in place before Populate and Refresh, which
        // fill the row from them.
        item->achievement_state = std::move(state);
        // Only simple rows carry this flag; for other kinds the cast gives null and the argument
        // has no effect.
        if (auto* simple = dynamic_cast<AchievementsScreenItem_Simple*>(item))
            simple->is_dictionary_completion = dictionary;
        item->Populate();
        item->Refresh();
        return row;
    }
    // Writes the four stars as one line of text, such as "on off off -". A hidden star is "-". A
    // star counts as "on" only when its on child is active and its off child is not, so one
    // showing both reads as "off" and fails a case that expects "on".
    static std::string Stars(const Engine::GameObject& row)
    {
        std::string shown;
        for (int k = 1; k <= 4; ++k) {
            const Engine::GameObject* star = row.Find("stars/star" + std::to_string(k));
            if (!shown.empty())
                shown += ' ';
            shown += !star->activeSelf() ? "-" : star->Find("on")->activeSelf() && !star->Find("off")->activeSelf() ? "on" : "off";
        }
        return shown;
    }
    static const Engine::Text& TextAt(const Engine::GameObject& row, const std::string& path)
    {
        return *row.Find(path)->GetComponent<Engine::Text>();
    }

    Engine::GameObject& m_list = Engine::GameObject::Create("List");
};

// The row shows as many stars as there are tiers, and one when the maximum is 0. The current
// tier's star lights only once that tier is complete: tier 2 of 3 gives one lit star while open
// and two when complete. The badge appears for the three states that are new and stays off for
// plain Unlocked and Complete.
TEST_F(AchievementRows, StarsShowTheTierAndTheBadgeShowsNewStates)
{
    const struct {
        int tier;
        int maxTier;
        Unlock unlock;
        const char* stars;
        bool badge;
    } cases[] = {
        {0, 0, Unlock::Unlocked, "off - - -", false},
        {0, 0, Unlock::Complete, "on - - -", false},
        {2, 3, Unlock::NewlyUnlocked, "on off off -", true},
        {2, 3, Unlock::NewlyComplete, "on on off -", true},
        {1, 4, Unlock::NewlyCompleteNotified, "on off off off", true},
        {3, 3, Unlock::Complete, "on on on -", false},
    };
    // Each case builds a new row, so nothing carries over from the one before. The tier is added
    // to the message because a failure would otherwise not tell which case it was.
    for (const auto& c : cases) {
        Data data;
        data.type = Type::MakeWordsInGame;
        data.integer_data = 10;
        data.tier = c.tier;
        data.max_tier = c.maxTier;
        const Engine::GameObject& row = Row(&AchievementsView::BuildSimpleRow, State(data, c.unlock));
        EXPECT_EQ(Stars(row), c.stars) << "tier " << c.tier << " of " << c.maxTier;
        EXPECT_EQ(row.Find("NewBadge")->activeSelf(), c.badge) << "tier " << c.tier << " of " << c.maxTier;
    }
}

// An open row shows the count and the target as two texts and fills its bar by their ratio, here
// 123 / 500 = 0.246. A complete row empties both texts, fills the bar and shows its mark instead.
TEST_F(AchievementRows, ValueRowsShowProgressUntilCompleteThenTheirMark)
{
    Data words;
    words.type = Type::TotalWords;
    words.integer_data = 500;
    auto going = State(words, Unlock::Unlocked);
    going->completion_int = 123;
    const Engine::GameObject& open = Row(&AchievementsView::BuildSimpleRow, going);
    EXPECT_EQ(TextAt(open, "ValueHolder/Value1").text(), "123");
    EXPECT_EQ(TextAt(open, "ValueHolder/Value2").text(), "/500");
    EXPECT_NEAR(open.Find("Bar/fill")->GetComponent<Engine::Image>()->fillAmount(), 0.246f, 1e-4f);
    EXPECT_FALSE(open.Find("CompleteHolder")->activeSelf());
    EXPECT_NE(open.Find("Bar/bkg")->GetComponent<Engine::Image>()->colour(), c_green);

    auto done = State(words, Unlock::Complete);
    // The count lies above the target of 500, so the bar must stop at 1 and not at 640 / 500 =
    // 1.28.
    done->completion_int = 640;
    const Engine::GameObject& complete = Row(&AchievementsView::BuildSimpleRow, done);
    EXPECT_EQ(TextAt(complete, "ValueHolder/Value1").text(), "");
    EXPECT_EQ(TextAt(complete, "ValueHolder/Value2").text(), "");
    EXPECT_FLOAT_EQ(complete.Find("Bar/fill")->GetComponent<Engine::Image>()->fillAmount(), 1.0f);
    EXPECT_TRUE(complete.Find("CompleteHolder")->activeSelf());
    EXPECT_EQ(complete.Find("Bar/bkg")->GetComponent<Engine::Image>()->colour(), c_green);

    // A dictionary's share: its fraction against the target percentage.
    Data dictionary;
    dictionary.type = Type::DictionaryCompletion;
    dictionary.integer_data = 10;
    auto collecting = State(dictionary, Unlock::Unlocked);
    // The fraction runs from 0 to 1 while the target is a percentage: 0.05 is 5 %, and 5 of 10
    // fills half the bar. Both texts carry two decimals.
    collecting->completion_fraction = 0.05f;
    const Engine::GameObject& share = Row(&AchievementsView::BuildSimpleRow, collecting, true);
    EXPECT_NEAR(share.Find("Bar/fill")->GetComponent<Engine::Image>()->fillAmount(), 0.5f, 1e-5f);
    EXPECT_EQ(TextAt(share, "ValueHolder/Value1").text(), "5.00 %");
    EXPECT_EQ(TextAt(share, "ValueHolder/Value2").text(), "/10.00 %");

    // A target of nothing, or a fraction that is not a number, leaves the bar empty.
    Data none = words;
    // Dividing 5 by this target would give no usable ratio, so the row needs its own answer for
    // it.
    none.integer_data = 0;
    auto empty = State(none, Unlock::Unlocked);
    empty->completion_int = 5;
    EXPECT_FLOAT_EQ(Row(&AchievementsView::BuildSimpleRow, empty).Find("Bar/fill")->GetComponent<Engine::Image>()->fillAmount(),
                    0.0f);
    auto unknown = State(dictionary, Unlock::Unlocked);
    // NaN compares false with every number, so an ordinary range check can let it through; the
    // fill must still come out as 0.
    unknown->completion_fraction = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FLOAT_EQ(
        Row(&AchievementsView::BuildSimpleRow, unknown, true).Find("Bar/fill")->GetComponent<Engine::Image>()->fillAmount(),
        0.0f);
}

// The buttons need three things at once: debug mode on, an achievement that is not complete, and a
// type that counts a lifetime figure. The checks below take away one at a time.
TEST_F(AchievementRows, DebugButtonsShowOnlyInDebugModeForOpenLifetimeFigures)
{
    // The debug mode is switched through UIController::Instance(), so a controller has to exist in
    // the scene first.
    Engine::GameObject::Create("UI").AddComponent<UIController>();
    Data words;
    words.type = Type::TotalWords;
    words.integer_data = 500;
    Data streak;
    streak.type = Type::MakeWordsInGame;
    streak.integer_data = 10;
    // Builds a new row on each call, so every check sees the debug mode as it stands at that
    // moment.
    const auto debugShown = [&](const Data& data, Unlock unlock) {
        return Row(&AchievementsView::BuildSimpleRow, State(data, unlock)).Find("Debug")->activeSelf();
    };
    EXPECT_FALSE(debugShown(words, Unlock::Unlocked)) << "debug mode off";
    // This is a toggle and the mode starts off, as the check above shows, so a single call turns
    // it on for the rest of the test.
    UIController::Instance()->ToggleAchievementDebugMode();
    EXPECT_TRUE(debugShown(words, Unlock::Unlocked));
    EXPECT_FALSE(debugShown(words, Unlock::Complete)) << "complete";
    EXPECT_FALSE(debugShown(streak, Unlock::Unlocked)) << "a figure of one game";

    // The buttons move the lifetime figure, never below zero.
    auto state = State(words, Unlock::Unlocked);
    auto& item = *Row(&AchievementsView::BuildSimpleRow, state).GetComponent<AchievementsScreenItem_Simple>();
    OverallStatsTracker* stats = OverallStatsTracker::Instance();
    // The figure is set directly on the shared tracker, which is the same object the item's
    // buttons change.
    stats->stat_total_words_made_count = 5;
    item.OnDebugButtonPress_Increment(10);
    EXPECT_EQ(stats->stat_total_words_made_count, 15);
    item.OnDebugButtonPress_Decrement(10);
    // The first step takes 15 to 5. The second would give -5 and is refused as a whole: the figure
    // stays at 5 and is not cut to 0.
    item.OnDebugButtonPress_Decrement(10);
    EXPECT_EQ(stats->stat_total_words_made_count, 5);
}

// Accented letters take two bytes each in UTF-8, so the grid has to split its alphabet and the
// found list by code point; going by bytes would put broken halves in the cells.
TEST_F(AchievementRows, LetterGridsShowTheirAlphabetByCodePoint)
{
    Data accents;
    accents.type = Type::AccentsVocals;
    auto state = State(accents, Unlock::Unlocked);
    // Found letters come as a list separated by commas. These two are found, and the other three
    // vowels stay faint.
    state->completion_string = "Á,Ó";
    const Engine::GameObject& vowels = Row(&AchievementsView::BuildAccentsRow, state);
    int shown = 0;
    for (int l = 0; l < 3; ++l)
        for (int c = 0; c < 9; ++c)
            shown += vowels.Find("Lines/ValueLine" + std::to_string(l) + "/Value" + std::to_string(c))->activeSelf();
    EXPECT_EQ(shown, 5);
    EXPECT_EQ(TextAt(vowels, "Lines/ValueLine0/Value3").text(), "Ó");
    EXPECT_FLOAT_EQ(TextAt(vowels, "Lines/ValueLine0/Value3").colour().a, 1.0f) << "found";
    EXPECT_FLOAT_EQ(TextAt(vowels, "Lines/ValueLine0/Value1").colour().a, 0.4f) << "not found";
    EXPECT_FALSE(vowels.Find("Lines/Complete")->activeSelf());

    Data letters;
    letters.type = Type::InitialLetter;
    const Engine::GameObject& alphabet = Row(&AchievementsView::BuildInitialLetterRow, State(letters, Unlock::Complete));
    EXPECT_EQ(TextAt(alphabet, "Lines/ValueLine2/Value7").text(), "Z");
    EXPECT_FALSE(alphabet.Find("Lines/ValueLine2/Value8")->activeSelf()) << "26 of 27 cells";
    // No found letters are set on this state, yet the letter has neither the found nor the not
    // found strength: completion alone decides the fainter 0.2.
    EXPECT_FLOAT_EQ(TextAt(alphabet, "Lines/ValueLine0/Value0").colour().a, 0.2f) << "complete";
    EXPECT_TRUE(alphabet.Find("Lines/Complete")->activeSelf());
    EXPECT_EQ(alphabet.Find("Lines")->GetComponent<Engine::Image>()->colour(), c_green);
}

// Words fill the cells in the entry's order, four to a line. Nine words need three lines, the last
// with one word, and the row's height grows to match. A word not yet found shows one question mark
// per letter.
TEST_F(AchievementRows, WordGridsGrowALineForEveryFourWordsAndHideWhatIsNotFound)
{
    Data anagrams;
    anagrams.id = "word_completion_stop";
    anagrams.type = Type::WordCompletion;
    anagrams.integer_data = 9;
    anagrams.string_data = "STOP";
    auto state = State(anagrams, Unlock::Unlocked);
    state->dictionary_entry =
        StatsTesting::MakeEntry("OPST", {"STOP", "POTS", "TOPS", "SPOT", "OPTS", "POST", "STOPA", "TOPSY", "SPOTS"});
    state->completion_string = "POTS,SPOTS";
    const Engine::GameObject& row = Row(&AchievementsView::BuildWordRow, state);
    EXPECT_FLOAT_EQ(row.GetComponent<Engine::LayoutElement>()->preferredHeight(), 270.0f);
    // The minimum is checked along with the preferred height, so a layout short of space cannot
    // squeeze the added lines.
    EXPECT_FLOAT_EQ(row.GetComponent<Engine::LayoutElement>()->minHeight(), 270.0f);
    const Engine::GameObject* lines = row.Find("Lines");
    ASSERT_NE(lines->Find("ValueLine2"), nullptr);
    EXPECT_EQ(lines->Find("ValueLine3"), nullptr);
    // The three lines take places 0 to 2. Lines added later would otherwise land behind the
    // completion mark, so the mark has to end up in place 3.
    EXPECT_EQ(lines->Find("Complete")->SiblingIndex(), 3u) << "after the lines";
    EXPECT_EQ(TextAt(row, "Lines/ValueLine0/Value0").text(), "????");
    EXPECT_EQ(TextAt(row, "Lines/ValueLine0/Value1").text(), "POTS");
    EXPECT_EQ(TextAt(row, "Lines/ValueLine2/Value0").text(), "SPOTS");
    for (int c = 1; c < 4; ++c)
        EXPECT_FALSE(row.Find("Lines/ValueLine2/Value" + std::to_string(c))->activeSelf()) << c;

    // The cheeky collection never spells its words out, found or not.
    Data edgy = anagrams;
    edgy.id = "secret_edgy";
    edgy.type = Type::SecretCollection;
    auto secret = State(edgy, Unlock::NewlyComplete);
    for (const char* letters : {"DARN", "HECK"}) {
        // Each pass makes a new word object, because the list holds shared pointers and reusing
        // one object would make both entries the same word.
        auto word = std::make_shared<DictionaryModel::SingleWord>();
        word->letters = letters;
        secret->dictionary_words.push_back(word);
    }
    const Engine::GameObject& masked = Row(&AchievementsView::BuildWordRow, secret);
    EXPECT_FLOAT_EQ(masked.GetComponent<Engine::LayoutElement>()->preferredHeight(), 200.0f);
    // One asterisk stands for each letter, in place of the question marks of words not found, even
    // though this state is complete.
    EXPECT_EQ(TextAt(masked, "Lines/ValueLine0/Value0").text(), "****");
    EXPECT_EQ(TextAt(masked, "Lines/ValueLine0/Value1").text(), "****");
    EXPECT_FLOAT_EQ(TextAt(masked, "Lines/ValueLine0/Value0").colour().a, 0.2f);
    // A newly completed grid shows the completion mark and the new badge together; neither
    // replaces the other.
    EXPECT_TRUE(masked.Find("Lines/Complete")->activeSelf());
    EXPECT_TRUE(masked.Find("NewBadge")->activeSelf());
}

} // namespace
