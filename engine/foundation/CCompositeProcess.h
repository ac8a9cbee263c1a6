// CCompositeProcess: a process that runs its own child processes side by side and ends with the last.
#pragma once

#include "engine/foundation/CProcess.h"
#include "engine/foundation/CProcessManager.h"

// The children are the process list of the composite's own manager half (time scale 1.0); they
// are attached with Attach. Each update advances the children; when none is left afterwards
// the composite kills itself. Killing the composite kills every remaining child; destroying it
// releases the children without killing them. A paused or inactive composite is not updated,
// so its children stand still too.
class CCompositeProcess : public CProcess, public CProcessManager {
public:
    explicit CCompositeProcess(int type, bool active = true);
    ~CCompositeProcess() override;

    void Kill() override;
    void OnUpdate(unsigned long ms) override;
};
