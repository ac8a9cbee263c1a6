// Tasks for the queue tests: they finish after a given number of runs and record what happened.
#pragma once

#include <atomic>
#include <vector>

#include "engine/render/CDrawManagerTask.h"
#include "platform/win32/Threads.h"

namespace bxtest {

// Shared record of executions (sequence numbers in order) and destructions.
struct TaskLog {
    std::vector<int> executed;          // the tag of each run, in order
    std::atomic<int> destroyed{0};
    std::atomic<int> wrongThread{0};
    std::atomic<DWORD> deviceThread{0};
    std::atomic<int> runs{0};
};

class CountingTask : public CDrawManagerTask {
public:
    // Completes on its runsToFinish-th run (never when 0).
    CountingTask(TaskLog* log, int tag, int runsToFinish, int refuses = 0)
        : log_(log), tag_(tag), runsToFinish_(runsToFinish), refuses_(refuses) {}
    ~CountingTask() override { ++log_->destroyed; }
    const char* GetName() override { return "CountingTask"; }
    int RefusesFollowUp() override { return refuses_; }
    void Execute() override
    {
        const DWORD expected = log_->deviceThread.load();
        if (expected && expected != GetCurrentThreadId()) ++log_->wrongThread;
        log_->executed.push_back(tag_);
        ++log_->runs;
        ++runs_;
        if (runsToFinish_ && runs_ >= runsToFinish_) Complete();
    }
    void OnComplete() override { ++hooks_; }
    int runs() const { return runs_.load(); }
    int hooks() const { return hooks_; }
    void finishNow() { runsToFinish_ = runs_.load() + 1; }

private:
    TaskLog* log_;
    int tag_;
    int runsToFinish_;
    int refuses_;
    std::atomic<int> runs_{0};   // read by the test's thread while the render thread runs it
    int hooks_ = 0;
};

} // namespace bxtest
