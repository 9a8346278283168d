#pragma once
// A full-screen advert as the advertising layer sees it; each ad network derives its own.
//
// Setting State to Finished raises Finished with the interstitial (only when something is
// subscribed); no other state raises anything. The base Show shows nothing and answers
// false. Main thread only.

#include "engine/core/Event.h"

#include <string>

namespace Quendle::Advertising {

class Interstitial {
public:
    enum class AdState { Invalid = 0, Loading = 1, Ready = 2, Showing = 3, Shown = 4, Finished = 5 };

    Interstitial() { SetState(AdState::Invalid); }
    virtual ~Interstitial() = default;
    Interstitial(const Interstitial&) = delete;
    Interstitial& operator=(const Interstitial&) = delete;

    AdState State() const { return m_state; }
    void SetState(AdState state);

    virtual bool Show() { return false; }
    virtual void OnClicked() { Clicked = true; }
    virtual void Destroy() {}

    std::string PlacementId;
    std::string Provider;
    std::string Error;
    bool Clicked = false;
    bool TestAd = false;

    Engine::Event<Interstitial*> Finished;

private:
    AdState m_state = AdState::Invalid;
};

} // namespace Quendle::Advertising
