// The computer opponent's thread: its event, its stop and its loop of decisions.
#include "game/campaign/CAIThread.h"

#include <mutex>
#include <shared_mutex>

#include "engine/foundation/DebugLog.h"
#include "game/campaign/AIGameActions.h"
#include "game/campaign/AIOpponent.h"
#include "game/campaign/classPlayer.h"
#include "game/campaign/classWorld.h"
#include "game/shell/AIExecuteFuncProcess.h"
#include "platform/win32/Handles.h"
#include "platform/win32/Synch.h"

namespace {

// Waits for the event in slices of 100 ms, answering pause requests and leaving on a stop.
// False when the thread was told to stop.
bool WaitForEventOrStop(CAIThread& thread, HANDLE event)
{
    HANDLE handles[2] = {event, thread.GetStopEvent()};
    if (WaitForSingleObject(event, 0) != WAIT_OBJECT_0) HandOverWaiterIdle();
    while (true) {
        if (thread.isStopEventSignaled(0)) return false;
        if (thread.isPauseEventSignaled(0)) {
            thread.SetIsReadyToPause(1);
            continue;
        }
        const DWORD r = WaitForMultipleObjects(2, handles, FALSE, 100);
        if (r == WAIT_OBJECT_0) return true;
        if (r == WAIT_OBJECT_0 + 1) return false;
    }
}

}  // namespace

CAIThread::CAIThread(classPlayer* player) : CThread(&CAIThread::ThreadProc, this, 0, 1, 0), m_player(player)
{
    m_side = player ? player->GetSide() : -1;
    // Unnamed: a named event would be shared with the event of an earlier thread still held
    // by a pending completion token (keeping its state and its late signals).
    m_event = CreateEventA(nullptr, TRUE, TRUE, nullptr);
    m_stopEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    m_playEvent = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    SetName("AIThread");
}

CAIThread::~CAIThread()
{
    // The base destructor asks a thread that still runs to stop and waits (bounded); the owner
    // deletes this object only once the thread ended, so the handles are no longer in use.
    if (m_stopEvent) SetEvent(m_stopEvent);
    Stop(1);
    if (m_event) CloseHandle(m_event);
    if (m_stopEvent) CloseHandle(m_stopEvent);
    if (m_playEvent) CloseHandle(m_playEvent);
    m_event = m_stopEvent = m_playEvent = nullptr;
}

void CAIThread::StopThread()
{
    if (m_event) SetEvent(m_event);
    if (m_stopEvent) SetEvent(m_stopEvent);
    Stop(0);
}

int32_t CAIThread::GetSide() const { return m_player ? m_side : -1; }

void CAIThread::LetPlay(uint32_t week)
{
    // Armed before the thread can see the week: its first question then runs in this frame.
    if (m_holding.load() && week >= m_holdWeek.load()) HandOverExpected();
    uint32_t known = m_playWeek.load();
    while (known < week && !m_playWeek.compare_exchange_weak(known, week)) {
    }
    if (m_playEvent) SetEvent(m_playEvent);
}

bool CAIThread::HoldForPlayer(uint32_t week)
{
    HANDLE handles[2] = {m_playEvent, m_stopEvent};
    while (m_playWeek.load() < week) {
        if (!m_holding.load()) HandOverWaiterIdle();
        m_holdWeek.store(week);
        m_holding.store(true);
        if (isStopEventSignaled(0)) return false;
        if (isPauseEventSignaled(0)) {
            SetIsReadyToPause(1);
            continue;
        }
        if (WaitForMultipleObjects(2, handles, FALSE, 100) == WAIT_OBJECT_0 + 1) return false;
    }
    m_holding.store(false);
    return true;
}

unsigned CAIThread::ThreadProc(void* data)
{
    auto* self = static_cast<CAIThread*>(data);
    classPlayer* player = self->m_player;
    classWorld* world = GetWorld();
    if (!player || !world) return 0;
    if (WaitForSingleObject(self->m_stopEvent, CAIThread::GetStartDelay()) == WAIT_OBJECT_0) return 0;

    std::shared_lock<std::shared_mutex> readLock(world->GetWorldLock(), std::defer_lock);
    HANDLE stop = self->m_stopEvent;
    AIRandom random;
    if (!LockReadOrStop(readLock, stop)) return 0;
    random.Seed(world->GetSetupValue(0));
    readLock.unlock();
    AIGameActions actions(player, random, self->m_event, stop, &readLock, self);
    try {
        if (!LockReadOrStop(readLock, stop)) return 0;
        AIOpponent opponent(player, actions, random);
        opponent.Begin();
        readLock.unlock();

        // The cycle's pace is set by its waits for the main thread's work, not by a clock.
        while (!self->isStopEventSignaled(0)) {
            if (self->isPauseEventSignaled(0)) {
                self->SetIsReadyToPause(1);
                continue;
            }
            if (!LockReadOrStop(readLock, stop)) break;
            const bool endWeek = opponent.BeginCycle();
            readLock.unlock();
            if (endWeek) {
                ResetEvent(self->m_event);
                actions.RequestEndWeek(self->m_side);
                opponent.EndWeekSent();
            }
            if (!LockReadOrStop(readLock, stop)) break;
            opponent.CycleBonus();
            readLock.unlock();
            if (!WaitForEventOrStop(*self, self->m_event)) break;
            if (!LockReadOrStop(readLock, stop)) break;
            const uint32_t week = world->GetCurrentWeek();
            readLock.unlock();
            if (!self->HoldForPlayer(week)) break;
            ResetEvent(self->m_event);
            if (!LockReadOrStop(readLock, stop)) break;
            const AIStep step = opponent.RunCycle();
            readLock.unlock();
            if (step != AIStep::Wait) SetEvent(self->m_event);
        }
    } catch (const AIStopRequested&) {
        // Told to stop while waiting for the world: nothing is held.
    }
    if (readLock.owns_lock()) readLock.unlock();
    HandOverWaiterIdle();
    return 0;
}
