// The settings, languages, credits and debug screens in the whole game scene, reached and
// left through the pointer and the back key on virtual time.

#include "core/platform/Links.h"
#include "core/platform/NetworkState.h"
#include "core/platform/WebView.h"
#include "engine/platform/DesktopWebView.h"
#include "engine/audio/AudioMixer.h"
#include "engine/core/GameObject.h"
#include "engine/platform/UrlOpener.h"
#include "engine/ui/Button.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Text.h"
#include "game/round/GameController.h"
#include "game/stats/OverallStatsTracker.h"
#include "online/leaderboards/BackendUser.h"
#include "services/promotion/BrandCampaignManager.h"
#include "storage/KeyValueStorage.h"
#include "tests/ui/SceneDriver.h"
#include "ui/audio/AudioController.h"
#include "ui/prompts/UpsellManager.h"
#include "ui/screens/CreditsScreen.h"
#include "ui/screens/DebugScreen.h"
#include "ui/screens/SettingsScreen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <string>
#include <vector>

namespace {

using Quendle::Core::Storage::KeyValueStorage;
using Quendle::Core::Storage::Value;

// Adds shorthand for reading a control's animator, label and button by its path, and a way to
// listen to the mix.
class MenuScreensTest : public ZindleTesting::SceneDriver {
protected:
    // Null when the path leads nowhere or the node has no animator. The tests use the result at
    // once, so their paths must match the object names exactly.
    Engine::Animator* Graph(const std::string& path) const
    {
        Engine::GameObject* node = Node(path);
        return node != nullptr ? node->GetComponent<Engine::Animator>() : nullptr;
    }
    // Reads the label from a child that must be called "Text". The tests take 0.5 as dimmed and 1
    // as normal.
    float TextAlpha(const std::string& path) const
    {
        return Node(path + "/Text")->GetComponent<Engine::Text>()->colour().a;
    }
    bool Interactable(const std::string& path) const { return Node(path)->GetComponent<Engine::Button>()->interactable(); }
    // The loudest sample the mixer makes over the next frames.
    float Loudest(int frames = 20)
    {
        // Holds two samples for each of the 512 frames asked of the mixer. Every turn ticks the
        // scene first, so a switch just pressed has its effect before the block is rendered, and
        // absolute values let negative peaks count too.
        std::vector<float> mix(2 * 512);
        float peak = 0.0f;
        for (int i = 0; i < frames; ++i) {
            Tick();
            Engine::AudioMixer::Render(mix.data(), 512);
            for (const float sample : mix)
                peak = std::max(peak, std::fabs(sample));
        }
        return peak;
    }
};

constexpr const char* c_sfx = "Menu/Settings/ScrollRect/Content/SFXToggleButton";
constexpr const char* c_music = "Menu/Settings/ScrollRect/Content/MusicToggleButton";

// Follows each switch through the places it must reach: the profile, the audio controller, the
// mix, the switch's own animation and the store. It then leaves and re-enters the screen to see
// the stored state shown.
TEST_F(MenuScreensTest, SoundSwitchesMuteTheMixAndShowTheirStateAtOnceOnEntry)
{
    // Sound has to be heard first, or the silence checked later would prove nothing.
    EXPECT_GT(Loudest(), 0.001f) << "the menu music plays";
    OpenFromMenuStrip("SettingsButton", "Settings");
    EXPECT_TRUE(Graph(c_sfx)->GetBool("on"));
    EXPECT_EQ(Graph(c_music)->CurrentState(), SettingsScreen::c_toggleOnState);
    EXPECT_FALSE(Node("Menu/MainMenu")->activeSelf()) << "the main menu must not answer the back key here";

    Tap(c_music);
    Tap(c_sfx);
    ProfileManager* profile = ProfileManager::Instance();
    EXPECT_TRUE(profile->GetMusicDisabled());
    EXPECT_TRUE(profile->GetSFXDisabled());
    EXPECT_FALSE(AudioController::Instance()->musicEnabled);
    EXPECT_FALSE(AudioController::Instance()->sfxEnabled);
    // A press animates the switch; its label dims.
    EXPECT_TRUE(Graph(c_music)->IsInTransition() || Graph(c_music)->NextState() == SettingsScreen::c_toggleOffState ||
                Graph(c_music)->CurrentState() == SettingsScreen::c_toggleOffState);
    EXPECT_FLOAT_EQ(TextAlpha(c_music), 0.5f);
    // Lets the switch's animation run out, so that the off state is the current one and no longer
    // just the target.
    Tick(30);
    EXPECT_EQ(Graph(c_music)->CurrentState(), SettingsScreen::c_toggleOffState);
    // Compared with exactly zero: a mix that is merely very quiet fails.
    EXPECT_EQ(Loudest(), 0.0f) << "music and effects off: nothing reaches the mix";
    // Stored for the next run.
    KeyValueStorage::DisposeInstance();
    // The default is false, so a value that never reached the store fails here instead of passing
    // by accident.
    EXPECT_TRUE(static_cast<bool>(KeyValueStorage::GetValue("MusicDisabled", Value(false))));

    Back();
    ASSERT_TRUE(Reach("MainMenuIdle"));
    EXPECT_FALSE(Node("Menu/Settings")->activeSelf());
    OpenFromMenuStrip("SettingsButton", "Settings");
    // Re-entered: the off state is shown without an animated change.
    EXPECT_EQ(Graph(c_music)->CurrentState(), SettingsScreen::c_toggleOffState);
    EXPECT_FALSE(Graph(c_music)->IsInTransition());

    Tap(c_music);
    EXPECT_TRUE(AudioController::Instance()->musicEnabled);
    // Only the music was switched back on, so what is heard here is not an effect.
    EXPECT_GT(Loudest(), 0.001f);
    Draw();
    Tap("Menu/Settings/Header/BackButton");
    EXPECT_TRUE(Reach("MainMenuIdle"));
}

// Five presses must leave the button hidden and the sixth must show it. Leaving and re-entering
// the settings then shows that the unlocking outlasts the screen.
TEST_F(MenuScreensTest, SixthPressOnTheHiddenSpotUnlocksTheDebugScreenForTheRun)
{
    OpenFromMenuStrip("SettingsButton", "Settings");
    const std::string button = "Menu/Settings/ScrollRect/Content/DebugScreenButton";
    for (int i = 0; i < 5; ++i)
        Tap("Menu/Settings/Header/HiddenSpot");
    EXPECT_FALSE(Node(button)->activeSelf());
    Tap("Menu/Settings/Header/HiddenSpot");
    EXPECT_TRUE(Node(button)->activeSelf());
    Back();
    ASSERT_TRUE(Reach("MainMenuIdle"));
    OpenFromMenuStrip("SettingsButton", "Settings");
    EXPECT_TRUE(Node(button)->activeSelf());

    // A flag changed elsewhere shows within 0.05 s of opening the screen.
    GameController::Instance()->m_DebugSlowTimer = true;
    Tap(button);
    ASSERT_TRUE(Reach("Debug"));
    Tick(3);
    // Reads a switch as the player sees it, from its animator, so it is checked apart from the
    // flag behind it.
    const auto on = [this](const std::string& item) {
        return Graph("Menu/Debug/ScrollRect/Content/" + item + "/ToggleButton")->GetBool("on");
    };
    EXPECT_TRUE(on("SlowGameTimerItem"));
    EXPECT_FALSE(on("EasyBonusesItem"));
    Tick(20);

    UpsellManager* upsell = UpsellManager::Instance();
    // The space before the slash belongs to the object's name; without it the path would not
    // match.
    Tap("Menu/Debug/ScrollRect/Content/AlwaysShowPushNotificationUpsell /ToggleButton");
    // This flag was set from code above, so the press has to turn it off. A switch that started
    // from its own idea of the state would turn it on again.
    Tap("Menu/Debug/ScrollRect/Content/SlowGameTimerItem/ToggleButton");
    EXPECT_TRUE(upsell->DebugAlwaysShowPushNotificationUpsell);
    EXPECT_FALSE(GameController::Instance()->m_DebugSlowTimer);
    EXPECT_TRUE(on("AlwaysShowPushNotificationUpsell "));
    EXPECT_FALSE(on("SlowGameTimerItem"));
    // The campaign's switch reaches the scene's campaign manager.
    Tap("Menu/Debug/ScrollRect/Content/BrandDebugItem/ToggleButton");
    EXPECT_TRUE(on("BrandDebugItem"));
    // Fatal when null, since the next line reads through the pointer.
    ASSERT_NE(Quendle::BrandCampaign::BrandCampaignManager::Find(), nullptr);
    EXPECT_TRUE(Quendle::BrandCampaign::BrandCampaignManager::Find()->debug_all_words_are_sponsored);
    Tap("Menu/Debug/ScrollRect/Content/BrandDebugItem/ToggleButton");
    EXPECT_FALSE(on("BrandDebugItem"));

    // The back key returns to the settings, the back button from there to the main menu.
    Back();
    ASSERT_TRUE(Reach("Settings"));
    EXPECT_FALSE(Node("Menu/Debug")->activeSelf());
    Tap("Menu/Settings/Header/BackButton");
    EXPECT_TRUE(Reach("MainMenuIdle"));
}

// Calls the handler directly with each index, including ones outside the known range, and compares
// all five flags after every call. The debug screen need not be open for this.
TEST_F(MenuScreensTest, UpsellSwitchIndicesFlipOnlyTheirOwnFlag)
{
    auto* debug = Node("Menu/Debug")->GetComponent<DebugScreen>();
    UpsellManager* upsell = UpsellManager::Instance();
    // Pairs an index with the flag it should flip, held as a pointer to member. A null pointer
    // marks an index that must change nothing.
    const struct Case {
        int index;
        bool UpsellManager::*flag;
    } cases[] = {
        {0, &UpsellManager::DebugAlwaysShowKiipPoptart},
        {1, &UpsellManager::DebugAlwaysShowInterstitial},
        {2, &UpsellManager::DebugAlwaysShowRateGameUpsell},
        {3, nullptr},
        {4, &UpsellManager::DebugAlwaysShowPushNotificationUpsell},
        {5, &UpsellManager::DebugAlwaysShowFacebookConnectUpsell},
        {6, nullptr},
        {-1, nullptr},
    };
    constexpr bool UpsellManager::*c_flags[] = {
        &UpsellManager::DebugAlwaysShowKiipPoptart, &UpsellManager::DebugAlwaysShowInterstitial,
        &UpsellManager::DebugAlwaysShowRateGameUpsell, &UpsellManager::DebugAlwaysShowPushNotificationUpsell,
        &UpsellManager::DebugAlwaysShowFacebookConnectUpsell};
    for (const Case& c : cases) {
        // Adds the index to any failure in this turn, as the checks below do not print it.
        SCOPED_TRACE(c.index);
        // Cleared before each case, so a flip always means false to true and nothing carries over
        // from the case before.
        for (bool UpsellManager::*flag : c_flags)
            upsell->*flag = false;
        // With index 2 the rate flag alone must become true. With index 3 the expected pointer is
        // null and equals none of the five, so all must stay false.
        debug->OnButtonClick_EnableDisableUpsellStat(c.index);
        for (bool UpsellManager::*flag : c_flags)
            EXPECT_EQ(upsell->*flag, flag == c.flag);
    }
}

// Goes the player's way to the button, six presses on the hidden spot included, then checks the
// progress both in the tracker and in the store.
TEST_F(MenuScreensTest, ResetProfileFromTheDebugScreenEmptiesTheProgress)
{
    // A score other than zero is set and saved first, so that the reset has something to remove in
    // both places.
    OverallStatsTracker::Instance()->SetStatHighScore(77);
    ProfileManager::Instance()->SaveProfile();
    OpenFromMenuStrip("SettingsButton", "Settings");
    for (int i = 0; i < 6; ++i)
        Tap("Menu/Settings/Header/HiddenSpot");
    Tap("Menu/Settings/ScrollRect/Content/DebugScreenButton");
    ASSERT_TRUE(Reach("Debug"));
    // Scrolled down to the buttons.
    Node("Menu/Debug/ScrollRect")->GetComponent<Engine::ScrollView>()->SetVerticalNormalisedPosition(0.0f);
    Tick(20);
    Tap("Menu/Debug/ScrollRect/Content/ResetProfileButton");
    EXPECT_EQ(OverallStatsTracker::Instance()->StatHighScore(), 0);
    // The default of -1 separates a stored zero from a missing key: the reset must write the zero,
    // not just drop the entry.
    EXPECT_EQ(static_cast<std::int32_t>(KeyValueStorage::GetValue("st:high_score", Value(-1))), 0);
}

// Checks the link's fixed parts and its ending, first with no user and then with one, and last
// that the contact row opens the same link.
TEST_F(MenuScreensTest, SupportLinkCarriesTheDeviceDetailsAndTheUserEscaped)
{
    // A fixed clock makes the date predictable. In std::tm months count from 0 and years from
    // 1900, so 2 and 126 mean March 2026, and the link carries 05-03-2026, day first, with the
    // colon of 09:07 escaped as %3A.
    Quendle::Core::DefaultSupportInfoProvider::SetLocalClock([] {
        std::tm local{};
        local.tm_mday = 5;
        local.tm_mon = 2;
        local.tm_year = 126;
        local.tm_hour = 9;
        local.tm_min = 7;
        return local;
    });
    const std::string anonymous = SettingsScreen::SupportLink();
    EXPECT_TRUE(anonymous.starts_with("https://support.quendle.example?os=")) << anonymous;
    EXPECT_TRUE(anonymous.ends_with("&datetime=05-03-2026+09%3A07&facebook_connected=false")) << anonymous;
    for (const char* key : {"&osversion=", "&device=", "&locale=", "&appname=QV", "&bundleversion=0.1.0"})
        EXPECT_NE(anonymous.find(key), std::string::npos) << key;
    // Without a user the key itself is absent, not present with an empty value.
    EXPECT_EQ(anonymous.find("currentid"), std::string::npos);

    Quendle::Online::BackendUser::Set({123, "me", true});
    EXPECT_TRUE(SettingsScreen::SupportLink().ends_with("&facebook_connected=true&currentid=123"));

    // The contact row hands that link to the link opener.
    OpenFromMenuStrip("SettingsButton", "Settings");
    Tap("Menu/Settings/ScrollRect/Content/ContactButton");
    const std::vector<std::string> opened = Engine::UrlOpener::TakeRecorded();
    ASSERT_EQ(opened.size(), 1u);
    // The link is built a second time for this comparison. The two agree only because the clock
    // stands still; with a running one the minute could change in between.
    EXPECT_EQ(opened.front(), SettingsScreen::SupportLink());
    // The clock is set through a static call and would outlast this test, so the replacement is
    // taken out again.
    Quendle::Core::DefaultSupportInfoProvider::SetLocalClock({});
}

// Connectivity is changed by hand while the screen is open, so the row has to follow the change
// without being entered again.
TEST_F(MenuScreensTest, MoreGamesIsDimmedOfflineAndComesBackOnline)
{
    auto* network = Quendle::Core::NetworkState::Instance();
    network->OnNetworkConnectivityChanged("false");
    OpenFromMenuStrip("SettingsButton", "Settings");
    const std::string more = "Menu/Settings/ScrollRect/Content/MoreGamesButton";
    EXPECT_FALSE(Interactable(more));
    EXPECT_FLOAT_EQ(TextAlpha(more), 0.5f);
    // A press on the disabled row must have no effect, which the empty list of opened links
    // confirms.
    Tap(more);
    EXPECT_TRUE(Engine::UrlOpener::TakeRecorded().empty());

    network->OnNetworkConnectivityChanged("true");
    EXPECT_TRUE(Interactable(more));
    EXPECT_FLOAT_EQ(TextAlpha(more), 1.0f);
    // Online it shows the page in a web view, one at a time.
    const std::int32_t views = Quendle::Core::WebView::WebViewCount();
    Tap(more);
    // The second press comes while the first view is still open and must not create another.
    Tap(more);
    EXPECT_EQ(Quendle::Core::WebView::WebViewCount(), views + 1);
    EXPECT_EQ(Engine::DesktopWebView::VisibleCount(), 1);
    auto* settings = Node("Menu/Settings")->GetComponent<SettingsScreen>();
    ASSERT_NE(settings->m_moreGames, nullptr);
    EXPECT_TRUE(Engine::UrlOpener::TakeRecorded().empty()) << "not the browser";
    // The player closes it: released, and the next press opens a new one.
    ASSERT_TRUE(Engine::DesktopWebView::Close());
    // The screen lets go of a closed view in a later frame, not within Close, so it is given up to
    // ten ticks.
    for (int i = 0; i < 10 && settings->m_moreGames != nullptr; ++i)
        Tick();
    EXPECT_EQ(settings->m_moreGames, nullptr);
    EXPECT_EQ(Engine::DesktopWebView::VisibleCount(), 0);
    Tap(more);
    EXPECT_EQ(Quendle::Core::WebView::WebViewCount(), views + 2);
    Back();
    EXPECT_TRUE(Reach("MainMenuIdle"));
}

// Changes both languages on the screen, then plays into a round to see that the choice reaches the
// words dealt and not just the profile.
TEST_F(MenuScreensTest, PuzzleLanguageChangesWhatIsDealtAndTheDefinitionLanguageIsStored)
{
    OpenFromMenuStrip("LanguagesButton", "Languages");
    const std::string puzzle = "Menu/Languages/ScrollRect/Content/PuzzleLanguage/LanguageSelect/";
    const std::string app = "Menu/Languages/ScrollRect/Content/AppLanguage/LanguageSelect/";
    // A chosen language is lit and cannot be pressed, so both conditions must hold; the other
    // choices stay open to a press.
    const auto selected = [this](const std::string& path) {
        return Graph(path)->GetBool("on") && !Interactable(path);
    };
    EXPECT_TRUE(selected(puzzle + "EnglishSelectButton"));
    EXPECT_TRUE(Interactable(puzzle + "SpanishSelectButton"));

    Tap(puzzle + "EngSpaSelectButton");
    EXPECT_TRUE(selected(puzzle + "EngSpaSelectButton"));
    // The choices exclude each other: taking the combined one frees both single languages and puts
    // out the light on the English one.
    EXPECT_TRUE(Interactable(puzzle + "EnglishSelectButton") && Interactable(puzzle + "SpanishSelectButton"));
    EXPECT_FALSE(Graph(puzzle + "EnglishSelectButton")->GetBool("on"));

    Tap(puzzle + "SpanishSelectButton");
    Tap(app + "SpanishAppButton");
    ProfileManager* profile = ProfileManager::Instance();
    EXPECT_EQ(profile->GetPuzzleLanguage(), ProfileManager::PuzzleLanguages::Spanish);
    EXPECT_EQ(profile->GetDefinitionLanguage(), ProfileManager::PuzzleLanguages::Spanish);
    EXPECT_TRUE(selected(app + "SpanishAppButton"));
    // The path repeats the object's name letter for letter, including its unusual spelling.
    EXPECT_FALSE(Graph(app + "EnglishApptButton")->GetBool("on"));
    Draw();

    Back();
    ASSERT_TRUE(Reach("MainMenuIdle"));
    Tap("Menu/MainMenu/PlayButton");
    ASSERT_TRUE(Reach("GamePlaying", 10.0));
    const GameController* game = GameController::Instance();
    ASSERT_NE(game->current_entry, nullptr);
    // Every word of the entry is checked, so an entry that mixes languages fails even if its first
    // word is Spanish.
    for (const auto& word : game->current_entry->words)
        EXPECT_EQ(word->language, ProfileManager::PuzzleLanguages::Spanish) << word->letters;
}

// Feeds the parser a table with one row for each case: the known kinds, one of them with a
// trailing blank, then an unknown kind, an empty one and a row with no second cell. The last three
// all become spaces.
TEST(CreditsTable, RowsTheirKindsLineBreaksAndTheVersionRow)
{
    // The first line holds the column titles and yields no row. The doubled backslash puts a
    // backslash and an n into the text, which the parser must hand on unchanged; the screen makes
    // the line break.
    const char* table = "Text\tType\n"
                        "Made by\tHeader\n"
                        "the Zindle team\tEntry\n"
                        "Two\\nlines\tCopyright \n"
                        "\tSpace\n"
                        "Unknown kind\tFooter\n"
                        "Empty kind\t\n"
                        "Lonely cell\n";
    using Type = CreditsScreen::CreditsEntryType;
    const std::vector<CreditsScreen::CreditsEntry> rows = CreditsScreen::ParseCredits(table, "1.2.3");
    const std::vector<std::pair<std::string, Type>> expected = {
        {"Made by", Type::Heading},   {"the Zindle team", Type::Entry}, {"Two\\nlines", Type::Copyright},
        {"", Type::Space},            {"Unknown kind", Type::Space},    {"Empty kind", Type::Space},
        {"Lonely cell", Type::Space}, {"v1.2.3", Type::Entry},
    };
    // Fatal on a mismatch, because the loop indexes both lists with the same counter.
    ASSERT_EQ(rows.size(), expected.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].Text, expected[i].first) << i;
        EXPECT_EQ(rows[i].Type, expected[i].second) << i;
    }
    // Seven table rows and the version row make eight; with the version "unknown" that last row is
    // left out and seven remain.
    EXPECT_EQ(CreditsScreen::ParseCredits(table, "unknown").size(), expected.size() - 1);
}

// Covers the rows made on entry, the scrolling and its wrap, and a second entry with a user, which
// must fill the footer without making the rows again.
TEST_F(MenuScreensTest, CreditsScrollOnTheirOwnWrapToTheTopAndShowThePlayerId)
{
    OpenFromMenuStrip("SettingsButton", "Settings");
    Tap("Menu/Settings/ScrollRect/Content/CreditsButton");
    ASSERT_TRUE(Reach("Credits")) << State();
    Engine::GameObject* content = Node("Menu/Credits/ScrollRect/Content");
    // Start, every packaged row, the version row and the end.
    const std::optional<std::string> table = Engine::Resources::LoadText("Data/credits");
    ASSERT_TRUE(table.has_value());
    // The two extra children are the start and end elements around the rows.
    EXPECT_EQ(content->ChildCount(), CreditsScreen::ParseCredits(*table, "0.1.0").size() + 2);
    // The end element is the last child, so the version row sits one before it.
    const auto* last = content->Child(content->ChildCount() - 2).Find("Text")->GetComponent<Engine::Text>();
    EXPECT_EQ(last->text(), "v0.1.0");
    // A backslash-n pair is a line break on screen.
    bool broken = false;
    for (std::size_t i = 0; i < content->ChildCount(); ++i) {
        // Not every child need have a label, hence the null check before the text is read.
        const Engine::GameObject* text = content->Child(i).Find("Text");
        if (text != nullptr && text->GetComponent<Engine::Text>()->text() == "Sam Lantinga and contributors\nzlib licence")
            broken = true;
    }
    EXPECT_TRUE(broken);
    EXPECT_FALSE(Node("Menu/Credits/Footer")->activeSelf()) << "no backend user";

    auto* view = Node("Menu/Credits/ScrollRect")->GetComponent<Engine::ScrollView>();
    const float height = Engine::RectTransform::SizeOf(*content).y;
    // A long list is needed here: the height divides the expected movement below.
    ASSERT_GT(height, 1000.0f);
    const float before = view->VerticalNormalisedPosition();
    Tick(60);
    // The position falls as the credits move on, by 100 units of content in 60 ticks, with a fifth
    // allowed either way. For a height of 2000 that is a drop of 0.05, give or take 0.01.
    EXPECT_NEAR(before - view->VerticalNormalisedPosition(), 100.0f / height, 0.2f * 100.0f / height);
    // Placed just above the bottom, so that a single tick is enough to bring the view round to the
    // top.
    view->SetVerticalNormalisedPosition(0.0001f);
    Tick();
    EXPECT_FLOAT_EQ(view->VerticalNormalisedPosition(), 1.0f);
    Draw();

    // A user id that arrives later shows on the next entry.
    Tap("Menu/Credits/Header/BackButton");
    ASSERT_TRUE(Reach("Settings"));
    Quendle::Online::BackendUser::Set({4242, "me", false});
    Tap("Menu/Settings/ScrollRect/Content/CreditsButton");
    ASSERT_TRUE(Reach("Credits"));
    Tick(5);
    ASSERT_TRUE(Node("Menu/Credits/Footer")->activeSelf());
    EXPECT_NE(Node("Menu/Credits/Footer/Text")->GetComponent<Engine::Text>()->text().find("4242"), std::string::npos);
    EXPECT_EQ(content->ChildCount(), CreditsScreen::ParseCredits(*table, "0.1.0").size() + 2) << "rows made once";
    Back();
    EXPECT_TRUE(Reach("Settings"));
}

// Builds a minimal credits screen by hand, since the scene's own one has both a table and a
// height.
TEST_F(MenuScreensTest, CreditsWithoutHeightOrTableStayPut)
{
    // A screen with an empty scroll view and no table: nothing to show, nothing moves.
    Engine::GameObject& screen = Engine::GameObject::Create("Bare", m_ui->Find("Menu"));
    screen.AddComponent<Engine::RectTransform>();
    Engine::GameObject& scroll = Engine::GameObject::Create("ScrollRect", &screen);
    scroll.AddComponent<Engine::RectTransform>();
    Engine::GameObject& inner = Engine::GameObject::Create("Content", &scroll);
    auto& rect = inner.AddComponent<Engine::RectTransform>();
    auto& view = scroll.AddComponent<Engine::ScrollView>();
    view.SetContent(&rect);
    auto& credits = screen.AddComponent<CreditsScreen>();
    // Set before the first tick and the entry, so the screen never gets to read the packaged
    // table.
    credits.m_creditsAsset = "Data/no_such_credits";
    Tick();
    // Called directly, because no window of the flow leads to this hand-made screen.
    credits.OnScreenEntry();
    EXPECT_EQ(inner.ChildCount(), 2u) << "only the start and end elements";
    for (int i = 0; i < 10; ++i) {
        Tick();
        // Dividing a scroll step by a height of zero would give infinity or NaN, and isfinite
        // rejects both.
        EXPECT_TRUE(std::isfinite(view.VerticalNormalisedPosition()));
    }
}

} // namespace
