// CWaitProcess: a process (type 1) that dies once its wait time has passed.
#pragma once

#include <cstdint>

#include "engine/foundation/CProcess.h"

class CWaitProcess : public CProcess {
public:
    explicit CWaitProcess(uint32_t waitMs);
    void OnUpdate(unsigned long ms) override;

    uint32_t GetElapsed() const { return m_elapsed; }
    uint32_t GetWaitTime() const { return m_waitTime; }

private:
    uint32_t m_elapsed = 0;   // milliseconds counted so far
    uint32_t m_waitTime;      // milliseconds to wait
};
