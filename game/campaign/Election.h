// The election's operations that the controller, the map's election night and the tests share.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "game/campaign/PartyTriple.h"
#include "game/shell/GameMessages.h"

class classWorld;

// Every state's winning side (a tie of supporters is drawn with rand() % 2); room for 100 states.
ElectionResultsPayload DecideElectionResults(classWorld& world);
// The states with electoral votes in election night's order: by descending sort key (index
// order without one), then a neighbour of the previous state among the next three moved ahead.
std::vector<int32_t> BuildElectionNightOrder(classWorld& world, const std::function<float(int32_t)>& sortKey);
// What a state's tint records when it finishes: the winner's electoral votes and the outcome.
void RecordElectionStateResult(classWorld& world, int32_t state, int32_t winner);
// Electoral votes per party: projected from the current support, or from the recorded outcomes.
PartyTriple ComputeNationalElectoralTotals(classWorld& world, bool projection);
// 1..4 for the weeks at a quarter, half, three quarters and one before the end; else 0.
int32_t ElectionCheckpoint(uint32_t week, uint32_t lastWeek);
