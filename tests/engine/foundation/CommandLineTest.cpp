// Tests of the command-line parser: option kinds, values, prefixes and what is logged.
#include <gtest/gtest.h>

#include "FoundationTextSupport.h"
#include "engine/foundation/CommandLineOption.h"

using bxtest::Bx;
using bxtest::LogCapture;
using bxtest::LogHas;
using bxtest::U8;

namespace {

// One of each kind, as the game's table has them.
struct Options {
    // Starting at -1 lets a test tell an option that was never stored from one that was given the
    // value 0.
    int32_t a = -1, b = -1;
    uint32_t flags = 0;
    BXCHAR name[8] = {};
    BXCHAR* heap = nullptr;
    BXCHAR password[32] = {};
    int32_t givenA = 0, givenHeap = 0;

    CommandLineOption optA{BXTEXT("A"), &a, 0, 0, CMDLINE_INTEGER, &givenA};
    CommandLineOption optB{BXTEXT("B"), &b, 0, 0, CMDLINE_INTEGER};
    // The third argument is the bit mask: GFXTHREAD turns on 0x4 in the shared flags word and
    // NOSOUND turns off 0x1 in the same word.
    CommandLineOption optThread{BXTEXT("GFXTHREAD"), &flags, 0x4, 0, CMDLINE_SETBITS};
    CommandLineOption optNoSound{BXTEXT("NOSOUND"), &flags, 0x1, 0, CMDLINE_CLEARBITS};
    // The size is counted in characters, not bytes, because BXCHAR can be wider than one byte;
    // here it is 8.
    CommandLineOption optName{BXTEXT("NAME"), name, 0, sizeof(name) / sizeof(name[0]), CMDLINE_TEXT};
    CommandLineOption optHeap{BXTEXT("FILE"), &heap, 0, 0, CMDLINE_HEAPTEXT, &givenHeap};
    CommandLineOption optPassword{BXTEXT("PASSWORD"), password, 0, 32, CMDLINE_TEXT};
    CommandLineOptionTable table{&optA, &optB, &optThread, &optNoSound, &optName, &optHeap, &optPassword};

    // Fields are not reset between calls, so a second Parse on the same object works on what the
    // first one left.
    void Parse(const char* text, unsigned flagsArg = CMDLINE_PREFIX_OPTIONAL)
    {
        ParseCommandLineOptions(Bx(text).c_str(), table, flagsArg);
    }
};

TEST(CommandLine, PrefixIsOptionalAndNamesIgnoreCase)
{
    for (const char* line : {"-gfxthread", "/GFXTHREAD", "GFXTHREAD", "  GfxThread  "}) {
        Options o;
        // Bit 0x1 is set beforehand to show that other bits survive: 0x1 with 0x4 added gives 0x5.
        o.flags = 0x1;
        o.Parse(line);
        EXPECT_EQ(o.flags, 0x5u) << line;
    }
    Options o;
    o.flags = 0x3;
    o.Parse("-NOSOUND");
    // 0x3 without 0x1 leaves 0x2.
    EXPECT_EQ(o.flags, 0x2u);
}

TEST(CommandLine, IntegerValues)
{
    // The cases also fix that a number too large for 32 bits is clamped to INT32_MAX, that a
    // leading '+' is accepted, and that letters after the digits end the number, so 12abc gives
    // 12.
    struct Case {
        const char* line;
        int32_t a, b;
    } cases[] = {
        {"-A 2 -B 640", 2, 640},
        {"-A -B 640", -1, 640},              // a '-' begins the next option
        {"-a 99999999999 -b +7", INT32_MAX, 7},
        {"-A 12abc", 12, -1},
        {"-A", -1, -1},                      // no value at the end keeps the value
    };
    for (const Case& c : cases) {
        Options o;
        o.Parse(c.line);
        EXPECT_EQ(o.a, c.a) << c.line;
        EXPECT_EQ(o.b, c.b) << c.line;
        // The given flag records that the option was named, not that a value was stored: "-A"
        // alone leaves a at -1 but still sets givenA to 1.
        EXPECT_EQ(o.givenA, std::string(c.line).find_first_of("Aa") != std::string::npos ? 1 : 0) << c.line;
    }
}

TEST(CommandLine, TextValues)
{
    Options o;
    o.Parse("-FILE \"My Saves/one.sav\" -NAME abcdefghijk -A 3");
    EXPECT_EQ(U8(o.heap), "My Saves/one.sav");
    EXPECT_EQ(U8(o.optHeap.GetText()), "My Saves/one.sav");
    // 16 characters and the terminator.
    EXPECT_EQ(o.optHeap.GetSize(), 17u);
    EXPECT_EQ(U8(o.name), "abcdefg");   // cut to size - 1 and terminated
    EXPECT_EQ(o.a, 3);
    EXPECT_EQ(o.givenHeap, 1);

    o.Parse("-FILE second -FILE third");   // a repeat replaces the record's text
    EXPECT_EQ(U8(o.heap), "third");

    LogCapture log;
    Options unterminated;
    unterminated.Parse("-NAME \"open quote");
    // The value is stored despite the missing quote, then cut to the seven characters that fit
    // beside the terminator.
    EXPECT_EQ(U8(unterminated.name), "open qu");
    EXPECT_TRUE(LogHas(log, "Missing closing quote in command line parameter: NAME\n")) << log.Read();

    Options none;
    EXPECT_EQ(U8(none.optHeap.GetText()), "");
    // The '-' of -A starts a new option, so FILE counts as given but gets no text and its pointer
    // stays null.
    none.Parse("-FILE -A 4");
    EXPECT_EQ(none.heap, nullptr);
    EXPECT_EQ(none.givenHeap, 1);
    EXPECT_EQ(none.a, 4);
}

TEST(CommandLine, UnknownAndInvalidWordsAreLoggedAndSkipped)
{
    LogCapture log;
    Options o;
    o.Parse("-XYZ  -A 5 -ThisIsAVeryLongUnknownParameterNameThatGoesOn");
    EXPECT_EQ(o.a, 5);
    EXPECT_TRUE(LogHas(log, "Unknown command line parameter: XYZ  \n")) << log.Read();
    // The logged name is cut to 39 characters, whereas the short XYZ above is logged together with
    // the two spaces that follow it.
    EXPECT_TRUE(LogHas(log, "Unknown command line parameter: ThisIsAVeryLongUnknownParameterNameThat\n"))
        << log.Read();

    Options strict;
    // With no flags a word needs its prefix; the stray word is reported and parsing carries on
    // with -A.
    strict.Parse("stray -A 6", 0);
    EXPECT_EQ(strict.a, 6);
    EXPECT_TRUE(LogHas(log, "Invalid command line parameter (missing '-'): stray \n")) << log.Read();
}

TEST(CommandLine, EmptyLineChangesNothingAndLogsNothing)
{
    LogCapture log;
    Options o;
    o.Parse("");
    o.Parse("    ");
    // A null line is accepted and treated like an empty one.
    ParseCommandLineOptions(nullptr, o.table, 1);
    EXPECT_EQ(o.a, -1);
    EXPECT_EQ(o.flags, 0u);
    EXPECT_EQ(log.Read(), "");
}

TEST(CommandLine, RefusedPasswordValueIsNotLogged)
{
    LogCapture log;
    Options o;
    // The value begins with '-', so it is read as an unknown option name instead of the password.
    // The log must then show asterisks in its place.
    o.Parse("-PASSWORD -s3cret -A 1");
    EXPECT_EQ(o.a, 1);
    EXPECT_EQ(log.Read().find("s3cret"), std::string::npos) << log.Read();
    EXPECT_TRUE(LogHas(log, "Unknown command line parameter: ********")) << log.Read();
}

} // namespace
