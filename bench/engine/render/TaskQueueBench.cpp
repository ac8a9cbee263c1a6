// Cost per task of the render task queue: executed inside QueueTask, through a pass, and handed
// to the render thread.
#include <benchmark/benchmark.h>

#include <atomic>
#include <thread>

#include "engine/foundation/CThread.h"
#include "engine/render/CDrawManager.h"
#include "engine/render/DrawManagerThread.h"
#include "platform/d3d9/SdlWindow.h"

namespace {

// Measures what one task costs on three routes through CDrawManager: finished inside QueueTask,
// finished by a later pass, and executed by a thread running GfxThreadProc. The run count given to
// BenchTask decides whether its first execution completes it. Completions are counted in
// g_finished, which tells the threaded benchmark that its batch is done. Each benchmark installs
// its manager with SetDrawManager before it queues anything.
std::atomic<long> g_finished{0};

// Finishes on the given run.
class BenchTask : public CDrawManagerTask {
public:
    explicit BenchTask(int runs) : runs_(runs) {}
    void Execute() override
    {
        // With two runs the first call leaves 1 and returns without completing, so the task is
        // still pending for the pass; the second reaches 0 and completes it.
        if (--runs_ <= 0) {
            ++g_finished;
            Complete();
        }
    }

private:
    int runs_;
};

void BM_QueueExecutedAtOnce(benchmark::State& state)
{
    CDrawManager manager;
    SetDrawManager(&manager);
    for (auto _ : state) manager.QueueTask(new BenchTask(1));
    state.SetItemsProcessed(state.iterations());
    SetDrawManager(nullptr);
}
BENCHMARK(BM_QueueExecutedAtOnce);

void BM_QueueUnthreadedPass(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    CDrawManager manager;
    SetDrawManager(&manager);
    for (auto _ : state) {
        for (int i = 0; i < n; ++i) manager.QueueTask(new BenchTask(2));   // first run inside
        manager.ExecuteTaskPass();
    }
    state.SetItemsProcessed(state.iterations() * n);
    SetDrawManager(nullptr);
}
BENCHMARK(BM_QueueUnthreadedPass)->Arg(1000);

void BM_QueueRenderThread(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    HWND window = bx::d3d9::CreateSdlWindow("bench", 64, 48, false);
    auto* manager = new CDrawManager;
    manager->SetThreaded(1);
    SetDrawManager(manager);
    auto* thread = new CThread(GfxThreadProc, new GfxThreadStart{window, 64, 48, 1, 0});
    SetGfxThread(thread);
    thread->Pause();
    thread->Resume();
    for (auto _ : state) {
        // The counter is never reset, so the target is relative: after 3,000 completions a batch
        // of 1,000 waits for 4,000.
        const long target = g_finished.load() + n;
        for (int i = 0; i < n; ++i) manager->QueueTask(new BenchTask(1));
        while (g_finished.load() < target) std::this_thread::yield();
    }
    state.SetItemsProcessed(state.iterations() * n);
    // The thread is stopped before the manager and window it was started with are destroyed.
    thread->Stop(1);
    SetGfxThread(nullptr);
    delete thread;
    delete manager;
    bx::d3d9::DestroySdlWindow(window);
}
// The work is done on another thread, so wall time is used in place of this thread's CPU time.
BENCHMARK(BM_QueueRenderThread)->Arg(1000)->UseRealTime();

} // namespace
