// The dispatcher's cases of the set-up records: a side's candidate, the world-setup block.
#pragma once

#include <cstdint>

class classGame;
struct CandidateInfoPayload;
struct WorldSetupPayload;

// GAMEMSG_CANDIDATE (side 0) and GAMEMSG_OPPONENT (side 1): the side's setup block takes the
// record's choice on the machines that do not own it; the running mate is set once.
void ApplyCandidateRecord(classGame& game, int32_t side, const CandidateInfoPayload& record);
// GAMEMSG_WORLDSETUP on a guest: the host's block, keeping the guest's own side-1 choice; the
// candidate-file paths of a peer's block are cleared, never opened.
void ApplyWorldSetupRecord(classGame& game, const WorldSetupPayload& record);

// What the front end does once a guest has taken the host's world-setup block: its world setup
// screen selects the block's scenario by name and shows the block's settings. Installed by the
// front end at start-up (null: nothing more).
void SetWorldSetupReceivedHook(void (*hook)());
