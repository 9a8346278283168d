/*
 * Pins the wording of time spans and dates per language, with tables that pair an input with its
 * exact text. A formatter takes its patterns from a language record passed by pointer; without one
 * it uses the current language of an existing manager, or else English. The plain tests therefore
 * need no manager, while the fixture test shows the switch from English to Spanish once one
 * exists. The last test covers a record that has only a title.
 */
#include "LocalisationTestSupport.h"

#include "engine/core/Console.h"
#include "text/localisation/DateFormatter.h"
#include "text/localisation/TimeSpanFormatter.h"

#include <chrono>

namespace LocalisationTests {
namespace {

using namespace std::chrono_literals;
using Quendle::Localisation::DateFormatter;
using Quendle::Localisation::FormatStyle;
using Quendle::Localisation::LanguageDetails;
using Quendle::Localisation::LocalisationManager;
using Quendle::Localisation::TimeSpanFormatter;

// Builds a local time with no time zone attached, so the expected texts do not depend on the
// machine's zone.
std::chrono::local_seconds At(std::chrono::year_month_day date, std::chrono::hours hour, std::chrono::minutes minute)
{
    return std::chrono::local_days{date} + hour + minute;
}

// The largest unit above zero leads and only the unit right below it may follow. One day, no hours
// and 15 minutes thus gives "1d": the minutes are not adjacent and are dropped.
TEST(TimeSpanFormatterTest, ShowsAtMostTwoAdjacentUnits)
{
    struct Case {
        const char* language;
        int days, hours, minutes, seconds;
        // keepZeros shows a zero in the second place, as in "1d 0h", and makes an all-zero span
        // read "0 seconds" instead of an empty text.
        bool useShort, keepZeros;
        const char* expected;
    };
    // Negative values are treated differently by place: -2 hours cannot lead, so 5 minutes takes
    // over, but -4 minutes after a leading hour is printed as it is. The Chinese row shows that
    // the gap between units comes from the language too.
    const Case cases[] = {
        {"english", 2, 5, 30, 0, false, false, "2 days 5 hours"},
        {"english", 0, 0, 3, 0, false, false, "3 minutes"},
        {"english", 0, 0, 3, 0, false, true, "3 minutes 0 seconds"},
        {"english", 1, 0, 15, 0, true, false, "1d"},
        {"english", 1, 0, 15, 0, true, true, "1d 0h"},
        {"english", 0, 0, 0, 0, false, false, ""},
        {"english", 0, 0, 0, 0, false, true, "0 seconds"},
        {"english", 0, 0, 0, 9, true, false, "9s"},
        {"english", 0, -2, 5, 0, false, false, "5 minutes"},
        {"english", 0, -2, 0, 0, false, false, ""},
        {"english", 0, 1, -4, 0, true, false, "1h -4m"},
        {"chinese_simplified", 0, 2, 5, 0, false, false, "2小时5分"},
        {"turkish", 3, 1, 0, 0, true, false, "3g 1sa"},
        {"german", 0, 4, 0, 12, false, true, "4 Stunden 0 Minuten"},
    };
    for (const Case& c : cases) {
        // A local copy that outlives the call, which is handed its address.
        const LanguageDetails details = LocalisationManager::GetLanguageDetails(c.language);
        EXPECT_EQ(TimeSpanFormatter::ToString(c.days, c.hours, c.minutes, c.seconds, c.useShort, c.keepZeros, &details),
                  c.expected)
            << c.language << " " << c.days << "d " << c.hours << "h " << c.minutes << "m " << c.seconds << "s";
    }
}

TEST(TimeSpanFormatterTest, SecondsAndDurationsSplitIntoUnits)
{
    // 90061 seconds are 1 day, 1 hour, 1 minute and 1 second; only the first two units are shown.
    EXPECT_EQ(TimeSpanFormatter::UnixTimeSpanToFormattedString(86400 + 3600 + 60 + 1, true, false), "1d 1h");
    EXPECT_EQ(TimeSpanFormatter::UnixTimeSpanToFormattedString(59, false, false), "59 seconds");
    // 49 hours are two days and one hour, and the extra minute falls outside the two units.
    EXPECT_EQ(TimeSpanFormatter::ToFormattedString(std::chrono::seconds(49h + 1min), false, false), "2 days 1 hours");
    EXPECT_EQ(TimeSpanFormatter::ToFormattedString(std::chrono::seconds(2min + 7s), true, true), "2m 7s");
}

TEST(DateFormatterTest, DatesAndTimesFollowTheLanguageRecord)
{
    // The two moments lie on either side of noon, so both day-half markers are covered, and their
    // one-digit minutes show the padding to two digits.
    const auto march5 = At(2026y / std::chrono::March / 5, 14h, 7min);
    const auto december17 = At(2026y / std::chrono::December / 17, 9h, 5min);
    struct Case {
        const char* language;
        std::chrono::local_seconds when;
        FormatStyle style;
        bool shortMonth;
        const char* expected;
    };
    // The record decides the order and not just the words: Korean puts the marker before the time,
    // Japanese begins with the year and Vietnamese writes the month as a number. A short month can
    // change the whole pattern, as Italian goes from "17 dicembre 2026" to "17-dic-2026".
    const Case cases[] = {
        {"english", march5, FormatStyle::DateAndTime, false, "5 March, 2026 2:07 pm"},
        {"english", march5, FormatStyle::DateOnly, true, "5 Mar, 2026"},
        {"english", march5, FormatStyle::TimeOnly, false, "2:07 pm"},
        {"french", march5, FormatStyle::TimeOnly, false, "14:07"},
        {"korean", december17, FormatStyle::TimeOnly, false, "오전 9:05"},
        {"chinese_traditional", december17, FormatStyle::TimeOnly, false, "上午9:05"},
        {"italian", december17, FormatStyle::DateOnly, false, "17 dicembre 2026"},
        {"italian", december17, FormatStyle::DateOnly, true, "17-dic-2026"},
        {"japanese", march5, FormatStyle::DateOnly, false, "2026年3月5日"},
        {"vietnamese", march5, FormatStyle::DateAndTime, false, "5/3/2026 2:07 CH"},
        {"russian", march5, FormatStyle::DateOnly, false, "5 марта 2026 г."},
        {"arabic", march5, FormatStyle::DateOnly, true, "5 2026 مارس"},
        {"german", december17, FormatStyle::DateAndTime, true, "17. Dez. 2026 9:05"},
    };
    for (const Case& c : cases) {
        const LanguageDetails details = LocalisationManager::GetLanguageDetails(c.language);
        EXPECT_EQ(DateFormatter::ToFormatedDate(c.when, c.style, c.shortMonth, &details), c.expected) << c.language;
    }
}

TEST(DateFormatterTest, TwelveHourClockWritesMidnightAndNoonAsTwelve)
{
    const LanguageDetails english = LocalisationManager::GetLanguageDetails("english");
    const auto day = 2026y / std::chrono::January / 1;
    struct Case {
        std::chrono::hours hour;
        std::chrono::minutes minute;
        const char* expected;
    };
    // Hours 0 and 12 both print as 12 and differ only in the marker; later hours lose 12, so 13:30
    // becomes 1:30 pm. The rows sit on the edges where these rules change.
    const Case cases[] = {
        {0h, 5min, "12:05 am"},  {1h, 0min, "1:00 am"},   {11h, 59min, "11:59 am"},
        {12h, 0min, "12:00 pm"}, {13h, 30min, "1:30 pm"}, {23h, 59min, "11:59 pm"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DateFormatter::FormatTime(At(day, c.hour, c.minute), &english), c.expected) << c.hour.count();
}

TEST(DateFormatterTest, WithoutAManagerTheFormattersSpeakEnglish)
{
    // A manager left over from another test would supply its own language, so the test stops here
    // if one exists.
    ASSERT_FALSE(LocalisationManager::Exists());
    EXPECT_EQ(DateFormatter::FormatDate(At(2026y / std::chrono::June / 1, 0h, 0min), nullptr, true), "1 June, 2026");
    EXPECT_EQ(TimeSpanFormatter::ToString(0, 3, 0, 0, false, false), "3 hours");
}

TEST_F(LocalisationTest, FormattersUseTheCurrentLanguageWithoutCreatingTheManager)
{
    // The device already answers Spanish, yet the first text is English, because formatting
    // neither asks the device nor creates the manager.
    SetDevice("es", "ES");
    EXPECT_EQ(TimeSpanFormatter::ToString(2, 0, 0, 0, false, false), "2 days");
    EXPECT_FALSE(Manager::Exists());

    // This call creates the manager, which picks Spanish from the device. From here on the same
    // formatter call gives Spanish words.
    ASSERT_EQ(TheManager().CurrentLanguage(), "spanish");
    EXPECT_EQ(TimeSpanFormatter::ToString(2, 0, 0, 0, false, false), "2 días");
    EXPECT_EQ(DateFormatter::ToFormatedDate(At(2026y / std::chrono::March / 5, 14h, 7min), FormatStyle::DateAndTime,
                                            false),
              "5 marzo 2026 14:07");
}

TEST(FormatterFallbackTest, RecordWithoutFormatsFallsBackToEnglish)
{
    Engine::ConsoleCapture capture;
    // This record carries no formats, so both formatters take the English ones and print normal
    // English texts.
    const LanguageDetails titleOnly = LocalisationManager::GetLanguageDetails("filipino");
    EXPECT_EQ(TimeSpanFormatter::ToString(0, 0, 1, 2, true, false, &titleOnly), "1m 2s");
    EXPECT_EQ(DateFormatter::ToFormatedDate(At(2026y / std::chrono::May / 9, 7h, 0min), FormatStyle::DateAndTime, false,
                                            &titleOnly),
              "9 May, 2026 7:00 am");
    int fallbacks = 0;
    for (const std::string& line : capture.Texts())
        fallbacks += line.find("using English") != std::string::npos ? 1 : 0;
    // Two calls write three notices, so one call can report more than once. Other console lines
    // are left out by the text searched for.
    EXPECT_EQ(fallbacks, 3);
}

} // namespace
} // namespace LocalisationTests
