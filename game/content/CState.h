// A state of the map: its geography and demographics, and, through classState, its campaign
// half (declared here for the campaign; the map's content reader builds the object behind it).
#pragma once

#include <cstdint>

#include "engine/foundation/CCoreRefCount.h"
#include "game/campaign/classState.h"

class CState : public CCoreRefCount, public classState {
public:
    virtual uint32_t GetElecVotes() const = 0;
    virtual uint32_t GetVotingPop() const = 0;
    // PartyData percentage of party 0..2 (Left, Right, Independent).
    virtual float GetPartyShare(int32_t party) const = 0;
    // trunc(VotingPop x PartyData percentage / 100).
    virtual uint32_t GetPartyVoters(int32_t party) const = 0;
    virtual int32_t GetId() const = 0;            // -1 without a data record
    virtual const char* GetName() const = 0;
    // Allegiance flag 0 (for party 0) or 1 (for party 1).
    virtual bool GetAllegianceFlag(int32_t which) const = 0;
    virtual bool IsAdjacentTo(int32_t stateIndex) const = 0;
};
