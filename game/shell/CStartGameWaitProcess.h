// The wait before a new campaign starts: until the game windows exist and both sides are ready,
// then the campaign's interviews and random events are planned and GAMEMSG_STARTGAME is sent.
#pragma once

#include "engine/foundation/CProcess.h"

class CStartGameWaitProcess : public CProcess {
public:
    static constexpr int kProcessType = 10;
    CStartGameWaitProcess() : CProcess(kProcessType) {}
    void OnUpdate(unsigned long ms) override;
    // True once the start was sent.
    bool HasStarted() const { return m_started; }

private:
    bool m_started = false;
};
