// Raises a structure's map icon to a level, a level at a time. Where the map's drawing thread
// takes the changes, each step shows at a later frame: the process waits for it before the next.
#pragma once

#include <cstdint>

#include "engine/foundation/CProcess.h"

class CUpdateHQProc : public CProcess {
public:
    static constexpr int kProcessType = 3;
    CUpdateHQProc(int32_t state, int32_t side, int32_t level);

    void OnUpdate(unsigned long ms) override;

    int32_t GetState() const { return m_state; }
    int32_t GetSide() const { return m_side; }
    int32_t GetLevel() const { return m_level; }

private:
    int32_t m_state;
    int32_t m_side;
    int32_t m_level;
    int32_t m_raisedFrom = -1;   // the icon kind the last step was asked from
};
