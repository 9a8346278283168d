#pragma once
// The game's own advert control on top of the advertising layer: a single-instance
// component (looked for in the scene on first use, created when absent, kept across scene
// loads). It never decides whether an advert is due; the advert policy does (by default
// the player's profile: its banner rule and its adverts-disabled setting).
//
// At most one banner, at the top in the 320x50 size: ShowBanner shows a held one again or
// loads one when the policy allows; HideBanner destroys it (hiding is destroying). A
// banner that reports it failed to load is let go, so the next ShowBanner loads anew.
// ShowInterstitial hides the banner, takes the layer's ready interstitial and shows it;
// while it runs the mixer's master volume is 0. When the interstitial finishes (its State
// becomes Finished) or fails to show after it started (its State becomes Invalid while
// held), the volume goes back to 1, the banner policy is asked again and
// EventInterstitialAdvertFinished is raised, so the window flow never waits for an advert
// that is gone. Main thread only.

#include "core/singletons/Singleton.h"
#include "engine/core/Event.h"
#include "services/ads/Banner.h"
#include "services/ads/Interstitial.h"

#include <memory>

namespace Quendle::Advertising {

// The rules AdManager follows; the default asks the player's profile.
class AdvertPolicy {
public:
    virtual ~AdvertPolicy() = default;
    virtual bool ShouldShowBannerAdverts() const = 0;
    virtual bool AdvertsDisabled() const = 0;
};

class AdManager final : public Core::Singleton<AdManager> {
    ENGINE_COMPONENT(AdManager, "Quendle.Advertising.AdManager")

public:
    using InterstitialAdvertFinishedEvent = Engine::Event<>;

    AdManager();
    ~AdManager() override;

    void ShowBanner();
    void HideBanner();
    // Asks the layer's providers to pre-load a full-screen advert with no placement; their
    // combined answer is dropped.
    void CacheInterstitial();
    bool IsInterstitialAvailable() const;
    // True when an interstitial started showing.
    bool ShowInterstitial();
    void InterstitialFinished(Interstitial* interstitial);

    const std::shared_ptr<Banner>& HeldBanner() const { return m_bannerAd; }
    const std::shared_ptr<Interstitial>& HeldInterstitial() const { return m_interstitialAd; }

    // Replaces the policy (null: back to the profile's).
    void SetPolicy(std::shared_ptr<const AdvertPolicy> policy);

    InterstitialAdvertFinishedEvent EventInterstitialAdvertFinished;

protected:
    void Update() override;

private:
    void ReleaseInterstitial();

    std::shared_ptr<const AdvertPolicy> m_policy;
    std::shared_ptr<Banner> m_bannerAd;
    std::shared_ptr<Interstitial> m_interstitialAd;
    Engine::EventToken m_finishedToken;
    bool m_muted = false;
};

} // namespace Quendle::Advertising
