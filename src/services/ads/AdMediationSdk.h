#pragma once
// The ad-mediation SDK as the game's provider uses it: one agent with banners,
// interstitials, rewarded videos and an offer wall, answering through its callbacks.
//
// Every operation returns at once; what it starts is answered later by a callback, which
// the SDK delivers on the main thread (never inside the call that started it). The
// callbacks are plain multicast events, raised in the order the SDK learns of things.
// An error carries the SDK's integer code and a description. Main thread only.

#include "engine/core/Event.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace Quendle::Advertising {

struct AdSdkError {
    int code = 0;
    std::string description;
};

struct AdSdkPlacement {
    std::string placementName;
    std::string rewardName;
    int rewardAmount = 0;
};

// The offer wall's credit report: each entry a text or a number, as the SDK sent it.
using AdSdkCreditMap = std::map<std::string, std::variant<std::string, double>>;

enum class AdSdkBannerSize { Banner, Large, Rectangle, Smart };
enum class AdSdkBannerPosition { Top, Bottom };

// The SDK's ad-unit names.
namespace AdSdkUnits {
inline constexpr std::string_view Interstitial = "interstitial";
inline constexpr std::string_view OfferWall = "offerwall";
inline constexpr std::string_view RewardedVideo = "rewardedvideo";
inline constexpr std::string_view Banner = "banner";
} // namespace AdSdkUnits

class AdMediationSdk {
public:
    virtual ~AdMediationSdk() = default;

    virtual void Init(std::string_view appKey, const std::vector<std::string>& adUnits) = 0;
    virtual void SetClientSideCallbacks(bool on) = 0;
    virtual void ShouldTrackNetworkState(bool on) = 0;
    virtual void ValidateIntegration() = 0;
    virtual void SetMetaData(std::string_view key, std::string_view value) = 0;
    virtual void OnApplicationPause(bool paused) = 0;
    virtual std::string PluginVersion() = 0;

    virtual void LoadBanner(AdSdkBannerSize size, AdSdkBannerPosition position, std::optional<std::string_view> placement) = 0;
    virtual void DestroyBanner() = 0;
    virtual bool IsBannerPlacementCapped(std::string_view placement) = 0;

    virtual void LoadInterstitial() = 0;
    virtual bool IsInterstitialPlacementCapped(std::string_view placement) = 0;
    virtual void ShowInterstitial(std::string_view placement) = 0;

    virtual bool IsRewardedVideoPlacementCapped(std::string_view placement) = 0;
    virtual void ShowRewardedVideo(std::string_view placement) = 0;

    virtual bool IsOfferwallAvailable() = 0;
    virtual void ShowOfferwall(std::optional<std::string_view> placement) = 0;
    virtual void GetOfferwallCredits() = 0;

    virtual void SetDynamicUserId(std::string_view userId) = 0;

    // Called every frame by the SDK's event relay in the scene: the SDK delivers what it
    // has learnt since the last frame.
    virtual void DeliverCallbacks() {}

    Engine::Event<bool> RewardedVideoAvailabilityChanged;
    Engine::Event<const AdSdkError&> RewardedVideoShowFailed;
    Engine::Event<const AdSdkPlacement&> RewardedVideoRewarded;
    Engine::Event<> RewardedVideoClosed;
    Engine::Event<> InterstitialClicked;
    Engine::Event<const AdSdkError&> InterstitialLoadFailed;
    Engine::Event<> InterstitialReady;
    Engine::Event<> InterstitialOpened;
    Engine::Event<> InterstitialClosed;
    Engine::Event<const AdSdkError&> InterstitialShowFailed;
    Engine::Event<> InterstitialShowSucceeded;
    Engine::Event<> BannerLoaded;
    Engine::Event<const AdSdkError&> BannerLoadFailed;
    Engine::Event<> BannerClicked;
    Engine::Event<const AdSdkCreditMap&> OfferwallAdCredited;
    Engine::Event<bool> OfferwallAvailabilityChanged;
    Engine::Event<> OfferwallClosed;
    Engine::Event<> OfferwallOpened;
    Engine::Event<const AdSdkError&> OfferwallShowFailed;
};

} // namespace Quendle::Advertising
