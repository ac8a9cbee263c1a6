// The Steam platform object: achievements and statistics by number, changes that wait until the
// user's statistics are known, the server date in local time, the exception filter and the
// crash notice.
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "game/shell/SteamPlatform.h"
#include "platform/steam/SteamStatsStore.h"
#include "platform/win32/Debug.h"

namespace fs = std::filesystem;
using bx::steam::SteamStatsStore;

namespace {

// Loads the store afresh from disk, so the checks see what was written and not what the platform
// object holds in memory. A failed load is reported with EXPECT, as ASSERT cannot be used in a
// function that returns a value, and the test goes on with the store as it is.
SteamStatsStore ReadStore()
{
    SteamStatsStore store;
    EXPECT_EQ(store.Load(bx::steam::GetStatsFilePath(), nullptr), SteamStatsStore::LoadResult::Loaded);
    return store;
}

// An achievement with no entry counts as not achieved, the same as an entry whose flag is off.
bool Achieved(const SteamStatsStore& store, uint32_t number)
{
    auto it = store.achievements.find(SteamPlatform::GetAchievementKey(number));
    return it != store.achievements.end() && it->second.achieved;
}

// A statistic that was never stored reads as 0. Pass 1 to 4 only: GetStatKey gives null for 5,
// which is no key to look up.
int32_t Stat(const SteamStatsStore& store, uint32_t number)
{
    auto it = store.stats.find(SteamPlatform::GetStatKey(number));
    return it == store.stats.end() ? 0 : it->second;
}

// The tests share one platform object and one store, so those that check stored contents start
// from here. Cleared achievements leave no entry, while each statistic stays as an entry of 0. A
// failed ASSERT leaves only this helper, not the calling test.
void ClearAll()
{
    for (uint32_t n = 1; n <= SteamPlatform::kAchievementCount; ++n)
        SteamUserStats()->ClearAchievement(SteamPlatform::GetAchievementKey(n));
    for (uint32_t n = 1; n <= SteamPlatform::kStatCount; ++n) SteamUserStats()->SetStat(SteamPlatform::GetStatKey(n), 0);
    ASSERT_TRUE(SteamUserStats()->StoreStats());
}

// Runs first: the platform object is created here, while the user's store cannot be read.
TEST(SteamPlatformStats, ChangesWaitForTheStatisticsAndAddToTheStoredValue)
{
    const std::string path = bx::steam::GetStatsFilePath();
    fs::remove_all(path);
    fs::create_directories(path);                 // unreadable as a store

    // The directory must already stand at the store's path when the object is first created, so no
    // earlier test may call Instance().
    SteamPlatform* platform = SteamPlatform::Instance();
    ASSERT_TRUE(platform->IsOk());
    EXPECT_EQ(SteamPlatform::Instance(), platform);
    platform->AddToStat(1, 1);
    platform->AwardAchievement(4);
    // The statistic change and the award count as one waiting change each.
    EXPECT_EQ(platform->GetPendingCount(), 2u);
    EXPECT_TRUE(fs::is_directory(path));          // nothing written over it

    // The store becomes readable, holding 4 wins: the waiting win makes 5, not 1.
    fs::remove_all(path);
    SteamStatsStore earlier;
    earlier.stats["BXT2012_Stat_Wins"] = 4;
    // The store has to be saved before RunCallbacks, which is where the waiting changes are
    // applied.
    ASSERT_TRUE(earlier.Save(path, nullptr));
    platform->RunCallbacks();
    EXPECT_EQ(platform->GetPendingCount(), 0u);
    const SteamStatsStore store = ReadStore();
    EXPECT_EQ(Stat(store, 1), 5);
    EXPECT_TRUE(Achieved(store, 4));
    // Nobody awarded number 12: it follows from the total, 4 stored + 1 waiting = 5. Number 13
    // stays off at that total.
    EXPECT_TRUE(Achieved(store, 12));            // five wins
    EXPECT_FALSE(Achieved(store, 13));
}

TEST(SteamPlatformStats, AchievementsByNumberAreStoredAtOnce)
{
    SteamPlatform* platform = SteamPlatform::Instance();
    ClearAll();
    // Valid numbers run from 1 to 23. The two neighbours and the largest value must be dropped,
    // neither stored nor left waiting.
    platform->AwardAchievement(0);
    platform->AwardAchievement(24);
    platform->AwardAchievement(0xFFFFFFFFu);
    EXPECT_TRUE(ReadStore().achievements.empty());
    EXPECT_EQ(platform->GetPendingCount(), 0u);

    EXPECT_STREQ(SteamPlatform::GetAchievementKey(1), "BXT2012_Achievement_RepubVictory");
    EXPECT_STREQ(SteamPlatform::GetAchievementKey(10), "BXT2012_Achievement_WinButLosePopVote");
    EXPECT_STREQ(SteamPlatform::GetAchievementKey(23), "BXT2012_Achievement_Win5MPGame");
    EXPECT_STREQ(SteamPlatform::GetStatKey(4), "BXT2012_Stat_Multiplayer_Wins");
    EXPECT_EQ(SteamPlatform::GetStatKey(5), nullptr);
    for (uint32_t n = 1; n <= SteamPlatform::kAchievementCount; ++n) {
        // This call is expected to award the achievement, whatever its name suggests: each pass
        // must add exactly one entry.
        platform->AchievementApiName(n);
        const SteamStatsStore store = ReadStore();          // on disk after every award
        EXPECT_EQ(store.achievements.size(), n);
        EXPECT_TRUE(Achieved(store, n)) << n;
    }
}

TEST(SteamPlatformStats, StatisticsAreRaisedWithinThirtyTwoBits)
{
    SteamPlatform* platform = SteamPlatform::Instance();
    ClearAll();
    // StoreStats is not called here, so the 100 read from disk below shows that AddToStat itself
    // writes the new total, 99 + 1.
    ASSERT_TRUE(SteamUserStats()->SetStat("BXT2012_Stat_AttackAds", 99));
    platform->AddToStat(3, 1);
    SteamStatsStore store = ReadStore();
    EXPECT_EQ(Stat(store, 3), 100);
    EXPECT_TRUE(Achieved(store, 8));             // a hundred attack ads

    platform->AddToStat(0, 1);
    platform->AddToStat(5, 1);
    // ClearAll left four entries, so a fifth would mean that number 0 or 5 had been stored.
    EXPECT_EQ(ReadStore().stats.size(), 4u);

    // Adding 5 would pass the top by 4, and the -5 below would pass the bottom by 4; both must
    // stop at the limit and not wrap.
    ASSERT_TRUE(SteamUserStats()->SetStat("BXT2012_Stat_Wins", INT32_MAX - 1));
    platform->AddToStat(1, 5);
    ASSERT_TRUE(SteamUserStats()->SetStat("BXT2012_Stat_Losses", INT32_MIN + 1));
    platform->AddToStat(2, -5);
    store = ReadStore();
    EXPECT_EQ(Stat(store, 1), INT32_MAX);
    EXPECT_EQ(Stat(store, 2), INT32_MIN);
    EXPECT_TRUE(Achieved(store, 14));            // twenty wins and more

    // Multiplayer wins: 1 and 5 are milestones.
    platform->AddToStat(4, 1);
    EXPECT_TRUE(Achieved(ReadStore(), 22));
    EXPECT_FALSE(Achieved(ReadStore(), 23));
    platform->AddToStat(4, 4);
    EXPECT_TRUE(Achieved(ReadStore(), 23));
}

TEST(SteamPlatformClock, TheServerDateInLocalTime)
{
    SteamPlatform* platform = SteamPlatform::Instance();
    struct Case {
        // POSIX form: the number is the hours to add to local time to reach UTC, so XST5 lies five
        // hours behind it.
        const char* tz;
        uint32_t utc;
        int32_t y, m, d;
    };
    const Case cases[] = {
        {"UTC0", 1352203200u, 2012, 11, 6},      // 2012-11-06 12:00 UTC
        {"UTC0", 1352159999u, 2012, 11, 5},      // 2012-11-05 23:59:59 UTC
        {"XST5", 1352170800u, 2012, 11, 5},      // 03:00 UTC on the 6th is 22:00 on the 5th at UTC-5
        {"XST5", 1352188800u, 2012, 11, 6},      // 08:00 UTC is 03:00 on the 6th
        {"UTC0", 1356998400u, 2013, 1, 1},
    };
    const char* old = getenv("TZ");
    // Copied because the setenv calls below may invalidate the pointer from getenv; afterwards old
    // only tells whether TZ was set.
    const std::string saved = old ? old : "";
    for (const Case& c : cases) {
        setenv("TZ", c.tz, 1);
        tzset();
        bx::steam::SetServerTimeOverride(c.utc);
        // EXPECT and not ASSERT, so that a mismatch still reaches the lines that restore the time
        // zone.
        EXPECT_EQ(platform->GetServerYear(), c.y) << c.utc;
        EXPECT_EQ(platform->GetServerMonth(), c.m) << c.utc;
        EXPECT_EQ(platform->GetServerDay(), c.d) << c.utc;
    }
    bx::steam::SetServerTimeOverride(0);
    // An unset TZ is not the same as an empty one, so it is removed again and not set to "".
    if (old) setenv("TZ", saved.c_str(), 1);
    else unsetenv("TZ");
    tzset();
}

struct Box {
    std::string text, caption;
    UINT type;
};
// Global because the handler is a plain function and has no other way to hand its records to the
// test.
std::vector<Box> g_boxes;
// Copies the strings, with null as empty, and answers as if OK had been pressed.
int CaptureBox(HWND, const char* text, const char* caption, UINT type)
{
    g_boxes.push_back({text ? text : "", caption ? caption : "", type});
    return IDOK;
}

TEST(SteamPlatformCrash, TheFilterShowsNothingAndTheNoticeComesAtTheNextStart)
{
    SetMessageBoxHandler(&CaptureBox);
    g_boxes.clear();
    SteamPlatform::Instance()->SetBuildId(15);
    EXPECT_EQ(SteamPlatform::Instance()->GetBuildId(), 15u);
    EXCEPTION_RECORD record{};
    record.ExceptionCode = EXCEPTION_ACCESS_VIOLATION;
    EXCEPTION_POINTERS pointers{&record, nullptr};
    EXPECT_EQ(SteamPlatform::UnhandledExceptionFilter(&pointers), 0);   // no reporter: go on
    EXPECT_EQ(SteamPlatform::UnhandledExceptionFilter(nullptr), 0);
    EXPECT_TRUE(g_boxes.empty());

    SteamPlatform::ShowCrashNotice();
    // ASSERT, since the checks below index the first box.
    ASSERT_EQ(g_boxes.size(), 1u);
    EXPECT_EQ(g_boxes[0].caption, "MiniDump");
    EXPECT_EQ(g_boxes[0].text,
              "An error has caused BX2012 to stop working correctly. A report on this error has been logged for the "
              "developer.");
    // The mask keeps only the icon bits of the type, so the button choice is not checked.
    EXPECT_EQ(g_boxes[0].type & 0xF0u, static_cast<UINT>(MB_ICONINFORMATION));
    SetMessageBoxHandler(nullptr);
}

TEST(SteamPlatformMisc, UserIdAndOverlay)
{
    SteamPlatform* platform = SteamPlatform::Instance();
    EXPECT_NE(platform->GetUserId(), 0u);
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    // A null address must simply be tolerated; nothing is checked but that the call returns.
    platform->OpenOverlayWebPage(nullptr);
    platform->OpenOverlayWebPage("https://example.org/");      // no desktop: logged
    EXPECT_TRUE(bx::steam::WaitForUrlHandlers(1000));
}

}  // namespace
