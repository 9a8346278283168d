/*
 * Drives a campaign manager and a results banner manager in a simulated scene and checks what the
 * player would see and what analytics would receive. A campaign is installed first and becomes
 * active on the main menu's enter event; game starts, spelled words, results music and game-over
 * events are then fed in by hand. Time moves only when a test advances the virtual clock and steps
 * the runtime, so delays and listening times can be checked closely. The resource root and the
 * data folder are process-wide settings, so the fixture that sets them also clears them.
 */
#include "backend/services/RemoteConfigService.h"
#include "backend/services/WWWDownloader.h"
#include "core/json/JSON.h"
#include "engine/anim/Animator.h"
#include "engine/assets/Resources.h"
#include "engine/core/Console.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/UrlOpener.h"
#include "engine/render/RuntimeArt.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/round/GameOverScreen.h"
#include "services/analytics/Analytics.h"
#include "services/analytics/AnalyticsProvider.h"
#include "services/promotion/BrandCampaignManager.h"
#include "services/promotion/CampaignViews.h"
#include "services/promotion/QuendlePointsPopup.h"
#include "services/promotion/ResultsBannerManager.h"
#include "tests/engine/platform/TempFolder.h"
#include "text/data/StringTableData.h"
#include "ui/audio/AudioController.h"
#include "ui/screens/MainMenuScreen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace Quendle::BrandCampaign {
namespace {

// A Spanish device's string table with one game text, and a manager in a playing scene.
class BrandCampaignManagerTest : public ::testing::Test {
protected:
    // A failed assertion here keeps the test body from running, so the tests can rely on Spanish
    // being current and GAME_TITLE being present.
    void SetUp() override
    {
        Engine::ConsoleCapture quiet;
        m_table = std::make_unique<Data::StringTableData>(Data::StringTableData::DeviceLanguage{"es", "es_ES", 34});
        // The table reports its language as a resource path, while the campaign's tables use the
        // plain name "spanish"; the manager has to match the two forms.
        ASSERT_EQ(m_table->GetCurrentLanguage(), "Data/strings_spanish");
        ASSERT_TRUE(m_table->AddToCurrentStringTable("Strings\nGAME_TITLE\tPalabras\tmenu\n").Ok());
    }

    // The tables overlap: BRAND_TITLE is new to the game, GAME_TITLE replaces a game text, and the
    // second Spanish table would win if later entries overrode earlier ones.
    static std::shared_ptr<BrandCampaignData> Campaign()
    {
        auto campaign = std::make_shared<BrandCampaignData>();
        campaign->brand_campaign_string_tables = std::make_shared<BrandCampaignStringTables>();
        campaign->brand_campaign_string_tables->string_tables = {
            {"english", "Strings\nBRAND_TITLE\tBrought to you by\tbrand\n"},
            {"spanish", "Strings\nBRAND_TITLE\tPatrocinado por\tbrand\nGAME_TITLE\tPalabras de marca\tbrand\n"},
            {"spanish", "Strings\nBRAND_TITLE\tsecond table\tbrand\n"},
        };
        return campaign;
    }

    // Declared before the manager because members are built in order: the game object below is
    // created while this runtime exists.
    Engine::Runtime m_runtime{std::make_shared<Engine::VirtualClock>()};
    BrandCampaignManager& m_manager =
        Engine::GameObject::Create("BrandCampaignManager").AddComponent<BrandCampaignManager>();
    std::unique_ptr<Data::StringTableData> m_table;
};

TEST_F(BrandCampaignManagerTest, DormantWithoutACampaign)
{
    EXPECT_EQ(m_manager.NumCampaignWordsSpelled(), 0);
    EXPECT_EQ(m_manager.CampaignData(), nullptr);
    // Without a campaign the merge leaves the table as it was, and Translate answers with the key
    // itself for a text it lacks.
    m_manager.LoadBrandCampaignStringTable(*m_table);
    EXPECT_EQ(m_table->Translate("BRAND_TITLE"), "BRAND_TITLE");

    // A definition with no string tables set must behave like no definition: there is nothing to
    // merge and the game's text stays.
    m_manager.campaign_data = std::make_shared<BrandCampaignData>();
    m_manager.LoadBrandCampaignStringTable(*m_table);
    EXPECT_EQ(m_table->Translate("GAME_TITLE"), "Palabras");
}

TEST_F(BrandCampaignManagerTest, MergesTheFirstTableOfTheCurrentLanguageOverTheGameTexts)
{
    m_manager.campaign_data = Campaign();
    m_manager.LoadBrandCampaignStringTable(*m_table);
    EXPECT_EQ(m_table->Translate("BRAND_TITLE"), "Patrocinado por");
    EXPECT_EQ(m_table->Translate("GAME_TITLE"), "Palabras de marca");
}

TEST_F(BrandCampaignManagerTest, NoTableForTheLanguageMergesNothing)
{
    auto campaign = Campaign();
    // Removes both Spanish entries and keeps the English one at index 0. No fallback to English is
    // expected, so BRAND_TITLE translates to its own key.
    campaign->brand_campaign_string_tables->string_tables.erase(
        campaign->brand_campaign_string_tables->string_tables.begin() + 1,
        campaign->brand_campaign_string_tables->string_tables.end());
    m_manager.campaign_data = campaign;
    m_manager.LoadBrandCampaignStringTable(*m_table);
    EXPECT_EQ(m_table->Translate("BRAND_TITLE"), "BRAND_TITLE");
    EXPECT_EQ(m_table->Translate("GAME_TITLE"), "Palabras");
}

} // namespace
} // namespace Quendle::BrandCampaign

// The manager with a campaign of its own, in a running scene with the game's string table,
// an audio player and an analytics recorder.
namespace Quendle::BrandCampaign {
namespace {

// Keeps a copy of each event in the order of sending, so tests can compare whole sequences.
class RecordingProvider final : public Analytics::AnalyticsProvider {
public:
    void Send(const Analytics::AnalyticEvent& analyticEvent) override { sent.push_back(analyticEvent); }
    std::vector<Analytics::AnalyticEvent> sent;
};

// A missing key and a value of another type both come back as "(absent)", which differs from the
// literal text "null" that campaign events carry in some fields.
std::string Text(const Analytics::AnalyticEvent& event, std::string_view key)
{
    const auto* value = event.Find(key);
    const auto* text = value != nullptr ? std::get_if<std::string>(value) : nullptr;
    return text != nullptr ? *text : std::string("(absent)");
}

class RunningCampaignTest : public ::testing::Test {
protected:
    RunningCampaignTest()
    {
        // The members, and so the scene objects, already exist when this body runs. Folder,
        // resource root and recorder are set before the first Step, so that frame already works
        // with them.
        Engine::DataFolder::SetOverride(m_folder.Path());
        Engine::Resources::SetRoot(ZINDLE_SOURCE_DIR "/assets");
        Analytics::Analytics::Instance()->AddProvider(m_recorder);
        m_audio.sfxEnabled = true;
        m_runtime.Step();
    }
    // Runs before the members are destroyed, so the temporary folder still exists when the
    // override pointing at it is cleared. Left in place, both settings would carry over into the
    // next test.
    ~RunningCampaignTest() override
    {
        Engine::Resources::SetRoot({});
        Engine::DataFolder::SetOverride({});
    }

    // Each call returns a new object, so a test may change its own copy. Of the five words only
    // TEAS, LEAF and MINT have four letters, which is why later tests expect three active words.
    // The lootsie and non-lootsie keys name the same texts, so the expectations hold whichever
    // pair is read.
    static std::shared_ptr<BrandCampaignData> Definition()
    {
        auto campaign = std::make_shared<BrandCampaignData>();
        campaign->analytics_brand_name = "Lumen Tea";
        campaign->analytics_campaign_id = "lumen-1";
        campaign->campaign_words = {"TEAS", "CUP", "LEAF", "HONEY", "MINT"};
        campaign->results_banner_branded_title_string_key = "ID_T_TITLE";
        campaign->results_banner_branded_subtext_string_key = "ID_T_SUB";
        campaign->results_banner_branded_link_info_string_key = "ID_T_INFO";
        campaign->results_banner_url = "https://services.corvane.example/tea";
        campaign->upsell_popup_title_string_key = "ID_T_POPUP";
        campaign->upsell_popup_title_non_lootsie_string_key = "ID_T_POPUP";
        campaign->upsell_popup_word_subtext_string_key = "ID_T_MORE";
        campaign->upsell_popup_word_subtext_non_lootsie_string_key = "ID_T_MORE";
        campaign->upsell_popup_url = "https://services.corvane.example/tea";
        campaign->brand_campaign_string_tables = std::make_shared<BrandCampaignStringTables>();
        // Only an English table is supplied, so the expected texts need English as the current
        // language. {0} is filled in when a text is localised.
        campaign->brand_campaign_string_tables->string_tables = {
            {"english", "Strings\nID_T_TITLE\tBrewed by Lumen\tc\nID_T_SUB\tLumen words: {0}\tc\nID_T_INFO\tA gift\tc\n"
                        "ID_T_POPUP\tLumen words\tc\nID_T_MORE\tand {0} more\tc\n"},
        };
        return campaign;
    }

    // Installs and activates `campaign` as a main-menu entry does.
    void Activate(std::shared_ptr<BrandCampaignData> campaign)
    {
        // Installing alone leaves the manager inactive; the menu event must follow for the
        // campaign to take effect.
        m_manager.SetBrandCampaign(std::move(campaign));
        MainMenuScreen::OnMainMenuEnter().Raise();
    }

    std::vector<std::string> Impressions() const
    {
        std::vector<std::string> types;
        // An event without this field is listed as "(absent)" instead of being skipped, so an
        // unexpected event also breaks a comparison.
        for (const auto& event : m_recorder->sent)
            types.push_back(Text(event, "Impression Type"));
        return types;
    }

    // The order of these members is part of the setup: the clock precedes the runtime that takes
    // it, and the runtime precedes the game objects. Destruction goes the other way, so the folder
    // goes last.
    Engine::Testing::TempFolder m_folder;
    Engine::ConsoleCapture m_console;
    std::shared_ptr<Engine::VirtualClock> m_clock = std::make_shared<Engine::VirtualClock>();
    Engine::Runtime m_runtime{m_clock};
    std::shared_ptr<RecordingProvider> m_recorder = std::make_shared<RecordingProvider>();
    AudioController& m_audio = Engine::GameObject::Create("AudioController").AddComponent<AudioController>();
    BrandCampaignManager& m_manager =
        Engine::GameObject::Create("BrandCampaignManager").AddComponent<BrandCampaignManager>();
};

TEST_F(RunningCampaignTest, TheMainMenuActivatesTheFourLetterWordsOfACopyAndMergesTheTexts)
{
    const auto campaign = Definition();
    m_manager.SetBrandCampaign(campaign);
    EXPECT_FALSE(m_manager.IsActive());
    // A word spelled between installation and the menu is not counted, although it is one of the
    // campaign's words.
    m_manager.OnWordSpelled("TEAS");
    EXPECT_EQ(m_manager.NumCampaignWordsSpelled(), 0);

    MainMenuScreen::OnMainMenuEnter().Raise();
    ASSERT_TRUE(m_manager.IsActive());
    // CUP and HONEY are dropped from the manager's own list only. The shared definition keeps its
    // five words.
    EXPECT_EQ(*m_manager.campaign_words, (std::vector<std::string>{"TEAS", "LEAF", "MINT"}));
    EXPECT_EQ(campaign->campaign_words.size(), 5u);
    // Finding the text through the popup's lookup shows that activation also merged the campaign's
    // strings into the game's table.
    EXPECT_EQ(QuendlePointsPopup::Localise("ID_T_SUB", std::string("3")), "Lumen words: 3");

    // A definition whose words all have other lengths stays inactive.
    auto odd = Definition();
    odd->campaign_words = {"CUP", "HONEY"};
    Activate(odd);
    EXPECT_FALSE(m_manager.IsActive());
}

TEST_F(RunningCampaignTest, SponsoredWordsCountEachTimeWithTheirEventsAndTheSoundOnlyWithEffectsOn)
{
    Activate(Definition());
    // Definition names no sound, so the clip and its source are set by hand.
    m_manager.campaign_word_spelled_clip = Engine::AudioClip{"Audio/sponsor", 0.5f, nullptr};
    m_manager.campaign_word_spelled_audio = std::make_unique<Engine::AudioSource>();
    m_manager.campaign_word_spelled_audio->SetClip(m_manager.campaign_word_spelled_clip);

    m_manager.OnGameStart();
    // TEAS counts both times, "leaf" matches LEAF despite its case, and ROAD is no campaign word:
    // 3 in total. Each counted word sends a spelled event and then a sound event, hence six
    // events.
    for (const char* word : {"TEAS", "ROAD", "TEAS", "leaf"})
        m_manager.OnWordSpelled(word);
    EXPECT_EQ(m_manager.NumCampaignWordsSpelled(), 3);
    EXPECT_EQ(Impressions(), (std::vector<std::string>{"Brand Word Spelled", "Brand Word Spelled SFX", "Brand Word Spelled",
                                                       "Brand Word Spelled SFX", "Brand Word Spelled",
                                                       "Brand Word Spelled SFX"}));
    // Refers into the recorder's vector, so it must be read before the clear further down, which
    // leaves it dangling.
    const auto& first = m_recorder->sent.front();
    EXPECT_EQ(first.Name, "Ad Campaign Event");
    EXPECT_EQ(Text(first, "Brand"), "Lumen Tea");
    EXPECT_EQ(Text(first, "Campaign ID"), "lumen-1");
    EXPECT_EQ(Text(first, "Converted"), "null");
    EXPECT_EQ(Text(first, "Impression Seconds"), "null");
    EXPECT_EQ(Text(first, "Impression Count"), "1");
    EXPECT_EQ(Text(first, "Placement"), "Middle");
    EXPECT_EQ(Text(first, "Screen"), "Game");
    EXPECT_EQ(Text(first, "Spelled Word"), "TEAS");
    EXPECT_EQ(Text(m_recorder->sent[1], "Impression Count"), "null");

    m_recorder->sent.clear();
    // With effects off the word still counts (3 becomes 4) and still reports itself, but no sound
    // event follows.
    m_audio.sfxEnabled = false;
    m_manager.OnWordSpelled("MINT");
    EXPECT_EQ(m_manager.NumCampaignWordsSpelled(), 4);
    EXPECT_EQ(Impressions(), (std::vector<std::string>{"Brand Word Spelled"}));

    // A new round starts from nothing; the debug switch counts every word.
    m_manager.OnGameStart();
    EXPECT_EQ(m_manager.NumCampaignWordsSpelled(), 0);
    m_manager.debug_all_words_are_sponsored = true;
    m_manager.OnWordSpelled("ROAD");
    EXPECT_EQ(m_manager.NumCampaignWordsSpelled(), 1);
}

TEST_F(RunningCampaignTest, ResultsMusicStoppedTwiceReportsItsListeningTimeOnce)
{
    Activate(Definition());
    m_manager.OnResultsMusicStarted();
    // The clock moves first and the step follows, so a frame passes with the 2.5 seconds elapsed
    // before the music stops.
    m_clock->Advance(2.5);
    m_runtime.Step();
    m_manager.OnResultsMusicStopped();
    // The first stop has already reported the time, so this one must send nothing; a second event
    // would fail the size check below.
    m_manager.OnResultsMusicStopped();
    ASSERT_EQ(m_recorder->sent.size(), 1u);
    EXPECT_EQ(Text(m_recorder->sent[0], "Impression Type"), "Brand Results Music");
    EXPECT_EQ(Text(m_recorder->sent[0], "Impression Seconds"), "2.50");
    EXPECT_EQ(Text(m_recorder->sent[0], "Placement"), "Audio");
}

TEST_F(RunningCampaignTest, ThePopupFollowsItsSpacing)
{
    Engine::GameObject& ui = Engine::GameObject::Create("UI");
    Engine::GameObject& popupNode = CampaignViews::BuildPopup(ui);
    m_manager.campaign_upsell = Engine::Handle<QuendlePointsPopup>(popupNode.GetComponent<QuendlePointsPopup>());
    Engine::GameObject& screen = Engine::GameObject::Create("GameOver");
    // Each row holds a campaign's spacing settings and the numbers of the games, out of 40, after
    // which the popup appears. A spacing of -1 never shows it and 0 shows it after every game.
    const struct {
        const char* name;
        std::int32_t spacing;
        float multiplier;
        std::int32_t maximum;
        bool once;
        // In the growing row the gaps are 3, 5, 8, 10 and 10: 2 x 1.5 = 3, 3 x 1.5 = 4.5 taken as
        // 5, 5 x 1.5 = 7.5 taken as 8, and 8 x 1.5 = 12 held at the maximum of 10. Counted from
        // game 1 this gives 4, 9, 17, 27 and 37.
        std::vector<int> shownAfter;
    } cases[] = {
        {"growing", 2, 1.5f, 10, false, {1, 4, 9, 17, 27, 37}},
        {"never", -1, 1.0f, 10, false, {}},
        {"every game", 0, 1.0f, 10, false, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20,
                                            21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40}},
        {"once", 2, 1.5f, 10, true, {1}},
    };
    for (const auto& c : cases) {
        auto campaign = Definition();
        campaign->num_games_between_campaign_upsell = c.spacing;
        campaign->num_games_between_campaign_upsell_multiplier = c.multiplier;
        campaign->num_games_between_campaign_upsell_max = c.maximum;
        campaign->only_show_campaign_upsell_once = c.once;
        // Takes the previous row's campaign away, so each row counts anew and can show its popup
        // after game 1.
        m_manager.SetBrandCampaign(nullptr);
        Activate(campaign);
        std::vector<int> shown;
        for (int game = 1; game <= 40; ++game) {
            // One entry event stands for one finished game, while the upsell events are occasions
            // within it. If occasions were counted instead of games, the second raise would use up
            // the spacing twice as fast and shift the expected numbers.
            GameOverScreen::OnGameOverScreenEntryEvent().Raise(screen);
            GameOverScreen::OnUpsellAvailableEvent().Raise();
            GameOverScreen::OnUpsellAvailableEvent().Raise(); // a second occasion in the same loop
            if (popupNode.activeSelf()) {
                shown.push_back(game);
                // Closed by the test, so a popup found active in the next round was opened in that
                // round.
                popupNode.SetActive(false);
            }
        }
        EXPECT_EQ(shown, c.shownAfter) << c.name;
    }
}

TEST_F(RunningCampaignTest, ThePopupShowsTheCampaignsTextsAndAWordAndReportsItself)
{
    Engine::GameObject& ui = Engine::GameObject::Create("UI");
    Engine::GameObject& popupNode = CampaignViews::BuildPopup(ui);
    auto& popup = *popupNode.GetComponent<QuendlePointsPopup>();
    m_manager.campaign_upsell = Engine::Handle<QuendlePointsPopup>(&popup);
    Activate(Definition());
    // Calls the manager directly, so neither the game-over events nor the spacing takes part.
    m_manager.LaunchCampaignUpsell();
    ASSERT_TRUE(popupNode.activeSelf());
    EXPECT_EQ(popup.title.Get()->text(), "Lumen words");
    // Three words are active and one is shown in the tiles, so {0} becomes 2.
    EXPECT_EQ(popup.word_subtext.front().Get()->text(), "and 2 more");
    std::string word;
    // The word is spread over the nodes Letter01 to Letter04. The test does not fix which active
    // word is picked; the joined letters just have to form one of them.
    for (int k = 1; k <= 4; ++k)
        word += popupNode.Find("ClueHolder/LetterHolder/Letter0" + std::to_string(k) + "/Text")
                    ->GetComponent<Engine::Text>()
                    ->text();
    const auto& words = *m_manager.campaign_words;
    EXPECT_NE(std::find(words.begin(), words.end(), word), words.end()) << word;
    EXPECT_FALSE(popup.quendlepoints_logo.Get()->activeSelf());
    // No large image: the image is hidden and the points picture left as it was.
    EXPECT_FALSE(popup.large_image.Get()->gameObject().activeSelf());
    EXPECT_EQ(Impressions(), (std::vector<std::string>{"Large Logo", "Image URL"}));
    // Index 1 is the "Image URL" event, which carries "0" when the popup is shown. Pressing the
    // image sends a further event with "1".
    EXPECT_EQ(Text(m_recorder->sent[1], "Converted"), "0");

    Engine::UrlOpener::SetHeadless(true);
    // The result is dropped on purpose: it empties what was recorded earlier, so the next call
    // returns just the address opened by the press.
    Engine::UrlOpener::TakeRecorded();
    m_manager.OnUpsellImagePressed();
    EXPECT_EQ(Text(m_recorder->sent.back(), "Converted"), "1");
    EXPECT_EQ(Engine::UrlOpener::TakeRecorded(), (std::vector<std::string>{"https://services.corvane.example/tea"}));
}

TEST_F(RunningCampaignTest, OnlyAVerifiedBundleFromTheConfigurationInstallsACampaign)
{
    const std::string text = R"({"format":"zindle-campaign","format_version":1,"campaign":{"analytics_campaign_id":"c1",)"
                             R"("campaign_words":["TEAS"]}})";
    const std::vector<std::uint8_t> bytes(text.begin(), text.end());
    const std::string digest = Corvane::WWWDownloader::Sha256Hex(bytes);
    // Builds a configuration answer with or without the campaign resource. The separating comma
    // belongs to the campaign's string, so the list stays valid JSON either way, with Settings
    // last.
    const auto answer = [&](bool withCampaign) {
        const std::string campaign =
            R"({"resource_name":"BrandCampaign","resource_version":"3","key_values":{"bundle_size":")" +
            std::to_string(bytes.size()) + R"(","bundle_sha256":")" + digest +
            R"("},"payload":{"guid":"g","id":1,"url":"http://127.0.0.1/payloads/c.json","hash":"h","alias":"c","crc":1,"version":1}},)";
        return Core::JSON::Deserialise(R"({"resources":[)" + (withCampaign ? campaign : std::string()) +
                                       R"({"resource_name":"Settings","resource_version":"1"}]})");
    };
    Corvane::RemoteConfigService service;
    // Finishes a download without an error, attaches it to the resource and lets the manager read
    // the service again. An answer holding BrandCampaign must have been applied before, because
    // the resource is used without a null check.
    const auto deliver = [&](std::vector<std::uint8_t> payload) {
        auto download = std::make_shared<Corvane::PayloadDownload>("http://127.0.0.1/payloads/c.json");
        download->Finish(std::nullopt, std::move(payload));
        service.GetResource("BrandCampaign")->SetPayload(download);
        m_manager.SetCampaignDataFromRemoteConfig(&service);
    };
    ASSERT_TRUE(service.ApplyAnswer(*answer(true).AsObject()));

    // Not downloaded yet: nothing.
    m_manager.SetCampaignDataFromRemoteConfig(&service);
    EXPECT_EQ(m_manager.CampaignData(), nullptr);
    std::vector<std::uint8_t> tampered = bytes;
    // The fifth byte from the end is the S of TEAS. TEAX keeps the JSON valid and the length
    // equal, so only the digest can tell the two apart.
    tampered[tampered.size() - 5] = 'X';
    deliver(tampered);
    EXPECT_EQ(m_manager.CampaignData(), nullptr);
    // The refusal shows only on the captured console. The 3 in the message is the resource_version
    // from the answer.
    const std::vector<std::string> lines = m_console.Texts();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
        return line.find("the campaign 3 was refused (the bundle's SHA-256 differs") != std::string::npos;
    }));
    MainMenuScreen::OnMainMenuEnter().Raise();
    EXPECT_FALSE(m_manager.IsActive());

    // The same resource gets a new download with the right bytes; the earlier refusal does not
    // stop it from being installed.
    deliver(bytes);
    ASSERT_NE(m_manager.CampaignData(), nullptr);
    EXPECT_EQ(m_manager.CampaignData()->analytics_campaign_id, "c1");
    // A configuration without the resource takes the campaign away.
    ASSERT_TRUE(service.ApplyAnswer(*answer(false).AsObject()));
    m_manager.SetCampaignDataFromRemoteConfig(&service);
    EXPECT_EQ(m_manager.CampaignData(), nullptr);
}

// The results banner on a results screen of the real template's shape.
class ResultsBannerTest : public RunningCampaignTest {
protected:
    ResultsBannerTest()
    {
        // The banner's nodes are built and the manager is handed over before the step, so that
        // frame finds both in place.
        CampaignViews::BuildBanner(m_screen);
        m_banner.brand_campaign_manager = Engine::Handle<BrandCampaignManager>(&m_manager);
        m_runtime.Step();
    }

    void Enter() { GameOverScreen::OnGameOverScreenEntryEvent().Raise(m_screen); }
    void Run(double seconds)
    {
        // Time passes in frames of 0.05 s, not in one jump. The 1e-9 margin absorbs rounding in t:
        // for Run(1.45) the sum after 29 frames may lie just under 1.45 and would otherwise cause
        // a thirtieth.
        for (double t = 0.0; t < seconds - 1e-9; t += 0.05) {
            m_clock->Advance(0.05);
            m_runtime.Step();
        }
    }
    // Looks the node up on each call and dereferences it unchecked, so it must not be used once
    // the screen is destroyed.
    Engine::GameObject& Banner() { return *m_screen.Find("QuendlePointsBanner"); }
    // Takes the parents into account: a node inside a hidden banner or group counts as not shown
    // even when its own flag is on.
    bool Shows(const char* path) { return Banner().Find(path)->ActiveInHierarchy(); }
    std::string TextAt(const char* path) { return Banner().Find(path)->GetComponent<Engine::Text>()->text(); }

    Engine::GameObject& m_screen = Engine::GameObject::Create("GameOver");
    ResultsBannerManager& m_banner =
        Engine::GameObject::Create("ResultsBanner").AddComponent<ResultsBannerManager>();
};

TEST_F(ResultsBannerTest, ARoundWithoutSponsoredWordsShowsNoBannerAndSendsNothing)
{
    Activate(Definition());
    m_manager.OnGameStart();
    m_manager.OnWordSpelled("ROAD");
    Enter();
    // Eight seconds cover both the delay and the display time measured in the next test, so the
    // empty recorder speaks for a banner's whole run.
    Run(8.0);
    EXPECT_FALSE(Banner().activeSelf());
    EXPECT_TRUE(m_recorder->sent.empty());
}

TEST_F(ResultsBannerTest, TheBannerShowsAfterTheDelayWithItsLinkAndLeavesAfterItsLength)
{
    auto campaign = Definition();
    Activate(campaign);
    m_manager.OnGameStart();
    m_manager.OnWordSpelled("TEAS");
    m_manager.OnWordSpelled("MINT");
    // Drops the two word events, so the list after Enter holds only what the results screen
    // causes. The link's event goes out on entry, before the banner is visible.
    m_recorder->sent.clear();
    Enter();
    EXPECT_EQ(Impressions(), (std::vector<std::string>{"Results Banner URL"}));
    // Brackets the delay: the banner is hidden at 1.45 s and shown at 1.55 s.
    Run(1.45);
    EXPECT_FALSE(Banner().activeSelf());
    Run(0.1);
    ASSERT_TRUE(Banner().activeSelf());
    EXPECT_TRUE(Shows("CongratulationsPlusLink"));
    EXPECT_FALSE(Shows("CongratulationsText"));
    EXPECT_EQ(TextAt("CongratulationsPlusLink"), "Brewed by Lumen");
    EXPECT_EQ(TextAt("CongratulationsPlusLink/SubText"), "Lumen words: 2");
    EXPECT_EQ(TextAt("CongratulationsPlusLink/InfoText"), "A gift");
    // No display text: the link itself.
    EXPECT_EQ(TextAt("CongratulationsPlusLink/ProductLink/LinkText"), "https://services.corvane.example/tea");
    // No art: no logo, no logo event.
    EXPECT_FALSE(Shows("ProductLogo"));
    for (const char* hidden : {"LayoutBox/QPText", "LayoutBox/QPBonusText", "ErrorText"})
        EXPECT_FALSE(Shows(hidden)) << hidden;
    const Engine::Animator* animator = Banner().GetComponent<Engine::Animator>();
    // Counting on from 1.55 s, the banner is still in place at 6.45 s and leaving by 6.65 s. The
    // out animation may have ended by then, so the gone state is accepted too.
    Run(4.9);
    EXPECT_FALSE(animator->IsInState("ui_lootsie_banner_out"));
    Run(0.2);
    EXPECT_TRUE(animator->IsInState("ui_lootsie_banner_out") || animator->IsInState("ui_lootsie_banner_gone"));

    // The banner's link opens the campaign's link.
    Engine::UrlOpener::SetHeadless(true);
    Engine::UrlOpener::TakeRecorded();
    Banner().Find("CongratulationsPlusLink/ProductLink")->GetComponent<Engine::Button>()->InvokeClick();
    EXPECT_EQ(Engine::UrlOpener::TakeRecorded(), (std::vector<std::string>{"https://services.corvane.example/tea"}));
}

TEST_F(ResultsBannerTest, WithoutALinkTheTitleAndCountShowBesideTheLogo)
{
    auto campaign = Definition();
    // Without an address the title and count move from CongratulationsPlusLink to
    // CongratulationsText, and the logo's event is the only one sent on entry.
    campaign->results_banner_url.clear();
    campaign->results_banner_image = "logo";
    // The art is stored under the same name that results_banner_image holds, which ties the logo
    // to its bytes.
    campaign->art = {{campaign->results_banner_image, {'<', 's', 'v', 'g', '/', '>'}}};
    campaign->results_banner_background_colour = Engine::Colour{0.1f, 0.5f, 0.3f, 1.0f};
    Activate(campaign);
    m_manager.OnGameStart();
    m_manager.OnWordSpelled("LEAF");
    m_recorder->sent.clear();
    Enter();
    ASSERT_EQ(m_recorder->sent.size(), 1u);
    EXPECT_EQ(Text(m_recorder->sent[0], "Impression Type"), "Results Banner Logo");
    EXPECT_EQ(Text(m_recorder->sent[0], "Converted"), "null");
    EXPECT_EQ(Text(m_recorder->sent[0], "Placement"), "Bottom Left");
    Run(1.6);
    EXPECT_TRUE(Shows("CongratulationsText"));
    EXPECT_FALSE(Shows("CongratulationsPlusLink"));
    EXPECT_EQ(TextAt("CongratulationsText/SubText"), "Lumen words: 1");
    EXPECT_TRUE(Shows("ProductLogo/Image"));
    // A copy of the sprite's name, so it can still be looked up after the campaign is removed
    // below.
    const std::string sprite = Banner().Find("ProductLogo/Image")->GetComponent<Engine::Image>()->sprite();
    EXPECT_EQ(sprite, m_manager.ArtSprite("logo"));
    EXPECT_NEAR(Banner().Find("Backing")->GetComponent<Engine::Image>()->colour().g, 0.5f, 1e-6f);
    // The art is there for the renderer while the campaign is installed, and gone after.
    ASSERT_NE(Engine::RuntimeArt::Find(sprite), nullptr);
    EXPECT_EQ(Engine::RuntimeArt::Find(sprite)->bytes, campaign->art.front().second);
    m_manager.SetBrandCampaign(nullptr);
    EXPECT_EQ(Engine::RuntimeArt::Find(sprite), nullptr);
}

TEST_F(ResultsBannerTest, AResultsScreenGoneBeforeTheBannerShowsEndsTheTask)
{
    Activate(Definition());
    m_manager.OnGameStart();
    m_manager.OnWordSpelled("TEAS");
    Enter();
    // The screen dies within the delay, so the pending banner task has to end without it. m_screen
    // and Banner() must not be used from here on.
    Engine::DestroyImmediate(m_screen);
    Run(8.0);
    EXPECT_TRUE(m_banner.game_over_screen.Get() == nullptr);
}

} // namespace
} // namespace Quendle::BrandCampaign
