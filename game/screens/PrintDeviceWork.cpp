// Printing's device work: at once on the device thread, else a task the caller waits for.
#include "game/screens/PrintDeviceWork.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <new>
#include <string>

#include "engine/foundation/DebugLog.h"
#include "engine/render/CDrawManager.h"
#include "engine/render/CDrawManagerTask.h"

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

    // The work's result; E_FAIL when it was withdrawn before the device thread took it.
    HRESULT Wait(int timeoutMs, bool* withdrawn)
    {
        *withdrawn = false;
        std::unique_lock<std::mutex> lock(m_mutex);
        const auto finished = [this] { return m_state.load() == WorkState::Finished; };
        if (m_finished.wait_for(lock, std::chrono::milliseconds(timeoutMs), finished)) return m_result;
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

} // namespace

void SetPrintDeviceWorkTimeout(int milliseconds) { g_timeoutMs.store(milliseconds < 1 ? 1 : milliseconds); }
int GetPrintDeviceWorkTimeout() { return g_timeoutMs.load(); }

HRESULT RunPrintDeviceWork(const char* name, const std::function<HRESULT()>& work)
{
    if (!work) return E_INVALIDARG;
    CDrawManager* manager = GetDrawManager();
    if (!manager || manager->IsDeviceThread()) return work();
    auto* task = new (std::nothrow) CPrintDeviceWorkTask(name, work);
    if (!task) return E_OUTOFMEMORY;
    task->SetThreadSafe(1);   // this thread and the render thread both release it
    task->AddRef();
    manager->QueueTask(task);
    bool withdrawn = false;
    const HRESULT hr = task->Wait(g_timeoutMs.load(), &withdrawn);
    if (withdrawn)
        DebugMessage("WARNING: %s was withdrawn: the render thread did not take it within %d ms", name ? name : "Print work",
                     g_timeoutMs.load());
    task->Release();
    return hr;
}
