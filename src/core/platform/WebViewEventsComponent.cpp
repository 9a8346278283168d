/*
 * Receives the native view's messages by method name, logs each one and passes it on to the
 * attached web view, if there is one.
 */
#include "core/platform/WebViewEventsComponent.h"

#include "core/logging/ConsoleLog.h"
#include "core/logging/Log.h"
#include "core/platform/WebView.h"

namespace Quendle::Core::Component {

void WebViewEventsComponent::BindMembers(Engine::TypeBinder<WebViewEventsComponent>& binder)
{
    // These names must equal the message constants in the header, which the Android view hands to
    // the native side as the methods to call.
    binder.Method("OnWebViewLoaded", &WebViewEventsComponent::OnWebViewLoaded);
    binder.Method("OnWebViewError", &WebViewEventsComponent::OnWebViewError);
    binder.Method("OnWebViewClosed", &WebViewEventsComponent::OnWebViewClosed);
}

int WebViewEventsComponent::WebViewCategory()
{
    // The local static creates the category once; later calls return the same id.
    static const int s_category = Logging::ConsoleLog::CreateCategory("WebView");
    return s_category;
}

void WebViewEventsComponent::OnWebViewLoaded()
{
    Logging::Log::Info(WebViewCategory(), "OnWebViewLoaded");
    if (m_webView != nullptr)
        m_webView->OnWebViewLoaded(true);
}

void WebViewEventsComponent::OnWebViewError(const std::string& errorMessage)
{
    Logging::Log::Info(WebViewCategory(), "OnWebViewError:{0}", errorMessage);
    // The error text goes no further than the log: the view learns only that loading failed.
    if (m_webView != nullptr)
        m_webView->OnWebViewLoaded(false);
}

void WebViewEventsComponent::OnWebViewClosed()
{
    Logging::Log::Info(WebViewCategory(), "OnWebViewClosed");
    if (m_webView != nullptr)
        m_webView->OnWebViewClosed();
}

} // namespace Quendle::Core::Component
