// Threads, their stop and pause protocol, the registry and the locks; counts under contention.
#include "engine/foundation/CCoreRefCount.h"
#include "engine/foundation/CThread.h"
#include "engine/foundation/EventSem.h"
#include "engine/foundation/MutexSem.h"
#include "engine/foundation/NamedMutex.h"
#include "engine/foundation/RecursiveLock.h"
#include "platform/win32/Synch.h"
#include "platform/win32/Threads.h"
#include "tests/engine/foundation/FoundationTestLog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

using bxtest::CountOf;
using bxtest::LogCapture;

namespace {

// Waits (up to 10 s) until the condition holds.
template <class F>
bool Eventually(F condition)
{
    // The condition is tested before the deadline, so one that already holds returns at once and
    // the time limit matters only while it fails.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// A worker that follows the protocol; the owner reaches it through the CThread pointer.
struct Worker {
    // The test can fill this in only after the CThread is constructed, when Proc may already be
    // running; Proc therefore spins until it is set, and a test that forgot it would leave the
    // worker spinning.
    std::atomic<CThread*> thread{nullptr};
    std::atomic<int> work{0};
    std::atomic<bool> entered{false};
    std::atomic<bool> ignoreStop{false};   // a stubborn worker that only ends when released
    std::atomic<bool> release{false};

    static unsigned Proc(void* data)
    {
        auto* w = static_cast<Worker*>(data);
        // Set before the wait for the pointer, so it tells whether the procedure was started at
        // all; the created-suspended test relies on that.
        w->entered = true;
        while (!w->thread.load()) Sleep(0);
        CThread* t = w->thread.load();
        for (;;) {
            // In this branch neither event is looked at, so both Stop and Pause run into the wait
            // limit until release is set.
            if (w->ignoreStop) {
                if (w->release) break;
                Sleep(1);
                continue;
            }
            // Tested ahead of the pause event, so a worker that is paused and then told to stop
            // leaves instead of circling in the pause branch.
            if (t->isStopEventSignaled(0)) break;
            if (t->isPauseEventSignaled(0)) {
                // This is the answer Pause waits for; a worker that never gives it makes Pause
                // fail at the wait limit. The loop then goes round without touching work, which is
                // how a pause becomes visible to the tests.
                t->SetIsReadyToPause(1);
                GiveupThreadTime();
                continue;
            }
            ++w->work;
            Sleep(1);
        }
        return 42;
    }
};

// The wait limit is static and so shared by every CThread; it is put back to 10 s around each test
// because several tests lower it to provoke a time-out. The log capture is a member, so each test
// starts with its own.
class Threads : public ::testing::Test {
protected:
    void SetUp() override { CThread::SetWaitLimit(10000); }
    void TearDown() override { CThread::SetWaitLimit(10000); }
    LogCapture log;
};

TEST_F(Threads, PauseBlocksTheProcedureUntilResume)
{
    Worker w;
    CThread t(&Worker::Proc, &w);
    w.thread = &t;
    EXPECT_EQ(std::string(t.GetName()).rfind("Thread-", 0), 0u);
    EXPECT_NE(t.GetThreadID(), 0ul);
    ASSERT_TRUE(Eventually([&] { return w.work.load() > 0; }));
    ASSERT_TRUE(t.Pause());
    EXPECT_TRUE(t.IsSuspended());
    // Read after Pause has returned, when the worker has already answered, so any later increase
    // would mean that it still works.
    const int frozen = w.work.load();
    Sleep(30);
    EXPECT_EQ(w.work.load(), frozen) << "a paused thread does no work";
    EXPECT_TRUE(t.Pause());                  // already paused: at once
    ASSERT_TRUE(t.Resume());
    EXPECT_FALSE(t.IsSuspended());
    EXPECT_FALSE(t.isPauseEventSignaled(0));
    EXPECT_TRUE(Eventually([&] { return w.work.load() > frozen; }));
    EXPECT_TRUE(t.Stop(1));
    EXPECT_EQ(t.getExitCode(), 42ul);
    EXPECT_TRUE(t.Stop(1));                  // the second Stop answers at once
}

TEST_F(Threads, StopReleasesAPausedThread)
{
    Worker w;
    CThread t(&Worker::Proc, &w);
    w.thread = &t;
    // There is no Resume before the Stop: the worker has to leave from inside its pause branch.
    ASSERT_TRUE(t.Pause());
    EXPECT_TRUE(t.Stop(1));
    EXPECT_FALSE(t.IsRunning(0));
}

TEST_F(Threads, CreatedSuspendedStartsOnlyWhenStopped)
{
    Worker w;
    // The last argument creates the thread suspended. Stop has to let it run so that it can end:
    // Proc then sets entered, finds the stop event set and returns 42.
    CThread t(&Worker::Proc, &w, 0, 1);
    w.thread = &t;
    EXPECT_TRUE(t.IsSuspended());
    Sleep(20);
    EXPECT_FALSE(w.entered.load());
    EXPECT_TRUE(t.Stop(1));
    EXPECT_TRUE(w.entered.load());
    EXPECT_EQ(t.getExitCode(), 42ul);
}

TEST_F(Threads, StopOfAThreadThatWillNotEndIsBoundedAndLogged)
{
    // Keeps the expected time-out short; the logged text below quotes this same number.
    CThread::SetWaitLimit(150);
    Worker w;
    w.ignoreStop = true;
    CThread t(&Worker::Proc, &w);
    w.thread = &t;
    EXPECT_FALSE(t.Stop(1));
    EXPECT_TRUE(t.IsRunning(0));
    EXPECT_EQ(CountOf(log.Read(), "did not end within 150 ms"), 1u);
    // Release and the longer limit must both come before the second Stop, which otherwise would
    // time out again.
    w.release = true;
    CThread::SetWaitLimit(10000);
    EXPECT_TRUE(t.Stop(1));                  // a timed-out Stop is tried again, not answered at once
    EXPECT_FALSE(t.IsRunning(0));
}

TEST_F(Threads, AStopThatWaitsAfterOneThatDidNotStillWaitsForTheEnd)
{
    // Stop(0) to every thread first, then Stop(1) to each: the second must not answer success
    // for a thread that still runs (its owner would delete it under the thread).
    CThread::SetWaitLimit(150);
    Worker w;
    w.ignoreStop = true;
    CThread t(&Worker::Proc, &w);
    w.thread = &t;
    // Stop(0) only makes the request and reports success without waiting for the end, so its
    // result says nothing about whether the thread still runs.
    EXPECT_TRUE(t.Stop(0));
    EXPECT_FALSE(t.Stop(1));
    EXPECT_TRUE(t.IsRunning(0));
    w.release = true;
    CThread::SetWaitLimit(10000);
    EXPECT_TRUE(t.Stop(1));
    EXPECT_FALSE(t.IsRunning(0));
}

TEST_F(Threads, PauseOfAThreadThatNeverAnswersIsBoundedAndWithdrawn)
{
    CThread::SetWaitLimit(150);
    Worker w;
    w.ignoreStop = true;
    CThread t(&Worker::Proc, &w);
    w.thread = &t;
    EXPECT_FALSE(t.Pause());
    // A failed Pause takes its request back: the event is off again, so a worker that looks at it
    // later does not freeze with nobody to resume it.
    EXPECT_FALSE(t.IsSuspended());
    EXPECT_FALSE(t.isPauseEventSignaled(0));
    EXPECT_EQ(CountOf(log.Read(), "did not answer the pause request within 150 ms"), 1u);
    w.release = true;
    CThread::SetWaitLimit(10000);
    EXPECT_TRUE(t.Stop(1));
}

TEST_F(Threads, StopAllThreadsEmptiesTheRegistryOrGivesUp)
{
    const unsigned before = CountRegisteredThreads();
    Worker a, b, stubborn;
    stubborn.ignoreStop = true;
    auto* ta = new CThread(&Worker::Proc, &a);
    // Created suspended, so StopAllThreads must also deal with a thread that has not entered its
    // procedure yet.
    auto* tb = new CThread(&Worker::Proc, &b, 0, 1);
    auto* ts = new CThread(&Worker::Proc, &stubborn);
    a.thread = ta;
    b.thread = tb;
    stubborn.thread = ts;
    EXPECT_EQ(CountRegisteredThreads(), before + 3);
    CThread::SetWaitLimit(1000);
    EXPECT_FALSE(StopAllThreads(1500));
    // An absolute count, not one relative to before: the call works on the whole registry,
    // including threads registered earlier.
    EXPECT_EQ(CountRegisteredThreads(), 1u);   // only the stubborn one is left, and logged
    EXPECT_EQ(CountOf(log.Read(), "still runs after 1500 ms; giving up"), 1u);
    EXPECT_FALSE(ta->IsRunning(0));
    EXPECT_FALSE(tb->IsRunning(0));
    stubborn.release = true;
    CThread::SetWaitLimit(10000);
    EXPECT_TRUE(StopAllThreads(30000));
    EXPECT_EQ(CountRegisteredThreads(), 0u);
    // StopAllThreads empties the registry but does not delete the objects, as the IsRunning calls
    // above show; they are freed here, once all three procedures have ended.
    delete ta;
    delete tb;
    delete ts;
}

TEST_F(Threads, DestroyingARunningThreadStopsItFirst)
{
    Worker w;
    auto* t = new CThread(&Worker::Proc, &w);
    w.thread = t;
    ASSERT_TRUE(Eventually([&] { return w.work.load() > 0; }));
    delete t;   // must not return while the procedure still uses the object
    EXPECT_NE(log.Read().find("destroyed while its thread runs"), std::string::npos);
}

// Takes its CThread from the data pointer, so it may be used only where the CThread is built with
// null data. It waits on the stop event in slices of 5 ms and ends with exit code 7.
unsigned IdleProc(void* data)
{
    auto* t = static_cast<CThread*>(data);
    while (!t->isStopEventSignaled(5)) {}
    return 7;
}

TEST_F(Threads, WaitEventAndDefaultDataPointer)
{
    CThread plain(&IdleProc, nullptr);   // no data: the procedure gets the CThread itself
    // Without the fifth constructor argument there is no event to wait for. The 0 returned here
    // equals WAIT_OBJECT_0, so it is the failing SetWaitForEvent that tells this case from a
    // signaled event.
    EXPECT_EQ(plain.WaitForEvent(0), 0ul);
    EXPECT_EQ(plain.SetWaitForEvent(), 0);
    CThread waiting(&IdleProc, nullptr, 0, 0, 1);
    EXPECT_EQ(waiting.WaitForEvent(0), static_cast<unsigned long>(WAIT_TIMEOUT));
    EXPECT_TRUE(waiting.SetWaitForEvent());
    EXPECT_EQ(waiting.WaitForEvent(0), static_cast<unsigned long>(WAIT_OBJECT_0));
    EXPECT_TRUE(waiting.ResetWaitForEvent());
    waiting.SetAutoResetWaitForEvent(1);
    EXPECT_TRUE(waiting.AutoResetWaitForEvent());
    waiting.SetName("Named");
    EXPECT_STREQ(waiting.GetName(), "Named");
    waiting.SetName(nullptr);
    EXPECT_STREQ(waiting.GetName(), "");
    EXPECT_TRUE(plain.Stop(1));
    EXPECT_TRUE(waiting.Stop(1));
    EXPECT_EQ(plain.getExitCode(), 7ul);
}

TEST_F(Threads, KillBecomesAStopRequest)
{
    CThread t(&IdleProc, nullptr);
    // Kill only asks: IdleProc sees the stop event and returns by itself, which lets Wait succeed.
    t.Kill();
    EXPECT_TRUE(t.Wait());
    EXPECT_NE(log.Read().find("cannot be ended by force"), std::string::npos);
}

// ---- locks ----

TEST(MutexSem, RecursiveOwnershipSeenFromAnotherThread)
{
    MutexSem m;
    EXPECT_EQ(m.GetLastError(), 0u);
    EXPECT_FALSE(m.IsOwned());
    m.Request();
    m.Request();   // the owner may request again
    int ownedElsewhere = -1, freeElsewhere = -1;
    // The probe needs another thread, since the owner would simply be granted the mutex again.
    std::thread([&] {
        ownedElsewhere = m.IsOwned();
        freeElsewhere = m.RequestIfFree();
    }).join();
    EXPECT_TRUE(ownedElsewhere);
    EXPECT_FALSE(freeElsewhere);
    // Two Requests need two Releases; after the first one alone the mutex would still be owned.
    m.Release();
    m.Release();
    std::thread([&] {
        freeElsewhere = m.RequestIfFree();
        // Released by the thread that took it, because ownership belongs to a thread.
        if (freeElsewhere) m.Release();
    }).join();
    EXPECT_TRUE(freeElsewhere);
}

TEST(EventSem, PostWaitReset)
{
    EventSem e;
    EXPECT_FALSE(e.IsPosted());
    EXPECT_FALSE(e.WaitOn(10ul));
    // Either order works: if Post comes before WaitOn, the event stays set and the wait returns at
    // once.
    std::thread poster([&] { e.Post(); });
    e.WaitOn();
    poster.join();
    EXPECT_TRUE(e.IsPosted());
    EXPECT_TRUE(e.WaitOn(0ul));   // manual reset: stays set
    e.Reset();
    EXPECT_FALSE(e.IsPosted());
}

TEST(RecursiveLock, NestedLocksNeedAsManyUnlocks)
{
    RecursiveLock lock;
    lock.Lock();
    lock.Lock();
    lock.Lock();
    std::atomic<bool> entered{false};
    std::thread other([&] {
        RecursiveLockGuard guard(&lock);
        entered = true;
    });
    lock.Unlock();
    lock.Unlock();
    // The pause gives the other thread a chance to enter wrongly; a correct lock cannot fail here
    // however slow the machine is.
    Sleep(20);
    EXPECT_FALSE(entered.load()) << "one Lock is still held";
    lock.Unlock();
    other.join();
    EXPECT_TRUE(entered.load());
    EXPECT_EQ(lock.GetOwner(), 0xFFFFFFFFu);
    RecursiveLockGuard none(nullptr);   // a null lock is allowed
}

TEST(NamedMutex, SecondHolderSeesAlreadyExists)
{
    // The process id keeps test runs going on at the same time from meeting on one name.
    const std::string name = "BxFoundationTest-" + std::to_string(GetCurrentProcessId());
    {
        NamedMutex first(name.c_str(), 1);
        EXPECT_TRUE(first.Created());
        EXPECT_FALSE(first.AlreadyExists());
        NamedMutex second(name.c_str(), 0);
        EXPECT_TRUE(second.AlreadyExists());
        // 183 is ERROR_ALREADY_EXISTS.
        EXPECT_EQ(second.GetLastError(), 183u);
    }
    // Both holders have left their scope, so the name is gone and this one creates it anew.
    NamedMutex again(name.c_str(), 0);
    EXPECT_FALSE(again.AlreadyExists());
}

// ---- counts and lines under contention ----

struct Plain : CCoreRefCount {};

TEST(Contention, ThreadSafeCountsAreExact)
{
    auto* o = new Plain();
    o->SetThreadSafe(1);
    // This base reference keeps the count above zero while the threads add and release, so no
    // worker's Release is the last one.
    o->AddRef();
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([o] {
            for (int i = 0; i < 20000; ++i) o->AddRef();
            for (int i = 0; i < 20000; ++i) o->Release();
            for (int i = 0; i < 1000; ++i) { o->AddRef(); o->Release(); }
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(o->GetRefCount(), 1);
    EXPECT_EQ(o->Release(), 0);
}

TEST(Contention, LogLinesFromEightThreadsNeverInterleave)
{
    LogCapture log;
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < 100; ++i) {
                // Odd lines go through the narrow overload and even ones through the UTF-16
                // overload, so both compete for the same log.
                if (i % 2) DebugMessage("thread %d line %d end", t, i);
                else DebugMessage(u"thread %d line %d end", t, i);
            }
        });
    for (auto& t : threads) t.join();
    const std::string text = log.Read();
    EXPECT_EQ(CountOf(text, "\n"), 800u);
    for (int t = 0; t < 8; ++t)
        for (int i = 0; i < 100; ++i)
            ASSERT_EQ(CountOf(text, "DebugMessage:  thread " + std::to_string(t) + " line " + std::to_string(i) + " end\n"), 1u);
}

} // namespace
