// The prompts that may follow a game, in the whole game scene: each appears when the
// upsell rules pick it as the player leaves the results, answers its buttons and the back
// key, and closes to the main menu.

#include "core/platform/Links.h"
#include "engine/platform/UrlOpener.h"
#include "game/stats/OverallStatsTracker.h"
#include "storage/KeyValueStorage.h"
#include "tests/ui/SceneDriver.h"
#include "text/localisation/LocalisationManager.h"
#include "ui/flow/BackgroundScript.h"
#include "ui/flow/UIController.h"
#include "ui/prompts/UpsellManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Quendle::Core::Storage::KeyValueStorage;
using Quendle::Core::Storage::Value;
using Quendle::Localisation::LocalisationManager;

class PromptsTest : public ZindleTesting::SceneDriver {
protected:
    void TearDown() override
    {
        LocalisationManager::DeviceLanguage::SetOverride(std::nullopt);
        SceneDriver::TearDown();
    }

    // A round left to run out, then the results left; the window state that follows.
    std::string PlayAndLeaveTheResults()
    {
        Tap("Menu/MainMenu/PlayButton");
        EXPECT_TRUE(Reach("GamePlaying", 10.0)) << State();
        EXPECT_TRUE(Reach("GameOverIdle", 120.0)) << State();
        Tick(30);
        Tap("Menu/GameOver/Continue");
        for (int i = 0; i < 120; ++i) {
            const std::string state = State();
            if (state != "GameOverIdle" && state != "UpsellChooser" && state != "GameOver")
                break;
            Tick();
        }
        Tick(2);
        return State();
    }
    bool Shown(const std::string& path) const { return Node(path)->activeSelf(); }
    float StoredTime(std::string_view key) const
    {
        return static_cast<float>(KeyValueStorage::GetValue(key, Value(-1.0f)));
    }
};

TEST_F(PromptsTest, EachPromptAppearsWhenPickedAndClosesToTheMainMenu)
{
    UpsellManager* upsell = UpsellManager::Instance();

    // Nothing due (offline, no switches): straight back to the main menu.
    EXPECT_EQ(PlayAndLeaveTheResults(), "MainMenu");
    ASSERT_TRUE(Reach("MainMenuIdle"));

    // Rate: the background turns beige; rating opens the rating page and thanks.
    upsell->DebugAlwaysShowRateGameUpsell = true;
    ASSERT_EQ(PlayAndLeaveTheResults(), "RateGameUpsell");
    EXPECT_EQ(UIController::Instance()->m_background.Get()->target_background_colour,
              BackgroundScript::BackgroundColour::Beige);
    EXPECT_TRUE(Shown("Menu/RateGameUpsell/Upsell"));
    EXPECT_FALSE(Shown("Menu/RateGameUpsell/Thanks"));
    Tap("Menu/RateGameUpsell/Upsell/Panel/RateButton");
    EXPECT_TRUE(Shown("Menu/RateGameUpsell/Thanks"));
    EXPECT_EQ(static_cast<std::int32_t>(KeyValueStorage::GetValue("RateGameRated", Value(0))), 1);
    const std::vector<std::string> opened = Engine::UrlOpener::TakeRecorded();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened.front(), Quendle::Core::Links::RateGame());
    Tap("Menu/RateGameUpsell/Thanks/Panel/ContinueButton");
    ASSERT_TRUE(Reach("MainMenuIdle"));
    EXPECT_FALSE(Shown("Menu/RateGameUpsell"));

    // Rate again, put off with the back key: the play time is kept, no page opens.
    ASSERT_EQ(PlayAndLeaveTheResults(), "RateGameUpsell");
    EXPECT_TRUE(Shown("Menu/RateGameUpsell/Upsell")) << "each entry asks again";
    EXPECT_FALSE(Shown("Menu/GameOver")) << "the prompt takes the results' place";
    Back();
    ASSERT_TRUE(Reach("MainMenuIdle"));
    EXPECT_FLOAT_EQ(StoredTime("LastRateGameTime"), OverallStatsTracker::Instance()->StatPlayTime());
    EXPECT_TRUE(Engine::UrlOpener::TakeRecorded().empty());
    upsell->DebugAlwaysShowRateGameUpsell = false;

    // Connect: shown is recorded at once; the connect button thanks; the back key goes on.
    upsell->DebugAlwaysShowFacebookConnectUpsell = true;
    ASSERT_EQ(PlayAndLeaveTheResults(), "FacebookConnectUpsell");
    EXPECT_FLOAT_EQ(StoredTime("LastFacebookConnectUpsellTime"), OverallStatsTracker::Instance()->StatPlayTime());
    Tap("Menu/FacebookConnectUpsell/Upsell/Panel/ConnectButton");
    EXPECT_TRUE(Shown("Menu/FacebookConnectUpsell/Thanks"));
    Back();
    ASSERT_TRUE(Reach("MainMenuIdle"));
    upsell->DebugAlwaysShowFacebookConnectUpsell = false;

    // Push opt-in on a Spanish device: the English-only bullet is hidden.
    LocalisationManager::DeviceLanguage spanish;
    spanish.Language = "es";
    spanish.Locale = "es-ES";
    spanish.SystemLanguage = LocalisationManager::SystemLanguageFromCode("es", "es-ES");
    LocalisationManager::DeviceLanguage::SetOverride(spanish);
    upsell->DebugAlwaysShowPushNotificationUpsell = true;
    ASSERT_EQ(PlayAndLeaveTheResults(), "PushNotificationUpsell");
    EXPECT_FALSE(Shown("Menu/PushNotificationUpsell/Upsell/Panel/bullet_2"));
    EXPECT_FALSE(Shown("Menu/PushNotificationUpsell/Upsell/Panel/item_2"));
    EXPECT_TRUE(Shown("Menu/PushNotificationUpsell/Upsell/Panel/item_1"));
    EXPECT_FLOAT_EQ(StoredTime("LastPushNotificationUpsellTime"), OverallStatsTracker::Instance()->StatPlayTime());
    Draw();
    Tap("Menu/PushNotificationUpsell/Upsell/Panel/EnableButton");
    EXPECT_TRUE(Shown("Menu/PushNotificationUpsell/Thanks"));
    Tap("Menu/PushNotificationUpsell/Thanks/Panel/ContinueButton");
    EXPECT_TRUE(Reach("MainMenuIdle"));
    EXPECT_FALSE(Shown("Menu/PushNotificationUpsell"));
}

} // namespace
