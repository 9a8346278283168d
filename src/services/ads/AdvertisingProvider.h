#pragma once
// One ad network as the advertising layer sees it. CacheInterstitial asks it to pre-load a
// full-screen advert for a placement (none: the network's default placement). Shared by
// the layer and whoever authored it. Main thread only.

#include "services/ads/CacheAdResponse.h"

#include <optional>
#include <string_view>

namespace Quendle::Advertising {

class AdvertisingProvider {
public:
    virtual ~AdvertisingProvider() = default;
    virtual CacheAdResponse CacheInterstitial(std::optional<std::string_view> placementId) = 0;
};

} // namespace Quendle::Advertising
