// The draw manager's render task queue: pending and active lists, the pass and the sort.
#include "engine/render/CDrawManager.h"

#include <algorithm>

#include "platform/win32/Threads.h"

void CDrawManager::QueueTask(CDrawManagerTask* task)
{
    if (!task) return;
    // From here the render thread holds it and its follow-ups too (and releases each follow-up as
    // its predecessor completes), while their creator may still release its own references.
    for (CDrawManagerTask* link = task; link; link = link->GetFollowUp())
        if (!link->IsThreadSafe()) link->SetThreadSafe(1);
    task->AddRef();
    if (!m_threaded && IsDeviceThread()) {
        {
            RecursiveLockGuard guard(&m_pendingLock);
            task->SetSequence(m_nextSequence++);
        }
        task->Execute();
        if (task->IsDone()) {
            task->Release();
            return;
        }
        RecursiveLockGuard guard(&m_pendingLock);
        m_pending.push_back(task);
        return;
    }
    // Threaded, or a thread other than the device thread: the device thread runs it next pass.
    RecursiveLockGuard guard(&m_pendingLock);
    task->SetSequence(m_nextSequence++);
    m_pending.push_back(task);
}

void CDrawManager::TakePendingTasks()
{
    Sleep(0);
    RecursiveLockGuard active(&m_activeLock);
    RecursiveLockGuard pending(&m_pendingLock);
    if (m_pending.empty()) return;
    if (m_active.empty()) m_active.swap(m_pending);
    else m_active.insert(m_active.end(), m_pending.begin(), m_pending.end());
    m_pending.clear();
}

// Both may be asked from any thread. While the render thread runs, the task handed out may be
// released by its next sort, so only that thread may use it.
uint32_t CDrawManager::GetActiveTaskCount() const
{
    RecursiveLockGuard guard(const_cast<RecursiveLock*>(&m_activeLock));
    return static_cast<uint32_t>(m_active.size());
}

CDrawManagerTask* CDrawManager::GetActiveTask(uint32_t index) const
{
    RecursiveLockGuard guard(const_cast<RecursiveLock*>(&m_activeLock));
    return index < m_active.size() ? m_active[index] : nullptr;
}

uint32_t CDrawManager::GetPendingTaskCount()
{
    RecursiveLockGuard guard(&m_pendingLock);
    return static_cast<uint32_t>(m_pending.size());
}

void CDrawManager::SortActiveTasks()
{
    RecursiveLockGuard guard(&m_activeLock);
    if (m_active.empty()) return;
    std::sort(m_active.begin(), m_active.end(), [](CDrawManagerTask* a, CDrawManagerTask* b) {
        const int da = a->IsDone(), db = b->IsDone();
        if (da != db) return da < db;
        return a->GetSequence() < b->GetSequence();
    });
    auto firstDone = std::find_if(m_active.begin(), m_active.end(),
                                  [](CDrawManagerTask* t) { return t->IsDone() != 0; });
    for (auto it = firstDone; it != m_active.end(); ++it) ReleaseTask(*it);
    m_active.erase(firstDone, m_active.end());
}

void CDrawManager::ReleaseAllTasks()
{
    std::vector<CDrawManagerTask*> pending, active;
    {
        RecursiveLockGuard a(&m_activeLock);
        RecursiveLockGuard p(&m_pendingLock);
        pending.swap(m_pending);
        active.swap(m_active);
    }
    for (CDrawManagerTask* t : pending) ReleaseTask(t);
    for (CDrawManagerTask* t : active) ReleaseTask(t);
}

void CDrawManager::ExecuteTaskPass()
{
    TakePendingTasks();
    const uint32_t n = GetActiveTaskCount();
    for (uint32_t i = 0; i < n; ++i) {
        CDrawManagerTask* task = GetActiveTask(i);
        if (!task) continue;
        task->Execute();
        if (!task->IsDone()) task->IncrementAttempts();
    }
    SortActiveTasks();
}
