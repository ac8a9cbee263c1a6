// The Steamworks stand-in: achievements and 32-bit statistics that survive a restart and a
// damaged file, only after the statistics were received; the clock; the overlay's web page.
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/steam/SteamApi.h"
#include "platform/steam/SteamStatsStore.h"
#include "tests/support/TempDir.h"

namespace fs = std::filesystem;
using bx::steam::SteamStatsStore;

namespace {

std::vector<std::string> g_log;
void Capture(const char* line) { g_log.emplace_back(line); }

class Received : public CCallbackBase {
public:
    void Run(void* param) override { results.push_back(static_cast<UserStatsReceived_t*>(param)->m_eResult); }
    std::vector<EResult> results;
};

// One run of the game: Steam up and the statistics received.
class SteamRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_log.clear();
        bx::steam::SetLogCallback(&Capture);
        path = bx::steam::GetStatsFilePath();
        ASSERT_FALSE(path.empty());
        fs::remove(path);
        fs::remove(path + ".damaged");
    }
    void TearDown() override
    {
        SteamAPI_UnregisterCallback(&received);
        SteamAPI_Shutdown();
        bx::steam::SetLogCallback(nullptr);
        if (fs::is_directory(path)) fs::remove_all(path);
    }
    // Starts a run and delivers the statistics; the result the notification carried.
    EResult Start()
    {
        EXPECT_TRUE(SteamAPI_Init());
        SteamAPI_RegisterCallback(&received, UserStatsReceived_t::k_iCallback);
        received.results.clear();
        EXPECT_TRUE(SteamUserStats()->RequestCurrentStats());
        SteamAPI_RunCallbacks();
        EXPECT_EQ(received.results.size(), 1u);
        return received.results.empty() ? k_EResultFail : received.results.back();
    }
    void Restart()
    {
        SteamAPI_UnregisterCallback(&received);
        SteamAPI_Shutdown();
    }

    std::string path;
    Received received;
};

TEST_F(SteamRun, NothingIsReadOrSetBeforeTheStatisticsArrive)
{
    EXPECT_EQ(SteamUserStats(), nullptr);
    ASSERT_TRUE(SteamAPI_Init());
    ISteamUserStats* stats = SteamUserStats();
    int32 v = 7;
    EXPECT_FALSE(stats->GetStat("BXT2012_Stat_Wins", &v));
    EXPECT_FALSE(stats->SetAchievement("A"));
    EXPECT_FALSE(stats->StoreStats());
    ASSERT_TRUE(stats->RequestCurrentStats());
    EXPECT_FALSE(stats->SetStat("BXT2012_Stat_Wins", 3));      // asked for, not delivered yet
    SteamAPI_RunCallbacks();
    EXPECT_TRUE(stats->GetStat("BXT2012_Stat_Wins", &v));
    EXPECT_EQ(v, 0);                                           // never written: 0
    EXPECT_FALSE(fs::exists(path));                            // nothing written until stored
    EXPECT_FALSE(stats->GetStat("", &v));
    EXPECT_FALSE(stats->SetStat(std::string(200, 'k').c_str(), 1));
}

TEST_F(SteamRun, AchievementsAndStatisticsSurviveARestart)
{
    ASSERT_EQ(Start(), k_EResultOK);
    bx::steam::SetServerTimeOverride(1352200000u);
    ISteamUserStats* stats = SteamUserStats();
    ASSERT_TRUE(stats->SetAchievement("BXT2012_Achievement_CleanSweep"));
    ASSERT_TRUE(stats->SetStat("BXT2012_Stat_Wins", INT32_MAX));
    ASSERT_TRUE(stats->SetStat("BXT2012_Stat_Losses", INT32_MIN));
    ASSERT_TRUE(stats->SetStat("BXT2012_Stat_AttackAds", -5));
    ASSERT_TRUE(stats->StoreStats());
    bx::steam::SetServerTimeOverride(0);
    // Replaced through a temporary file: none is left beside the store.
    size_t files = 0;
    for (const auto& e : fs::directory_iterator(fs::path(path).parent_path())) files += e.is_regular_file();
    EXPECT_EQ(files, 1u);
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::others_read, fs::perms::none);

    Restart();
    ASSERT_EQ(Start(), k_EResultOK);
    stats = SteamUserStats();
    bool achieved = false;
    uint32 when = 0;
    ASSERT_TRUE(stats->GetAchievementAndUnlockTime("BXT2012_Achievement_CleanSweep", &achieved, &when));
    EXPECT_TRUE(achieved);
    EXPECT_EQ(when, 1352200000u);
    ASSERT_TRUE(stats->GetAchievement("BXT2012_Achievement_RepubVictory", &achieved));
    EXPECT_FALSE(achieved);
    int32 v = 0;
    ASSERT_TRUE(stats->GetStat("BXT2012_Stat_Wins", &v));
    EXPECT_EQ(v, INT32_MAX);
    ASSERT_TRUE(stats->GetStat("BXT2012_Stat_Losses", &v));
    EXPECT_EQ(v, INT32_MIN);
    ASSERT_TRUE(stats->GetStat("BXT2012_Stat_AttackAds", &v));
    EXPECT_EQ(v, -5);
    // A second award keeps the first unlock time.
    ASSERT_TRUE(stats->SetAchievement("BXT2012_Achievement_CleanSweep"));
    ASSERT_TRUE(stats->GetAchievementAndUnlockTime("BXT2012_Achievement_CleanSweep", &achieved, &when));
    EXPECT_EQ(when, 1352200000u);
    ASSERT_TRUE(stats->ClearAchievement("BXT2012_Achievement_CleanSweep"));
    ASSERT_TRUE(stats->GetAchievement("BXT2012_Achievement_CleanSweep", &achieved));
    EXPECT_FALSE(achieved);
}

TEST_F(SteamRun, ADamagedStoreIsKeptAsideAndTheRunStartsEmpty)
{
    ASSERT_EQ(Start(), k_EResultOK);
    ASSERT_TRUE(SteamUserStats()->SetStat("BXT2012_Stat_Wins", 12));
    ASSERT_TRUE(SteamUserStats()->StoreStats());
    Restart();

    // One flipped byte in the middle of a good file.
    std::string bytes = bxtest::readFile(path);
    ASSERT_GT(bytes.size(), 20u);
    bytes[bytes.size() / 2] ^= 0x40;
    { std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes; }

    ASSERT_EQ(Start(), k_EResultOK);
    int32 v = -1;
    ASSERT_TRUE(SteamUserStats()->GetStat("BXT2012_Stat_Wins", &v));
    EXPECT_EQ(v, 0);
    EXPECT_EQ(bxtest::readFile(path + ".damaged"), bytes);     // the damaged bytes are kept
    ASSERT_FALSE(g_log.empty());
    EXPECT_NE(g_log.back().find("damaged"), std::string::npos);
    ASSERT_TRUE(SteamUserStats()->SetStat("BXT2012_Stat_Wins", 1));
    ASSERT_TRUE(SteamUserStats()->StoreStats());
    Restart();
    ASSERT_EQ(Start(), k_EResultOK);
    ASSERT_TRUE(SteamUserStats()->GetStat("BXT2012_Stat_Wins", &v));
    EXPECT_EQ(v, 1);
}

TEST_F(SteamRun, AStoreThatCannotBeReadFailsTheRequestAndIsNeverOverwritten)
{
    fs::create_directories(path);       // a folder where the file belongs: read fails
    ASSERT_EQ(Start(), k_EResultFail);
    int32 v = 0;
    EXPECT_FALSE(SteamUserStats()->GetStat("BXT2012_Stat_Wins", &v));
    EXPECT_FALSE(SteamUserStats()->StoreStats());
    EXPECT_TRUE(fs::is_directory(path));
    EXPECT_FALSE(fs::exists(path + ".damaged"));
}

TEST(SteamStatsStoreFile, OnlyAWholeRecordIsRead)
{
    SteamStatsStore store;
    store.stats["BXT2012_Stat_Wins"] = 99;
    store.achievements["BXT2012_Achievement_5Wins"] = {true, 7};
    const std::vector<uint8_t> good = store.Serialize();

    auto withCrc = [](std::vector<uint8_t> b) {
        b.resize(b.size() - 4);
        const uint32_t crc = bx::steam::Crc32(b.data(), b.size());
        for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(crc >> (8 * i)));
        return b;
    };
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    std::vector<Case> cases;
    cases.push_back({"empty", {}});
    cases.push_back({"truncated", std::vector<uint8_t>(good.begin(), good.end() - 1)});
    std::vector<uint8_t> longer = good;
    longer.insert(longer.end() - 4, 0);
    cases.push_back({"trailing byte, checksum fixed", withCrc(longer)});
    std::vector<uint8_t> hugeCount = good;
    hugeCount[12] = 0xFF;
    hugeCount[13] = 0xFF;
    cases.push_back({"achievement count beyond the bytes", withCrc(hugeCount)});
    std::vector<uint8_t> badFlag = good;
    badFlag[16 + 2 + strlen("BXT2012_Achievement_5Wins")] = 2;
    cases.push_back({"achievement flag 2", withCrc(badFlag)});
    std::vector<uint8_t> version = good;
    version[8] = 2;
    cases.push_back({"unknown version", withCrc(version)});

    for (const Case& c : cases) {
        SteamStatsStore s;
        s.stats["kept"] = 1;
        EXPECT_FALSE(s.Parse(c.bytes.data(), c.bytes.size())) << c.what;
        EXPECT_EQ(s.stats.count("kept"), 1u) << c.what;      // a refused record changes nothing
    }
    SteamStatsStore back;
    ASSERT_TRUE(back.Parse(good.data(), good.size()));
    EXPECT_EQ(back.stats.at("BXT2012_Stat_Wins"), 99);
    EXPECT_EQ(back.achievements.at("BXT2012_Achievement_5Wins").unlockTime, 7u);
}

TEST(SteamStatsStoreFile, AFailedWriteLeavesTheOldFile)
{
    bxtest::TempDir dir;
    SteamStatsStore store;
    std::string error;
    EXPECT_FALSE(store.Save((dir / "missing" / "UserStats.bin").string(), &error));
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(fs::is_empty(dir.path()));
}

TEST(SteamClock, ServerTimeIsTheSystemClockOrTheOverride)
{
    ASSERT_TRUE(SteamAPI_Init());
    const uint32 before = static_cast<uint32>(time(nullptr));
    const uint32 now = SteamUtils()->GetServerRealTime();
    EXPECT_GE(now, before);
    EXPECT_LE(now, before + 5);
    bx::steam::SetServerTimeOverride(1352160000u);
    EXPECT_EQ(SteamUtils()->GetServerRealTime(), 1352160000u);
    bx::steam::SetServerTimeOverride(0);
    EXPECT_NE(SteamUser()->GetSteamID().ConvertToUint64() >> 32, 0u);
    EXPECT_EQ(SteamUser()->GetSteamID(), SteamUser()->GetSteamID());
    SteamAPI_WriteMiniDump(0xC0000005u, nullptr, 15);          // keeps the call; writes nothing
    SteamAPI_Shutdown();
    EXPECT_EQ(SteamUtils(), nullptr);
}

TEST(SteamOverlay, WebPagesOpenWithTheDesktopHandlerOrAreLogged)
{
    bxtest::TempDir dir;
    const fs::path out = dir / "opened.txt";
    const fs::path handler = dir.write("bin/xdg-open", "#!/bin/sh\nprintf '%s|' \"$#\" \"$@\" > \"" + out.string() + "\"\n");
    fs::permissions(handler, fs::perms::owner_all);
    const std::string oldPath = getenv("PATH") ? getenv("PATH") : "";
    setenv("PATH", ((dir / "bin").string() + ":" + oldPath).c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");

    g_log.clear();
    bx::steam::SetLogCallback(&Capture);
    ASSERT_TRUE(SteamAPI_Init());
    unsetenv("DISPLAY");
    SteamFriends()->ActivateGameOverlayToWebPage("https://example.org/news?a=1&b=2");
    ASSERT_EQ(g_log.size(), 1u);
    EXPECT_NE(g_log[0].find("no desktop"), std::string::npos);
    EXPECT_NE(g_log[0].find("https://example.org/news"), std::string::npos);
    EXPECT_EQ(g_log[0].find("a=1"), std::string::npos) << "a query can carry a token";

    setenv("DISPLAY", ":99", 1);
    for (const char* bad : {"file:///etc/passwd", "javascript:alert(1)", "https://a b", "-https://x", ""}) {
        SteamFriends()->ActivateGameOverlayToWebPage(bad);
        EXPECT_NE(g_log.back().find("refused"), std::string::npos) << bad;
    }
    EXPECT_TRUE(bx::steam::WaitForUrlHandlers(10000));
    EXPECT_FALSE(fs::exists(out));

    SteamFriends()->ActivateGameOverlayToWebPage("https://example.org/$(id);`id`&x=1");
    EXPECT_TRUE(bx::steam::WaitForUrlHandlers(10000));
    EXPECT_EQ(bxtest::readFile(out), "1|https://example.org/$(id);`id`&x=1|");   // one argument, no shell

    unsetenv("DISPLAY");
    setenv("PATH", oldPath.c_str(), 1);
    SteamAPI_Shutdown();
    bx::steam::SetLogCallback(nullptr);
}

}  // namespace
