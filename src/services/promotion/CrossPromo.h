#pragma once
// The cross-promotion: once per run it asks the backend's cross-promotion endpoint which
// page to promote, loads that page into a hidden web view and shows it over the main menu
// as soon as it has loaded, unless a round was started meanwhile (Pause). A single-instance
// component found in the scene or created on first use, kept across scene loads.
//
// The request is a plain GET of the address CrossPromoConfig builds, which carries the id
// of the promotion closed last and the seconds since then (store keys "xp:li" and "xp:lt",
// written only when the player closes a shown promotion with its close button). The answer
// is read as {"ResponseObject": {"url": text, "id": number}}; anything else, a transport
// error (logged) or a page address the game does not trust (logged, PromoLinks) shows
// nothing this run. A page that loads while paused, or fails to load, stays hidden for the
// rest of the run. The back key (when the config allows it) drops the view whether or not it
// is shown and stores nothing. A view let go is disposed. The current time comes from the
// system clock unless a test sets another. Main thread only.

#include "core/platform/WebView.h"
#include "core/singletons/Singleton.h"
#include "engine/core/MethodRegistry.h"
#include "engine/core/Task.h"
#include "engine/net/WebRequest.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Quendle::CrossPromo {

class CrossPromoConfig;

class LogID {
public:
    LogID() = delete;
    // "CrossPromo", created on first use.
    static int CROSS_PROMO();
};

class CrossPromo final : public Core::Singleton<CrossPromo> {
    ENGINE_COMPONENT(CrossPromo, "Quendle.CrossPromo.CrossPromo")

public:
    static constexpr std::string_view LastIdKey = "xp:li";
    static constexpr std::string_view LastTimeKey = "xp:lt";
    static constexpr std::string_view c_closeButton = "CrossClose";

    static void BindMembers(Engine::TypeBinder<CrossPromo>& binder);

    void Pause() { m_paused = true; }
    void Resume() { m_paused = false; }
    void Stop();
    void Restart();
    bool Ready() const { return m_webView != nullptr; }
    void OnApplicationPaused(bool appPaused);
    void OpenWebLink(const std::string& urlString);

    static std::int64_t GetCurrentTime();
    // Replaces the clock of GetCurrentTime (Unix seconds); empty restores the system's.
    static void SetClock(std::function<std::int64_t()> clock);

    std::int32_t PreviousPromo() const { return m_previousPromo; }
    std::int64_t DiffTime() const { return m_diffTime; }
    bool Paused() const { return m_paused; }
    bool Shown() const { return m_shown; }
    std::int32_t LastPromoId() const { return m_lastPromoId; }
    const std::string& LastPromoUrl() const { return m_lastPromoUrl; }
    // The view held now, or null.
    Core::WebView* HeldView() const { return m_webView.get(); }

    ~CrossPromo() override;

protected:
    void Start() override;
    void Update() override;

private:
    void StartSteps();
    Engine::Task Fetch(std::string url);
    void OnWebViewLoaded(bool success);
    void OnWebViewClosed();

    std::int32_t m_previousPromo = 0;
    std::int64_t m_diffTime = 0;
    bool m_paused = false;
    bool m_shown = false;
    std::unique_ptr<Core::WebView> m_webView;
    // Views let go this frame, disposed already.
    std::vector<std::unique_ptr<Core::WebView>> m_released;
    std::int32_t m_lastPromoId = 0;
    std::string m_lastPromoUrl;
    bool m_backBtnCloses = true;
    Engine::Net::WebRequest m_request;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace Quendle::CrossPromo
