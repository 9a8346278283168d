/*
 * Tests which prompt is due after a game over and what showing it does to the UI. The fixture
 * builds a small UI tree whose animator only records triggers, then each test sets the inputs the
 * decision depends on: connectivity, play time, stored values, the backend user and remote
 * settings. The outcome is read back from the ShouldShow methods, from the triggers left set on
 * the animator and from the background's target colour. Play time is assigned directly, so hours
 * of play need no stepped frames.
 */
#include "core/platform/NetworkState.h"
#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "game/settings/RemoteConfigSettings.h"
#include "game/stats/OverallStatsTracker.h"
#include "online/leaderboards/BackendUser.h"
#include "storage/KeyValueStorage.h"
#include "storage/Value.h"
#include "tests/game/settings/RemoteConfigTestSupport.h"
#include "tests/ui/UiTestScene.h"
#include "ui/flow/BackgroundScript.h"
#include "ui/flow/UIController.h"
#include "ui/prompts/UpsellManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using Quendle::Core::Storage::KeyValueStorage;
using Quendle::Core::Storage::Value;

// SetTriggers reports in this order, so the expected lists below must keep it too:
// "gameOver_to_upsell" comes before the trigger of the prompt itself.
const char* const c_triggers[] = {"gameOver_to_upsell", "gameOver_to_mainMenu", "to_rateGameUpsell",
                                  "to_facebookConnectUpsell", "to_pushNotificationUpsell"};

class UpsellManagerTest : public ZindleTesting::UiScene {
protected:
    void SetUp() override
    {
        // The base set-up goes first because it disposes the storage instance and redirects the
        // data folder; the managers fetched below must not start on earlier data.
        UiScene::SetUp();
        // The graph gets one state and the triggers but no transitions, since the tests look at
        // which triggers were set and not at a change of state.
        auto graph = std::make_shared<Engine::AnimatorController>();
        graph->AddState("GameOver");
        for (const char* trigger : c_triggers)
            graph->AddTrigger(trigger);
        Engine::GameObject& root = Engine::GameObject::Create("UI");
        m_animator = &root.AddComponent<Engine::Animator>(graph);
        root.AddComponent<UIController>();
        m_background = &Engine::GameObject::Create("Background", &root).AddComponent<BackgroundScript>();
        m_upsell = UpsellManager::Instance();
        m_stats = OverallStatsTracker::Instance();
        RemoteConfigSettings::Instance();
        Frame();
    }

    void Online(bool online)
    {
        Quendle::Core::NetworkState::Instance()->OnNetworkConnectivityChanged(online ? "true" : "false");
    }
    // Adopts remote settings through a successful request.
    void Adopt(const ZindleTesting::Data& data)
    {
        m_clock->Advance(1000.0);
        RemoteConfigSettings::Instance()->Reload();
        // A fatal assertion ends only this helper, so after a failure here the calling test still
        // runs on.
        ASSERT_TRUE(m_remote.service->pending);
        // The counter is raised before use, so the answers are tagged "v1", "v2" and so on, and no
        // two in a test share a tag.
        m_remote.service->Answer(std::make_pair("v" + std::to_string(++m_version), data));
        Frame();
        Frame();
    }
    std::vector<std::string> SetTriggers() const
    {
        std::vector<std::string> set;
        for (const char* trigger : c_triggers) {
            if (m_animator->GetTrigger(trigger))
                set.emplace_back(trigger);
        }
        return set;
    }

    // As a member this is constructed before SetUp runs, so it is already in place when
    // RemoteConfigSettings::Instance() is first called there.
    ZindleTesting::RemoteConfigScope m_remote;
    Engine::Animator* m_animator = nullptr;
    BackgroundScript* m_background = nullptr;
    UpsellManager* m_upsell = nullptr;
    OverallStatsTracker* m_stats = nullptr;
    int m_version = 0;
};

// With a later time stored, the next prompt is due at that time plus the interval: 400 + 5400 =
// 5800, so 5799 is still too early and 5800 is just enough.
TEST_F(UpsellManagerTest, RatePromptFollowsPlayTimeTheStoredLaterTimeAndTheRatedFlag)
{
    struct Case {
        bool online;
        // No value leaves the key absent, while 0 is really stored; both must count as not rated.
        std::optional<std::int32_t> rated;
        std::optional<float> last;
        float played;
        bool due;
    };
    // Defaults: 360 s before the first prompt, 5400 s between prompts.
    const Case cases[] = {
        {true, std::nullopt, std::nullopt, 359.0f, false},
        {true, std::nullopt, std::nullopt, 360.0f, true},
        {false, std::nullopt, std::nullopt, 4000.0f, false},
        {true, 1, std::nullopt, 100000.0f, false},
        {true, 0, std::nullopt, 360.0f, true},
        {true, std::nullopt, 400.0f, 5799.0f, false},
        {true, std::nullopt, 400.0f, 5800.0f, true},
        // A later time stored at play time 0 counts as never put off.
        {true, std::nullopt, 0.0f, 360.0f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "online " << c.online << " played " << c.played);
        Online(c.online);
        // Clearing both keys gives a case without a value a truly absent key. Otherwise the sixth
        // case would find the 0 that the fifth stored as its rated flag.
        KeyValueStorage::Remove(UpsellManager::c_keyRateGameRated);
        KeyValueStorage::Remove(UpsellManager::c_keyLastRateGameTime);
        if (c.rated)
            KeyValueStorage::SetValue(UpsellManager::c_keyRateGameRated, Value(*c.rated));
        if (c.last)
            KeyValueStorage::SetValue(UpsellManager::c_keyLastRateGameTime, Value(*c.last));
        m_stats->SetStatPlayTime(c.played);
        EXPECT_EQ(m_upsell->ShouldShowRateGameUpsell(), c.due);
    }
}

// Unlike the table test, this one writes no keys itself: the two button methods must produce the
// state that the decision reads. Putting the prompt off at 400 moves it to 5800, and rating then
// stops it at a play time where it was due a moment before.
TEST_F(UpsellManagerTest, LaterAndRatedButtonsMoveTheRatePrompt)
{
    Online(true);
    m_stats->SetStatPlayTime(400.0f);
    ASSERT_TRUE(m_upsell->ShouldShowRateGameUpsell());
    m_upsell->SetRateGameLater();
    m_stats->SetStatPlayTime(5799.0f);
    EXPECT_FALSE(m_upsell->ShouldShowRateGameUpsell());
    m_stats->SetStatPlayTime(5800.0f);
    EXPECT_TRUE(m_upsell->ShouldShowRateGameUpsell());
    m_upsell->SetGameRated();
    EXPECT_FALSE(m_upsell->ShouldShowRateGameUpsell());
}

// The third user field alone decides the first two checks, as play time stays at 720. Putting the
// offer off there starts an interval of 3300, so it is not due at 4019 and returns at 4020.
TEST_F(UpsellManagerTest, ConnectOfferSkipsSocialPlayersAndReturnsEveryIntervalAfterShown)
{
    Online(true);
    m_stats->SetStatPlayTime(720.0f);
    Quendle::Online::BackendUser::Set({5, "me", true});
    EXPECT_FALSE(m_upsell->ShouldShowFacebookConnectUpsell());
    Quendle::Online::BackendUser::Set({5, "me", false});
    EXPECT_TRUE(m_upsell->ShouldShowFacebookConnectUpsell());
    m_upsell->SetFacebookConnectLater();
    m_stats->SetStatPlayTime(720.0f + 3299.0f);
    EXPECT_FALSE(m_upsell->ShouldShowFacebookConnectUpsell());
    m_stats->SetStatPlayTime(720.0f + 3300.0f);
    EXPECT_TRUE(m_upsell->ShouldShowFacebookConnectUpsell());
}

TEST_F(UpsellManagerTest, NegativeRemoteBeforeThresholdSwitchesAPromptOff)
{
    Online(true);
    Adopt(ZindleTesting::Data{{"BeforeShowRateGameUpsellTime", "-1"}, {"BetweenRateGameUpsellsTime", "0"}});
    // With 10 stored and an interval of 0, the prompt would be long overdue at 100000. Only the
    // negative threshold can hold it back, and the connect offer still being due shows that the
    // switch works per prompt.
    KeyValueStorage::SetValue(UpsellManager::c_keyLastRateGameTime, Value(10.0f));
    m_stats->SetStatPlayTime(100000.0f);
    EXPECT_FALSE(m_upsell->ShouldShowRateGameUpsell());
    EXPECT_TRUE(m_upsell->ShouldShowFacebookConnectUpsell());
}

TEST_F(UpsellManagerTest, ShowUpsellFiresTheFirstDuePromptsTriggers)
{
    struct Case {
        bool online;
        float played;
        bool facebook;
        bool debugPush;
        // Two triggers mean that a prompt is due, a single one that the game goes to the main
        // menu; the ShouldShowUpsell check relies on this size.
        std::vector<std::string> triggers;
    };
    // At 800 the connect offer is due as well for a player without a social account, yet the rate
    // prompt wins. The push case is offline after 10 s of play, so only the debug flag can bring
    // that prompt up.
    const Case cases[] = {
        {true, 10.0f, false, false, {"gameOver_to_mainMenu"}},
        {false, 100000.0f, false, false, {"gameOver_to_mainMenu"}},
        {true, 400.0f, false, false, {"gameOver_to_upsell", "to_rateGameUpsell"}},
        {true, 800.0f, false, false, {"gameOver_to_upsell", "to_rateGameUpsell"}},
        {true, 800.0f, true, false, {"gameOver_to_upsell", "to_rateGameUpsell"}},
#ifndef NDEBUG
        {false, 10.0f, false, true, {"gameOver_to_upsell", "to_pushNotificationUpsell"}},
#endif
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "online " << c.online << " played " << c.played);
        // Triggers set by the previous case would otherwise still be there and show up in this
        // case's list.
        for (const char* trigger : c_triggers)
            m_animator->ResetTrigger(trigger);
        Online(c.online);
        m_stats->SetStatPlayTime(c.played);
        if (c.facebook)
            Quendle::Online::BackendUser::Set({5, "me", true});
        else
            Quendle::Online::BackendUser::Clear();
        m_upsell->DebugAlwaysShowPushNotificationUpsell = c.debugPush;
        EXPECT_EQ(m_upsell->ShouldShowUpsell(), c.triggers.size() == 2);
        // Starting from red means that beige afterwards can only come from ShowUpsell.
        m_background->target_background_colour = BackgroundScript::BackgroundColour::Red;
        m_upsell->ShowUpsell();
        EXPECT_EQ(SetTriggers(), c.triggers);
        // The rate prompt shows on beige.
        EXPECT_EQ(m_background->target_background_colour == BackgroundScript::BackgroundColour::Beige,
                  c.triggers.back() == "to_rateGameUpsell");
    }

    // The rate prompt put off: the connect offer is next.
    for (const char* trigger : c_triggers)
        m_animator->ResetTrigger(trigger);
    // The loop's last case leaves its state behind: a social user in release builds, the push flag
    // and no connection in debug builds. Either would keep the connect offer from being the one
    // shown.
    Quendle::Online::BackendUser::Clear();
    m_upsell->DebugAlwaysShowPushNotificationUpsell = false;
    Online(true);
    m_stats->SetStatPlayTime(800.0f);
    // Put off at 800, the rate prompt is not due again until 6200, which leaves the connect offer
    // as the first one due.
    m_upsell->SetRateGameLater();
    m_upsell->ShowUpsell();
    EXPECT_EQ(SetTriggers(), (std::vector<std::string>{"gameOver_to_upsell", "to_facebookConnectUpsell"}));
}

} // namespace
