// CProcessManager: attaching, removing, finding and updating processes.
#include "engine/foundation/CProcessManager.h"

#include <vector>

#include "engine/foundation/CCompositeProcess.h"

CProcessManager::CProcessManager() = default;

CProcessManager::~CProcessManager()
{
    RemoveAll(false);
}

void CProcessManager::Attach(SmartPtr<CProcess> process)
{
    if (!process) return;
    RecursiveLockGuard guard(&m_lock);
    // Marked under the lock, so a process that dies and leaves at once never ends up flagged.
    process->SetAttached(true);
    m_entries.push_back(Entry{std::move(process), false});
}

bool CProcessManager::TryAttach(SmartPtr<CProcess> process)
{
    if (!process) return false;
    if (!m_lock.TryLock()) return false;
    process->SetAttached(true);
    m_entries.push_back(Entry{std::move(process), false});
    m_lock.Unlock();
    return true;
}

void CProcessManager::MarkRemoved(CProcess* process)
{
    for (Entry& entry : m_entries) {
        if (!entry.removed && entry.process.Get() == process) {
            entry.removed = true;
            ++m_removedCount;
        }
    }
}

void CProcessManager::Remove(SmartPtr<CProcess> process)
{
    if (!process) return;
    {
        RecursiveLockGuard guard(&m_lock);
        ++m_walkDepth;
        MarkRemoved(process.Get());
        process->SetAttached(false);
        EndWalk();
    }
}

void CProcessManager::RemoveAll(bool kill)
{
    RecursiveLockGuard guard(&m_lock);
    ++m_walkDepth;
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
        if (it->removed) continue;
        SmartPtr<CProcess> process = it->process;
        if (kill) process->Kill();
        MarkRemoved(process.Get());
        process->SetAttached(false);
    }
    EndWalk();
}

void CProcessManager::RemoveProcessesOfType(int type)
{
    RecursiveLockGuard guard(&m_lock);
    ++m_walkDepth;
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
        if (it->removed || !it->process || it->process->GetType() != type) continue;
        SmartPtr<CProcess> process = it->process;
        MarkRemoved(process.Get());
        process->SetAttached(false);
    }
    EndWalk();
}

void CProcessManager::FindProcessesOfType(int type, ProcessList& out, bool deep, int compositeType)
{
    RecursiveLockGuard guard(&m_lock);
    ++m_walkDepth;
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
        if (it->removed) continue;
        for (SmartPtr<CProcess> process = it->process; process; process = process->GetNext()) {
            if (process->GetType() == type) {
                out.push_back(process);
            } else if (deep && process->GetType() == compositeType) {
                // Only a real composite has children to search; another process of that type
                // has none.
                if (auto* composite = dynamic_cast<CCompositeProcess*>(process.Get()))
                    composite->FindProcessesOfType(type, out, true, compositeType);
            }
            if (!deep) break;
        }
    }
    EndWalk();
}

void CProcessManager::UpdateProcesses(unsigned long ms)
{
    const unsigned long elapsed = static_cast<unsigned long>(m_timeScale * static_cast<float>(ms));
    RecursiveLockGuard guard(&m_lock);
    ++m_walkDepth;
    // std::list iterators stay valid while entries are appended; nothing is erased until the
    // walk ends, so entries appended during the walk are reached in it.
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
        if (it->removed) continue;
        SmartPtr<CProcess> process = it->process;
        if (process->IsDead()) {
            SmartPtr<CProcess> next = process->GetNext();
            if (next) {
                process->SetNext(SmartPtr<CProcess>());
                Attach(next);
            }
            MarkRemoved(process.Get());
            process->SetAttached(false);
        } else if (process->IsActive() && !process->IsPaused()) {
            process->OnUpdate(elapsed);
        }
    }
    EndWalk();
}

bool CProcessManager::HasProcesses()
{
    RecursiveLockGuard guard(&m_lock);
    return m_entries.size() > m_removedCount;
}

size_t CProcessManager::GetProcessCount()
{
    RecursiveLockGuard guard(&m_lock);
    return m_entries.size() - m_removedCount;
}

void CProcessManager::EndWalk()
{
    if (--m_walkDepth > 0 || m_removedCount == 0) return;
    // Handles are dropped after the entries are unlinked: a destructor that reaches back into
    // this manager then sees a consistent list.
    std::vector<SmartPtr<CProcess>> released;
    released.reserve(m_removedCount);
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        if (it->removed) {
            released.push_back(std::move(it->process));
            it = m_entries.erase(it);
        } else {
            ++it;
        }
    }
    m_removedCount = 0;
    ++m_walkDepth;   // destructors that remove processes only mark them
    released.clear();
    --m_walkDepth;
    if (m_removedCount != 0 && m_walkDepth == 0) {
        ++m_walkDepth;
        EndWalk();
    }
}
