// File ages in whole local calendar days, on files whose times the test sets.
#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <utime.h>

#include "client/core/FileAge.h"
#include "engine/foundation/StringUtils.h"
#include "tests/support/TempDir.h"

namespace {

// Stamps one temporary file with a chosen local time and checks how many calendar dates lie
// between that stamp and a given day. Date builds both the stamp and the day, and
// SetLocalWriteTime turns the stamp into a file time. The second test leaves the fresh stamp alone
// and passes no day, then tries names that lead to no file.
SYSTEMTIME Date(int year, int month, int day, int hour = 12, int minute = 0)
{
    SYSTEMTIME t{};
    t.wYear = static_cast<WORD>(year);
    t.wMonth = static_cast<WORD>(month);
    t.wDay = static_cast<WORD>(day);
    t.wHour = static_cast<WORD>(hour);
    t.wMinute = static_cast<WORD>(minute);
    return t;
}

// Sets the file's last-write time to that local time.
void SetLocalWriteTime(const std::string& path, const SYSTEMTIME& t)
{
    std::tm local{};
    local.tm_year = t.wYear - 1900;
    local.tm_mon = t.wMonth - 1;
    local.tm_mday = t.wDay;
    local.tm_hour = t.wHour;
    local.tm_min = t.wMinute;
    // -1 lets mktime work out whether summer time applies. A wrong guess could shift the stamp by
    // an hour, enough to move 23:50 to the next date.
    local.tm_isdst = -1;
    const std::time_t when = std::mktime(&local);
    utimbuf times{when, when};
    ASSERT_EQ(::utime(path.c_str(), &times), 0);
}

TEST(FileAge, CalendarDaysBetweenLocalDates)
{
    bxtest::TempDir dir;
    const std::string path = dir.write("dump.xml", "x").string();
    const std::u16string wide = ToUtf16(path.c_str());
    struct Case {
        SYSTEMTIME written, today;
        int days;
    };
    // Dates count, not hours: 23:50 to 0:10 is twenty minutes but 1 day. 2011-01-15 to 2012-03-15
    // is 365 + 31 + 29 = 425.
    const Case cases[] = {
        {Date(2011, 12, 31, 23, 50), Date(2012, 1, 1, 0, 10), 1},
        {Date(2011, 1, 15), Date(2012, 3, 15), 425},
        {Date(2012, 2, 28), Date(2012, 3, 1), 2},     // 2012 is a leap year
        {Date(2100, 2, 28), Date(2100, 3, 1), 1},     // 2100 is not
        {Date(2020, 6, 1, 0, 5), Date(2020, 6, 1, 23, 55), 0},
        {Date(2020, 6, 2), Date(2020, 6, 1), 1},      // written "in the future": never negative
    };
    for (const Case& c : cases) {
        SetLocalWriteTime(path, c.written);
        EXPECT_EQ(GetFileAgeInDays(wide.c_str(), c.today), c.days) << c.written.wYear << "-" << c.written.wMonth;
    }
}

TEST(FileAge, NowAndMissingFiles)
{
    bxtest::TempDir dir;
    const std::string path = dir.write("fresh.log", "x").string();
    EXPECT_EQ(GetFileAgeInDays(ToUtf16(path.c_str()).c_str()), 0);
    // A file that cannot be found has age 0, so 0 does not prove that the file exists.
    EXPECT_EQ(GetFileAgeInDays(ToUtf16((dir / "missing").string().c_str()).c_str()), 0);
    EXPECT_EQ(GetFileAgeInDays(nullptr), 0);
    EXPECT_EQ(GetFileAgeInDays(u""), 0);
}

} // namespace
