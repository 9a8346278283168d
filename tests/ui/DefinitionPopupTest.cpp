// The definition popup: the whole-word highlight, the headline and texts by language, the
// other words' cells, the language buttons' translation checks and the viewed mark.

#include "engine/assets/Resources.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Text.h"
#include "game/stats/OverallStatsTracker.h"
#include "online/profile/ProfileManager.h"
#include "storage/KeyValueStorage.h"
#include "tests/ui/UiTestScene.h"
#include "ui/flow/SceneKit.h"
#include "ui/flow/UIController.h"
#include "ui/screens/DefinitionPopup.h"
#include "ui/screens/DefinitionPopupView.h"
#include "ui/screens/DefinitionWordItem.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using Entry = DictionaryManager::DictionaryEntry;
using Word = DictionaryManager::SingleWord;
using Classification = DictionaryManager::WordClassification;
using Languages = ProfileManager::PuzzleLanguages;

TEST(DefinitionHighlight, WrapsEveryWholeWordOccurrenceAndNothingElse)
{
    const struct Case {
        const char* text;
        const char* word;
        const char* expected;
    } cases[] = {
        {"the children like to play", "PLAY", "the children like to <color=black>play</color>"},
        {"Play, and play again!", "PLAY", "<color=black>Play</color>, and <color=black>play</color> again!"},
        // A longer word that holds the headline is left alone.
        {"a playground for play", "PLAY", "a playground for <color=black>play</color>"},
        {"replay", "PLAY", "replay"},
        {"the dog's bone", "DOG", "the <color=black>dog</color>'s bone"},
        // Accented letters and Ñ fold their case and count as letters of the word.
        {"Un año y otro AÑO", "AÑO", "Un <color=black>año</color> y otro <color=black>AÑO</color>"},
        {"un ano, un añoso", "AÑO", "un ano, un añoso"},
        {"¡Juega! ÁRBOL y árbol", "ÁRBOL", "¡Juega! <color=black>ÁRBOL</color> y <color=black>árbol</color>"},
        {"arbol", "ÁRBOL", "arbol"},
        // The headline is matched as text, never as a pattern.
        {"a.b or axb", "A.B", "<color=black>a.b</color> or axb"},
        {"(x) [y]", "(X)", "<color=black>(x)</color> [y]"},
        // An empty headline (a word with no translation) highlights nothing and ends.
        {"any example", "", "any example"},
        {"", "PLAY", ""},
        {"play", "play", "<color=black>play</color>"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DefinitionPopup::HighlightWord(c.text, c.word), c.expected) << c.text << " / " << c.word;
}

std::shared_ptr<Word> MakeWord(std::string letters, int found, Classification classification = Classification::Normal)
{
    auto word = std::make_shared<Word>();
    word->letters = std::move(letters);
    word->spell_count = found;
    word->classification = classification;
    word->language = Languages::English;
    return word;
}

class DefinitionPopupTest : public ZindleTesting::UiScene {
protected:
    void SetUp() override
    {
        UiScene::SetUp();
        Engine::Resources::SetRoot(ZINDLE_SOURCE_DIR "/assets");
        Engine::Resources::SetGeneratedRoot(ZINDLE_GENERATED_ASSETS_DIR);
        m_runtime.LoadScene([this] {
            Engine::GameObject& ui = Engine::GameObject::Create("UI");
            ui.AddComponent<UIController>();
            Engine::GameObject& menu = SceneKit::Stretch("Menu", ui);
            m_node = &DefinitionPopupView::Build(menu);
            m_popup = m_node->GetComponent<DefinitionPopup>();
        });
        Frame();
        m_profile = ProfileManager::Instance();
        m_profile->SetPuzzleLanguage(Languages::English);
        m_profile->SetDefinitionLanguage(Languages::English);
    }

    void Open(std::shared_ptr<Entry> entry, std::shared_ptr<Word> word)
    {
        m_node->SetActive(true);
        m_popup->SetEntry(std::move(entry), std::move(word));
        m_popup->OnScreenEntry();
        RunFor(0.3);
    }

    std::string TextAt(std::string_view path) const { return m_node->Find(path)->GetComponent<Engine::Text>()->text(); }
    bool Active(std::string_view path) const { return m_node->Find(path)->activeSelf(); }
    Engine::GameObject& Cells() const { return *m_node->Find("Panel/OtherWordsContainer"); }

    Engine::GameObject* m_node = nullptr;
    DefinitionPopup* m_popup = nullptr;
    ProfileManager* m_profile = nullptr;
};

TEST_F(DefinitionPopupTest, TranslationHeadlineTextsCellsAndViewedMark)
{
    auto play = MakeWord("PLAY", 0);
    play->translation = "JUGAR";
    play->definition_en = "engage in an activity for enjoyment";
    play->example_en = "the children like to play";
    play->definition_es = "hacer algo para divertirse";
    play->example_es = "Los niños quieren jugar; JUGAR es divertido, jugaron ayer";
    auto entry = std::make_shared<Entry>();
    entry->words = {play, MakeWord("YALP", 1, Classification::Hidden), MakeWord("PALY", 0), MakeWord("LAPY", 2)};
    entry->words[3]->definition_viewed = true;

    m_profile->SetDefinitionLanguage(Languages::Spanish);
    Open(entry, play);
    // An English word read in Spanish: its translation is the headline and is highlighted.
    EXPECT_EQ(TextAt("Panel/Word"), "JUGAR");
    EXPECT_EQ(TextAt("Panel/Definition"), "hacer algo para divertirse");
    EXPECT_EQ(TextAt("Panel/Example"),
              "Los niños quieren <color=black>jugar</color>; <color=black>JUGAR</color> es divertido, jugaron ayer");
    EXPECT_EQ(TextAt("Panel/OtherWordsTitle"), "Otras palabras que usan estas letras:");
    EXPECT_TRUE(Active("Panel/OtherWordsTitle"));
    // Shown once, even never found (the results screen opens such words), it counts as read.
    EXPECT_TRUE(play->definition_viewed);
    EXPECT_TRUE(Quendle::Core::Storage::KeyValueStorage::Contains("dd"));
    // The two other Normal words, a locked one and a found one.
    ASSERT_EQ(Cells().ChildCount(), 2u);
    EXPECT_TRUE(Cells().Child(0).Find("Empty")->activeSelf());
    EXPECT_FALSE(Cells().Child(0).Find("Full")->activeSelf());
    EXPECT_TRUE(Cells().Child(1).Find("Full")->activeSelf());
    EXPECT_EQ(Cells().Child(1).Find("Full/Word")->GetComponent<Engine::Text>()->text(), "LAPY");
    EXPECT_FALSE(Cells().Child(1).Find("Full/NewBadge")->activeSelf());

    const float full = m_node->Find("Panel/Word")->GetComponent<Engine::Text>()->fontSize();
    play->translation = "ENTRETENERSE";
    m_popup->Refresh();
    EXPECT_LT(m_node->Find("Panel/Word")->GetComponent<Engine::Text>()->fontSize(), full * 0.8f);
    m_popup->SetWordLanguage(1);
    EXPECT_EQ(TextAt("Panel/Word"), "PLAY");
    EXPECT_FLOAT_EQ(m_node->Find("Panel/Word")->GetComponent<Engine::Text>()->fontSize(), full);
    EXPECT_EQ(TextAt("Panel/Example"), "the children like to <color=black>play</color>");
    EXPECT_EQ(TextAt("Panel/OtherWordsTitle"), "Other words that use these letters:");
    // The popup keeps its own language; the profile's stays.
    EXPECT_EQ(m_profile->GetDefinitionLanguage(), Languages::Spanish);

    // A locked cell ignores taps; a found one becomes the shown word and the cells rebind.
    Cells().Child(0).GetComponent<DefinitionWordItem>()->OnClick();
    EXPECT_EQ(m_popup->current_word, play);
    Cells().Child(1).GetComponent<DefinitionWordItem>()->OnClick();
    EXPECT_EQ(m_popup->current_word, entry->words[3]);
    EXPECT_EQ(TextAt("Panel/Word"), "LAPY");
    EXPECT_EQ(Cells().Child(0).GetComponent<DefinitionWordItem>()->current_word, play);
    EXPECT_EQ(Cells().Child(1).GetComponent<DefinitionWordItem>()->current_word, entry->words[2]);

    m_popup->OnScreenExit();
    Frame();
    EXPECT_EQ(Cells().ChildCount(), 0u);
}

TEST_F(DefinitionPopupTest, OnlyWordHasNoCellsAndAHiddenShownWordLeavesNoStaleCell)
{
    auto only = MakeWord("ONLY", 1);
    auto single = std::make_shared<Entry>();
    single->words = {only};
    Open(single, only);
    EXPECT_EQ(Cells().ChildCount(), 0u);
    EXPECT_FALSE(Active("Panel/OtherWordsTitle"));
    m_popup->OnScreenExit();
    Frame();

    // A word that is not Normal gets cells for all Normal words; after opening one of them
    // one word fewer is left to show, and the cell left over is hidden.
    auto hidden = MakeWord("HIDE", 1, Classification::Hidden);
    auto set = std::make_shared<Entry>();
    set->words = {hidden, MakeWord("SHED", 1), MakeWord("HEDS", 1)};
    Open(set, hidden);
    ASSERT_EQ(Cells().ChildCount(), 2u);
    Cells().Child(0).GetComponent<DefinitionWordItem>()->OnClick();
    EXPECT_EQ(m_popup->current_word, set->words[1]);
    EXPECT_TRUE(Cells().Child(0).activeSelf());
    EXPECT_EQ(Cells().Child(0).GetComponent<DefinitionWordItem>()->current_word, set->words[2]);
    EXPECT_FALSE(Cells().Child(1).activeSelf());
}

TEST_F(DefinitionPopupTest, LanguageButtonsCountLooksAtTheOtherLanguage)
{
    auto word = MakeWord("WORD", 1);
    auto entry = std::make_shared<Entry>();
    entry->words = {word};
    OverallStatsTracker* stats = OverallStatsTracker::Instance();
    const int enSp = stats->CuriousEnSpAchievementCurrent();
    const int spEn = stats->CuriousSpEnAchievementCurrent();
    Open(entry, word);
    const struct Case {
        Languages puzzle;
        int button;
        int enSp;
        int spEn;
    } cases[] = {
        {Languages::English, 2, 1, 0}, // Spanish with an English puzzle counts
        {Languages::English, 1, 1, 0}, // English with an English puzzle does not
        {Languages::English, 2, 2, 0}, // and Spanish again counts again
        {Languages::Spanish, 1, 2, 1}, // English with a Spanish puzzle
        {Languages::Spanish, 2, 2, 1},
    };
    for (const Case& c : cases) {
        m_popup->p_puzzleLanguage = c.puzzle;
        m_profile->SetPuzzleLanguage(c.puzzle);
        m_popup->SetWordLanguage(c.button);
        EXPECT_EQ(stats->CuriousEnSpAchievementCurrent() - enSp, c.enSp) << static_cast<int>(c.puzzle) << c.button;
        EXPECT_EQ(stats->CuriousSpEnAchievementCurrent() - spEn, c.spEn) << static_cast<int>(c.puzzle) << c.button;
    }
}

} // namespace
