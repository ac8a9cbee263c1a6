// INI profile functions: Windows' lookup, default, truncation and rewrite rules.
#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "ProbeProcess.h"
#include "platform/win32/Windows.h"
#include "tests/support/TempDir.h"

// Every umask() call in this program is counted: the profile writer must leave the
// process-wide mask alone, since another thread may create a file at that moment.
std::atomic<int> g_umaskCalls{0};
// Takes the place of the C library's function for calls that bind to this program's symbol. It
// goes to the kernel directly, because calling umask() here would only call itself again.
extern "C" mode_t umask(mode_t mask)
{
    ++g_umaskCalls;
    return static_cast<mode_t>(syscall(SYS_umask, mask));
}

namespace {

// Each odd line serves a check: blanks around '=', quoted blanks, an empty value, a line without
// '=', a negative number and digits followed by letters.
const char* kPrefs =
    "; user preferences\r\n"
    "[Video]\r\n"
    "Width = 1024 \r\n"
    "Height=768\r\n"
    "Title=\"  quoted  \"\r\n"
    "Empty=\r\n"
    "NoEquals\r\n"
    "Negative=-8\r\n"
    "Trailing=12abc\r\n"
    "\r\n"
    "; sound follows\r\n"
    "[Sound]\r\n"
    "Volume=80\r\n";

// Each test gets its own folder and a fresh copy of the file, so writes do not carry over. dir
// must be declared before file, whose initializer uses it.
class Profile : public ::testing::Test {
protected:
    bxtest::TempDir dir;
    std::string file = dir.write("Prefs.ini", kPrefs).string();

    // Builds the string from the returned count, not from the terminator, so a wrong count shows
    // up as wrong text. size must not exceed the 256 bytes of the buffer.
    std::string Get(const char* section, const char* key, const char* fallback = "dflt", DWORD size = 256)
    {
        char buffer[256];
        DWORD n = GetPrivateProfileStringA(section, key, fallback, buffer, size, file.c_str());
        return std::string(buffer, n);
    }
};

TEST_F(Profile, LookupsIgnoreCaseTrimBlanksAndDropQuotes)
{
    EXPECT_EQ(Get("video", "WIDTH"), "1024");
    EXPECT_EQ(Get("VIDEO", "height"), "768");
    // The quotes go, but the blanks inside them stay, unlike the blanks around Width's value.
    EXPECT_EQ(Get("Video", "Title"), "  quoted  ");
    EXPECT_EQ(Get("Video", "Empty"), "");          // found, empty: not the default
    EXPECT_EQ(Get("Video", "NoEquals"), "dflt");   // a line without '=' has no value
    EXPECT_EQ(Get("Video", "Volume"), "dflt");     // keys belong to their own section
    EXPECT_EQ(Get("Audio", "Volume"), "dflt");
    // A null default acts as an empty string.
    EXPECT_EQ(Get("Video", "Missing", nullptr), "");
    EXPECT_EQ(Get("Video", "Missing", "with blanks  "), "with blanks");   // trailing blanks of a default go
}

TEST_F(Profile, MissingFileGivesTheDefault)
{
    char buffer[16];
    std::string missing = (dir / "none.ini").string();
    // The count is the length of the default without its terminator.
    EXPECT_EQ(GetPrivateProfileStringA("A", "B", "fallback", buffer, sizeof buffer, missing.c_str()), 8u);
    EXPECT_STREQ(buffer, "fallback");
    EXPECT_EQ(GetPrivateProfileIntA("A", "B", 42, missing.c_str()), 42u);
}

// A single value that is cut returns size - 1, a list that is cut returns size - 2, because a list
// ends in two nulls.
TEST_F(Profile, SmallBuffersAreCutAndCountedAsWindowsDoes)
{
    struct Case {
        const char* section;
        const char* key;
        DWORD size;
        DWORD expected;
        std::string text;   // what the buffer holds, terminators included where relevant
    };
    // The list for Sound needs 8 bytes: six letters, the name's null and the final null. With size
    // 8 it fits and counts 7; with size 7 only five letters remain before the two nulls.
    const Case cases[] = {
        {"Video", "Width", 5, 4, std::string("1024\0", 5)},      // fits exactly
        {"Video", "Width", 4, 3, std::string("102\0", 4)},       // cut: size - 1
        {"Video", "Width", 1, 0, std::string("\0", 1)},
        {"Video", "Missing", 3, 2, std::string("df\0", 3)},      // the default is cut the same way
        // Key lists: "Width\0Height\0Title\0Empty\0NoEquals\0Negative\0Trailing\0\0"
        {"Video", nullptr, 10, 8, std::string("Width\0He\0\0", 10)},
        {"Sound", nullptr, 9, 7, std::string("Volume\0\0", 8)},
        {"Sound", nullptr, 8, 7, std::string("Volume\0\0", 8)},  // fits exactly
        {"Sound", nullptr, 7, 5, std::string("Volum\0\0", 7)},   // cut inside the name: size - 2
        {"Audio", nullptr, 8, 0, std::string("\0\0", 2)},
        // Section names: "Video\0Sound\0\0" is 13 characters.
        {nullptr, nullptr, 13, 12, std::string("Video\0Sound\0\0", 13)},
        {nullptr, nullptr, 12, 10, std::string("Video\0Soun\0\0", 12)},
        {nullptr, nullptr, 3, 1, std::string("V\0\0", 3)},
    };
    for (const auto& c : cases) {
        char buffer[64];
        // The filler makes a missing terminator visible, since untouched bytes are not zero.
        std::memset(buffer, 'x', sizeof buffer);
        DWORD n = GetPrivateProfileStringA(c.section, c.key, "dflt", buffer, c.size, file.c_str());
        SCOPED_TRACE(std::string(c.section ? c.section : "(null)") + "/" + (c.key ? c.key : "(null)") + " size " +
                     std::to_string(c.size));
        EXPECT_EQ(n, c.expected);
        // Compares by length, because the expected text has nulls inside it.
        EXPECT_EQ(std::string(buffer, c.text.size()), c.text);
    }
    char buffer[4] = "abc";
    // With size 0 not even a terminator may be written, so the old contents stay.
    EXPECT_EQ(GetPrivateProfileStringA("Video", "Width", "", buffer, 0, file.c_str()), 0u);
    EXPECT_STREQ(buffer, "abc");
}

TEST_F(Profile, IntegersReadAsWindowsReadsThem)
{
    EXPECT_EQ(GetPrivateProfileIntA("Video", "Width", 0, file.c_str()), 1024u);
    // The function returns an unsigned number, so a negative value has to be cast back.
    EXPECT_EQ(static_cast<INT>(GetPrivateProfileIntA("Video", "Negative", 0, file.c_str())), -8);
    EXPECT_EQ(GetPrivateProfileIntA("Video", "Trailing", 0, file.c_str()), 12u);
    EXPECT_EQ(GetPrivateProfileIntA("Video", "Title", 5, file.c_str()), 0u);    // no digits
    EXPECT_EQ(GetPrivateProfileIntA("Video", "Empty", 5, file.c_str()), 5u);    // empty counts as missing
    EXPECT_EQ(GetPrivateProfileIntA("Video", "Missing", 7, file.c_str()), 7u);
}

TEST_F(Profile, SectionsAndSectionNames)
{
    char buffer[256];
    DWORD n = GetPrivateProfileSectionA("sound", buffer, sizeof buffer, file.c_str());
    // The count leaves out the final null, so n + 1 takes it into the comparison: 9 characters and
    // two nulls make 11.
    EXPECT_EQ(std::string(buffer, n + 1), std::string("Volume=80\0\0", 11));
    n = GetPrivateProfileSectionNamesA(buffer, sizeof buffer, file.c_str());
    EXPECT_EQ(std::string(buffer, n + 1), std::string("Video\0Sound\0\0", 13));
    n = GetPrivateProfileSectionA("Sound", buffer, 6, file.c_str());
    // A cut section follows the list rule: size 6 leaves 4 characters and two nulls.
    EXPECT_EQ(n, 4u);
    EXPECT_EQ(std::string(buffer, 6), std::string("Volu\0\0", 6));
}

// Four writes change one key each, and the whole file is then compared byte for byte. Depth lands
// before the blank line that closes its section, and Sound keeps its header although its only key
// is gone.
TEST_F(Profile, RewriteKeepsCommentsBlankLinesAndLineBreaks)
{
    EXPECT_TRUE(WritePrivateProfileStringA("VIDEO", "height", "600", file.c_str()));   // keeps the key's spelling
    EXPECT_TRUE(WritePrivateProfileStringA("Video", "Depth", "32", file.c_str()));     // after the last key line
    EXPECT_TRUE(WritePrivateProfileStringA("Sound", "Volume", nullptr, file.c_str())); // deletes the key
    EXPECT_TRUE(WritePrivateProfileStringA("Net", "Port", "6000", file.c_str()));      // a new section at the end
    EXPECT_EQ(bxtest::readFile(file),
              "; user preferences\r\n"
              "[Video]\r\n"
              "Width = 1024 \r\n"
              "Height=600\r\n"
              "Title=\"  quoted  \"\r\n"
              "Empty=\r\n"
              "NoEquals\r\n"
              "Negative=-8\r\n"
              "Trailing=12abc\r\n"
              "Depth=32\r\n"
              "\r\n"
              "; sound follows\r\n"
              "[Sound]\r\n"
              "[Net]\r\n"
              "Port=6000\r\n");
    EXPECT_TRUE(WritePrivateProfileStringA("video", nullptr, nullptr, file.c_str()));   // deletes the section
    EXPECT_EQ(Get("Video", "Width"), "dflt");
    EXPECT_EQ(Get("Net", "Port"), "6000");
    // The first 20 bytes are the opening comment with its line break; it stands before the deleted
    // section and so survives.
    EXPECT_EQ(bxtest::readFile(file).substr(0, 20), "; user preferences\r\n");
}

TEST_F(Profile, FileCreatedOnFirstWriteInTheCaseGiven)
{
    std::string created = (dir / "New.ini").string();
    // Reading gives the default and, as the next check shows, creates nothing.
    EXPECT_EQ(GetPrivateProfileIntA("S", "K", 3, created.c_str()), 3u);
    EXPECT_FALSE(PathFileExistsA(created.c_str()));
    EXPECT_TRUE(WritePrivateProfileStringA("S", "K", "9", created.c_str()));
    EXPECT_EQ(bxtest::readFile(created), "[S]\r\nK=9\r\n");
    // Found again through another spelling of the name.
    std::string other = (dir / "NEW.INI").string();
    EXPECT_EQ(GetPrivateProfileIntA("s", "k", 0, other.c_str()), 9u);
    // Writing through the other spelling must change the existing file, not make a second one
    // beside it.
    EXPECT_TRUE(WritePrivateProfileStringA("S", "K", "10", other.c_str()));
    EXPECT_EQ(bxtest::readFile(created), "[S]\r\nK=10\r\n");
    // A folder that does not exist is an error, not a new folder.
    std::string nowhere = (dir / "missing/x.ini").string();
    EXPECT_FALSE(WritePrivateProfileStringA("S", "K", "1", nowhere.c_str()));
}

// Sets an unusual mask, writes one new and one existing file, and checks both the count of umask()
// calls and the resulting modes.
TEST_F(Profile, WritingLeavesTheFileCreationMaskAlone)
{
    const mode_t old = ::umask(027);
    // Reset after the test's own call, which was counted too; the check also comes before the mask
    // is restored.
    g_umaskCalls = 0;
    std::string created = (dir / "Masked.ini").string();
    EXPECT_TRUE(WritePrivateProfileStringA("S", "K", "1", created.c_str()));
    // A new file could not get this mode under mask 027, so finding it later proves that the old
    // mode was kept.
    ASSERT_EQ(chmod(file.c_str(), 0604), 0);
    EXPECT_TRUE(WritePrivateProfileStringA("Video", "Width", "800", file.c_str()));
    EXPECT_EQ(g_umaskCalls.load(), 0);
    ::umask(old);
    struct stat made{}, kept{};
    ASSERT_EQ(stat(created.c_str(), &made), 0);
    ASSERT_EQ(stat(file.c_str(), &kept), 0);
    // 0666 without the bits of 027 is 0640.
    EXPECT_EQ(made.st_mode & 0777, 0640u);    // the mask applies to a new file
    EXPECT_EQ(kept.st_mode & 0777, 0604u);    // a rewritten file keeps its own mode
}

TEST_F(Profile, LineBreakStyleAndByteOrderMarkStay)
{
    std::string unix = dir.write("unix.ini", "[A]\nx=1\n").string();
    // The added line must end like the others in the file, with a bare line feed.
    EXPECT_TRUE(WritePrivateProfileStringA("A", "y", "2", unix.c_str()));
    EXPECT_EQ(bxtest::readFile(unix), "[A]\nx=1\ny=2\n");
    std::string marked = dir.write("marked.ini", "\xEF\xBB\xBF[A]\r\nx=1\r\n").string();
    // The mark stands right before the first section, whose name must still be recognised.
    EXPECT_EQ(GetPrivateProfileIntA("A", "x", 0, marked.c_str()), 1u);
    EXPECT_TRUE(WritePrivateProfileStringA("a", "X", "3", marked.c_str()));
    EXPECT_EQ(bxtest::readFile(marked), "\xEF\xBB\xBF[A]\r\nx=3\r\n");
}

// Two child processes and this one each add 40 keys to the same section. If one rewrote the file
// from an outdated copy, keys of another would vanish.
TEST_F(Profile, TwoProcessesWritingAtOnceLoseNothing)
{
    std::string shared = (dir / "shared.ini").string();
    {
        bxtest::ProbeProcess a({"ini-write", shared, "40", "a"});
        bxtest::ProbeProcess b({"ini-write", shared, "40", "b"});
        for (int i = 0; i < 40; ++i)
            WritePrivateProfileStringA("Probe", ("c-" + std::to_string(i)).c_str(), "x", shared.c_str());
        // Both children must have finished before the keys are counted.
        EXPECT_EQ(a.wait(), 0);
        EXPECT_EQ(b.wait(), 0);
    }
    char buffer[4096];
    DWORD n = GetPrivateProfileStringA("Probe", nullptr, "", buffer, sizeof buffer, shared.c_str());
    int keys = 0;
    // Each name ends in one null and n leaves out the list's final one, so the nulls counted equal
    // the number of keys.
    for (DWORD i = 0; i < n; ++i) keys += buffer[i] == 0;
    EXPECT_EQ(keys, 120);
    EXPECT_EQ(GetPrivateProfileIntA("Probe", "a-39", -1, shared.c_str()), 39u);
    EXPECT_EQ(GetPrivateProfileIntA("Probe", "b-17", -1, shared.c_str()), 17u);
}

} // namespace
