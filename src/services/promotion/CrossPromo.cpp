/*
 * Carries one promotion from request to dismissal. StartSteps reads the stored id and close time,
 * the config turns them into an address, and Fetch waits for the answer as a coroutine, then
 * creates the web view whose two events lead to OnWebViewLoaded and OnWebViewClosed. m_webView and
 * m_shown hold the state between frames: a view is held from the end of Fetch until Stop, and
 * counts as shown once its load event has displayed it. Stop moves the view to m_released, which
 * Update empties.
 */
#include "services/promotion/CrossPromo.h"

#include "core/json/JSON.h"
#include "core/logging/ConsoleLog.h"
#include "core/logging/Log.h"
#include "core/platform/Parameters.h"
#include "engine/net/WebClient.h"
#include "services/promotion/CrossPromoConfig.h"
#include "services/promotion/PromoLinks.h"
#include "storage/KeyValueStorage.h"
#include "ui/flow/BackKey.h"

#include <chrono>
#include <cmath>
#include <limits>

namespace Quendle::CrossPromo {
namespace {

using Core::Logging::Log;
using Core::Storage::KeyValueStorage;
using Core::Storage::Value;

// Held in a function-local static, so it is constructed on first use whatever the order in which
// other statics are initialised. An empty function stands for the system clock.
std::function<std::int64_t()>& Clock()
{
    static std::function<std::int64_t()> s_clock;
    return s_clock;
}

// A whole number that fits 32 bits, from an integer or a double without a fraction.
std::optional<std::int32_t> CheckedId(const Core::JSONValue& value)
{
    if (const std::int64_t* number = value.AsInt64()) {
        // The range is tested in 64 bits before the cast, so 2147483648 gives no id instead of
        // wrapping to a negative one.
        if (*number >= std::numeric_limits<std::int32_t>::min() && *number <= std::numeric_limits<std::int32_t>::max())
            return static_cast<std::int32_t>(*number);
        return std::nullopt;
    }
    // The tests come before the cast because converting a double outside the target range is
    // undefined. 7.0 gives 7, 7.5 fails the trunc comparison, and infinity or NaN fails isfinite.
    if (const double* number = value.AsDouble()) {
        if (std::isfinite(*number) && std::trunc(*number) == *number &&
            *number >= static_cast<double>(std::numeric_limits<std::int32_t>::min()) &&
            *number <= static_cast<double>(std::numeric_limits<std::int32_t>::max()))
            return static_cast<std::int32_t>(*number);
    }
    return std::nullopt;
}

} // namespace

int LogID::CROSS_PROMO()
{
    static const int s_category = Core::Logging::ConsoleLog::CreateCategory("CrossPromo");
    return s_category;
}

void CrossPromo::BindMembers(Engine::TypeBinder<CrossPromo>& binder)
{
    binder.Method("Pause", &CrossPromo::Pause);
    binder.Method("Resume", &CrossPromo::Resume);
    binder.Method("Stop", &CrossPromo::Stop);
    binder.Method("Restart", &CrossPromo::Restart);
    binder.Method("OnApplicationPaused", &CrossPromo::OnApplicationPaused);
}

CrossPromo::~CrossPromo()
{
    if (m_webView)
        m_webView->Dispose();
}

std::int64_t CrossPromo::GetCurrentTime()
{
    if (Clock())
        return Clock()();
    using namespace std::chrono;
    // Whole seconds, rounded to the nearest (ties to even).
    const double seconds = duration<double>(system_clock::now().time_since_epoch()).count();
    return static_cast<std::int64_t>(std::nearbyint(seconds));
}

void CrossPromo::SetClock(std::function<std::int64_t()> clock) { Clock() = std::move(clock); }

void CrossPromo::Start() { StartSteps(); }

void CrossPromo::StartSteps()
{
    if (Core::Parameters::AppShortName().empty()) {
        Log::Error(LogID::CROSS_PROMO(),
                   "Parameters.AppShortName not set for this project! CrossPromo will not work until this is fixed.");
        return;
    }
    const std::shared_ptr<CrossPromoConfig> config = CrossPromoConfig::Configured();
    // Both values must be set before GetUrl runs, since it reads them back from this object.
    m_previousPromo = static_cast<std::int32_t>(KeyValueStorage::GetValue(LastIdKey, Value(std::int32_t{0})));
    // With a stored time of 400 and a clock at 1000 the difference is 600. With nothing stored the
    // default 0 makes it the whole current Unix time, so a first run sends a very large number.
    m_diffTime = GetCurrentTime() - static_cast<std::int64_t>(KeyValueStorage::GetValue(LastTimeKey, Value(std::int64_t{0})));
    if (!config) {
        Log::Error(LogID::CROSS_PROMO(), "Cross promo config not found. Add the cross promo config to the build config");
        return;
    }
    m_backBtnCloses = config->BackButtonCloses;
    OpenWebLink(config->GetUrl(*this));
}

void CrossPromo::OpenWebLink(const std::string& urlString) { StartCoroutine(Fetch(urlString)); }

// The address is taken by value because the coroutine outlives the call that started it, and a
// reference could dangle across the wait.
Engine::Task CrossPromo::Fetch(std::string url)
{
    m_request = Engine::Net::WebClient::Instance().Get(url);
    co_await Engine::WaitUntil([this] { return m_request.IsDone(); });
    if (m_request.Failed()) {
        Log::Error(LogID::CROSS_PROMO(), "CrossPromo: {0}", m_request.Error());
        m_request.Release();
        co_return;
    }
    // Copied into a string of its own before the release, so parsing does not depend on the
    // request's buffer.
    const std::string body(m_request.Text());
    m_request.Release();
    if (body.empty())
        co_return;
    const Core::JSONValue answer = Core::JSON::Deserialise(body);
    // Each step passes null on, so a missing member or a value of another type ends in a quiet
    // return below instead of a dereference.
    const Core::JSONObject* root = answer.AsObject();
    const Core::JSONValue* response = root != nullptr ? root->Find("ResponseObject") : nullptr;
    const Core::JSONObject* promotion = response != nullptr ? response->AsObject() : nullptr;
    if (promotion == nullptr)
        co_return;
    const Core::JSONValue* urlValue = promotion->Find("url");
    const Core::JSONValue* idValue = promotion->Find("id");
    const std::string* page = urlValue != nullptr ? urlValue->AsString() : nullptr;
    const std::optional<std::int32_t> id = idValue != nullptr ? CheckedId(*idValue) : std::nullopt;
    if (page == nullptr || !id)
        co_return;
    // The address comes from the answer, so it is checked before it is stored or a view is made
    // for it. After a refusal m_lastPromoUrl and m_lastPromoId keep their earlier values.
    if (!Promotion::PromoLinks::IsTrustedPage(*page)) {
        Log::Warning(LogID::CROSS_PROMO(), "CrossPromo: refused the page of promotion {0}, not a trusted address", *id);
        co_return;
    }
    m_lastPromoUrl = *page;
    m_lastPromoId = *id;
    // An earlier view goes through Stop, which keeps the object alive for a while; assigning over
    // m_webView would destroy it on the spot.
    if (m_webView)
        Stop();
    m_webView = std::make_unique<Core::WebView>(std::string(c_closeButton), std::string(), false);
    // Both handlers capture this. The weak pointer expires together with m_alive when the
    // component is destroyed, so an event that arrives later does nothing.
    const std::weak_ptr<bool> alive = m_alive;
    m_webView->WebViewLoaded.Add([this, alive](bool success) {
        if (!alive.expired())
            OnWebViewLoaded(success);
    });
    m_webView->WebViewClosed.Add([this, alive] {
        if (!alive.expired())
            OnWebViewClosed();
    });
    m_webView->Load(m_lastPromoUrl);
    Log::Info(LogID::CROSS_PROMO(), "Loading CrossPromo {0}", m_lastPromoId);
    m_shown = false;
}

// The pause flag counts at this moment alone, as Resume does not display a page that finished
// loading earlier. Such a view stays in m_webView, so Ready answers true and a return to the app
// starts no new request.
void CrossPromo::OnWebViewLoaded(bool success)
{
    if (success && !m_paused && !m_shown && m_webView) {
        m_webView->Show();
        m_shown = true;
    }
}

// Stop clears m_shown, so a second close event returns at the first test and one shown page is
// recorded once.
void CrossPromo::OnWebViewClosed()
{
    if (!m_shown)
        return;
    Stop();
    KeyValueStorage::SetValue(LastIdKey, Value(m_lastPromoId));
    KeyValueStorage::SetValue(LastTimeKey, Value(GetCurrentTime()));
}

void CrossPromo::Stop()
{
    if (m_webView) {
        m_webView->Hide();
        // Disposed now; the object goes at the next frame, as this may run inside its event.
        m_webView->Dispose();
        // The move leaves m_webView null, so Ready turns false at once although the object still
        // exists.
        m_released.push_back(std::move(m_webView));
    }
    m_shown = false;
}

void CrossPromo::Restart()
{
    Stop();
    StartSteps();
}

// Coming back to the foreground runs the steps again when no view is held and the promotion is not
// paused; a view still loading or on display is left alone.
void CrossPromo::OnApplicationPaused(bool appPaused)
{
    if (!appPaused && !m_webView && !m_paused)
        Restart();
}

void CrossPromo::Update()
{
    // Cleared before the back key is handled, so a view that the key drops below survives until
    // the next Update.
    m_released.clear();
    if (m_backBtnCloses && UI::BackKey::WentDown())
        Stop();
}

} // namespace Quendle::CrossPromo
