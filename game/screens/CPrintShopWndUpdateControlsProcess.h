// The one-shot process that refills the print shop on the update after it is shown, once the
// popup handling that showed it has finished.
#pragma once

#include "engine/foundation/CProcess.h"

class CPrintShopWndUpdateControlsProcess : public CProcess {
public:
    CPrintShopWndUpdateControlsProcess() : CProcess(1) {}
    void OnUpdate(unsigned long ms) override;
};
