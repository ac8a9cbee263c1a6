// The completion trigger process.
#include "game/shell/CTriggerEventProcess.h"

#include "game/shell/CompletionEvents.h"
#include "platform/win32/Synch.h"

// Signals either an event handle or a completion token when initialised, then kills itself.
CTriggerEventProcess::CTriggerEventProcess(HANDLE event) : CProcess(kProcessType), m_event(event) {}

CTriggerEventProcess* CTriggerEventProcess::ForToken(uint32_t token)
{
    // m_event stays null here, so only the token is signalled; token 0 signals nothing.
    auto* process = new CTriggerEventProcess();
    process->m_token = token;
    return process;
}

void CTriggerEventProcess::OnInitialize()
{
    if (m_event) SetEvent(m_event);
    if (m_token) SignalCompletionEvent(m_token);
    Kill();
}
