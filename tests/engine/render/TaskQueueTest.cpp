// The render task queue driven the unthreaded way: sequence order, immediate execution on the
// device thread, follow-up chains and refusals, the sort, and tasks queued from other threads.
#include <gtest/gtest.h>

#include <thread>

#include "engine/render/CDrawManager.h"
#include "tests/engine/render/TaskDoubles.h"

namespace bxtest {
namespace {

class TaskQueueTest : public ::testing::Test {
protected:
    void SetUp() override { SetDrawManager(&manager_); }
    void TearDown() override
    {
        manager_.ReleaseAllTasks();
        SetDrawManager(nullptr);
    }
    CDrawManager manager_;
    TaskLog log_;
};

TEST_F(TaskQueueTest, NullTaskIsIgnoredAndTakesNoSequence)
{
    manager_.QueueTask(nullptr);
    auto* t = new CountingTask(&log_, 1, 0);
    manager_.QueueTask(t);
    EXPECT_EQ(t->GetSequence(), 0);
    EXPECT_EQ(manager_.GetPendingTaskCount(), 1u);
}

TEST_F(TaskQueueTest, TaskFinishedWhileQueuedIsReleasedAtOnce)
{
    auto* t = new CountingTask(&log_, 7, 1);
    manager_.QueueTask(t);
    EXPECT_EQ(log_.destroyed, 1);
    EXPECT_EQ(manager_.GetPendingTaskCount(), 0u);
    manager_.TakePendingTasks();
    EXPECT_EQ(manager_.GetActiveTaskCount(), 0u);
    EXPECT_EQ(log_.executed, std::vector<int>{7});
}

TEST_F(TaskQueueTest, UnfinishedTasksRunOncePerPassInSequenceOrderUntilDone)
{
    // Tags are the expected sequence numbers; each needs a different number of runs.
    auto* a = new CountingTask(&log_, 0, 3);
    auto* b = new CountingTask(&log_, 1, 0);
    auto* c = new CountingTask(&log_, 2, 2);
    b->AddRef();   // kept to read after the queue is done with it
    for (CountingTask* t : {a, b, c}) manager_.QueueTask(t);   // first run inside QueueTask
    EXPECT_EQ(manager_.GetPendingTaskCount(), 3u);
    EXPECT_EQ(manager_.GetActiveTaskCount(), 0u);

    manager_.ExecuteTaskPass();    // c finishes
    EXPECT_EQ(manager_.GetActiveTaskCount(), 2u);
    manager_.ExecuteTaskPass();    // a finishes
    EXPECT_EQ(manager_.GetActiveTaskCount(), 1u);
    EXPECT_EQ(manager_.GetActiveTask(0), b);
    EXPECT_EQ(manager_.GetActiveTask(1), nullptr);
    EXPECT_EQ(b->GetAttempts(), 2);
    EXPECT_EQ(log_.executed, (std::vector<int>{0, 1, 2, 0, 1, 2, 0, 1}));
    EXPECT_EQ(log_.destroyed, 2);

    b->finishNow();
    manager_.ExecuteTaskPass();
    EXPECT_EQ(manager_.GetActiveTaskCount(), 0u);
    EXPECT_EQ(b->Release(), 0);
    EXPECT_EQ(log_.destroyed, 3);
}

TEST_F(TaskQueueTest, SortPutsUnfinishedFirstBySequenceAndDropsFinished)
{
    // Queued from another thread so that nothing runs before the pass.
    std::vector<CountingTask*> tasks;
    for (int i = 0; i < 6; ++i) tasks.push_back(new CountingTask(&log_, i, i % 2 ? 1 : 0));
    std::thread([&] { for (auto* t : tasks) manager_.QueueTask(t); }).join();
    EXPECT_TRUE(log_.executed.empty());
    manager_.ExecuteTaskPass();
    ASSERT_EQ(manager_.GetActiveTaskCount(), 3u);
    for (uint32_t i = 0; i < 3; ++i) EXPECT_EQ(manager_.GetActiveTask(i)->GetSequence(), static_cast<int>(2 * i));
    EXPECT_EQ(log_.destroyed, 3);

    for (uint32_t i = 0; i < 3; ++i) static_cast<CountingTask*>(manager_.GetActiveTask(i))->finishNow();
    manager_.ExecuteTaskPass();
    EXPECT_EQ(manager_.GetActiveTaskCount(), 0u);
    EXPECT_EQ(log_.destroyed, 6);
}

TEST_F(TaskQueueTest, TaskQueuedFromAnotherThreadRunsOnlyOnTheDeviceThread)
{
    log_.deviceThread = GetCurrentThreadId();
    std::thread([&] { manager_.QueueTask(new CountingTask(&log_, 5, 1)); }).join();
    EXPECT_TRUE(log_.executed.empty());
    EXPECT_EQ(manager_.GetPendingTaskCount(), 1u);
    manager_.ExecuteTaskPass();
    EXPECT_EQ(log_.executed, std::vector<int>{5});
    EXPECT_EQ(log_.wrongThread, 0);
    EXPECT_EQ(log_.destroyed, 1);
}

TEST_F(TaskQueueTest, FollowUpRunsOnCompletionAndUnfinishedGoesBackToTheQueue)
{
    // The first task is queued by itself, the second is the first's follow-up.
    auto* first = new CountingTask(&log_, 1, 2);
    auto* waiting = new CountingTask(&log_, 2, 0);
    auto* chained = new CountingTask(&log_, 3, 3);
    first->AddRef();                              // read after the queue drops it
    manager_.QueueTask(waiting);                  // sequence 0, stays
    manager_.QueueTask(first);                    // sequence 1, runs once
    first->AddFollowUpTask(chained);
    EXPECT_EQ(chained->GetSequence(), 1);
    EXPECT_EQ(chained->GetRefCount(), 1);
    chained->AddRef();

    // First completes; chained runs inside the completion, then once more as the queue (on the
    // device thread) executes what it is handed, and stays pending with a fresh sequence.
    manager_.ExecuteTaskPass();
    EXPECT_EQ(first->hooks(), 1);
    EXPECT_EQ(log_.executed, (std::vector<int>{2, 1, 2, 1, 3, 3}));
    EXPECT_EQ(manager_.GetPendingTaskCount(), 1u);
    EXPECT_EQ(chained->GetSequence(), 2);

    manager_.ExecuteTaskPass();   // chained finishes on its third run, after the waiting task
    EXPECT_TRUE(chained->IsDone());
    EXPECT_EQ(log_.executed.back(), 3);
    EXPECT_EQ(chained->Release(), 0);
    EXPECT_EQ(first->Release(), 0);
}

TEST_F(TaskQueueTest, FollowUpsAppendToTheChainEndAndRefusalsTakeNoReference)
{
    auto* head = new CountingTask(&log_, 1, 0);
    head->AddRef();
    auto* second = new CountingTask(&log_, 2, 1);
    auto* third = new CountingTask(&log_, 3, 1);
    auto* refused = new CountingTask(&log_, 4, 1, /*refuses=*/1);
    head->SetSequence(9);
    head->AddFollowUpTask(second);
    head->AddFollowUpTask(third);
    head->AddFollowUpTask(refused);
    head->AddFollowUpTask(nullptr);
    EXPECT_EQ(head->GetFollowUp(), second);
    EXPECT_EQ(second->GetFollowUp(), third);
    EXPECT_FALSE(third->HasFollowUp());
    EXPECT_EQ(third->GetSequence(), 9);
    EXPECT_EQ(refused->GetRefCount(), 0);
    delete refused;

    // Completing the head cascades through the chain at once; all three finish.
    head->Complete();
    head->Complete();   // a second completion does nothing
    EXPECT_EQ(head->hooks(), 1);
    EXPECT_EQ(log_.executed, (std::vector<int>{2, 3}));
    EXPECT_EQ(log_.destroyed, 3);   // second, third and the refused one
    EXPECT_EQ(manager_.GetPendingTaskCount(), 0u);
    EXPECT_EQ(head->Release(), 0);
}

TEST_F(TaskQueueTest, QueueingMakesEveryLinkOfTheChainCountSafelyAcrossThreads)
{
    // The creator releases its follow-ups while the device thread completes their predecessors.
    auto* head = new CountingTask(&log_, 1, 0);
    auto* second = new CountingTask(&log_, 2, 0);
    auto* third = new CountingTask(&log_, 3, 0);
    head->AddFollowUpTask(second);
    head->AddFollowUpTask(third);
    EXPECT_FALSE(second->IsThreadSafe());
    std::thread([&] { manager_.QueueTask(head); }).join();
    for (CDrawManagerTask* t : {static_cast<CDrawManagerTask*>(head), static_cast<CDrawManagerTask*>(second),
                                static_cast<CDrawManagerTask*>(third)})
        EXPECT_TRUE(t->IsThreadSafe()) << t->GetSequence();
    // A follow-up attached to a shared chain is shared from the start.
    auto* late = new CountingTask(&log_, 4, 0);
    head->AddFollowUpTask(late);
    EXPECT_TRUE(late->IsThreadSafe());
}

TEST_F(TaskQueueTest, ReleaseAllTasksDropsPendingAndActiveWithoutRunningThem)
{
    std::thread([&] {
        for (int i = 0; i < 4; ++i) manager_.QueueTask(new CountingTask(&log_, i, 0));
    }).join();
    manager_.TakePendingTasks();
    std::thread([&] { manager_.QueueTask(new CountingTask(&log_, 9, 0)); }).join();
    manager_.ReleaseAllTasks();
    EXPECT_EQ(log_.destroyed, 5);
    EXPECT_TRUE(log_.executed.empty());
    EXPECT_EQ(manager_.GetActiveTaskCount(), 0u);
}

} // namespace
} // namespace bxtest
