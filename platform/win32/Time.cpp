// Tick counts, the performance counter, system and local time, file times and conversions.
#include "platform/win32/Time.h"

#include "platform/win32/Errors.h"

namespace {

constexpr int64_t kTicksPerSecond = 10000000;                 // FILETIME units
constexpr int64_t kUnixEpochInFileTime = 116444736000000000;  // 1970-01-01 in FILETIME units

// Common source of the tick counts and the performance counter. The monotonic clock does not jump
// when the wall clock is set, so differences remain usable as durations.
int64_t MonotonicNanoseconds()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// Days since 1970-01-01 of a proleptic Gregorian date, and back (H. Hinnant's algorithms).
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d)
{
    // Counts years from March, which puts the leap day last: January and February belong to the
    // year before.
    y -= m <= 2;
    // Floor division into 400-year eras of 146097 days, so yoe stays within 0 to 399 for negative
    // years too.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // Day of the March-based year; (153 * n + 2) / 5 gives the days before month n, with March as
    // 0: 31 for April, 61 for May.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 719468 shifts day 0 to 1970-01-01. That date gives era 4, yoe 369, doy 306 and doe 135080,
    // and 4 * 146097 + 135080 - 719468 is 0.
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

void CivilFromDays(int64_t z, int64_t& y, unsigned& m, unsigned& d)
{
    // Inverse of DaysFromCivil, with the same shift and eras. Day 0 gives doe 135080, yoe 369, doy
    // 306 and mp 10, which is 1 January; the last line then moves 1969 on to 1970.
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // Takes out the leap days before dividing by 365, so the last day of a leap year does not
    // spill into the next year.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    y = static_cast<int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y += m <= 2;
}

bool IsLeap(int y)
{
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

// m must be 1 to 12, as it indexes the table. February 1900 has 28 days, February 2000 has 29.
unsigned DaysInMonth(int y, unsigned m)
{
    static const unsigned days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeap(y) ? 29 : days[m - 1];
}

uint64_t ToUnits(const FILETIME& t)
{
    return (static_cast<uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
}

FILETIME FromUnits(uint64_t units)
{
    return FILETIME{static_cast<DWORD>(units & 0xFFFFFFFFu), static_cast<DWORD>(units >> 32)};
}

// Converts tm's conventions, years since 1900 and months from 0, to calendar numbers. Nanoseconds
// are cut to whole milliseconds, not rounded.
void FillSystemTime(const tm& fields, long nanoseconds, SYSTEMTIME* out)
{
    out->wYear = static_cast<WORD>(fields.tm_year + 1900);
    out->wMonth = static_cast<WORD>(fields.tm_mon + 1);
    out->wDayOfWeek = static_cast<WORD>(fields.tm_wday);
    out->wDay = static_cast<WORD>(fields.tm_mday);
    out->wHour = static_cast<WORD>(fields.tm_hour);
    out->wMinute = static_cast<WORD>(fields.tm_min);
    // A leap second, reported as 60, is shown as 59, since SystemTimeToFileTime accepts no more
    // than 59.
    out->wSecond = static_cast<WORD>(fields.tm_sec > 59 ? 59 : fields.tm_sec);
    out->wMilliseconds = static_cast<WORD>(nanoseconds / 1000000);
}

// Seconds east of UTC at a moment given in UTC seconds.
long OffsetAtUtc(time_t utc)
{
    tm local;
    localtime_r(&utc, &local);
    return local.tm_gmtoff;
}

} // namespace

// Moments before 1601, which FILETIME cannot express, become 0. One second and 500 nanoseconds
// after the Unix epoch gives 116444736010000005.
FILETIME FileTimeFromUnix(time_t seconds, long nanoseconds)
{
    int64_t units = static_cast<int64_t>(seconds) * kTicksPerSecond + nanoseconds / 100 + kUnixEpochInFileTime;
    return FromUnits(static_cast<uint64_t>(units < 0 ? 0 : units));
}

// Drops the part below a second. One unit before the Unix epoch gives -1, not 0.
time_t UnixFromFileTime(const FILETIME& time)
{
    int64_t units = static_cast<int64_t>(ToUnits(time)) - kUnixEpochInFileTime;
    // Floor division, so times before 1970 round down as well.
    return static_cast<time_t>(units >= 0 ? units / kTicksPerSecond : -((-units + kTicksPerSecond - 1) / kTicksPerSecond));
}

// Keeps the low 32 bits, so the value wraps to 0 about every 49.7 days. Unsigned subtraction of
// two readings still gives the right interval if it is shorter than that.
DWORD GetTickCount()
{
    return static_cast<DWORD>(GetTickCount64());
}

ULONGLONG GetTickCount64()
{
    return static_cast<ULONGLONG>(MonotonicNanoseconds() / 1000000);
}

DWORD timeGetTime()
{
    return GetTickCount();
}

BOOL QueryPerformanceCounter(LARGE_INTEGER* count)
{
    if (!count) {
        SetLastError(ERROR_NOACCESS);
        return FALSE;
    }
    count->QuadPart = MonotonicNanoseconds();
    return TRUE;
}

BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency)
{
    if (!frequency) {
        SetLastError(ERROR_NOACCESS);
        return FALSE;
    }
    // Must match the unit of QueryPerformanceCounter, which counts nanoseconds.
    frequency->QuadPart = 1000000000;
    return TRUE;
}

void GetLocalTime(LPSYSTEMTIME time)
{
    timespec now;
    // One clock reading supplies both the seconds and the milliseconds, so they belong to the same
    // moment.
    clock_gettime(CLOCK_REALTIME, &now);
    tm fields;
    localtime_r(&now.tv_sec, &fields);
    FillSystemTime(fields, now.tv_nsec, time);
}

void GetSystemTime(LPSYSTEMTIME time)
{
    timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    tm fields;
    gmtime_r(&now.tv_sec, &fields);
    FillSystemTime(fields, now.tv_nsec, time);
}

void GetSystemTimeAsFileTime(LPFILETIME time)
{
    timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    *time = FileTimeFromUnix(now.tv_sec, now.tv_nsec);
}

BOOL SystemTimeToFileTime(const SYSTEMTIME* st, LPFILETIME fileTime)
{
    // The month is tested before DaysInMonth uses it as an index, so the order of these tests
    // matters. wDayOfWeek is not examined.
    if (!st || !fileTime || st->wYear < 1601 || st->wYear > 30827 || st->wMonth < 1 || st->wMonth > 12 ||
        st->wDay < 1 || st->wDay > DaysInMonth(st->wYear, st->wMonth) || st->wHour > 23 || st->wMinute > 59 ||
        st->wSecond > 59 || st->wMilliseconds > 999) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    int64_t days = DaysFromCivil(st->wYear, st->wMonth, st->wDay);
    // 2000-03-01 00:00:00 is day 11017, hence 951868800 seconds.
    int64_t seconds = days * 86400 + st->wHour * 3600 + st->wMinute * 60 + st->wSecond;
    // Cannot be negative: the earliest accepted date, 1601-01-01, gives exactly 0.
    int64_t units = seconds * kTicksPerSecond + static_cast<int64_t>(st->wMilliseconds) * 10000 + kUnixEpochInFileTime;
    *fileTime = FromUnits(static_cast<uint64_t>(units));
    return TRUE;
}

BOOL FileTimeToSystemTime(const FILETIME* fileTime, LPSYSTEMTIME st)
{
    if (!fileTime || !st) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    uint64_t units = ToUnits(*fileTime);
    // Values with the top bit set would turn negative in the signed arithmetic below.
    if (units >= 0x8000000000000000ull) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    int64_t sinceEpoch = static_cast<int64_t>(units) - kUnixEpochInFileTime;
    // Seconds and days are rounded down, so rest and secondOfDay are never negative. One unit
    // before 1970 gives second -1, rest 9999999, day -1 and second of day 86399: 1969-12-31
    // 23:59:59.999.
    int64_t seconds = sinceEpoch >= 0 ? sinceEpoch / kTicksPerSecond : -((-sinceEpoch + kTicksPerSecond - 1) / kTicksPerSecond);
    int64_t rest = sinceEpoch - seconds * kTicksPerSecond;
    int64_t days = seconds >= 0 ? seconds / 86400 : -((-seconds + 86399) / 86400);
    int64_t secondOfDay = seconds - days * 86400;
    int64_t year;
    unsigned month, day;
    CivilFromDays(days, year, month, day);
    st->wYear = static_cast<WORD>(year);
    st->wMonth = static_cast<WORD>(month);
    st->wDay = static_cast<WORD>(day);
    // Adding 7 keeps the remainder positive for days before 1970: day -1 gives 3, a Wednesday.
    st->wDayOfWeek = static_cast<WORD>(((days % 7) + 7 + 4) % 7);   // 1970-01-01 was a Thursday
    st->wHour = static_cast<WORD>(secondOfDay / 3600);
    st->wMinute = static_cast<WORD>(secondOfDay / 60 % 60);
    st->wSecond = static_cast<WORD>(secondOfDay % 60);
    st->wMilliseconds = static_cast<WORD>(rest / 10000);
    return TRUE;
}

BOOL FileTimeToLocalFileTime(const FILETIME* fileTime, LPFILETIME localFileTime)
{
    if (!fileTime || !localFileTime) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    int64_t units = static_cast<int64_t>(ToUnits(*fileTime));
    // Uses the zone offset in force at the given moment, not today's, so summer and winter times
    // shift differently where clocks change.
    long offset = OffsetAtUtc(UnixFromFileTime(*fileTime));
    *localFileTime = FromUnits(static_cast<uint64_t>(units + static_cast<int64_t>(offset) * kTicksPerSecond));
    return TRUE;
}

BOOL LocalFileTimeToFileTime(const FILETIME* localFileTime, LPFILETIME fileTime)
{
    if (!localFileTime || !fileTime) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // The local fields, read as if they were UTC, go through mktime to find the zone offset.
    int64_t units = static_cast<int64_t>(ToUnits(*localFileTime));
    time_t asIfUtc = UnixFromFileTime(*localFileTime);
    tm fields;
    gmtime_r(&asIfUtc, &fields);
    // gmtime_r leaves this at 0, which would make mktime read summer times as standard time; -1
    // lets it decide from the date.
    fields.tm_isdst = -1;
    time_t utc = mktime(&fields);
    // In a zone one hour ahead of UTC, local 12:00 is 11:00 UTC for mktime, so the offset is 3600.
    // Subtracting it from units, not from whole seconds, keeps the fraction.
    int64_t offset = static_cast<int64_t>(asIfUtc) - static_cast<int64_t>(utc);
    *fileTime = FromUnits(static_cast<uint64_t>(units - offset * kTicksPerSecond));
    return TRUE;
}

// Goes through file times; the chain stops at the first step that fails, and that step has set the
// last error.
BOOL SystemTimeToTzSpecificLocalTime(const void* timeZone, const SYSTEMTIME* universalTime, LPSYSTEMTIME localTime)
{
    FILETIME utc, local;
    if (timeZone) {
        SetLastError(ERROR_NOT_SUPPORTED);   // only the system's own zone is known here
        return FALSE;
    }
    return SystemTimeToFileTime(universalTime, &utc) && FileTimeToLocalFileTime(&utc, &local) &&
           FileTimeToSystemTime(&local, localTime);
}

// The reverse chain, again for the system's own zone only, so timeZone must be null.
BOOL TzSpecificLocalTimeToSystemTime(const void* timeZone, const SYSTEMTIME* localTime, LPSYSTEMTIME universalTime)
{
    FILETIME utc, local;
    if (timeZone) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return FALSE;
    }
    return SystemTimeToFileTime(localTime, &local) && LocalFileTimeToFileTime(&local, &utc) &&
           FileTimeToSystemTime(&utc, universalTime);
}

// Compares whole 64-bit values, so the high half decides first. Both pointers must be valid, as
// they are read without a test.
LONG CompareFileTime(const FILETIME* a, const FILETIME* b)
{
    uint64_t x = ToUnits(*a), y = ToUnits(*b);
    return x < y ? -1 : (x > y ? 1 : 0);
}
