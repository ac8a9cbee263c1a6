// An unnamed, recursive platform mutex.
#pragma once

#include "platform/win32/WinTypes.h"

// Last error kept when a synchronisation object could not be created.
constexpr DWORD kSyncErrorCreate = 1008;

class MutexSem {
public:
    MutexSem();
    ~MutexSem();

    void Request();                 // waits until granted; the owner may request again
    int RequestIfFree();            // true only when the mutex was obtained at once
    void Release();                 // one Release per Request
    int IsOwned();                  // true when another thread holds it now
    DWORD GetLastError() const { return m_lastError; }

    MutexSem(const MutexSem&) = delete;
    MutexSem& operator=(const MutexSem&) = delete;

private:
    DWORD m_lastError = 0;
    HANDLE m_mutex = nullptr;
};

// Holds a MutexSem for a scope.
class MutexSemGuard {
public:
    explicit MutexSemGuard(MutexSem& m) : m_mutex(m) { m_mutex.Request(); }
    ~MutexSemGuard() { m_mutex.Release(); }
    MutexSemGuard(const MutexSemGuard&) = delete;
    MutexSemGuard& operator=(const MutexSemGuard&) = delete;
private:
    MutexSem& m_mutex;
};
