#pragma once
// The provider for the engine maker's analytics service: each event becomes one custom
// event of the same name whose parameters are the attributes in order (keys in the skip
// set left out, keys in the replacement map renamed; in this game both are empty).
//
// When the service answers that it is not initialised, a task on the hub resends the same
// event every second of scaled time until another answer comes (the task ends with the
// hub). Outcomes go to the plain log only. The user id goes to the service. Main thread only.

#include "services/analytics/AnalyticsProvider.h"
#include "services/analytics/EngineAnalyticsService.h"

#include <map>
#include <set>
#include <string>

namespace Quendle::Analytics {

class EngineAnalyticsProvider final : public AnalyticsProvider {
public:
    // Null: EngineAnalyticsService::Instance().
    explicit EngineAnalyticsProvider(EngineAnalyticsService* service = nullptr);

    void Send(const AnalyticEvent& analyticEvent) override;
    void SetUserID(const std::string& id) override;

    std::map<std::string, std::string> s_keyReplacements;
    std::set<std::string> s_keysToSkip;

private:
    EngineAnalyticsService& Service() const;

    EngineAnalyticsService* m_service;
};

} // namespace Quendle::Analytics
