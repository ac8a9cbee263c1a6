// A lock its owner thread may take again, on a platform critical section.
#include "engine/foundation/RecursiveLock.h"

#include "platform/win32/Synch.h"
#include "platform/win32/Threads.h"

namespace {
constexpr DWORD kFree = 0xFFFFFFFFu;
CRITICAL_SECTION* Section(void* p) { return static_cast<CRITICAL_SECTION*>(p); }
}  // namespace

RecursiveLock::RecursiveLock() : m_cs(new CRITICAL_SECTION)
{
    InitializeCriticalSection(Section(m_cs));
}

RecursiveLock::~RecursiveLock()
{
    DeleteCriticalSection(Section(m_cs));
    delete Section(m_cs);
}

void RecursiveLock::Lock()
{
    const DWORD me = GetCurrentThreadId();
    if (m_owner.load() == me) {
        // Only the owner reaches here, so the count needs no further guard.
        ++m_count;
        return;
    }
    EnterCriticalSection(Section(m_cs));
    m_owner.store(me);
    m_count = 1;
}

bool RecursiveLock::TryLock()
{
    const DWORD me = GetCurrentThreadId();
    if (m_owner.load() == me) {
        ++m_count;
        return true;
    }
    if (!TryEnterCriticalSection(Section(m_cs))) return false;
    m_owner.store(me);
    m_count = 1;
    return true;
}

void RecursiveLock::Unlock()
{
    if (m_owner.load() != GetCurrentThreadId()) return;   // not ours: refuse rather than corrupt
    if (--m_count > 0) return;
    m_count = 0;
    m_owner.store(kFree);
    LeaveCriticalSection(Section(m_cs));
}
