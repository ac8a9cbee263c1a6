// The bridge's reactor thread: lists the lobby while the player is neither hosting nor joined,
// and pushes the hosted game, while the game controller is online. Also the bridge's one object.
#include <atomic>
#include <chrono>
#include <memory>

#include "engine/foundation/CThread.h"
#include "engine/foundation/DebugLog.h"
#include "game/online/CBXTidewellReactor.h"
#include "platform/win32/Threads.h"

namespace {

constexpr uint32_t kTickMs = 20;    // at most 50 passes a second act
constexpr DWORD kPassSleepMs = 30;

std::mutex g_clockLock;
std::function<uint64_t()> g_clock;

// The replacement clock runs while g_clockLock is held, so it must not call SetClock, which takes
// the same non-recursive lock. An empty function brings back the steady clock.
uint64_t Now()
{
    std::lock_guard<std::mutex> hold(g_clockLock);
    if (g_clock) return g_clock();
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                     std::chrono::steady_clock::now().time_since_epoch())
                                     .count());
}

std::atomic<CTidewellReactor*> g_reactor{nullptr};
// The thread object outlives a thread that did not stop in time (it is then reclaimed at exit).
CThread* g_thread = nullptr;

} // namespace

void CTidewellReactor::SetClock(std::function<uint64_t()> clock)
{
    std::lock_guard<std::mutex> hold(g_clockLock);
    g_clock = std::move(clock);
}

// Each pass checks stop, then pause, then does at most one piece of work: updating the hosted game
// or listing the lobby. The data pointer must be the CThread that runs this procedure.
unsigned ReactorThreadProc(void* data)
{
    auto* thread = static_cast<CThread*>(data);
    uint64_t last = Now();
    uint64_t lastTick = last;
    for (;;) {
        if (thread->isStopEventSignaled(0)) break;
        if (thread->isPauseEventSignaled(0)) {
            thread->SetIsReadyToPause(1);
            // Restarting the time base keeps the length of a pause out of the next elapsed value;
            // the offline branch below does the same.
            last = lastTick = Now();
            continue;
        }
        CTidewellReactor* reactor = g_reactor.load();
        if (reactor && reactor->IsOnlineFlagSet()) {
            const uint64_t now = Now();
            // A pass that comes too early leaves the time base alone, so its time is not lost:
            // after 12 ms nothing happens, and if the next pass comes 30 ms later it reports 42.
            if (now - lastTick >= kTickMs) {
                lastTick = now;
                const auto elapsed = static_cast<uint32_t>(now - last);
                last = now;
                bool hosting = false, started = false, joined = false;
                {
                    // The flags are copied under the lock and the lock is released before the
                    // calls below, so this loop does not hold it during a host update or a lobby
                    // listing.
                    std::lock_guard<std::recursive_mutex> hold(reactor->m_lock);
                    hosting = reactor->m_hosting;
                    started = reactor->m_started;
                    joined = reactor->m_joined;
                }
                if (hosting && reactor->IsHost()) {
                    // Only a game that had not started when the flags were copied is made again; a
                    // failed update of a started game leaves it as it is.
                    if (!reactor->HostUpdate(elapsed) && !started) {
                        TimeStampedLogLine("Hosted game update failed; creating the game again");
                        {
                            std::lock_guard<std::recursive_mutex> hold(reactor->m_lock);
                            reactor->m_hosting = reactor->m_started = false;
                        }
                        reactor->CreateGame();
                    }
                } else if (!reactor->IsHost() && !joined && reactor->LobbyRefreshDue(elapsed)) {
                    _QPL_GameDataExA* list = nullptr;
                    const int32_t count = reactor->ListGames(&list);
                    // A negative count is passed on as an empty list.
                    reactor->OnGameListReceived(list, count > 0 ? static_cast<uint32_t>(count) : 0);
                }
            }
        } else {
            last = lastTick = Now();
        }
        Sleep(kPassSleepMs);
    }
    return 0;
}

CTidewellReactor* GetTidewellReactor()
{
    if (CTidewellReactor* reactor = g_reactor.load()) return reactor;
    auto* reactor = new CBXTidewellReactor();
    g_reactor.store(reactor);
    // Created paused: the lobby window or a created game starts it.
    g_thread = new CThread(ReactorThreadProc, nullptr, 0, 1);
    g_thread->SetName("TidewellReactor");
    return reactor;
}

CTidewellReactor* FindTidewellReactor() { return g_reactor.load(); }

void DestroyTidewellReactor()
{
    if (g_thread) {
        // A suspended thread can't reach the stop check at the top of its loop, so it has to run
        // again before Stop.
        if (g_thread->IsSuspended()) g_thread->Resume();
        if (g_thread->Stop(1)) {
            delete g_thread;
        } else {
            TimeStampedLogLine("The reactor thread did not stop in time; it is left to the process's end");
        }
        g_thread = nullptr;
    }
    // Null is swapped in before the destructor runs, so FindTidewellReactor no longer returns the
    // object; with no reactor, deleting null does nothing.
    delete g_reactor.exchange(nullptr);
}

// Returns 1 whenever the thread is running afterwards, even if it already was. PauseReactorThread
// differs: it returns 1 only when this very call paused it.
int32_t ResumeReactorThread()
{
    if (!g_thread) return 0;
    if (g_thread->IsSuspended()) g_thread->Resume();
    return g_thread->IsSuspended() ? 0 : 1;
}

int32_t PauseReactorThread()
{
    if (!g_thread || g_thread->IsSuspended()) return 0;
    return g_thread->Pause() ? 1 : 0;
}
