// The dictionary screen on its own node: the language's alphabetical order, the filters and
// their buttons, the pages with their rows made one per frame, and the circles of a row.

#include "engine/anim/Animator.h"
#include "engine/assets/Resources.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "tests/ui/UiTestScene.h"
#include "ui/flow/SceneKit.h"
#include "ui/screens/DictionaryScreen.h"
#include "ui/screens/DictionaryView.h"
#include "ui/screens/DictionaryWordItem.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

using Entry = DictionaryManager::DictionaryEntry;
using Word = DictionaryManager::SingleWord;
using Classification = DictionaryManager::WordClassification;
using Languages = ProfileManager::PuzzleLanguages;

// The found count goes into spell_count. The tests below treat zero as not found yet and any
// positive count as found, whether it is 1 or 2.
std::shared_ptr<Word> MakeWord(std::string letters, int found, Classification classification = Classification::Normal)
{
    auto word = std::make_shared<Word>();
    word->letters = std::move(letters);
    word->spell_count = found;
    word->classification = classification;
    return word;
}

// One entry per word (the screen does not care which set a word came from).
DictionaryManager::EntryList Entries(const std::vector<std::shared_ptr<Word>>& words)
{
    // Each entry shares the word object with the caller's vector instead of copying it, so a row's
    // word and the entry's word are the same object.
    DictionaryManager::EntryList list;
    for (const auto& word : words) {
        auto entry = std::make_shared<Entry>();
        entry->letters = word->letters;
        entry->words.push_back(word);
        list.push_back(entry);
    }
    return list;
}

// Reduces the rows to their spellings, so one comparison checks content, order and count together.
std::vector<std::string> Letters(const std::vector<DictionaryScreen::SortedDictionaryEntry>& rows)
{
    std::vector<std::string> letters;
    for (const auto& row : rows)
        letters.push_back(row.word->letters);
    return letters;
}

TEST(DictionaryOrder, EachLanguageSortsByItsOwnCollationAndKeepsOnlyNormalWords)
{
    // The two words that must vanish, AAAA and ABAD, carry a found count of 1 while all the others
    // have 0. They can therefore only be dropped for their classification, and AAAA would
    // otherwise come first. ÁGIL leads because it compares as A-G against A-Z in AZUL; plain byte
    // order would put it after every unaccented word. The two languages differ in one place: read
    // as an N, ÑAME falls between NADA and NUBE, while as a letter of its own it follows NUBE.
    const auto list = Entries({MakeWord("OJOS", 0), MakeWord("ÑAME", 0), MakeWord("NUBE", 0), MakeWord("AZUL", 0),
                               MakeWord("ÁGIL", 0), MakeWord("NADA", 0), MakeWord("BOTA", 0),
                               MakeWord("AAAA", 1, Classification::Hidden), MakeWord("ABAD", 1, Classification::Excluded)});
    // Spanish: Ñ is a letter of its own after N; an accented vowel sorts with the plain one.
    EXPECT_EQ(Letters(DictionaryScreen::SortedWords(list, Languages::Spanish)),
              (std::vector<std::string>{"ÁGIL", "AZUL", "BOTA", "NADA", "NUBE", "ÑAME", "OJOS"}));
    // English: Ñ is an N with a mark.
    EXPECT_EQ(Letters(DictionaryScreen::SortedWords(list, Languages::English)),
              (std::vector<std::string>{"ÁGIL", "AZUL", "BOTA", "NADA", "ÑAME", "NUBE", "OJOS"}));
    EXPECT_TRUE(DictionaryScreen::SortedWords({}, Languages::English).empty());
}

TEST(DictionaryFilters, FirstLetterAndFoundWordsAloneAndTogether)
{
    // ABLE has a count of 2 to show that the found filter accepts more than exactly one.
    const auto list = Entries({MakeWord("ABLE", 2), MakeWord("AXLE", 0), MakeWord("BALE", 1), MakeWord("BEAT", 0),
                               MakeWord("ZONE", 1), MakeWord("ÁGIL", 1)});
    // Sorted once and shared by all cases: filtering must keep the order it is given, so ÁGIL
    // stays between ABLE and AXLE in the results.
    const auto sorted = DictionaryScreen::SortedWords(list, Languages::Spanish);
    const struct Case {
        // An int and not the enum type, because the filters are bits that can be combined with an
        // or.
        int filter;
        // Counts only when the Character bit is set: the first case passes 'A' without that bit
        // and still gets all six words. With the bit set, a zero letter matches no word.
        char16_t letter;
        std::vector<std::string> rows;
    } cases[] = {
        {DictionaryScreen::None, u'A', {"ABLE", "ÁGIL", "AXLE", "BALE", "BEAT", "ZONE"}},
        {DictionaryScreen::Collected, u'\0', {"ABLE", "ÁGIL", "BALE", "ZONE"}},
        // The first letter counts exactly: an accented letter is not its plain letter.
        {DictionaryScreen::Character, u'A', {"ABLE", "AXLE"}},
        {DictionaryScreen::Character | DictionaryScreen::Collected, u'A', {"ABLE"}},
        {DictionaryScreen::Character, u'Q', {}},
        {DictionaryScreen::Character, u'\0', {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Letters(DictionaryScreen::Filtered(sorted, c.filter, c.letter)), c.rows) << "filter " << c.filter;
}

// Builds the real dictionary view in a scene of its own and feeds it generated words, so the tests
// depend on neither a player's profile nor the shipped word lists for their rows.
class DictionaryScreenTest : public ZindleTesting::UiScene {
protected:
    void SetUp() override
    {
        UiScene::SetUp();
        // Both roots are set before the scene is loaded, so whatever the view loads while it is
        // being built is looked up there.
        Engine::Resources::SetRoot(ZINDLE_SOURCE_DIR "/assets");
        Engine::Resources::SetGeneratedRoot(ZINDLE_GENERATED_ASSETS_DIR);
        m_runtime.LoadScene([this] {
            Engine::GameObject& ui = Engine::GameObject::Create("UI");
            Engine::GameObject& menu = SceneKit::Stretch("Menu", ui);
            m_node = &DictionaryView::Build(menu);
            // Activated explicitly, so the tests do not depend on the state in which Build leaves
            // the node.
            m_node->SetActive(true);
            m_screen = m_node->GetComponent<DictionaryScreen>();
        });
        // One frame passes before the test body, which gives the new components their first
        // update.
        Frame();
    }

    // Shows `count` words "W000".. (every third one found) as the whole language.
    void Show(int count)
    {
        // Can be called again within a test to swap the word list. It makes no rows itself: the
        // row test finds no children directly after it, and they appear over the following frames.
        std::vector<std::shared_ptr<Word>> words;
        for (int i = 0; i < count; ++i) {
            char name[16];
            // The number is padded to three digits so that alphabetical order equals numeric
            // order, W009 before W010. This holds up to 999.
            std::snprintf(name, sizeof name, "W%03d", i);
            // Indices 0, 3, 6 and so on are found, so 90 words give 30 found ones, the last being
            // W087.
            words.push_back(MakeWord(name, i % 3 == 0 ? 1 : 0));
        }
        m_list = Entries(words);
        // Fixed to the standard page size, 60 in the expectations below, so that page counts do
        // not depend on the device running the tests.
        m_screen->num_entries_per_page = DictionaryScreen::NumEntriesPerPage_StandardSpec;
        m_screen->sorted_dictionary = DictionaryScreen::SortedWords(m_list, Languages::English);
        // The filter is updated only after the new sorted list is in place, and before the screen
        // is populated, so that the pages are built from the new words.
        m_screen->UpdateFilter();
        m_screen->PopulateScreen();
        m_screen->RefreshScreen();
    }

    // The words of the active rows, in order.
    std::vector<std::string> ShownRows() const
    {
        // Rows are kept and reused, so inactive ones must be skipped: on the last page of 150
        // words, 60 rows exist but only 30 are shown.
        std::vector<std::string> shown;
        const Engine::GameObject* content = m_node->Find("ScrollRect/Content");
        for (std::size_t i = 0; i < content->ChildCount(); ++i) {
            const Engine::GameObject& row = content->Child(i);
            // The active check comes first, so the word of an unused row is never read.
            if (row.activeSelf())
                shown.push_back(row.GetComponent<DictionaryWordItem>()->current_word->letters);
        }
        return shown;
    }

    // In these four helpers the path must exist and its node must carry the component asked for,
    // since the result of Find is used directly.
    std::string TextAt(std::string_view path) const { return m_node->Find(path)->GetComponent<Engine::Text>()->text(); }
    bool Active(std::string_view path) const { return m_node->Find(path)->activeSelf(); }
    bool On(std::string_view path) const { return m_node->Find(path)->GetComponent<Engine::Animator>()->GetBool("on"); }
    bool Interactable(std::string_view path) const
    {
        return m_node->Find(path)->GetComponent<Engine::Button>()->interactable();
    }

    // Both pointers are borrowed: the scene owns the node and its component. They are filled in
    // while the scene loads.
    Engine::GameObject* m_node = nullptr;
    DictionaryScreen* m_screen = nullptr;
    DictionaryManager::EntryList m_list;
};

TEST_F(DictionaryScreenTest, RowsAreMadeOnePerFrameUpToAPageAndReused)
{
    Show(150);
    const Engine::GameObject* content = m_node->Find("ScrollRect/Content");
    EXPECT_EQ(content->ChildCount(), 0u);
    // Ten frames give exactly ten rows, which proves the pace of one per frame.
    for (int i = 0; i < 10; ++i)
        Frame();
    EXPECT_EQ(content->ChildCount(), 10u);
    RunFor(4.0);
    // Growth stops at one page although there are 150 words.
    EXPECT_EQ(content->ChildCount(), 60u);
    // The address is remembered to show that the next page binds new words to the same row object
    // instead of making another.
    const Engine::GameObject* first = &content->Child(0);
    m_screen->OnButton_NextPage();
    Frame();
    EXPECT_EQ(content->ChildCount(), 60u);
    EXPECT_EQ(&content->Child(0), first);
    // The second page begins at index 1 x 60.
    EXPECT_EQ(ShownRows().front(), "W060");
}

TEST_F(DictionaryScreenTest, PagesFooterAndWrapAround)
{
    // The page count is the word count divided by 60, rounded up: 60 words fit on one page and 61
    // need two. The footer text stays empty below two pages. The rows field is what the first page
    // shows, so it never exceeds 60.
    const struct Case {
        int words;
        int pages;
        std::string info;
        std::size_t rows;
        std::string firstRow;
        std::string lastRow;
    } cases[] = {
        {0, 0, "", 0, "", ""},
        {1, 1, "", 1, "W000", "W000"},
        {60, 1, "", 60, "W000", "W059"},
        {61, 2, "1/2", 60, "W000", "W059"},
        {150, 3, "1/3", 60, "W000", "W059"},
    };
    for (const Case& c : cases) {
        Show(c.words);
        // Long enough for a full page of rows to be made at one per frame. Rows left from an
        // earlier case are still there and may be reused.
        RunFor(3.5);
        EXPECT_EQ(m_screen->page_count, c.pages) << c.words << " words";
        EXPECT_EQ(TextAt("Footer/PageInfo"), c.info) << c.words << " words";
        EXPECT_EQ(Active("Footer/PrevButton"), c.pages >= 2) << c.words << " words";
        EXPECT_EQ(Active("Footer/NextButton"), c.pages >= 2) << c.words << " words";
        const auto rows = ShownRows();
        // Stops the test on a wrong size, and the check after it skips an empty list, because
        // front and back need at least one element.
        ASSERT_EQ(rows.size(), c.rows) << c.words << " words";
        if (!rows.empty()) {
            EXPECT_EQ(rows.front(), c.firstRow) << c.words << " words";
            EXPECT_EQ(rows.back(), c.lastRow) << c.words << " words";
        }
        EXPECT_EQ(Active("EmptyText"), c.words == 0);
    }

    // Three pages: back from the first is the last, on from the last is the first.
    m_screen->OnButton_PrevPage();
    // No frame runs between the button call and these checks, so a page change has to take effect
    // at once when the rows already exist.
    EXPECT_EQ(TextAt("Footer/PageInfo"), "3/3");
    // The third page starts at index 120, leaving 150 - 120 = 30 words.
    EXPECT_EQ(ShownRows().size(), 30u);
    EXPECT_EQ(ShownRows().front(), "W120");
    EXPECT_EQ(ShownRows().back(), "W149");
    m_screen->OnButton_NextPage();
    EXPECT_EQ(TextAt("Footer/PageInfo"), "1/3");
    EXPECT_EQ(ShownRows().front(), "W000");

    // No rows at all: paging backwards stays on the first page with nothing bound.
    Show(0);
    m_screen->OnButton_PrevPage();
    // With zero pages, wrapping to the last page would give index -1, so the index has to stay at
    // 0.
    EXPECT_EQ(m_screen->current_page_index, 0);
    EXPECT_EQ(m_screen->first_entry_index, 0);
    EXPECT_TRUE(ShownRows().empty());
}

TEST_F(DictionaryScreenTest, FilterButtonsFollowTheFilters)
{
    // 90 words make two pages, while the 30 found ones fit on one. The footer text therefore shows
    // which filter is in effect.
    Show(90);
    RunFor(3.5);
    const std::string all = "Header/ButtonHolder/AllFilterButton";
    const std::string found = "Header/ButtonHolder/CollectedFilterButton";
    const std::string letter = "Footer/LetterFilterButton";
    EXPECT_TRUE(On(all));
    // The button of the filter already in effect is lit and cannot be pressed again.
    EXPECT_FALSE(Interactable(all));
    EXPECT_FALSE(On(found));
    EXPECT_TRUE(Interactable(found));
    EXPECT_EQ(TextAt("Footer/LetterFilterButton/button_off/Text"), "");

    m_screen->OnButton_ApplyLetterFilter(u'W');
    EXPECT_EQ(m_screen->active_filter, DictionaryScreen::Character);
    EXPECT_TRUE(On(letter));
    EXPECT_FALSE(On(all));
    EXPECT_TRUE(Interactable(all));
    EXPECT_EQ(TextAt("Footer/LetterFilterButton/button_off/Text"), "W");
    // Every word starts with W, so the letter filter keeps all 90 and there are still two pages.
    EXPECT_EQ(TextAt("Footer/PageInfo"), "1/2");

    // Found words keep the letter; the found button stays usable while the letter is on.
    m_screen->OnButton_ApplyCollectedFilter();
    EXPECT_EQ(m_screen->active_filter, DictionaryScreen::Character | DictionaryScreen::Collected);
    EXPECT_TRUE(On(found));
    EXPECT_TRUE(Interactable(found));
    EXPECT_EQ(ShownRows().size(), 30u);
    // The found words are W000, W003, W006 and so on, so the second row is W003.
    EXPECT_EQ(ShownRows()[1], "W003");
    EXPECT_EQ(TextAt("Footer/PageInfo"), "");

    m_screen->OnButton_ClearFilter();
    EXPECT_EQ(m_screen->active_filter, DictionaryScreen::None);
    m_screen->OnButton_ApplyCollectedFilter();
    // With the letter cleared first, the found filter stands alone, and its button is now locked,
    // unlike in the combined case above.
    EXPECT_FALSE(Interactable(found));
    EXPECT_FALSE(On(letter));
    m_screen->OnButton_ClearFilter();
    EXPECT_TRUE(On(all));
    EXPECT_EQ(ShownRows().size(), 60u);
}

TEST_F(DictionaryScreenTest, LetterPopupOffersTheAlphabetAndClosesOnAChoice)
{
    m_screen->PopulateFilter();
    const Engine::GameObject* letters = m_node->Find("FilterPopup/Panel/ScrollRect/Content");
    // One entry for all words plus the 26 letters A to Z, so index 0 is the former and index 26 is
    // Z. The assertion guards the fixed indices used next.
    ASSERT_EQ(letters->ChildCount(), 27u);
    EXPECT_EQ(letters->Child(0).name(), "DictionaryFilterAll");
    EXPECT_EQ(letters->Child(1).Find("Text")->GetComponent<Engine::Text>()->text(), "A");
    EXPECT_EQ(letters->Child(26).Find("Text")->GetComponent<Engine::Text>()->text(), "Z");
    // Made again, the letters are not doubled.
    m_screen->PopulateFilter();
    // A frame passes before counting, so that removals which wait for the end of a frame are done.
    Frame();
    EXPECT_EQ(letters->ChildCount(), 27u);

    Show(10);
    m_screen->OnButton_ShowFilter();
    RunFor(0.5);
    EXPECT_TRUE(Active("FilterPopup"));
    m_screen->OnButton_ApplyLetterFilter(u'W');
    // Closing may take some time, so the popup is checked after half a second and not directly
    // after the choice.
    RunFor(0.5);
    EXPECT_FALSE(Active("FilterPopup"));
}

TEST_F(DictionaryScreenTest, CirclesShowTheLetterSetsNormalWords)
{
    Engine::GameObject& row = DictionaryView::BuildRow(*m_node->Find("ScrollRect/Content"));
    auto* item = row.GetComponent<DictionaryWordItem>();
    // Up to three normal words use the single line, and four or more use two lines of three. Eight
    // words exceed the six circles, so the last two get none.
    const struct Case {
        int normal;
        bool twoLines;
    } cases[] = {{1, false}, {3, false}, {4, true}, {6, true}, {8, true}};
    for (const Case& c : cases) {
        auto entry = std::make_shared<Entry>();
        // A found hidden word goes first as a trap. If it counted, three normal words would
        // already need two lines, and the pattern of filled circles would shift by one.
        entry->words.push_back(MakeWord("HIDE", 1, Classification::Hidden));
        for (int i = 0; i < c.normal; ++i)
            entry->words.push_back(MakeWord("WORD", i % 2 == 0 ? 1 : 0));
        // Index 1 is the first normal word. It is found in every case, so the row shows its found
        // face.
        item->SetWord(entry, entry->words[1]);
        item->Refresh();
        EXPECT_TRUE(row.Find("WordOn")->activeSelf());
        EXPECT_EQ(row.Find("WordOn/CircleHolderDouble")->activeSelf(), c.twoLines) << c.normal;
        EXPECT_EQ(row.Find("WordOn/CircleHolderSingle")->activeSelf(), !c.twoLines) << c.normal;
        // Listed in fill order, top line before bottom line: four words light the three upper
        // circles and the first lower one.
        const std::vector<std::string> circles =
            c.twoLines ? std::vector<std::string>{"TopLine/Circle0",    "TopLine/Circle1",    "TopLine/Circle2",
                                                  "BottomLine/Circle0", "BottomLine/Circle1", "BottomLine/Circle2"}
                       : std::vector<std::string>{"Circle0", "Circle1", "Circle2"};
        const std::string holder = c.twoLines ? "WordOn/CircleHolderDouble/" : "WordOn/CircleHolderSingle/";
        for (std::size_t i = 0; i < circles.size(); ++i) {
            const Engine::GameObject* circle = row.Find(holder + circles[i]);
            EXPECT_EQ(circle->activeSelf(), static_cast<int>(i) < c.normal) << c.normal << " words, circle " << i;
            if (static_cast<int>(i) < c.normal) {
                // Words were made found, not found, found, so circles 0, 2 and 4 must be filled,
                // each following its own word.
                EXPECT_EQ(circle->Find("Filled")->activeSelf(), i % 2 == 0) << c.normal << " words, circle " << i;
            }
        }
    }
    // A word not found yet shows the locked face and ignores taps.
    auto entry = std::make_shared<Entry>();
    entry->words.push_back(MakeWord("LOCK", 0));
    item->SetWord(entry, entry->words[0]);
    item->Refresh();
    EXPECT_TRUE(row.Find("WordOff")->activeSelf());
    EXPECT_FALSE(row.Find("WordOn")->activeSelf());
    item->OnClick();
    EXPECT_FALSE(entry->words[0]->definition_viewed);
}

} // namespace
