// The share screen in the real scene, drawn into an offscreen renderer: the carousel of
// cards and page dots with wrapping, the achievement cards' stars, the greyed word of the
// definition card, and a share that writes the captured card and its text.

#include "engine/assets/Resources.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/platform/UrlOpener.h"
#include "engine/render/PixelImage.h"
#include "engine/render/Renderer.h"
#include "engine/ui/RectTransform.h"
#include "online/share/IShareSheet.h"
#include "online/share/ShareSheet_Desktop.h"
#include "online/share/SocialShareScreen.h"
#include "tests/ui/UiTestScene.h"
#include "ui/flow/GameScene.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace {

using Type = AchievementsModel::AchievementType;

// The id joins the numeric type and the tier, so achievements built here stay distinct as long as
// they differ in one of the two. The paging test passes two different types, which gives two ids.
std::shared_ptr<AchievementState> Achievement(Type type, int tier, int maxTier)
{
    auto data = std::make_shared<AchievementsModel::AchievementData>();
    data->id = "test_" + std::to_string(static_cast<int>(type)) + "_" + std::to_string(tier);
    data->type = type;
    data->tier = tier;
    data->max_tier = maxTier;
    data->name_string_id = "ID_ACHIEVEMENT_NAME";
    data->complete_string_id = "ID_ACHIEVEMENT_COMPLETE";
    return std::make_shared<AchievementState>(data);
}

// Counts the shares and hands them on to the desktop's sheet.
class CountingSheet : public IShareSheet {
public:
    bool Share(const std::filesystem::path& picture, std::string_view mimeType, std::string_view text) override
    {
        // Counted before the desktop's sheet runs, so the number holds whatever that sheet
        // returns. The MIME type is copied into a string because a view may not outlive the call.
        ++shares;
        mime = std::string(mimeType);
        return desktop.Share(picture, mimeType, text);
    }
    int shares = 0;
    std::string mime;
    ShareSheet_Desktop desktop;
};

// A file that cannot be opened gives an empty vector rather than an error, so callers check the
// size before they index. Binary mode keeps line ends from being translated, which the
// byte-for-byte comparison of pictures needs.
std::vector<std::uint8_t> ReadAll(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Each test gets a freshly built scene, a renderer and a counting sheet. An ASSERT that fails in
// SetUp makes gtest skip the test body but still run TearDown, which therefore copes with a
// renderer that was not made.
class SocialShareScreenTest : public ZindleTesting::UiScene {
protected:
    void SetUp() override
    {
        UiScene::SetUp();
        // The asset roots and the random seed are set before the scene is built. The fixed seed
        // repeats the same random draws on each run.
        Engine::Resources::SetRoot(ZINDLE_SOURCE_DIR "/assets");
        Engine::Resources::SetGeneratedRoot(ZINDLE_GENERATED_ASSETS_DIR);
        Engine::Random::Seed(5);
        std::string error;
        m_renderer = Engine::Renderer::CreateOffscreen(540, 960, error);
        ASSERT_NE(m_renderer, nullptr) << error;
        m_runtime.LoadScene([] { GameScene::Build(); });
        Frame();
        m_node = Engine::GameObject::FindObjectByName("UI")->Find("Menu/SocialShare");
        ASSERT_NE(m_node, nullptr);
        m_screen = m_node->GetComponent<SocialShareScreen>();
        ASSERT_NE(m_screen, nullptr);
        // Set through a static call, not on this one screen, so the setting would outlast the
        // fixture.
        SocialShareScreen::SetShareSheet(&m_sheet);
    }
    void TearDown() override
    {
        // Cleared first, since m_sheet is a member of the fixture and its address must not stay
        // registered after the fixture is destroyed.
        SocialShareScreen::SetShareSheet(nullptr);
        m_renderer.reset();
        UiScene::TearDown();
    }

    // Enters the screen as the window flow does, with `achievements` from the game.
    void Enter(const AchievementsManager::StateList& achievements)
    {
        // The achievements go in before OnScreenEntry, and the item count, the dots and the first
        // card checked afterwards depend on them. Tests call this repeatedly without leaving the
        // screen, so each entry has to replace the cards of the one before.
        m_node->SetActive(true);
        m_screen->SetAchievements(achievements);
        m_screen->OnScreenEntry();
        Frame();
    }
    // Joins the names of the active cards with "+". Two cards left on together would give
    // "FindTheWord+HighScore" and no card an empty string, so comparing with one name also proves
    // that the others are hidden.
    std::string Shown() const
    {
        std::string shown;
        for (const char* card : {"FindTheWord", "HighScore", "DictionaryCompletion", "WordDefinition", "Achievement",
                                 "SecretAchievement"}) {
            if (m_node->Find(std::string("ScreenshotZone/") + card)->activeSelf())
                shown += shown.empty() ? card : std::string("+") + card;
        }
        return shown;
    }
    // Counts dots whose "Full" child is on. A count of one does not say which dot it is, so the
    // paging test also looks at dot 0.
    int FullDots() const
    {
        int full = 0;
        const Engine::GameObject* dots = m_node->Find("OrsinDots");
        for (std::size_t i = 0; i < dots->ChildCount(); ++i)
            full += dots->Child(i).Find("Full")->activeSelf() ? 1 : 0;
        return full;
    }

    std::unique_ptr<Engine::Renderer> m_renderer;
    // Found in SetUp and owned by the scene; the fixture does not delete them.
    Engine::GameObject* m_node = nullptr;
    SocialShareScreen* m_screen = nullptr;
    CountingSheet m_sheet;
};

TEST_F(SocialShareScreenTest, CardsAndDotsPageRoundBothWays)
{
    struct Case {
        const char* what;
        AchievementsManager::StateList achievements;
        std::size_t cards;
        int first;
        const char* firstShown;
        const char* lastShown;
    };
    // Four cards exist without achievements, at indices 0 to 3, and each achievement adds one
    // behind them. Two achievements make 4 + 2 = 6 cards, and the screen then opens at index 4,
    // the first achievement, instead of 0.
    const std::vector<Case> cases = {
        {"no achievements", {}, 4, 0, "FindTheWord", "WordDefinition"},
        {"an achievement and a secret one",
         {Achievement(Type::TotalWords, 2, 3), Achievement(Type::SecretCollection, 0, 0)},
         6,
         4,
         "Achievement",
         "SecretAchievement"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Enter(c.achievements);
        ASSERT_EQ(m_screen->Items().size(), c.cards);
        EXPECT_EQ(m_node->Find("OrsinDots")->ChildCount(), c.cards);
        EXPECT_EQ(m_screen->DisplayedItem(), c.first);
        EXPECT_EQ(Shown(), c.firstShown);
        EXPECT_EQ(FullDots(), 1);

        // Back from the first card is the last; on from the last is the first.
        m_screen->SetDisplayedItem(0);
        m_screen->OnButtonPress_Prev();
        // With four cards Prev goes from 0 to 3, with six from 0 to 5.
        EXPECT_EQ(m_screen->DisplayedItem(), static_cast<int>(c.cards) - 1);
        EXPECT_EQ(Shown(), c.lastShown);
        m_screen->OnButtonPress_Next();
        EXPECT_EQ(m_screen->DisplayedItem(), 0);
        EXPECT_EQ(Shown(), "FindTheWord");
        EXPECT_TRUE(m_node->Find("OrsinDots")->Child(0).Find("Full")->activeSelf());
        EXPECT_EQ(FullDots(), 1);
        // A card that is not there changes nothing.
        m_screen->SetDisplayedItem(static_cast<int>(c.cards));
        // The index passed equals the card count, so it is the first one past the end: 4 or 6. The
        // screen stays on card 0.
        EXPECT_EQ(m_screen->DisplayedItem(), 0);
    }
}

TEST_F(SocialShareScreenTest, AchievementStarsFollowTheTier)
{
    struct Case {
        int tier;
        int maxTier;
        bool shown[4];
        // Starts at star 2, so on[0] belongs to star 2 and on[2] to star 4.
        bool on[3];
    };
    // The highest tier decides how many stars show, with one star left when it is 0. Star n is lit
    // once the tier reaches n: at tier 3 of 4, stars 2 and 3 are on and star 4 is off.
    const Case cases[] = {
        {0, 0, {true, false, false, false}, {false, false, false}},
        {1, 3, {true, true, true, false}, {false, false, false}},
        {3, 4, {true, true, true, true}, {true, true, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("tier " + std::to_string(c.tier) + " of " + std::to_string(c.maxTier));
        Enter({Achievement(Type::MakeWordsInGame, c.tier, c.maxTier)});
        const Engine::GameObject* stars = m_node->Find("ScreenshotZone/Achievement/RightBox/stars");
        for (int star = 1; star <= 4; ++star) {
            const Engine::GameObject* node = stars->Find("star" + std::to_string(star));
            EXPECT_EQ(node->activeSelf(), c.shown[star - 1]) << "star" << star;
            // Star 1 has no expected "on" state, and at tier 0 the lit state of the others is not
            // checked.
            if (star > 1 && c.tier > 0) {
                EXPECT_EQ(node->Find("on")->activeSelf(), c.on[star - 2]) << "star" << star << " on";
            }
        }
    }
}

// Matching ignores case but keeps the letters as written, so "Nail" stays "Nail" inside the tag.
// "snails" and "nailed" contain the word without being it and stay plain. The quotes are added
// even around an empty example.
TEST(SocialShareTexts, WordGreyedAsAWholeWordAndCompletionAsPercent)
{
    const struct {
        const char* example;
        const char* word;
        const char* expected;
    } highlights[] = {
        {"Nail it. A nail and a NAIL.", "NAIL",
         "\"<color=gray>Nail</color> it. A <color=gray>nail</color> and a <color=gray>NAIL</color>.\""},
        {"The snails nailed it", "NAIL", "\"The snails nailed it\""},
        {"", "NAIL", "\"\""},
    };
    for (const auto& h : highlights)
        EXPECT_EQ(SocialShareScreen::HighlightWord(h.example, h.word), h.expected) << h.example;

    // The fraction is multiplied by 100 and printed with two decimals, so 0.1234 becomes 12.34%.
    const struct {
        double fraction;
        const char* text;
    } completions[] = {{0.1234, "12.34%"}, {1.0, "100.00%"}, {0.0, "0.00%"}, {0.5, "50.00%"}};
    for (const auto& c : completions)
        EXPECT_EQ(SocialShareScreen::CompletionText(c.fraction), c.text) << c.fraction;
}

TEST_F(SocialShareScreenTest, ShareWritesTheCapturedCardAndItsText)
{
    Enter({});
    m_screen->SetDisplayedItem(1);
    m_screen->OnButtonPress_Share();
    Frame();
    Frame();

    // The share picture: PNG data of the card area's size, with more than a plain fill.
    const std::vector<std::uint8_t> bytes = ReadAll(m_screen->ScreenshotPath());
    // Eight bytes is the length of the PNG signature, whose second byte is 'P'. The size is
    // asserted first because the next line indexes into the data.
    ASSERT_GE(bytes.size(), 8u);
    EXPECT_EQ(bytes[1], 'P');
    const auto picture = Engine::PixelImage::Decode(bytes);
    ASSERT_TRUE(picture.has_value());
    const Engine::Rect zone = Engine::RectTransform::ScreenRectOf(*m_node->Find("ScreenshotZone"));
    // Adding 0.5 before the cast rounds to the nearest whole pixel instead of cutting off the
    // fraction.
    EXPECT_EQ(picture->width, static_cast<int>(zone.size.x + 0.5f));
    EXPECT_EQ(picture->height, static_cast<int>(zone.size.y + 0.5f));
    std::set<std::uint32_t> colours;
    for (int y = 0; y < picture->height; y += 7)
        for (int x = 0; x < picture->width; x += 7) {
            // Every seventh pixel in both directions is enough to tell a drawn card from a plain
            // fill. Alpha is left out of the packed value, so differences in transparency alone do
            // not count as colours.
            const auto p = picture->At(x, y);
            colours.insert((static_cast<std::uint32_t>(p.r) << 16) | (static_cast<std::uint32_t>(p.g) << 8) | p.b);
        }
    EXPECT_GT(colours.size(), 20u);
    // The middle of the card is the card's beige.
    const auto middle = picture->At(20, picture->height / 2);
    EXPECT_NEAR(middle.r, 231, 4);
    EXPECT_NEAR(middle.g, 227, 4);

    // The sheet got it once, as a PNG, with the high-score text and the share link; the
    // desktop's sheet put both into the data folder's share folder (headless: not opened).
    EXPECT_EQ(m_sheet.shares, 1);
    EXPECT_EQ(m_sheet.mime, "image/png");
    EXPECT_TRUE(m_screen->IsProcessing());
    EXPECT_EQ(m_sheet.desktop.LastPicture().parent_path(), m_data.Path() / "share");
    // The desktop's sheet keeps its own copy, which must equal the screen's file byte for byte.
    EXPECT_EQ(ReadAll(m_sheet.desktop.LastPicture()), bytes);
    const std::vector<std::uint8_t> text = ReadAll(m_sheet.desktop.LastText());
    const std::string note(text.begin(), text.end());
    EXPECT_EQ(note, m_screen->ShareMessageTwitter() + " https://zindle.example/play\n");
    EXPECT_NE(note.find("#Zindle"), std::string::npos);
    EXPECT_TRUE(Engine::UrlOpener::TakeRecorded().empty());

    // A second press while the sheet is open replaces the picture but opens no second sheet.
    m_screen->SetDisplayedItem(0);
    m_screen->OnButtonPress_Share();
    Frame();
    Frame();
    EXPECT_EQ(m_sheet.shares, 1);
    // Card 0 was captured this time, so the file must differ from the high-score picture read
    // earlier.
    EXPECT_NE(ReadAll(m_screen->ScreenshotPath()), bytes);

    // Back from the sheet: after a second and with focus the screen shares again.
    RunFor(1.2);
    EXPECT_FALSE(m_screen->IsProcessing());
    m_screen->OnButtonPress_Share();
    Frame();
    Frame();
    EXPECT_EQ(m_sheet.shares, 2);
}

} // namespace
