// String, path, time-stamp, registry and system-text utilities, and the redaction helper.
#include "engine/foundation/PathUtils.h"
#include "engine/foundation/Redaction.h"
#include "engine/foundation/RegistryUtils.h"
#include "engine/foundation/StringUtils.h"
#include "engine/foundation/SystemInfo.h"
#include "engine/foundation/TimeUtils.h"
#include "engine/foundation/UtfConvert.h"
#include "platform/raknet/RakNetTypes.h"
#include "platform/win32/CodePage.h"
#include "platform/win32/Registry.h"
#include "platform/win32/Threads.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace {

// Checks the engine's small helpers for text, paths, files, time, the registry and system
// information, each by exact results for chosen inputs. Much of it is about what happens at the
// edges: empty or null input, buffers that are too small, and whether a failed call clears its
// output or leaves it alone. Most tests stand alone, but the forced local address and the list of
// secret names are shared by the whole process, and the registry store even outlives it.
TEST(FormatString, FormatsAndLeavesTheTargetOnEmptyResults)
{
    std::string s = "keep";
    EXPECT_EQ(FormatString(s, "%s", ""), 0);
    EXPECT_EQ(s, "keep");
    EXPECT_EQ(FormatString(s, nullptr), 0);
    EXPECT_EQ(s, "keep");
    // The result has to be complete before s is changed, because the argument points into s
    // itself.
    EXPECT_EQ(FormatString(s, "%s-%s", s.c_str(), "x"), 6);   // an argument may be the target
    EXPECT_EQ(s, "keep-x");
    // FormatToHeapV frees the text it replaces, so the pointer must come from malloc. An empty
    // result frees it as well and leaves null.
    char* heap = static_cast<char*>(std::malloc(4));
    EXPECT_EQ(FormatToHeapV(&heap, "%d", 1234), 4);           // frees the old text
    EXPECT_STREQ(heap, "1234");
    EXPECT_EQ(FormatToHeapV(&heap, "%s", ""), 0);
    EXPECT_EQ(heap, nullptr);
    // The two helpers differ only for empty input: the first keeps the old text, the second clears
    // it.
    AssignStringIfNotEmpty(s, "");
    EXPECT_EQ(s, "keep-x");
    AssignStringOrClear(s, nullptr);
    EXPECT_EQ(s, "");
}

TEST(Conversions, RoundTripAndBufferSizes)
{
    char16_t* wide = nullptr;
    int length = -1;
    ASSERT_TRUE(ConvertUtf8ToWide("h\xc3\xa9llo", 6, &wide, &length));
    EXPECT_EQ(std::u16string(wide), u"h\u00e9llo");
    EXPECT_EQ(length, 6);   // max(5 converted, 6 bytes given)
    char* narrow = nullptr;
    // The five units give six bytes, as the accented letter takes two in UTF-8.
    ASSERT_TRUE(ConvertWideToUtf8(wide, 5, &narrow, &length));
    EXPECT_STREQ(narrow, "h\xc3\xa9llo");
    EXPECT_EQ(length, 6);
    // Empty input gives an allocated empty string and not null, so it still has to be freed.
    ASSERT_TRUE(ConvertWideToUtf8(u"", 0, &narrow, &length));   // frees the old text
    EXPECT_STREQ(narrow, "");
    EXPECT_EQ(length, 0);
    std::free(narrow);
    std::free(wide);

    std::u16string w;
    // The literal is split because a hex escape takes every hex digit that follows and would
    // swallow the 5.
    EXPECT_TRUE(Utf8ToWideString("\xe2\x82\xac" "5", w));
    EXPECT_EQ(w, u"\u20ac5");
    std::string s = "old";
    // The count of 2 leaves out the x; a count of 0, as below, means up to the terminator.
    EXPECT_TRUE(WideToUtf8String(u"\u20ac5x", 2, s));
    EXPECT_EQ(s, "\xe2\x82\xac" "5");
    EXPECT_TRUE(WideToString(s, u"all", 0));
    EXPECT_EQ(s, "all");
    WideToString(s, nullptr, 0);
    EXPECT_EQ(s, "");
}

// The one-call conversion gives what the code-page functions give, ASCII runs before and after
// other text, bad and cut sequences included.
TEST(Conversions, TranscodingToUtf16MatchesTheCodePageFunctions)
{
    const std::string texts[] = {"", "plain ascii", "h\xc3\xa9llo", "ab\xff" "cd", "\xf0\x9f\x98\x80x",
                                 "x\xe2\x82", "\xc0\xaf/", "abc\xed\xa0\x80z", "\x80\x80\x80", "tab\tend\n"};
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        std::u16string expected;
        // MultiByteToWideChar treats a length of 0 as an error, so for the empty text the expected
        // result simply stays empty.
        if (!text.empty()) {
            const int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
            ASSERT_GT(n, 0);
            expected.resize(static_cast<size_t>(n));
            MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                reinterpret_cast<LPWSTR>(expected.data()), n);
        }
        // Starts with old text to show that the result replaces it and is not appended, even when
        // it is empty.
        std::u16string got = u"old";
        ASSERT_TRUE(TranscodeUtf8ToUtf16(text.data(), text.size(), got));
        EXPECT_EQ(got, expected);
    }
}

TEST(Hashing, KnownValues)
{
    // Letters count as capitals and each step multiplies by 32: (65 * 32 + 66) * 32 + 67 = 68739.
    EXPECT_EQ(HashStringNoCase("abc", 0), 68739u);
    EXPECT_EQ(HashStringNoCase("ABC", 0), 68739u);
    // A length of 3 stops after "abc"; 0 means up to the terminator.
    EXPECT_EQ(HashStringNoCase("abcdef", 3), 68739u);
    // A negative (signed) character wraps: 0xFF is -1.
    EXPECT_EQ(HashStringNoCase("\xff", 0), static_cast<uint32_t>(0xFFFFFFFFu % 33554393u));
    EXPECT_EQ(HashStringFnv1(""), 2166136261u);
    EXPECT_EQ(HashStringFnv1("a"), 0x050C5D7Eu);   // FNV-1: multiply first, then XOR
}

TEST(IntegerToText, BasesAndSigns)
{
    char buffer[40];
    // Only base 10 writes a sign. Other bases show the magnitude, so -255 is "ff" and not a two's
    // complement pattern. Base 17 is out of range and gives an empty text.
    EXPECT_STREQ(IntegerToText(-255, buffer, 16), "ff");
    EXPECT_STREQ(IntegerToText(-255, buffer, 10), "-255");
    EXPECT_STREQ(IntegerToText(-255, buffer, 17), "");
    EXPECT_STREQ(IntegerToText(5, buffer, 2), "101");
    EXPECT_STREQ(IntegerToText(0, buffer, 8), "0");
    // Written as a subtraction because 2147483648 is not an int literal. The magnitude does not
    // fit in an int either, and in base 2 it takes 32 digits plus the terminator.
    EXPECT_STREQ(IntegerToText(-2147483647 - 1, buffer, 10), "-2147483648");
    EXPECT_STREQ(IntegerToText(-2147483647 - 1, buffer, 2), "10000000000000000000000000000000");
}

TEST(SplitColor, Channels)
{
    unsigned char r, g, b, a;
    // The colour is packed with alpha in the top byte, then red, green and blue, while the outputs
    // are passed as r, g, b, a.
    SplitColor(0x80FF2010u, &r, &g, &b, &a);
    EXPECT_EQ(r, 0xFF);
    EXPECT_EQ(g, 0x20);
    EXPECT_EQ(b, 0x10);
    EXPECT_EQ(a, 0x80);
}

TEST(Characters, WhiteSpaceCaseAndPrintable)
{
    // The terminator counts as white space too, so a loop that skips blanks has to check for the
    // end itself.
    for (int c : {9, 10, 13, 32, 0}) EXPECT_TRUE(IsWhiteSpace(c)) << c;
    EXPECT_FALSE(IsWhiteSpace('a'));
    std::string out;
    ToUpperCopy(out, "abC1");
    EXPECT_EQ(out, "ABC1");
    ToLowerCopy(out, "ABc1");
    EXPECT_EQ(out, "abc1");
    EXPECT_TRUE(IsPrintableLocaleChar('A'));
    EXPECT_FALSE(IsPrintableLocaleChar(31));
    EXPECT_FALSE(IsPrintableLocaleChar(256));
    EXPECT_NE(GetCurrentLocaleName(), nullptr);
}

struct NormaliseCase {
    const char* in;
    const char* out;
};

TEST(NormaliseTableText, Cases)
{
    // Three blanks become a tab, two become one and a single one stays. Escapes are resolved and
    // blanks around a line break dropped, so "x \n  y" with a written-out \n ends as x, line
    // break, y. An unknown escape or a lone backslash at the end is kept as it is.
    const NormaliseCase cases[] = {
        {"a   b", "a\tb"},
        {"a  b", "a b"},
        {"a b", "a b"},
        {"x \\n  y", "x\ny"},
        {"x\\ty", "x\ty"},
        {"x\\qy", "x\\qy"},
        {"line  \n   next", "line\nnext"},
        {"a\\rb", "a\rb"},
        {"end\\", "end\\"},
    };
    for (const NormaliseCase& c : cases) {
        char out[64];
        unsigned written = 0;
        // Room for the input and its terminator is enough, since none of the rewrites makes the
        // text longer. The reported length leaves the terminator out.
        NormaliseTableText(c.in, out, static_cast<unsigned>(std::strlen(c.in)) + 1, &written);
        EXPECT_STREQ(out, c.out) << "input: " << c.in;
        EXPECT_EQ(written, std::strlen(c.out)) << "input: " << c.in;
    }
    char out[4] = "zz";
    NormaliseTableText(nullptr, out, sizeof out, nullptr);
    EXPECT_STREQ(out, "");
    char tiny[3];
    NormaliseTableText("abcdef", tiny, sizeof tiny, nullptr);   // never writes past the buffer
    EXPECT_EQ(std::strlen(tiny), 2u);
}

TEST(ReplaceVariables, AllOccurrencesInKeyOrOrderGiven)
{
    std::string text = "Object.Width/2+Object.Width";
    ReplaceVariables(text, {{"Object.Width", "640"}}, nullptr);
    EXPECT_EQ(text, "640/2+640");
    // The value contains its own key: the search continues after the value.
    text = "a";
    ReplaceVariables(text, {{"a", "aa"}}, nullptr);
    EXPECT_EQ(text, "aa");
    text = "W.H";
    const std::vector<std::string> order{"W.H", "W", "missing"};
    // The order matters because one key is the start of another: with W first, the text would
    // become "1.H" and W.H would no longer match. A name in the order that has no value is passed
    // over.
    ReplaceVariables(text, {{"W", "1"}, {"W.H", "2"}}, &order);
    EXPECT_EQ(text, "2");
}

TEST(MakeSafeFileName, ReplacesUnsafeCharacters)
{
    std::string out;
    // The dot inside the name becomes an underscore, so the only dot left is that of the
    // extension. A folder without a closing separator gets a backslash, and an extension without a
    // dot gets one.
    EXPECT_TRUE(MakeSafeFileName("A: b.c", out, 0, "C:\\x", "txt"));
    EXPECT_EQ(out, "C:\\x\\A -b_c.txt");
    // Each of the eleven characters after b turns into one underscore, the control character
    // included. The folder already ends in a separator and the extension has its dot, so neither
    // is doubled.
    EXPECT_TRUE(MakeSafeFileName("a b|\"*?<>%,/\\\x01", out, 1, "dir/", ".sav"));
    EXPECT_EQ(out, "dir/a b___________.sav");
    EXPECT_TRUE(MakeSafeFileName("Gr\xc3\xbc\xc3\x9f" "e", out, 0, nullptr, nullptr));
    EXPECT_EQ(out, "Gr\xc3\xbc\xc3\x9f" "e");
    // An empty name fails and clears the output; the folder and extension alone do not make a
    // path.
    EXPECT_FALSE(MakeSafeFileName("", out, 0, "x", "y"));
    EXPECT_EQ(out, "");
}

TEST(Paths, FullPathExtensionAndSuffix)
{
    std::string out;
    // A name that already has a folder part is returned as it is; only a bare name gets the
    // current directory in front.
    EXPECT_TRUE(MakeFullPath("dir/name", out));
    EXPECT_EQ(out, "dir/name");
    EXPECT_TRUE(MakeFullPath("name.txt", out));
    EXPECT_EQ(std::filesystem::path(out), std::filesystem::current_path() / "name.txt");
    EXPECT_FALSE(MakeFullPath("", out));
    ReplaceExtension(out, "Saves\\game.old", "BX3Save");
    EXPECT_EQ(out, "Saves\\game.BX3Save");
    // The dot belongs to a folder, so it does not start an extension and the new one is added at
    // the end.
    ReplaceExtension(out, "/a.b/file", ".txt");
    EXPECT_EQ(out, "/a.b/file.txt");
    std::string a = "x", b = "x";
    EXPECT_TRUE(AppendUniqueSuffix(a));
    EXPECT_TRUE(AppendUniqueSuffix(b));
    EXPECT_EQ(a.rfind("x_", 0), 0u);
    // After "x_" only digits and dashes may follow, and the search from index 3 asks for at least
    // one character before the dash.
    EXPECT_EQ(a.find_first_not_of("0123456789-", 2), std::string::npos) << a;
    EXPECT_NE(a.find('-', 3), std::string::npos) << a;
    EXPECT_NE(a, b);
}

TEST(Files, LoadFileAndAppendFileToStream)
{
    bxtest::TempDir dir;
    const std::string data = (dir / "data.bin").string();
    // The explicit length keeps the zero byte inside the data, where a plain literal would end.
    dir.write("data.bin", std::string("ab\0c", 4));
    dir.write("empty.bin", "");
    unsigned char* bytes = nullptr;
    int size = -1;
    ASSERT_EQ(LoadFile(data.c_str(), &bytes, &size), S_OK);
    EXPECT_EQ(size, 4);
    // Compares five bytes though the size is 4: the loader puts a zero behind the data and does
    // not count it. The buffer comes from new[], so the caller uses delete[].
    EXPECT_EQ(std::memcmp(bytes, "ab\0c\0", 5), 0);
    delete[] bytes;
    // bytes still holds the freed address here. An empty file counts as a failure, and the call
    // must reset both outputs.
    EXPECT_EQ(LoadFile((dir / "empty.bin").string().c_str(), &bytes, &size), E_FAIL);
    EXPECT_EQ(bytes, nullptr);
    EXPECT_EQ(size, 0);
    EXPECT_EQ(LoadFile((dir / "missing").string().c_str(), &bytes, &size), E_FAIL);

    dir.write("text.txt", "one\r\ntwo\n");
    const std::string target = (dir / "out.txt").string();
    FILE* out = std::fopen(target.c_str(), "wb");
    ASSERT_TRUE(AppendFileToStream(out, (dir / "text.txt").string().c_str()));
    EXPECT_FALSE(AppendFileToStream(out, (dir / "missing").string().c_str()));
    std::fclose(out);
    EXPECT_EQ(bxtest::readFile(target), "one\r\ntwo\n");   // exactly the bytes read, no zero padding

    SYSTEMTIME t{};
    EXPECT_TRUE(GetFileLocalTime(data.c_str(), &t));
    EXPECT_GE(t.wYear, 2020);
    EXPECT_FALSE(GetFileLocalTime("", &t));
    EXPECT_FALSE(GetFileLocalTime((dir / "missing").string().c_str(), &t));
}

TEST(TimeStamps, FormatsCompareAndDifference)
{
    // SYSTEMTIME has the day of the week before the day, so the 0 is the weekday and the 9 is the
    // day.
    const SYSTEMTIME a{2024, 3, 0, 9, 7, 5, 4, 123};
    SYSTEMTIME b = a;
    std::string out;
    // The flag 1 puts dashes in place of the colons in the time, which Windows does not allow in
    // file names.
    EXPECT_TRUE(FormatTimeStamp(a, out, 1));
    EXPECT_EQ(out, "2024-03-09T07-05-04-123");
    EXPECT_TRUE(FormatTimeStamp(a, out, 0));
    EXPECT_EQ(out, "2024-03-09T07:05:04:123");
    EXPECT_TRUE(FormatLocalTimeStamp(out, 1));
    b.wDayOfWeek = 5;
    EXPECT_EQ(CompareSystemTimes(a, b), 0);
    b.wMinute = 9;
    b.wSecond = 1;
    // The first field that differs decides: minutes 5 - 9 = -4, and the seconds are not looked at.
    // The weekday never counts.
    EXPECT_EQ(CompareSystemTimes(a, b), -4);
    EXPECT_EQ(CompareSystemTimes(b, a), 4);
    SYSTEMTIME d{};
    // Each field is subtracted by itself and made positive, with no borrowing: 05:04 and 09:01
    // give 4 minutes and 3 seconds, although the times are 3:57 apart.
    SystemTimeFieldDifference(a, b, d);
    EXPECT_EQ(d.wMinute, 4);
    EXPECT_EQ(d.wSecond, 3);
    EXPECT_EQ(d.wYear, 0);
    EXPECT_EQ(d.wDayOfWeek, 0);
}

TEST(Registry, ValuesRoundTripAndFallBack)
{
    // A key of this run alone: the store outlives the program.
    const std::string keyText = "SOFTWARE\\BxFoundationTest-" + std::to_string(GetCurrentProcessId());
    const char* key = keyText.c_str();
    int value = 0;
    EXPECT_FALSE(ReadRegistryDword(&value, HKEY_CURRENT_USER, "SOFTWARE\\NoSuchKey", "x", 17));
    EXPECT_EQ(value, 17);
    WriteRegistryDword(-3, HKEY_CURRENT_USER, key, "Number");
    EXPECT_TRUE(ReadRegistryDword(&value, HKEY_CURRENT_USER, key, "Number", 0));
    // The registry stores an unsigned 32-bit value, so the sign has to survive the way there and
    // back.
    EXPECT_EQ(value, -3);
    char buffer[16];
    // The buffer is uninitialised here; a failed read must still leave an empty text in it.
    EXPECT_FALSE(ReadRegistryString(buffer, sizeof buffer, HKEY_CURRENT_USER, key, "Text"));
    EXPECT_STREQ(buffer, "");
    WriteRegistryString("English", HKEY_CURRENT_USER, key, "Text");
    EXPECT_TRUE(ReadRegistryString(buffer, sizeof buffer, HKEY_CURRENT_USER, key, "Text"));
    EXPECT_STREQ(buffer, "English");
    WriteRegistryString("", HKEY_CURRENT_USER, key, "Empty");
    // A stored empty text reads as false, just like a value that is not there.
    EXPECT_FALSE(ReadRegistryString(buffer, sizeof buffer, HKEY_CURRENT_USER, key, "Empty"));
    char small[4];
    EXPECT_FALSE(ReadRegistryString(small, sizeof small, HKEY_CURRENT_USER, key, "Text"));   // does not fit
    EXPECT_LT(std::strlen(small), sizeof small);
    RegDeleteKeyA(HKEY_CURRENT_USER, key);
}

TEST(SystemInfo, OsTextHasTheLinuxForm)
{
    std::string text = "unchanged";
    ASSERT_TRUE(GetOsVersionText(text));
    EXPECT_NE(text.find(" (build "), std::string::npos) << text;
    // The tail "), 64-bit" is 9 characters long, so this says that the text ends with it.
    EXPECT_EQ(text.size() - text.rfind("), 64-bit"), 9u) << text;
    EXPECT_EQ(ComposeOsVersionText("Debian GNU/Linux 12 (bookworm)", "6.1.0-18-amd64", 64),
              "Debian GNU/Linux 12 (bookworm) (build 6.1.0-18-amd64), 64-bit");
}

TEST(SystemInfo, ForcedLocalAddressKeepsBothCopiesTogether)
{
    EXPECT_TRUE(SetForcedLocalAddress("192.168.1.20"));
    EXPECT_STREQ(GetForcedLocalAddress(), "192.168.1.20");
    EXPECT_EQ(std::u16string(GetForcedLocalAddressW()), u"192.168.1.20");
    // Looking up localhost must give the forced address, so the setter reaches the network layer
    // as well.
    EXPECT_EQ(RakNet::SystemAddress("localhost", 1).ToString(false), "192.168.1.20");
    const std::string longText(254, '1');   // too long for the old 253-unit copy, still fits
    EXPECT_TRUE(SetForcedLocalAddress(longText.c_str()));
    EXPECT_EQ(std::u16string(GetForcedLocalAddressW()), std::u16string(254, u'1'));
    const std::string tooLong(300, '2');
    EXPECT_FALSE(SetForcedLocalAddress(tooLong.c_str()));
    // A refused address changes nothing: the one set before stays in force.
    EXPECT_EQ(std::string(GetForcedLocalAddress()), longText);
    // An empty text lifts the override. That also matters to later tests, since the address is
    // shared by the whole process.
    EXPECT_TRUE(SetForcedLocalAddress(""));
    EXPECT_EQ(GetForcedLocalAddress(), nullptr);
    EXPECT_EQ(GetForcedLocalAddressW(), nullptr);
    EXPECT_EQ(RakNet::SystemAddress("localhost", 1).ToString(false), "127.0.0.1");
}

TEST(Redaction, SecretValuesNeverSurvive)
{
    EXPECT_TRUE(IsSecretName("PASSWORD"));
    EXPECT_TRUE(IsSecretName("-password"));
    EXPECT_FALSE(IsSecretName("USERNAME"));
    // The mask has a fixed length of eight, so it does not give away how long the value was; an
    // empty value stays empty.
    EXPECT_EQ(RedactSecretValue("hunter2"), "********");
    EXPECT_EQ(RedactSecretValue(""), "");
    EXPECT_EQ(RedactCommandLine("-USERNAME bob -PASSWORD hunter2 -W"), "-USERNAME bob -PASSWORD ******** -W");
    // A quoted value counts as one argument and is replaced together with its quotes.
    EXPECT_EQ(RedactCommandLine("/password \"a b c\" -LAN"), "/password ******** -LAN");
    // The name counts without a dash too, and a value that starts with a slash is still masked.
    // After -PASSWORD, a word with a dash is taken as the next option and kept.
    EXPECT_EQ(RedactCommandLine("PASSWORD /slash-start"), "PASSWORD ********");
    EXPECT_EQ(RedactCommandLine("-PASSWORD -W"), "-PASSWORD -W");   // no value given
    EXPECT_EQ(RedactKeyValueText("user=bob&password=s3cret&x=1"), "user=bob&password=********&x=1");
    // The added name stays on the list for the rest of the process. Pairs may be separated by
    // semicolons as well as by ampersands, and the separators are kept.
    AddSecretName("Token");
    EXPECT_EQ(RedactKeyValueText("token=abc; keep=1"), "token=********; keep=1");
}

} // namespace
