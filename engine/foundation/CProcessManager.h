// CProcessManager: the list of live processes, advanced once per tick on the owning thread.
#pragma once

#include <list>

#include "engine/foundation/CProcess.h"
#include "engine/foundation/RecursiveLock.h"
#include "engine/foundation/SmartPtr.h"

using ProcessList = std::list<SmartPtr<CProcess>>;

// Every list operation takes the manager's recursive lock, so a process may attach, remove or
// find processes of its own manager from inside OnUpdate, and other threads may attach
// processes at any time. Removal during a walk (UpdateProcesses, RemoveAll) only marks the
// entry; marked entries are skipped and swept when the outermost walk ends, so removing other
// processes from inside an update is safe. Processes attached during a walk (successors of
// dead processes, attachments made by updates) go to the end of the list and are updated in
// that same walk.
class CProcessManager {
public:
    CProcessManager();
    ~CProcessManager();                 // releases every process without killing it
    CProcessManager(const CProcessManager&) = delete;
    CProcessManager& operator=(const CProcessManager&) = delete;

    // Appends a process and marks it attached. Attaching it twice lists it twice.
    void Attach(SmartPtr<CProcess> process);
    // Attach, unless another thread holds the list (a walk of UpdateProcesses runs the processes
    // under the lock, for as long as they take): false then, and nothing was attached. For
    // threads that must keep answering stop requests while they wait for the list.
    bool TryAttach(SmartPtr<CProcess> process);
    // Removes every entry of this process and clears its attached flag.
    void Remove(SmartPtr<CProcess> process);
    // Removes every process, killing each first when `kill` is set.
    void RemoveAll(bool kill);
    // Removes (without killing, and without attaching successors) every process of a type.
    void RemoveProcessesOfType(int type);
    // Appends the processes of a type. With `deep`, successor chains are searched too, and so
    // are the children of composite processes whose type is `compositeType`.
    void FindProcessesOfType(int type, ProcessList& out, bool deep, int compositeType);
    // Advances every process by ms scaled by the time scale; dead processes hand over to their
    // successors and leave the list.
    void UpdateProcesses(unsigned long ms);

    bool HasProcesses();               // any live entry, read under the lock
    size_t GetProcessCount();          // live entries
    float GetTimeScale() const { return m_timeScale; }
    void SetTimeScale(float scale) { m_timeScale = scale; }

private:
    struct Entry {
        SmartPtr<CProcess> process;
        bool removed = false;
    };

    void MarkRemoved(CProcess* process);
    void EndWalk();                    // sweeps marked entries after the outermost walk

    std::list<Entry> m_entries;
    RecursiveLock m_lock;
    float m_timeScale = 1.0f;
    int m_walkDepth = 0;
    size_t m_removedCount = 0;
};
