#pragma once
// Decides whether a prompt follows the results screen, and which: the rate-the-game
// prompt, the offer to connect the social network, or (debug builds only) the push
// opt-in, asked in that order. The rules read the network state, the lifetime play time,
// the remote thresholds (a negative before-threshold switches a prompt off) and the play
// time at which the player last put a prompt off, kept in the save store; the writes here
// do not flush it. The outside reward pop-up service is absent: its calls do nothing and
// it is never available. The DebugAlwaysShow switches act only in debug builds.
// A single-instance scene component with no state besides the switches. Main thread only.

#include "core/singletons/Singleton.h"
#include "engine/core/Event.h"

#include <string_view>

class UpsellManager : public Quendle::Core::Singleton<UpsellManager> {
    ENGINE_COMPONENT(UpsellManager, "UpsellManager")

public:
    static constexpr std::string_view c_keyRateGameRated = "RateGameRated";
    static constexpr std::string_view c_keyLastRateGameTime = "LastRateGameTime";
    static constexpr std::string_view c_keyLastFacebookConnectUpsellTime = "LastFacebookConnectUpsellTime";
    static constexpr std::string_view c_keyLastPushNotificationUpsellTime = "LastPushNotificationUpsellTime";

    bool ShouldShowUpsell() const;
    // Fires "gameOver_to_upsell" then the first due prompt's trigger, or only
    // "gameOver_to_mainMenu" when none is due.
    void ShowUpsell();

    bool ShouldShowRateGameUpsell() const;
    bool ShouldShowFacebookConnectUpsell() const;
    bool ShouldShowPushNotificationUpsell() const;

    void SetGameRated();
    void SetRateGameLater();
    void SetFacebookConnectLater();
    void SetPushNotificationsLater();

    bool KiipPoptartAvailable() const { return false; }
    void SaveKiipMoment(std::string_view moment, double value)
    {
        static_cast<void>(moment);
        static_cast<void>(value);
    }
    void DiscardAnyPoptart() {}
    void ShowKiipPoptart() {}

    bool DebugAlwaysShowKiipPoptart = false;
    bool DebugAlwaysShowInterstitial = false;
    bool DebugAlwaysShowRateGameUpsell = false;
    bool DebugAlwaysShowPushNotificationUpsell = false;
    bool DebugAlwaysShowFacebookConnectUpsell = false;

    // Raised when the reward pop-up closes; nothing raises it while the service is absent.
    Engine::Event<> EventKiipPoptartFinished;

private:
    // The shared rule: due after `before` seconds of play when never put off, else `between`
    // seconds after the stored time.
    static bool DueByPlayTime(std::string_view lastKey, float before, float between);
    static float LifetimePlayTime();
    static void StorePlayTime(std::string_view key);
};
