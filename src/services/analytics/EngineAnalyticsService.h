#pragma once
// The desktop half of the engine maker's analytics service: a custom event (a name and
// typed parameters) becomes one line {"service":"engine","name":..,"time":MS,"user":ID,
// "attributes":{..}} in the analytics outbox, values with their kind kept (integers,
// doubles, text, flags; an enumeration as its name), private keys (AnalyticsPrivacy)
// dropped. The uplink delivers the lines to the analytics server.
//
// Results: NotInitialized while the service is not initialised (SetInitialised), InvalidData
// for an empty name, TooManyItems above c_maxParameters, SizeLimitReached when the outbox
// is full or unwritable. Main thread only.

#include "services/analytics/AnalyticEvent.h"

#include <string>
#include <utility>
#include <vector>

namespace Quendle::Analytics {

class AnalyticsOutbox;

enum class AnalyticsResult { Ok = 0, NotInitialized, AnalyticsDisabled, TooManyItems, SizeLimitReached, TooManyRequests, InvalidData };

class EngineAnalyticsService {
public:
    static constexpr std::size_t c_maxParameters = 100;
    using Parameters = std::vector<std::pair<std::string, AnalyticEvent::AttributeValue>>;

    explicit EngineAnalyticsService(AnalyticsOutbox& outbox) : m_outbox(outbox) {}
    // The game's service, writing to AnalyticsOutbox::Instance().
    static EngineAnalyticsService& Instance();

    AnalyticsResult CustomEvent(const std::string& name, const Parameters& parameters);
    void SetUserId(std::string id) { m_userId = std::move(id); }
    void SetInitialised(bool initialised) { m_initialised = initialised; }

private:
    AnalyticsOutbox& m_outbox;
    std::string m_userId;
    bool m_initialised = true;
};

// The event line both service halves write: a JSON object without line breaks.
std::string AnalyticsLine(std::string_view service, std::string_view name, std::string_view user,
                          const EngineAnalyticsService::Parameters& attributes,
                          const std::vector<std::pair<std::string, double>>& metrics);

} // namespace Quendle::Analytics
