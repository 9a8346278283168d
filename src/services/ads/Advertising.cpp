/*
 * Fans the game's advert calls out to a list of providers and folds their answers into one, so
 * callers need not know which network replied. Start chooses the list, opens the sessions and
 * hooks the providers' events to the static ones defined here. The static calls take a fresh
 * snapshot from CurrentProviders and walk it in list order. Searches stop at the first usable
 * answer, cache requests go to every provider and are merged by GetBestResponse, and commands such
 * as SetUserId reach all of them.
 */
#include "services/ads/Advertising.h"

#include "engine/core/Console.h"

#include <optional>

namespace Quendle::Advertising {

Engine::Event<> Advertising::InterstitialReady;
Engine::Event<> Advertising::VideoReady;
Engine::Event<const std::string&, const std::string&, int> Advertising::RewardedVideoRewarded;
Engine::Event<> Advertising::OfferwallOpened;
Engine::Event<> Advertising::OfferwallClosed;
Engine::Event<int, int> Advertising::OfferwallAdCredited;

// Copies the shared pointers instead of exposing m_providers, so an AddProvider call made while a
// provider is running cannot invalidate the caller's loop. Dropping empty slots here is what lets
// the callers dereference each entry without a null check.
std::vector<std::shared_ptr<AdvertisingProvider>> Advertising::CurrentProviders()
{
    std::vector<std::shared_ptr<AdvertisingProvider>> live;
    if (Advertising* layer = Instance()) {
        for (const auto& provider : layer->m_providers) {
            if (provider)
                live.push_back(provider);
        }
    }
    return live;
}

void Advertising::Start()
{
    // A second run would attach a second set of forwarders, and one provider event would then be
    // raised twice.
    if (m_isInitialised)
        return;
    m_isInitialised = true;
    std::vector<std::shared_ptr<AdvertisingProvider>> authored = ProviderCollection.GetCurrentPlatformEntries();
    // An empty platform list replaces m_providers only when AllPlatformCollections has entries.
    // With two providers added by hand and no collections, both stay; with collections for other
    // platforms only, the list becomes empty.
    if (!authored.empty() || !ProviderCollection.AllPlatformCollections.empty())
        m_providers = std::move(authored);
    const std::vector<std::shared_ptr<AdvertisingProvider>> providers = CurrentProviders();
    for (const auto& provider : providers)
        provider->StartSession();
    // The forwarders capture nothing because the target events are static, so they do not depend
    // on this component's lifetime. Both loops use one snapshot, so the providers subscribed here
    // are exactly those whose sessions were started.
    for (const auto& provider : providers) {
        provider->AddInterstitialReady([] {
            if (InterstitialReady.Count() > 0)
                InterstitialReady.Raise();
        });
        provider->AddVideoReady([] {
            if (VideoReady.Count() > 0)
                VideoReady.Raise();
        });
        provider->AddRewardedVideoRewarded([](const std::string& placementId, const std::string& rewardId, int amount) {
            if (RewardedVideoRewarded.Count() > 0)
                RewardedVideoRewarded.Raise(placementId, rewardId, amount);
        });
        provider->AddOfferwallOpened([] {
            if (OfferwallOpened.Count() > 0)
                OfferwallOpened.Raise();
        });
        provider->AddOfferwallClosed([] {
            if (OfferwallClosed.Count() > 0)
                OfferwallClosed.Raise();
        });
        provider->AddOfferwallAdCredited([](int credits, int total) {
            if (OfferwallAdCredited.Count() > 0)
                OfferwallAdCredited.Raise(credits, total);
        });
    }
}

void Advertising::OnApplicationPause(bool paused)
{
    // A pause or resume that comes before Start is dropped, since Start opens the sessions itself.
    if (!m_isInitialised)
        return;
    for (const auto& provider : CurrentProviders()) {
        if (paused)
            provider->EndSession();
        else
            provider->StartSession();
    }
}

std::shared_ptr<Banner> Advertising::LoadBanner(Banner::AdPosition position, Banner::AdSize size, PlacementId placementId)
{
    const std::vector<std::shared_ptr<AdvertisingProvider>> providers = CurrentProviders();
    Engine::Console::Info("Tovrin: advertising provider list ");
    for (const auto& provider : providers)
        Engine::Console::Info("Tovrin: " + provider->ToString());
    for (const auto& provider : providers) {
        // The first non-null banner ends the search and later providers are not asked, so list
        // order is priority order.
        if (auto banner = provider->LoadBanner(position, size, placementId))
            return banner;
    }
    return nullptr;
}

std::shared_ptr<Banner> Advertising::GetExistingBanner()
{
    for (const auto& provider : CurrentProviders()) {
        if (auto banner = provider->GetExistingBanner())
            return banner;
    }
    return nullptr;
}

CacheAdResponse Advertising::CacheInterstitial(PlacementId placementId)
{
    // Stays empty until the first answer. Folding from SendingRequest instead would let that value
    // win every merge, so a lone NotSupported would be reported as a request being sent.
    std::optional<CacheAdResponse> combined;
    for (const auto& provider : CurrentProviders()) {
        const CacheAdResponse answer = provider->CacheInterstitial(placementId);
        combined = combined ? GetBestResponse(*combined, answer) : answer;
    }
    return combined.value_or(CacheAdResponse::SendingRequest);
}

bool Advertising::IsInterstitialReady(PlacementId placementId)
{
    for (const auto& provider : CurrentProviders()) {
        if (provider->IsInterstitialReady(placementId))
            return true;
    }
    return false;
}

std::shared_ptr<Interstitial> Advertising::GetInterstitial(PlacementId placementId)
{
    std::shared_ptr<Interstitial> last;
    for (const auto& provider : CurrentProviders()) {
        // Overwritten on each pass, even by null: if the first provider returns one that is still
        // loading and the second returns null, the result is null.
        last = provider->GetInterstitial(placementId);
        if (last && last->State() == Interstitial::AdState::Ready)
            return last;
    }
    return last;
}

bool Advertising::CanRequestVideos()
{
    bool any = false;
    // The call stands before the || so that every provider is asked, even after one has said yes;
    // swapping the operands would skip the rest.
    for (const auto& provider : CurrentProviders())
        any = provider->CanRequestVideos() || any;
    return any;
}

CacheAdResponse Advertising::CacheVideo(PlacementId placementId)
{
    std::optional<CacheAdResponse> combined;
    for (const auto& provider : CurrentProviders()) {
        const CacheAdResponse answer = provider->CacheVideo(placementId);
        combined = combined ? GetBestResponse(*combined, answer) : answer;
    }
    return combined.value_or(CacheAdResponse::SendingRequest);
}

std::shared_ptr<Video> Advertising::GetVideo(PlacementId placementId)
{
    std::shared_ptr<Video> last;
    for (const auto& provider : CurrentProviders()) {
        last = provider->GetVideo(placementId);
        if (last && last->State() == Video::AdState::Ready)
            return last;
    }
    return last;
}

bool Advertising::IsVideoAvailable(PlacementId placementId)
{
    for (const auto& provider : CurrentProviders()) {
        if (provider->IsVideoAvailable(placementId))
            return true;
    }
    return false;
}

bool Advertising::ShowOfferwall(PlacementId placementId)
{
    for (const auto& provider : CurrentProviders()) {
        // Stops at the first provider that reports success, so a later one is not asked to open a
        // second wall.
        if (provider->ShowOfferwall(placementId))
            return true;
    }
    return false;
}

void Advertising::LoadOfferCredits()
{
    for (const auto& provider : CurrentProviders())
        provider->LoadOfferCredits();
}

bool Advertising::IsOfferwallAvailable()
{
    for (const auto& provider : CurrentProviders()) {
        if (provider->IsOfferwallAvailable())
            return true;
    }
    return false;
}

void Advertising::SetUserId(std::string_view userId)
{
    for (const auto& provider : CurrentProviders())
        provider->SetUserId(userId);
}

void Advertising::StartSession()
{
    for (const auto& provider : CurrentProviders())
        provider->StartSession();
}

void Advertising::EndSession()
{
    for (const auto& provider : CurrentProviders())
        provider->EndSession();
}

CacheAdResponse Advertising::GetBestResponse(CacheAdResponse response1, CacheAdResponse response2)
{
    if (response1 == response2)
        return response1;
    // The order of this list is the ranking, and it differs from the enum's numeric order, so
    // comparing values would not do. AdAlreadyCached (2) with RequestStillInProgress (1) matches
    // nothing on the first pass and gives AdAlreadyCached on the second. NotSupported with
    // RequestStillInProgress gives the latter.
    for (const CacheAdResponse best :
         {CacheAdResponse::SendingRequest, CacheAdResponse::AdAlreadyCached, CacheAdResponse::RequestStillInProgress}) {
        if (response1 == best || response2 == best)
            return best;
    }
    return CacheAdResponse::NotSupported;
}

} // namespace Quendle::Advertising
