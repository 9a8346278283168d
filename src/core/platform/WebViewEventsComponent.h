#pragma once
// The listener of a web view: the component on its hidden listener object that the native
// view's messages reach by name. Loaded reports success, an error a failure (both logged
// on the "WebView" category), closed that the player closed the view. Without its web
// view (after Dispose, or once the view is gone) a message is only logged. The web view
// is not owned. Main thread only.

#include "engine/core/Component.h"
#include "engine/core/MethodRegistry.h"

#include <string>
#include <string_view>

namespace Quendle::Core {

class WebView;

namespace Component {

class WebViewEventsComponent final : public Engine::Component {
    ENGINE_COMPONENT(WebViewEventsComponent, "Quendle.Core.Component.WebViewEventsComponent")

public:
    static constexpr std::string_view WebViewLoadedMessage = "OnWebViewLoaded";
    static constexpr std::string_view WebViewErrorMessage = "OnWebViewError";
    static constexpr std::string_view WebViewClosedMessage = "OnWebViewClosed";

    static void BindMembers(Engine::TypeBinder<WebViewEventsComponent>& binder);
    // The id of the "WebView" log category, registered at first use.
    static int WebViewCategory();

    WebView* GetWebView() const { return m_webView; }
    void SetWebView(WebView* webView) { m_webView = webView; }

    void OnWebViewLoaded();
    void OnWebViewError(const std::string& errorMessage);
    void OnWebViewClosed();

private:
    WebView* m_webView = nullptr;
};

} // namespace Component
} // namespace Quendle::Core
