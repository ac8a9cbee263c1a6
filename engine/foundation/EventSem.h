// An unnamed manual-reset platform event, created non-signalled.
#pragma once

#include "platform/win32/WinTypes.h"

class EventSem {
public:
    EventSem();
    ~EventSem();

    void Post();
    void Reset();
    void WaitOn();                       // without limit
    int WaitOn(unsigned long ms);        // true unless the wait timed out
    int IsPosted();                      // true when a 0 ms wait finds it set
    DWORD GetLastError() const { return m_lastError; }

    EventSem(const EventSem&) = delete;
    EventSem& operator=(const EventSem&) = delete;

private:
    DWORD m_lastError = 0;
    HANDLE m_event = nullptr;
};
