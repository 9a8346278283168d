#pragma once
// One ad network as the advertising layer sees it: every operation is the network's to
// answer. A placement id may be absent (the network's default placement). The six events
// are plain multicast: Add returns a token that Remove takes back. Shared by the layer and
// whoever authored it. Main thread only.

#include "engine/core/Event.h"
#include "services/ads/Banner.h"
#include "services/ads/CacheAdResponse.h"
#include "services/ads/Interstitial.h"
#include "services/ads/Video.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace Quendle::Advertising {

using PlacementId = std::optional<std::string_view>;

class AdvertisingProvider {
public:
    using ReadyCallback = std::function<void()>;
    using RewardedCallback = std::function<void(const std::string& placementId, const std::string& rewardId, int rewardAmount)>;
    using CreditedCallback = std::function<void(int credits, int totalCredits)>;

    virtual ~AdvertisingProvider() = default;

    virtual Engine::EventToken AddInterstitialReady(ReadyCallback callback) = 0;
    virtual void RemoveInterstitialReady(Engine::EventToken token) = 0;
    virtual Engine::EventToken AddVideoReady(ReadyCallback callback) = 0;
    virtual void RemoveVideoReady(Engine::EventToken token) = 0;
    virtual Engine::EventToken AddRewardedVideoRewarded(RewardedCallback callback) = 0;
    virtual void RemoveRewardedVideoRewarded(Engine::EventToken token) = 0;
    virtual Engine::EventToken AddOfferwallOpened(ReadyCallback callback) = 0;
    virtual void RemoveOfferwallOpened(Engine::EventToken token) = 0;
    virtual Engine::EventToken AddOfferwallClosed(ReadyCallback callback) = 0;
    virtual void RemoveOfferwallClosed(Engine::EventToken token) = 0;
    virtual Engine::EventToken AddOfferwallAdCredited(CreditedCallback callback) = 0;
    virtual void RemoveOfferwallAdCredited(Engine::EventToken token) = 0;

    virtual void StartSession() = 0;
    virtual void EndSession() = 0;
    virtual std::string GetVersion() = 0;
    virtual std::shared_ptr<Banner> LoadBanner(Banner::AdPosition position, Banner::AdSize size, PlacementId placementId) = 0;
    virtual std::shared_ptr<Banner> GetExistingBanner() = 0;
    virtual CacheAdResponse CacheInterstitial(PlacementId placementId) = 0;
    virtual bool IsInterstitialReady(PlacementId placementId) = 0;
    virtual std::shared_ptr<Interstitial> GetInterstitial(PlacementId placementId) = 0;
    virtual bool CanRequestVideos() = 0;
    virtual CacheAdResponse CacheVideo(PlacementId placementId) = 0;
    virtual std::shared_ptr<Video> GetVideo(PlacementId placementId) = 0;
    virtual bool IsVideoAvailable(PlacementId placementId) = 0;
    virtual bool ShowOfferwall(PlacementId placementId) = 0;
    virtual void LoadOfferCredits() = 0;
    virtual bool IsOfferwallAvailable() = 0;
    virtual void SetUserId(std::string_view userId) = 0;

    // How the layer names this provider in its console listing.
    virtual std::string ToString() const = 0;
};

} // namespace Quendle::Advertising
