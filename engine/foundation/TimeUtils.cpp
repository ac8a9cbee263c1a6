// Time stamps and comparisons of SYSTEMTIME values.
#include "engine/foundation/TimeUtils.h"

#include "platform/win32/Time.h"

#include <cstdio>
#include <cstdlib>

// Formats, orders and subtracts SYSTEMTIME values field by field, without converting them to a
// linear time. No state is kept between calls. FormatLocalTimeStamp reads the local clock and
// passes it to FormatTimeStamp, which leaves out unchanged when formatting fails.
bool FormatTimeStamp(const SYSTEMTIME& t, std::string& out, int forFileName)
{
    const char* format = forFileName ? "%04d-%02d-%02dT%02d-%02d-%02d-%02d" : "%04d-%02d-%02dT%02d:%02d:%02d:%02d";
    char text[64];
    const int n = std::snprintf(text, sizeof text, format, t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond,
                                t.wMilliseconds);
    if (n <= 0) return false;
    out.assign(text, static_cast<size_t>(n));
    return !out.empty();
}

bool FormatLocalTimeStamp(std::string& out, int forFileName)
{
    SYSTEMTIME t{};
    GetLocalTime(&t);
    return FormatTimeStamp(t, out, forFileName);
}

int CompareSystemTimes(const SYSTEMTIME& a, const SYSTEMTIME& b)
{
    // The day of the week is left out, as the date already settles it. 31 January against 1
    // February of one year gives 1 - 2 = -1 from the month, before the days are compared.
    const int fa[] = {a.wYear, a.wMonth, a.wDay, a.wHour, a.wMinute, a.wSecond, a.wMilliseconds};
    const int fb[] = {b.wYear, b.wMonth, b.wDay, b.wHour, b.wMinute, b.wSecond, b.wMilliseconds};
    for (int i = 0; i < 7; ++i)
        if (fa[i] != fb[i]) return fa[i] - fb[i];
    return 0;
}

void SystemTimeFieldDifference(const SYSTEMTIME& a, const SYSTEMTIME& b, SYSTEMTIME& out)
{
    // Zeroing first leaves wDayOfWeek at 0, and it means out must not be the same object as a or
    // b.
    out = SYSTEMTIME{};
    auto diff = [](WORD x, WORD y) { return static_cast<WORD>(std::abs(static_cast<int>(x) - static_cast<int>(y))); };
    out.wYear = diff(a.wYear, b.wYear);
    out.wMonth = diff(a.wMonth, b.wMonth);
    out.wDay = diff(a.wDay, b.wDay);
    out.wHour = diff(a.wHour, b.wHour);
    out.wMinute = diff(a.wMinute, b.wMinute);
    out.wSecond = diff(a.wSecond, b.wSecond);
    out.wMilliseconds = diff(a.wMilliseconds, b.wMilliseconds);
}
