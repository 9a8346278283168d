#pragma once
// One analytics back end as the hub sees it: told of focus changes, handed every event
// sent and the analytics user id, and shut down when the hub goes. A provider may fail by
// throwing; the hub catches that only for Send. The session and user-id operations do
// nothing unless a back end overrides them. Shared by the hub and whoever authored it.
// Main thread only.

#include "services/analytics/AnalyticEvent.h"

#include <string>

namespace Quendle::Analytics {

class AnalyticsProvider {
public:
    virtual ~AnalyticsProvider() = default;
    virtual void ResumeSession() {}
    virtual void PauseSession() {}
    virtual void Send(const AnalyticEvent& analyticEvent) = 0;
    virtual void SetUserID(const std::string& id) { static_cast<void>(id); }
    virtual void Shutdown() {}
};

} // namespace Quendle::Analytics
