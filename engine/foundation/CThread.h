// The engine's thread: a platform thread with stop and pause requests, in one global registry.
#pragma once

#include "platform/win32/WinTypes.h"

#include <atomic>
#include <string>

// A thread procedure: takes the data pointer (the CThread itself when none was given) and
// returns the exit code.
using CThreadProc = unsigned (*)(void* data);

// Exit code of a thread that still runs.
constexpr unsigned long kThreadStillActive = 259;

// Protocol of every procedure run in a CThread: in a loop, leave when isStopEventSignaled(0);
// when isPauseEventSignaled(0), call SetIsReadyToPause(1) (it blocks until Resume or Stop) and
// start the loop again; otherwise do one piece of work and sleep.
//
// Pausing is cooperative: Pause returns once the thread blocks in SetIsReadyToPause, and
// IsSuspended is true meanwhile. Stop and Pause wait a bounded time (SetWaitLimit), log when it
// runs out and answer false; they never delete anything.
class CThread {
public:
    CThread(CThreadProc proc, void* data, unsigned long stackSize = 0, int startSuspended = 0,
            int createWaitEvent = 0);
    // Removes the object from the registry and closes its handles. A thread that still runs is
    // asked to stop and waited for (bounded, logged): the object must outlive its thread.
    virtual ~CThread();

    int IsRunning(unsigned long ms);            // true when a wait of ms on the thread times out
    unsigned long getExitCode();                // kThreadStillActive while it runs
    int isStopEventSignaled(unsigned long ms);
    int isPauseEventSignaled(unsigned long ms);
    void Kill();                                // no forced end on this platform: a stop request
    int Wait();                                 // true once the thread ended (bounded, logged)
    int Suspend();                              // only a thread created suspended is suspended
    int Resume();                               // starts a suspended thread, ends a pause
    void SetPriority(int priority);
    void SetIsReadyToPause(int ready);          // called by the thread itself; see the protocol
    int SetWaitForEvent();
    int ResetWaitForEvent();
    unsigned long WaitForEvent(unsigned long ms);   // 0 at once when there is no wait event
    int Stop(int waitForExit);
    int Pause();

    const char* GetName() const { return m_name.c_str(); }
    void SetName(const char* name);
    unsigned long GetThreadID() const { return m_threadId.load(); }
    int IsSuspended() const { return m_suspended.load(); }
    void SetAutoResetWaitForEvent(int on) { m_autoResetWait = on; }
    int AutoResetWaitForEvent() const { return m_autoResetWait; }
    HANDLE GetHandle() const { return m_thread; }

    // The limit of each bounded wait of Stop, Pause and the destructor (default 10,000 ms).
    static void SetWaitLimit(unsigned long ms);
    static unsigned long GetWaitLimit();

    CThread(const CThread&) = delete;
    CThread& operator=(const CThread&) = delete;

private:
    bool WaitThreadEnded(unsigned long ms);
    void RequestStop();

    std::atomic<DWORD> m_threadId{0};
    HANDLE m_thread = nullptr;
    HANDLE m_stopEvent = nullptr;
    HANDLE m_pauseEvent = nullptr;
    HANDLE m_readyToPauseEvent = nullptr;
    HANDLE m_resumeEvent = nullptr;             // wakes a thread blocked in SetIsReadyToPause
    std::atomic<int> m_stopFlag{0};
    std::atomic<int> m_pauseFlag{0};
    std::atomic<int> m_suspended{0};
    HANDLE m_waitEvent = nullptr;
    int m_autoResetWait = 0;
    bool m_stopTimedOut = false;                // the last Stop(1) gave up waiting
    std::string m_name;
};

// A zero-length sleep: gives the rest of the time slice to other threads.
void GiveupThreadTime();
// Stops every registered thread and removes it from the registry; gives up after timeoutMs
// (0: three times the wait limit), logging the threads that still run. True when the registry
// ended empty. The CThread objects are not deleted.
bool StopAllThreads(unsigned long timeoutMs = 0);
// Number of registered threads.
unsigned CountRegisteredThreads();
