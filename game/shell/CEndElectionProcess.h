// The last step of election night: the campaign's panels are put away, the result's front page
// comes up (its button opens the armed end-of-game summary; without a newspaper the summary is
// armed and opened at once, action mode 19), a local win advances the ladder, the end-of-game
// achievements are checked and the map shows its icons again.
#pragma once

#include <cstdint>

#include "engine/foundation/CProcess.h"

class CEndElectionProcess : public CProcess {
public:
    static constexpr int kProcessType = 3;
    static constexpr int32_t kSummaryMode = 19;

    CEndElectionProcess() : CProcess(kProcessType) {}

    void OnInitialize() override;
};

// What the screens answer for (the shell does not link them); each entry may be null. The main
// screen installs its own entries, the end-of-game screens theirs.
struct EndElectionScreenHooks {
    // The turn counter hidden and the activist cards cleared.
    void (*putAwayCampaignPanels)() = nullptr;
    void (*resetTurnButton)() = nullptr;
};
struct EndElectionSummaryHooks {
    // The summary enters its score when it next shows.
    void (*armHighScore)() = nullptr;
    // The winning player's index by the night's count (-1: no result).
    int32_t (*winner)() = nullptr;
    // Queues the front page of the result for the winner; false when there is no newspaper to
    // show it (the summary then opens at once).
    bool (*showResultPaper)(int32_t winner) = nullptr;
};
void SetEndElectionScreenHooks(const EndElectionScreenHooks& hooks);
void SetEndElectionSummaryHooks(const EndElectionSummaryHooks& hooks);
const EndElectionScreenHooks& GetEndElectionScreenHooks();
const EndElectionSummaryHooks& GetEndElectionSummaryHooks();

// Without the end-of-game screens: the players' counters of electoral votes won, player 1 winning
// only with more than player 0 (-1 without both players).
int32_t ElectionNightWinnerByCounters();
