// The render thread on an offscreen device: it creates the device before its first pause,
// executes every task on itself, hands the device over while paused, honours a stop in the
// middle of a pass and reports the tasks left at its end.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <utility>
#include <vector>
#include <thread>

#include "engine/foundation/CThread.h"
#include "engine/render/CDrawManager.h"
#include "engine/render/DrawManagerThread.h"
#include "platform/d3d9/DeviceHooks.h"
#include "platform/d3d9/SdlWindow.h"
#include "tests/engine/foundation/FoundationTestLog.h"
#include "tests/engine/render/TaskDoubles.h"
#include "tests/support/RenderThreadStart.h"

namespace bxtest {
namespace {

class FrameCountingDrawManager : public CDrawManager {
public:
    HRESULT RenderFrame() override
    {
        ++frames;
        return CDrawManager::RenderFrame();
    }
    std::atomic<int> frames{0};
};


// Stops the render thread from inside a pass.
class StopTask : public CDrawManagerTask {
public:
    void Execute() override
    {
        framesAtStop = static_cast<FrameCountingDrawManager*>(GetDrawManager())->frames.load();
        GetGfxThread()->Stop(0);
        Complete();
    }
    static inline std::atomic<int> framesAtStop{-1};
};

// Queues its tasks from the render thread, so that they are all taken by the same next pass.
class LaunchTask : public CDrawManagerTask {
public:
    explicit LaunchTask(std::vector<CDrawManagerTask*> tasks) : tasks_(std::move(tasks)) {}
    void Execute() override
    {
        for (CDrawManagerTask* t : tasks_) GetDrawManager()->QueueTask(t);
        tasks_.clear();
        Complete();
    }

private:
    std::vector<CDrawManagerTask*> tasks_;
};

template <class Pred>
bool WaitFor(Pred pred)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!pred()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

class RenderThreadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window_ = bx::d3d9::CreateSdlWindow("render thread", 64, 48, false);
        ASSERT_NE(window_, nullptr);
        manager_ = new FrameCountingDrawManager;
        manager_->SetThreaded(1);
        SetDrawManager(manager_);
        thread_ = new CThread(GfxThreadProc, new GfxThreadStart{window_, 64, 48, 1, 0});
        SetGfxThread(thread_);
        // Returns once the device exists and the thread waits in its first pause.
        ASSERT_TRUE(PauseStartedGfxThread(thread_));
        ASSERT_EQ(GetGfxThreadInitResult(), S_OK) << capture_.Read();
        log_.deviceThread = thread_->GetThreadID();
    }
    void TearDown() override
    {
        StopThread();
        delete manager_;
        bx::d3d9::DestroySdlWindow(window_);
    }
    void StopThread()
    {
        if (!thread_) return;
        EXPECT_TRUE(thread_->Stop(1));
        SetGfxThread(nullptr);
        delete thread_;
        thread_ = nullptr;
    }

    LogCapture capture_;
    HWND window_ = nullptr;
    FrameCountingDrawManager* manager_ = nullptr;
    CThread* thread_ = nullptr;
    TaskLog log_;
};

TEST_F(RenderThreadTest, DeviceIsReadyBeforeTheFirstPauseAndNoFrameIsDrawnPaused)
{
    EXPECT_NE(manager_->GetNativeDevice(), nullptr);
    EXPECT_EQ(manager_->IsDeviceLost(), 0);
    EXPECT_EQ(CountOf(capture_.Read(), "Device is now ready"), 1u);
    // Frames may run between the device's creation and the pause request, none after it.
    const int before = manager_->frames;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(manager_->frames, before);
    thread_->Resume();
    EXPECT_TRUE(WaitFor([&] { return manager_->frames > before + 2; }));
}

TEST_F(RenderThreadTest, TasksFromAnyThreadExecuteOnlyOnTheRenderThread)
{
    thread_->Resume();
    constexpr int kPerThread = 50;
    std::thread other([&] {
        for (int i = 0; i < kPerThread; ++i) manager_->QueueTask(new CountingTask(&log_, i, 1 + i % 3));
    });
    for (int i = 0; i < kPerThread; ++i) manager_->QueueTask(new CountingTask(&log_, 100 + i, 1 + i % 2));
    other.join();
    EXPECT_TRUE(WaitFor([&] { return log_.destroyed.load() == 2 * kPerThread; }));
    EXPECT_EQ(log_.wrongThread, 0);
    StopThread();
    EXPECT_EQ(manager_->GetActiveTaskCount(), 0u);
}

TEST_F(RenderThreadTest, TheActiveTasksCanBeCountedFromAnotherThreadWhileTheyRun)
{
    thread_->Resume();
    constexpr int kTasks = 120;
    for (int i = 0; i < kTasks; ++i) manager_->QueueTask(new CountingTask(&log_, i, 1 + i % 4));
    // The render thread takes, runs and drops them while this thread counts.
    uint32_t most = 0;
    EXPECT_TRUE(WaitFor([&] {
        most = std::max(most, manager_->GetActiveTaskCount());
        return log_.destroyed.load() == kTasks;
    }));
    EXPECT_LE(most, static_cast<uint32_t>(kTasks));
}

TEST_F(RenderThreadTest, PausedThreadLendsTheDeviceToTheCaller)
{
    // While paused the device is ours; it is given back before resuming.
    IDirect3DDevice9* device = manager_->GetNativeDevice();
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF202020u, 1.0f, 0), S_OK);
    bx::d3d9::ReleaseDeviceThread(device);
    thread_->Resume();
    manager_->QueueTask(new CountingTask(&log_, 1, 1));
    EXPECT_TRUE(WaitFor([&] { return log_.destroyed.load() == 1; }));

    ASSERT_TRUE(thread_->Pause());
    EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0), S_OK);
    bx::d3d9::ReleaseDeviceThread(device);
    thread_->Resume();
    EXPECT_TRUE(WaitFor([&] { return manager_->frames > 0; }));
    EXPECT_EQ(log_.wrongThread, 0);
}

TEST_F(RenderThreadTest, StopInMidPassSkipsTheRestOfThePassAndTheFrame)
{
    thread_->Resume();
    manager_->QueueTask(new LaunchTask({new CountingTask(&log_, 1, 0), new StopTask, new CountingTask(&log_, 3, 0)}));
    ASSERT_TRUE(WaitFor([&] { return thread_->getExitCode() != kThreadStillActive; }));
    EXPECT_EQ(log_.executed, std::vector<int>{1});
    EXPECT_EQ(manager_->frames, StopTask::framesAtStop.load());
    // The pass still sorts: the finished stop task goes, the two unfinished ones are left.
    EXPECT_EQ(CountOf(capture_.Read(), "WARNING: Gfx Thread is ending but 2 tasks remain"), 1u);
}

TEST_F(RenderThreadTest, EndingWithUnfinishedTasksReportsTheirNumber)
{
    thread_->Resume();
    // Each task has run twice: the queue may take a task a pass after the others.
    std::vector<CountingTask*> tasks;
    for (int i = 0; i < 3; ++i) {
        tasks.push_back(new CountingTask(&log_, i, 0));
        manager_->QueueTask(tasks.back());
    }
    ASSERT_TRUE(WaitFor([&] {
        return std::all_of(tasks.begin(), tasks.end(), [](CountingTask* t) { return t->runs() >= 2; });
    }));
    StopThread();
    EXPECT_EQ(CountOf(capture_.Read(), "WARNING: Gfx Thread is ending but 3 tasks remain"), 1u);
    for (uint32_t i = 0; i < manager_->GetActiveTaskCount(); ++i)
        EXPECT_GE(manager_->GetActiveTask(i)->GetAttempts(), 2);
}

} // namespace
} // namespace bxtest
