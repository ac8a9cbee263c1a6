// The render thread's procedure: device creation, then task passes and frames until stopped.
#include "engine/render/DrawManagerThread.h"

#include <atomic>
#include <memory>

#include "engine/foundation/CThread.h"
#include "engine/foundation/DebugLog.h"
#include "engine/render/CDrawManager.h"
#include "platform/d3d9/DeviceHooks.h"
#include "platform/win32/Threads.h"

namespace {
// Runs the render thread: it creates the device, publishes the result, waits for its own thread
// object and then alternates task passes with frames until a stop is signalled. The two atomics
// are what it shares with other threads, one holding the thread object and the other the device
// result. The creator has to call SetGfxThread once the thread exists, because the loop takes its
// stop and pause requests from that object.
std::atomic<CThread*> g_gfxThread{nullptr};
std::atomic<HRESULT> g_initResult{kGfxInitPending};

// Compares thread ids, so an object that belongs to another thread counts as not yet set.
CThread* CurrentGfxThread()
{
    CThread* thread = g_gfxThread.load();
    return thread && thread->GetThreadID() == GetCurrentThreadId() ? thread : nullptr;
}

// The GL context follows the device's user: give it up before anyone else may take it.
void ReadyToPause(CThread* thread, CDrawManager* manager)
{
    if (manager->GetNativeDevice()) bx::d3d9::ReleaseDeviceThread(manager->GetNativeDevice());
    // Raised only after the device is released, because a waiter may act as soon as it sees the
    // flag.
    if (thread) thread->SetIsReadyToPause(1);
    Sleep(0);
}
} // namespace

CThread* GetGfxThread() { return g_gfxThread.load(); }
void SetGfxThread(CThread* thread)
{
    // Reset before the pointer is cleared, so the old result is gone by the time the null is
    // visible.
    if (!thread) g_initResult.store(kGfxInitPending);
    g_gfxThread.store(thread);
}
HRESULT GetGfxThreadInitResult() { return g_initResult.load(); }

unsigned GfxThreadProc(void* startRecord)
{
    if (!startRecord) return 0;
    // Takes ownership before the manager check, so the early return frees the record too.
    std::unique_ptr<GfxThreadStart> start(static_cast<GfxThreadStart*>(startRecord));
    CDrawManager* manager = GetDrawManager();
    if (!manager) return 0;
    // Two fields are passed by address, so the record must outlive this call.
    const HRESULT hr = manager->InitializeDevice(start->window, start->width, start->height,
                                                 &start->windowed, &start->multisample);
    start.reset();
    // Published on failure as well; the thread carries on either way, hence the null checks on the
    // native device.
    g_initResult.store(hr);

    // The creator stores the thread object right after constructing it; a creator that never
    // does leaves a thread without stop or pause requests, which ends instead of spinning.
    CThread* thread = nullptr;
    for (int waited = 0; !(thread = CurrentGfxThread()); ++waited) {
        // With one Sleep(1) per round, this gives up after roughly a minute or more.
        if (waited >= 60000) {
            EchoDebugMessage("WARNING: Gfx Thread has no thread object and ends");
            if (manager->GetNativeDevice()) bx::d3d9::ReleaseDeviceThread(manager->GetNativeDevice());
            return 0;
        }
        Sleep(1);
    }

    while (!thread->isStopEventSignaled(0)) {
        // Going back to the loop condition keeps a stop request effective during a pause.
        if (thread->isPauseEventSignaled(0)) {
            ReadyToPause(thread, manager);
            continue;
        }
        manager->SetDeviceThreadId(GetCurrentThreadId());
        manager->TakePendingTasks();
        const uint32_t n = manager->GetActiveTaskCount();
        for (uint32_t i = 0; i < n; ++i) {
            // Once a stop is signalled, the remaining rounds run no task.
            if (thread->isStopEventSignaled(0)) continue;
            // A task whose turn meets a pause is passed over without counting an attempt, and i
            // moves on.
            if (thread->isPauseEventSignaled(0)) {
                ReadyToPause(thread, manager);
                continue;
            }
            CDrawManagerTask* task = manager->GetActiveTask(i);
            if (!task) continue;
            task->Execute();
            if (!task->IsDone()) task->IncrementAttempts();
        }
        // Sorted only after the loop, which addresses tasks by index.
        if (n) manager->SortActiveTasks();
        if (!thread->isStopEventSignaled(0)) manager->RenderFrame();
        if (thread->isPauseEventSignaled(0)) ReadyToPause(thread, manager);
    }
    if (const uint32_t left = manager->GetActiveTaskCount())
        EchoDebugMessage("WARNING: Gfx Thread is ending but %ld tasks remain", static_cast<long>(left));
    if (manager->GetNativeDevice()) bx::d3d9::ReleaseDeviceThread(manager->GetNativeDevice());
    return 0;
}
