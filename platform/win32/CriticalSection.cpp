// Critical sections: a recursive lock constructed inside the caller's structure.
#include "platform/win32/Synch.h"

#include <mutex>
#include <new>

#include "platform/win32/Threads.h"

namespace {

// Implements critical sections by constructing a std::recursive_mutex inside the caller's
// structure, so the asserts must hold for the storage to carry it. A section has to be initialized
// before it is entered, and deleted only when no thread holds it. The owner id and depth kept
// beside the mutex change only under the lock once the section is in use.
static_assert(sizeof(std::recursive_mutex) <= sizeof(CRITICAL_SECTION::Lock), "the lock must fit its storage");
static_assert(alignof(std::recursive_mutex) <= 16, "the lock's storage is 16-byte aligned");

std::recursive_mutex& LockOf(LPCRITICAL_SECTION section)
{
    // The mutex was made by placement new in a byte array; std::launder makes the cast pointer
    // refer to that object.
    return *std::launder(reinterpret_cast<std::recursive_mutex*>(section->Lock));
}

} // namespace

void InitializeCriticalSection(LPCRITICAL_SECTION section)
{
    new (section->Lock) std::recursive_mutex();
    section->OwningThread = 0;
    section->RecursionCount = 0;
    section->SpinCount = 0;
}

BOOL InitializeCriticalSectionAndSpinCount(LPCRITICAL_SECTION section, DWORD spinCount)
{
    InitializeCriticalSection(section);
    section->SpinCount = spinCount;
    return TRUE;
}

void DeleteCriticalSection(LPCRITICAL_SECTION section)
{
    LockOf(section).~recursive_mutex();
}

void EnterCriticalSection(LPCRITICAL_SECTION section)
{
    LockOf(section).lock();
    // Written only by the owner while it holds the lock.
    __atomic_store_n(&section->OwningThread, GetCurrentThreadId(), __ATOMIC_RELAXED);
    ++section->RecursionCount;
}

BOOL TryEnterCriticalSection(LPCRITICAL_SECTION section)
{
    if (!LockOf(section).try_lock()) return FALSE;
    __atomic_store_n(&section->OwningThread, GetCurrentThreadId(), __ATOMIC_RELAXED);
    ++section->RecursionCount;
    return TRUE;
}

void LeaveCriticalSection(LPCRITICAL_SECTION section)
{
    // Updated before unlocking, because afterwards another thread may already be writing its own
    // id. At depth 2 the first leave keeps the owner and the second clears it.
    if (--section->RecursionCount == 0) __atomic_store_n(&section->OwningThread, 0u, __ATOMIC_RELAXED);
    LockOf(section).unlock();
}
