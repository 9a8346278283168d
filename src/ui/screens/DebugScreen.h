#pragma once
// The hidden debug screen, "Menu/Debug" (reached from the settings screen once its hidden
// button is unlocked): a column of switches that show and flip debug flags owned by other
// parts (the round's slow timer and easy bonuses, the text-language overlay, the
// achievement debug controls, the special Spanish letters probe, the always-show switches
// of the post-game prompts and adverts, the campaign's every-word switch), and buttons that
// reset the profile, mark words found and make or fold in companion-watch games. It keeps
// no state: each switch's node "ScrollRect/Content/<item>/ToggleButton" has an animator
// whose bool "on" shows its flag, refreshed 0.05 s after the screen is enabled and after
// every press. No button asks for confirmation. The prompts' always-show switches act only
// in debug builds (their owner's rule); here they are shown and flipped in every build.
// Main thread only; a scene component.

#include "engine/core/MethodRegistry.h"
#include "engine/core/Task.h"
#include "ui/flow/UISceneBase.h"

#include <array>
#include <string_view>

class DebugScreen : public UISceneBase {
    ENGINE_COMPONENT(DebugScreen, "DebugScreen")

public:
    // The switch items in screen order (the push prompt's item name ends in a blank).
    static constexpr std::array<std::string_view, 12> c_items = {
        "SlowGameTimerItem",
        "EasyBonusesItem",
        "LOCDebugItem",
        "AchievementsDebugItem",
        "AchievementsNExpert_AccentMaster",
        "AlwaysShowKiipPoptart",
        "AlwaysShowInterstitial",
        "AlwaysShowRateGameUpsell",
        "AlwaysShowPushNotificationUpsell ",
        "AlwaysShowFacebookConnectUpsell",
        "BrandDebugItem",
        "LootsieDebugItem",
    };

    static void BindMembers(Engine::TypeBinder<DebugScreen>& binder);

    void OnScreenEntry() {}
    void RefreshButtonStates();
    // The flag item `index` of c_items shows now.
    bool FlagOf(std::size_t index) const;

    void OnButtonClick_ToggleSlowGameTimer();
    void OnButtonClick_ToggleEasyBonuses();
    void OnButtonClick_ToggleLOCDebug();
    void OnButtonClick_ToggleAchievementsDebug();
    void OnButtonClick_UseSpanishSpecialWords();
    // 0 reward pop-up, 1 interstitial, 2 rate prompt, 4 push opt-in, 5 connect offer.
    void OnButtonClick_EnableDisableUpsellStat(int index);
    void OnButtonClick_ToggleAllWordsBrandCampaign();
    void OnButtonClick_ToggleAllWordsLootsie() { RefreshButtonStates(); }
    void OnButtonClick_ResetProfile();
    void OnButtonClick_ResetAchievements() {}
    void OnButtonClick_CollectAllWords();
    void OnButtonClick_CollectAllWordsSP();
    void OnButtonClick_CollectRandomWords(int amount);
    void OnButtonClick_CollectRandomWordsSP(int amount);
    void OnButtonClick_AddWatchGame();
    void OnButtonClick_ProcessWatchGames();

protected:
    void OnEnable() override;

private:
    Engine::Task test();
};
