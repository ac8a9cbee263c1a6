// The debug log: lines, prefixes, assertion lines, wide formats and console echo.
#include "engine/foundation/DebugLog.h"
#include "engine/foundation/WideFormat.h"
#include "platform/win32/Errors.h"
#include "platform/win32/Files.h"
#include "tests/engine/foundation/FoundationTestLog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

using bxtest::LogCapture;
using bxtest::readFile;

namespace {

// Runs a test body with the current folder set to a private one.
class InFolder {
public:
    // The old folder is stored by the initialiser, before the body changes the current one.
    InFolder() : old_(std::filesystem::current_path()) { std::filesystem::current_path(dir_.path()); }
    // A destructor's body runs before the members are destroyed, so the process has left the
    // private folder by the time dir_ goes.
    ~InFolder() { std::filesystem::current_path(old_); }
    const bxtest::TempDir& dir() const { return dir_; }
private:
    bxtest::TempDir dir_;
    std::filesystem::path old_;
};

TEST(DebugLog, PathsBareNamesGoToTheCurrentFolder)
{
    InFolder folder;
    SetDebugLogPath("debug.err");
    // A bare name is joined to the folder that is current when the path is set. A name with a
    // folder of its own, as below, is kept as it is.
    EXPECT_EQ(std::filesystem::path(GetDebugLogPath()), std::filesystem::current_path() / "debug.err");
    EXPECT_TRUE(IsDebugLogEnabled());
    SetDebugLogPath("/some/where/log.txt");
    EXPECT_STREQ(GetDebugLogPath(), "/some/where/log.txt");
    EXPECT_EQ(std::u16string(GetDebugLogPathW()), u"/some/where/log.txt");
    // The path can be set in either width and is readable in both: the character U+00E4 comes back
    // as the UTF-8 bytes C3 A4.
    SetDebugLogPath(u"/wide/p\u00e4th.err");
    EXPECT_STREQ(GetDebugLogPath(), "/wide/p\xc3\xa4th.err");
    SetDebugLogPath("");
    EXPECT_TRUE(IsDebugLogEnabled());   // enabled, but no file ever opens
    DebugMessage("nowhere");
    // Null, unlike the empty path above, switches the log off. The cast picks the narrow overload,
    // since a plain nullptr would fit the wide one equally well.
    SetDebugLogPath(static_cast<const char*>(nullptr));
    EXPECT_FALSE(IsDebugLogEnabled());
}

TEST(DebugLog, BareNameInAFolderDeeperThanMaxPath)
{
    InFolder folder;
    std::filesystem::path deep = folder.dir().path();
    // Six names of 60 letters with their separators add 6 * 61 = 366 characters, more than the 260
    // of the Windows MAX_PATH, whatever the length of the temporary folder.
    for (int i = 0; i < 6; ++i) deep /= std::string(60, static_cast<char>('a' + i));
    std::filesystem::create_directories(deep);
    std::filesystem::current_path(deep);
    SetDebugLogPath("debug.err");
    DebugMessage("deep");
    SetDebugLogPath(static_cast<const char*>(nullptr));
    EXPECT_EQ(readFile(deep / "debug.err"), "DebugMessage:  deep\n");
}

TEST(DebugLog, PrefixesAndLineEndsOfEachWriter)
{
    LogCapture log;
    DebugMessage("value %ld and %lu", -5L, 7UL);
    DebugError("bad %d", 3);
    RawDebugMessage("raw");
    RawDebugString("a");
    RawDebugString("b");
    // RawDebugString adds no line end, so "a" and "b" are still on an open line. This empty
    // message writes just the line end that closes it.
    RawDebugMessage("%s", "");
    EchoDebugMessage("%s", "");
    // The echo functions write "Debug Message:" with a space, the plain ones "DebugMessage:"
    // without. The expected text keeps the two apart.
    EchoDebugMessage("echo %s", "x");
    EXPECT_EQ(log.Read(),
              "DebugMessage:  value -5 and 7\n"
              "DebugError:  bad 3\n"
              "raw\n"
              "ab\n"
              "Debug Message:  \n"
              "Debug Message:  echo x\n");
    // With the path gone neither writer may add to the file, which the capture can still read.
    SetDebugLogPath(static_cast<const char*>(nullptr));
    DebugMessage("after");
    EchoDebugMessage("after");
    EXPECT_EQ(log.Read().find("after"), std::string::npos);
}

TEST(DebugLog, WideFunctionsWriteTheSameUtf8Bytes)
{
    LogCapture log;
    DebugMessage(u"%s and %S: %d", u"Gr\u00fc\u00dfe", "na\xc3\xafve", 42);
    // The literal is split before "e" because e is a hex digit and would otherwise be read as part
    // of the escape \x9f.
    DebugMessage("%s and %s: %d", "Gr\xc3\xbc\xc3\x9f" "e", "na\xc3\xafve", 42);
    DebugError(u"e %lu", 9UL);
    // The wide raw string leaves its line open too, so the message after it ends up on the same
    // line as "xy".
    RawDebugString(u"x");
    RawDebugMessage(u"y");
    EchoDebugMessage(u"z%c", u'!');
    EXPECT_EQ(log.Read(),
              "DebugMessage:  Gr\xc3\xbc\xc3\x9f" "e and na\xc3\xafve: 42\n"
              "DebugMessage:  Gr\xc3\xbc\xc3\x9f" "e and na\xc3\xafve: 42\n"
              "DebugError:  e 9\n"
              "xy\n"
              "Debug Message:  z!\n");
}

TEST(DebugLog, AssertionMacrosNameTheSourceFile)
{
    LogCapture log;
    BX_ASSERT(1 + 1 == 2);
    // The failing assertion must stay on the line directly below, or the number computed here no
    // longer matches the one it logs. The failure only writes its line, and the test goes on.
    const unsigned long line = __LINE__ + 1;
    BX_ASSERT(1 + 1 == 3);
    const std::string expected = "ASSERT ERROR in file " __FILE__ " at line " + std::to_string(line) + ".\n";
    EXPECT_EQ(log.Read(), expected);
}

TEST(DebugLog, TimeStampedLogLineCarriesTheStamp)
{
    LogCapture log;
    TimeStampedLogLine("hello %d", 1);
    TimeStampedLogLine(u"wide %s", u"text");
    // The stamp differs from run to run, so the text is matched against a pattern in which # takes
    // the place of a digit.
    EXPECT_TRUE(bxtest::MatchesDigitPattern(log.Read(), "[##-##-#### ##:##:## ###] hello 1\n"
                                                        "[##-##-#### ##:##:## ###] wide text\n"))
        << log.Read();
}

TEST(DebugLog, ConsoleEchoGoesToTheRedirectedStandardOutput)
{
    LogCapture log;
    const std::string console = (log.dir() / "console.txt").string();
    ASSERT_TRUE(SetConsoleStreamFile(console.c_str()));
    SetConsoleDebugEcho(true);
    ConsoleDebugMessage("console %d", 1);
    TimeStampedDebugMessage("stamped %s", "two");
    SetConsoleDebugEcho(false);
    ConsoleDebugMessage("not echoed");
    // Ends the redirection before the file is read and before the capture's folder goes away.
    SetConsoleStreamFile(nullptr);
    EXPECT_TRUE(bxtest::MatchesDigitPattern(readFile(console), "console 1\n[##-##-#### ##:##:## ###] stamped two\n"))
        << readFile(console);
    EXPECT_EQ(log.Read(), "");   // the console functions never write the log file
}

TEST(DebugLog, ConsoleMessagesWhileTheLogIsOffDependOnTheBuild)
{
    bxtest::TempDir dir;
    const std::string console = (dir / "console.txt").string();
    SetDebugLogPath(static_cast<const char*>(nullptr));
    ASSERT_TRUE(SetConsoleStreamFile(console.c_str()));
    SetConsoleDebugEcho(true);
    ConsoleDebugMessage("off %d", 1);
    // The wide overload has to follow the same rule as the narrow one, so both lines appear or
    // neither does.
    ConsoleDebugMessage(u"off %d", 2);
    TimeStampedDebugMessage("never");   // needs the log in both builds
    SetConsoleDebugEcho(false);
    SetConsoleStreamFile(nullptr);
    // The library's build is silent until its start-up switches the log on.
    EXPECT_EQ(readFile(console), BX_WIDE ? "" : "off 1\noff 2\n");
}

TEST(DebugLog, LogLastErrorReportsOnlyAPendingError)
{
    LogCapture log;
    // Clears whatever error an earlier call left on this thread. True then means that nothing was
    // pending, and false that an error was found.
    SetLastError(0);
    EXPECT_TRUE(LogLastError());
    SetLastError(ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(LogLastError());
}

// ---- the char16_t formatter ----

std::u16string Wide(const char16_t* format, ...)
{
    // Lets the checks below call the formatter like printf. The compiler does not compare the
    // arguments with the format, so each must have exactly the type its conversion reads.
    va_list args;
    va_start(args, format);
    std::u16string out;
    FormatWideToWide(out, format, args);
    va_end(args);
    return out;
}

TEST(WideFormat, ConversionsHaveTheirWindowsWideMeaning)
{
    // In a wide format %s takes wide text and %S narrow text. The prefixes h, l and w in the next
    // check fix the width whatever the case of the letter.
    EXPECT_EQ(Wide(u"[%s|%S]", u"w", "n"), u"[w|n]");
    EXPECT_EQ(Wide(u"[%hs|%ls|%ws]", "h", u"l", u"w"), u"[h|l|w]");
    EXPECT_EQ(Wide(u"[%5s|%-5s|%.2s]", u"ab", u"ab", u"abcdef"), u"[   ab|ab   |ab]");
    // Each star takes its width from the arguments: 4 pads "a" on the left, and 3 with the minus
    // sign pads "b" on the right.
    EXPECT_EQ(Wide(u"[%*s|%-*S]", 4, u"a", 3, "b"), u"[   a|b  ]");
    EXPECT_EQ(Wide(u"%c%C%c", u'\u00e9', 'x', u'y'), u"\u00e9xy");
    EXPECT_EQ(Wide(u"%d %i %u %x %X %o", -1, 2, 3u, 255u, 255u, 8u), u"-1 2 3 ff FF 10");
    EXPECT_EQ(Wide(u"%ld %lu %lld %I64d %zu", -4L, 5UL, -6LL, 7LL, static_cast<size_t>(8)), u"-4 5 -6 7 8");
    // 3.14159 rounds to 3.142, five characters, and the 0 flag fills it up to eight: 0003.142.
    EXPECT_EQ(Wide(u"%08.3f|%-6d|%+d|%e", 3.14159, 12, 5, 1.5), u"0003.142|12    |+5|1.500000e+00");
    // An unknown conversion is copied as it stands, and so is a lone percent sign at the end of
    // the format.
    EXPECT_EQ(Wide(u"100%% %y"), u"100% %y");
    EXPECT_EQ(Wide(u"%s", static_cast<const char16_t*>(nullptr)), u"(null)");
    EXPECT_EQ(Wide(u"%S", "\xf0\x9f\x99\x82"), u"\U0001F642");   // 4-byte UTF-8 becomes a surrogate pair
    EXPECT_EQ(Wide(u"tail %"), u"tail %");
}

TEST(WideFormat, PercentNStoresNothing)
{
    // In standard C, %n would store the count so far, 2, through the pointer. The 77 shows that
    // nothing was written.
    int target = 77;
    EXPECT_EQ(Wide(u"ab%ncd", &target), u"abcd");
    EXPECT_EQ(target, 77);
}

TEST(WideFormat, Utf8OutputOfSurrogatePairs)
{
    std::string out;
    std::u16string in = u"x\U0001F642";
    auto call = [&](const char16_t* format, ...) {
        va_list args;
        va_start(args, format);
        const int n = FormatWideToUtf8(out, format, args);
        va_end(args);
        return n;
    };
    // The result counts bytes, not characters: one for x and four for the surrogate pair, which
    // must be joined into one code point before it is encoded.
    EXPECT_EQ(call(u"%s", in.c_str()), 5);
    EXPECT_EQ(out, "x\xf0\x9f\x99\x82");
}

} // namespace
