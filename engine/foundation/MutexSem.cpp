// An unnamed, recursive platform mutex.
#include "engine/foundation/MutexSem.h"

#include "platform/win32/Synch.h"

// Wraps one Win32 mutex that its owning thread may take repeatedly, with one Release for each
// successful request; without a handle, requests and releases do nothing.
MutexSem::MutexSem()
{
    m_mutex = CreateMutexA(nullptr, FALSE, nullptr);
    if (!m_mutex) m_lastError = kSyncErrorCreate;
}

MutexSem::~MutexSem()
{
    if (m_mutex) CloseHandle(m_mutex);
}

void MutexSem::Request()
{
    if (m_mutex) WaitForSingleObject(m_mutex, INFINITE);
}

int MutexSem::RequestIfFree()
{
    if (!m_mutex) return FALSE;
    const DWORD r = WaitForSingleObject(m_mutex, 0);
    return (r == WAIT_OBJECT_0 || r == WAIT_ABANDONED) ? TRUE : FALSE;
}

void MutexSem::Release()
{
    if (m_mutex) ReleaseMutex(m_mutex);
}

int MutexSem::IsOwned()
{
    if (!m_mutex) return FALSE;
    // Tests by trying to take the mutex without waiting. A thread that already holds it succeeds
    // as well, so the caller's own hold gives FALSE.
    const DWORD r = WaitForSingleObject(m_mutex, 0);
    if (r != WAIT_OBJECT_0 && r != WAIT_ABANDONED) return TRUE;
    ReleaseMutex(m_mutex);
    return FALSE;
}
