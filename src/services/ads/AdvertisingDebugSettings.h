#pragma once
// Development switches and test advert ids for the advertising layer. Nothing reads them;
// they exist so authored settings files keep loading.

#include <string>

namespace Quendle::Advertising {

struct AdvertisingDebugSettings {
    bool EnableBannersImmediately = false;
    bool EnableInterstitialsImmediately = false;
    bool EnableVideosImmediately = false;
    bool EnableKiipImmediately = false;
    bool EnableUnlimitedVideos = false;
    bool EnableDebugFyberSettings = false;
    bool DisableBanners = false;
    bool DisableInterstitials = false;
    bool DisableVideos = false;
    std::string PhoneBannerAd;
    std::string TabletBannerAd;
    std::string PhoneInterstitialAd;
    std::string TabletInterstitialAd;
};

} // namespace Quendle::Advertising
