// An unnamed manual-reset platform event.
#include "engine/foundation/EventSem.h"

#include "engine/foundation/MutexSem.h"
#include "platform/win32/Synch.h"

// Wraps a manual-reset event: after Post, waits return at once until Reset. If creation failed the
// handle stays null, so the calls do nothing and the timed wait and IsPosted return false.
EventSem::EventSem()
{
    m_event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    if (!m_event) m_lastError = kSyncErrorCreate;
}

EventSem::~EventSem()
{
    if (m_event) CloseHandle(m_event);
}

void EventSem::Post()
{
    if (m_event) SetEvent(m_event);
}

void EventSem::Reset()
{
    if (m_event) ResetEvent(m_event);
}

void EventSem::WaitOn()
{
    if (m_event) WaitForSingleObject(m_event, INFINITE);
}

int EventSem::WaitOn(unsigned long ms)
{
    if (!m_event) return FALSE;
    // Where unsigned long has 64 bits, the cast alone would turn 0x100000000 into a wait of 0 ms.
    const DWORD limit = ms >= INFINITE ? INFINITE : static_cast<DWORD>(ms);
    return WaitForSingleObject(m_event, limit) != WAIT_TIMEOUT ? TRUE : FALSE;
}

int EventSem::IsPosted()
{
    if (!m_event) return FALSE;
    return WaitForSingleObject(m_event, 0) == WAIT_OBJECT_0 ? TRUE : FALSE;
}
