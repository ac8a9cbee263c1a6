// The Steam platform object: achievement and statistic numbers to Steam keys, statistics that
// wait until they are known, the server date, the overlay and the exception filter.
#include "game/shell/SteamPlatform.h"

#include <cstdlib>
#include <limits>

#include "engine/foundation/DebugLog.h"
#include "engine/foundation/VLCrashReporter.h"
#include "platform/win32/Debug.h"

namespace {

// Turns numbered achievements and statistics into Steam calls, and holds them back until the
// user's statistics have arrived. A change is queued first, RunCallbacks then lets Steam deliver
// its notifications, and ApplyPending writes the queue once m_statsKnown is set. When Steam did
// not start, changes are dropped, the user id is 0 and the date comes from the machine's clock.
// Keys are found by number less one, so the order of the entries in both key tables matters.
const char* const kAchievementKeys[SteamPlatform::kAchievementCount] = {
    "BXT2012_Achievement_RepubVictory",
    "BXT2012_Achievement_DemoVictory",
    "BXT2012_Achievement_CustomCandidateVictory",
    "BXT2012_Achievement_CustomCandidate",
    "BXT2012_Achievement_UpgradeBuildingToMax",
    "BXT2012_Achievement_400kInSingleFundraiser",
    "BXT2012_Achievement_AttackOpponent",
    "BXT2012_Achievement_100AttackAds",
    "BXT2012_Achievement_CleanSweep",
    "BXT2012_Achievement_WinButLosePopVote",
    "BXT2012_Achievement_TakeOpponentsHomeState",
    "BXT2012_Achievement_5Wins",
    "BXT2012_Achievement_10Wins",
    "BXT2012_Achievement_20Wins",
    "BXT2012_Achievement_ThaleWin",
    "BXT2012_Achievement_WhitlockWin",
    "BXT2012_Achievement_EliasCorwenWin",
    "BXT2012_Achievement_RandomGame",
    "BXT2012_Achievement_Nov2ndWin",
    "BXT2012_Achievement_GatherArmy",
    "BXT2012_Achievement_StartMPGame",
    "BXT2012_Achievement_Win1MPGame",
    "BXT2012_Achievement_Win5MPGame",
};

const char* const kStatKeys[SteamPlatform::kStatCount] = {
    "BXT2012_Stat_Wins",
    "BXT2012_Stat_Losses",
    "BXT2012_Stat_AttackAds",
    "BXT2012_Stat_Multiplayer_Wins",
};

// The achievements that no game event awards by number: they follow the statistics.
struct Milestone {
    uint32_t stat;
    int32_t threshold;
    uint32_t achievement;
};
// Each row holds a statistic's number, the total to reach and an achievement's number: {3, 100, 8}
// awards BXT2012_Achievement_100AttackAds once BXT2012_Stat_AttackAds reaches 100.
constexpr Milestone kMilestones[] = {
    {1, 5, 12}, {1, 10, 13}, {1, 20, 14}, {3, 100, 8}, {4, 1, 22}, {4, 5, 23},
};

const char kCrashNotice[] =
    "An error has caused BX2012 to stop working correctly. A report on this error has been logged for the developer.";

void LogSteamLine(const char* line) { DebugMessage("Steam: %s", line); }

SteamPlatform* g_instance = nullptr;

}  // namespace

void SteamPlatform::StatsReceived::Run(void* param)
{
    // The object is registered for UserStatsReceived_t's callback number alone, which is what
    // makes this cast valid.
    m_owner->OnStatsReceived(*static_cast<const UserStatsReceived_t*>(param));
}

SteamPlatform* SteamPlatform::Instance()
{
    if (!g_instance) {
        g_instance = new SteamPlatform();
        atexit(&SteamPlatform::Shutdown);
    }
    return g_instance;
}

SteamPlatform::SteamPlatform()
{
    // Set before SteamAPI_Init, so that what Steam logs during the start can reach the debug log.
    bx::steam::SetLogCallback(&LogSteamLine);
    m_ok = SteamAPI_Init() && SteamUserStats() && SteamFriends();
    if (!m_ok) return;
    SteamAPI_RegisterCallback(&m_statsReceived, UserStatsReceived_t::k_iCallback);
    SteamUserStats()->RequestCurrentStats();
}

SteamPlatform::~SteamPlatform() = default;

void SteamPlatform::Shutdown()
{
    if (!g_instance || !g_instance->m_ok) return;
    SteamAPI_UnregisterCallback(&g_instance->m_statsReceived);
    SteamAPI_Shutdown();
    // The object itself stays in g_instance. With m_ok cleared, later awards and additions return
    // at once, and so does a second Shutdown.
    g_instance->m_ok = false;
    g_instance->m_statsKnown = false;
}

uint64_t SteamPlatform::GetUserId() const
{
    ISteamUser* user = m_ok ? SteamUser() : nullptr;
    return user ? user->GetSteamID().ConvertToUint64() : 0;
}

const char* SteamPlatform::GetAchievementKey(uint32_t number)
{
    // Number 1 gives index 0 and number 23 index 22; 0 and 24 give null.
    return number >= 1 && number <= kAchievementCount ? kAchievementKeys[number - 1] : nullptr;
}

const char* SteamPlatform::GetStatKey(uint32_t number)
{
    return number >= 1 && number <= kStatCount ? kStatKeys[number - 1] : nullptr;
}

void SteamPlatform::RunCallbacks()
{
    if (!m_ok) return;
    SteamAPI_RunCallbacks();
    // Only a reported failure leads to a new request, so one that is still unanswered is not
    // repeated. The flag is cleared before asking, and a new failure sets it again for the next
    // call.
    if (!m_statsKnown && m_requestFailed && SteamUserStats()) {
        // Ask again: the store could not be read the last time.
        m_requestFailed = false;
        SteamUserStats()->RequestCurrentStats();
        SteamAPI_RunCallbacks();
    }
}

void SteamPlatform::OnStatsReceived(const UserStatsReceived_t& result)
{
    if (result.m_eResult != k_EResultOK) {
        m_requestFailed = true;
        DebugMessage("Steam: the user's statistics could not be read; %u changes wait",
                     static_cast<unsigned>(GetPendingCount()));
        return;
    }
    m_statsKnown = true;
    ApplyPending();
}

void SteamPlatform::AwardAchievement(uint32_t number)
{
    if (!m_ok || !GetAchievementKey(number)) return;
    // Queued before RunCallbacks: if the statistics arrive during that call, OnStatsReceived
    // already applies this award, and the ApplyPending below finds the queue empty.
    m_pendingAwards.push_back(number);
    RunCallbacks();
    if (m_statsKnown) ApplyPending();
}

void SteamPlatform::AddToStat(uint32_t number, int32_t amount)
{
    if (!m_ok || !GetStatKey(number)) return;
    m_pendingStats.emplace_back(number, amount);
    RunCallbacks();
    if (m_statsKnown) ApplyPending();
}

void SteamPlatform::ApplyPending()
{
    // With nothing queued, StoreStats is not called either.
    if (m_pendingAwards.empty() && m_pendingStats.empty()) return;
    std::vector<uint32_t> awards;
    std::vector<std::pair<uint32_t, int32_t>> stats;
    // The queues are moved into locals before Steam is called, so a change queued meanwhile lands
    // in the emptied members and does not disturb the loops. A change that Steam refuses is
    // logged, not queued again.
    awards.swap(m_pendingAwards);
    stats.swap(m_pendingStats);
    for (uint32_t number : awards) ApplyAward(number);
    for (const auto& [number, amount] : stats) ApplyStat(number, amount);
    // One store covers the whole batch, including the achievements that ApplyStat awarded for
    // milestones.
    if (ISteamUserStats* userStats = SteamUserStats()) userStats->StoreStats();
}

void SteamPlatform::ApplyAward(uint32_t number)
{
    ISteamUserStats* userStats = SteamUserStats();
    if (!userStats || !userStats->SetAchievement(GetAchievementKey(number)))
        DebugMessage("Steam: achievement %s could not be set", GetAchievementKey(number));
}

void SteamPlatform::ApplyStat(uint32_t number, int32_t amount)
{
    ISteamUserStats* userStats = SteamUserStats();
    const char* key = GetStatKey(number);
    int32 value = 0;
    if (!userStats || !userStats->GetStat(key, &value)) {
        // Writing amount here would replace the stored value: leave it unchanged.
        DebugMessage("Steam: statistic %s could not be read; not changed", key);
        return;
    }
    // Added in 64 bits, because 2147483647 + 1 does not fit int32_t; the sum 2147483648 is then
    // held at 2147483647.
    int64_t sum = static_cast<int64_t>(value) + amount;
    if (sum > std::numeric_limits<int32_t>::max()) sum = std::numeric_limits<int32_t>::max();
    if (sum < std::numeric_limits<int32_t>::min()) sum = std::numeric_limits<int32_t>::min();
    if (!userStats->SetStat(key, static_cast<int32>(sum))) {
        DebugMessage("Steam: statistic %s could not be set", key);
        return;
    }
    // Compares the new total, not the step: 4 wins plus 6 give 10, which awards achievements 12
    // and 13 but not 14. Rows passed earlier match again at each later addition.
    for (const Milestone& m : kMilestones)
        if (m.stat == number && sum >= m.threshold) ApplyAward(m.achievement);
}

bool SteamPlatform::LocalTime(struct tm& out)
{
    ISteamUtils* utils = m_ok ? SteamUtils() : nullptr;
    // Both clocks count seconds since 1970 in UTC; localtime_r then turns them into the local
    // date, which near midnight can differ from the UTC one.
    const time_t t = utils ? static_cast<time_t>(utils->GetServerRealTime()) : time(nullptr);
    return localtime_r(&t, &out) != nullptr;
}

int32_t SteamPlatform::GetServerYear()
{
    struct tm t{};
    // struct tm counts years from 1900, so 112 becomes 2012; a result of 0 means that the
    // conversion failed.
    return LocalTime(t) ? t.tm_year + 1900 : 0;
}

int32_t SteamPlatform::GetServerMonth()
{
    struct tm t{};
    // tm_mon counts from 0, so 10 becomes 11 for November, and 0 is left free to mean failure.
    return LocalTime(t) ? t.tm_mon + 1 : 0;
}

int32_t SteamPlatform::GetServerDay()
{
    struct tm t{};
    return LocalTime(t) ? t.tm_mday : 0;
}

void SteamPlatform::OpenOverlayWebPage(const char* address)
{
    ISteamFriends* friends = m_ok ? SteamFriends() : nullptr;
    if (friends && address) friends->ActivateGameOverlayToWebPage(address);
}

LONG SteamPlatform::UnhandledExceptionFilter(EXCEPTION_POINTERS* pointers)
{
    const uint32_t code = pointers && pointers->ExceptionRecord ? pointers->ExceptionRecord->ExceptionCode : 0;
    // Reads g_instance directly, since Instance() could create the object and start Steam inside
    // the crashed process.
    SteamAPI_WriteMiniDump(code, pointers, g_instance ? g_instance->m_buildId : 0);
    return VLCrashReporter::ExceptionFilter(pointers);
}

void SteamPlatform::ShowCrashNotice()
{
    MessageBoxA(nullptr, kCrashNotice, "MiniDump", MB_OK | MB_ICONINFORMATION);
}
