// A saved game as read and checked by the first pass of a load, before anything of the running
// game changes: plain values, and new objects that nothing else references yet.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/campaign/PartyTriple.h"
#include "game/campaign/SaveGameRecords.h"
#include "game/campaign/classAd.h"
#include "game/campaign/classState.h"
#include "game/campaign/classWorld.h"

class CPoliticalActivist;
class CScenario;
class CStateMap;
class classPlayer;

// A record kept as the bytes it was read from (and, when its owner's handler read it, what the
// handler kept).
struct SavedRecordBytes {
    bool present = false;
    std::string bytes;
    std::shared_ptr<void> handlerData;
};

struct SavedCampaign {
    SavedCampaign() = default;
    ~SavedCampaign();
    SavedCampaign(const SavedCampaign&) = delete;
    SavedCampaign& operator=(const SavedCampaign&) = delete;

    uint32_t version = 0;

    // World record.
    uint32_t mapMode = 0;
    std::string gameId, playerName, gameName, mapName;
    uint32_t difficulty = 0, campaignLength = 0, gameSpeed = 0, startingFunds = 0;
    uint8_t networkRole = 0, actionMode = 0, activePlayer = 0, currentWeek = 0, lastWeek = 0;
    float weekFraction = 0.0f;
    uint16_t totalElectoralVotes = 0, votingStates = 0, undecidedElectoralVotes = 0;
    uint8_t decidedStates = 0, electionRunning = 0;
    SavedRecordBytes candidateRegistry;
    CScenario* scenario = nullptr;             // one reference
    std::array<PartyTriple, classWorld::kPollWeeks> polls;
    std::unique_ptr<classPlayer> players[2];
    std::vector<std::array<classState::SideBlock, 2>> sideBlocks;
    struct Ad {
        AdRecord record;
        uint16_t id = 0;
        uint8_t week = 0;
        uint8_t state = 0;
        uint16_t weeksRunning = 0;
    };
    std::vector<Ad> ads;
    uint8_t focusedSide = 2;

    // The rest of the file.
    uint8_t cheatsUsed = 0;
    std::vector<int32_t> allegiance;
    struct Issue {
        std::string name;
        std::string record;                     // the issue record's bytes
    };
    std::vector<Issue> issues;
    std::vector<classWorld::ForumSlot> forumSlots;
    SavedRecordBytes interview;
    uint32_t turnTick = 0, weekCounter = 0;
    std::vector<SavedOperative> operatives;
    std::vector<CPoliticalActivist*> activists;  // owned until applied
    SavedRecordBytes news;
    uint32_t networkMode = 0;
    SavedRecordBytes processes;
    bool hasSetupFlags = false;
    uint32_t randomPopulation = 0, randomWealth = 0, randomDemographics = 0;
    struct StateValues {
        uint32_t votingPop = 0, wealth = 0;
        std::array<uint32_t, 3> share{}, second{};
    };
    std::vector<StateValues> stateValues;

    // The extras this program keeps in the file's reserved text, which other readers skip.
    bool hasExtras = false;
    uint32_t seed = 0, randomIssues = 0;
    std::vector<std::optional<classState::SaveExtras>> stateExtras;

    // The map the file was saved on, when the world holds another one (one reference).
    CStateMap* map = nullptr;
};

// The 120-byte ad definition block of the file.
void WriteAdDefinition(SaveWriter& out, const AdRecord& record);
bool ReadAdDefinition(SaveReader& in, AdRecord& record);
