/*
 * Fills events with device details or lifetime progress. UserInfoEvent creates and returns a new
 * event, which the caller still has to send, while SetAppSegmentationParams writes into an event
 * the caller owns. Both rely on the typed Add overloads, so the type of each argument decides how
 * the value is stored.
 */
#include "services/analytics/AnalyticsHelper.h"

#include "core/platform/Parameters.h"
#include "services/analytics/Analytics.h"
#include "services/analytics/EventIDs.h"

#include <ctime>
#include <variant>

namespace Quendle::Analytics {

namespace {

void AddConvertible(AnalyticEvent& analyticEvent, std::string_view key, const AnalyticEvent::AttributeValue& value)
{
    // The visitor is compiled once for each alternative, so overload resolution picks the Add for
    // the type actually held. An integer 7 stays an integer, which the Amazon provider sends as a
    // metric, while the text "7" stays text and is sent as an attribute.
    std::visit([&analyticEvent, key](const auto& held) { analyticEvent.Add(key, held); }, value);
}

} // namespace

std::string AnalyticsHelper::TimezoneStandardName()
{
    ::tzset();
    // tzset must run first, as it fills tzname from the environment. Index 0 is the standard name
    // and index 1 the daylight one, so the result does not change with the season.
    return tzname[0] != nullptr ? std::string(tzname[0]) : std::string();
}

AnalyticEvent AnalyticsHelper::UserInfoEvent(std::string_view id)
{
    AnalyticEvent analyticEvent = Analytics::Event(EventIDs::USER_INFO, false);
    analyticEvent.Add(ParameterIDs::Timezone, TimezoneStandardName());
    analyticEvent.Add(ParameterIDs::Device, Core::Parameters::DeviceName());
    analyticEvent.Add(ParameterIDs::FormFactor, Core::Parameters::DeviceType());
    // The word "null" is real text and so passes the empty-text check. The advertising id is asked
    // for only while tracking is enabled.
    analyticEvent.Add(ParameterIDs::AdvertizingID, Core::Parameters::IsAdvertisingTrackingEnabled()
                                                       ? Core::Parameters::AdvertisingID()
                                                       : std::string("null"));
    // The test spares callers without an id the error line that Add would log for empty text.
    if (!id.empty())
        analyticEvent.Add(ParameterIDs::CorvaneID, id);
    return analyticEvent;
}

void AnalyticsHelper::SetAppSegmentationParams(AnalyticEvent& analyticEvent, std::int32_t levelEnds,
                                               std::int32_t levelStarts, std::int32_t playerProgress,
                                               const AnalyticEvent::AttributeValue& worldProgress,
                                               const AnalyticEvent::AttributeValue& levelProgress,
                                               std::int32_t totalIVIsCompleted)
{
    // Set replaces by key, so calling this again on the same event updates the values without
    // adding duplicates.
    analyticEvent.Add(ParameterIDs::OverallIDs::LevelEnds, levelEnds);
    analyticEvent.Add(ParameterIDs::OverallIDs::LevelStarts, levelStarts);
    analyticEvent.Add(ParameterIDs::OverallIDs::PlayerProgress, playerProgress);
    AddConvertible(analyticEvent, ParameterIDs::OverallIDs::WorldProgress, worldProgress);
    AddConvertible(analyticEvent, ParameterIDs::OverallIDs::LevelProgress, levelProgress);
    analyticEvent.Add(ParameterIDs::OverallIDs::IVIsCompleted, totalIVIsCompleted);
}

} // namespace Quendle::Analytics
