// The library's records of one team of a tournament and of one entity of a team.
#pragma once

#include <cstdint>
#include <string>

#include "client/api/Norvask.h"

class IXMLPropertyBucket;

struct TeamDataRecord {
    std::u16string TeamName;
    int32_t TeamID = 0;
    int32_t TournamentID = 0;
    int32_t TournamentTeamID = 0;
    int32_t ContributingPlayers = 0;
    int32_t Wins = 0;
    int32_t Losses = 0;
    int32_t ReservedNumber = 0;   // always equals EarnedPoints
    int32_t EarnedPoints = 0;
    int32_t GoalPoints = 0;

    // One "TournamentTeamsList" element: every number stored as read (absent: 0, the two
    // tournament ids: requestedTournamentID); TeamName only when not empty.
    void Read(const IXMLPropertyBucket& bucket, int32_t requestedTournamentID);
    void ToEx(_QPL_TeamDataExA* out) const;
    void ToEx(_QPL_TeamDataExW* out) const;
};

struct EntityDataRecord {
    std::u16string EntityName;
    int32_t EntityID = 0;
    int32_t TeamID = 0;
    int32_t TotalPlayers = 0;

    // One "Entity" element: numbers stored as read (absent: 0, TeamID: requestedTeamID);
    // EntityName only when not empty.
    void Read(const IXMLPropertyBucket& bucket, int32_t requestedTeamID);
    void ToEx(_QPL_Entity_DataExA* out) const;
    void ToEx(_QPL_Entity_DataExW* out) const;
};
