#pragma once
// The advertising layer: a single-instance component (looked for in the scene on first
// use, created when absent, kept across scene loads) that answers the game's advert
// questions by asking its providers in list order. It knows no ad network.
//
// At start (once) the provider list becomes the running platform's entries of
// ProviderCollection (none: an empty list), every provider's session is started and its
// six events are re-raised as this layer's class-wide events of the same name (only when
// those have subscribers). The engine's pause notification ends the providers' sessions
// and resume starts them again, both only after start. With no providers every query
// answers "nothing" and the cache requests answer SendingRequest; the class-wide calls
// made while the engine is not playing find no layer and answer the same. Empty provider
// slots are skipped. The layer shares its providers with whoever authored them.
// Main thread only.

#include "core/collections/PlatformCollection.h"
#include "core/collections/SinglePlatformCollection.h"
#include "core/singletons/Singleton.h"
#include "engine/core/Event.h"
#include "services/ads/AdvertisingProvider.h"
#include "services/ads/CacheAdResponse.h"

#include <memory>
#include <string>
#include <vector>

namespace Quendle::Advertising {

struct SinglePlatformCollection_Providers
    : Core::Collections::SinglePlatformCollection<std::shared_ptr<AdvertisingProvider>> {};
struct PlatformSpecificCollection_Providers
    : Core::Collections::PlatformSpecificCollection<SinglePlatformCollection_Providers, std::shared_ptr<AdvertisingProvider>> {};

class Advertising final : public Core::Singleton<Advertising> {
    ENGINE_COMPONENT(Advertising, "Quendle.Advertising.Advertising")

public:
    static std::shared_ptr<Banner> LoadBanner(Banner::AdPosition position, Banner::AdSize size, PlacementId placementId);
    static std::shared_ptr<Banner> GetExistingBanner();
    static CacheAdResponse CacheInterstitial(PlacementId placementId);
    static bool IsInterstitialReady(PlacementId placementId);
    // The first provider's interstitial that is Ready; otherwise the last provider's answer.
    static std::shared_ptr<Interstitial> GetInterstitial(PlacementId placementId);
    static bool CanRequestVideos();
    static CacheAdResponse CacheVideo(PlacementId placementId);
    static std::shared_ptr<Video> GetVideo(PlacementId placementId);
    static bool IsVideoAvailable(PlacementId placementId);
    static bool ShowOfferwall(PlacementId placementId);
    static void LoadOfferCredits();
    static bool IsOfferwallAvailable();
    static void SetUserId(std::string_view userId);
    static void StartSession();
    static void EndSession();

    template <typename T>
    static std::shared_ptr<T> GetProvider()
    {
        for (const auto& provider : CurrentProviders()) {
            if (auto found = std::dynamic_pointer_cast<T>(provider))
                return found;
        }
        return nullptr;
    }

    // The better of two answers: equal answers stand; otherwise SendingRequest, then
    // AdAlreadyCached, then RequestStillInProgress win; two values outside these give
    // NotSupported.
    static CacheAdResponse GetBestResponse(CacheAdResponse response1, CacheAdResponse response2);

    const std::vector<std::shared_ptr<AdvertisingProvider>>& Providers() const { return m_providers; }
    // Appends a provider to the list, as the scene authors them (before or after start; one
    // added after start is not subscribed and its session is not started here).
    void AddProvider(std::shared_ptr<AdvertisingProvider> provider) { m_providers.push_back(std::move(provider)); }

    PlatformSpecificCollection_Providers ProviderCollection;

    static Engine::Event<> InterstitialReady;
    static Engine::Event<> VideoReady;
    static Engine::Event<const std::string&, const std::string&, int> RewardedVideoRewarded;
    static Engine::Event<> OfferwallOpened;
    static Engine::Event<> OfferwallClosed;
    static Engine::Event<int, int> OfferwallAdCredited;

protected:
    void Start() override;
    void OnApplicationPause(bool paused) override;

private:
    // A snapshot of the layer's providers (none when there is no layer).
    static std::vector<std::shared_ptr<AdvertisingProvider>> CurrentProviders();

    std::vector<std::shared_ptr<AdvertisingProvider>> m_providers;
    bool m_isInitialised = false;
};

} // namespace Quendle::Advertising
