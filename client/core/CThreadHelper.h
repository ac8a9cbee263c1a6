// The base of the library's background workers: a thread loop that calls one work step per pass.
#pragma once

#include "engine/foundation/CThread.h"

#include <atomic>
#include <cstdint>

// A worker never loops on its own: DoWork does one step and answers non-zero to be called again
// or 0 to end the thread. Stop and pause requests are honoured only between steps, so a step is
// never cut short and never paused halfway.
//
// Workers are created suspended; the creator configures them and then calls Resume. A leaf class
// calls StopBeforeDestruction first thing in its destructor: the thread must not run DoWork on a
// half-destroyed object.
class CThreadHelper : public CThread {
public:
    ~CThreadHelper() override;

    // One step of work; elapsed is the time since the previous step in milliseconds when pacing
    // is on, else 0.
    virtual int DoWork(uint32_t elapsed) = 0;

    // The thread procedure; data is the CThreadHelper itself. Always exits with 0.
    static unsigned ThreadProc(void* data);

    // Milliseconds to sleep between steps; 0 (the default) runs the steps back to back.
    void SetPacingInterval(uint32_t ms) { m_pacingInterval.store(ms); }
    uint32_t GetPacingInterval() const { return m_pacingInterval.load(); }

protected:
    // withWorkEvent: each step first waits (10 ms at most) for the thread's work event.
    explicit CThreadHelper(bool withWorkEvent = false);

    // Stops the thread and waits for it to end; harmless when it never ran or already ended.
    void StopBeforeDestruction();

private:
    // True when the loop must end; acknowledges a pause (and blocks in it) when one is asked.
    enum class Gate { Go, Paused, End };
    Gate TestStopAndPause();

    std::atomic<uint32_t> m_pacingInterval{0};
};
