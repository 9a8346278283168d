// A returning player's tour, through the pointer and the back key on virtual time with the
// real scene drawn offscreen: the main menu, the statistics in every view and back, the
// achievements in both tabs and back, over a profile prepared in the save store.

#include "engine/assets/Resources.h"
#include "engine/core/GameObject.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/Pointer.h"
#include "engine/ui/Text.h"
#include "engine/anim/Animator.h"
#include "game/achievements/AchievementsManager.h"
#include "game/stats/StatsStore.h"
#include "online/profile/ProfileManager.h"
#include "storage/KeyValueStorage.h"
#include "tests/ui/UiTestScene.h"
#include "text/data/StringTableData.h"
#include "text/localisation/LocalisationManager.h"
#include "ui/flow/BackKey.h"
#include "ui/flow/GameScene.h"
#include "ui/flow/JourneyPlayer.h"
#include "ui/screens/AchievementsScreen.h"
#include "ui/screens/AchievementsScreenItem.h"
#include "ui/screens/MainMenuScreen.h"
#include "ui/screens/StatisticsScreen.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

using Quendle::Core::Storage::KeyValueStorage;
using Quendle::Core::Storage::Value;
using Unlock = AchievementState::UnlockState;

// Fixture that steps the scene itself: the clock and runtime come from UiScene, RunUntil moves
// both on, and the other helpers find nodes, tap them or read what a screen shows. Nodes are
// looked up afresh by path from the "UI" object, so the helpers hold no pointers into the scene.
class StatisticsAchievementsTour : public ZindleTesting::UiScene {
protected:
    void SetUp() override
    {
        UiScene::SetUp();
        Engine::Resources::SetRoot(ZINDLE_SOURCE_DIR "/assets");
        Engine::Resources::SetGeneratedRoot(ZINDLE_GENERATED_ASSETS_DIR);
        // The string tables and the localisation manager each keep their own device language. Both
        // are fixed to English, because the test compares whole texts such as "Games played" and
        // must not depend on the machine it runs on.
        Data::StringTableData::DeviceLanguage::SetOverride(Data::StringTableData::DeviceLanguage{"en", "en_US", 10});
        Quendle::Localisation::LocalisationManager::DeviceLanguage::SetOverride(
            Quendle::Localisation::LocalisationManager::DeviceLanguage{"en", "en_US", 10});
        // The pointer is shared by the whole process, so it is reset here and again in TearDown to
        // keep a press from reaching another test.
        Engine::Pointer::Reset();
        std::string error;
        m_renderer = Engine::Renderer::CreateOffscreen(540, 960, error);
        ASSERT_NE(m_renderer, nullptr) << error;
        // The store is filled before the test body builds the scene, so the game starts with this
        // profile.
        PrepareProfile();
    }
    void TearDown() override
    {
        // Released by hand, since the member would otherwise live until the fixture's destructor,
        // after UiScene::TearDown has run.
        m_renderer.reset();
        Engine::Pointer::Reset();
        // The overrides are static and would otherwise stay in force for later tests in the same
        // process.
        Data::StringTableData::DeviceLanguage::SetOverride(std::nullopt);
        Quendle::Localisation::LocalisationManager::DeviceLanguage::SetOverride(std::nullopt);
        UiScene::TearDown();
    }

    // A player with twelve games behind them: lifetime figures, a last game without speed
    // bonus and a best game without solve times, and achievement states in every stage.
    static void PrepareProfile()
    {
        // Has to be the version the game expects: with another one the start-up resets the profile
        // and goes to a game, and the wait for MainMenuIdle fails.
        KeyValueStorage::SetValue(ProfileManager::ProfileKeyID_Version, Value(std::int32_t{2}));
        KeyValueStorage::SetValue(ProfileManager::ProfileKeyID_NUFComplete, Value(true));
        StatsStore::WriteInt("st:game_count", 12);
        StatsStore::WriteInt("st:high_score", 31);
        // 3725 s is 3600 + 120 + 5, shown as "1h 2m 5s".
        StatsStore::WriteFloat("st:play_time", 3725.0f);
        StatsStore::WriteInt("st:total_words_made_count", 2345);
        StatsStore::WriteInt("st:best_speed_bonus_combo", 4);
        StatsStore::WriteFloat("st:average_score", 12.5f);
        // The slots hold 10, 11, 12, 13 and 14; their sum of 60 over 5 gives 12. The plain average
        // above is 12.5, so the two average rows cannot be mistaken for each other.
        for (int slot = 0; slot < 5; ++slot)
            StatsStore::WriteInt("st:rolling_average_score_" + std::to_string(slot), 10 + slot);

        // The "lg:" keys describe the last game. The bonus keys are left out, not written as zero.
        StatsStore::WriteInt("lg:total_score", 17);
        StatsStore::WriteInt("lg:words_made_count", 5);
        StatsStore::WriteFloat("lg:play_time", 61.0f);
        StatsStore::WriteFloat("lg:average_solve_time", 2.5f);
        StatsStore::WriteFloat("lg:fastest_solve_time", 1.25f);
        StatsStore::WriteText("lg:fastest_solve_word", "CASA");
        StatsStore::WriteFloat("lg:slowest_solve_time", 7.0f);
        StatsStore::WriteText("lg:slowest_solve_word", "WORD");
        // Five words fill one line of four and start a second, so the list row is tested with a
        // partly used line.
        StatsStore::WriteList("lg:words_made_list", {"CASA", "WORD", "LEAD", "PLAY", "SOME"});

        // The "bg:" keys describe the best game. They carry the bonus figures that the last game
        // lacks, and no solve times or word list, so the two views must show different rows.
        StatsStore::WriteInt("bg:total_score", 31);
        StatsStore::WriteInt("bg:words_made_count", 9);
        StatsStore::WriteInt("bg:bonus_points", 6);
        StatsStore::WriteInt("bg:highest_speed_bonus", 3);
        // 95.5 s is expected as "1m 35s": the half second is dropped, not rounded up.
        StatsStore::WriteFloat("bg:play_time", 95.5f);

        // The "newly" states are there to be seen and then ended by the visit to the achievements.
        // total_words_3 is left out on purpose of this table's checks: with no stored state, its
        // completion has to come from the word count.
        const std::map<std::string, Unlock> states = {
            {"words_in_game_1", Unlock::Complete},          {"words_in_game_2", Unlock::NewlyUnlocked},
            {"total_words_1", Unlock::Complete},            {"total_words_2", Unlock::NewlyComplete},
            {"secret_edgy", Unlock::Unlocked},              {"secret_weather", Unlock::NewlyUnlocked},
            {"initial_letters", Unlock::Unlocked},
        };
        // The state is stored as its number under a key built from the id, for example
        // "a:words_in_game_1_u".
        for (const auto& [id, state] : states)
            KeyValueStorage::SetValue("a:" + id + "_u", Value(static_cast<std::int32_t>(state)));
        KeyValueStorage::Flush();
    }

    // Steps frames until done() holds and tells whether it did. The limit counts frames, 1800 by
    // default. The condition is tested before each frame, so one that already holds costs no time,
    // and once more at the end, so the effect of the last frame still counts.
    template <typename Done>
    bool RunUntil(Done done, int limit = 60 * 30)
    {
        for (int i = 0; i < limit; ++i) {
            if (done())
                return true;
            // The clock moves first, so that the step runs at the new time.
            m_clock->Advance(c_frame);
            m_runtime.Step();
        }
        return done();
    }
    void Frames(int count)
    {
        // The condition never holds, so exactly count frames run; the result has no meaning here.
        RunUntil([] { return false; }, count);
    }

    // Gives an empty string while there is no "UI" object or it has no Animator, so ReachState can
    // poll it without a check of its own.
    std::string WindowState() const
    {
        const Engine::GameObject* ui = Engine::GameObject::FindObjectByName("UI");
        const auto* graph = ui != nullptr ? ui->GetComponent<Engine::Animator>() : nullptr;
        return graph != nullptr ? std::string(graph->CurrentState()) : std::string();
    }
    bool ReachState(const std::string& state) { return RunUntil([&] { return WindowState() == state; }); }

    // Null when the UI or the path is missing. Inactive nodes are found too, so a result does not
    // mean that the node is visible; the tests ask activeSelf() for that.
    Engine::GameObject* Node(const std::string& path) const
    {
        Engine::GameObject* ui = Engine::GameObject::FindObjectByName("UI");
        return ui != nullptr ? ui->Find(path) : nullptr;
    }
    // A tap as the player makes it: press and release over the node's centre.
    void Tap(const std::string& path)
    {
        // The press goes to where the node is at this moment, and unlike SceneDriver::Tap nothing
        // waits for the input shield. The caller must let a window change or a moving strip settle
        // first, which is what the Frames calls before the taps are for.
        Engine::GameObject* node = Node(path);
        // A failed assertion leaves only this helper; the test body runs on and stops at its next
        // fatal check.
        ASSERT_NE(node, nullptr) << path;
        Engine::Pointer::Press(JourneyPlayer::CentreOf(*node));
        // The pointer stays down for two frames so that the scene sees the press before the
        // release; two more frames let the release take effect.
        Frames(2);
        Engine::Pointer::Release();
        Frames(2);
    }
    static std::string TextAt(const Engine::GameObject& node, const std::string& path)
    {
        const Engine::GameObject* found = node.Find(path);
        const Engine::Text* text = found != nullptr ? found->GetComponent<Engine::Text>() : nullptr;
        return text != nullptr ? text->text() : std::string("<none>");
    }

    // The rows of a list: label text -> value text ("[list]" for a list row).
    std::vector<std::pair<std::string, std::string>> StatisticsRows() const
    {
        std::vector<std::pair<std::string, std::string>> rows;
        const Engine::GameObject* content = Node("Menu/Statistics/ScrollRect/Content");
        // Rows come in child order, which the test relies on when it picks them by index. A
        // missing content node gives an empty list.
        for (std::size_t i = 0; content != nullptr && i < content->ChildCount(); ++i) {
            const Engine::GameObject& row = content->Child(i);
            // A LabelHolder child is what tells a list row from a plain one. Its words are not
            // collected here; the test reads them from the row itself.
            if (row.Find("LabelHolder") != nullptr)
                rows.emplace_back(TextAt(row, "LabelHolder/Label"), "[list]");
            else
                rows.emplace_back(TextAt(row, "Label"), TextAt(row, "Value"));
        }
        return rows;
    }
    // Finds a row by achievement id. Null can mean that the achievement is not listed or that the
    // whole list is missing, so the test pairs each expected null with another row that must be
    // found on the same tab.
    const Engine::GameObject* AchievementRow(const std::string& id) const
    {
        const Engine::GameObject* content = Node("Menu/Achievements/ScrollRect/Content");
        for (std::size_t i = 0; content != nullptr && i < content->ChildCount(); ++i) {
            const auto* item = content->Child(i).GetComponent<AchievementsScreenItem>();
            // Children without the component or without a state are passed over before the state
            // is followed to its data.
            if (item != nullptr && item->achievement_state != nullptr &&
                item->achievement_state->achievement_data->id == id)
                return &content->Child(i);
        }
        return nullptr;
    }
    // The colour drawn in the bottom-left corner of the screen.
    Engine::PixelImage::Rgba Corner()
    {
        // Stepping frames with RunUntil makes no draw call of its own, so the picture is drawn
        // here before it is read.
        m_renderer->DrawFrame();
        const auto frame = m_renderer->ReadOutput(3);
        // The output is 540 by 960, so (4, 950) lies close to the left and bottom edges. If
        // nothing could be read, a default pixel is returned for the colour check to judge.
        return frame ? frame->At(4, 950) : Engine::PixelImage::Rgba{};
    }
    static bool Near(Engine::PixelImage::Rgba pixel, int r, int g, int b)
    {
        // Each channel may be off by up to 8, so an expected 116 accepts 108 to 124. Alpha is not
        // compared.
        return std::abs(pixel.r - r) <= 8 && std::abs(pixel.g - g) <= 8 && std::abs(pixel.b - b) <= 8;
    }
    static bool Selected(const Engine::GameObject* tab)
    {
        // Both signs are needed: the animator shows the tab as on, and its button no longer takes
        // a press. A missing tab counts as not selected.
        return tab != nullptr && tab->GetComponent<Engine::Animator>()->GetBool("on") &&
               !tab->GetComponent<Engine::Button>()->interactable();
    }

    std::unique_ptr<Engine::Renderer> m_renderer;
};

using Rows = std::vector<std::pair<std::string, std::string>>;

// One continuous tour whose steps build on each other: the view chosen in the statistics, the
// raised menu strip and the stored states all carry over to later checks, so steps cannot be moved
// freely.
TEST_F(StatisticsAchievementsTour, MainMenuToEveryStatisticsViewAndBothAchievementTabs)
{
    m_runtime.LoadScene([] { GameScene::Build(); });
    ASSERT_TRUE(ReachState("MainMenuIdle")) << WindowState();
    Frames(20);

    // The statistics open on the lifetime figures.
    Tap("Menu/MainMenu/MenuStrip/Holder/MoreButton");
    // Gives the strip time to rise, as the next tap aims at the button's position at that moment.
    Frames(20);
    Tap("Menu/MainMenu/MenuStrip/Holder/LayoutGroup/StatisticsButton");
    ASSERT_TRUE(ReachState("StatisticsIdle")) << WindowState();
    Frames(30);
    EXPECT_TRUE(Near(Corner(), 116, 168, 19)) << "the statistics' green";
    EXPECT_FALSE(Node("Menu/MainMenu")->activeSelf());
    EXPECT_TRUE(Selected(Node("Menu/Statistics/Header/ButtonHolder/OverallButton")));
    EXPECT_FALSE(Node("Menu/Statistics/Header/ButtonHolder/WatchButton")->activeSelf()) << "no watch games";
    const Rows overall = StatisticsRows();
    // Fatal, because the checks below index into the rows up to 7.
    ASSERT_EQ(overall.size(), 8u);
    EXPECT_EQ(overall[0], (std::pair<std::string, std::string>{"Games played", "12"}));
    EXPECT_EQ(overall[1], (std::pair<std::string, std::string>{"Total play time", "1h 2m 5s"}));
    EXPECT_EQ(overall[2].second, "2,345");
    EXPECT_EQ(overall[4].second, "12.5");
    EXPECT_EQ(overall[5].second, "12") << "the mean of 10 to 14";
    EXPECT_EQ(overall[7].first, "Dictionary completed");
    // Only the start is compared, since the size of the dictionary follows the word data; rfind
    // with position 0 matches at the very beginning or not at all.
    EXPECT_EQ(overall[7].second.rfind("0.00% (0 of ", 0), 0u) << overall[7].second;

    // The last game: no speed bonus, so no bonus rows; solve times; the words in two lines.
    Tap("Menu/Statistics/Header/ButtonHolder/LastGameButton");
    // Changing the view stays within the same window state, so there is no state to wait for, only
    // a few frames.
    Frames(5);
    EXPECT_TRUE(Selected(Node("Menu/Statistics/Header/ButtonHolder/LastGameButton")));
    EXPECT_FALSE(Selected(Node("Menu/Statistics/Header/ButtonHolder/OverallButton")));
    const Rows last = StatisticsRows();
    // 61 s reads "1m 1s", and solve times lose their trailing zeros: 7.0 becomes "7s" while 1.25
    // keeps both decimals.
    const Rows expectedLast = {{"Score", "17"},
                               {"Words made", "5"},
                               {"Play time", "1m 1s"},
                               {"Average time per word", "2.5s"},
                               {"Fastest word", "1.25s (CASA)"},
                               {"Slowest word", "7s (WORD)"},
                               {"Words", "[list]"}};
    EXPECT_EQ(last, expectedLast);
    const Engine::GameObject& words = Node("Menu/Statistics/ScrollRect/Content")->Child(6);
    EXPECT_EQ(TextAt(words, "ValueLine0/Value3"), "PLAY");
    EXPECT_EQ(TextAt(words, "ValueLine1/Value0"), "SOME");
    // An unused cell in a started line is there but inactive, while a line without words does not
    // exist at all.
    EXPECT_FALSE(words.Find("ValueLine1/Value1")->activeSelf());
    EXPECT_EQ(words.Find("ValueLine2"), nullptr);
    EXPECT_FLOAT_EQ(words.GetComponent<Engine::LayoutElement>()->preferredHeight(), 160.0f);

    // The best game: speed bonus rows, no solve times (the record has none), no lists.
    Tap("Menu/Statistics/Header/ButtonHolder/BestGameButton");
    Frames(5);
    const Rows best = StatisticsRows();
    const Rows expectedBest = {{"Score", "31"},
                               {"Words made", "9"},
                               {"Speed bonus points", "6"},
                               {"Best speed bonus", "3"},
                               {"Play time", "1m 35s"}};
    EXPECT_EQ(best, expectedBest);

    // Back with the back key; the view chosen is kept for the next visit.
    Quendle::UI::BackKey::Press();
    ASSERT_TRUE(ReachState("MainMenuIdle")) << WindowState();
    EXPECT_FALSE(Node("Menu/Statistics")->activeSelf());
    EXPECT_EQ(Node("Menu/Statistics/ScrollRect/Content")->ChildCount(), 0u) << "rows go with the screen";
    EXPECT_TRUE(Near(Corner(), 200, 66, 53)) << "the main menu's red";
    // This pointer stays usable after the screen has closed, because closing only deactivates the
    // node.
    auto* statistics = Node("Menu/Statistics")->GetComponent<StatisticsScreen>();
    EXPECT_EQ(statistics->current_filter, StatisticsScreen::StatsFilter::BestGame) << "kept for the next visit";
    // Other screens choose the view through the flow controller.
    Node("Menu/MainMenu")->GetComponent<MainMenuScreen>()->SetStatisticsFilter_LastGame();
    EXPECT_EQ(statistics->current_filter, StatisticsScreen::StatsFilter::LastGame);
    // Choosing the view fills the list at once, even though the statistics window is closed.
    EXPECT_EQ(Node("Menu/Statistics/ScrollRect/Content")->ChildCount(), 7u) << "the last game's rows";
    // The rows were built without the window being entered, so the exit is called by hand to clear
    // them before the tour goes on.
    statistics->OnScreenExit();
    Frames(10);

    // The achievements open on the normal tab.
    Tap("Menu/MainMenu/MenuStrip/Holder/LayoutGroup/AchievementsButton");
    // The More button was not needed this time: the strip is still raised from the visit to the
    // statistics.
    ASSERT_TRUE(ReachState("AchievementsIdle")) << WindowState();
    Frames(30);
    EXPECT_TRUE(Near(Corner(), 209, 146, 35)) << "the achievements' yellow";
    EXPECT_TRUE(Selected(Node("Menu/Achievements/Header/NormalButton")));
    // A completed lower tier gives way to the next: the streak shows tier 2, new.
    EXPECT_EQ(AchievementRow("words_in_game_1"), nullptr);
    const Engine::GameObject* streak = AchievementRow("words_in_game_2");
    ASSERT_NE(streak, nullptr);
    EXPECT_TRUE(streak->Find("NewBadge")->activeSelf());
    EXPECT_EQ(TextAt(*streak, "Title"), "Word Streak 2");
    // The first star is lit for the finished tier, the second is still unlit for the tier in
    // progress.
    EXPECT_TRUE(streak->Find("stars/star1/on")->activeSelf());
    EXPECT_FALSE(streak->Find("stars/star2/on")->activeSelf());
    // The whole star is switched off here, not just its lit part.
    EXPECT_FALSE(streak->Find("stars/star4")->activeSelf());
    // 2,345 words made completes every tier of the word count: the top one is listed, done,
    // its values gone and its bar on the completed green.
    EXPECT_EQ(AchievementRow("total_words_2"), nullptr);
    // The profile holds no state for this tier, so being complete must follow from the 2,345
    // words.
    const Engine::GameObject* words3 = AchievementRow("total_words_3");
    ASSERT_NE(words3, nullptr);
    EXPECT_TRUE(words3->Find("CompleteHolder")->activeSelf());
    EXPECT_EQ(TextAt(*words3, "ValueHolder/Value1"), "");
    EXPECT_EQ(TextAt(*words3, "ValueHolder/Value2"), "");
    EXPECT_EQ(words3->Find("Bar/bkg")->GetComponent<Engine::Image>()->colour(),
              (Engine::Colour{157.0f / 255.0f, 214.0f / 255.0f, 61.0f / 255.0f, 1.0f}));
    EXPECT_TRUE(words3->Find("stars/star3/on")->activeSelf());
    EXPECT_TRUE(AchievementRow("initial_letters") != nullptr);

    // The secret tab: the cheeky collection stays hidden until complete; another shows
    // its words unfound.
    Tap("Menu/Achievements/Header/SecretButton");
    Frames(5);
    EXPECT_TRUE(Selected(Node("Menu/Achievements/Header/SecretButton")));
    // The label of the tab not chosen is dimmed through its alpha.
    EXPECT_FLOAT_EQ(Node("Menu/Achievements/Header/NormalButton/TextNormal")->GetComponent<Engine::Text>()->colour().a,
                    0.3f);
    // Its stored state is Unlocked, so it is missing because it is kept hidden, not because it is
    // locked.
    EXPECT_EQ(AchievementRow("secret_edgy"), nullptr);
    const Engine::GameObject* weather = AchievementRow("secret_weather");
    ASSERT_NE(weather, nullptr);
    EXPECT_EQ(TextAt(*weather, "Lines/ValueLine0/Value0"), "????");

    // Back with the back button: the new states end and are on disk.
    Tap("Menu/Achievements/BackButton");
    ASSERT_TRUE(ReachState("MainMenuIdle")) << WindowState();
    EXPECT_FALSE(Node("Menu/Achievements")->activeSelf());
    // Dropping the instance makes the reads below load the store again, so they see what was saved
    // and not values still in memory.
    KeyValueStorage::DisposeInstance();
    // The default of -1 keeps a missing key from reading as Unlocked. The stored state was
    // NewlyUnlocked before the visit.
    EXPECT_EQ(static_cast<std::int32_t>(KeyValueStorage::GetValue("a:words_in_game_2_u", Value(std::int32_t{-1}))),
              static_cast<std::int32_t>(Unlock::Unlocked));
    EXPECT_EQ(static_cast<std::int32_t>(KeyValueStorage::GetValue("a:total_words_2_u", Value(std::int32_t{-1}))),
              static_cast<std::int32_t>(Unlock::Complete));
    // Nothing was stored under this key at the start, so the entry itself was written during the
    // tour.
    EXPECT_EQ(static_cast<std::int32_t>(KeyValueStorage::GetValue("a:total_words_3_u", Value(std::int32_t{-1}))),
              static_cast<std::int32_t>(Unlock::Complete));
}

} // namespace
