#pragma once
// The advertising layer's provider for the ad-mediation SDK (AdMediationSdk): the SDK is
// initialised once, at the first session start, for the authored ad formats; later session
// starts and ends only pass the app's pause state on. At most one banner is current; at
// most one interstitial is handed out between its hand-out and its close or failure;
// rewarded videos are kept one per placement (compared ignoring letter case) until an
// availability loss or a show failure drops them, or a newer one of the placement replaces
// them. The interstitial request state follows the SDK's callbacks:
//   NoAdRequested --CacheInterstitial--> Requesting --ready--> Ready --opened--> Showing
//   load failed, closed, show failed --> NoAdRequested (closed finishes the handed-out
//   interstitial, a show failure makes it Invalid without finishing).
// Nothing is shown to the player; the provider's own error texts go to the plain log.
// Main thread only: the SDK delivers its callbacks there.

#include "engine/core/Component.h"
#include "services/ads/AdMediationSdk.h"
#include "services/ads/AdvertisingProvider.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace Quendle::Advertising {

class IronSourceProvider;

class IronSourceBanner final : public Banner {
public:
    IronSourceBanner(AdPosition position, AdSize size, std::weak_ptr<IronSourceProvider> owner);

    // This provider's banners show themselves when loaded and are only destroyed.
    void Show() override;
    void Hide() override;
    void Destroy() override;

    void SetLoaded();
    void SetLoadFailed(const AdSdkError& error);
    void SetDestroyed();
    void SetDestroyOnShow() { DestroyPending = true; }

    static AdSdkBannerSize SdkSize(AdSize size);

    bool DestroyPending = false;

private:
    std::weak_ptr<IronSourceProvider> m_owner;
};

class IronSourceInterstitial final : public Interstitial {
public:
    IronSourceInterstitial(std::string placementId, std::weak_ptr<AdMediationSdk> sdk);
    bool Show() override;

private:
    std::weak_ptr<AdMediationSdk> m_sdk;
};

class IronSourceVideo final : public Video {
public:
    IronSourceVideo(std::string placementId, std::weak_ptr<AdMediationSdk> sdk);
    // Finished once shown and the reward is settled; otherwise the stored state.
    AdState State() const override;
    bool Show() override;

private:
    std::weak_ptr<AdMediationSdk> m_sdk;
};

// The SDK's event relay in the scene: lets the SDK deliver its callbacks once a frame.
class AdSdkEventRelay final : public Engine::Component {
    ENGINE_COMPONENT(AdSdkEventRelay, "Quendle.Advertising.AdSdkEventRelay")

public:
    void Attach(std::weak_ptr<AdMediationSdk> sdk) { m_sdks.push_back(std::move(sdk)); }

protected:
    void Update() override;

private:
    std::vector<std::weak_ptr<AdMediationSdk>> m_sdks;
};

class IronSourceProvider final : public AdvertisingProvider, public std::enable_shared_from_this<IronSourceProvider> {
public:
    enum class AdUnit { Interstitial = 0, RewardedVideo = 1, OfferWall = 2, Banner = 3 };
    enum class InterstitialRequestState { NoAdRequested = 0, Requesting = 1, Ready = 2, Showing = 3 };

    explicit IronSourceProvider(std::shared_ptr<AdMediationSdk> sdk, std::string appKey = {},
                                std::vector<AdUnit> formats = {AdUnit::RewardedVideo});
    ~IronSourceProvider() override;
    IronSourceProvider(const IronSourceProvider&) = delete;
    IronSourceProvider& operator=(const IronSourceProvider&) = delete;

    Engine::EventToken AddInterstitialReady(ReadyCallback callback) override { return m_interstitialReady.Add(std::move(callback)); }
    void RemoveInterstitialReady(Engine::EventToken token) override { m_interstitialReady.Remove(token); }
    Engine::EventToken AddVideoReady(ReadyCallback callback) override { return m_videoReady.Add(std::move(callback)); }
    void RemoveVideoReady(Engine::EventToken token) override { m_videoReady.Remove(token); }
    Engine::EventToken AddRewardedVideoRewarded(RewardedCallback callback) override { return m_rewarded.Add(std::move(callback)); }
    void RemoveRewardedVideoRewarded(Engine::EventToken token) override { m_rewarded.Remove(token); }
    Engine::EventToken AddOfferwallOpened(ReadyCallback callback) override { return m_offerwallOpened.Add(std::move(callback)); }
    void RemoveOfferwallOpened(Engine::EventToken token) override { m_offerwallOpened.Remove(token); }
    Engine::EventToken AddOfferwallClosed(ReadyCallback callback) override { return m_offerwallClosed.Add(std::move(callback)); }
    void RemoveOfferwallClosed(Engine::EventToken token) override { m_offerwallClosed.Remove(token); }
    Engine::EventToken AddOfferwallAdCredited(CreditedCallback callback) override { return m_credited.Add(std::move(callback)); }
    void RemoveOfferwallAdCredited(Engine::EventToken token) override { m_credited.Remove(token); }

    void StartSession() override;
    void EndSession() override;
    std::string GetVersion() override;
    std::shared_ptr<Banner> LoadBanner(Banner::AdPosition position, Banner::AdSize size, PlacementId placementId) override;
    std::shared_ptr<Banner> GetExistingBanner() override { return m_currentBanner; }
    CacheAdResponse CacheInterstitial(PlacementId placementId) override;
    bool IsInterstitialReady(PlacementId placementId) override;
    std::shared_ptr<Interstitial> GetInterstitial(PlacementId placementId) override;
    bool CanRequestVideos() override { return true; }
    CacheAdResponse CacheVideo(PlacementId placementId) override;
    std::shared_ptr<Video> GetVideo(PlacementId placementId) override;
    bool IsVideoAvailable(PlacementId placementId) override;
    bool ShowOfferwall(PlacementId placementId) override;
    void LoadOfferCredits() override;
    bool IsOfferwallAvailable() override { return m_offerwallAvailable; }
    void SetUserId(std::string_view userId) override;
    std::string ToString() const override { return "IronSourceProvider"; }

    void InitialiseIfNecessary();
    void DestroyBanner();
    std::vector<std::string> BuildAdUnitsArray() const;

    InterstitialRequestState RequestState() const { return m_interstitialstate; }
    bool Initialised() const { return m_initialised; }

private:
    struct Caseless {
        bool operator()(const std::string& a, const std::string& b) const;
    };

    void OnRewardedVideoAvaliabilityChange(bool available);
    void OnRewardedVideoShowError(const AdSdkError& error);
    void OnRewardedVideoRewarded(const AdSdkPlacement& placement);
    void OnRewardedVideoClosed();
    void OnInterstitialClicked();
    void OnInterstitialLoadFailed(const AdSdkError& error);
    void OnInterstitialReady();
    void OnInterstitialOpened();
    void OnInterstitialClosed();
    void OnInterstitialShowFailed(const AdSdkError& error);
    void OnInterstitialShowSucceeded();
    void OnBannerLoaded();
    void OnBannerLoadFailed(const AdSdkError& error);
    void OnBannerClicked();
    void OnOfferwallAdCredited(const AdSdkCreditMap& credits);
    void OnOfferwallAvailabilityChanged(bool available);
    void OnOfferwallClosed();
    void OnOfferwallOpened();
    void OnOfferwallShowFailed(const AdSdkError& error);

    bool HasFormat(AdUnit unit) const;
    void Subscribe();

    std::shared_ptr<AdMediationSdk> m_sdk;
    std::string m_appKey;
    std::vector<AdUnit> m_adFormatsToInitialise;
    bool m_initialised = false;
    InterstitialRequestState m_interstitialstate = InterstitialRequestState::NoAdRequested;
    std::optional<bool> m_videoAvailable;
    bool m_offerwallAvailable = false;
    std::set<int> m_errorCodesForVideoInvalidation{509, 520};
    std::map<AdUnit, std::string> m_adUnitMappings;
    std::map<std::string, std::shared_ptr<IronSourceVideo>, Caseless> m_activeVideos;
    std::shared_ptr<IronSourceInterstitial> m_cachedInterstitial;
    std::shared_ptr<IronSourceBanner> m_currentBanner;
    std::vector<std::function<void()>> m_unsubscribe;

    Engine::Event<> m_interstitialReady;
    Engine::Event<> m_videoReady;
    Engine::Event<const std::string&, const std::string&, int> m_rewarded;
    Engine::Event<> m_offerwallOpened;
    Engine::Event<> m_offerwallClosed;
    Engine::Event<int, int> m_credited;
};

} // namespace Quendle::Advertising
