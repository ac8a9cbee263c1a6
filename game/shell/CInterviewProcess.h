// An interview invitation that waits for its week of the campaign and then sends
// GAMEMSG_INTERVIEW_SETUP (declared here for the game controller; built with the game flow's
// scheduled processes).
#pragma once

#include <cstdint>
#include <string>

#include "game/shell/CSaveProcess.h"

class CInterviewProcess : public CSaveProcess {
public:
    static constexpr int kProcessType = 10;
    CInterviewProcess();
    ~CInterviewProcess() override;
    // The week it waits for (-1: none), the state and side of the invitation, and its two texts
    // (a second text and the forum's name).
    void Set(int32_t week, int32_t state, int32_t side, const char* secondText, const char* forumName);
    int32_t GetWeek() const { return m_week; }
    void OnUpdate(unsigned long ms) override;
    bool Save(SaveWriter& out) override;
    bool Load(SaveReader& in) override;

private:
    int32_t m_week = -1;
    int32_t m_state = 0;
    int32_t m_side = 0;
    std::string m_secondText;
    std::string m_forumName;
};
