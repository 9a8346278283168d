#pragma once
// A web page shown over the game, with events for the page having loaded (true) or failed
// (false) and for the player having closed the view.
//
// Each web view owns a listener object named "WebViewListener_" + its number (1 for the
// first made in the process, numbers never reused), kept across scene loads, with a
// WebViewEventsComponent that receives the native view's messages on the main thread. The
// native view is initialised at construction with the touch-area proportion for the screen
// as it is then: the landscape one when it is wider than tall, else the portrait one
// (defaults (0.25, 0.5) and (1, 0.33333334)). A view starts hidden; Show clears Closed.
// Dispose tears down the native view and the listener, after which messages reach nothing
// and the operations do nothing. Destroying an undisposed web view leaves its listener
// unhooked. Main thread only; not copyable.

#include "core/platform/IWebViewPlatform.h"
#include "engine/core/Event.h"
#include "engine/core/Handle.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace Engine {
class GameObject;
}

namespace Quendle::Core {

namespace Component {
class WebViewEventsComponent;
}

class WebView {
public:
    using Proportion = std::pair<float, float>;
    // Makes the platform side from the listener's name, the close text, the chosen
    // proportion and the overlay flag (tests install their own).
    using PlatformFactory = std::unique_ptr<Platform::IWebViewPlatform> (*)(const std::string& messageObject,
                                                                            const std::string& closeText,
                                                                            Proportion proportion,
                                                                            bool useOverlayHitbox);

    static constexpr std::string_view c_listenerPrefix = "WebViewListener_";
    static constexpr Proportion c_defaultLandscape{0.25f, 0.5f};
    static constexpr Proportion c_defaultPortrait{1.0f, 0.33333334f};

    // `closeButtonFilename` names art the native view does not use.
    explicit WebView(const std::string& closeButtonFilename, const std::string& closeText = std::string(),
                     bool useOverlayHitbox = false, std::optional<Proportion> landscapeHitboxScreenProportion = {},
                     std::optional<Proportion> portraitHitboxScreenProportion = {}, PlatformFactory factory = nullptr);
    ~WebView();
    WebView(const WebView&) = delete;
    WebView& operator=(const WebView&) = delete;

    static std::int32_t WebViewCount() { return s_webViewCount; }

    void Show();
    void Hide();
    void Load(const std::string& url);
    void ScrollEnabled(bool enabled);
    void Dispose();

    void OnWebViewLoaded(bool success);
    void OnWebViewClosed();

    bool Closed() const { return m_closed; }
    bool Loaded() const { return m_loaded; }
    Engine::GameObject* ListenerObject() const;

    Engine::Event<bool> WebViewLoaded;
    Engine::Event<> WebViewClosed;

private:
    static inline std::int32_t s_webViewCount = 0;

    std::unique_ptr<Platform::IWebViewPlatform> m_webview;
    Engine::Handle<Engine::GameObject> m_gameObject;
    Engine::Handle<Component::WebViewEventsComponent> m_component;
    bool m_closed = false;
    bool m_loaded = false;
};

} // namespace Quendle::Core
