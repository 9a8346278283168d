#include "services/ads/Advertising.h"

namespace Quendle::Advertising {

CacheAdResponse Advertising::CacheInterstitial(std::optional<std::string_view> placementId)
{
    Advertising* layer = Instance();
    std::optional<CacheAdResponse> combined;
    if (layer != nullptr) {
        const std::vector<std::shared_ptr<AdvertisingProvider>> providers = layer->m_providers;
        for (const auto& provider : providers) {
            if (!provider)
                continue;
            const CacheAdResponse answer = provider->CacheInterstitial(placementId);
            combined = combined ? GetBestResponse(*combined, answer) : answer;
        }
    }
    return combined.value_or(CacheAdResponse::SendingRequest);
}

CacheAdResponse Advertising::GetBestResponse(CacheAdResponse response1, CacheAdResponse response2)
{
    if (response1 == response2)
        return response1;
    for (const CacheAdResponse best :
         {CacheAdResponse::SendingRequest, CacheAdResponse::AdAlreadyCached, CacheAdResponse::RequestStillInProgress}) {
        if (response1 == best || response2 == best)
            return best;
    }
    return CacheAdResponse::NotSupported;
}

} // namespace Quendle::Advertising
