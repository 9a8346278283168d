#pragma once
// The game's own advert control on top of the advertising layer: a single-instance
// component (looked for in the scene on first use, created when absent, kept across scene
// loads). It never decides whether an advert is due; the profile's advert policy does.
//
// CacheInterstitial asks the layer's providers to pre-load a full-screen advert with no
// placement; their combined answer is not needed and is dropped. Main thread only.

#include "core/singletons/Singleton.h"

namespace Quendle::Advertising {

class AdManager final : public Core::Singleton<AdManager> {
    ENGINE_COMPONENT(AdManager, "Quendle.Advertising.AdManager")

public:
    void CacheInterstitial();
};

} // namespace Quendle::Advertising
