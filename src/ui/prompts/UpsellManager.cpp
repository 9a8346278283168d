/*
 * Chooses the window that follows the results by comparing play time with remote thresholds and
 * stored times. ShowUpsell runs the checks in fixed priority and fires window triggers through the
 * flow controller. The prompt screens then call the Set methods, which write the rating and
 * play-time keys that later rate and connect checks read. No answer is cached, so each check works
 * on the current values.
 */
#include "ui/prompts/UpsellManager.h"

#include "core/platform/NetworkState.h"
#include "game/settings/RemoteConfigSettings.h"
#include "game/stats/OverallStatsTracker.h"
#include "online/leaderboards/BackendUser.h"
#include "storage/KeyValueStorage.h"
#include "storage/Value.h"
#include "ui/flow/BackgroundScript.h"
#include "ui/flow/UIController.h"

#include <exception>

namespace {

using Quendle::Core::Storage::KeyValueStorage;
using Quendle::Core::Storage::Value;

// Reads a key as the fallback's type. A value that throws on reading or conversion counts as the
// fallback, so a damaged entry looks like "never rated" or "never put off" and does not interrupt
// the flow.
template <typename T>
T Stored(std::string_view key, T fallback)
{
    try {
        return static_cast<T>(KeyValueStorage::GetValue(key, Value(fallback)));
    } catch (const std::exception&) {
        return fallback;
    }
}

// A constant instead of conditional code at each use, so the debug branches are compiled in every
// build.
constexpr bool c_debugBuild =
#ifdef NDEBUG
    false;
#else
    true;
#endif

bool Online()
{
    return Quendle::Core::NetworkState::CurrentState() == Quendle::Core::NetworkState::Status::Online;
}

void Fire(std::string_view trigger)
{
    if (UIController* controller = UIController::Instance())
        controller->SetMainFlowTrigger(trigger);
}

} // namespace

// Without a stats tracker the play time counts as 0.
float UpsellManager::LifetimePlayTime()
{
    const OverallStatsTracker* stats = OverallStatsTracker::Instance();
    return stats != nullptr ? stats->StatPlayTime() : 0.0f;
}

bool UpsellManager::DueByPlayTime(std::string_view lastKey, float before, float between)
{
    const float last = Stored<float>(lastKey, 0.0f);
    const float played = LifetimePlayTime();
    // Zero doubles as "never put off", which is also what a missing key gives. With before = 3600
    // and between = 7200, the prompt is first due at 3600; put off at 4000, it returns at 11200.
    if (last != 0.0f)
        return played - last >= between;
    return played >= before;
}

void UpsellManager::StorePlayTime(std::string_view key) { KeyValueStorage::SetValue(key, Value(LifetimePlayTime())); }

bool UpsellManager::ShouldShowRateGameUpsell() const
{
    // The debug switch overrides every rule below, including the network and the already-rated
    // check.
    if (c_debugBuild && DebugAlwaysShowRateGameUpsell)
        return true;
    if (!Online() || Stored<std::int32_t>(c_keyRateGameRated, 0) == 1)
        return false;
    const RemoteConfigSettings* remote = RemoteConfigSettings::Instance();
    // The negative threshold must be caught here, because DueByPlayTime would find any play time
    // at or above it and call the prompt due.
    if (remote == nullptr || remote->PlayTimeBeforeRateGameUpsell() < 0.0f)
        return false;
    return DueByPlayTime(c_keyLastRateGameTime, remote->PlayTimeBeforeRateGameUpsell(),
                         remote->PlayTimeBetweenRateGameUpsells());
}

bool UpsellManager::ShouldShowFacebookConnectUpsell() const
{
    if (c_debugBuild && DebugAlwaysShowFacebookConnectUpsell)
        return true;
    if (!Online() || Quendle::Online::BackendUser::IsFacebookAuthenticated())
        return false;
    const RemoteConfigSettings* remote = RemoteConfigSettings::Instance();
    if (remote == nullptr || remote->PlayTimeBeforeFacebookConnectUpsell() < 0.0f)
        return false;
    return DueByPlayTime(c_keyLastFacebookConnectUpsellTime, remote->PlayTimeBeforeFacebookConnectUpsell(),
                         remote->PlayTimeBetweenFacebookConnectUpsells());
}

bool UpsellManager::ShouldShowPushNotificationUpsell() const
{
    return c_debugBuild && DebugAlwaysShowPushNotificationUpsell;
}

bool UpsellManager::ShouldShowUpsell() const
{
    return ShouldShowRateGameUpsell() || ShouldShowFacebookConnectUpsell() || ShouldShowPushNotificationUpsell();
}

void UpsellManager::ShowUpsell()
{
    std::string_view prompt;
    if (ShouldShowRateGameUpsell()) {
        // Only the rating prompt changes the background, and a missing controller or background
        // does not stop it from showing.
        const UIController* controller = UIController::Instance();
        if (BackgroundScript* background = controller != nullptr ? controller->m_background.Get() : nullptr)
            background->TransitionToBeige();
        prompt = "to_rateGameUpsell";
    } else if (ShouldShowFacebookConnectUpsell()) {
        prompt = "to_facebookConnectUpsell";
    } else if (ShouldShowPushNotificationUpsell()) {
        prompt = "to_pushNotificationUpsell";
    }
    if (prompt.empty()) {
        Fire("gameOver_to_mainMenu");
        return;
    }
    // The order matters: the prompt transitions start at the chooser window, so the trigger
    // leading there goes first.
    Fire("gameOver_to_upsell");
    Fire(prompt);
}

// Written as the same integer type and value that ShouldShowRateGameUpsell compares with.
void UpsellManager::SetGameRated() { KeyValueStorage::SetValue(c_keyRateGameRated, Value(std::int32_t{1})); }

void UpsellManager::SetRateGameLater() { StorePlayTime(c_keyLastRateGameTime); }

void UpsellManager::SetFacebookConnectLater() { StorePlayTime(c_keyLastFacebookConnectUpsellTime); }

void UpsellManager::SetPushNotificationsLater() { StorePlayTime(c_keyLastPushNotificationUpsellTime); }
