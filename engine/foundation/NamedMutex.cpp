// The single-instance lock over the platform's named (per-user lock file) mutex.
#include "engine/foundation/NamedMutex.h"

#include "platform/win32/Errors.h"
#include "platform/win32/Synch.h"

NamedMutex::NamedMutex(const char* name, int initialOwner)
{
    m_mutex = CreateMutexA(nullptr, initialOwner ? TRUE : FALSE, name);
    m_created = m_mutex != nullptr;
    m_lastError = ::GetLastError();
    m_alreadyExists = m_lastError == ERROR_ALREADY_EXISTS;
}

NamedMutex::~NamedMutex()
{
    if (m_mutex) CloseHandle(m_mutex);
}
