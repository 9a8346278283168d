/*
 * Preloads one web page in a hidden view and moves that view between hidden, shown and let go.
 * Enabling the component and closing the page both reach InitWebView, which builds the address and
 * passes it to OpenWebLink; the result comes back through the view's loaded event and decides
 * whether ShowPage may act. Closing the page and the back key both go through Release, which parks
 * the old view in m_released until the next Update.
 */
#include "services/promotion/WebUtil.h"

#include "core/platform/Parameters.h"
#include "engine/core/Console.h"
#include "services/promotion/CrossPromo.h"
#include "services/promotion/PromoLinks.h"
#include "ui/flow/BackKey.h"

#include <algorithm>
#include <cctype>
#include <exception>

namespace Quendle::Promotion {

void WebUtil::BindMembers(Engine::TypeBinder<WebUtil>& binder)
{
    binder.Method("ShowPage", &WebUtil::ShowPage);
    binder.Method("InitWebView", &WebUtil::InitWebView);
}

// The event is created on first use and shared by every instance.
Engine::Event<>& WebUtil::CloseMoreGames()
{
    static Engine::Event<> event;
    return event;
}

WebUtil::~WebUtil()
{
    if (m_webView)
        m_webView->Dispose();
}

std::string WebUtil::MoreGames()
{
    const std::string backend = PromoLinks::BackendAddress();
    if (backend.empty())
        return {};
    std::string name = Core::Parameters::AppShortName();
    // The cast to unsigned char matters, since std::tolower is undefined for negative char values.
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return backend + c_path + PromoLinks::EscapeDataString(name);
}

void WebUtil::OnEnable()
{
    if (CrossPromo::CrossPromo::Exists())
        CrossPromo::CrossPromo::Instance()->Stop();
    InitWebView();
}

// A held view is kept as it is, so a repeated enable starts no second load.
void WebUtil::InitWebView()
{
    if (m_webView)
        return;
    const std::string address = MoreGames();
    if (address.empty() || !PromoLinks::IsTrustedPage(address)) {
        Engine::Console::Warning("WebUtil: no trusted more-games address is configured");
        return;
    }
    OpenWebLink(address, true);
    Engine::Console::Info("!!!Initalized");
}

void WebUtil::OpenWebLink(const std::string& urlString, bool startHidden)
{
    Engine::Console::Info("!!!Link=" + urlString);
    if (!PromoLinks::IsTrustedPage(urlString)) {
        Engine::Console::Warning("WebUtil: refused to open " + urlString);
        return;
    }
    if (!m_webView) {
        Engine::Console::Info("!!!WeView1");
        m_webView = std::make_unique<Core::WebView>("CrossClose", std::string(), false);
        Engine::Console::Info("!!!WeView2");
    }
    Engine::Console::Info(std::string("!!!Start") + (startHidden ? "Hide" : "Show"));
    if (startHidden) {
        m_webView->Hide();
        m_shown = false;
    } else {
        m_webView->Show();
        m_shown = true;
    }
    // The handlers capture a raw this, so they also watch m_alive, which expires with the
    // component and turns a late event into a no-op.
    const std::weak_ptr<bool> alive = m_alive;
    m_webView->WebViewLoaded.Add([this, alive](bool success) {
        if (!alive.expired())
            OnWebViewLoaded(success);
    });
    m_webView->WebViewClosed.Add([this, alive] {
        if (!alive.expired())
            OnWebViewClosed();
    });
    // Reset before Load, so ShowPage refuses until this load reports and a result raised during
    // Load is not overwritten.
    m_webviewLoaded = false;
    m_webView->Load(urlString);
    Engine::Console::Info("!!!Load");
}

void WebUtil::OnWebViewLoaded(bool success)
{
    m_webviewLoaded = success;
    Engine::Console::Info(std::string("!!!WebViewLoaded = ") + (success ? "True" : "False"));
}

void WebUtil::ShowPage()
{
    if (!m_webviewLoaded || !m_webView) {
        Engine::Console::Info("!!!Web View Not Loaded");
        return;
    }
    m_webView->Show();
    m_shown = true;
    Engine::Console::Info("!!!ShowPage");
}

// The view is moved aside instead of destroyed because OnWebViewClosed gets here from inside the
// view's own event.
void WebUtil::Release()
{
    if (!m_webView)
        return;
    m_webView->Hide();
    m_webView->Dispose();
    m_released.push_back(std::move(m_webView));
    m_webviewLoaded = false;
    m_shown = false;
}

void WebUtil::Dispose()
{
    Release();
    InitWebView();
}

void WebUtil::OnWebViewClosed()
{
    try {
        Dispose();
        // m_webView is null here when InitWebView found no usable address.
        if (m_webView)
            m_webView->Hide();
        m_OnCloseWeb.Raise();
    } catch (const std::exception& error) {
        Engine::Console::Error(std::string("Exception Message: ") + error.what() + " StackTrace:  Source: WebUtil");
    }
}

void WebUtil::Update()
{
    // Clearing comes first, so a view released further down lives until the next Update.
    m_released.clear();
    // Only a shown page answers the back key, once per press; a hidden preload stays.
    if (m_shown && UI::BackKey::WentDown()) {
        // Listeners run while the view is still held and PageShown is still true.
        CloseMoreGames().Raise();
        Release();
    }
}

} // namespace Quendle::Promotion
