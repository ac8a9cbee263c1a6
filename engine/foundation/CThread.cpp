// The engine's thread with cooperative stop and pause requests, and the global registry.
#include "engine/foundation/CThread.h"

#include "engine/foundation/DebugLog.h"
#include "engine/foundation/TimeUtils.h"
#include "platform/win32/Synch.h"
#include "platform/win32/Threads.h"
#include "platform/win32/Time.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <mutex>
#include <vector>

namespace {

constexpr DWORD kNoThread = 0xFFFFFFFFu;
std::atomic<unsigned long> g_waitLimit{10000};

// The registry of live CThread objects, in construction order. Never destroyed, so threads
// destroyed by global destructors still find it.
struct ThreadRegistry {
    std::mutex lock;
    std::vector<CThread*> threads;
};

ThreadRegistry& Registry()
{
    static ThreadRegistry* registry = new ThreadRegistry();
    return *registry;
}

bool RemoveFromRegistry(CThread* thread)
{
    ThreadRegistry& r = Registry();
    std::lock_guard<std::mutex> guard(r.lock);
    auto it = std::find(r.threads.begin(), r.threads.end(), thread);
    if (it == r.threads.end()) return false;
    r.threads.erase(it);
    return true;
}

HANDLE NewEvent()
{
    // Unnamed: no other process or object can reach (or signal) a thread's events.
    return CreateEventA(nullptr, TRUE, FALSE, nullptr);
}

void CloseIf(HANDLE& h)
{
    if (h) CloseHandle(h);
    h = nullptr;
}

}  // namespace

void CThread::SetWaitLimit(unsigned long ms)
{
    g_waitLimit.store(ms);
}

unsigned long CThread::GetWaitLimit()
{
    return g_waitLimit.load();
}

CThread::CThread(CThreadProc proc, void* data, unsigned long stackSize, int startSuspended, int createWaitEvent)
{
    std::string stamp;
    if (!FormatLocalTimeStamp(stamp, 1)) {
        char ticks[32];
        std::snprintf(ticks, sizeof ticks, "%lu", static_cast<unsigned long>(GetTickCount()));
        stamp = ticks;
    }
    m_name = "Thread-" + stamp;
    m_stopEvent = NewEvent();
    m_pauseEvent = NewEvent();
    m_readyToPauseEvent = NewEvent();
    m_resumeEvent = NewEvent();
    if (createWaitEvent) m_waitEvent = NewEvent();
    m_suspended.store(startSuspended ? 1 : 0);

    unsigned id = 0;
    const unsigned stack = stackSize > 0xFFFFFFFFul ? 0u : static_cast<unsigned>(stackSize);
    const uintptr_t handle = proc ? _beginthreadex(nullptr, stack, proc, data ? data : this,
                                                   startSuspended ? CREATE_SUSPENDED : 0u, &id)
                                  : 0;
    m_thread = reinterpret_cast<HANDLE>(handle);
    m_threadId.store(m_thread ? id : 0);
    if (!m_thread) {
        m_suspended.store(0);
        DebugMessage("CThread: the thread %s could not be started", m_name.c_str());
    }

    ThreadRegistry& r = Registry();
    std::lock_guard<std::mutex> guard(r.lock);
    r.threads.push_back(this);
}

CThread::~CThread()
{
    RemoveFromRegistry(this);
    if (m_thread && IsRunning(0)) {
        // The object must outlive its thread: ask it to end and wait (bounded).
        DebugMessage("CThread: %s destroyed while its thread runs; asking it to stop", m_name.c_str());
        RequestStop();
        if (!WaitThreadEnded(g_waitLimit.load())) {
            DebugMessage("CThread: %s still runs after %lu ms; its handles are kept open", m_name.c_str(),
                         g_waitLimit.load());
            return;
        }
    }
    CloseIf(m_thread);
    CloseIf(m_stopEvent);
    CloseIf(m_pauseEvent);
    CloseIf(m_readyToPauseEvent);
    CloseIf(m_resumeEvent);
    CloseIf(m_waitEvent);
    m_name.clear();
}

void CThread::RequestStop()
{
    m_stopFlag.store(1);
    m_pauseFlag.store(0);
    if (m_stopEvent) SetEvent(m_stopEvent);
    if (m_resumeEvent) SetEvent(m_resumeEvent);
    if (m_thread && m_suspended.load()) ResumeThread(m_thread);
}

bool CThread::WaitThreadEnded(unsigned long ms)
{
    if (!m_thread) return true;
    const DWORD limit = ms >= INFINITE ? INFINITE - 1 : static_cast<DWORD>(ms);
    return WaitForSingleObject(m_thread, limit) != WAIT_TIMEOUT;
}

int CThread::IsRunning(unsigned long ms)
{
    if (!m_thread) return FALSE;
    const DWORD limit = ms >= INFINITE ? INFINITE - 1 : static_cast<DWORD>(ms);
    return WaitForSingleObject(m_thread, limit) == WAIT_TIMEOUT ? TRUE : FALSE;
}

unsigned long CThread::getExitCode()
{
    DWORD code = 0;
    if (!m_thread || !GetExitCodeThread(m_thread, &code)) return 0;
    return code;
}

int CThread::isStopEventSignaled(unsigned long ms)
{
    if (m_stopFlag.load()) return TRUE;
    if (!m_stopEvent) return FALSE;
    return WaitForSingleObject(m_stopEvent, static_cast<DWORD>(ms)) == WAIT_OBJECT_0 ? TRUE : FALSE;
}

int CThread::isPauseEventSignaled(unsigned long ms)
{
    if (m_pauseFlag.load()) return TRUE;
    if (!m_pauseEvent) return FALSE;
    return WaitForSingleObject(m_pauseEvent, static_cast<DWORD>(ms)) == WAIT_OBJECT_0 ? TRUE : FALSE;
}

void CThread::Kill()
{
    // Linux threads cannot be ended from outside: the kill becomes a stop request.
    DebugMessage("CThread::Kill: %s cannot be ended by force; a stop was requested", m_name.c_str());
    RequestStop();
}

int CThread::Wait()
{
    const unsigned long limit = g_waitLimit.load();
    if (WaitThreadEnded(limit)) return TRUE;
    DebugMessage("CThread::Wait: %s did not end within %lu ms", m_name.c_str(), limit);
    return FALSE;
}

int CThread::Suspend()
{
    if (!m_thread || SuspendThread(m_thread) == static_cast<DWORD>(-1)) return FALSE;
    m_suspended.store(1);
    return TRUE;
}

int CThread::Resume()
{
    if (!m_thread || ResumeThread(m_thread) == static_cast<DWORD>(-1)) return FALSE;
    m_suspended.store(0);
    m_pauseFlag.store(0);
    // A resume ends a pause, never a stop request that stands (Stop resumes a paused thread
    // itself, and a screen may resume a thread it still sees paused).
    if (m_resumeEvent) SetEvent(m_resumeEvent);
    return TRUE;
}

void CThread::SetPriority(int priority)
{
    if (m_thread) SetThreadPriority(m_thread, priority);
}

void CThread::SetIsReadyToPause(int ready)
{
    if (!m_readyToPauseEvent) return;
    if (!ready) {
        ResetEvent(m_readyToPauseEvent);
        Sleep(0);
        return;
    }
    SetEvent(m_readyToPauseEvent);
    Sleep(0);
    // Pausing is cooperative: the thread blocks here until Resume or Stop. The resume event only
    // shortens the wait; the flags decide, so a lost wake-up costs at most one 100 ms round.
    while (m_pauseFlag.load() && !m_stopFlag.load() &&
           !(m_stopEvent && WaitForSingleObject(m_stopEvent, 0) == WAIT_OBJECT_0)) {
        if (!m_suspended.load()) SetEvent(m_readyToPauseEvent);
        if (m_resumeEvent) WaitForSingleObject(m_resumeEvent, 100);
        else Sleep(10);
    }
}

int CThread::SetWaitForEvent()
{
    return m_waitEvent ? SetEvent(m_waitEvent) : 0;
}

int CThread::ResetWaitForEvent()
{
    return m_waitEvent ? ResetEvent(m_waitEvent) : 0;
}

unsigned long CThread::WaitForEvent(unsigned long ms)
{
    if (!m_waitEvent) return 0;
    const DWORD limit = ms >= INFINITE ? INFINITE : static_cast<DWORD>(ms);
    return WaitForSingleObject(m_waitEvent, limit);
}

int CThread::Stop(int waitForExit)
{
    // Asked before: a Stop that does not wait adds nothing, and one that waits answers at once
    // only for a thread that has ended (a Stop(0) first, to let several threads hear their
    // requests together, is followed by a Stop(1) that must still wait).
    if (m_stopFlag.load() && !m_stopTimedOut && (!waitForExit || WaitThreadEnded(0))) return TRUE;
    m_stopFlag.store(1);
    if (!m_suspended.load() && WaitThreadEnded(50)) {
        m_stopTimedOut = false;
        return TRUE;
    }
    // A paused (or not yet started) thread is let go; the stop then travels by the event.
    if (m_suspended.load()) Resume();
    if (!m_stopEvent || !SetEvent(m_stopEvent)) return FALSE;
    if (waitForExit) {
        const unsigned long limit = g_waitLimit.load();
        if (!WaitThreadEnded(limit)) {
            DebugMessage("CThread::Stop: %s did not end within %lu ms", m_name.c_str(), limit);
            // Keep the request standing; the object stays alive for the thread.
            m_stopFlag.store(1);
            SetEvent(m_stopEvent);
            m_stopTimedOut = true;
            return FALSE;
        }
    }
    m_stopTimedOut = false;
    m_threadId.store(kNoThread);
    return TRUE;
}

int CThread::Pause()
{
    if (WaitThreadEnded(50) || m_suspended.load()) return TRUE;
    if (!m_pauseEvent || !m_readyToPauseEvent) return FALSE;
    if (m_resumeEvent) ResetEvent(m_resumeEvent);
    ResetEvent(m_readyToPauseEvent);
    m_pauseFlag.store(1);
    if (!SetEvent(m_pauseEvent)) {
        m_pauseFlag.store(0);
        return FALSE;
    }
    const unsigned long limit = g_waitLimit.load();
    const DWORD start = GetTickCount();
    for (;;) {
        Sleep(0);
        if (WaitForSingleObject(m_readyToPauseEvent, 100) == WAIT_OBJECT_0) break;
        if (WaitThreadEnded(0)) {
            m_pauseFlag.store(0);
            ResetEvent(m_pauseEvent);
            return TRUE;
        }
        if (GetTickCount() - start >= limit) {
            DebugMessage("CThread::Pause: %s did not answer the pause request within %lu ms", m_name.c_str(), limit);
            // Withdraw the request so that a late answer does not block the thread unseen.
            m_pauseFlag.store(0);
            ResetEvent(m_pauseEvent);
            if (m_resumeEvent) SetEvent(m_resumeEvent);
            return FALSE;
        }
    }
    m_suspended.store(1);
    ResetEvent(m_readyToPauseEvent);
    ResetEvent(m_pauseEvent);
    return TRUE;
}

void CThread::SetName(const char* name)
{
    if (name && *name) m_name = name;
    else m_name.clear();
}

void GiveupThreadTime()
{
    Sleep(0);
}

unsigned CountRegisteredThreads()
{
    ThreadRegistry& r = Registry();
    std::lock_guard<std::mutex> guard(r.lock);
    return static_cast<unsigned>(r.threads.size());
}

bool StopAllThreads(unsigned long timeoutMs)
{
    const unsigned long limit = timeoutMs ? timeoutMs : 3 * g_waitLimit.load();
    const DWORD start = GetTickCount();
    for (;;) {
        std::vector<CThread*> snapshot;
        {
            ThreadRegistry& r = Registry();
            std::lock_guard<std::mutex> guard(r.lock);
            snapshot = r.threads;
        }
        if (snapshot.empty()) return true;
        for (CThread* t : snapshot) {
            if (!t->IsRunning(50) || (t->Stop(1) && !t->IsRunning(0))) RemoveFromRegistry(t);
        }
        if (CountRegisteredThreads() == 0) return true;
        if (GetTickCount() - start >= limit) {
            ThreadRegistry& r = Registry();
            std::lock_guard<std::mutex> guard(r.lock);
            for (CThread* t : r.threads)
                DebugMessage("StopAllThreads: %s still runs after %lu ms; giving up", t->GetName(), limit);
            return false;
        }
        GiveupThreadTime();
    }
}
