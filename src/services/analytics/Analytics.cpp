#include "services/analytics/Analytics.h"

#include "core/logging/Log.h"
#include "core/logging/LogID.h"

#include <exception>

namespace Quendle::Analytics {

void Analytics::Send(const AnalyticEvent& analyticEvent)
{
    Analytics* hub = Instance();
    if (hub == nullptr)
        return;
    // A snapshot, so a provider that changes the list does not change this send.
    const std::vector<std::shared_ptr<AnalyticsProvider>> providers = hub->m_providers;
    for (const auto& provider : providers) {
        if (!provider)
            continue;
        try {
            provider->Send(analyticEvent);
        } catch (const std::exception& failure) {
            Core::Logging::Log::Error(Core::LogID::ANALYTICS(), "[Analytics] Could not send AnalyticEvent with provider {0}",
                                      std::string(failure.what()));
        } catch (...) {
            Core::Logging::Log::Error(Core::LogID::ANALYTICS(),
                                      "[Analytics] Could not send AnalyticEvent with provider (a failure without text)");
        }
    }
}

} // namespace Quendle::Analytics
