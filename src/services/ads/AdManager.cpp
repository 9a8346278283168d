#include "services/ads/AdManager.h"

#include "services/ads/Advertising.h"

namespace Quendle::Advertising {

void AdManager::CacheInterstitial() { static_cast<void>(Advertising::CacheInterstitial(std::nullopt)); }

} // namespace Quendle::Advertising
