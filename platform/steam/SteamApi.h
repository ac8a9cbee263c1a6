// The Steamworks calls the game makes, on a local stand-in: achievements and 32-bit statistics
// kept per user in a file under the user's data folder, the server clock (the system clock), the
// overlay's web page (the desktop's URL handler) and the callback pump.
#pragma once

#include <cstdint>

using uint32 = uint32_t;
using int32 = int32_t;
using uint64 = uint64_t;
using RTime32 = uint32_t;

enum EResult : int32_t {
    k_EResultOK = 1,
    k_EResultFail = 2,
    k_EResultInvalidParam = 8,
};

// A 64-bit account identifier.
class CSteamID {
public:
    CSteamID() = default;
    explicit CSteamID(uint64 id) : m_id(id) {}
    uint64 ConvertToUint64() const { return m_id; }
    bool IsValid() const { return m_id != 0; }
    bool operator==(const CSteamID& o) const { return m_id == o.m_id; }

private:
    uint64 m_id = 0;
};

// Notifications delivered by SteamAPI_RunCallbacks to the objects registered for their number.
struct UserStatsReceived_t {
    enum { k_iCallback = 1101 };
    uint64 m_nGameID;
    EResult m_eResult;
    CSteamID m_steamIDUser;
};
struct UserStatsStored_t {
    enum { k_iCallback = 1102 };
    uint64 m_nGameID;
    EResult m_eResult;
};

class CCallbackBase {
public:
    virtual ~CCallbackBase() = default;
    // param points at the notification record of the registered number.
    virtual void Run(void* param) = 0;
};

class ISteamUser {
public:
    virtual ~ISteamUser() = default;
    virtual CSteamID GetSteamID() = 0;
};

// Achievements and statistics exist for any key; a statistic never written reads 0. Nothing can
// be read or set until the statistics asked for with RequestCurrentStats have been received
// (the UserStatsReceived_t notification was delivered): until then every call answers false.
class ISteamUserStats {
public:
    virtual ~ISteamUserStats() = default;
    virtual bool RequestCurrentStats() = 0;
    virtual bool GetStat(const char* name, int32* value) = 0;
    virtual bool SetStat(const char* name, int32 value) = 0;
    virtual bool GetAchievement(const char* name, bool* achieved) = 0;
    virtual bool GetAchievementAndUnlockTime(const char* name, bool* achieved, uint32* unlockTime) = 0;
    virtual bool SetAchievement(const char* name) = 0;
    virtual bool ClearAchievement(const char* name) = 0;
    // Writes the statistics and achievements to the user's store (replacing the file whole);
    // false when they are not received yet or the file cannot be written.
    virtual bool StoreStats() = 0;
};

class ISteamUtils {
public:
    virtual ~ISteamUtils() = default;
    // Seconds since 1970 (UTC).
    virtual uint32 GetServerRealTime() = 0;
};

class ISteamFriends {
public:
    virtual ~ISteamFriends() = default;
    // Opens an http or https address with the desktop's URL handler when there is a desktop,
    // else logs it; other addresses are refused and logged.
    virtual void ActivateGameOverlayToWebPage(const char* url) = 0;
};

bool SteamAPI_Init();
void SteamAPI_Shutdown();
void SteamAPI_RunCallbacks();
void SteamAPI_RegisterCallback(CCallbackBase* callback, int number);
void SteamAPI_UnregisterCallback(CCallbackBase* callback);
// Linux has no minidump writer: crashes are reported by the fatal-signal handler of
// platform/dbghelp. This keeps the call the exception filter makes and does nothing.
void SteamAPI_WriteMiniDump(uint32 exceptionCode, void* exceptionInfo, uint32 buildId);

// Null before SteamAPI_Init and after SteamAPI_Shutdown.
ISteamUser* SteamUser();
ISteamUserStats* SteamUserStats();
ISteamUtils* SteamUtils();
ISteamFriends* SteamFriends();

namespace bx::steam {

// Where the layer's lines go (one line, no line break); without a callback, standard error.
using LogCallback = void (*)(const char* line);
void SetLogCallback(LogCallback callback);

// The store's file: the per-user data folder + "/Velmora/Steam/UserStats.bin".
const char* GetStatsFilePath();
// For tests: a fixed server time in place of the system clock (0 gives the clock back).
void SetServerTimeOverride(uint32 secondsSince1970);
// Waits (bounded) until every URL handler started by the overlay call has ended; true when none
// is left.
bool WaitForUrlHandlers(uint32 timeoutMs);

}  // namespace bx::steam
