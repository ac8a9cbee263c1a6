// Printing's device work: at once on the device thread, else a task the caller waits for.
#include "game/screens/PrintDeviceWork.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <new>
#include <string>

#include "engine/foundation/DebugLog.h"
#include "engine/render/CDrawManager.h"
#include "engine/render/CDrawManagerTask.h"
#include "engine/render/DrawManagerThread.h"
#include "engine/foundation/CThread.h"

namespace {

std::atomic<int> g_timeoutMs{10000};

// Pending until the device thread claims it (Running) or the waiter withdraws it (Withdrawn).
enum class WorkState { Pending, Running, Finished, Withdrawn };

class CPrintDeviceWorkTask : public CDrawManagerTask {
public:
    CPrintDeviceWorkTask(const char* name, const std::function<HRESULT()>& work) : m_name(name ? name : ""), m_work(work)
    {
    }

    const char* GetName() override { return m_name.c_str(); }

    void Execute() override
    {
        WorkState expected = WorkState::Pending;
        if (m_state.compare_exchange_strong(expected, WorkState::Running)) {
            const HRESULT hr = m_work();
            {
                std::lock_guard<std::mutex> guard(m_mutex);
                m_result = hr;
                m_state.store(WorkState::Finished);
            }
            m_finished.notify_all();
        }
        Complete();
    }

    // The work's result; E_FAIL when it was withdrawn before the device thread took it: after
    // the time-out, or at once when `gone` (asked between slices of the wait) says no device
    // thread will ever take it.
    HRESULT Wait(int timeoutMs, const std::function<bool()>& gone, bool* withdrawn)
    {
        *withdrawn = false;
        std::unique_lock<std::mutex> lock(m_mutex);
        const auto finished = [this] { return m_state.load() == WorkState::Finished; };
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            const auto slice = std::min(until, std::chrono::steady_clock::now() + std::chrono::milliseconds(50));
            if (m_finished.wait_until(lock, slice, finished)) return m_result;
            if (std::chrono::steady_clock::now() >= until) break;
            if (gone && m_state.load() == WorkState::Pending) {
                lock.unlock();
                const bool noDevice = gone();
                lock.lock();
                if (noDevice) break;
            }
        }
        WorkState expected = WorkState::Pending;
        if (m_state.compare_exchange_strong(expected, WorkState::Withdrawn)) {
            *withdrawn = true;
            return E_FAIL;
        }
        // Already running: what it uses belongs to the caller, so its end is awaited.
        m_finished.wait(lock, finished);
        return m_result;
    }

private:
    std::string m_name;
    std::function<HRESULT()> m_work;   // refers to the caller's objects: runs only while the caller waits
    std::atomic<WorkState> m_state{WorkState::Pending};
    std::mutex m_mutex;
    std::condition_variable m_finished;
    HRESULT m_result = E_FAIL;
};

// Set when a step gave up on a paused render thread: the steps after it, while the same pause
// lasts, fail at once instead of each waiting out its own time-out.
std::atomic<bool> g_gaveUpOnPause{false};

// Why no device thread will take print work, or null while one may.
const char* NoDeviceReason(CDrawManager* manager)
{
    if (!manager->GetNativeDevice()) return "there is no display device";
    if (manager->IsDeviceLost()) return "the display device is lost (its pages would print blank)";
    if (!manager->IsThreaded()) return nullptr;
    CThread* thread = GetGfxThread();
    if (!thread) return "the render thread is not running";
    if (!thread->IsRunning(0) || thread->isStopEventSignaled(0)) return "the render thread has ended";
    return nullptr;
}

bool RenderThreadPaused(CDrawManager* manager)
{
    CThread* thread = manager->IsThreaded() ? GetGfxThread() : nullptr;
    return thread && thread->IsSuspended();
}

} // namespace

void SetPrintDeviceWorkTimeout(int milliseconds) { g_timeoutMs.store(milliseconds < 1 ? 1 : milliseconds); }
int GetPrintDeviceWorkTimeout() { return g_timeoutMs.load(); }

HRESULT RunPrintDeviceWork(const char* name, const std::function<HRESULT()>& work)
{
    if (!work) return E_INVALIDARG;
    CDrawManager* manager = GetDrawManager();
    if (!manager || manager->IsDeviceThread()) return work();
    const char* label = name ? name : "Print work";
    if (const char* reason = NoDeviceReason(manager)) {
        DebugMessage("WARNING: %s cannot run: %s", label, reason);
        return E_FAIL;
    }
    if (!RenderThreadPaused(manager)) {
        g_gaveUpOnPause.store(false);
    } else if (g_gaveUpOnPause.load()) {
        DebugMessage("WARNING: %s cannot run: the render thread is still paused", label);
        return E_FAIL;
    }
    auto* task = new (std::nothrow) CPrintDeviceWorkTask(name, work);
    if (!task) return E_OUTOFMEMORY;
    task->SetThreadSafe(1);   // this thread and the render thread both release it
    task->AddRef();
    manager->QueueTask(task);
    bool withdrawn = false;
    const char* goneReason = nullptr;
    const HRESULT hr = task->Wait(g_timeoutMs.load(), [&] { return (goneReason = NoDeviceReason(manager)) != nullptr; },
                                  &withdrawn);
    if (withdrawn && goneReason) {
        DebugMessage("WARNING: %s was withdrawn: %s", label, goneReason);
    } else if (withdrawn) {
        if (RenderThreadPaused(manager)) g_gaveUpOnPause.store(true);
        DebugMessage("WARNING: %s was withdrawn: the render thread did not take it within %d ms", label, g_timeoutMs.load());
    }
    task->Release();
    return hr;
}
