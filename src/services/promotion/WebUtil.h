#pragma once
// Keeps the more-games page loaded in a hidden web view, ready to show at once.
//
// Enabling the component stops a cross-promotion found in the scene (none is created for
// this) and preloads the page hidden. ShowPage shows it once it has loaded. Closing the
// page with the view's close button releases the view, preloads a fresh hidden one and
// raises m_OnCloseWeb. The back key, pressed while the page is shown, raises the
// class-wide CloseMoreGames and releases the view, so the next enable loads the page anew.
// The address is the more-games page on the backend's server (PromoLinks::BackendAddress,
// so a development server serves it) with the query "games=" and the lower-cased app short
// name; only trusted addresses are loaded. Views are disposed when let go and freed at the
// next frame. Main thread only; a scene component.

#include "core/platform/WebView.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/MethodRegistry.h"

#include <memory>
#include <string>
#include <vector>

namespace Quendle::Promotion {

class WebUtil final : public Engine::Component {
    ENGINE_COMPONENT(WebUtil, "Quendle.Promotion.WebUtil")

public:
    static constexpr const char* c_path = "/services/xpromo/moregames/play?games=";

    static void BindMembers(Engine::TypeBinder<WebUtil>& binder);

    void InitWebView();
    void OpenWebLink(const std::string& urlString, bool startHidden);
    void ShowPage();
    void Dispose();
    // Empty when no backend address is configured.
    static std::string MoreGames();

    static Engine::Event<>& CloseMoreGames();
    Engine::Event<> m_OnCloseWeb;

    bool PageLoaded() const { return m_webviewLoaded; }
    bool PageShown() const { return m_shown; }
    Core::WebView* HeldView() const { return m_webView.get(); }

    ~WebUtil() override;

protected:
    void OnEnable() override;
    void Update() override;

private:
    void OnWebViewLoaded(bool success);
    void OnWebViewClosed();
    void Release();

    std::unique_ptr<Core::WebView> m_webView;
    std::vector<std::unique_ptr<Core::WebView>> m_released;
    bool m_webviewLoaded = false;
    bool m_shown = false;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace Quendle::Promotion
