// Time, code pages, the 15-bit generator, C run-time helpers, messages, memory, shell
// folders, modules and the per-thread last error.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

#include "platform/win32/Windows.h"
#include "tests/support/TempDir.h"

namespace {

// Sets environment variables for one test and puts the old values back afterwards.
class ScopedEnvironment {
public:
    // Notes the present value before changing it; a null value removes the variable. Setting the
    // same name twice is fine, since each call adds an entry of its own.
    void set(const char* name, const char* value)
    {
        const char* old = std::getenv(name);
        // Copied into a string before the change, because the pointer from getenv may no longer be
        // valid after setenv.
        saved_.push_back({name, old ? std::string(old) : std::string(), old != nullptr});
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnvironment()
    {
        // Newest first, so that for a name set twice the entry with the value from before the test
        // is applied last.
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->existed)
                setenv(it->name.c_str(), it->value.c_str(), 1);
            else
                unsetenv(it->name.c_str());
        }
    }

private:
    // The flag tells a variable that was unset from one set to an empty string; both have an empty
    // value here.
    struct Saved {
        std::string name, value;
        bool existed;
    };
    std::vector<Saved> saved_;
};

// Joins the halves into one count of 100-ns units. The cast comes before the shift because
// shifting a 32-bit value by 32 is undefined.
ULONGLONG Units(const FILETIME& t)
{
    return (static_cast<ULONGLONG>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
}

// Fills the fields without checking them, so impossible dates can be built on purpose. The day of
// the week stays 0.
SYSTEMTIME Make(WORD y, WORD mo, WORD d, WORD h, WORD mi, WORD s, WORD ms)
{
    SYSTEMTIME t{};
    t.wYear = y;
    t.wMonth = mo;
    t.wDay = d;
    t.wHour = h;
    t.wMinute = mi;
    t.wSecond = s;
    t.wMilliseconds = ms;
    return t;
}

TEST(Time, SystemTimeAndFileTimeConversions)
{
    FILETIME ft;
    // The count starts at this moment, so the result is exactly zero.
    SYSTEMTIME st = Make(1601, 1, 1, 0, 0, 0, 0);
    ASSERT_TRUE(SystemTimeToFileTime(&st, &ft));
    EXPECT_EQ(Units(ft), 0u);
    st = Make(1970, 1, 1, 0, 0, 0, 0);
    ASSERT_TRUE(SystemTimeToFileTime(&st, &ft));
    // Those years hold 369*365 + 89 leap days = 134774 days; times 86400 seconds and 10000000
    // units gives this number.
    EXPECT_EQ(Units(ft), 116444736000000000ull);   // 369 years of 100-ns intervals
    // A leap day in a century year that is divisible by 400, the case a simple century rule gets
    // wrong. The 45296 below is 12*3600 + 34*60 + 56.
    st = Make(2000, 2, 29, 12, 34, 56, 789);
    ASSERT_TRUE(SystemTimeToFileTime(&st, &ft));
    // 2000-02-29 is day 11016 after 1970-01-01: (11016*86400 + 45296) s + 0.789 s.
    EXPECT_EQ(Units(ft), 116444736000000000ull + (11016ull * 86400 + 45296) * 10000000 + 7890000);
    SYSTEMTIME back;
    ASSERT_TRUE(FileTimeToSystemTime(&ft, &back));
    EXPECT_EQ(back.wYear, 2000);
    EXPECT_EQ(back.wMonth, 2);
    EXPECT_EQ(back.wDay, 29);
    // Worked out from the date: the input carried 0 for this field.
    EXPECT_EQ(back.wDayOfWeek, 2);   // a Tuesday
    EXPECT_EQ(back.wHour, 12);
    EXPECT_EQ(back.wMinute, 34);
    EXPECT_EQ(back.wSecond, 56);
    EXPECT_EQ(back.wMilliseconds, 789);
    // 2001 is no leap year. The date must be refused, not carried over to 1 March.
    st = Make(2001, 2, 29, 0, 0, 0, 0);
    EXPECT_FALSE(SystemTimeToFileTime(&st, &ft));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    st = Make(2026, 13, 1, 0, 0, 0, 0);
    EXPECT_FALSE(SystemTimeToFileTime(&st, &ft));

    // The low half comes first, so a is 1 and b is 2 to the power of 32. Comparing the low halves
    // first would put them in the wrong order.
    FILETIME a{1, 0}, b{0, 1};
    EXPECT_EQ(CompareFileTime(&a, &b), -1);
    EXPECT_EQ(CompareFileTime(&b, &a), 1);
    EXPECT_EQ(CompareFileTime(&a, &a), 0);
}

TEST(Time, LocalFileTimeFollowsTheZoneRulesOfThatDay)
{
    const char* saved = std::getenv("TZ");
    std::string savedValue = saved ? saved : "";
    // The rule has standard time 5 hours behind UTC, and daylight time from the second Sunday of
    // March to the first Sunday of November.
    setenv("TZ", "EST5EDT,M3.2.0,M11.1.0", 1);   // put back at the end of the test
    // Makes the C library read TZ again; the same is needed after the old value is put back.
    tzset();
    FILETIME utc, local, again;
    SYSTEMTIME st = Make(2026, 7, 1, 12, 0, 0, 0), out;
    SystemTimeToFileTime(&st, &utc);
    // The offset must come from the date being converted, not from today. With one date in July
    // and one in January, the test gives the same answer on whatever day it runs.
    ASSERT_TRUE(FileTimeToLocalFileTime(&utc, &local));
    FileTimeToSystemTime(&local, &out);
    EXPECT_EQ(out.wHour, 8);   // daylight time: UTC-4
    ASSERT_TRUE(LocalFileTimeToFileTime(&local, &again));
    // The way back must pick the same daylight offset, or the result would be an hour off.
    EXPECT_EQ(Units(again), Units(utc));
    st = Make(2026, 1, 15, 12, 0, 0, 0);
    SystemTimeToFileTime(&st, &utc);
    FileTimeToLocalFileTime(&utc, &local);
    FileTimeToSystemTime(&local, &out);
    EXPECT_EQ(out.wHour, 7);   // standard time: UTC-5
    if (saved)
        setenv("TZ", savedValue.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

TEST(Time, ClocksMoveForward)
{
    LARGE_INTEGER frequency, first, second;
    ASSERT_TRUE(QueryPerformanceFrequency(&frequency));
    // One count is one nanosecond, so the 5 ms sleep below must show as at least 5000000 counts.
    EXPECT_EQ(frequency.QuadPart, 1000000000);
    QueryPerformanceCounter(&first);
    DWORD tick = GetTickCount();
    Sleep(5);
    QueryPerformanceCounter(&second);
    EXPECT_GE(second.QuadPart - first.QuadPart, 5000000);
    // One tick less than the sleep leaves room for rounding to whole milliseconds. The unsigned
    // subtraction stays right when the tick count wraps around.
    EXPECT_GE(GetTickCount() - tick, 4u);
    SYSTEMTIME now;
    GetLocalTime(&now);
    EXPECT_GE(now.wYear, 2024);
    EXPECT_GE(now.wMonth, 1);
    EXPECT_LE(now.wMonth, 12);
    GetSystemTime(&now);
    // Sunday is 0 and Saturday 6; the field is unsigned, so it needs no lower check.
    EXPECT_LE(now.wDayOfWeek, 6);
}

TEST(CodePages, Utf8ToUtf16AndBack)
{
    const char* text = "h\xc3\xa9llo \xf0\x9f\x98\x80";   // "héllo" and an emoji (a surrogate pair)
    // A length of -1 means the text ends at its terminator, and an output size of 0 asks only for
    // the units needed.
    int needed = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
    EXPECT_EQ(needed, 9);   // 6 + 2 + the terminator
    char16_t wide[16];
    // CP_ACP has to act as UTF-8 here, so it gives the same 9 units.
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, text, -1, wide, 16), 9);
    EXPECT_EQ(std::u16string(wide), u"h\u00e9llo \U0001F600");
    // Three bytes are the h and the two bytes of the accented e, which makes 2 units.
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, text, 3, wide, 16), 2);   // no terminator when a length is given
    // Four units cannot hold nine: the result is 0, not a shortened text.
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, text, -1, wide, 4), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));

    char narrow[32];
    // One byte for h, two for the accented e, four for the next letters and the space, four for
    // the emoji and one terminator: 12.
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"h\u00e9llo \U0001F600", -1, narrow, sizeof narrow, nullptr, nullptr), 12);
    EXPECT_STREQ(narrow, text);
    BOOL usedDefault = FALSE;
    // UTF-8 can express any character, so asking whether a default one was used is an error, even
    // for plain text.
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"x", -1, narrow, sizeof narrow, nullptr, &usedDefault), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    // Code page 1252 is refused although this letter has the same byte there.
    EXPECT_EQ(MultiByteToWideChar(1252, 0, "x", -1, wide, 16), 0);
}

TEST(CodePages, InvalidInput)
{
    char16_t wide[8];
    // With the strict flag one bad byte fails the whole conversion; without it, as below, that
    // byte becomes a single replacement character and its neighbours survive.
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, "a\xff" "b", 3, wide, 8), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_UNICODE_TRANSLATION));
    ASSERT_EQ(MultiByteToWideChar(CP_UTF8, 0, "a\xff" "b", 3, wide, 8), 3);
    EXPECT_EQ(wide[1], u'\uFFFD');
    // An encoded surrogate and an overlong form are invalid too.
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, "\xed\xa0\x80", 3, wide, 8), 0);
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, "\xc0\xaf", 2, wide, 8), 0);
    const char16_t lone[] = {u'a', 0xD800, u'b'};
    char narrow[8];
    // The unpaired surrogate becomes the three-byte replacement character, so the total is 1 + 3 +
    // 1 bytes.
    ASSERT_EQ(WideCharToMultiByte(CP_UTF8, 0, lone, 3, narrow, sizeof narrow, nullptr, nullptr), 5);
    EXPECT_EQ(std::string(narrow, 5), "a\xef\xbf\xbd" "b");
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, lone, 3, narrow, sizeof narrow, nullptr, nullptr), 0);
}

TEST(Random, SequencesOfTheFifteenBitGenerator)
{
    // Seed 1 (each thread's start): 1*214013 + 2531011 = 2745024, and 2745024 >> 16 = 41.
    std::thread fresh([] {
        int first[5];
        // Run in a new thread because the main thread may have seeded or drawn already, and the
        // values below hold only for an untouched sequence.
        for (int& v : first) v = rand();
        EXPECT_EQ(first[0], 41);
        EXPECT_EQ(first[1], 18467);
        EXPECT_EQ(first[2], 6334);
        EXPECT_EQ(first[3], 26500);
        EXPECT_EQ(first[4], 19169);
    });
    fresh.join();
    // Seed 42: 42*214013 + 2531011 = 11519557, and 11519557 >> 16 = 175.
    srand(42);
    EXPECT_EQ(rand(), 175);
    EXPECT_EQ(rand(), 400);
    EXPECT_EQ(rand(), 17869);
    // Seeding is per thread: another thread's draws do not disturb this sequence.
    srand(42);
    std::thread other([] { srand(7); rand(); rand(); });
    other.join();
    // Still the first value for seed 42, although the other thread seeded and drew twice in
    // between.
    EXPECT_EQ(rand(), 175);
    EXPECT_EQ(RAND_MAX, 32767);
    // The largest seed makes the state wrap around; the results must still stay within 15 bits.
    srand(0xFFFFFFFFu);
    for (int i = 0; i < 1000; ++i) {
        int v = rand();
        ASSERT_GE(v, 0);
        ASSERT_LE(v, RAND_MAX);
    }
}

TEST(CrtCompat, CaseAndNumbers)
{
    EXPECT_EQ(_stricmp("Prefs.INI", "prefs.ini"), 0);
    EXPECT_LT(_stricmp("abc", "ABD"), 0);
    EXPECT_GT(_stricmp("b", "A"), 0);
    // The first four letters match apart from case; the fifth differs, which the next line
    // reaches.
    EXPECT_EQ(_strnicmp("DataX", "dataY", 4), 0);
    EXPECT_NE(_strnicmp("DataX", "dataY", 5), 0);
    char text[] = "Mixed Case 42";
    // Changes the array in place and returns it, so the text must not be a string literal.
    EXPECT_STREQ(_strupr(text), "MIXED CASE 42");
    EXPECT_STREQ(_strlwr(text), "mixed case 42");
    char number[40];
    EXPECT_STREQ(_itoa(-255, number, 10), "-255");
    // Only base 10 gets a minus sign. Other bases show the 32-bit pattern: 0x100000000 - 255 is
    // ffffff01.
    EXPECT_STREQ(_itoa(-255, number, 16), "ffffff01");
    EXPECT_STREQ(_itoa(255, number, 2), "11111111");
    EXPECT_STREQ(_ultoa(4000000000ul, number, 10), "4000000000");
    // long is 32 bits on Windows: the two's complement shown is 32 bits wide.
    EXPECT_STREQ(_ltoa(-1, number, 16), "ffffffff");
    // Written as a subtraction because 2147483648 does not fit a 32-bit int. This value has no
    // positive counterpart in 32 bits, so a conversion that simply negates would overflow.
    EXPECT_STREQ(_ltoa(-2147483647 - 1, number, 10), "-2147483648");
    // The 32 digits and the terminator need 33 characters, the longest result the buffer receives
    // here.
    EXPECT_STREQ(_ltoa(-5, number, 2), "11111111111111111111111111111011");
    EXPECT_STREQ(_ultoa(0xFFFFFFFFu, number, 16), "ffffffff");
    EXPECT_EQ(_atoi64("-9000000000"), -9000000000ll);
}

TEST(CrtCompat, BoundedStringFunctions)
{
    char small[6];
    // Five letters and the terminator fill the array exactly; its size is taken from its type.
    EXPECT_EQ(strcpy_s(small, "hello"), 0);
    EXPECT_STREQ(small, "hello");
    // Text that does not fit is not cut short: the call returns an error and leaves an empty
    // string.
    EXPECT_EQ(strcpy_s(small, "toolong"), ERANGE);
    EXPECT_STREQ(small, "");
    // With _TRUNCATE the text is cut to five characters plus the terminator, and the return value
    // says so.
    EXPECT_EQ(strncpy_s(small, "truncate me", _TRUNCATE), STRUNCATE);
    EXPECT_STREQ(small, "trunc");
    strcpy_s(small, "ab");
    EXPECT_EQ(strcat_s(small, "cd"), 0);
    EXPECT_STREQ(small, "abcd");
    // Four letters, two more and the terminator need 7 bytes, one more than there is.
    EXPECT_EQ(strcat_s(small, "ef"), ERANGE);
    EXPECT_EQ(sprintf_s(small, "%d", 12345), 5);
    // Six digits leave no room for the terminator, so the call gives -1 and empties the buffer.
    EXPECT_EQ(sprintf_s(small, "%d", 123456), -1);
    EXPECT_STREQ(small, "");
    char raw[4] = {'x', 'x', 'x', 'x'};
    // Unlike sprintf_s above, an exact fit without a terminator counts as success, so the contents
    // must be read with a length.
    EXPECT_EQ(_snprintf(raw, 4, "%s", "abcd"), 4);   // fits exactly: no terminator
    EXPECT_EQ(std::string(raw, 4), "abcd");
    EXPECT_EQ(_snprintf(raw, 4, "%s", "abcde"), -1);
    // Counts the characters of 7-xy without writing them anywhere.
    EXPECT_EQ(_scprintf("%d-%s", 7, "xy"), 4);
}

TEST(Messages, FormatMessageTexts)
{
    char buffer[128];
    DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, ERROR_ALREADY_EXISTS,
                             MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), buffer, sizeof buffer, nullptr);
    // Building the string from the returned length also checks that the count leaves out the
    // terminator.
    EXPECT_EQ(std::string(buffer, n), "Cannot create a file when that file already exists.\r\n");
    char* allocated = nullptr;
    // With the allocate flag the buffer argument is really the address of a pointer, hence the
    // cast. The block then belongs to the caller, who frees it with LocalFree.
    n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                       ERROR_FILE_NOT_FOUND, 0, reinterpret_cast<LPSTR>(&allocated), 0, nullptr);
    ASSERT_NE(allocated, nullptr);
    EXPECT_EQ(std::string(allocated, n), "The system cannot find the file specified.\r\n");
    LocalFree(allocated);
    EXPECT_EQ(FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, 0xDEAD, 0, buffer, sizeof buffer, nullptr), 0u);
    // Eight bytes are too few for the message, so nothing is returned, not even a shortened text.
    EXPECT_EQ(FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, ERROR_ALREADY_EXISTS, 0, buffer, 8, nullptr), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    // Each insert takes one pointer-sized slot: the string goes in as its address and the number
    // as its value.
    DWORD_PTR inserts[] = {reinterpret_cast<DWORD_PTR>("Ohio"), 18};
    // The array flag makes the last argument a plain array despite its type. %1 defaults to a
    // string, !d! formats the number, %% gives a percent sign and %n a line break.
    n = FormatMessageA(FORMAT_MESSAGE_FROM_STRING | FORMAT_MESSAGE_ARGUMENT_ARRAY, "%1 has %2!d! votes%%%n", 0, 0, buffer,
                       sizeof buffer, reinterpret_cast<va_list*>(inserts));
    EXPECT_EQ(std::string(buffer, n), "Ohio has 18 votes%\r\n");
    // With inserts ignored the marker stays as it is, so no arguments are needed.
    n = FormatMessageA(FORMAT_MESSAGE_FROM_STRING | FORMAT_MESSAGE_IGNORE_INSERTS, "%1 stays", 0, 0, buffer, sizeof buffer, nullptr);
    EXPECT_EQ(std::string(buffer, n), "%1 stays");
}

// Checked at the end of the message box test, where only the one box shown while the handler is
// installed may have counted.
int g_handlerCalls = 0;
// Answers IDCANCEL, which a box with only an OK button would not give by itself, so the caller can
// tell that the result came from here.
int RecordingBox(HWND, const char* text, const char* caption, UINT)
{
    ++g_handlerCalls;
    EXPECT_STREQ(text, "Out of Memory.");
    EXPECT_STREQ(caption, "Error");
    return IDCANCEL;
}

TEST(Messages, MessageBoxesAndDebuggerOutput)
{
    ScopedEnvironment environment;
    // Besides switching the output off, this records the old value. That is why the direct setenv
    // and unsetenv calls below need no saving of their own.
    environment.set("BX_DEBUG_OUTPUT", nullptr);
    testing::internal::CaptureStderr();
    // Without a handler the box writes its text to the error stream and answers with its default
    // button.
    EXPECT_EQ(MessageBoxA(nullptr, "Out of Memory.", "Error", MB_OK | MB_ICONERROR), IDOK);
    // The second button is the default here, so the answer is No.
    EXPECT_EQ(MessageBoxW(nullptr, u"Continue?", u"Question", MB_YESNO | MB_DEFBUTTON2), IDNO);
    setenv("BX_DEBUG_OUTPUT", "1", 1);
    OutputDebugStringA("to the debugger\n");
    unsetenv("BX_DEBUG_OUTPUT");   // the scope puts back whatever was there before
    // Dropped right after the variable is removed, so the setting cannot be read just once and
    // remembered.
    OutputDebugStringA("dropped\n");
    std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_NE(errors.find("Out of Memory."), std::string::npos);
    EXPECT_NE(errors.find("Continue?"), std::string::npos);
    EXPECT_NE(errors.find("to the debugger"), std::string::npos);
    EXPECT_EQ(errors.find("dropped"), std::string::npos);
    SetMessageBoxHandler(RecordingBox);
    EXPECT_EQ(MessageBoxA(nullptr, "Out of Memory.", "Error", MB_OK), IDCANCEL);
    // The handler is shared by the whole process; left in place, it would answer boxes in later
    // tests.
    SetMessageBoxHandler(nullptr);
    EXPECT_EQ(g_handlerCalls, 1);
}

TEST(Memory, HeapBlocks)
{
    auto* block = static_cast<unsigned char*>(HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, 100));
    ASSERT_NE(block, nullptr);
    // Callers may keep data there that needs 16-byte alignment, so any bookkeeping in front of the
    // block must keep to it.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 16, 0u);
    // The size asked for, not one rounded up by the allocator.
    EXPECT_EQ(HeapSize(GetProcessHeap(), 0, block), 100u);
    for (int i = 0; i < 100; ++i) ASSERT_EQ(block[i], 0);
    // A non-zero fill tells the two parts apart after growing: byte 99 must be carried over, and
    // byte 150 is new and must be zero.
    std::memset(block, 7, 100);
    block = static_cast<unsigned char*>(HeapReAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, block, 200));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block[99], 7);
    EXPECT_EQ(block[150], 0);
    EXPECT_EQ(HeapSize(GetProcessHeap(), 0, block), 200u);
    EXPECT_TRUE(HeapFree(GetProcessHeap(), 0, block));
    HLOCAL local = LocalAlloc(LPTR, 16);
    // Null means success; a failed call would hand the handle back.
    EXPECT_EQ(LocalFree(local), nullptr);
}

TEST(Shell, FoldersAreTheUsersOwn)
{
    ScopedEnvironment environment;
    bxtest::TempDir dir;
    std::string documents = dir.str() + "/Docs", data = dir.str() + "/data";
    environment.set("XDG_DOCUMENTS_DIR", documents.c_str());
    // The trailing slash must be gone from the path returned below.
    environment.set("XDG_DATA_HOME", (data + "/").c_str());
    char path[MAX_PATH];
    EXPECT_EQ(SHGetFolderPathA(nullptr, CSIDL_PERSONAL, nullptr, SHGFP_TYPE_CURRENT, path), S_OK);
    EXPECT_EQ(std::string(path), documents);
    // The shared folder maps to the user's own data folder as well.
    for (int csidl : {CSIDL_APPDATA, CSIDL_LOCAL_APPDATA, CSIDL_COMMON_APPDATA}) {
        EXPECT_EQ(SHGetFolderPathA(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path), S_OK);
        EXPECT_EQ(std::string(path), data);
    }
    // TRUE asks for the folder to be created, which the check below relies on. This call takes the
    // path before the folder number.
    EXPECT_TRUE(SHGetSpecialFolderPathA(nullptr, path, CSIDL_COMMON_APPDATA, TRUE));
    struct stat info;
    ASSERT_EQ(stat(data.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0077, 0u);   // never open to other users
    EXPECT_EQ(SHGetFolderPathA(nullptr, 0x7F, nullptr, 0, path), E_INVALIDARG);
    // Null removes the variables, which brings the default below HOME into play.
    environment.set("XDG_DOCUMENTS_DIR", nullptr);
    environment.set("XDG_DATA_HOME", nullptr);
    EXPECT_EQ(SHGetFolderPathA(nullptr, CSIDL_APPDATA, nullptr, 0, path), S_OK);
    EXPECT_EQ(std::string(path), std::string(std::getenv("HOME")) + "/.local/share");
    // Backslashes must work as separators, and the missing parents are created along the way.
    EXPECT_EQ(SHCreateDirectoryExA(nullptr, (dir.str() + "\\made\\deep\\folder").c_str(), nullptr), ERROR_SUCCESS);
    EXPECT_TRUE(PathIsDirectoryA((dir.str() + "/made/deep/folder").c_str()));
    // Names are matched without regard to case, so MADE is found as the existing folder.
    EXPECT_EQ(SHCreateDirectoryExA(nullptr, (dir.str() + "/MADE").c_str(), nullptr), ERROR_ALREADY_EXISTS);
}

TEST(Modules, LoadLibraryAndProcedures)
{
    HMODULE library = LoadLibraryA("libm.so.6");
    ASSERT_NE(library, nullptr);
    // The cast must state the function's true signature; calling through a wrong one is undefined.
    auto cosine = reinterpret_cast<double (*)(double)>(GetProcAddress(library, "cos"));
    ASSERT_NE(cosine, nullptr);
    EXPECT_DOUBLE_EQ(cosine(0.0), 1.0);
    EXPECT_EQ(GetProcAddress(library, "no_such_function"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));
    EXPECT_TRUE(FreeLibrary(library));
    EXPECT_EQ(LoadLibraryA("NoSuchOverlay.dll"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
    // A null name stands for the running program itself.
    EXPECT_NE(GetModuleHandleA(nullptr), nullptr);
}

TEST(Errors, LastErrorIsPerThread)
{
    SetLastError(ERROR_ALREADY_EXISTS);
    // Neither zero nor a code used here, so the zero below can only come from the other thread.
    DWORD seen = 99;
    // Reads before it sets: a new thread must start at 0, and its own 5 must not reach the main
    // thread.
    std::thread other([&] { seen = GetLastError(); SetLastError(5); });
    other.join();
    EXPECT_EQ(seen, 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    EXPECT_EQ(Win32ErrorFromErrno(ENOENT), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

} // namespace
