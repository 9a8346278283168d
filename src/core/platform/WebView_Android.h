#pragma once
// The web view through the native class "com.quendle.web.WebView".
//
// Made with the listener's name, the close text, the touch-area proportion and the overlay
// flag: creates the native object and calls its "Initialise" with (messageObject,
// "OnWebViewClosed", "OnWebViewLoaded", "OnWebViewError", useOverlayHitbox, x, y,
// closeText), then "SetJavaScriptEnabled"(true). Show and Hide call "SetVisible", Load calls
// "LoadWebsite"; ScrollEnabled does nothing; Dispose calls "remove" and releases the native
// object, after which every call does nothing. Native errors are logged on the WebView
// category. Main thread only.

#include "core/platform/IWebViewPlatform.h"
#include "engine/platform/NativeObject.h"

#include <utility>

namespace Quendle::Core::Platform {

class WebView_Android final : public IWebViewPlatform {
public:
    static constexpr const char* c_className = "com.quendle.web.WebView";

    WebView_Android(const std::string& messageObject, const std::string& closeText,
                    std::pair<float, float> overlayHitboxProportion, bool useOverlayHitbox);

    void Show() override;
    void Hide() override;
    void Load(const std::string& url) override;
    void ScrollEnabled(bool) override {}
    void Dispose() override;

private:
    void Call(const char* method, std::initializer_list<Engine::NativeValue> arguments);

    Engine::NativeObject m_javaObject;
};

} // namespace Quendle::Core::Platform
