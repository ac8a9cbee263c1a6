// A lock its owner thread may take again, with a scoped guard.
#pragma once

#include "platform/win32/WinTypes.h"

#include <atomic>

class RecursiveLock {
public:
    RecursiveLock();
    ~RecursiveLock();

    void Lock();                 // blocks until granted
    bool TryLock();              // takes it only when free or already ours; never waits
    void Unlock();               // on the thread that locked; frees it at the last Unlock
    DWORD GetOwner() const { return m_owner.load(); }    // 0xFFFFFFFF when free
    LONG GetCount() const { return m_count; }

    RecursiveLock(const RecursiveLock&) = delete;
    RecursiveLock& operator=(const RecursiveLock&) = delete;

private:
    std::atomic<DWORD> m_owner{0xFFFFFFFFu};
    LONG m_count = 0;
    void* m_cs;                  // CRITICAL_SECTION*
};

class RecursiveLockGuard {
public:
    explicit RecursiveLockGuard(RecursiveLock* lock) : m_lock(lock) { if (m_lock) m_lock->Lock(); }
    ~RecursiveLockGuard() { if (m_lock) m_lock->Unlock(); }
    RecursiveLockGuard(const RecursiveLockGuard&) = delete;
    RecursiveLockGuard& operator=(const RecursiveLockGuard&) = delete;
private:
    RecursiveLock* m_lock;
};
