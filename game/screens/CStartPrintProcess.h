// The process that prints the print shop's page once the printing notice has been drawn: it
// follows a short wait, and its start runs the print on the main thread.
#pragma once

#include "engine/foundation/CProcess.h"

class CStartPrintProcess : public CProcess {
public:
    static constexpr int kType = 25;
    CStartPrintProcess() : CProcess(kType) {}
    void OnInitialize() override;
};
