// The base of every piece of device work handed to the draw manager's queue.
#pragma once

#include "engine/foundation/CCoreRefCount.h"

#include <atomic>
#include <cstdint>

// A task is executed once per pass on the device thread until it calls Complete. Nobody waits
// for a task: results travel through follow-up tasks, which run when their predecessor
// completes and sort with its sequence number.
class CDrawManagerTask : public CCoreRefCount {
public:
    CDrawManagerTask() = default;
    ~CDrawManagerTask() override;    // releases the follow-up, if any

    virtual const char* GetName() { return "Unknown DrawManagerTask"; }
    // Nonzero when this task must not be attached as a follow-up.
    virtual int RefusesFollowUp() { return 0; }
    virtual void Execute() = 0;
    virtual void Reserved() {}
    // Called once, by Complete, before the follow-up runs.
    virtual void OnComplete() {}

    int32_t GetSequence() const { return m_sequence.load(std::memory_order_relaxed); }
    void SetSequence(int32_t sequence) { m_sequence.store(sequence, std::memory_order_relaxed); }
    int32_t IncrementAttempts() { return ++m_attempts; }
    int32_t GetAttempts() const { return m_attempts; }
    int IsDone() const { return m_done.load(std::memory_order_acquire); }
    int HasFollowUp() const { return m_followUp != nullptr; }
    CDrawManagerTask* GetFollowUp() const { return m_followUp; }

    // Appends t to the end of this task's chain unless some link's refusal test (asked of t)
    // answers nonzero; the attached task takes one reference and the last link's sequence.
    // Build a chain before queueing its head: queueing makes every link's count thread-safe.
    void AddFollowUpTask(CDrawManagerTask* t);
    // Marks the task done (once), calls the hook, then runs the follow-up at once; an
    // unfinished follow-up goes to the global draw manager's queue.
    void Complete();

protected:
    // Done without completing: no completion hook, no follow-up; the queue drops the task.
    void MarkDone() { m_done.store(1, std::memory_order_release); }

private:
    std::atomic<int32_t> m_sequence{-1};
    int32_t m_attempts = 0;
    CDrawManagerTask* m_followUp = nullptr;
    std::atomic<int> m_done{0};
};

// Releases the task when there is one.
void ReleaseTask(CDrawManagerTask* task);
