#pragma once
// What the desktop ad SDK shows on screen: its loaded banner as a 320x50 strip at the top
// (or bottom) edge of the window, over the game, and its running full-screen advert over
// everything, with the advert's picture, headline, text, action and a close control.
//
// The view is one object of its own ("HouseAdverts") with a canvas, kept across scene loads
// (persistent objects come last in scene order, so it draws over every screen and takes
// the pointer first). Its SDK makes it the first time it has something to show; every
// frame, after the frame's updates, it follows what the SDK holds: a new banner or advert
// is built (its picture handed to the renderer as run-time art), one that has gone is
// taken down, and everything goes when the SDK itself is gone.
//
// Geometry, in canvas units: the banner is 512 x 80, the 320x50 size at 1.6 units a point,
// which is the band the game keeps free at the top for it; the full-screen advert covers
// the whole window (margins included) with an opaque shade, so nothing of the game shows
// or can be touched through it. Texts are shown as plain text (never markup) in the
// game's fonts. A press on the banner or on the advert's picture or action reports a
// click to the SDK; the close control (a cross in the top corner), or the back key through
// HandleBackKey, closes the advert at once. No link is opened here. Main thread only.

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/MethodRegistry.h"

#include <memory>
#include <string>
#include <string_view>

namespace Engine {
class GameObject;
}

namespace Quendle::Advertising {

class DesktopAdMediationSdk;
struct HouseAdvert;

class HouseAdvertView final : public Engine::Component {
    ENGINE_COMPONENT(HouseAdvertView, "Quendle.Advertising.HouseAdvertView")

public:
    static constexpr std::string_view c_objectName = "HouseAdverts";
    // Canvas units.
    static constexpr float c_bannerWidth = 512.0f;
    static constexpr float c_bannerHeight = 80.0f;

    HouseAdvertView() = default;
    ~HouseAdvertView() override;

    // A new view object following `sdk`; null while no runtime is playing.
    static HouseAdvertView* Create(std::weak_ptr<DesktopAdMediationSdk> sdk);
    // The back key while a full-screen advert shows: it closes, and the key goes no further
    // (true). False when no advert shows.
    static bool HandleBackKey();

    static void BindMembers(Engine::TypeBinder<HouseAdvertView>& binder);

    void OnBannerPressed();
    void OnAdvertPressed();
    void OnClosePressed();

    // Brings the nodes up to what the SDK holds (run every frame after the updates).
    void Sync();

    // The nodes of what shows now (null when nothing of that kind shows).
    Engine::GameObject* BannerNode() const;
    Engine::GameObject* AdvertNode() const;

protected:
    void LateUpdate() override;
    void OnDestroy() override;

private:
    struct Shown {
        std::shared_ptr<const HouseAdvert> advert;
        Engine::Handle<Engine::GameObject> node;
        std::string art;
    };

    void Take(Shown& shown);
    void BuildBanner(bool top);
    void BuildAdvert();

    std::weak_ptr<DesktopAdMediationSdk> m_sdk;
    Shown m_banner;
    Shown m_advert;
};

} // namespace Quendle::Advertising
