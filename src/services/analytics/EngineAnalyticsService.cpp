#include "services/analytics/EngineAnalyticsService.h"

#include "core/json/JSON.h"
#include "services/analytics/AnalyticsOutbox.h"
#include "services/analytics/AnalyticsPrivacy.h"

#include <chrono>

namespace Quendle::Analytics {

namespace {

Core::JSONValue ToJson(const AnalyticEvent::AttributeValue& value)
{
    struct Visitor {
        Core::JSONValue operator()(std::int32_t number) const { return Core::JSONValue(static_cast<std::int64_t>(number)); }
        Core::JSONValue operator()(std::int64_t number) const { return Core::JSONValue(number); }
        Core::JSONValue operator()(float number) const { return Core::JSONValue(static_cast<double>(number)); }
        Core::JSONValue operator()(double number) const { return Core::JSONValue(number); }
        Core::JSONValue operator()(const std::string& text) const { return Core::JSONValue(text); }
        Core::JSONValue operator()(bool flag) const { return Core::JSONValue(flag); }
        Core::JSONValue operator()(const EnumValue& enumeration) const { return Core::JSONValue(enumeration.name); }
    };
    return std::visit(Visitor{}, value);
}

} // namespace

std::string AnalyticsLine(std::string_view service, std::string_view name, std::string_view user,
                          const EngineAnalyticsService::Parameters& attributes,
                          const std::vector<std::pair<std::string, double>>& metrics)
{
    Core::JSONObject line;
    line.Set("service", std::string(service));
    line.Set("name", std::string(name));
    line.Set("time", static_cast<std::int64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                   std::chrono::system_clock::now().time_since_epoch())
                                                   .count()));
    if (!user.empty())
        line.Set("user", std::string(user));
    Core::JSONObject attributeObject;
    for (const auto& [key, value] : attributes) {
        if (!AnalyticsPrivacy::IsPrivateKey(key))
            attributeObject.Set(key, ToJson(value));
    }
    line.Set("attributes", std::move(attributeObject));
    if (!metrics.empty()) {
        Core::JSONObject metricObject;
        for (const auto& [key, value] : metrics) {
            if (!AnalyticsPrivacy::IsPrivateKey(key))
                metricObject.Set(key, value);
        }
        line.Set("metrics", std::move(metricObject));
    }
    // Compact JSON escapes line breaks inside texts, so the line stays one line.
    return Core::JSON::Serialise(Core::JSONValue(std::move(line)), false, true).value_or(std::string());
}

EngineAnalyticsService& EngineAnalyticsService::Instance()
{
    static EngineAnalyticsService service(AnalyticsOutbox::Instance());
    return service;
}

AnalyticsResult EngineAnalyticsService::CustomEvent(const std::string& name, const Parameters& parameters)
{
    if (!m_initialised)
        return AnalyticsResult::NotInitialized;
    if (name.empty())
        return AnalyticsResult::InvalidData;
    if (parameters.size() > c_maxParameters)
        return AnalyticsResult::TooManyItems;
    const std::string line = AnalyticsLine("engine", name, m_userId, parameters, {});
    if (line.empty())
        return AnalyticsResult::InvalidData;
    return m_outbox.Append(line) ? AnalyticsResult::Ok : AnalyticsResult::SizeLimitReached;
}

} // namespace Quendle::Analytics
