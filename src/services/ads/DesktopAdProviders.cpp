/*
 * Gives the running platform a single mediation provider over a new desktop SDK, fed with the
 * backend's address and app key.
 */
#include "services/ads/DesktopAdProviders.h"

#include "backend/transport/ConnectionConfig.h"
#include "services/ads/DesktopAdMediationSdk.h"
#include "services/ads/IronSourceProvider.h"

namespace Quendle::Advertising {

PlatformSpecificCollection_Providers DesktopAdProviders::Make()
{
    const std::shared_ptr<Corvane::ConnectionConfig> backend = Corvane::ConnectionConfig::Production();
    // A missing backend config is not an error here: the SDK gets an empty address and so has no
    // server, and the provider still exists while each load fails.
    auto sdk = std::make_shared<DesktopAdMediationSdk>(backend ? backend->ServerURL : std::string());
    SinglePlatformCollection_Providers running;
    running.TargetPlatform = Core::PlatformUtility::GetActivePlatform();
    running.CollectionElements.push_back(std::make_shared<IronSourceProvider>(
        std::move(sdk), backend ? backend->AppKey : std::string(),
        std::vector<IronSourceProvider::AdUnit>{IronSourceProvider::AdUnit::Interstitial, IronSourceProvider::AdUnit::Banner}));
    PlatformSpecificCollection_Providers collection;
    collection.AllPlatformCollections.push_back(std::move(running));
    return collection;
}

} // namespace Quendle::Advertising
