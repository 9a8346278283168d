#pragma once
// Ready-made events and attribute sets of the analytics library.
//
// UserInfoEvent makes a "User Info" event (no common segmentation) with the device's
// "Timezone" (the standard name of the local zone, e.g. "CET"), "Device" and "FormFactor"
// (device name and type), "AdvertizingID" (the advertising id, or "null" while the player
// has advertising tracking turned off, as common segmentation sends it) and, for a
// non-empty id, "CorvaneID"; all are added as text, so an empty one is left out with an
// error line. SetAppSegmentationParams adds the lifetime progress attributes
// "ov:LevelEnds", "ov:LevelStarts", "ov:PlayerProgress" and "ov:IVIsCompleted" as 32-bit
// integers and "ov:WorldProgress" and "ov:LevelProgress" as given (a text through the text
// rule). Nothing in the game calls them. Main thread only.

#include "services/analytics/AnalyticEvent.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace Quendle::Analytics {

class AnalyticsHelper {
public:
    AnalyticsHelper() = delete;

    static AnalyticEvent UserInfoEvent(std::string_view id);
    static void SetAppSegmentationParams(AnalyticEvent& analyticEvent, std::int32_t levelEnds, std::int32_t levelStarts,
                                         std::int32_t playerProgress, const AnalyticEvent::AttributeValue& worldProgress,
                                         const AnalyticEvent::AttributeValue& levelProgress,
                                         std::int32_t totalIVIsCompleted);

    // The local time zone's standard-time name.
    static std::string TimezoneStandardName();
};

} // namespace Quendle::Analytics
