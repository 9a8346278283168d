#pragma once
// A banner advert as the advertising layer sees it; each ad network derives its own.
//
// The base operations do nothing except OnClicked, which marks the banner clicked. The
// Invoke calls raise the matching event only when something is subscribed. Main thread only.

#include "engine/core/Event.h"

#include <string>

namespace Quendle::Advertising {

class Banner {
public:
    enum class AdState { Invalid = 0, Loading = 1, Ready = 2, Showing = 3, Hidden = 4 };
    enum class AdSize { Size_320x50 = 0, Size_300x250 = 1, Size_320x90 = 2, Size_Tablet = 3 };
    enum class AdPosition { Top = 0, Bottom = 1 };

    Banner(AdPosition position, AdSize size) : Position(position), Size(size) {}
    virtual ~Banner() = default;
    Banner(const Banner&) = delete;
    Banner& operator=(const Banner&) = delete;

    virtual void Show() {}
    virtual void Hide() {}
    virtual void Refresh() {}
    virtual void OnClicked() { Clicked = true; }
    virtual void Destroy() {}

    void InvokeShown();
    void InvokeFailedToShow();
    void InvokeDestroyed();

    std::string Provider;
    std::string Error;
    bool Clicked = false;
    AdState State = AdState::Invalid;
    AdPosition Position;
    AdSize Size;

    Engine::Event<Banner*> OnShown;
    Engine::Event<Banner*> OnFailedToShow;
    Engine::Event<Banner*> OnDestroyed;
};

} // namespace Quendle::Advertising
