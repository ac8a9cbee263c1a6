// Calendar arithmetic for the client library's file clean-up: leap years and file ages in days.
#pragma once

#include "platform/win32/WinTypes.h"

// 1 when the year is divisible by 4 and either not by 100 or by 400, else 0.
int IsLeapYear(int year);
// Whole calendar days between the two dates, the later minus the earlier (never negative); the
// time of day does not count.
int DaysBetweenDates(const SYSTEMTIME& a, const SYSTEMTIME& b);
// The days from the file's last write (local date) to today (local date); 0 when the path is
// null or empty or the file's time cannot be read.
int GetFileAgeInDays(const char16_t* path);
// The same, with today given (local calendar fields).
int GetFileAgeInDays(const char16_t* path, const SYSTEMTIME& today);
