/*
 * Shows web pages for native objects, either in a WebKitGTK window or by fetching the address
 * without showing it. Both ways end in Loaded or Failed, which record the outcome and post a
 * message named in Initialise; a refused address is recorded and posted straight from Load. Live
 * views, records, mode and the post function sit in one process-wide object, whose list the
 * instances join and leave by themselves. Pump has to run each frame, since it reports finished
 * fetches and drives the GLib events behind the window callbacks.
 */
#include "engine/platform/DesktopWebView.h"

#include "engine/core/Console.h"
#include "engine/net/WebClient.h"
#include "engine/platform/UrlOpener.h"

#include <webkit2/webkit2.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <optional>
#include <set>
#include <utility>

namespace Engine {
namespace {

constexpr double c_fetchTimeoutSeconds = 20.0;
// GLib events handled per frame at most, so a busy page never holds up the frame.
constexpr int c_eventsPerFrame = 64;

class WebViewInstance;

// State shared by the views and the static functions of DesktopWebView. The plain pointers in live
// stay valid because each instance takes itself out in its destructor.
struct Views {
    DesktopWebView::Post post;
    DesktopWebView::Mode mode = DesktopWebView::Mode::Headless;
    // Live views in the order they were made.
    std::vector<WebViewInstance*> live;
    std::vector<DesktopWebView::Shown> records;
    // Whether GTK could be started (tried once, on the first windowed view).
    std::optional<bool> gtk;
};

Views& TheViews()
{
    // Never destroyed: the bridge's objects may be released during exit.
    static Views* const s_views = new Views();
    return *s_views;
}

// Tries GTK once and keeps the answer, so a failed start is neither repeated nor logged again.
bool GtkReady()
{
    Views& views = TheViews();
    if (!views.gtk) {
        views.gtk = gtk_init_check(nullptr, nullptr) != FALSE;
        if (!*views.gtk)
            Console::Warning("WebView: no display for the web view; pages are fetched without being shown");
    }
    return *views.gtk;
}

std::string Lower(std::string_view text)
{
    std::string lower(text);
    // std::tolower is only defined for unsigned char values and EOF; a plain char can be negative
    // for bytes above 127.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

// One web view as the bridge sees it. m_window and m_view are set and cleared together, and both
// stay null in a headless run.
class WebViewInstance final : public NativeInstance {
public:
    WebViewInstance() { TheViews().live.push_back(this); }

    // Leaves the live list so that a Pump in progress skips this view, then takes down the window,
    // whose signals carry a pointer to this object.
    ~WebViewInstance() override
    {
        auto& live = TheViews().live;
        live.erase(std::remove(live.begin(), live.end(), this), live.end());
        DestroyWindow();
    }

    NativeResult Invoke(std::string_view method, std::span<const NativeValue> arguments) override
    {
        if (method == "Initialise")
            return Initialise(arguments);
        if (method == "SetJavaScriptEnabled") {
            bool enabled = false;
            if (arguments.size() != 1 || !NativeArgument(arguments, 0, enabled))
                return BadNativeArguments(DesktopWebView::c_className, method);
            // Stored as well as applied: before the window exists there are no settings to change,
            // and Windowed passes the stored value on when it makes the view.
            m_javaScript = enabled;
            if (m_view != nullptr)
                webkit_settings_set_enable_javascript(webkit_web_view_get_settings(m_view), enabled);
            return {};
        }
        if (method == "SetVisible") {
            bool visible = false;
            if (arguments.size() != 1 || !NativeArgument(arguments, 0, visible))
                return BadNativeArguments(DesktopWebView::c_className, method);
            SetVisible(visible);
            return {};
        }
        if (method == "LoadWebsite") {
            std::string url;
            if (arguments.size() != 1 || !NativeArgument(arguments, 0, url))
                return BadNativeArguments(DesktopWebView::c_className, method);
            Load(std::move(url));
            return {};
        }
        if (method == "remove") {
            if (!arguments.empty())
                return BadNativeArguments(DesktopWebView::c_className, method);
            // Ends the fetch and the window only. The object stays in the live list with its names
            // from Initialise, so a later LoadWebsite starts afresh; no closed message is sent.
            m_fetch.Release();
            m_fetching = false;
            DestroyWindow();
            m_visible = false;
            return {};
        }
        return NativeResult::Failure("NoSuchMethod", std::string(DesktopWebView::c_className) + "." + std::string(method));
    }

    bool Visible() const { return m_visible; }

    // Reports a finished headless fetch. Windowed loads never set m_fetching and report through
    // the WebKit signals instead.
    void Pump()
    {
        if (!m_fetching || !m_fetch.IsDone())
            return;
        m_fetching = false;
        if (m_fetch.Failed())
            Failed(m_fetch.Error());
        else
            Loaded();
        m_fetch.Release();
    }

    // The player closed the view.
    void Closed()
    {
        // Hides the window without destroying it, so SetVisible can bring the same page back.
        SetVisible(false);
        Send(m_closedMethod, std::nullopt);
    }

private:
    NativeResult Initialise(std::span<const NativeValue> arguments)
    {
        std::string receiver;
        std::string closed;
        std::string loaded;
        std::string error;
        bool overlay = false;
        float x = 0.0f;
        float y = 0.0f;
        std::string closeText;
        if (arguments.size() != 8 || !NativeArgument(arguments, 0, receiver) || !NativeArgument(arguments, 1, closed) ||
            !NativeArgument(arguments, 2, loaded) || !NativeArgument(arguments, 3, error) ||
            !NativeArgument(arguments, 4, overlay) || !NativeArgument(arguments, 5, x) ||
            !NativeArgument(arguments, 6, y) || !NativeArgument(arguments, 7, closeText))
            return BadNativeArguments(DesktopWebView::c_className, "Initialise");
        // Assigned only after all eight arguments have converted, so a bad call leaves the earlier
        // names untouched.
        m_receiver = std::move(receiver);
        m_closedMethod = std::move(closed);
        m_loadedMethod = std::move(loaded);
        m_errorMethod = std::move(error);
        m_initialised = true;
        return {};
    }

    // Drops the message unless Initialise has succeeded and a post function is set. An argument of
    // nullopt means a message without one, which differs from an empty string.
    void Send(const std::string& method, std::optional<std::string> argument) const
    {
        const Views& views = TheViews();
        if (m_initialised && views.post)
            views.post(NativeMessage{m_receiver, method, std::move(argument)});
    }

    void Record(std::string outcome)
    {
        // m_url is the address given to Load, so a link followed inside the page is recorded under
        // that first address.
        TheViews().records.push_back(DesktopWebView::Shown{m_url, m_visible, std::move(outcome)});
    }

    void Loaded()
    {
        Record("loaded");
        Send(m_loadedMethod, std::nullopt);
    }

    void Failed(const std::string& why)
    {
        Record("failed: " + why);
        Send(m_errorMethod, why);
    }

    void Load(std::string url)
    {
        m_url = std::move(url);
        // A fetch still under way is dropped without a report, so Pump can only report the newest
        // address.
        m_fetch.Release();
        m_fetching = false;
        if (!DesktopWebView::IsAllowed(m_url)) {
            Console::Warning("WebView: refused to load " + m_url + " (only https addresses are shown)");
            Record("refused: not an https address");
            Send(m_errorMethod, std::string("refused: not an https address"));
            return;
        }
        // The outcome of a windowed load arrives later through OnLoadChanged or OnLoadFailed; the
        // fetch below is picked up by Pump.
        if (Windowed()) {
            webkit_web_view_load_uri(m_view, m_url.c_str());
            return;
        }
        Net::WebRequestOptions options;
        options.timeoutSeconds = c_fetchTimeoutSeconds;
        options.followRedirects = true;
        m_fetch = Net::WebClient::Instance().Get(m_url, options);
        m_fetching = true;
    }

    void SetVisible(bool visible)
    {
        // The flag is kept even without a window, because Close, VisibleCount and the records rely
        // on it in headless runs too. Showing may create the window, while hiding only touches one
        // that exists.
        m_visible = visible;
        if (visible && Windowed())
            gtk_widget_show_all(m_window);
        else if (!visible && m_window != nullptr)
            gtk_widget_hide(m_window);
    }

    // The WebKit view of a windowed run, made on first need.
    bool Windowed()
    {
        // An existing view wins over the mode, so a later SetMode does not affect a view that
        // already has its window.
        if (m_view != nullptr)
            return true;
        // The mode is tested first, so a headless run never starts GTK.
        if (TheViews().mode != DesktopWebView::Mode::Window || !GtkReady())
            return false;
        m_window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
        gtk_window_set_title(GTK_WINDOW(m_window), "Zindle");
        gtk_window_set_default_size(GTK_WINDOW(m_window), 540, 860);
        m_view = WEBKIT_WEB_VIEW(webkit_web_view_new());
        webkit_settings_set_enable_javascript(webkit_web_view_get_settings(m_view), m_javaScript);
        gtk_container_add(GTK_CONTAINER(m_window), GTK_WIDGET(m_view));
        // The signals hold this as a bare pointer, which is why DestroyWindow disconnects them.
        g_signal_connect(m_view, "load-changed", G_CALLBACK(&WebViewInstance::OnLoadChanged), this);
        g_signal_connect(m_view, "load-failed", G_CALLBACK(&WebViewInstance::OnLoadFailed), this);
        g_signal_connect(m_view, "decide-policy", G_CALLBACK(&WebViewInstance::OnDecidePolicy), this);
        g_signal_connect(m_window, "delete-event", G_CALLBACK(&WebViewInstance::OnDelete), this);
        return true;
    }

    void DestroyWindow()
    {
        if (m_window == nullptr)
            return;
        // Disconnected first, so nothing emitted during the teardown calls back into this object.
        // Destroying the window also destroys the view inside it, so both pointers are cleared.
        g_signal_handlers_disconnect_by_data(m_view, this);
        g_signal_handlers_disconnect_by_data(m_window, this);
        gtk_widget_destroy(m_window);
        m_window = nullptr;
        m_view = nullptr;
    }

    // WebKit sends the finished event after a failed load as well; m_loadFailed, cleared at each
    // start, keeps a failure from also being reported as loaded. A link followed in the page
    // starts a new round, so one LoadWebsite can lead to several loaded messages.
    static void OnLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer self)
    {
        auto* view = static_cast<WebViewInstance*>(self);
        if (event == WEBKIT_LOAD_STARTED) {
            view->m_loadFailed = false;
        } else if (event == WEBKIT_LOAD_FINISHED && !view->m_loadFailed) {
            view->Loaded();
        }
    }

    static gboolean OnLoadFailed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error, gpointer self)
    {
        auto* view = static_cast<WebViewInstance*>(self);
        // Set before the policy test, so a load interrupted by a policy decision is reported
        // neither as failed nor as loaded.
        view->m_loadFailed = true;
        // A navigation the view turned away is not a failed page.
        if (error != nullptr && g_error_matches(error, WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE))
            return FALSE;
        view->Failed(std::string(error != nullptr ? error->message : "load failed") + " (" + (uri != nullptr ? uri : "") +
                     ")");
        return FALSE;
    }

    static gboolean OnDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                   gpointer)
    {
        // Other decisions, such as those on responses, are left to WebKit. The cast below is valid
        // only for these two types.
        if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION)
            return FALSE;
        WebKitNavigationAction* action =
            webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
        WebKitURIRequest* request = webkit_navigation_action_get_request(action);
        const char* uri = request != nullptr ? webkit_uri_request_get_uri(request) : nullptr;
        const std::string address = uri != nullptr ? uri : "";
        if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && DesktopWebView::IsAllowed(address))
            return FALSE;
        // Elsewhere, or a new window: the safe opener decides, and the view stays.
        UrlOpener::Open(address);
        // The decision is settled here, and TRUE tells WebKit so; the FALSE returns above leave it
        // to the default handling.
        webkit_policy_decision_ignore(decision);
        return TRUE;
    }

    static gboolean OnDelete(GtkWidget*, GdkEvent*, gpointer self)
    {
        static_cast<WebViewInstance*>(self)->Closed();
        // TRUE stops GTK's default handling, which would destroy the window and leave m_window and
        // m_view dangling.
        return TRUE;
    }

    std::string m_receiver;
    std::string m_closedMethod;
    std::string m_loadedMethod;
    std::string m_errorMethod;
    // Until this is set loads still run and are recorded, but no message is posted.
    bool m_initialised = false;
    bool m_javaScript = false;
    bool m_visible = false;
    std::string m_url;
    Net::WebRequest m_fetch;
    // True from the start of a headless fetch until Pump reports it, or until Load or remove drops
    // it.
    bool m_fetching = false;
    GtkWidget* m_window = nullptr;
    WebKitWebView* m_view = nullptr;
    bool m_loadFailed = false;
};

} // namespace

void DesktopWebView::Register(DesktopNativeBridge& bridge, Post post)
{
    // One post function serves all views, so registering again redirects the messages of existing
    // views too.
    TheViews().post = std::move(post);
    NativeClassDefinition definition;
    definition.constructor = [](std::span<const NativeValue> arguments) -> std::unique_ptr<NativeInstance> {
        if (!arguments.empty())
            return nullptr;
        return std::make_unique<WebViewInstance>();
    };
    bridge.RegisterClass(c_className, std::move(definition));
}

void DesktopWebView::SetMode(Mode mode) { TheViews().mode = mode; }

DesktopWebView::Mode DesktopWebView::CurrentMode() { return TheViews().mode; }

// Compares a lower-cased copy, so scheme and host match in any case. With "localhost:8080/a" after
// an http scheme, the authority is "localhost:8080" and the host "localhost", which passes; a host
// that merely begins with "localhost" fails, because the whole name is compared.
bool DesktopWebView::IsAllowed(std::string_view url)
{
    const std::string lower = Lower(url);
    std::string_view rest;
    bool secure = false;
    if (lower.starts_with("https://")) {
        secure = true;
        // rest and the views cut from it point into lower, which must stay alive and unchanged
        // until the return.
        rest = std::string_view(lower).substr(8);
    } else if (lower.starts_with("http://")) {
        rest = std::string_view(lower).substr(7);
    } else {
        return false;
    }
    const std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
    // No user information ("user@host" hides the real host from a reader) and no white space.
    if (authority.empty() || authority.find('@') != std::string_view::npos ||
        authority.find_first_of(" \t\r\n\\") != std::string_view::npos)
        return false;
    if (secure)
        return true;
    std::string_view host = authority;
    if (host.starts_with('[')) {
        // An IPv6 host contains colons itself, so it is cut after the bracket: "[::1]:8080"
        // becomes "[::1]", where a cut at the first colon would leave "[".
        host = host.substr(0, host.find(']') == std::string_view::npos ? host.size() : host.find(']') + 1);
    } else {
        host = host.substr(0, host.find(':'));
    }
    return host == "localhost" || host == "127.0.0.1" || host == "[::1]";
}

void DesktopWebView::Pump()
{
    Views& views = TheViews();
    // A copy: a report may lead to views being made or released.
    const std::vector<WebViewInstance*> live = views.live;
    for (WebViewInstance* view : live) {
        // The copy may hold a pointer to a view released by an earlier report, so each is looked
        // up in the live list before use. A view made meanwhile waits for the next frame.
        if (std::find(views.live.begin(), views.live.end(), view) != views.live.end())
            view->Pump();
    }
    // An unset optional counts as false, so Pump never starts GTK itself.
    if (views.gtk.value_or(false)) {
        // FALSE keeps an iteration from waiting; the loop stops when nothing was dispatched or the
        // limit is reached.
        for (int i = 0; i < c_eventsPerFrame && g_main_context_iteration(nullptr, FALSE); ++i) {
        }
    }
}

bool DesktopWebView::Close()
{
    Views& views = TheViews();
    // Walks backwards through the order of creation: with A, B and C made in turn and C hidden, B
    // is closed, whichever was shown last.
    for (auto it = views.live.rbegin(); it != views.live.rend(); ++it) {
        if ((*it)->Visible()) {
            (*it)->Closed();
            return true;
        }
    }
    return false;
}

// Returns a copy, which later loads and ClearRecords leave unchanged.
std::vector<DesktopWebView::Shown> DesktopWebView::Records() { return TheViews().records; }

void DesktopWebView::ClearRecords() { TheViews().records.clear(); }

// Counts the views' own flags, not windows on screen, so it works in headless runs too.
int DesktopWebView::VisibleCount()
{
    int visible = 0;
    for (const WebViewInstance* view : TheViews().live)
        visible += view->Visible() ? 1 : 0;
    return visible;
}

} // namespace Engine
