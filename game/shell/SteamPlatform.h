// The game's one way to the Steam platform: achievements and statistics by number, the server's
// date, the overlay's web page, the build id of crash reports and the exception filter.
#pragma once

#include <cstdint>
#include <ctime>
#include <utility>
#include <vector>

#include "platform/dbghelp/DbgHelp.h"
#include "platform/steam/SteamApi.h"

// Threads: every operation runs on the main thread; the exception filter on the thread that
// faulted (it takes no lock).
//
// Achievements and statistics can only be changed once the user's statistics are known (the
// notification of the statistics request was delivered). Awards and additions made before then
// wait in order and are applied when the statistics arrive, so that an addition is always made
// to the stored value and never replaces it.
class SteamPlatform {
public:
    static constexpr uint32_t kAchievementCount = 23;
    static constexpr uint32_t kStatCount = 4;

    // The one object; the first call initialises Steam and asks for the user's statistics.
    static SteamPlatform* Instance();
    // Shuts Steam down when it was initialised (the program's static clean-up).
    static void Shutdown();

    bool IsOk() const { return m_ok; }
    uint64_t GetUserId() const;

    // Numbers 1..23: sets the achievement of that key and stores the statistics at once. Other
    // numbers do nothing.
    void AwardAchievement(uint32_t number);
    void AchievementApiName(uint32_t number) { AwardAchievement(number); }
    // Numbers 1..4: adds amount to the stored 32-bit statistic (held within the 32-bit range) and
    // stores the statistics; a statistic that reaches a milestone awards its achievement.
    void AddToStat(uint32_t number, int32_t amount);
    // Delivers Steam's notifications (the frame tick calls it; the operations above call it too).
    void RunCallbacks();
    // Awards and additions still waiting for the statistics.
    size_t GetPendingCount() const { return m_pendingAwards.size() + m_pendingStats.size(); }

    // The server's time in the local time zone.
    int32_t GetServerYear();
    int32_t GetServerMonth();     // 1..12
    int32_t GetServerDay();       // 1..31

    void OpenOverlayWebPage(const char* address);

    void SetBuildId(uint32_t id) { m_buildId = id; }
    uint32_t GetBuildId() const { return m_buildId; }

    // Keys of the tables ("BXT2012_Achievement_RepubVictory", "BXT2012_Stat_Wins"); null
    // outside them.
    static const char* GetAchievementKey(uint32_t number);
    static const char* GetStatKey(uint32_t number);

    // The unhandled-exception filter: the platform's dump step, then the crash reporter's
    // filter, whose answer it returns. It shows nothing: the crashed process may no longer be
    // able to; ShowCrashNotice says it at the next start.
    static LONG UnhandledExceptionFilter(EXCEPTION_POINTERS* pointers);
    // The box that tells the player an earlier run crashed and was reported; the start-up
    // calls it when the crash reporter found the report of an earlier run.
    static void ShowCrashNotice();

    SteamPlatform(const SteamPlatform&) = delete;
    SteamPlatform& operator=(const SteamPlatform&) = delete;

private:
    class StatsReceived : public CCallbackBase {
    public:
        explicit StatsReceived(SteamPlatform* owner) : m_owner(owner) {}
        void Run(void* param) override;

    private:
        SteamPlatform* m_owner;
    };

    SteamPlatform();
    ~SteamPlatform();
    void OnStatsReceived(const UserStatsReceived_t& result);
    void ApplyPending();
    void ApplyAward(uint32_t number);
    void ApplyStat(uint32_t number, int32_t amount);
    bool LocalTime(struct tm& out);

    bool m_ok = false;
    bool m_statsKnown = false;
    bool m_requestFailed = false;
    uint32_t m_buildId = 0;
    std::vector<uint32_t> m_pendingAwards;
    std::vector<std::pair<uint32_t, int32_t>> m_pendingStats;
    StatsReceived m_statsReceived{this};
};
