// Signals a completion at its first update: the successor of a placement process, so that the
// requester of an action resumes once the action's presentation finished.
#pragma once

#include <cstdint>

#include "engine/foundation/CProcess.h"
#include "platform/win32/WinTypes.h"

class CTriggerEventProcess : public CProcess {
public:
    static constexpr int kProcessType = 4;
    // An event of this process (not owned: the caller keeps it open until the process ran).
    explicit CTriggerEventProcess(HANDLE event);
    // A record's completion token (signalled and forgotten through the completion table, so a
    // closed waiter's event is never touched).
    static CTriggerEventProcess* ForToken(uint32_t token);
    void OnInitialize() override;

private:
    CTriggerEventProcess() : CProcess(kProcessType) {}
    HANDLE m_event = nullptr;
    uint32_t m_token = 0;
};
