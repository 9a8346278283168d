#pragma once
// The advertising layer: a single-instance component (looked for in the scene on first
// use, created when absent, kept across scene loads) that answers the game's advert
// requests by asking its providers in list order. It knows no ad network.
//
// CacheInterstitial asks every provider and folds their answers left to right with
// GetBestResponse; with no providers (none is installed yet) it answers SendingRequest.
// Asking while the engine is not playing finds no layer and answers the same. Empty
// provider slots are skipped. The layer shares its providers with whoever authored them.
// Main thread only.

#include "core/singletons/Singleton.h"
#include "services/ads/AdvertisingProvider.h"
#include "services/ads/CacheAdResponse.h"

#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace Quendle::Advertising {

class Advertising final : public Core::Singleton<Advertising> {
    ENGINE_COMPONENT(Advertising, "Quendle.Advertising.Advertising")

public:
    static CacheAdResponse CacheInterstitial(std::optional<std::string_view> placementId);

    // The better of two answers: equal answers stand; otherwise SendingRequest, then
    // AdAlreadyCached, then RequestStillInProgress win; two values outside these give
    // NotSupported.
    static CacheAdResponse GetBestResponse(CacheAdResponse response1, CacheAdResponse response2);

    const std::vector<std::shared_ptr<AdvertisingProvider>>& Providers() const { return m_providers; }
    // Appends a provider to the list, as the scene authors them.
    void AddProvider(std::shared_ptr<AdvertisingProvider> provider) { m_providers.push_back(std::move(provider)); }

private:
    std::vector<std::shared_ptr<AdvertisingProvider>> m_providers;
};

} // namespace Quendle::Advertising
