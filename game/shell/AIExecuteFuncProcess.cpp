// The computer opponent's hand-over process and the wait on it.
#include "game/shell/AIExecuteFuncProcess.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <utility>

#include "engine/foundation/CProcessManager.h"
#include "engine/foundation/CThread.h"
#include "engine/foundation/DebugLog.h"
#include "game/campaign/CAIThread.h"
#include "platform/win32/Handles.h"
#include "platform/win32/Synch.h"
#include "platform/win32/Threads.h"

namespace {

std::atomic<CProcessManager*> g_handOverManager{nullptr};

// The chain of hand-overs run right after a frame's process update (RunHandOverChain).
struct HandOverChain {
    std::mutex mutex;
    std::condition_variable wake;
    bool armed = false;       // the last hand-over run chains: the waiter's next one is awaited
    bool open = false;        // RunHandOverChain waits for the next hand-over
    bool idle = false;        // the waiter waits for something else
    bool enabled = false;     // the program runs RunHandOverChain after each process update
    SmartPtr<CProcess> next;  // the waiter's next hand-over, for the chain to run
};

HandOverChain& Chain()
{
    static HandOverChain* chain = new HandOverChain;   // never destroyed: waiters may outlive exit
    return *chain;
}

// How long the chain waits for one next hand-over the waiter has not announced as idle, and how
// long a whole chain may hold a frame.
std::atomic<uint32_t> g_chainGapMs{20};
std::atomic<uint32_t> g_chainBudgetMs{50};

// Queues the hand-over for the chain when one is armed or open; false: it goes to the manager.
bool QueueForChain(const SmartPtr<CProcess>& handle)
{
    HandOverChain& chain = Chain();
    std::lock_guard<std::mutex> lock(chain.mutex);
    if (!(chain.armed || chain.open) || chain.next) return false;
    chain.next = handle;
    chain.wake.notify_all();
    return true;
}

// A hand-over given up by its waiter leaves the chain's queue (it would be skipped anyway).
void WithdrawFromChain(const SmartPtr<CProcess>& handle)
{
    HandOverChain& chain = Chain();
    std::lock_guard<std::mutex> lock(chain.mutex);
    if (chain.next.Get() == handle.Get()) chain.next = SmartPtr<CProcess>();
}

}  // namespace

void SetHandOverProcessManager(CProcessManager* manager) { g_handOverManager.store(manager); }
CProcessManager* GetHandOverProcessManager() { return g_handOverManager.load(); }

AIExecuteFuncProcess::AIExecuteFuncProcess(int32_t action, classPlayer* player, int32_t value, AIRandom* random)
    : CProcess(kProcessType), m_action(action), m_player(player), m_value(value), m_hasRandom(random != nullptr)
{
    if (random) m_ownRandom = *random;
    m_event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
}

AIExecuteFuncProcess::AIExecuteFuncProcess(Task task) : CProcess(kProcessType), m_task(std::move(task))
{
    m_event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
}

AIExecuteFuncProcess::~AIExecuteFuncProcess()
{
    if (m_event) {
        SetEvent(m_event);
        CloseHandle(m_event);
    }
}

void AIExecuteFuncProcess::OnInitialize()
{
    const bool run = !m_cancelled.load();
    {
        // Before the work's signal: the waiter's next hand-over may come at once.
        HandOverChain& chain = Chain();
        std::lock_guard<std::mutex> lock(chain.mutex);
        chain.armed = chain.enabled && run && m_chains;
        chain.idle = false;
    }
    if (run) {
        if (m_task) {
            m_result.store(m_task());
        } else if (m_action == kChooseTarget) {
            m_result.store(CAIThread::ChooseTargetState(m_player, m_hasRandom ? &m_ownRandom : nullptr));
        } else if (m_action == kChooseFundRaising) {
            m_result.store(CAIThread::ChooseFundRaisingState(m_player, m_hasRandom ? &m_ownRandom : nullptr));
        }
        m_ran.store(true);
    }
    // The base Kill, then the signal: the waiter reads the result only after the event.
    Kill();
}

void AIExecuteFuncProcess::Kill()
{
    CProcess::Kill();
    if (m_event) SetEvent(m_event);
}

bool RunHandOver(const SmartPtr<CProcess>& handle, HANDLE stopEvent, uint32_t timeoutMs, CThread* waiter)
{
    auto* process = static_cast<AIExecuteFuncProcess*>(handle.Get());
    if (!process) return false;
    CProcessManager* manager = GetHandOverProcessManager();
    if (!manager) {
        process->Cancel();
        DebugMessage("AI hand-over refused: no process manager.");
        return false;
    }
    // The manager holds its own handle; the caller's handle keeps the event open meanwhile.
    // The main thread holds the manager's list for a whole walk of its processes, and one of
    // them may be stopping (or pausing) this thread and waiting for it: blocking on the list
    // here would leave the stop unseen until the walk ends, after the campaign this thread reads
    // was torn down. So the list is tried, with the stop and pause requests answered between.
    constexpr uint32_t kAttachSliceMs = 2;
    const uint32_t limitMs = timeoutMs;
    uint32_t attachWaitedMs = 0;
    while (!QueueForChain(handle) && !manager->TryAttach(handle)) {
        // A pause freezes the hand-over's clock but not the wait for a stop: the slice is waited
        // either way, so a paused thread neither spins nor misses its stop.
        const bool paused = waiter && waiter->isPauseEventSignaled(0);
        if (paused) waiter->SetIsReadyToPause(1);
        bool stopped = false;
        if (stopEvent) stopped = WaitForSingleObject(stopEvent, kAttachSliceMs) == WAIT_OBJECT_0;
        else Sleep(kAttachSliceMs);
        if (paused && !stopped) continue;
        attachWaitedMs += kAttachSliceMs;
        if (stopped || attachWaitedMs >= timeoutMs) {
            process->Cancel();
            WithdrawFromChain(handle);
            if (!stopped) DebugMessage("AI hand-over timed out after %u ms: no decision.", limitMs);
            return false;
        }
    }
    timeoutMs = attachWaitedMs < timeoutMs ? timeoutMs - attachWaitedMs : 0;
    HANDLE handles[2] = {process->GetEvent(), stopEvent};
    const DWORD count = stopEvent ? 2 : 1;
    DWORD waited = WAIT_TIMEOUT;
    if (!waiter) {
        waited = WaitForMultipleObjects(count, handles, FALSE, timeoutMs);
    } else {
        // In slices, so that a pause request is answered: the main thread asking for the pause
        // would otherwise wait for this thread while this thread waits for it.
        constexpr uint32_t kSliceMs = 50;
        uint32_t waitedMs = 0;
        while (true) {
            if (waiter->isPauseEventSignaled(0)) {
                waiter->SetIsReadyToPause(1);
                continue;
            }
            const uint32_t slice = std::min(kSliceMs, timeoutMs - waitedMs);
            waited = WaitForMultipleObjects(count, handles, FALSE, slice);
            if (waited != WAIT_TIMEOUT) break;
            waitedMs += slice;
            if (waitedMs >= timeoutMs) break;
        }
    }
    if (waited == WAIT_OBJECT_0 && process->HasRun()) return true;
    process->Cancel();
    WithdrawFromChain(handle);
    if (waited == WAIT_TIMEOUT) DebugMessage("AI hand-over timed out after %u ms: no decision.", limitMs);
    return false;
}

void EnableHandOverChains(bool enabled)
{
    HandOverChain& chain = Chain();
    std::lock_guard<std::mutex> lock(chain.mutex);
    chain.enabled = enabled;
    if (!enabled) chain.armed = false;
}

void SetHandOverChainLimits(uint32_t gapMs, uint32_t budgetMs)
{
    g_chainGapMs.store(gapMs);
    g_chainBudgetMs.store(budgetMs);
}

void RunHandOverChain()
{
    HandOverChain& chain = Chain();
    std::unique_lock<std::mutex> lock(chain.mutex);
    if (!chain.armed) return;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(g_chainBudgetMs.load());
    const auto gap = std::chrono::milliseconds(g_chainGapMs.load());
    while (chain.armed && std::chrono::steady_clock::now() < end) {
        chain.armed = false;
        chain.open = true;
        const auto until = std::min(end, std::chrono::steady_clock::now() + gap);
        chain.wake.wait_until(lock, until, [&] { return chain.next || chain.idle; });
        chain.open = false;
        if (!chain.next) break;
        SmartPtr<CProcess> handle = std::move(chain.next);
        chain.next = SmartPtr<CProcess>();
        lock.unlock();
        // Never attached: run as the manager's first update would run it.
        static_cast<AIExecuteFuncProcess*>(handle.Get())->OnInitialize();
        lock.lock();
    }
    chain.armed = false;
    chain.open = false;
    // A hand-over queued as the chain ended goes to the manager's next update: its waiter waits
    // on its event, which nothing else would signal.
    if (chain.next) {
        SmartPtr<CProcess> handle = std::move(chain.next);
        chain.next = SmartPtr<CProcess>();
        lock.unlock();
        if (CProcessManager* manager = GetHandOverProcessManager()) manager->Attach(handle);
        else static_cast<AIExecuteFuncProcess*>(handle.Get())->Kill();
    }
}

void HandOverExpected()
{
    HandOverChain& chain = Chain();
    std::lock_guard<std::mutex> lock(chain.mutex);
    if (!chain.enabled) return;
    chain.armed = true;
    chain.idle = false;
}

void HandOverWaiterIdle()
{
    HandOverChain& chain = Chain();
    std::lock_guard<std::mutex> lock(chain.mutex);
    chain.idle = true;
    chain.wake.notify_all();
}
