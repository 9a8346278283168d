#pragma once
// Durations as text in a language's own words, at most the two most significant units
// ("2 days 5 hours", "3m 0s").
//
// The leading unit is the largest positive one; the next smaller unit follows when it is
// not zero or `keepZeros` is set; smaller units are never shown. With every unit zero the
// text is empty, or the seconds unit with 0 under `keepZeros`. Without a record the
// current language's is used, or English when no localisation manager exists; a record
// that lacks the unit formats (a language without a row) falls back to English, logged.
// Main thread only (it may read the manager).

#include "text/localisation/LanguageDetails.h"

#include <chrono>
#include <cstdint>
#include <string>

namespace Quendle::Localisation {

class TimeSpanFormatter {
public:
    TimeSpanFormatter() = delete;

    static std::string ToString(int days, int hours, int minutes, int seconds, bool useShort, bool keepZeros,
                                const LanguageDetails* languageDetails = nullptr);
    // A duration in seconds; units are cut toward zero.
    static std::string UnixTimeSpanToFormattedString(std::int64_t time, bool useShort, bool keepZeros,
                                                     const LanguageDetails* languageDetails = nullptr);
    static std::string ToFormattedString(std::chrono::seconds timeSpan, bool useShort, bool keepZeros,
                                         const LanguageDetails* languageDetails = nullptr);
};

} // namespace Quendle::Localisation
