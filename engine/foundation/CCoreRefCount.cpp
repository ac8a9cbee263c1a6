// Intrusive reference count with an optional critical section.
#include "engine/foundation/CCoreRefCount.h"

#include "engine/foundation/DebugLog.h"
#include "platform/win32/Synch.h"

#include <new>

namespace {
// Counts references under an optional per-object critical section and deletes the object when
// Release takes the count from 1 to 0. SetThreadSafe creates and removes the section; without one
// the enter and leave helpers do nothing and counting goes on unlocked.
CRITICAL_SECTION* Section(void* p) { return static_cast<CRITICAL_SECTION*>(p); }
}  // namespace

CCoreRefCount::CCoreRefCount() = default;

CCoreRefCount::~CCoreRefCount()
{
    if (m_lock) {
        DeleteCriticalSection(Section(m_lock));
        delete Section(m_lock);
        m_lock = nullptr;
    }
}

void CCoreRefCount::EnterLock()
{
    if (m_threadSafe && m_lock) EnterCriticalSection(Section(m_lock));
}

void CCoreRefCount::LeaveLock()
{
    if (m_threadSafe && m_lock) LeaveCriticalSection(Section(m_lock));
}

LONG CCoreRefCount::AddRef()
{
    EnterLock();
    const LONG count = ++m_count;
    LeaveLock();
    return count;
}

LONG CCoreRefCount::Release()
{
    EnterLock();
    const LONG before = m_count--;
    // Read while the lock is held: once it is left another thread may delete the object.
    const LONG after = m_count;
    LeaveLock();
    if (before == 1) {
        // Has to come after LeaveLock, because the destructor deletes the very section the lock
        // uses.
        delete this;
        return 0;
    }
    return after;
}

LONG CCoreRefCount::GetRefCount()
{
    EnterLock();
    const LONG count = m_count;
    LeaveLock();
    return count;
}

void CCoreRefCount::SetThreadSafe(int on)
{
    // Any nonzero argument becomes TRUE, so a call with 2 after one with 1 returns below and keeps
    // the existing section.
    const BOOL want = on ? TRUE : FALSE;
    if (want == m_threadSafe) return;
    if (!want && m_lock) {
        DeleteCriticalSection(Section(m_lock));
        delete Section(m_lock);
        m_lock = nullptr;
    }
    m_threadSafe = want;
    if (want) {
        auto* section = new (std::nothrow) CRITICAL_SECTION;
        if (!section) {
            EchoDebugMessage("ERROR: Failed to allocate new critical section for ref counting.");
            return;
        }
        InitializeCriticalSection(section);
        m_lock = section;
    }
}
