// Tests of the INI settings file: caches, write-back, read-through and the (section, key) cache.
#include <string>

#include <gtest/gtest.h>

#include "FoundationTextSupport.h"
#include "engine/foundation/PrefsFile.h"

using bxtest::Bx;
using bxtest::LogCapture;
using bxtest::LogHas;
using bxtest::TempDir;
using bxtest::U8;
using bxtest::readFile;

namespace {

class PrefsFileTest : public ::testing::Test {
protected:
    // The three members are initialised in this order and build on one another, so the folder has
    // to stay first. GoogleTest makes a new fixture for each test, so no settings carry over.
    TempDir dir;
    std::string path = (dir / "Prefs.ini").string();
    BXString widePath = Bx(path);
    // Writes straight to the disk without telling the PrefsFile object, which is how the tests
    // tell a cached value from one that was read again.
    void WriteIni(const std::string& text) { dir.write("Prefs.ini", text); }
};

TEST_F(PrefsFileTest, FirstReadAddsTheDefaultAndLaterReadsUseTheCache)
{
    PrefsFile prefs(widePath.c_str(), false);
    EXPECT_EQ(prefs.ReadInt(BXTEXT("Video"), BXTEXT("Width"), 1024), 1024);
    // The read itself put the missing key into the file, with the default as its value.
    EXPECT_NE(readFile(path).find("Width=1024"), std::string::npos) << readFile(path);
    WriteIni("[Video]\nWidth=640\n");   // changed behind the cache's back
    // The three possible sources give different numbers: 1024 from the cache, 640 from the file
    // and 1 from the default.
    EXPECT_EQ(prefs.ReadInt(BXTEXT("Video"), BXTEXT("Width"), 1), 1024);

    EXPECT_EQ(U8(prefs.ReadString(BXTEXT("Net"), BXTEXT("Host"), BXTEXT("example"))), "example");
    EXPECT_NE(readFile(path).find("Host=example"), std::string::npos);

    EXPECT_TRUE(prefs.WriteInt(BXTEXT("Video"), BXTEXT("Depth"), -32));
    EXPECT_EQ(prefs.ReadInt(BXTEXT("Video"), BXTEXT("Depth"), 0), -32);
    // A second object starts with empty caches, so the value has to come from the disk and proves
    // that the write got there.
    PrefsFile fresh(widePath.c_str(), false);
    EXPECT_EQ(fresh.ReadInt(BXTEXT("video"), BXTEXT("depth"), 0), -32);   // the file ignores case
}

TEST_F(PrefsFileTest, ReadThroughNeverWritesAndAlwaysReads)
{
    WriteIni("[Ladder]\nRounds=3\n");
    // With true as second argument the object reads through: a missing key gives the default
    // without adding it, and a later change of the file is seen.
    PrefsFile ladder(widePath.c_str(), true);
    EXPECT_EQ(ladder.ReadInt(BXTEXT("Ladder"), BXTEXT("Rounds"), 0), 3);
    EXPECT_EQ(ladder.ReadInt(BXTEXT("Ladder"), BXTEXT("Missing"), 7), 7);
    // The whole file is compared, so even an added blank line or a default for "Missing" would
    // fail.
    EXPECT_EQ(readFile(path), "[Ladder]\nRounds=3\n");
    WriteIni("[Ladder]\nRounds=4\n");
    EXPECT_EQ(ladder.ReadInt(BXTEXT("Ladder"), BXTEXT("Rounds"), 0), 4);
}

// A setting read as one kind and written as the other reads back what was written, in either order.
TEST_F(PrefsFileTest, AWriteOfOneKindIsReadBackAsTheOther)
{
    PrefsFile prefs(widePath.c_str(), false);
    EXPECT_EQ(prefs.ReadInt(BXTEXT("S"), BXTEXT("N"), 7), 7);
    EXPECT_TRUE(prefs.WriteString(BXTEXT("S"), BXTEXT("N"), BXTEXT("12")));
    // The first read left 7 in the number cache. Writing the text has to replace or drop that
    // entry, or this would still answer 7.
    EXPECT_EQ(prefs.ReadInt(BXTEXT("S"), BXTEXT("N"), 0), 12);

    EXPECT_EQ(U8(prefs.ReadString(BXTEXT("S"), BXTEXT("T"), BXTEXT("old"))), "old");
    EXPECT_TRUE(prefs.WriteInt(BXTEXT("S"), BXTEXT("T"), -5));
    EXPECT_EQ(U8(prefs.ReadString(BXTEXT("S"), BXTEXT("T"), BXTEXT("x"))), "-5");

    // Each kind keeps its own entry: a number read again is cached, the file changed behind it.
    EXPECT_EQ(prefs.ReadInt(BXTEXT("S"), BXTEXT("T"), 0), -5);
    WriteIni("[S]\nT=99\nN=12\n");
    EXPECT_EQ(prefs.ReadInt(BXTEXT("S"), BXTEXT("T"), 0), -5);
    // The text entry was filled by the earlier read of "-5", so the 99 now in the file is not seen
    // here either.
    EXPECT_EQ(U8(prefs.ReadString(BXTEXT("S"), BXTEXT("T"), BXTEXT("x"))), "-5");
}

TEST_F(PrefsFileTest, CacheKeysArePairsAndCaseSensitive)
{
    // "AB"+"C" and "A"+"BC" are two settings (one shared entry would hand one's value to the other).
    WriteIni("[AB]\nC=1\n[A]\nBC=2\n");
    PrefsFile prefs(widePath.c_str(), false);
    EXPECT_EQ(prefs.ReadInt(BXTEXT("AB"), BXTEXT("C"), 0), 1);
    EXPECT_EQ(prefs.ReadInt(BXTEXT("A"), BXTEXT("BC"), 0), 2);

    EXPECT_EQ(prefs.ReadInt(BXTEXT("Video"), BXTEXT("Width"), 800), 800);
    WriteIni("[Video]\nWidth=640\n");
    // The cache compares names exactly and finds nothing for "WIDTH", but the file lookup ignores
    // case and finds Width=640. The entry for "Width" stays at 800.
    EXPECT_EQ(prefs.ReadInt(BXTEXT("Video"), BXTEXT("WIDTH"), 1), 640);   // other case: read again
    EXPECT_EQ(prefs.ReadInt(BXTEXT("Video"), BXTEXT("Width"), 1), 800);
}

TEST_F(PrefsFileTest, LongTextsAreCutAndFailedWritesKeepTheCache)
{
    WriteIni("[T]\nLong=" + std::string(1200, 'x') + "\n");
    PrefsFile prefs(widePath.c_str(), true);
    // Of the 1200 characters 999 come back; a longer value is cut without an error.
    EXPECT_EQ(prefs.ReadString(BXTEXT("T"), BXTEXT("Long"), BXTEXT("")).size(), 999u);

    // The folder in this path does not exist, so the file cannot be created and writes fail.
    const BXString unwritable = Bx(dir.str() + "/missing-folder/Prefs.ini");
    PrefsFile broken(unwritable.c_str(), false);
    // The default is returned and also cached, although it could not be added to the file.
    EXPECT_EQ(broken.ReadInt(BXTEXT("S"), BXTEXT("K"), 9), 9);
    EXPECT_FALSE(broken.WriteInt(BXTEXT("S"), BXTEXT("K"), 10));
    // 9 shows that the failed write left the cache alone: 10 would mean it was stored too early,
    // and 0 that the entry was lost.
    EXPECT_EQ(broken.ReadInt(BXTEXT("S"), BXTEXT("K"), 0), 9);
    EXPECT_FALSE(prefs.WriteInt(nullptr, BXTEXT("K"), 1));
    // An empty key is answered with the default.
    EXPECT_EQ(prefs.ReadInt(BXTEXT("S"), BXTEXT(""), 4), 4);
}

TEST_F(PrefsFileTest, MalformedFileIsLoggedOnceAndStillReads)
{
    WriteIni("[Good]\nA=1\nthis line is junk\n[Broken\nB=2\n");
    // The capture starts before the settings object exists, so a message logged while it is
    // constructed is caught as well.
    LogCapture log;
    PrefsFile prefs(widePath.c_str(), true);
    EXPECT_EQ(prefs.ReadInt(BXTEXT("Good"), BXTEXT("A"), 0), 1);
    // Read-through goes back to the file, so this second read would repeat the message if it were
    // not limited to one.
    EXPECT_EQ(prefs.ReadInt(BXTEXT("Good"), BXTEXT("A"), 0), 1);
    const std::string text = log.Read();
    EXPECT_NE(text.find("Malformed line 3 in settings file"), std::string::npos) << text;
    EXPECT_EQ(text.find("Malformed", text.find("Malformed") + 1), std::string::npos) << text;
}

} // namespace
