// The Steamworks stand-in: the interfaces, the callback pump, the per-user store's place and
// the overlay's web page.
#include "platform/steam/SteamApi.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <mutex>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

#include "platform/steam/SteamStatsStore.h"
#include "platform/win32/Shell.h"

extern char** environ;

namespace bx::steam {
namespace {

constexpr uint64 kAppId = 216180;      // the game's application number, echoed in notifications
constexpr uint64 kIndividualAccount = 0x0110000100000000ull;

std::mutex g_logLock;
LogCallback g_log = nullptr;

void Log(const std::string& line)
{
    LogCallback cb;
    {
        std::lock_guard<std::mutex> lock(g_logLock);
        cb = g_log;
    }
    if (cb) cb(line.c_str());
    else fprintf(stderr, "Steam: %s\n", line.c_str());
}

struct Notification {
    int number;
    UserStatsReceived_t received;
    UserStatsStored_t stored;
};

// Everything the layer keeps, under one lock. Callbacks run without it.
struct State {
    std::mutex lock;
    bool initialized = false;
    bool loaded = false;         // the store holds the user's data
    bool received = false;       // the statistics were delivered to the game
    SteamStatsStore store;
    std::string path;
    std::deque<Notification> queue;
    std::vector<std::pair<CCallbackBase*, int>> callbacks;
    uint32 timeOverride = 0;
};

State& S()
{
    static State* state = new State();    // outlives every static destructor that may shut down
    return *state;
}

CSteamID CurrentUser() { return CSteamID(kIndividualAccount | static_cast<uint32_t>(getuid())); }

bool ValidKey(const char* name)
{
    return name && *name && strlen(name) <= SteamStatsStore::kMaxKeyLength;
}

std::string StorePath()
{
    char base[4096] = {};
    if (SHGetFolderPathA(nullptr, CSIDL_LOCAL_APPDATA | CSIDL_FLAG_CREATE, nullptr, 0, base) != 0 || !base[0])
        return std::string();
    std::string folder = std::string(base) + "/Velmora";
    mkdir(folder.c_str(), 0700);
    folder += "/Steam";
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return std::string();
    return folder + "/UserStats.bin";
}

// ---- URL handlers ---------------------------------------------------------------------------

std::mutex g_handlerLock;
std::condition_variable g_handlerDone;
int g_handlersRunning = 0;

bool IsWebAddress(const char* url)
{
    if (!url) return false;
    const size_t len = strlen(url);
    if (len > 2048) return false;
    for (size_t i = 0; i < len; ++i) {
        const unsigned char c = static_cast<unsigned char>(url[i]);
        if (c <= 0x20 || c == 0x7F) return false;
    }
    return strncasecmp(url, "https://", 8) == 0 || strncasecmp(url, "http://", 7) == 0;
}

// An address's query and fragment can carry tokens (an authorisation's state value): logs keep
// only the scheme, host and path.
std::string WithoutQuery(const std::string& url)
{
    return url.substr(0, url.find_first_of("?#"));
}

bool HasDesktop()
{
    const char* x = getenv("DISPLAY");
    const char* w = getenv("WAYLAND_DISPLAY");
    return (x && *x) || (w && *w);
}

void OpenWithDesktop(const std::string& url)
{
    // The address is one argument of the handler: no shell ever sees it.
    std::string program = "xdg-open";
    char* argv[] = {program.data(), const_cast<char*>(url.c_str()), nullptr};
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ);
    if (rc != 0) {
        Log("overlay web page " + WithoutQuery(url) + ": cannot start xdg-open: " + strerror(rc));
        return;
    }
    {
        std::lock_guard<std::mutex> lock(g_handlerLock);
        ++g_handlersRunning;
    }
    std::thread([pid] {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        std::lock_guard<std::mutex> lock(g_handlerLock);
        --g_handlersRunning;
        g_handlerDone.notify_all();
    }).detach();
}

// ---- interfaces -----------------------------------------------------------------------------

class User final : public ISteamUser {
public:
    CSteamID GetSteamID() override { return CurrentUser(); }
};

class UserStats final : public ISteamUserStats {
public:
    bool RequestCurrentStats() override
    {
        State& s = S();
        std::string error;
        std::string logLine;
        {
            std::lock_guard<std::mutex> lock(s.lock);
            if (!s.initialized) return false;
            EResult result = k_EResultOK;
            if (!s.loaded) {
                if (s.path.empty()) {
                    logLine = "no user data folder: achievements and statistics are kept for this run only";
                    s.store = SteamStatsStore();
                    s.loaded = true;
                } else {
                    switch (s.store.Load(s.path, &error)) {
                    case SteamStatsStore::LoadResult::Loaded:
                    case SteamStatsStore::LoadResult::Missing:
                        s.loaded = true;
                        break;
                    case SteamStatsStore::LoadResult::Damaged:
                        logLine = error + "; starting with empty statistics";
                        s.loaded = true;
                        break;
                    case SteamStatsStore::LoadResult::Failed:
                        logLine = error;
                        result = k_EResultFail;
                        break;
                    }
                }
            }
            Notification n{};
            n.number = UserStatsReceived_t::k_iCallback;
            n.received = UserStatsReceived_t{kAppId, result, CurrentUser()};
            s.queue.push_back(n);
        }
        // Logged without the lock: the log callback may call back into this layer.
        if (!logLine.empty()) Log(logLine);
        return true;
    }
    bool GetStat(const char* name, int32* value) override
    {
        State& s = S();
        std::lock_guard<std::mutex> lock(s.lock);
        if (!s.received || !ValidKey(name) || !value) return false;
        auto it = s.store.stats.find(name);
        *value = it == s.store.stats.end() ? 0 : it->second;
        return true;
    }
    bool SetStat(const char* name, int32 value) override
    {
        State& s = S();
        std::lock_guard<std::mutex> lock(s.lock);
        if (!s.received || !ValidKey(name)) return false;
        if (s.store.stats.size() >= SteamStatsStore::kMaxEntries && !s.store.stats.count(name)) return false;
        s.store.stats[name] = value;
        return true;
    }
    bool GetAchievement(const char* name, bool* achieved) override
    {
        uint32 time = 0;
        return GetAchievementAndUnlockTime(name, achieved, &time);
    }
    bool GetAchievementAndUnlockTime(const char* name, bool* achieved, uint32* unlockTime) override
    {
        State& s = S();
        std::lock_guard<std::mutex> lock(s.lock);
        if (!s.received || !ValidKey(name) || !achieved || !unlockTime) return false;
        auto it = s.store.achievements.find(name);
        *achieved = it != s.store.achievements.end() && it->second.achieved;
        *unlockTime = *achieved ? it->second.unlockTime : 0;
        return true;
    }
    bool SetAchievement(const char* name) override
    {
        State& s = S();
        const uint32 now = SteamUtils() ? SteamUtils()->GetServerRealTime() : 0;
        std::lock_guard<std::mutex> lock(s.lock);
        if (!s.received || !ValidKey(name)) return false;
        auto& a = s.store.achievements[name];
        if (!a.achieved) {
            if (s.store.achievements.size() > SteamStatsStore::kMaxEntries) {
                s.store.achievements.erase(name);
                return false;
            }
            a.achieved = true;
            a.unlockTime = now;
        }
        return true;
    }
    bool ClearAchievement(const char* name) override
    {
        State& s = S();
        std::lock_guard<std::mutex> lock(s.lock);
        if (!s.received || !ValidKey(name)) return false;
        s.store.achievements.erase(name);
        return true;
    }
    bool StoreStats() override
    {
        State& s = S();
        bool ok = true;
        std::string error;
        {
            std::lock_guard<std::mutex> lock(s.lock);
            if (!s.received) return false;
            if (!s.path.empty()) ok = s.store.Save(s.path, &error);
            Notification n{};
            n.number = UserStatsStored_t::k_iCallback;
            n.stored = UserStatsStored_t{kAppId, ok ? k_EResultOK : k_EResultFail};
            s.queue.push_back(n);
        }
        if (!ok) Log(error);
        return ok;
    }
};

class Utils final : public ISteamUtils {
public:
    uint32 GetServerRealTime() override
    {
        State& s = S();
        {
            std::lock_guard<std::mutex> lock(s.lock);
            if (s.timeOverride) return s.timeOverride;
        }
        return static_cast<uint32>(time(nullptr));
    }
};

class Friends final : public ISteamFriends {
public:
    void ActivateGameOverlayToWebPage(const char* url) override
    {
        if (!IsWebAddress(url)) {
            Log("overlay web page refused: not an http or https address");
            return;
        }
        if (!HasDesktop()) {
            Log("overlay web page (no desktop): " + WithoutQuery(url));
            return;
        }
        OpenWithDesktop(url);
    }
};

User g_user;
UserStats g_userStats;
Utils g_utils;
Friends g_friends;

bool Initialized()
{
    State& s = S();
    std::lock_guard<std::mutex> lock(s.lock);
    return s.initialized;
}

}  // namespace

void SetLogCallback(LogCallback callback)
{
    std::lock_guard<std::mutex> lock(g_logLock);
    g_log = callback;
}

const char* GetStatsFilePath()
{
    State& s = S();
    std::lock_guard<std::mutex> lock(s.lock);
    static std::string copy;
    copy = s.path.empty() ? StorePath() : s.path;
    return copy.c_str();
}

void SetServerTimeOverride(uint32 secondsSince1970)
{
    State& s = S();
    std::lock_guard<std::mutex> lock(s.lock);
    s.timeOverride = secondsSince1970;
}

bool WaitForUrlHandlers(uint32 timeoutMs)
{
    std::unique_lock<std::mutex> lock(g_handlerLock);
    return g_handlerDone.wait_for(lock, std::chrono::milliseconds(timeoutMs), [] { return g_handlersRunning == 0; });
}

}  // namespace bx::steam

using namespace bx::steam;

bool SteamAPI_Init()
{
    State& s = S();
    std::lock_guard<std::mutex> lock(s.lock);
    if (s.initialized) return true;
    s.path = StorePath();
    s.initialized = true;
    s.loaded = false;
    s.received = false;
    s.store = SteamStatsStore();
    s.queue.clear();
    return true;
}

void SteamAPI_Shutdown()
{
    State& s = S();
    std::lock_guard<std::mutex> lock(s.lock);
    s.initialized = false;
    s.loaded = false;
    s.received = false;
    s.store = SteamStatsStore();
    s.queue.clear();
}

void SteamAPI_RunCallbacks()
{
    State& s = S();
    std::deque<Notification> due;
    std::vector<std::pair<CCallbackBase*, int>> callbacks;
    {
        std::lock_guard<std::mutex> lock(s.lock);
        if (!s.initialized) return;
        due.swap(s.queue);
        for (const Notification& n : due)
            if (n.number == UserStatsReceived_t::k_iCallback && n.received.m_eResult == k_EResultOK) s.received = true;
        callbacks = s.callbacks;
    }
    for (Notification& n : due) {
        void* param = n.number == UserStatsReceived_t::k_iCallback ? static_cast<void*>(&n.received)
                                                                   : static_cast<void*>(&n.stored);
        for (auto& [cb, number] : callbacks)
            if (number == n.number) cb->Run(param);
    }
}

void SteamAPI_RegisterCallback(CCallbackBase* callback, int number)
{
    if (!callback) return;
    State& s = S();
    std::lock_guard<std::mutex> lock(s.lock);
    s.callbacks.emplace_back(callback, number);
}

void SteamAPI_UnregisterCallback(CCallbackBase* callback)
{
    State& s = S();
    std::lock_guard<std::mutex> lock(s.lock);
    s.callbacks.erase(std::remove_if(s.callbacks.begin(), s.callbacks.end(),
                                     [callback](const auto& e) { return e.first == callback; }),
                      s.callbacks.end());
}

void SteamAPI_WriteMiniDump(uint32, void*, uint32) {}

ISteamUser* SteamUser() { return Initialized() ? &g_user : nullptr; }
ISteamUserStats* SteamUserStats() { return Initialized() ? &g_userStats : nullptr; }
ISteamUtils* SteamUtils() { return Initialized() ? &g_utils : nullptr; }
ISteamFriends* SteamFriends() { return Initialized() ? &g_friends : nullptr; }
