// Clocks and calendar time: tick counts, the performance counter, local and UTC system time,
// file times (100-ns intervals since 1601-01-01 UTC) and their conversions.
#pragma once

#include <ctime>

#include "platform/win32/WinTypes.h"

// Milliseconds since an arbitrary start (monotonic); the 32-bit form wraps after ~49.7 days.
DWORD GetTickCount();
ULONGLONG GetTickCount64();
DWORD timeGetTime();

// The performance counter counts nanoseconds of the monotonic clock (frequency 1,000,000,000).
BOOL QueryPerformanceCounter(LARGE_INTEGER* count);
BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency);

// The current time with milliseconds; wDayOfWeek 0 = Sunday.
void GetLocalTime(LPSYSTEMTIME time);
void GetSystemTime(LPSYSTEMTIME time);
void GetSystemTimeAsFileTime(LPFILETIME time);

// Conversions. A SYSTEMTIME with a field out of range (month 13, day 31 of April, ...) fails
// with ERROR_INVALID_PARAMETER; wDayOfWeek is ignored on input and filled in on output.
BOOL SystemTimeToFileTime(const SYSTEMTIME* systemTime, LPFILETIME fileTime);
BOOL FileTimeToSystemTime(const FILETIME* fileTime, LPSYSTEMTIME systemTime);
// UTC <-> local by the zone rules in force at that moment (the system's time zone).
BOOL FileTimeToLocalFileTime(const FILETIME* fileTime, LPFILETIME localFileTime);
BOOL LocalFileTimeToFileTime(const FILETIME* localFileTime, LPFILETIME fileTime);
BOOL SystemTimeToTzSpecificLocalTime(const void* timeZone, const SYSTEMTIME* universalTime, LPSYSTEMTIME localTime);
BOOL TzSpecificLocalTimeToSystemTime(const void* timeZone, const SYSTEMTIME* localTime, LPSYSTEMTIME universalTime);

// -1 when a is earlier than b, 0 when equal, 1 when later.
LONG CompareFileTime(const FILETIME* a, const FILETIME* b);

// Helpers of this layer (no Windows counterpart): file times from and to POSIX times.
FILETIME FileTimeFromUnix(time_t seconds, long nanoseconds);
time_t UnixFromFileTime(const FILETIME& time);
