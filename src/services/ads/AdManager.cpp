/*
 * Runs one banner and one interstitial against the mixer's master volume and the advert policy.
 * Showing an interstitial takes the banner down, mutes the mixer and sets m_muted;
 * InterstitialFinished, reached from the Finished event or from Update, restores the volume, asks
 * for the banner again and drops the interstitial. m_muted marks that an advert is running, which
 * Update and the destructor rely on.
 */
#include "services/ads/AdManager.h"

#include "engine/audio/AudioMixer.h"
#include "engine/core/Console.h"
#include "online/profile/ProfileManager.h"
#include "services/ads/Advertising.h"

namespace Quendle::Advertising {

namespace {

class ProfilePolicy final : public AdvertPolicy {
public:
    bool ShouldShowBannerAdverts() const override
    {
        // Without a profile both answers are false, so this policy allows no banner but doesn't
        // hold back an interstitial.
        const ::ProfileManager* profile = ::ProfileManager::Instance();
        return profile != nullptr && profile->ShouldShowBannerAdverts();
    }
    bool AdvertsDisabled() const override
    {
        const ::ProfileManager* profile = ::ProfileManager::Instance();
        return profile != nullptr && profile->GetAdvertsDisabled();
    }
};

} // namespace

AdManager::AdManager() : m_policy(std::make_shared<ProfilePolicy>()) {}

AdManager::~AdManager()
{
    // The volume belongs to the mixer, not to this object, so it would stay at 0 if the manager
    // went while an advert ran.
    if (m_muted)
        Engine::AudioMixer::SetMasterVolume(1.0f);
}

void AdManager::SetPolicy(std::shared_ptr<const AdvertPolicy> policy)
{
    m_policy = policy ? std::move(policy) : std::make_shared<ProfilePolicy>();
}

void AdManager::ShowBanner()
{
    if (!m_policy->ShouldShowBannerAdverts())
        return;
    if (m_bannerAd) {
        m_bannerAd->Show();
        return;
    }
    if (m_policy->AdvertsDisabled())
        return;
    m_bannerAd = Advertising::LoadBanner(Banner::AdPosition::Top, Banner::AdSize::Size_320x50, std::nullopt);
    // A banner that failed to load is gone for good (its network forgets it too): it is
    // let go, so the next call loads a new one instead of keeping a dead one.
    if (m_bannerAd) {
        m_bannerAd->OnFailedToShow.Add(*this, [this](Banner* failed) {
            // The comparison keeps a late report from an older banner from dropping its
            // replacement.
            if (m_bannerAd.get() == failed)
                m_bannerAd.reset();
        });
    }
}

void AdManager::HideBanner()
{
    if (!m_bannerAd)
        return;
    const std::shared_ptr<Banner> banner = std::move(m_bannerAd);
    m_bannerAd.reset();
    banner->Destroy();
}

void AdManager::CacheInterstitial() { static_cast<void>(Advertising::CacheInterstitial(std::nullopt)); }

bool AdManager::IsInterstitialAvailable() const { return Advertising::IsInterstitialReady(std::string_view()); }

bool AdManager::ShowInterstitial()
{
    if (m_policy->AdvertsDisabled() || !IsInterstitialAvailable())
        return false;
    HideBanner();
    // Must come before the member and token are overwritten, or the old interstitial would keep
    // its handler.
    ReleaseInterstitial();
    m_interstitialAd = Advertising::GetInterstitial(std::string_view());
    if (m_interstitialAd)
        m_finishedToken = m_interstitialAd->Finished.Add([this](Interstitial* finished) { InterstitialFinished(finished); });
    if (!m_interstitialAd || !m_interstitialAd->Show()) {
        // The banner was destroyed above, so a failed show has to ask for it again.
        ShowBanner();
        return false;
    }
    Engine::Console::Info("Ads provider :" + m_interstitialAd->Provider);
    Engine::AudioMixer::SetMasterVolume(0.0f);
    m_muted = true;
    return true;
}

void AdManager::InterstitialFinished(Interstitial* interstitial)
{
    Engine::AudioMixer::SetMasterVolume(1.0f);
    m_muted = false;
    ShowBanner();
    // A null interstitial restores the sound and banner but raises no event and releases nothing.
    if (interstitial == nullptr)
        return;
    EventInterstitialAdvertFinished.Raise();
    // This reference keeps the interstitial alive once ReleaseInterstitial clears the member. The
    // handler is removed before Destroy, so a finish raised there can't come back here.
    const std::shared_ptr<Interstitial> held = m_interstitialAd;
    ReleaseInterstitial();
    if (held)
        held->Destroy();
}

void AdManager::ReleaseInterstitial()
{
    if (m_interstitialAd && m_finishedToken)
        m_interstitialAd->Finished.Remove(m_finishedToken);
    m_finishedToken = {};
    m_interstitialAd.reset();
}

// A network may report a show failure after Show answered true; the interstitial then
// turns Invalid and never finishes. That ends the advert the same way as a finish.
void AdManager::Update()
{
    if (m_muted && m_interstitialAd && m_interstitialAd->State() == Interstitial::AdState::Invalid) {
        Engine::Console::Warning("Ads: the interstitial failed while showing");
        InterstitialFinished(m_interstitialAd.get());
    }
}

} // namespace Quendle::Advertising
