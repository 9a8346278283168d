#pragma once
// One analytics back end as the hub sees it: it is handed every event sent. A provider
// may fail by throwing; the hub catches and logs that. Shared by the hub and whoever
// authored it. Main thread only.

#include "services/analytics/AnalyticEvent.h"

namespace Quendle::Analytics {

class AnalyticsProvider {
public:
    virtual ~AnalyticsProvider() = default;
    virtual void Send(const AnalyticEvent& analyticEvent) = 0;
};

} // namespace Quendle::Analytics
