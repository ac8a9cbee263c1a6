// The game controller's and the world's answers to the game-flow processes: the new campaign's
// schedules, the world's action mode and the marks the two keep. The shell derives its own
// services from these and adds the windows' answers.
#pragma once

#include "game/shell/GameFlowServices.h"

class CampaignFlowServices : public IGameFlowServices {
public:
    // One interview process per invitation (the controller's interview schedule).
    void ScheduleInterviews() override;
    // The street activists of the campaign (the controller's activist schedule).
    void PlanRandomEvents() override;
    // The world's action mode: the other action windows close and the mode's popup opens.
    void SetWorldActionMode(int32_t mode) override;
    // The controller's solo-restart mark (it stays until the game is left).
    bool TakeSoloRestartMark() override;
    void ClearTurnSuspension() override;
    // The world's skip-presentation flag.
    bool IsPresentationSkipped() override;
};
