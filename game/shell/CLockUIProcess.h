// The lock and unlock of the user interface as processes (election night, the lock starters):
// each sets or clears the shell's lock at its start and ends.
#pragma once

#include "engine/foundation/CProcess.h"

class CLockUIProcess : public CProcess {
public:
    static constexpr int kProcessType = 4;
    CLockUIProcess() : CProcess(kProcessType) {}
    void OnInitialize() override;
};

class CUnLockUIProcess : public CProcess {
public:
    static constexpr int kProcessType = 4;
    CUnLockUIProcess() : CProcess(kProcessType) {}
    void OnInitialize() override;
};
