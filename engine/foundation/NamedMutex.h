// The single-instance lock: a named mutex that says whether another holder already exists
// (per user, across processes, through the platform's lock file).
#pragma once

#include "platform/win32/WinTypes.h"

class NamedMutex {
public:
    NamedMutex(const char* name, int initialOwner);
    ~NamedMutex();

    int AlreadyExists() const { return m_alreadyExists; }
    int Created() const { return m_created; }
    DWORD GetLastError() const { return m_lastError; }

    NamedMutex(const NamedMutex&) = delete;
    NamedMutex& operator=(const NamedMutex&) = delete;

private:
    HANDLE m_mutex = nullptr;
    BOOL m_alreadyExists = FALSE;
    BOOL m_created = FALSE;
    DWORD m_lastError = 0;
};
