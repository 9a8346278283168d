/*
 * Drives the native web view by method name. The constructor creates and initialises the native
 * object, and later commands pass through Call, which drops them when that object is not valid and
 * logs any error instead of returning it. Callers therefore see no difference between a failed
 * command and a successful one.
 */
#include "core/platform/WebView_Android.h"

#include "core/logging/Log.h"
#include "core/platform/WebViewEventsComponent.h"

namespace Quendle::Core::Platform {

WebView_Android::WebView_Android(const std::string& messageObject, const std::string& closeText,
                                 std::pair<float, float> overlayHitboxProportion, bool useOverlayHitbox)
    : m_javaObject(Engine::NativeObject::Create(c_className))
{
    if (!m_javaObject.IsValid()) {
        const auto& error = m_javaObject.Error();
        Logging::Log::Error(Component::WebViewEventsComponent::WebViewCategory(), "WebView: no native view - {0}",
                            error ? error->type + ": " + error->message : std::string("unknown"));
        // The object remains usable but inert, because Call tests the same validity before each
        // command.
        return;
    }
    using Events = Component::WebViewEventsComponent;
    // The arguments are positional, so their order must match the native method. This comes first,
    // giving the native side its listener and message names before any page is loaded.
    Call("Initialise", {messageObject, std::string(Events::WebViewClosedMessage), std::string(Events::WebViewLoadedMessage),
                        std::string(Events::WebViewErrorMessage), useOverlayHitbox, overlayHitboxProportion.first,
                        overlayHitboxProportion.second, closeText});
    Call("SetJavaScriptEnabled", {true});
}

void WebView_Android::Call(const char* method, std::initializer_list<Engine::NativeValue> arguments)
{
    if (!m_javaObject.IsValid())
        return;
    const Engine::NativeResult result = m_javaObject.Call(method, arguments);
    if (const auto& error = result.Error()) {
        Logging::Log::Error(Component::WebViewEventsComponent::WebViewCategory(), "WebView: native {0} failed - {1}",
                            std::string(method), error->type + ": " + error->message);
    }
}

void WebView_Android::Show() { Call("SetVisible", {true}); }

void WebView_Android::Hide() { Call("SetVisible", {false}); }

void WebView_Android::Load(const std::string& url) { Call("LoadWebsite", {url}); }

void WebView_Android::Dispose()
{
    // Has to precede the Reset, since Call needs the native object still valid to deliver it.
    Call("remove", {});
    m_javaObject.Reset();
}

} // namespace Quendle::Core::Platform
