// The directory cleaner on temporary folders with file times the tests set: ages, masks, names,
// one file per step, and never a deletion outside its folders.
#include "client/core/CDirectoryCleanerThread.h"

#include "engine/foundation/StringUtils.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <string>
#include <thread>
#include <utime.h>

namespace fs = std::filesystem;

namespace {

// Sets the last write to noon, the given number of local calendar days ago.
void SetDaysOld(const fs::path& path, int days)
{
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    local.tm_mday -= days;
    local.tm_hour = 12;
    local.tm_min = 0;
    local.tm_sec = 0;
    local.tm_isdst = -1;
    const std::time_t when = std::mktime(&local);
    utimbuf times{when, when};
    ASSERT_EQ(::utime(path.c_str(), &times), 0) << path;
}

fs::path WriteAged(const bxtest::TempDir& dir, const std::string& name, int days)
{
    const fs::path path = dir.write(name, "<dump/>");
    SetDaysOld(path, days);
    return path;
}

void AddPair(CDirectoryCleanerThread& cleaner, const std::string& folder, const std::string& mask)
{
    cleaner.AddFolderAndMask(ToUtf16(folder.c_str()).c_str(), ToUtf16(mask.c_str()).c_str());
}

// Runs the cleaner on its own thread until it ends by itself.
void RunToEnd(CDirectoryCleanerThread& cleaner)
{
    ASSERT_TRUE(cleaner.Resume());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (cleaner.IsRunning(0)) {
        ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the cleaner did not end";
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

TEST(DirectoryCleaner, KeepsTodayAndYesterdayAndDeletesOlderMatchingFiles)
{
    bxtest::TempDir dir;
    const fs::path today = WriteAged(dir, "today.xml", 0);
    const fs::path yesterday = WriteAged(dir, "yesterday.xml", 1);
    const fs::path old = WriteAged(dir, "old.xml", 3);
    const fs::path nested = WriteAged(dir, "sub/deeper/nested.xml", 5);
    const fs::path otherType = WriteAged(dir, "old.txt", 30);
    const fs::path hidden = WriteAged(dir, ".hidden.xml", 30);

    CDirectoryCleanerThread cleaner;
    EXPECT_EQ(cleaner.GetMaximumAge(), 1u);
    AddPair(cleaner, dir.str(), "*.xml");
    RunToEnd(cleaner);

    EXPECT_TRUE(cleaner.IsListed());
    EXPECT_EQ(cleaner.getExitCode(), 0u);
    EXPECT_TRUE(fs::exists(today));
    EXPECT_TRUE(fs::exists(yesterday));
    EXPECT_FALSE(fs::exists(old));
    EXPECT_FALSE(fs::exists(nested));      // subfolders are searched too
    EXPECT_TRUE(fs::exists(otherType));    // outside the mask
    EXPECT_TRUE(fs::exists(hidden));       // names beginning with "." are skipped
}

TEST(DirectoryCleaner, MaximumAgeZeroDeletesEveryMatchingFileOnePerStep)
{
    bxtest::TempDir dir;
    const fs::path files[] = {WriteAged(dir, "a.xml", 0), WriteAged(dir, "b.xml", 0), WriteAged(dir, "c.xml", 9)};
    const fs::path noDot = WriteAged(dir, "README", 9);

    CDirectoryCleanerThread cleaner;   // never resumed: the test takes the steps itself
    cleaner.SetMaximumAge(0);
    AddPair(cleaner, dir.str(), "*");

    auto remaining = [&] {
        int n = 0;
        for (const fs::path& f : files) n += fs::exists(f) ? 1 : 0;
        return n;
    };
    // The first step lists and considers the first file; each step deletes at most one.
    int steps = 0;
    int before = remaining();
    while (cleaner.DoWork(0) != 0) {
        ++steps;
        const int now = remaining();
        EXPECT_LE(before - now, 1) << "step " << steps;
        before = now;
    }
    EXPECT_EQ(cleaner.GetFileCount(), 4u);
    EXPECT_EQ(steps, 4);
    EXPECT_EQ(remaining(), 0);
    EXPECT_TRUE(fs::exists(noDot));   // a name without "." is not a dump
}

TEST(DirectoryCleaner, WithoutPairsOrMatchesItEndsAfterTheListingPass)
{
    bxtest::TempDir dir;
    const fs::path kept = WriteAged(dir, "old.xml", 10);
    struct Case {
        const char* name;
        std::string folder, mask;
    };
    const Case cases[] = {
        {"no pair at all", "", ""},
        {"empty folder", "", "*.xml"},
        {"empty mask", dir.str(), ""},
        {"mask matching nothing", dir.str(), "*.dmp"},
        {"missing folder", (dir / "missing").string(), "*.xml"},
    };
    for (const Case& c : cases) {
        CDirectoryCleanerThread cleaner;
        if (!c.folder.empty() || !c.mask.empty()) AddPair(cleaner, c.folder, c.mask);
        EXPECT_EQ(cleaner.DoWork(0), 0) << c.name;
        EXPECT_TRUE(cleaner.IsListed()) << c.name;
        EXPECT_EQ(cleaner.GetFileCount(), 0u) << c.name;
    }
    EXPECT_TRUE(fs::exists(kept));
}

TEST(DirectoryCleaner, SameNameInTwoSubfoldersIsOneEntry)
{
    bxtest::TempDir dir;
    const fs::path first = WriteAged(dir, "a/dump.xml", 5);
    const fs::path second = WriteAged(dir, "b/DUMP.xml", 5);
    CDirectoryCleanerThread cleaner;
    AddPair(cleaner, dir.str(), "*.xml");
    RunToEnd(cleaner);
    EXPECT_EQ(cleaner.GetFileCount(), 1u);
    EXPECT_EQ(static_cast<int>(fs::exists(first)) + static_cast<int>(fs::exists(second)), 1);
}

TEST(DirectoryCleaner, NeverFollowsLinksOutOfItsFolder)
{
    bxtest::TempDir outside;
    const fs::path victim = WriteAged(outside, "victim.xml", 30);
    const fs::path target = WriteAged(outside, "target.xml", 30);
    bxtest::TempDir dir;
    const fs::path own = WriteAged(dir, "own.xml", 30);
    fs::create_symlink(outside.path(), dir / "escape");            // a folder link leading out
    fs::create_symlink(target, dir / "link.xml");                   // a file link leading out
    fs::create_symlink(outside / "gone.xml", dir / "dangling.xml"); // a link to nothing
    fs::create_symlink(fs::path(".."), dir / "up");                 // a link to the parent

    CDirectoryCleanerThread cleaner;
    cleaner.SetMaximumAge(0);
    AddPair(cleaner, dir.str(), "*.xml");
    RunToEnd(cleaner);

    EXPECT_FALSE(fs::exists(own));
    EXPECT_TRUE(fs::exists(victim));
    EXPECT_TRUE(fs::exists(target));
    EXPECT_TRUE(fs::is_symlink(dir / "link.xml"));   // links are left alone
    EXPECT_TRUE(fs::is_symlink(dir / "dangling.xml"));
}

TEST(DirectoryCleaner, FolderSwappedForALinkAfterTheListingIsNotFollowed)
{
    bxtest::TempDir outside;
    const fs::path victim = WriteAged(outside, "victim.xml", 30);
    bxtest::TempDir dir;
    const fs::path first = WriteAged(dir, "a.xml", 30);
    WriteAged(dir, "sub/victim.xml", 30);

    CDirectoryCleanerThread cleaner;   // the test takes the steps itself
    cleaner.SetMaximumAge(0);
    AddPair(cleaner, dir.str(), "*.xml");
    ASSERT_EQ(cleaner.DoWork(0), 1);   // lists both, deletes the first
    ASSERT_EQ(cleaner.GetFileCount(), 2u);
    EXPECT_FALSE(fs::exists(first));

    fs::rename(dir / "sub", dir / "moved");
    fs::create_symlink(outside.path(), dir / "sub");
    EXPECT_EQ(cleaner.DoWork(0), 1);
    EXPECT_EQ(cleaner.DoWork(0), 0);
    EXPECT_TRUE(fs::exists(victim));
    EXPECT_TRUE(fs::exists(dir / "moved" / "victim.xml"));
}

TEST(DirectoryCleaner, DeletedWhileRunningStopsCleanly)
{
    bxtest::TempDir dir;
    for (int i = 0; i < 200; ++i) WriteAged(dir, "f" + std::to_string(i) + ".xml", 0);
    auto* cleaner = new CDirectoryCleanerThread();
    AddPair(*cleaner, dir.str(), "*.xml");
    ASSERT_TRUE(cleaner->Resume());
    delete cleaner;   // the owner's replacement at the next start: stop, wait, delete
    EXPECT_TRUE(fs::exists(dir / "f0.xml"));   // today's files stay
}

}  // namespace
