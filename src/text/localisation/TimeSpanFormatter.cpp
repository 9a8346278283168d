/*
 * Writes a duration as its leading unit and, where wanted, the next smaller one. The entry points
 * for seconds split the total into days, hours, minutes and seconds and pass them to ToString,
 * which settles the language record first, then finds the leading unit, then appends one or two
 * formatted counts.
 */
#include "text/localisation/TimeSpanFormatter.h"

#include "core/logging/Log.h"
#include "core/pools/StringUtils.h"
#include "text/localisation/FormatterDetails.h"
#include "text/localisation/LogID.h"

#include <array>
#include <optional>

namespace Quendle::Localisation {
namespace {

// One empty format is enough to count as incomplete, so a text never mixes units from two
// languages.
bool IsComplete(const TimeSpanFormat& format)
{
    return !format.Days.empty() && !format.Hours.empty() && !format.Minutes.empty() && !format.Seconds.empty();
}

// Adds to the end of the builder without clearing it. A format of "{0}m" with a count of 3 appends
// "3m".
void AppendUnit(std::string& builder, const std::string& format, int count)
{
    const std::array<Core::FormatArg, 1> arguments{count};
    Core::StringUtils::AppendFormat(builder, format, arguments);
}

} // namespace

std::string TimeSpanFormatter::ToString(int days, int hours, int minutes, int seconds, bool useShort, bool keepZeros,
                                        const LanguageDetails* languageDetails)
{
    // Held as a pointer so it can be switched to English below. The delimiter is read through it
    // as well and therefore comes from the same record as the formats.
    const LanguageDetails* details = &FormatterDetails::Resolve(languageDetails);
    if (!IsComplete(useShort ? details->TimeSpanFormatShort : details->TimeSpanFormatLong)) {
        Core::Logging::Log::Warning(LogID::Localisation(), "No time span formats for '{0}', using English",
                                    details->Title);
        details = &FormatterDetails::English();
    }
    // Chosen again because `details` may have changed since the check.
    const TimeSpanFormat& format = useShort ? details->TimeSpanFormatShort : details->TimeSpanFormatLong;

    struct Unit {
        const std::string* format;
        int count;
    };
    const std::array<Unit, 4> units{{{&format.Days, days},
                                     {&format.Hours, hours},
                                     {&format.Minutes, minutes},
                                     {&format.Seconds, seconds}}};

    Core::SharedStringBuilderScope scope;
    std::string& builder = scope.Builder();
    // Starts at seconds, the last index, and the loop looks only at the three larger units. If
    // none of them is positive, seconds stay in the lead.
    std::size_t lead = units.size() - 1;
    for (std::size_t i = 0; i + 1 < units.size(); ++i) {
        if (units[i].count > 0) {
            lead = i;
            break;
        }
    }
    const Unit& leading = units[lead];
    // Only the direct neighbour is considered. For 0 days, 5 hours, 0 minutes and 7 seconds the
    // lead is hours: the text has just the hours, or hours and 0 minutes with `keepZeros`, and the
    // 7 seconds are dropped in both cases.
    if (lead + 1 < units.size()) {
        AppendUnit(builder, *leading.format, leading.count);
        const Unit& next = units[lead + 1];
        if (keepZeros || next.count != 0) {
            builder += details->TimeSpanDelimeter;
            AppendUnit(builder, *next.format, next.count);
        }
    } else if (keepZeros || leading.count != 0) {
        AppendUnit(builder, *leading.format, leading.count);
    }
    return scope.ToString();
}

std::string TimeSpanFormatter::UnixTimeSpanToFormattedString(std::int64_t time, bool useShort, bool keepZeros,
                                                             const LanguageDetails* languageDetails)
{
    // Each remainder removes the larger units before the division. 93784 gives 1 day, then 7384 /
    // 3600 = 2 hours, 184 / 60 = 3 minutes and 4 seconds.
    const auto days = static_cast<int>(time / 86400);
    const auto hours = static_cast<int>((time % 86400) / 3600);
    const auto minutes = static_cast<int>((time % 3600) / 60);
    const auto seconds = static_cast<int>(time % 60);
    return ToString(days, hours, minutes, seconds, useShort, keepZeros, languageDetails);
}

// Coarser durations convert to seconds implicitly, so two minutes arrive as 120; finer ones need
// an explicit cast by the caller.
std::string TimeSpanFormatter::ToFormattedString(std::chrono::seconds timeSpan, bool useShort, bool keepZeros,
                                                 const LanguageDetails* languageDetails)
{
    return UnixTimeSpanToFormattedString(timeSpan.count(), useShort, keepZeros, languageDetails);
}

} // namespace Quendle::Localisation
