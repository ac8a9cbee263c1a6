// The session threads: token refresh, keep-alive, the quick-start and tournament pollers and
// the avatar download, with their starters.
#include "client/core/QPL_CLIENT.h"

#include "client/core/HighResTimer.h"
#include "engine/foundation/CThread.h"
#include "engine/foundation/DebugLog.h"
#include "engine/foundation/TickCounter.h"
#include "platform/win32/Threads.h"
#include "platform/win32/Time.h"

namespace {

// How long a procedure waits for its starter to store its thread object.
constexpr int kSlotWaitYields = 1000;
constexpr unsigned long kPassSleepMs = 30;
constexpr uint32_t kTokenTicksPerSecond = 100;
// Client error numbers that end the pollers.
constexpr int kMatchNotAvailable = 53;
constexpr int kNotQueued = 45;

enum class Pass { kGo, kStop, kPaused };

// The stop and pause requests, without waiting. A pause is acknowledged and held here until
// Resume or Stop.
Pass CheckRequests(CThread* self)
{
    if (self->isStopEventSignaled(0))
        return Pass::kStop;
    if (self->isPauseEventSignaled(0)) {
        self->SetIsReadyToPause(1);
        GiveupThreadTime();
        GiveupThreadTime();
        return Pass::kPaused;
    }
    return Pass::kGo;
}

// This thread's object, once its starter has stored it; null when the slot went to another
// thread first (this one is being replaced and ends at once).
CThread* AwaitOwnThread(QPL_CLIENT* client, QPL_CLIENT::ThreadSlot slot)
{
    for (int i = 0; i < kSlotWaitYields; ++i) {
        if (CThread* self = client->OwnThread(slot))
            return self;
        if (client->HasThread(slot))
            return nullptr;
        GiveupThreadTime();
    }
    return nullptr;
}

// Milliseconds measured by the timer, the fractions carried to the next pass.
class Elapsed {
public:
    Elapsed() { StartHighResTimer(m_timer); }
    uint32_t Milliseconds()
    {
        m_fraction += GetElapsedSecondsHighRes(m_timer) * 1000.0;
        if (m_fraction < 0)
            m_fraction = 0;
        const double whole = m_fraction > 4.0e9 ? 4.0e9 : static_cast<double>(static_cast<uint64_t>(m_fraction));
        m_fraction -= whole;
        return static_cast<uint32_t>(whole);
    }

private:
    HighResTimer m_timer;
    double m_fraction = 0;
};

uint32_t AddClamped(uint32_t a, uint32_t b) { return a > UINT32_MAX - b ? UINT32_MAX : a + b; }

// The loop every thread shares: work once per pass between two looks at the requests; false
// from work ends the thread.
template <typename Work>
unsigned RunPasses(CThread* self, Work work)
{
    for (;;) {
        Pass pass = CheckRequests(self);
        if (pass == Pass::kStop)
            return 0;
        if (pass == Pass::kPaused)
            continue;
        if (!work())
            return 0;
        pass = CheckRequests(self);
        if (pass == Pass::kStop)
            return 0;
        if (pass == Pass::kGo)
            Sleep(kPassSleepMs);
    }
}

} // namespace

CThread* QPL_CLIENT::OwnThread(ThreadSlot slot) const
{
    std::lock_guard<std::mutex> hold(m_slotLock);
    CThread* thread = m_slots[slot];
    return thread && thread->GetThreadID() == GetCurrentThreadId() ? thread : nullptr;
}

void QPL_CLIENT::StartSessionThread(ThreadSlot slot, unsigned (*proc)(void*), const char* name)
{
    // Created suspended, stored, then started: the procedure finds itself in the slot at once.
    CThread* thread = new CThread(proc, this, 0, 1);
    thread->SetName(name);
    SetThreadSlot(slot, thread);
    thread->Resume();
}

void QPL_CLIENT::StartTokenRefresh() { StartSessionThread(kTokenRefreshSlot, TokenRefreshThreadProc, "QPL token refresh"); }
void QPL_CLIENT::StartQuickStartPoller() { StartSessionThread(kPollerSlot, QuickStartPollThreadProc, "QPL quick start"); }
void QPL_CLIENT::StartTournamentPoller()
{
    StartSessionThread(kPollerSlot, TournamentMatchPollThreadProc, "QPL tournament match");
}
void QPL_CLIENT::StartAvatarDownload() { StartSessionThread(kAvatarSlot, AvatarDownloadThreadProc, "QPL avatar"); }

unsigned TokenRefreshThreadProc(void* data)
{
    QPL_CLIENT* client = static_cast<QPL_CLIENT*>(data);
    CThread* self = AwaitOwnThread(client, QPL_CLIENT::kTokenRefreshSlot);
    if (!self)
        return 0;
    TickCounter ticks(0);
    ticks.InitializeTiming();
    ticks.SetTickRate(kTokenTicksPerSecond);
    Elapsed elapsed;
    return RunPasses(self, [&] {
        ticks.UpdateAll();
        if (!ticks.IsTickPending())
            return true;
        const uint32_t ms = elapsed.Milliseconds();
        const uint32_t interval = client->GetTokenRefreshInterval();
        if (interval > 0 && client->AddTimeSinceLastExchange(ms) >= interval) {
            client->RefreshLogonToken();
            // The refresh restarts the interval after every exchange; one that sent nothing
            // (no login yet) must not be tried again on the next tick either.
            client->ResetTimeSinceLastExchange();
        }
        ticks.ClearTick();
        return true;
    });
}

unsigned KeepAliveThreadProc(void* data)
{
    QPL_CLIENT* client = static_cast<QPL_CLIENT*>(data);
    client->ConnectionKeepAlive();
    CThread* self = AwaitOwnThread(client, QPL_CLIENT::kKeepAliveSlot);
    if (!self)
        return 0;
    Elapsed elapsed;
    uint32_t waited = 0;
    return RunPasses(self, [&] {
        waited = AddClamped(waited, elapsed.Milliseconds());
        uint32_t interval = client->GetKeepAliveInterval();
        if (interval == 0)
            interval = kDefaultKeepAliveMs;
        if (waited >= interval) {
            waited = 0;
            client->ConnectionKeepAlive();
        }
        return true;
    });
}

unsigned QuickStartPollThreadProc(void* data)
{
    QPL_CLIENT* client = static_cast<QPL_CLIENT*>(data);
    CThread* self = AwaitOwnThread(client, QPL_CLIENT::kPollerSlot);
    if (!self)
        return 0;
    Elapsed elapsed;
    bool first = true;
    uint32_t waited = 0;
    return RunPasses(self, [&] {
        waited = AddClamped(waited, elapsed.Milliseconds());
        uint32_t interval = client->GetQuickStartPollInterval();
        if (interval == 0)
            interval = kDefaultQuickStartPollMs;
        if (!first && waited < interval)
            return true;
        first = false;
        waited = 0;
        const int result = client->GetQuickStartGame();
        return !(result == 0 || result == kMatchNotAvailable || result == kNotQueued);
    });
}

unsigned TournamentMatchPollThreadProc(void* data)
{
    QPL_CLIENT* client = static_cast<QPL_CLIENT*>(data);
    CThread* self = AwaitOwnThread(client, QPL_CLIENT::kPollerSlot);
    if (!self)
        return 0;
    // A frequency of 0 (or below) would poll on every pass: the record's default instead.
    int64_t seconds = client->GetCurrentTournament().GetMatchUpdateFrequency;
    if (seconds <= 0)
        seconds = TournamentDataRecord().GetMatchUpdateFrequency;
    const uint32_t interval = static_cast<uint32_t>(seconds > UINT32_MAX / 1000 ? UINT32_MAX / 1000 * 1000 : seconds * 1000);
    Elapsed elapsed;
    uint32_t waited = interval;
    return RunPasses(self, [&] {
        waited = AddClamped(waited, elapsed.Milliseconds());
        if (waited < interval)
            return true;
        const int result = client->GetTournamentMatch();
        waited = 0;
        return !(result == 0 || result == kNotQueued);
    });
}

unsigned AvatarDownloadThreadProc(void* data)
{
    QPL_CLIENT* client = static_cast<QPL_CLIENT*>(data);
    if (!AwaitOwnThread(client, QPL_CLIENT::kAvatarSlot))
        return 0;
    client->DownloadAvatarImage();
    return 0;
}
