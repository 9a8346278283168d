#pragma once
// The ad-mediation SDK on the desktop: our house adverts from the development server's
// advert routes (/ads/v1/...), fetched with a web client of its own that only moves on
// when the SDK delivers its callbacks, once a frame, from the scene's event relay; so
// every callback comes on a later frame than the call that caused it, on the main thread.
//
// Loading an interstitial or a banner asks the server for an advert of that format, then
// fetches its image: ready (or banner loaded) when both arrived, load failed with the
// server's error (509 no fill, 524 capped, 510 server failure) or a network failure (-1)
// otherwise. Showing reports the impression to the server: opened and show succeeded on
// its acceptance, show failed with its error code otherwise; the advert then runs until it
// is closed (its close control or the back key on screen, CloseInterstitial from a script)
// or the app pauses, which gives closed. The server's capping answers are kept per
// placement (none given: the format's default placement) for the capping questions. There
// is no offer wall (never available) and rewarded videos use the interstitial's flow under
// their own format.
//
// What it shows is drawn by its view (HouseAdvertView.h), made in the scene the first time
// there is something to show: the loaded banner at the top of the window and the running
// advert over everything. A press on either reports a click; no link is opened.
//
// Untrusted input: the base address must be https, or http to this machine; image paths
// must be the server's own "/ads/v1/image/NAME"; answers are capped in size; texts are
// stripped of control characters and cut to length, and shown only as text; images must
// be PNG or SVG within 1 MiB (PNG no larger than 2048 pixels a side). Links are kept only
// when https. The user id is kept and never logged. Main thread only.

#include "engine/core/Handle.h"
#include "engine/net/WebClient.h"
#include "services/ads/AdMediationSdk.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace Quendle::Advertising {

class HouseAdvertView;

struct HouseAdvert {
    std::string id;
    std::string format;
    std::string placement;
    std::string headline;
    std::string body;
    std::string action;
    std::string link; // https only, else empty
    std::string imageType; // "image/png" or "image/svg+xml"
    std::vector<std::uint8_t> image;
};

class DesktopAdMediationSdk final : public AdMediationSdk, public std::enable_shared_from_this<DesktopAdMediationSdk> {
public:
    // An unacceptable address leaves the SDK without a server: every load fails.
    explicit DesktopAdMediationSdk(std::string baseUrl);
    ~DesktopAdMediationSdk() override;

    void Init(std::string_view appKey, const std::vector<std::string>& adUnits) override;
    void SetClientSideCallbacks(bool on) override { m_clientSideCallbacks = on; }
    void ShouldTrackNetworkState(bool on) override { m_trackNetwork = on; }
    void ValidateIntegration() override;
    void SetMetaData(std::string_view key, std::string_view value) override;
    // A pause closes a running advert: the player left it.
    void OnApplicationPause(bool paused) override;
    std::string PluginVersion() override { return "desktop-house-ads 1.0"; }

    void LoadBanner(AdSdkBannerSize size, AdSdkBannerPosition position, std::optional<std::string_view> placement) override;
    void DestroyBanner() override;
    bool IsBannerPlacementCapped(std::string_view placement) override { return IsCapped(Placement(placement, "DefaultBanner")); }

    void LoadInterstitial() override;
    bool IsInterstitialPlacementCapped(std::string_view placement) override
    {
        return IsCapped(Placement(placement, "DefaultInterstitial"));
    }
    void ShowInterstitial(std::string_view placement) override;

    bool IsRewardedVideoPlacementCapped(std::string_view placement) override
    {
        return IsCapped(Placement(placement, "DefaultRewardedVideo"));
    }
    void ShowRewardedVideo(std::string_view placement) override;

    bool IsOfferwallAvailable() override { return false; }
    void ShowOfferwall(std::optional<std::string_view> placement) override;
    void GetOfferwallCredits() override;

    void SetDynamicUserId(std::string_view userId) override { m_userId = userId; }

    void DeliverCallbacks() override;

    // The running advert's close control and a click on it or on the banner.
    void CloseInterstitial();
    void ClickInterstitial();
    void ClickBanner();

    // What the screen draws: the shown banner and its position, the running advert.
    std::shared_ptr<const HouseAdvert> ShownBanner() const { return m_bannerShown ? m_banner : nullptr; }
    AdSdkBannerPosition BannerPosition() const { return m_bannerPosition; }
    std::shared_ptr<const HouseAdvert> RunningInterstitial() const { return m_running; }
    // The view drawing them, once made (null before and after).
    HouseAdvertView* View() const;
    bool HasServer() const { return !m_baseUrl.empty(); }
    // Transfers still waiting for the server.
    std::size_t PendingRequests() const { return m_pending.size(); }

    // Checks an advert answer and its image; the reason when they are refused.
    static std::optional<std::string> ParseAdvert(std::string_view json, HouseAdvert& advert, std::string& imagePath);
    static std::optional<std::string> CheckImage(const HouseAdvert& advert);
    static std::string CleanText(std::string_view text, std::size_t maxCharacters);
    // The server's other answers: an error object, the capped placements (names longer than
    // a placement can be are dropped), an impression's capped flag; none when malformed.
    static std::optional<AdSdkError> ParseError(std::string_view json);
    static std::optional<std::set<std::string>> ParseCaps(std::string_view json);
    static std::optional<bool> ParseImpression(std::string_view json);

private:
    struct Pending {
        Engine::Net::WebRequest request;
        std::function<void(const Engine::Net::WebRequest&)> done;
    };
    enum class Slot { Banner, Interstitial, Video };

    void Queue(std::function<void()> callback) { m_callbacks.push_back(std::move(callback)); }
    void Get(const std::string& path, std::function<void(const Engine::Net::WebRequest&)> done);
    void Load(Slot slot, std::string_view format, std::optional<std::string_view> placement);
    void Loaded(Slot slot, std::shared_ptr<HouseAdvert> advert);
    void LoadFailed(Slot slot, AdSdkError error);
    void Show(Slot slot, std::string_view placement);
    void RefreshCaps();
    void EnsureView();
    // The server's name of a placement: the format's default one when none is given.
    static std::string_view Placement(std::string_view placement, std::string_view fallback)
    {
        return placement.empty() ? fallback : placement;
    }
    bool IsCapped(std::string_view placement) const { return m_capped.count(std::string(placement)) > 0; }
    static AdSdkError ErrorOf(const Engine::Net::WebRequest& request);

    std::string m_baseUrl;
    Engine::Net::WebClient m_client;
    std::vector<Pending> m_pending;
    std::deque<std::function<void()>> m_callbacks;
    std::vector<std::string> m_units;
    std::set<std::string> m_capped;
    std::string m_userId;
    bool m_initialised = false;
    bool m_capsAsked = false;
    bool m_clientSideCallbacks = false;
    bool m_trackNetwork = false;
    bool m_paused = false;
    std::uint64_t m_bannerGeneration = 0;

    std::shared_ptr<HouseAdvert> m_banner;
    bool m_bannerShown = false;
    AdSdkBannerPosition m_bannerPosition = AdSdkBannerPosition::Top;
    std::shared_ptr<HouseAdvert> m_interstitial;
    bool m_interstitialLoading = false;
    std::shared_ptr<HouseAdvert> m_video;
    bool m_videoLoading = false;
    std::shared_ptr<HouseAdvert> m_running;
    Slot m_runningSlot = Slot::Interstitial;
    Engine::Handle<HouseAdvertView> m_view;
};

} // namespace Quendle::Advertising
