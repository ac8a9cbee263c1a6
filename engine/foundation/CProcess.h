// CProcess: a timed piece of work that a process manager updates every tick until it is dead.
#pragma once

#include <atomic>
#include <cstdint>

#include "engine/foundation/BxChar.h"
#include "engine/foundation/SmartPtr.h"

// A process is created by its owner, wrapped in a SmartPtr<CProcess> and attached to a manager.
// Each tick it is updated while active and not paused (its first update runs OnInitialize); it
// finishes by Kill, and at the manager's next update its successor (if any) is attached in its
// place and it is removed. Flags are atomic: other threads attach, kill and query processes
// while the main thread updates them.
class CProcess {
public:
    static constexpr uint32_t kFlagAttached = 1;

    // `active` is the second construction argument some processes pass; new processes are active.
    explicit CProcess(int type, bool active = true);
    virtual ~CProcess();                       // releases the successor
    CProcess(const CProcess&) = delete;
    CProcess& operator=(const CProcess&) = delete;

    virtual bool IsDead() const;
    virtual void Kill();
    virtual int GetType() const;
    virtual void SetType(int type);
    virtual bool IsActive() const;
    virtual void SetActive(bool active);
    virtual bool IsAttached() const;
    virtual void SetAttached(bool attached);
    virtual bool IsPaused() const;
    virtual bool TogglePause();                // returns the new paused state
    // Replaces the successor; a successor counts as attached while it waits.
    virtual void SetNext(SmartPtr<CProcess> next);
    // Hangs a process after the last successor of the chain.
    virtual void AppendNext(SmartPtr<CProcess> next);
    // Base behaviour: runs OnInitialize on the first update. Overrides begin with this step.
    virtual void OnUpdate(unsigned long ms);
    virtual void OnInitialize();

    SmartPtr<CProcess> GetNext() const { return m_next; }
    const BXString& GetName() const { return m_name; }
    void SetName(const BXString& name) { m_name = name; }

protected:
    bool IsInitializePending() const { return m_initializePending; }
    // Runs OnInitialize once, as the base OnUpdate does.
    void RunInitializeStep();

private:
    std::atomic<int> m_type;
    std::atomic<bool> m_dead{false};
    std::atomic<bool> m_active;
    std::atomic<bool> m_paused{false};
    bool m_initializePending = true;
    SmartPtr<CProcess> m_next;
    std::atomic<uint32_t> m_flags{0};
    BXString m_name;
};
