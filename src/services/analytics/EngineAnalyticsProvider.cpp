/*
 * Forwards analytics events to the engine's service, adjusting attribute keys on the way. Send
 * tries once at once; if the service is not initialised, it hands a copy of the event to a Resend
 * coroutine on the hub, which repeats the call until a different answer comes. Report logs the
 * final answer on both paths. Without a hub such an event is dropped with no log line.
 */
#include "services/analytics/EngineAnalyticsProvider.h"

#include "core/logging/Log.h"
#include "core/logging/LogID.h"
#include "engine/core/Task.h"
#include "services/analytics/Analytics.h"

#include <algorithm>

namespace Quendle::Analytics {

namespace {

constexpr double c_resendSeconds = 1.0;

void Report(const std::string& name, AnalyticsResult result)
{
    // Verbose lines, which the game's console does not show.
    if (result == AnalyticsResult::Ok)
        Core::Logging::Log::Verbose(Core::LogID::ANALYTICS(), "Analytics event {0} sent", name);
    else
        Core::Logging::Log::Verbose(Core::LogID::ANALYTICS(), "Analytics event {0} not sent: result {1}", name,
                                    static_cast<int>(result));
}

// Name and parameters are taken by value because the coroutine outlives the Send call that started
// it. The service is held by pointer and must live as long as the task.
Engine::Task Resend(EngineAnalyticsService* service, std::string name, EngineAnalyticsService::Parameters parameters)
{
    while (true) {
        // The wait comes first because Send has just been refused. The service stamps time and
        // user when it accepts, so a resent event carries those of the successful try.
        co_await Engine::WaitForSeconds(c_resendSeconds);
        const AnalyticsResult result = service->CustomEvent(name, parameters);
        // An error such as invalid data also ends the loop, since repeating the same event would
        // not mend it.
        if (result != AnalyticsResult::NotInitialized) {
            Report(name, result);
            co_return;
        }
    }
}

} // namespace

EngineAnalyticsProvider::EngineAnalyticsProvider(EngineAnalyticsService* service) : m_service(service) {}

EngineAnalyticsService& EngineAnalyticsProvider::Service() const
{
    return m_service != nullptr ? *m_service : EngineAnalyticsService::Instance();
}

void EngineAnalyticsProvider::Send(const AnalyticEvent& analyticEvent)
{
    // The attributes go as they are unless a key is skipped or renamed.
    const bool asTheyAre = std::none_of(analyticEvent.Attributes().begin(), analyticEvent.Attributes().end(),
                                        [this](const AnalyticEvent::Attribute& attribute) {
                                            return s_keysToSkip.count(attribute.first) > 0 ||
                                                   s_keyReplacements.count(attribute.first) > 0;
                                        });
    EngineAnalyticsService::Parameters parameters;
    if (!asTheyAre) {
        parameters.reserve(analyticEvent.Attributes().size());
        for (const auto& [key, value] : analyticEvent.Attributes()) {
            // Skipping wins over renaming. With "a" skipped and "b" renamed to "c", the attributes
            // a=1, b=2, d=3 go out as c=2, d=3.
            if (s_keysToSkip.count(key) > 0)
                continue;
            const auto replacement = s_keyReplacements.find(key);
            parameters.emplace_back(replacement != s_keyReplacements.end() ? replacement->second : key, value);
        }
    }
    // Borrows the event's own list when nothing changes, which spares a copy on the common path.
    const EngineAnalyticsService::Parameters& sent = asTheyAre ? analyticEvent.Attributes() : parameters;
    EngineAnalyticsService& service = Service();
    const AnalyticsResult result = service.CustomEvent(analyticEvent.Name, sent);
    if (result == AnalyticsResult::NotInitialized) {
        if (Analytics* hub = Analytics::Instance())
            hub->StartCoroutine(Resend(&service, analyticEvent.Name, sent));
        return;
    }
    Report(analyticEvent.Name, result);
}

void EngineAnalyticsProvider::SetUserID(const std::string& id) { Service().SetUserId(id); }

} // namespace Quendle::Analytics
