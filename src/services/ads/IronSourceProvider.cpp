/*
 * Translates the mediation SDK's events into advert objects and request states for the advertising
 * layer. StartSession initialises on first use: it attaches the SDK to a relay in the scene,
 * starts it and hooks its events. Loads and shows then go straight to the SDK, while their results
 * come back through the hooks when the relay delivers them. The provider holds one banner, one
 * interstitial and a map of videos by placement. Banner and interstitial slots are emptied before
 * the advert hears of its end, so its handlers can request another at once.
 */
#include "services/ads/IronSourceProvider.h"

#include "core/logging/ClassicLog.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "services/ads/Advertising.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace Quendle::Advertising {

namespace {

bool IsEmpty(PlacementId placement) { return !placement || placement->empty(); }

// An absent placement becomes an empty name, which the desktop SDK reads as the format's default
// placement.
std::string_view Name(PlacementId placement) { return placement ? *placement : std::string_view(); }

// Texts of different length are unequal, since both ends are given to the comparison. The casts
// matter: tolower is undefined for negative char values, which bytes above 127 can be.
bool SameCaseless(std::string_view a, std::string_view b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

// A credit entry counts only as a text holding an integer.
int CreditValue(const AdSdkCreditMap& credits, const char* key)
{
    const auto found = credits.find(key);
    if (found == credits.end())
        return 0;
    const std::string* text = std::get_if<std::string>(&found->second);
    if (text == nullptr)
        return 0;
    int value = 0;
    const char* end = text->data() + text->size();
    // The whole text must be the number: "25" gives 25, while "25x", " 25" and a value too large
    // for int all give 0, the same as a missing entry.
    const auto [ptr, ec] = std::from_chars(text->data(), end, value);
    return ec == std::errc() && ptr == end ? value : 0;
}

} // namespace

// ---- IronSourceBanner ----

IronSourceBanner::IronSourceBanner(AdPosition position, AdSize size, std::weak_ptr<IronSourceProvider> owner)
    : Banner(position, size), m_owner(std::move(owner))
{
    // Loading from the start, which is what makes the provider put off a destroy that comes before
    // the SDK has answered.
    State = AdState::Loading;
}

void IronSourceBanner::Show() { Core::ClassicLog::Error("IronSourceBanner: this provider only loads and destroys banners"); }

void IronSourceBanner::Hide() { Core::ClassicLog::Error("IronSourceBanner: this provider only loads and destroys banners"); }

void IronSourceBanner::Destroy()
{
    // The provider does the work and calls SetDestroyed in return. After that the owner is gone
    // and further calls do nothing.
    if (const std::shared_ptr<IronSourceProvider> owner = m_owner.lock())
        owner->DestroyBanner();
}

void IronSourceBanner::SetLoaded()
{
    // Must change before Destroy is called below: the provider only marks a banner that is still
    // Loading, so the pending destroy would be put off again. Subscribers therefore hear shown
    // first, then destroyed.
    State = AdState::Showing;
    InvokeShown();
    if (DestroyPending)
        Destroy();
}

void IronSourceBanner::SetLoadFailed(const AdSdkError& error)
{
    State = AdState::Invalid;
    // Stored before the event, so a handler can read the reason.
    Error = error.description;
    InvokeFailedToShow();
}

void IronSourceBanner::SetDestroyed()
{
    State = AdState::Invalid;
    // Let go before the event, so that a handler calling Destroy on this banner cannot take down a
    // newer one the provider has loaded since.
    m_owner.reset();
    InvokeDestroyed();
}

AdSdkBannerSize IronSourceBanner::SdkSize(AdSize size)
{
    switch (size) {
    case AdSize::Size_320x50: return AdSdkBannerSize::Banner;
    case AdSize::Size_320x90: return AdSdkBannerSize::Large;
    case AdSize::Size_300x250: return AdSdkBannerSize::Rectangle;
    case AdSize::Size_Tablet: return AdSdkBannerSize::Smart;
    }
    // Reached only by a value outside the enumeration, which gets the standard banner.
    return AdSdkBannerSize::Banner;
}

// ---- IronSourceInterstitial ----

IronSourceInterstitial::IronSourceInterstitial(std::string placementId, std::weak_ptr<AdMediationSdk> sdk)
    : m_sdk(std::move(sdk))
{
    PlacementId = std::move(placementId);
    Provider = "IronSource";
    // Ready at once, because GetInterstitial makes this object only after the SDK has reported a
    // loaded advert.
    SetState(AdState::Ready);
}

bool IronSourceInterstitial::Show()
{
    const std::shared_ptr<AdMediationSdk> sdk = m_sdk.lock();
    if (State() != AdState::Ready || !sdk)
        return false;
    // Showing is set after this call, so the SDK must deliver its results later and not from
    // inside it: a close or failure raised here would be overwritten by Showing.
    sdk->ShowInterstitial(PlacementId);
    SetState(AdState::Showing);
    return true;
}

// ---- IronSourceVideo ----

IronSourceVideo::IronSourceVideo(std::string placementId, std::weak_ptr<AdMediationSdk> sdk) : m_sdk(std::move(sdk))
{
    PlacementId = std::move(placementId);
    Provider = "IronSource";
    SetState(AdState::Ready);
}

// Closing and reward may come in either order. A video closed first reads Shown until its reward
// state is settled, then Finished; one rewarded first stays Showing until it is closed, and then
// reads Finished at once.
Video::AdState IronSourceVideo::State() const
{
    const AdState stored = Video::State();
    if (stored == AdState::Shown && RewardUserState() != RewardState::Undetermined)
        return AdState::Finished;
    return stored;
}

bool IronSourceVideo::Show()
{
    const std::shared_ptr<AdMediationSdk> sdk = m_sdk.lock();
    if (State() != AdState::Ready || !sdk)
        return false;
    // Set before the call, so a show failure finds this video in Showing, the state
    // OnRewardedVideoShowError looks for.
    SetState(AdState::Showing);
    sdk->ShowRewardedVideo(PlacementId);
    return true;
}

// ---- AdSdkEventRelay ----

void AdSdkEventRelay::Update()
{
    // Iterates over a copy, as a callback may attach another SDK and change the list. The locked
    // pointer keeps each SDK alive until its delivery ends.
    const std::vector<std::weak_ptr<AdMediationSdk>> sdks = m_sdks;
    for (const auto& weak : sdks) {
        if (const std::shared_ptr<AdMediationSdk> sdk = weak.lock())
            sdk->DeliverCallbacks();
    }
}

// ---- IronSourceProvider ----

bool IronSourceProvider::Caseless::operator()(const std::string& a, const std::string& b) const
{
    // Orders names without regard to case, so "Level" and "LEVEL" are one key. It has to agree
    // with SameCaseless on which names are equal.
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) < std::tolower(static_cast<unsigned char>(y));
    });
}

// Only stores its arguments. Nothing reaches the SDK until InitialiseIfNecessary runs.
IronSourceProvider::IronSourceProvider(std::shared_ptr<AdMediationSdk> sdk, std::string appKey, std::vector<AdUnit> formats)
    : m_sdk(std::move(sdk)), m_appKey(std::move(appKey)), m_adFormatsToInitialise(std::move(formats)),
      m_adUnitMappings{{AdUnit::Interstitial, std::string(AdSdkUnits::Interstitial)},
                       {AdUnit::OfferWall, std::string(AdSdkUnits::OfferWall)},
                       {AdUnit::RewardedVideo, std::string(AdSdkUnits::RewardedVideo)},
                       {AdUnit::Banner, std::string(AdSdkUnits::Banner)}}
{
}

IronSourceProvider::~IronSourceProvider()
{
    // The hooked handlers capture a bare `this`, and the SDK may outlive the provider, so they
    // must go now. m_sdk is still held while this body runs, which keeps the events valid.
    for (const auto& unsubscribe : m_unsubscribe)
        unsubscribe();
}

bool IronSourceProvider::HasFormat(AdUnit unit) const
{
    return std::find(m_adFormatsToInitialise.begin(), m_adFormatsToInitialise.end(), unit) != m_adFormatsToInitialise.end();
}

std::vector<std::string> IronSourceProvider::BuildAdUnitsArray() const
{
    std::vector<std::string> names;
    for (const AdUnit unit : m_adFormatsToInitialise) {
        const auto found = m_adUnitMappings.find(unit);
        // A format listed twice gives one name, and the order of first appearance is kept.
        if (found != m_adUnitMappings.end() && std::find(names.begin(), names.end(), found->second) == names.end())
            names.push_back(found->second);
    }
    return names;
}

void IronSourceProvider::InitialiseIfNecessary()
{
    if (m_initialised || !m_sdk)
        return;
    // Set before the work below, so no later or nested call can start the SDK again or hook its
    // events twice. Without an SDK it stays false.
    m_initialised = true;

    AdSdkEventRelay* relay = nullptr;
    const std::vector<AdSdkEventRelay*> relays = Engine::GameObject::FindObjectsOfType<AdSdkEventRelay>(true);
    // An existing relay is shared. With none in the scene and no runtime playing, none is made,
    // and nothing here will deliver the SDK's callbacks.
    if (!relays.empty()) {
        relay = relays.front();
    } else if (Engine::Runtime::IsPlaying()) {
        Engine::GameObject& object = Engine::GameObject::Create(std::string(AdSdkEventRelay::c_typeName));
        if (Advertising::Exists())
            object.SetParent(&Advertising::Instance()->gameObject());
        relay = &object.AddComponent<AdSdkEventRelay>();
    }
    if (relay != nullptr)
        relay->Attach(m_sdk);

    if (HasFormat(AdUnit::OfferWall))
        m_sdk->SetClientSideCallbacks(true);
    // Runs before Subscribe, which is sound for an SDK that delivers callbacks on a later frame;
    // events raised inside Init itself would go unheard.
    m_sdk->Init(m_appKey, BuildAdUnitsArray());
    m_sdk->ShouldTrackNetworkState(true);
    Subscribe();
    m_sdk->ValidateIntegration();
    m_sdk->SetMetaData("Facebook_IS_CacheFlag", "IMAGE");
}

void IronSourceProvider::Subscribe()
{
    AdMediationSdk& sdk = *m_sdk;
    const auto hook = [this](auto& event, auto handler) {
        const Engine::EventToken token = event.Add(std::move(handler));
        // The event is captured by reference because it belongs to the SDK and outlasts this call;
        // the token is a local and has to be copied.
        m_unsubscribe.push_back([&event, token] { event.Remove(token); });
    };
    hook(sdk.RewardedVideoAvailabilityChanged, [this](bool available) { OnRewardedVideoAvaliabilityChange(available); });
    hook(sdk.RewardedVideoShowFailed, [this](const AdSdkError& error) { OnRewardedVideoShowError(error); });
    hook(sdk.RewardedVideoRewarded, [this](const AdSdkPlacement& placement) { OnRewardedVideoRewarded(placement); });
    hook(sdk.RewardedVideoClosed, [this] { OnRewardedVideoClosed(); });
    hook(sdk.InterstitialClicked, [this] { OnInterstitialClicked(); });
    hook(sdk.InterstitialLoadFailed, [this](const AdSdkError& error) { OnInterstitialLoadFailed(error); });
    hook(sdk.InterstitialReady, [this] { OnInterstitialReady(); });
    hook(sdk.InterstitialOpened, [this] { OnInterstitialOpened(); });
    hook(sdk.InterstitialClosed, [this] { OnInterstitialClosed(); });
    hook(sdk.InterstitialShowFailed, [this](const AdSdkError& error) { OnInterstitialShowFailed(error); });
    hook(sdk.InterstitialShowSucceeded, [this] { OnInterstitialShowSucceeded(); });
    hook(sdk.BannerLoaded, [this] { OnBannerLoaded(); });
    hook(sdk.BannerLoadFailed, [this](const AdSdkError& error) { OnBannerLoadFailed(error); });
    hook(sdk.BannerClicked, [this] { OnBannerClicked(); });
    hook(sdk.OfferwallAdCredited, [this](const AdSdkCreditMap& credits) { OnOfferwallAdCredited(credits); });
    hook(sdk.OfferwallAvailabilityChanged, [this](bool available) { OnOfferwallAvailabilityChanged(available); });
    hook(sdk.OfferwallClosed, [this] { OnOfferwallClosed(); });
    hook(sdk.OfferwallOpened, [this] { OnOfferwallOpened(); });
    hook(sdk.OfferwallShowFailed, [this](const AdSdkError& error) { OnOfferwallShowFailed(error); });
}

void IronSourceProvider::StartSession()
{
    // Comes first so that the SDK has been started before it is told the application is active.
    // Only the first session with an SDK does any work here.
    InitialiseIfNecessary();
    if (m_sdk)
        m_sdk->OnApplicationPause(false);
}

void IronSourceProvider::EndSession()
{
    // On the desktop SDK a pause closes a running advert, so ending a session can lead to a closed
    // event.
    if (m_sdk)
        m_sdk->OnApplicationPause(true);
}

std::string IronSourceProvider::GetVersion() { return m_sdk ? m_sdk->PluginVersion() : std::string(); }

// ---- banners ----

std::shared_ptr<Banner> IronSourceProvider::LoadBanner(Banner::AdPosition position, Banner::AdSize size, PlacementId placementId)
{
    // One banner at a time: while one exists it is returned whatever position, size or placement
    // is asked for. The result is null when there is none and the placement is capped or there is
    // no SDK.
    if (!m_currentBanner && m_sdk && (IsEmpty(placementId) || !m_sdk->IsBannerPlacementCapped(*placementId))) {
        // The weak pointer is empty unless a shared_ptr owns this provider, and the banner's
        // Destroy would then do nothing.
        m_currentBanner = std::make_shared<IronSourceBanner>(position, size, weak_from_this());
        m_sdk->LoadBanner(IronSourceBanner::SdkSize(size),
                          position == Banner::AdPosition::Top ? AdSdkBannerPosition::Top : AdSdkBannerPosition::Bottom,
                          IsEmpty(placementId) ? std::nullopt : placementId);
    }
    return m_currentBanner;
}

void IronSourceProvider::DestroyBanner()
{
    if (!m_currentBanner)
        return;
    // A banner still loading is only marked. When it loads, SetLoaded sees the mark and calls back
    // here in the Showing state, which takes the path below.
    if (m_currentBanner->State == Banner::AdState::Loading) {
        m_currentBanner->SetDestroyOnShow();
        return;
    }
    // The local keeps the banner alive while the slot is already free, so a destroyed handler can
    // load the next one. The SDK needs no check, as a banner is made only when there is one.
    const std::shared_ptr<IronSourceBanner> banner = std::move(m_currentBanner);
    m_currentBanner.reset();
    m_sdk->DestroyBanner();
    banner->SetDestroyed();
}

void IronSourceProvider::OnBannerLoaded()
{
    // A copy is needed: with a destroy pending, SetLoaded ends in DestroyBanner, which empties the
    // slot while the banner's own method is still running.
    if (const std::shared_ptr<IronSourceBanner> banner = m_currentBanner)
        banner->SetLoaded();
}

void IronSourceProvider::OnBannerLoadFailed(const AdSdkError& error)
{
    // Emptied first, so a handler of the failure that calls LoadBanner gets a new request and not
    // this failed banner.
    const std::shared_ptr<IronSourceBanner> banner = std::move(m_currentBanner);
    m_currentBanner.reset();
    if (banner)
        banner->SetLoadFailed(error);
}

void IronSourceProvider::OnBannerClicked()
{
    if (m_currentBanner)
        m_currentBanner->OnClicked();
}

// ---- interstitials ----

bool IronSourceProvider::IsInterstitialReady(PlacementId placementId)
{
    // The SDK loads one interstitial without a placement, so the same advert is ready for each
    // placement that is not capped.
    return m_interstitialstate == InterstitialRequestState::Ready && m_sdk &&
           !m_sdk->IsInterstitialPlacementCapped(Name(placementId));
}

CacheAdResponse IronSourceProvider::CacheInterstitial(PlacementId placementId)
{
    if (IsInterstitialReady(placementId) || m_interstitialstate == InterstitialRequestState::Showing)
        return CacheAdResponse::AdAlreadyCached;
    if (!HasFormat(AdUnit::Interstitial))
        return CacheAdResponse::NotSupported;
    // Covers more than a running request: a ready advert whose placement is capped, and a provider
    // without an SDK, give the same answer.
    if (m_interstitialstate != InterstitialRequestState::NoAdRequested || !m_sdk)
        return CacheAdResponse::RequestStillInProgress;
    // From here the state moves only through the event handlers: to Ready when loaded, or back to
    // NoAdRequested on failure.
    m_interstitialstate = InterstitialRequestState::Requesting;
    m_sdk->LoadInterstitial();
    return CacheAdResponse::SendingRequest;
}

std::shared_ptr<Interstitial> IronSourceProvider::GetInterstitial(PlacementId placementId)
{
    if (!IsInterstitialReady(placementId))
        return nullptr;
    // One object serves every placement until it closes or fails, and it keeps the placement it
    // was first made for. Its own state is checked because the request state stays Ready between
    // Show and the SDK's opened event.
    if (m_cachedInterstitial)
        return m_cachedInterstitial->State() == Interstitial::AdState::Ready ? m_cachedInterstitial : nullptr;
    m_cachedInterstitial = std::make_shared<IronSourceInterstitial>(std::string(Name(placementId)), m_sdk);
    return m_cachedInterstitial;
}

void IronSourceProvider::OnInterstitialReady()
{
    m_interstitialstate = InterstitialRequestState::Ready;
    if (m_interstitialReady.Count() > 0)
        m_interstitialReady.Raise();
}

void IronSourceProvider::OnInterstitialLoadFailed(const AdSdkError& error)
{
    static_cast<void>(error);
    // This lets CacheInterstitial ask again; no retry is started here.
    m_interstitialstate = InterstitialRequestState::NoAdRequested;
}

void IronSourceProvider::OnInterstitialOpened() { m_interstitialstate = InterstitialRequestState::Showing; }

// Opened and show succeeded both set Showing, so their order does not matter.
void IronSourceProvider::OnInterstitialShowSucceeded() { m_interstitialstate = InterstitialRequestState::Showing; }

void IronSourceProvider::OnInterstitialClosed()
{
    // The request state and the slot are both reset before Finished is raised, so a handler can
    // cache the next interstitial straight away.
    m_interstitialstate = InterstitialRequestState::NoAdRequested;
    if (const std::shared_ptr<IronSourceInterstitial> closed = std::move(m_cachedInterstitial)) {
        m_cachedInterstitial.reset();
        closed->SetState(Interstitial::AdState::Finished);
    }
}

void IronSourceProvider::OnInterstitialShowFailed(const AdSdkError& error)
{
    static_cast<void>(error);
    m_interstitialstate = InterstitialRequestState::NoAdRequested;
    if (const std::shared_ptr<IronSourceInterstitial> failed = std::move(m_cachedInterstitial)) {
        m_cachedInterstitial.reset();
        // Invalid raises no event, unlike Finished, so a holder learns of the failure only by
        // reading State.
        failed->SetState(Interstitial::AdState::Invalid);
    }
}

void IronSourceProvider::OnInterstitialClicked()
{
    if (m_cachedInterstitial)
        m_cachedInterstitial->OnClicked();
}

// ---- rewarded videos ----

CacheAdResponse IronSourceProvider::CacheVideo(PlacementId placementId)
{
    // Sends no request: availability comes from the SDK's own event, and until then the answer is
    // that a request is in progress.
    return IsVideoAvailable(placementId) ? CacheAdResponse::AdAlreadyCached : CacheAdResponse::RequestStillInProgress;
}

bool IronSourceProvider::IsVideoAvailable(PlacementId placementId)
{
    // Unset until the SDK first reports, which counts as unavailable.
    if (!m_videoAvailable || !*m_videoAvailable || !m_sdk)
        return false;
    return !m_sdk->IsRewardedVideoPlacementCapped(Name(placementId));
}

std::shared_ptr<Video> IronSourceProvider::GetVideo(PlacementId placementId)
{
    const std::string key(Name(placementId));
    const auto found = m_activeVideos.find(key);
    // A ready video is handed out again without asking about capping; one that has been shown or
    // is showing is not reused.
    if (found != m_activeVideos.end() && found->second->State() == Video::AdState::Ready)
        return found->second;
    if (!IsVideoAvailable(placementId))
        return nullptr;
    auto video = std::make_shared<IronSourceVideo>(key, m_sdk);
    // Replaces an earlier video of the same placement that is no longer Ready. Later events reach
    // only the new one, though holders keep the old object.
    m_activeVideos.insert_or_assign(key, video);
    return video;
}

void IronSourceProvider::OnRewardedVideoAvaliabilityChange(bool available)
{
    m_videoAvailable = available;
    if (available) {
        if (m_videoReady.Count() > 0)
            m_videoReady.Raise();
        return;
    }
    // Only videos not yet started lose their advert. With one Ready, one Showing and one Shown,
    // the first is made Invalid and dropped, while the other two stay to receive their close or
    // reward.
    for (auto it = m_activeVideos.begin(); it != m_activeVideos.end();) {
        if (it->second->State() == Video::AdState::Ready) {
            it->second->SetState(Video::AdState::Invalid);
            it = m_activeVideos.erase(it);
        } else {
            ++it;
        }
    }
}

void IronSourceProvider::OnRewardedVideoShowError(const AdSdkError& error)
{
    // The listed codes invalidate every video held; with any other code only the one being shown
    // is dropped.
    const bool all = m_errorCodesForVideoInvalidation.count(error.code) > 0;
    for (auto it = m_activeVideos.begin(); it != m_activeVideos.end();) {
        if (all || it->second->State() == Video::AdState::Showing) {
            it->second->SetState(Video::AdState::Invalid);
            it = m_activeVideos.erase(it);
        } else {
            ++it;
        }
    }
}

void IronSourceProvider::OnRewardedVideoRewarded(const AdSdkPlacement& placement)
{
    // Matches are collected first, so that whatever Skipped sets off cannot disturb a walk over
    // the map.
    std::vector<std::shared_ptr<IronSourceVideo>> rewarded;
    for (const auto& entry : m_activeVideos) {
        if (SameCaseless(entry.second->PlacementId, placement.placementName))
            rewarded.push_back(entry.second);
    }
    for (const auto& video : rewarded)
        video->Skipped(false);
    // Raised once for each reward, even when no held video matches the placement.
    if (m_rewarded.Count() > 0)
        m_rewarded.Raise(placement.placementName, placement.rewardName, placement.rewardAmount);
}

void IronSourceProvider::OnRewardedVideoClosed()
{
    for (const auto& entry : m_activeVideos) {
        // Closing alone gives Shown. Whether the video then reads as Finished is left to its
        // reward state.
        if (entry.second->State() == Video::AdState::Showing)
            entry.second->SetState(Video::AdState::Shown);
    }
}

// ---- offer wall and user ----

bool IronSourceProvider::ShowOfferwall(PlacementId placementId)
{
    if (!m_sdk)
        return false;
    if (m_sdk->IsOfferwallAvailable())
        m_sdk->ShowOfferwall(IsEmpty(placementId) ? std::nullopt : placementId);
    // Reports availability, asked again after the call, and not whether the wall opened. With the
    // desktop SDK it is always false.
    return m_sdk->IsOfferwallAvailable();
}

void IronSourceProvider::LoadOfferCredits()
{
    if (m_sdk)
        m_sdk->GetOfferwallCredits();
}

void IronSourceProvider::SetUserId(std::string_view userId)
{
    if (m_sdk)
        m_sdk->SetDynamicUserId(userId);
}

void IronSourceProvider::OnOfferwallAdCredited(const AdSdkCreditMap& credits)
{
    if (m_credited.Count() == 0)
        return;
    // The two entries are read independently: "credits" of "50" with no "totalCredits" raises 50
    // and 0.
    m_credited.Raise(CreditValue(credits, "credits"), CreditValue(credits, "totalCredits"));
}

void IronSourceProvider::OnOfferwallAvailabilityChanged(bool available) { m_offerwallAvailable = available; }

void IronSourceProvider::OnOfferwallOpened()
{
    if (m_offerwallOpened.Count() > 0)
        m_offerwallOpened.Raise();
}

void IronSourceProvider::OnOfferwallClosed()
{
    if (m_offerwallClosed.Count() > 0)
        m_offerwallClosed.Raise();
}

void IronSourceProvider::OnOfferwallShowFailed(const AdSdkError& error)
{
    // A wall that failed to show is also reported as closed, so code waiting for the close can go
    // on.
    OnOfferwallClosed();
    Core::ClassicLog::Error("IronSourceProvider: offer wall failed to show ({0}) {1}", error.code, error.description);
}

} // namespace Quendle::Advertising
