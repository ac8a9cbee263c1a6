// The week pass: structures, awareness bonuses, top issues, operatives, candidates and ads
// work; awareness decays where a side has no presence; the week's national poll is recorded;
// the players get their weekly update; then the votes are recomputed or the election starts.
#include <set>
#include <vector>

#include "game/campaign/CampaignActions.h"
#include "game/campaign/CampaignPresenter.h"
#include "game/campaign/classAd.h"
#include "game/campaign/classCandidate.h"
#include "game/campaign/classGame.h"
#include "game/campaign/classPlayer.h"
#include "game/campaign/classWorld.h"
#include "game/content/CIssue.h"
#include "game/content/CState.h"

namespace {

// Applies one campaign week's awareness changes to the states and then closes the week. Two sets,
// one per side, start with every state index; a structure, operative, candidate or ad takes its
// state out, and the states left over decay. The poll is taken once those changes are in and
// before the players' updates, and last of all the election starts or the votes are recomputed.
constexpr float kCandidatePresence = 3.0f;
constexpr float kDecay = -1.0f;
constexpr int32_t kAllParties = 3;

// An operative's week: 3 in its state and 1.5 next door when it also works the neighbours, else 1.
void ApplyOperativeWeek(classWorld& world, const classWorld::OperativeRecord& op)
{
    classState* state = world.GetClassState(op.currentState);
    if (!state) return;
    if (op.neighbourFlag) {
        state->AddAwareness(3.0f, op.side);
        // An operative whose state has four neighbours hands out 3 + 4 * 1.5 = 9 in all.
        world.AddAwarenessToAdjacentStates(op.currentState, 1.5f, op.side);
    } else {
        state->AddAwareness(1.0f, op.side);
    }
}

}  // namespace

// Returns how many neighbours received the amount, 0 when the index has no state.
int32_t classWorld::AddAwarenessToAdjacentStates(int32_t state, float amount, int32_t side)
{
    if (!GetState(state)) return 0;
    return SpreadAwarenessToAdjacentStates(*this, state, amount, side);
}

// Must run once per week: a second call would add the awareness again and count another running
// week for each ad.
void classWorld::ProcessWeek()
{
    classAd* firstAd = GetFirstAd();
    const int32_t stateCount = GetStateCount();
    std::set<int32_t> absent[2];
    for (int32_t s = 0; s < stateCount; ++s) {
        absent[0].insert(s);
        absent[1].insert(s);
    }

    // At least one slot, so that data() points at a real element even when there are no issues.
    std::vector<CIssue*> top(static_cast<size_t>(GetIssueCount() > 0 ? GetIssueCount() : 1));
    for (int32_t s = 0; s < stateCount; ++s) {
        CState* state = GetState(s);
        if (!state) continue;
        // Read before the weekly structure effects, so presence is judged by the levels the week
        // began with.
        for (int32_t side = 0; side < 2; ++side)
            if (state->GetStructureLevel(side) > 0) absent[side].erase(s);
        ApplyWeeklyStructures(*this, s);
        for (int32_t side = 0; side < 2; ++side)
            if (classPlayer* p = GetPlayer(side)) state->AddAwareness(p->GetModifier("__AWARENESSBONUS", s), side);
        const int32_t n = state->GetTopIssues(kAllParties, top.data(), static_cast<int32_t>(top.size()));
        // The position in the list is the rank, counted from 0: the third issue returned is
        // recorded with rank 2 for this state.
        for (int32_t j = 0; j < n; ++j)
            if (top[static_cast<size_t>(j)]) top[static_cast<size_t>(j)]->AddRankHistory(s, static_cast<int16_t>(j));
    }

    for (OperativeRecord* op : GetOperatives()) {
        if (!op) continue;
        ApplyOperativeWeek(*this, *op);
        // The side indexes a two-element array, so other values must be kept out. Only the
        // operative's own state counts as presence: a neighbour given 1.5 still decays by 1 unless
        // the side has something else there.
        if (op->side == 0 || op->side == 1) absent[op->side].erase(op->currentState);
    }

    for (int32_t side = 0; side < 2; ++side) {
        classCandidate* candidate = GetPlayerCandidate(side);
        if (!candidate) continue;
        const int32_t here = candidate->GetCurrentState();
        // Erasing an index that is not in the set does nothing, so a state already taken out by a
        // structure needs no check.
        absent[side].erase(here);
        if (classState* state = GetClassState(here)) state->AddAwareness(kCandidatePresence, side);
    }

    for (classAd* ad = firstAd; ad; ad = ad->GetNextAd()) {
        ApplyWeeklyAd(*this, *ad);
        const int32_t owner = ad->GetOwnerSide();
        if (owner == 0 || owner == 1) absent[owner].erase(ad->GetState());
    }

    for (int32_t side = 0; side < 2; ++side)
        for (int32_t s : absent[side])
            if (classState* state = GetClassState(s)) state->AddAwareness(kDecay, side);

    // Stored one entry ahead: the pass of week 4 fills entry 5.
    SetPollHistory(static_cast<int32_t>(GetCurrentWeek()) + 1, ComputeNationalPoll());

    for (int32_t side = 0; side < 2; ++side)
        if (classPlayer* p = GetPlayer(side)) p->ApplyWeeklyUpdate();

    // The last week leaves the votes to the election; without a game object it only refreshes.
    if (GetCurrentWeek() == GetLastWeek()) {
        if (classGame* game = GetGame()) game->StartElection();
    } else {
        RecomputeStateVotes();
    }
    Refresh();
}

void classWorld::Refresh() { PresentRefresh(); }
