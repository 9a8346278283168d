#pragma once
// Today's date on the device's local calendar, as the day streak counts days: a year and
// the day of that year (1 to 366), with the "next calendar day" step across year ends and
// leap days.
//
// The date comes from a process-wide source that reads the system clock in the local time
// zone; tests install their own source (a settable calendar) and remove it again. Plain
// values otherwise; main thread only.

#include <compare>
#include <functional>

struct LocalDate {
    int year = 0;
    // 1 for 1 January, up to 366 in a leap year.
    int day_of_year = 0;

    friend auto operator<=>(const LocalDate&, const LocalDate&) = default;
};

class LocalCalendar {
public:
    using DateSource = std::function<LocalDate()>;

    LocalCalendar() = delete;

    static LocalDate Today();
    // Replaces the date source; an empty source restores the system clock.
    static void SetDateSource(DateSource source);

    static bool IsLeapYear(int year);
    static int DaysInYear(int year);
    // The calendar day after `date`; the last day of a year (or a day number past it) is
    // followed by 1 January of the next year.
    static LocalDate NextDay(LocalDate date);
};
