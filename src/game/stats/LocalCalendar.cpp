/*
 * The current date comes from an installed callable when there is one and from the system clock
 * otherwise, while the leap-year and next-day steps work on their arguments alone.
 */
#include "game/stats/LocalCalendar.h"

#include <ctime>
#include <utility>

namespace {

LocalCalendar::DateSource& Source()
{
    static LocalCalendar::DateSource s_source;
    return s_source;
}

LocalDate SystemToday()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (::localtime_r(&now, &local) == nullptr)
        return LocalDate{};
    // The C library counts years from 1900 and days from 0.
    return LocalDate{local.tm_year + 1900, local.tm_yday + 1};
}

} // namespace

LocalDate LocalCalendar::Today()
{
    const DateSource& source = Source();
    return source ? source() : SystemToday();
}

void LocalCalendar::SetDateSource(DateSource source)
{
    Source() = std::move(source);
}

bool LocalCalendar::IsLeapYear(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int LocalCalendar::DaysInYear(int year)
{
    return IsLeapYear(year) ? 366 : 365;
}

LocalDate LocalCalendar::NextDay(LocalDate date)
{
    // Day 365 of 2023 gives day 1 of 2024; day 365 of 2024 is below 366 and gives 366.
    if (date.day_of_year >= DaysInYear(date.year))
        return LocalDate{date.year + 1, 1};
    return LocalDate{date.year, date.day_of_year + 1};
}
