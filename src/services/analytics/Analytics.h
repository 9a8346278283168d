#pragma once
// The analytics hub: a single-instance component (looked for in the scene on first use,
// created when absent, kept across scene loads) that forwards every event to each of its
// providers in list order.
//
// Send never lets a provider's failure reach its caller: the failure is logged as an error
// on the "Analytics" category ("[Analytics] Could not send AnalyticEvent with provider "
// and the failure's text) and the remaining providers still get the event. Empty provider
// slots are skipped. Asking for the hub while the engine is not playing finds none, and
// the event goes nowhere. The hub shares its providers with whoever authored them. Main
// thread only.

#include "core/singletons/Singleton.h"
#include "services/analytics/AnalyticEvent.h"
#include "services/analytics/AnalyticsProvider.h"

#include <memory>
#include <string>
#include <vector>

namespace Quendle::Analytics {

class Analytics final : public Core::Singleton<Analytics> {
    ENGINE_COMPONENT(Analytics, "Quendle.Analytics.Analytics")

public:
    static AnalyticEvent Event(std::string name, bool addCommonSegmentationParams)
    {
        return AnalyticEvent(std::move(name), addCommonSegmentationParams);
    }
    static void Send(const AnalyticEvent& analyticEvent);

    const std::vector<std::shared_ptr<AnalyticsProvider>>& Providers() const { return m_providers; }
    // Appends a provider to the list, as the scene authors them.
    void AddProvider(std::shared_ptr<AnalyticsProvider> provider) { m_providers.push_back(std::move(provider)); }

private:
    std::vector<std::shared_ptr<AnalyticsProvider>> m_providers;
};

} // namespace Quendle::Analytics
