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

#include <cstdint>
#include <string>
#include <string_view>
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
    std::string m_line; // reused from event to event
    bool m_initialised = true;
};

// The event line both service halves write: a JSON object without line breaks, members
// "service", "name", "time" (now), "user" (when not empty), "attributes" and, when there are
// any, "metrics"; private keys left out; the bytes of the general JSON writer (compact, raw
// UTF-8), which the line is written by directly and through which the rare line it cannot
// write directly (a repeated key, text that is not UTF-8) goes. Empty when it cannot be
// written at all.
std::string AnalyticsLine(std::string_view service, std::string_view name, std::string_view user,
                          const EngineAnalyticsService::Parameters& attributes,
                          const std::vector<std::pair<std::string, double>>& metrics);
// The same into `out` (its capacity reused); false when it cannot be written.
bool WriteAnalyticsLine(std::string& out, std::string_view service, std::string_view name, std::string_view user,
                        const EngineAnalyticsService::Parameters& attributes,
                        const std::vector<std::pair<std::string, double>>& metrics);
// The two ways of writing a line at a given time, for comparing them: the general writer,
// and the direct one (false where it declines).
std::string GeneralAnalyticsLine(std::string_view service, std::string_view name, std::string_view user,
                                 std::int64_t time, const EngineAnalyticsService::Parameters& attributes,
                                 const std::vector<std::pair<std::string, double>>& metrics);
bool DirectAnalyticsLine(std::string& out, std::string_view service, std::string_view name, std::string_view user,
                         std::int64_t time, const EngineAnalyticsService::Parameters& attributes,
                         const std::vector<std::pair<std::string, double>>& metrics);

} // namespace Quendle::Analytics
