/*
 * Splits a local date-time into calendar and clock fields and fills them into a language's format
 * strings. ToFormatedDate settles the language record once and passes it to FormatDate, FormatTime
 * or both. Each of these checks only the half of the record it needs through Usable, so a record
 * with a date format but no time format gives its own date beside an English time.
 */
#include "text/localisation/DateFormatter.h"

#include "core/logging/Log.h"
#include "core/pools/StringUtils.h"
#include "text/localisation/FormatterDetails.h"
#include "text/localisation/LogID.h"

namespace Quendle::Localisation {
namespace {

bool HasDateFormat(const DateTimeFormat& format)
{
    // Both month lists are required whichever one the call will use, because FormatDate
    // dereferences either of them without a further check.
    return !format.DateFormat.empty()
        && (!format.UseMonthNames || (format.LongMonths.has_value() && format.ShortMonths.has_value()));
}

bool HasTimeFormat(const DateTimeFormat& format)
{
    return !format.TimeFormat.empty();
}

// The record to format with: the caller's or the resolved one, or English when it lacks
// what the call needs.
const LanguageDetails& Usable(const LanguageDetails* languageDetails, bool (*complete)(const DateTimeFormat&))
{
    const LanguageDetails& details = FormatterDetails::Resolve(languageDetails);
    if (complete(details.DateFormat))
        return details;
    Core::Logging::Log::Warning(LogID::Localisation(), "No date and time formats for '{0}', using English",
                                details.Title);
    return FormatterDetails::English();
}

} // namespace

std::string DateFormatter::FormatDate(std::chrono::local_seconds dateTime, const LanguageDetails* languageDetails,
                                      bool shortMonth)
{
    const DateTimeFormat& format = Usable(languageDetails, HasDateFormat).DateFormat;
    // Rounding down, not towards zero, keeps dates before 1970 right: one second before the epoch
    // is 31 December 1969, not 1 January 1970.
    const std::chrono::year_month_day date{std::chrono::floor<std::chrono::days>(dateTime)};
    const auto day = static_cast<unsigned>(date.day());
    const auto month = static_cast<unsigned>(date.month());
    const int year = static_cast<int>(date.year());
    if (format.UseMonthNames) {
        // Months count from 1 and the arrays from 0, so March, month 3, is at index 2.
        const std::string& name = (shortMonth ? *format.ShortMonths : *format.LongMonths)[month - 1];
        // The arguments keep a fixed order and the format arranges them: "{1} {0}, {2}" turns 9
        // March 2024 into "March 9, 2024".
        return Core::StringUtils::Format(format.DateFormat, day, name, year);
    }
    return Core::StringUtils::Format(format.DateFormat, day, month, year);
}

std::string DateFormatter::FormatTime(std::chrono::local_seconds dateTime, const LanguageDetails* languageDetails)
{
    const DateTimeFormat& format = Usable(languageDetails, HasTimeFormat).DateFormat;
    // Subtracting the floored day leaves 0 to 86399 seconds, also for times before 1970.
    const auto sinceMidnight = dateTime - std::chrono::floor<std::chrono::days>(dateTime);
    const std::chrono::hh_mm_ss<std::chrono::seconds> time{sinceMidnight};
    const int hour = static_cast<int>(time.hours().count());
    const int minute = static_cast<int>(time.minutes().count());
    if (format.Is24Hour)
        return Core::StringUtils::Format(format.TimeFormat, hour, minute);
    // The usual 12-hour clock: midnight is 12 AM and noon 12 PM.
    const int clockHour = hour % 12 == 0 ? 12 : hour % 12;
    // 13:05 passes 1, 5 and the PM text, and 0:05 passes 12, 5 and the AM text; padding the minute
    // is left to the format.
    return Core::StringUtils::Format(format.TimeFormat, clockHour, minute, hour < 12 ? format.AM : format.PM);
}

std::string DateFormatter::ToFormatedDate(std::chrono::local_seconds dateTime, FormatStyle style, bool shortMonth,
                                          const LanguageDetails* languageDetails)
{
    const LanguageDetails& details = FormatterDetails::Resolve(languageDetails);
    switch (style) {
    case FormatStyle::TimeOnly:
        return FormatTime(dateTime, &details);
    case FormatStyle::DateOnly:
        return FormatDate(dateTime, &details, shortMonth);
    case FormatStyle::DateAndTime:
    // A value outside the enumeration is shown as date and time.
    default:
        return Core::StringUtils::Format("{0} {1}", FormatDate(dateTime, &details, shortMonth),
                                         FormatTime(dateTime, &details));
    }
}

} // namespace Quendle::Localisation
