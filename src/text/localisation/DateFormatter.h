#pragma once
// Dates and times of day as text in a language's own format.
//
// Dates fill the record's date format with the day, the month (its long or short name, or
// its number where the language writes months as numbers) and the year, all without leading
// zeros. Times use the 24-hour clock or, for 12-hour languages, the usual 12-hour clock
// (0:xx is 12:xx AM, 12:xx is 12:xx PM) with the record's AM and PM texts. Without a record
// the current language's is used, or English when no localisation manager exists; a
// record that lacks the formats (a language without a row) falls back to English, logged.
// The date-time is a calendar date with a time of day, in no particular zone. Main thread
// only (it may read the manager).

#include "text/localisation/LanguageDetails.h"

#include <chrono>
#include <cstdint>
#include <string>

namespace Quendle::Localisation {

enum class FormatStyle : std::int32_t {
    DateAndTime = 0,
    DateOnly = 1,
    TimeOnly = 2,
};

class DateFormatter {
public:
    DateFormatter() = delete;

    static std::string ToFormatedDate(std::chrono::local_seconds dateTime, FormatStyle style, bool shortMonth,
                                      const LanguageDetails* languageDetails = nullptr);
    static std::string FormatDate(std::chrono::local_seconds dateTime, const LanguageDetails* languageDetails,
                                  bool shortMonth);
    static std::string FormatTime(std::chrono::local_seconds dateTime, const LanguageDetails* languageDetails);
};

} // namespace Quendle::Localisation
