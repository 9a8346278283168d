#pragma once
// The analytics hub: a single-instance component (looked for in the scene on first use,
// created when absent, kept across scene loads) that forwards every event to each of its
// providers in list order, after the segmentation providers (the session tracker, then the
// system provider, then any registered) have added the common attributes to an event that
// asks for them.
//
// Send never lets a failure reach its caller: a segmentation failure is logged as "[Analytics]
// Could not attach segmentation provider parameters to AnalyticEvent " and the failure's text,
// a provider failure as "[Analytics] Could not send AnalyticEvent with provider " and the
// failure's text (both errors on "Analytics"), and the loop goes on. SetUserID, the focus
// relay (focus gained: ResumeSession, lost: PauseSession) and the shutdown on destruction
// visit the providers the same way but let a failure through. Empty provider slots are
// skipped. The storage is the AAnalyticsStorage component on the hub's own object at
// creation (none: the session keeps nothing). The session tracker stays dormant until
// BootFlowComplete. Asking for the hub while the engine is not playing finds none, and the
// event goes nowhere. Main thread only.

#include "core/singletons/Singleton.h"
#include "engine/core/Event.h"
#include "services/analytics/AnalyticEvent.h"
#include "services/analytics/AnalyticsProvider.h"
#include "services/analytics/AnalyticsSession.h"
#include "services/analytics/ICommonSegmentationProvider.h"
#include "services/analytics/SystemSegmentationProvider.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Quendle::Analytics {

class IAnalyticsStorage;

class Analytics final : public Core::Singleton<Analytics> {
    ENGINE_COMPONENT(Analytics, "Quendle.Analytics.Analytics")

public:
    static AnalyticEvent Event(std::string name, bool addCommonSegmentationParams)
    {
        return AnalyticEvent(std::move(name), addCommonSegmentationParams);
    }
    static void Send(const AnalyticEvent& analyticEvent);
    static void SetUserID(const std::string& id);
    static void ResumeSession();
    static void PauseSession();
    // The provider must outlive its registration (RemoveSegmentationProvider).
    static void RegisterSegmentationProvider(ICommonSegmentationProvider* provider);
    static void RemoveSegmentationProvider(ICommonSegmentationProvider* provider);

    // Re-raises every state change of the session tracker.
    static Engine::Event<AnalyticsSession::State>& SessionStateChanged();

    void BootFlowComplete(std::optional<AnalyticsSession::DateTime> cohortDate = std::nullopt);

    const std::vector<std::shared_ptr<AnalyticsProvider>>& Providers() const { return m_providers; }
    // Appends a provider to the list, as the scene authors them.
    void AddProvider(std::shared_ptr<AnalyticsProvider> provider) { m_providers.push_back(std::move(provider)); }

    IAnalyticsStorage* Storage() const { return m_storage; }
    AnalyticsSession* Session() const { return m_session.get(); }

    void Awake() override;
    void OnDestroy() override;
    void OnApplicationFocus(bool focused) override;

private:
    std::vector<std::shared_ptr<AnalyticsProvider>> m_providers;
    std::vector<ICommonSegmentationProvider*> m_commonSegmentationProviders;
    SystemSegmentationProvider m_systemSegmentation;
    IAnalyticsStorage* m_storage = nullptr;
    std::unique_ptr<AnalyticsSession> m_session;
};

} // namespace Quendle::Analytics
