// The dictionary and the definition popup in the whole game scene, driven through the
// pointer and the back key on virtual time and drawn into an offscreen renderer: a returning
// player with a few found words in both languages goes from the main menu to the
// dictionary, opens a word, switches its language, and leaves both again.

#include "core/pools/StringUtils.h"
#include "engine/anim/Animator.h"
#include "engine/assets/Resources.h"
#include "engine/core/GameObject.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Pointer.h"
#include "engine/ui/Text.h"
#include "game/dictionary/DictionaryManager.h"
#include "game/stats/OverallStatsTracker.h"
#include "online/profile/ProfileManager.h"
#include "storage/KeyValueStorage.h"
#include "tests/ui/UiTestScene.h"
#include "ui/flow/BackKey.h"
#include "ui/flow/GameScene.h"
#include "ui/flow/JourneyPlayer.h"
#include "ui/flow/UIController.h"
#include "ui/screens/DictionaryScreen.h"
#include "ui/screens/DictionaryWordItem.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

using Quendle::Core::Storage::KeyValueStorage;
using Quendle::Core::Storage::Value;
using Languages = ProfileManager::PuzzleLanguages;

// One step of virtual time. The default limit of RunUntil, 60 * 20 steps, is therefore 20 seconds
// of game time.
constexpr double c_frame = 1.0 / 60.0;

// Builds the full game scene for each test and starts it on the main menu. Time passes only
// through Step(), so every wait is a number of steps or a condition with a limit.
class DictionaryFlowTest : public ZindleTesting::UiScene {
protected:
    void SetUp() override
    {
        UiScene::SetUp();
        Engine::Resources::SetRoot(ZINDLE_SOURCE_DIR "/assets");
        Engine::Resources::SetGeneratedRoot(ZINDLE_GENERATED_ASSETS_DIR);
        std::string error;
        m_renderer = Engine::Renderer::CreateOffscreen(540, 960, error);
        // A fatal failure in SetUp keeps the test body from running, so the tests can use the
        // renderer and the scene without checking them again.
        ASSERT_NE(m_renderer, nullptr) << error;
        // The profile values are stored before the scene is built, so that it starts as for a
        // returning player and goes to the main menu.
        KeyValueStorage::SetValue(ProfileManager::ProfileKeyID_Version, Value(ProfileManager::c_profileVersion));
        KeyValueStorage::SetValue(ProfileManager::ProfileKeyID_NUFComplete, Value(true));
        m_runtime.LoadScene([this] {
            m_ui = &GameScene::Build();
            // With no wait allowed for the remote configuration, the start does not spend virtual
            // time on it.
            m_ui->GetComponent<UIController>()->m_maxWaitForCorvaneRemoteConfig = 0.0f;
        });
        // Each test body can count on starting from this state.
        ASSERT_TRUE(RunUntil([this] { return State() == "MainMenuIdle"; }));
    }
    void TearDown() override
    {
        // Released here and not with the fixture object, so it is gone before the base class takes
        // the scene down.
        m_renderer.reset();
        UiScene::TearDown();
    }

    // Tests the condition before each step and once more after the last, so a state reached on the
    // final step still counts. It takes no step if the condition already holds, and gives false at
    // the limit instead of hanging.
    template <typename Done>
    bool RunUntil(Done done, int limit = 60 * 20)
    {
        for (int i = 0; i < limit; ++i) {
            if (done())
                return true;
            Step();
        }
        return done();
    }
    void Step()
    {
        // The clock moves first, so the runtime's step already sees the new time.
        m_clock->Advance(c_frame);
        m_runtime.Step();
    }
    void Steps(int count)
    {
        for (int i = 0; i < count; ++i)
            Step();
    }
    std::string State() const { return std::string(m_ui->GetComponent<Engine::Animator>()->CurrentState()); }
    // Finds inactive nodes as well, which is how the tests can ask whether a closed screen is
    // hidden.
    Engine::GameObject* Node(std::string_view path) const { return m_ui->Find(path); }
    std::string TextAt(std::string_view path) const { return Node(path)->GetComponent<Engine::Text>()->text(); }
    void Tap(std::string_view path)
    {
        Engine::GameObject* node = Node(path);
        // A failed assertion here leaves only this helper. The test goes on, and its next state
        // check fails too.
        ASSERT_NE(node, nullptr) << path;
        TapNode(*node);
    }
    void TapNode(const Engine::GameObject& node)
    {
        // Presses at the node's centre as it is laid out now, so anything still sliding in needs
        // some steps first. Press and release are steps apart, so the interface handles each in a
        // frame of its own.
        Engine::Pointer::Press(JourneyPlayer::CentreOf(node));
        Steps(2);
        Engine::Pointer::Release();
        Steps(2);
    }
    // The active rows of the dictionary, in order.
    std::vector<Engine::GameObject*> Rows() const
    {
        std::vector<Engine::GameObject*> rows;
        Engine::GameObject* content = Node("Menu/Dictionary/ScrollRect/Content");
        // Inactive children are left out, so the result is what the player can see. The pointers
        // hold only while the rows exist; leaving the dictionary removes them.
        for (std::size_t i = 0; i < content->ChildCount(); ++i) {
            if (content->Child(i).activeSelf())
                rows.push_back(&content->Child(i));
        }
        return rows;
    }
    // Gives null for an entry without a normal word, so callers have to check the result before
    // writing to it.
    static std::shared_ptr<DictionaryManager::SingleWord> FirstNormal(const DictionaryManager::DictionaryEntry& entry)
    {
        for (const auto& word : entry.words) {
            if (word->IsNormal())
                return word;
        }
        return nullptr;
    }
    static std::string Counts(Languages language)
    {
        int collected = 0;
        int uncollected = 0;
        DictionaryManager::Instance()->GetOverallStats(collected, uncollected, language);
        // The second number is the total, not the rest: 2 collected and 40 uncollected give
        // "2/42".
        return Quendle::Core::StringUtils::FormatThousandSeperator(static_cast<std::int64_t>(collected)) + "/" +
               Quendle::Core::StringUtils::FormatThousandSeperator(static_cast<std::int64_t>(collected + uncollected));
    }

    std::unique_ptr<Engine::Renderer> m_renderer;
    Engine::GameObject* m_ui = nullptr;
};

TEST_F(DictionaryFlowTest, MainMenuToTheDictionaryToAWordAndBack)
{
    // A few found words in each language; none of their definitions read yet.
    DictionaryManager* dictionary = DictionaryManager::Instance();
    const auto& english = dictionary->GetDictionaryByLanguage(Languages::English);
    const auto& spanish = dictionary->GetDictionaryByLanguage(Languages::Spanish);
    // Guards the fixed indexes used below, up to 40 in the English list and 5 in the Spanish one.
    ASSERT_GT(english.size(), 40u);
    ASSERT_GT(spanish.size(), 10u);
    std::vector<std::shared_ptr<DictionaryManager::SingleWord>> found = {FirstNormal(*english[3]), FirstNormal(*english[40])};
    auto spanishWord = FirstNormal(*spanish[5]);
    for (const auto& word : {found[0], found[1], spanishWord}) {
        ASSERT_NE(word, nullptr);
        // These are the dictionary's own shared word objects, so the screen sees the changes
        // without a reload. It must happen before the screen opens and reads them.
        word->spell_count = 1;
        word->definition_viewed = false;
    }
    // The expected order comes from the screen's own sorting, so the test does not depend on which
    // words the indexes happen to pick.
    const std::vector<std::string> englishOrder = [&] {
        std::vector<std::string> order;
        for (const auto& row : DictionaryScreen::SortedWords(english, Languages::English)) {
            if (row.word->spell_count > 0)
                order.push_back(row.word->letters);
        }
        return order;
    }();
    // Both found words must be in the sorted list, since the rows are compared with it by index
    // later.
    ASSERT_EQ(englishOrder.size(), 2u);

    Tap("Menu/MainMenu/MenuStrip/Holder/MoreButton");
    // Lets the strip open before the button inside it is tapped at its centre.
    Steps(20);
    Tap("Menu/MainMenu/MenuStrip/Holder/LayoutGroup/DictionaryButton");
    ASSERT_TRUE(RunUntil([this] { return State() == "DictionaryIdle"; }));
    EXPECT_FALSE(Node("Menu/MainMenu")->activeSelf());
    EXPECT_TRUE(Node("Menu/Dictionary")->activeSelf());
    EXPECT_EQ(TextAt("Menu/Dictionary/Header/completed_amount"), Counts(Languages::English));
    // Counts() asks the same manager as the screen, so the two could agree on a wrong number. The
    // fixed "2/" ties them to the two words marked above.
    EXPECT_EQ(Counts(Languages::English).substr(0, 2), "2/");

    // The first page fills in, one row per frame, and is drawn on the dictionary's colour.
    Steps(65);
    // At one row per frame, the steps just taken have to be at least as many as the rows of a
    // page.
    EXPECT_EQ(Rows().size(), static_cast<std::size_t>(DictionaryScreen::NumEntriesPerPage_StandardSpec));
    ASSERT_TRUE(m_renderer->DrawFrame());
    const auto picture = m_renderer->ReadOutput(3);
    ASSERT_TRUE(picture.has_value());
    // A point near the bottom left of the 540 by 960 picture.
    const Engine::PixelImage::Rgba corner = picture->At(4, 950);
    // The differences of the three channels are added up and may reach 18 in total, which leaves
    // room for small rendering differences but not for another colour.
    EXPECT_LE(std::abs(corner.r - 107) + std::abs(corner.g - 26) + std::abs(corner.b - 159), 18);

    Tap("Menu/Dictionary/Header/ButtonHolder/CollectedFilterButton");
    auto rows = Rows();
    // Fatal on a mismatch, because the loop and the later taps index into both lists.
    ASSERT_EQ(rows.size(), 2u);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i]->Find("WordOn/Text")->GetComponent<Engine::Text>()->text(), englishOrder[i]);
        EXPECT_TRUE(rows[i]->Find("WordOn/NewBadge")->activeSelf());
    }

    // A found word opens the popup; its mark goes at once and the change is stored.
    const auto word = rows[0]->GetComponent<DictionaryWordItem>()->current_word;
    // The row is tapped as a node because rows are made at run time; the word was taken from it
    // beforehand to compare with the popup.
    TapNode(*rows[0]);
    ASSERT_TRUE(RunUntil([this] { return State() == "DictionaryDefinition"; }));
    Steps(20);
    EXPECT_TRUE(Node("Menu/DefinitionPopup")->activeSelf());
    EXPECT_EQ(TextAt("Menu/DefinitionPopup/Panel/Word"), word->letters);
    EXPECT_EQ(TextAt("Menu/DefinitionPopup/Panel/Definition"), word->definition_en);
    EXPECT_TRUE(word->definition_viewed);
    // The dictionary stays in place under the popup, so this row still exists and must have been
    // updated.
    EXPECT_FALSE(rows[0]->Find("WordOn/NewBadge")->activeSelf());
    EXPECT_TRUE(KeyValueStorage::Contains("dd"));

    // Spanish definitions with an English puzzle: the translation, and one curious look.
    const int looks = OverallStatsTracker::Instance()->CuriousEnSpAchievementCurrent();
    // The counter was read just before this tap, so the check below sees only the look made here.
    Tap("Menu/DefinitionPopup/Panel/LanguageHolder/SpanishDefinitionButton");
    EXPECT_EQ(TextAt("Menu/DefinitionPopup/Panel/Word"), word->translation);
    EXPECT_EQ(TextAt("Menu/DefinitionPopup/Panel/Definition"), word->definition_es);
    EXPECT_EQ(OverallStatsTracker::Instance()->CuriousEnSpAchievementCurrent(), looks + 1);

    // One press of the back key closes the popup only.
    Quendle::UI::BackKey::Press();
    ASSERT_TRUE(RunUntil([this] { return State() == "DictionaryIdle"; }));
    // Half a second more in the same state shows that the press was used up by the popup. Had it
    // reached the dictionary as well, the screen would be on its way to the main menu.
    Steps(30);
    EXPECT_EQ(State(), "DictionaryIdle");
    EXPECT_FALSE(Node("Menu/DefinitionPopup")->activeSelf());
    // Closing the popup removes its cells, so the next word opened starts with an empty container.
    EXPECT_EQ(Node("Menu/DefinitionPopup/Panel/OtherWordsContainer")->ChildCount(), 0u);

    // The Spanish list, with the filter cleared.
    Tap("Menu/Dictionary/Header/LanguageHolder/SpanishFilterButton");
    auto* screen = Node("Menu/Dictionary")->GetComponent<DictionaryScreen>();
    EXPECT_EQ(screen->GetCurrentFilterLanguage(), Languages::Spanish);
    // Changing the language drops the collected filter, which is why it is tapped again below
    // before the rows are counted.
    EXPECT_EQ(screen->active_filter, DictionaryScreen::None);
    EXPECT_EQ(TextAt("Menu/Dictionary/Header/completed_amount"), Counts(Languages::Spanish));
    Tap("Menu/Dictionary/Header/ButtonHolder/CollectedFilterButton");
    // Enough frames for the list to fill again, so a single row is the filter's result and not a
    // page still being built.
    Steps(70);
    rows = Rows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]->Find("WordOn/Text")->GetComponent<Engine::Text>()->text(), spanishWord->letters);

    // The back key leaves the dictionary; its rows go with it.
    Quendle::UI::BackKey::Press();
    ASSERT_TRUE(RunUntil([this] { return State() == "MainMenuIdle"; }));
    EXPECT_FALSE(Node("Menu/Dictionary")->activeSelf());
    EXPECT_EQ(Node("Menu/Dictionary/ScrollRect/Content")->ChildCount(), 0u);
    // The sorted list is given up on leaving. The screen pointer stays usable, since the node is
    // only switched off.
    EXPECT_FALSE(screen->sorted_dictionary.has_value());

    // Opened again: English (the profile's language) and no filter; the back button leaves.
    Tap("Menu/MainMenu/MenuStrip/Holder/LayoutGroup/DictionaryButton");
    // The strip was left open by the first visit, so this time the dictionary button was tapped
    // without the one that opens it.
    ASSERT_TRUE(RunUntil([this] { return State() == "DictionaryIdle"; }));
    // The last visit ended on Spanish with a filter on, so these checks show that entering the
    // screen resets both.
    EXPECT_EQ(screen->GetCurrentFilterLanguage(), Languages::English);
    EXPECT_EQ(screen->active_filter, DictionaryScreen::None);
    Tap("Menu/Dictionary/BackButton");
    ASSERT_TRUE(RunUntil([this] { return State() == "MainMenuIdle"; }));
}

TEST_F(DictionaryFlowTest, BothPuzzleLanguagesOpenOnEnglish)
{
    // Set before the dictionary opens, as the screen chooses its language on entry. This setting
    // names no single list, so a default is needed.
    ProfileManager::Instance()->SetPuzzleLanguage(Languages::Both);
    Tap("Menu/MainMenu/MenuStrip/Holder/MoreButton");
    Steps(20);
    Tap("Menu/MainMenu/MenuStrip/Holder/LayoutGroup/DictionaryButton");
    ASSERT_TRUE(RunUntil([this] { return State() == "DictionaryIdle"; }));
    auto* screen = Node("Menu/Dictionary")->GetComponent<DictionaryScreen>();
    EXPECT_EQ(screen->GetCurrentFilterLanguage(), Languages::English);
    const Engine::GameObject* englishButton = Node("Menu/Dictionary/Header/LanguageHolder/EnglishFilterButton");
    // The button of the language shown is lit and cannot be tapped, so the current list cannot be
    // chosen a second time.
    EXPECT_TRUE(englishButton->GetComponent<Engine::Animator>()->GetBool("on"));
    EXPECT_FALSE(englishButton->GetComponent<Engine::Button>()->interactable());
}

} // namespace
