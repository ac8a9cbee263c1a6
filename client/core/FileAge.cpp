// Leap years, day counts between calendar dates and file ages.
#include "client/core/FileAge.h"

#include "engine/foundation/PathUtils.h"
#include "engine/foundation/StringUtils.h"
#include "platform/win32/Time.h"

namespace {

// Turns calendar dates into running day numbers and subtracts them to give a file's age in whole
// days. GetFileAgeInDays takes today from the caller or the local clock, reads the file's local
// write time and leaves the difference to DaysBetweenDates.
int DaysInMonth(int year, int month)
{
    static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) return 0;
    return kDays[month - 1] + (month == 2 ? IsLeapYear(year) : 0);
}

// Days from 1 January of year 1 to the date (a fixed origin; only differences are used).
long long DayNumber(const SYSTEMTIME& t)
{
    const int year = t.wYear;
    const long long before = year - 1;
    // Counts the leap days of the finished years. For 2024, before is 2023 and days 738885; 28
    // February then gives 738943 and 1 March 738945, two days apart across the 29th.
    long long days = before * 365 + before / 4 - before / 100 + before / 400;
    for (int m = 1; m < t.wMonth && m <= 12; ++m) days += DaysInMonth(year, m);
    return days + t.wDay - 1;
}

} // namespace

int IsLeapYear(int year)
{
    return (year % 4 == 0 && (year % 100 != 0 || year % 400 == 0)) ? 1 : 0;
}

int DaysBetweenDates(const SYSTEMTIME& a, const SYSTEMTIME& b)
{
    const long long difference = DayNumber(a) - DayNumber(b);
    // The sign is dropped, so a file dated after today also gets a positive age.
    return static_cast<int>(difference < 0 ? -difference : difference);
}

int GetFileAgeInDays(const char16_t* path, const SYSTEMTIME& today)
{
    if (!path || !*path) return 0;
    SYSTEMTIME written{};
    if (!GetFileLocalTime(ToUtf8(path).c_str(), &written)) return 0;
    return DaysBetweenDates(today, written);
}

int GetFileAgeInDays(const char16_t* path)
{
    SYSTEMTIME today{};
    GetLocalTime(&today);
    return GetFileAgeInDays(path, today);
}
