#pragma once
// The in-house analytics provider: every operation does nothing.

#include "services/analytics/AnalyticsProvider.h"

namespace Quendle::Analytics {

class QuendleAnalyticsProvider final : public AnalyticsProvider {
public:
    void ResumeSession() override {}
    void PauseSession() override {}
    void Send(const AnalyticEvent&) override {}
    void SetUserID(const std::string&) override {}
};

} // namespace Quendle::Analytics
