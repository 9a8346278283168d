/*
 * Joins a native web view to the game through a listener object. Commands go from this class to
 * the platform view; answers come back by the listener's name to its component, which calls
 * OnWebViewLoaded or OnWebViewClosed here. Those store the new state and then raise the event. The
 * component holds a plain pointer back to this view, so both Dispose and the destructor clear it.
 */
#include "core/platform/WebView.h"

#include "core/platform/WebViewEventsComponent.h"
#include "core/platform/WebView_Android.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/render/Screen.h"

namespace Quendle::Core {
namespace {

std::unique_ptr<Platform::IWebViewPlatform> NativeView(const std::string& messageObject, const std::string& closeText,
                                                      WebView::Proportion proportion, bool useOverlayHitbox)
{
    return std::make_unique<Platform::WebView_Android>(messageObject, closeText, proportion, useOverlayHitbox);
}

} // namespace

WebView::WebView(const std::string& /*closeButtonFilename*/, const std::string& closeText, bool useOverlayHitbox,
                 std::optional<Proportion> landscapeHitboxScreenProportion,
                 std::optional<Proportion> portraitHitboxScreenProportion, PlatformFactory factory)
{
    // Counted up before the name is built, so the first listener ends in 1.
    ++s_webViewCount;
    Engine::GameObject& listener =
        Engine::GameObject::Create(std::string(c_listenerPrefix) + std::to_string(s_webViewCount));
    Engine::GameObject::DontDestroyOnLoad(listener);
    auto& component = listener.AddComponent<Component::WebViewEventsComponent>();
    component.SetWebView(this);
    m_gameObject = listener;
    m_component = component;

    const Proportion landscape = landscapeHitboxScreenProportion.value_or(c_defaultLandscape);
    const Proportion portrait = portraitHitboxScreenProportion.value_or(c_defaultPortrait);
    // A 1920x1080 screen takes the landscape pair; a square one is not wider than tall and takes
    // the portrait pair.
    const Proportion chosen = Engine::Screen::Width() > Engine::Screen::Height() ? landscape : portrait;
    // Made last, because it needs the listener's name and the component should already point here
    // when messages can start.
    m_webview = (factory != nullptr ? factory : &NativeView)(listener.name(), closeText, chosen, useOverlayHitbox);
}

WebView::~WebView()
{
    // The listener can outlive this view, and its component would otherwise keep a dangling
    // pointer.
    if (Component::WebViewEventsComponent* component = m_component.Get())
        component->SetWebView(nullptr);
}

Engine::GameObject* WebView::ListenerObject() const { return m_gameObject.Get(); }

void WebView::Show()
{
    m_closed = false;
    if (m_webview)
        m_webview->Show();
}

void WebView::Hide()
{
    if (m_webview)
        m_webview->Hide();
}

void WebView::Load(const std::string& url)
{
    if (m_webview)
        m_webview->Load(url);
}

void WebView::ScrollEnabled(bool enabled)
{
    if (m_webview)
        m_webview->ScrollEnabled(enabled);
}

void WebView::Dispose()
{
    // The native view goes before its listener; the reset makes a second Dispose skip this step.
    if (m_webview) {
        m_webview->Dispose();
        m_webview.reset();
    }
    if (Component::WebViewEventsComponent* component = m_component.Get()) {
        component->SetWebView(nullptr);
        Engine::Destroy(*component);
    }
    if (Engine::GameObject* listener = m_gameObject.Get())
        Engine::Destroy(*listener);
    m_component.Reset();
    m_gameObject.Reset();
}

void WebView::OnWebViewLoaded(bool success)
{
    m_loaded = success;
    WebViewLoaded.Raise(success);
}

void WebView::OnWebViewClosed()
{
    // Set before the event is raised, so a handler that reads Closed sees true.
    m_closed = true;
    WebViewClosed.Raise();
}

} // namespace Quendle::Core
