#include "online/profile/ProfileManager.h"

#include "core/logging/ClassicLog.h"
#include "core/platform/NetworkState.h"
#include "engine/platform/Preferences.h"
#include "online/leaderboards/LeaderboardManager.h"
#include "game/achievements/AchievementsManager.h"
#include "game/dictionary/DictionaryManager.h"
#include "game/settings/RemoteConfigSettings.h"
#include "game/stats/GameStatsRecorder.h"
#include "game/stats/OverallStatsTracker.h"
#include "game/stats/WatchStatsTracker.h"
#include "online/leaderboards/BackendUser.h"
#include "services/ads/Advertising.h"
#include "storage/KeyValueStorage.h"
#include "ui/prompts/UpsellManager.h"

#include <memory>
#include <vector>

namespace {

// A keeper that was never created holds nothing beyond what is already stored, so it is
// not created just to write that back.
template <typename T>
void SaveKeeper()
{
    if (T::Exists()) {
        T::Instance()->Save();
    }
}

template <typename T>
void ResetKeeper()
{
    if (T* keeper = T::Instance()) {
        keeper->Reset();
        keeper->Save();
    }
}

// A network holding a full-screen advert ready answers a pre-load request for its default
// placement with AdAlreadyCached (one still loading or without such adverts does not), so
// the providers are asked in list order and the first such answer counts. Asking a network
// that holds none starts its load, which the next request can then use. With no layer or
// no provider installed nothing is loaded.
bool InterstitialLoaded()
{
    using Quendle::Advertising::Advertising;
    if (!Advertising::Exists()) {
        return false;
    }
    const std::vector<std::shared_ptr<Quendle::Advertising::AdvertisingProvider>> providers =
        Advertising::Instance()->Providers();
    for (const auto& provider : providers) {
        if (provider && provider->CacheInterstitial(std::string_view()) ==
                            Quendle::Advertising::CacheAdResponse::AdAlreadyCached) {
            return true;
        }
    }
    return false;
}

} // namespace

bool ProfileManager::IsFacebookAuthenticated() const { return Quendle::Online::BackendUser::IsFacebookAuthenticated(); }

std::int64_t ProfileManager::GetUserID() const { return Quendle::Online::BackendUser::GetUserID(); }

bool ProfileManager::DebugAlwaysShowInterstitial()
{
#ifdef NDEBUG
    return false;
#else
    return UpsellManager::Exists() && UpsellManager::Instance()->DebugAlwaysShowInterstitial;
#endif
}

float ProfileManager::LifetimePlayTime()
{
    const OverallStatsTracker* stats = OverallStatsTracker::Instance();
    return stats != nullptr ? stats->StatPlayTime() : 0.0f;
}

bool ProfileManager::InterstitialDueWithinTime(float playTime, float seconds) const
{
    if (Quendle::Core::NetworkState::CurrentState() != Quendle::Core::NetworkState::Status::Online ||
        GetAdvertsDisabled()) {
        return false;
    }
    const RemoteConfigSettings* remote = RemoteConfigSettings::Instance();
    if (remote == nullptr) {
        return false;
    }
    const float before = remote->PlayTimeBeforeInterstitialAdverts();
    if (before < 0.0f || playTime + seconds < before) {
        return false;
    }
    if (m_lastInterstitialTime == std::numeric_limits<float>::lowest()) {
        return true;
    }
    return playTime - m_lastInterstitialTime + seconds > remote->MinPlayTimeBetweenInterstitialAdverts();
}

bool ProfileManager::ShouldCacheInterstitialAdvertWithinTime(float seconds) const
{
    return DebugAlwaysShowInterstitial() || InterstitialDueWithinTime(LifetimePlayTime(), seconds);
}

bool ProfileManager::ShouldShowInterstitialAdvert()
{
    if (DebugAlwaysShowInterstitial()) {
        return true;
    }
    const float playTime = LifetimePlayTime();
    // The rule is settled before the networks are asked, so no load starts for an advert
    // that is not due.
    if (!InterstitialDueWithinTime(playTime, 0.0f) || !InterstitialLoaded()) {
        return false;
    }
    m_lastInterstitialTime = playTime;
    return true;
}

void ProfileManager::SaveProfile()
{
    SaveKeeper<DictionaryManager>();
    SaveKeeper<OverallStatsTracker>();
    SaveKeeper<GameStatsRecorder>();
    SaveKeeper<WatchStatsTracker>();
    SaveKeeper<AchievementsManager>();
    Quendle::Core::Storage::KeyValueStorage::Flush();
}

void ProfileManager::Initialise()
{
    if (StoredAs<std::int32_t>(ProfileKeyID_Version, 0) != c_profileVersion) {
        Quendle::Core::ClassicLog::Debug("Version number mismatch, resetting profile");
        ResetProfile();
    }
}

void ProfileManager::ResetProfile()
{
    Engine::Preferences::App().DeleteAll();
    Engine::Preferences::App().Save();
    Quendle::Core::ClassicLog::Debug("ResetProfile");
    using Quendle::Core::Storage::KeyValueStorage;
    for (const std::string_view key :
         {ProfileKeyID_Version, ProfileKeyID_SFXDisabled, ProfileKeyID_MusicDisabled, ProfileKeyID_AdvertsDisabled,
          ProfileKeyID_KiipDisabled, ProfileKeyID_NUFComplete, ProfileKeyID_CorvaneUserType,
          ProfileKeyID_CorvaneUserToken, ProfileKeyID_CorvaneUserID, ProfileKeyID_RateGameRated,
          ProfileKeyID_LastRateGameTime, ProfileKeyID_LastPushNotificationUpsellTime}) {
        if (KeyValueStorage::Contains(key))
            KeyValueStorage::Remove(key);
    }
    ResetKeeper<DictionaryManager>();
    ResetKeeper<OverallStatsTracker>();
    ResetKeeper<GameStatsRecorder>();
    ResetKeeper<WatchStatsTracker>();
    ResetKeeper<AchievementsManager>();
    Store(ProfileKeyID_Version, Quendle::Core::Storage::Value(c_profileVersion));
    if (LeaderboardManager* leaderboards = LeaderboardManager::Instance()) {
        leaderboards->InvalidateLeaderboard(LeaderboardManager::ELeaderboard::Normal);
        leaderboards->InvalidateLeaderboard(LeaderboardManager::ELeaderboard::Watch);
    }
}

bool ProfileManager::ShouldShowBannerAdverts() const
{
    if (Quendle::Core::NetworkState::CurrentState() != Quendle::Core::NetworkState::Status::Online ||
        GetAdvertsDisabled()) {
        return false;
    }
    const RemoteConfigSettings* remote = RemoteConfigSettings::Instance();
    if (remote == nullptr)
        return false;
    const float before = remote->PlayTimeBeforeBannerAdverts();
    return before >= 0.0f && LifetimePlayTime() > before;
}
