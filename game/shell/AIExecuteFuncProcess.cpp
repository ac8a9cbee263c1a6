// The computer opponent's hand-over process and the wait on it.
#include "game/shell/AIExecuteFuncProcess.h"

#include <algorithm>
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
    if (!m_cancelled.load()) {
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
    while (!manager->TryAttach(handle)) {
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
    if (waited == WAIT_TIMEOUT) DebugMessage("AI hand-over timed out after %u ms: no decision.", limitMs);
    return false;
}
