#pragma once
// The fixed presentation record of one language: its own name, an Accept-Language value, a
// culture name, and the formats of durations, dates and times. The manager's
// ValidLanguageDetails holds one per known language key; a key without a row gets a
// record that has only its Title. Plain copyable values.

#include <array>
#include <optional>
#include <string>

namespace Quendle::Localisation {

// Composite formats with one placeholder {0} for the count of the unit.
struct TimeSpanFormat {
    std::string Days;
    std::string Hours;
    std::string Minutes;
    std::string Seconds;
};

struct DateTimeFormat {
    // {0} day of month, {1} month (name or number), {2} year.
    std::string DateFormat;
    // January first; none for languages that write the month as a number.
    std::optional<std::array<std::string, 12>> LongMonths;
    std::optional<std::array<std::string, 12>> ShortMonths;
    // {0} hour, {1:D2} minute, and for 12-hour languages {2} the AM or PM text.
    std::string TimeFormat;
    bool Is24Hour = false;
    // Empty for 24-hour languages.
    std::string AM;
    std::string PM;
    bool UseMonthNames = false;
};

class LanguageDetails {
public:
    std::string Title;
    std::string AcceptHeader;
    std::string CultureCode;
    // Text placed between the two units of a duration.
    std::string TimeSpanDelimeter;
    TimeSpanFormat TimeSpanFormatLong;
    TimeSpanFormat TimeSpanFormatShort;
    DateTimeFormat DateFormat;
};

} // namespace Quendle::Localisation
