// The workers' thread loop: steps, stop and pause between steps only, the work event's gate, pacing.
#include "client/core/CThreadHelper.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// Checks before it looks at the clock, so a condition that already holds returns at once. It then
// tries again about every millisecond for up to 10 seconds, and false means the condition never
// held in that time.
template <class F>
bool Eventually(F condition)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// A one-shot gate a step can wait on.
class Latch {
public:
    void Open()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_open = true;
        m_changed.notify_all();
    }
    void Wait()
    {
        std::unique_lock<std::mutex> guard(m_lock);
        // The predicate covers both orders: if Open ran first, Wait returns without blocking, and
        // a spurious wakeup goes back to waiting. m_open is never cleared, so later waits pass
        // too.
        m_changed.wait(guard, [this] { return m_open; });
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_open = false;
};

// A worker whose steps are counted; it may hold in a step, end after a number of steps, and
// records whether a step was running.
class CountingWorker : public CThreadHelper {
public:
    explicit CountingWorker(bool withWorkEvent = false) : CThreadHelper(withWorkEvent) {}
    // The stop belongs in this destructor. Once it has finished, the latches, the vector and the
    // DoWork override are gone, and a step still running would use them.
    ~CountingWorker() override { StopBeforeDestruction(); }

    int DoWork(uint32_t elapsed) override
    {
        inStep.store(true);
        {
            // The tests read elapsedSeen from their own thread under the same lock.
            std::lock_guard<std::mutex> guard(elapsedLock);
            elapsedSeen.push_back(elapsed);
        }
        // n is this step's own number, starting at 1, so the checks below do not depend on a
        // second read of calls.
        const int n = ++calls;
        if (stepsOutside) ++*stepsOutside;
        // The first step reports that it has begun, then blocks until the test lets it go.
        // finishedFirstStep is set only after that, so while it reads false the step is still
        // held.
        if (holdFirstStep && n == 1) {
            firstStepEntered.Open();
            releaseFirstStep.Wait();
            finishedFirstStep.store(true);
        }
        inStep.store(false);
        // With endAfter 3, steps 1 and 2 answer 1 and step 3 answers 0, which ends the loop. An
        // endAfter of 0 sets no limit.
        if (endAfter != 0 && n >= endAfter) return 0;
        std::this_thread::yield();
        return 1;
    }

    std::atomic<int> calls{0};
    std::atomic<bool> inStep{false};
    std::atomic<bool> finishedFirstStep{false};
    std::atomic<int>* stepsOutside = nullptr;   // counts steps where the worker's deletion leaves it readable
    int endAfter = 0;            // set before Resume
    bool holdFirstStep = false;  // set before Resume
    Latch firstStepEntered;
    Latch releaseFirstStep;
    std::mutex elapsedLock;
    std::vector<uint32_t> elapsedSeen;
};

// IsRunning(0) only asks, so the waiting time is Eventually's 10 seconds.
bool Ended(CThread& t)
{
    return Eventually([&] { return !t.IsRunning(0); });
}

TEST(ThreadHelper, StepAnsweringZeroEndsAfterExactlyOneCallWithExitCodeZero)
{
    CountingWorker worker;
    worker.endAfter = 1;
    EXPECT_EQ(worker.calls.load(), 0);   // created suspended
    ASSERT_TRUE(worker.Resume());
    ASSERT_TRUE(Ended(worker));
    EXPECT_EQ(worker.calls.load(), 1);
    EXPECT_EQ(worker.getExitCode(), 0u);
}

TEST(ThreadHelper, NeverResumedWorkerIsDeletedWithoutAStep)
{
    std::atomic<int> steps{0};
    auto* worker = new CountingWorker();
    worker->stepsOutside = &steps;
    ASSERT_TRUE(worker->IsRunning(0));   // a suspended thread is alive
    delete worker;   // stops the suspended thread; it must end without calling DoWork
    EXPECT_EQ(steps.load(), 0);
}

TEST(ThreadHelper, StopDuringAStepTakesEffectWhenTheStepReturns)
{
    CountingWorker worker;
    worker.holdFirstStep = true;
    ASSERT_TRUE(worker.Resume());
    // Without this wait the stop could arrive before the first step, and calls would stay 0
    // instead of 1.
    worker.firstStepEntered.Wait();
    EXPECT_TRUE(worker.Stop(0));        // asks without waiting; the step still holds
    EXPECT_TRUE(worker.IsRunning(20));
    EXPECT_FALSE(worker.finishedFirstStep.load());
    worker.releaseFirstStep.Open();
    ASSERT_TRUE(Ended(worker));
    EXPECT_TRUE(worker.finishedFirstStep.load());
    EXPECT_EQ(worker.calls.load(), 1);  // no further step after the stop
}

TEST(ThreadHelper, PauseDuringAStepIsAcknowledgedAfterItAndHoldsUntilResume)
{
    CountingWorker worker;
    worker.holdFirstStep = true;
    ASSERT_TRUE(worker.Resume());
    worker.firstStepEntered.Wait();

    // -1 means that Pause has not returned yet. Pause needs a thread of its own because it blocks
    // until the step ends, and the step ends only when this thread opens the latch.
    std::atomic<int> paused{-1};
    std::thread pauser([&] { paused.store(worker.Pause()); });
    // The pause request stands and waits for the acknowledgement, which comes only after the step.
    ASSERT_TRUE(Eventually([&] { return worker.isPauseEventSignaled(0) != 0; }));
    // Gives a Pause that returns too early the time to show itself.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(paused.load(), -1);
    worker.releaseFirstStep.Open();
    pauser.join();
    EXPECT_EQ(paused.load(), 1);
    EXPECT_TRUE(worker.IsSuspended());
    EXPECT_FALSE(worker.inStep.load());

    // Held: no step between the acknowledgement and the resume.
    const int atPause = worker.calls.load();
    // The pause was already requested when the step was released, so no second step may slip in
    // between.
    EXPECT_EQ(atPause, 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(worker.calls.load(), atPause);

    ASSERT_TRUE(worker.Resume());
    ASSERT_TRUE(Eventually([&] { return worker.calls.load() > atPause + 5; }));
    EXPECT_TRUE(worker.Stop(1));
    EXPECT_FALSE(worker.IsRunning(0));
}

TEST(ThreadHelper, RunningWorkerPausesBetweenStepsRepeatedly)
{
    CountingWorker worker;
    ASSERT_TRUE(worker.Resume());
    for (int round = 0; round < 5; ++round) {
        const int before = worker.calls.load();
        // A new step in each round proves that the Resume of the round before took effect. A
        // worker that stayed held would otherwise pass the checks below.
        ASSERT_TRUE(Eventually([&] { return worker.calls.load() > before; }));
        ASSERT_TRUE(worker.Pause());
        EXPECT_FALSE(worker.inStep.load());
        const int held = worker.calls.load();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_EQ(worker.calls.load(), held);
        ASSERT_TRUE(worker.Resume());
    }
    EXPECT_TRUE(worker.Stop(1));
}

TEST(ThreadHelper, WorkEventNeverSignalledMeansNoStepButStopAndPauseAreAnswered)
{
    CountingWorker worker(true);
    ASSERT_TRUE(worker.Resume());
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    EXPECT_EQ(worker.calls.load(), 0);
    ASSERT_TRUE(worker.Pause());
    ASSERT_TRUE(worker.Resume());
    EXPECT_TRUE(worker.Stop(1));
    EXPECT_FALSE(worker.IsRunning(0));
    EXPECT_EQ(worker.calls.load(), 0);
}

TEST(ThreadHelper, AutoResetWorkEventAllowsOneStepPerSignal)
{
    CountingWorker worker(true);
    worker.SetAutoResetWaitForEvent(1);
    ASSERT_TRUE(worker.Resume());
    for (int signal = 1; signal <= 3; ++signal) {
        // The next signal is sent only after the step for the last one was counted, so each step
        // can be matched to one signal.
        ASSERT_TRUE(worker.SetWaitForEvent());
        ASSERT_TRUE(Eventually([&] { return worker.calls.load() == signal; }));
        // An event that stayed set would let further steps run during this sleep.
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        EXPECT_EQ(worker.calls.load(), signal);
    }
    EXPECT_TRUE(worker.Stop(1));
}

TEST(ThreadHelper, WithoutPacingElapsedStaysZeroAndWithPacingItMeasuresTheGap)
{
    {
        CountingWorker worker;
        worker.endAfter = 3;
        ASSERT_TRUE(worker.Resume());
        ASSERT_TRUE(Ended(worker));
        std::lock_guard<std::mutex> guard(worker.elapsedLock);
        EXPECT_EQ(worker.elapsedSeen, (std::vector<uint32_t>{0, 0, 0}));
    }
    {
        CountingWorker worker;
        worker.endAfter = 4;
        worker.SetPacingInterval(15);
        ASSERT_TRUE(worker.Resume());
        ASSERT_TRUE(Ended(worker));
        std::lock_guard<std::mutex> guard(worker.elapsedLock);
        ASSERT_EQ(worker.elapsedSeen.size(), 4u);
        // Each later step comes after a sleep of the interval.
        for (size_t i = 1; i < worker.elapsedSeen.size(); ++i) EXPECT_GE(worker.elapsedSeen[i], 15u) << i;
    }
}

}  // namespace
