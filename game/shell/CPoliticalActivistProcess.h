// An independent street activist that turns up in a state from a given week of the campaign
// (declared here for the game controller; built with the game flow's scheduled processes).
#pragma once

#include <cstdint>

#include "game/shell/CSaveProcess.h"

class CPoliticalActivistProcess : public CSaveProcess {
public:
    static constexpr int kProcessType = 10;
    CPoliticalActivistProcess();
    ~CPoliticalActivistProcess() override;
    virtual void Set(int32_t startWeek, int32_t state, int32_t activistType);
    // The week from which the activist turns up (its record is sent in the first frame of it).
    int32_t GetStartWeek() const { return m_startWeek; }
    void OnUpdate(unsigned long ms) override;
    bool Save(SaveWriter& out) override;
    bool Load(SaveReader& in) override;

private:
    int32_t m_startWeek = -1;
    int32_t m_state = -1;
    int32_t m_type = 23;
};
