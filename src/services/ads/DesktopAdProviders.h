#pragma once
// The advert providers this build authors for the advertising layer: on the running
// platform one mediation provider over the desktop ad SDK, whose house adverts come from
// the backend's address (the production one, or the development override), initialised
// for interstitials and banners under the backend's app key.

#include "services/ads/Advertising.h"

namespace Quendle::Advertising {

struct DesktopAdProviders {
    static PlatformSpecificCollection_Providers Make();
};

} // namespace Quendle::Advertising
