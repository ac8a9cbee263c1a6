// The vote model of classWorld: the per-state vote table, recomputed lazily on the first read
// after a change.
#include <algorithm>
#include <cmath>
#include <new>

#include "engine/foundation/DebugLog.h"
#include "game/campaign/classPlayer.h"
#include "game/campaign/classState.h"
#include "game/campaign/classWorld.h"
#include "game/content/CIssue.h"
#include "game/content/CState.h"
#include "game/content/CStateMap.h"
#include "game/campaign/SaturatingMath.h"

namespace {

// A fractional power of a negative trait has no value: such a trait counts as 0.
float TraitPower(float value, float exponent) { return value > 0.0f ? std::pow(value, exponent) : 0.0f; }

}  // namespace

// Setting the count to 0 is what disables the table: support then reads as 0 and a recompute
// returns at once.
void classWorld::FreeStateVotes()
{
    std::lock_guard<std::recursive_mutex> guard(m_voteLock);
    m_votes.clear();
    m_votes.shrink_to_fit();
    m_voteStateCount = 0;
}

// Sizes the table to the current map and marks it dirty, so the zeros written here are replaced on
// the first read. Without a map the table stays empty.
void classWorld::AllocateStateVotes()
{
    FreeStateVotes();
    if (!m_stateMap) return;
    std::lock_guard<std::recursive_mutex> guard(m_voteLock);
    const int32_t n = m_stateMap->GetStateCount();
    try {
        m_votes.assign(static_cast<size_t>(std::max(n, 0)), std::array<int32_t, 2>{0, 0});
    } catch (const std::bad_alloc&) {
        DebugMessage("AllocateStateVotes failed to allocate table for %ld states.", static_cast<long>(n));
        m_votes.clear();
        // A failed allocation leaves the same state as a freed table, so later reads return 0
        // instead of indexing missing rows.
        m_voteStateCount = 0;
        return;
    }
    m_voteStateCount = static_cast<uint32_t>(std::max(n, 0));
    MarkVotesDirty();
}

int32_t classWorld::GetStateSupport(int32_t state, int32_t side)
{
    if (side != 0 && side != 1) return 0;
    std::lock_guard<std::recursive_mutex> guard(m_voteLock);
    // The bound is the table's own size, not the map's, because the table is what gets indexed.
    if (state < 0 || static_cast<uint32_t>(state) >= m_voteStateCount) return 0;
    CState* s = GetState(state);
    // One dirty state is enough to trigger the pass, which then refreshes every dirty state, not
    // just the one asked for.
    if (AreVotesDirty() || (s && s->IsDirty())) RecomputeLocked();
    return m_votes[static_cast<size_t>(state)][static_cast<size_t>(side)];
}

void classWorld::RecomputeStateVotes()
{
    std::lock_guard<std::recursive_mutex> guard(m_voteLock);
    RecomputeLocked();
}

void classWorld::RedrawStateLeans()
{
    for (int32_t i = 0; i < GetStateCount(); ++i)
        if (CState* s = GetState(i)) s->DrawLean();
}

// Starts at 1, so a player without positive traits is neutral. Charisma 4 with exponent 0.5 adds 2
// and credibility 9 adds 3, giving 6. Exponents below 1 flatten high values, while compassion's
// 1.5 makes them count more: 4 adds 8.
float SumTraitFactor(classPlayer* p, float charismaExponent)
{
    if (!p) return 1.0f;
    return 1.0f + TraitPower(p->GetTraitValue("_CHARISMA", -1), charismaExponent) +
           TraitPower(p->GetTraitValue("_COMELINESS", -1), 0.2f) +
           TraitPower(p->GetTraitValue("_EXPERIENCE", -1), 0.4f) +
           TraitPower(p->GetTraitValue("_CREDIBILITY", -1), 0.5f) +
           TraitPower(p->GetTraitValue("_RELIGIOUS", -1), 0.1f) +
           TraitPower(p->GetTraitValue("_MINORITYAPPEAL", -1), 0.1f) +
           TraitPower(p->GetTraitValue("_COMPASSION", -1), 1.5f);
}

float classWorld::TraitFactor(int32_t side) { return SumTraitFactor(GetPlayer(side), 0.5f); }

PartyTriple classWorld::CandidateStrength(CState* state, int32_t side, const CIssue* issue, float traitFactor)
{
    PartyTriple out;
    classPlayer* p = GetPlayer(side);
    if (!p) return out;    // a side without a player brings no strength
    PartyTriple t;
    state->GetStateStance(issue, t);
    const float b = p->GetModifier(issue->GetName(), state->GetStateIndex());
    for (int i = 0; i < 3; ++i) {
        float v = t[i] * b * traitFactor;
        // Stance 20, modifier 3 and trait factor 2 give 120; with modifier -3 the negative product
        // becomes 1. This keeps the fractional powers in ComputeSideTotal defined.
        out[i] = v < 0.0f ? 1.0f : v;
    }
    return out;
}

// Estimates one side's supporters in a state by splitting the voters who care about each issue
// according to the strengths of both candidates. The side must have a player, which
// RecomputeLocked checks; the other side may be empty and then has strength 0.
int32_t classWorld::ComputeSideTotal(CState* state, int32_t side, const std::vector<PartyTriple>& importances,
                                     const PartyTriple& sums, const uint32_t voters[3], float traitFactors[2])
{
    const int32_t other = 1 - side;
    classPlayer* pj = GetPlayer(side);
    const int32_t party = pj->GetParty();
    const float multJ = 1.0f + state->GetVoteMultiplier(side);
    const float multO = 1.0f + state->GetVoteMultiplier(other);
    int64_t total = 0;
    for (int32_t k = 0; k < GetIssueCount(); ++k) {
        const CIssue* issue = GetIssueByIndex(k);
        if (!issue) continue;
        const PartyTriple& imp = importances[static_cast<size_t>(k)];
        PartyTriple X = CandidateStrength(state, side, issue, traitFactors[side]);
        PartyTriple Y = CandidateStrength(state, other, issue, traitFactors[other]);
        float xs[3], ys[3];
        for (int i = 0; i < 3; ++i) {
            float x = std::pow(X[i], 1.5f);
            float y = std::pow(Y[i], 1.5f);
            // The added 300 softens the contest and keeps an empty side above zero. Strength 100
            // against 0 gives 1300 against 300, and after the second power a share of about 0.9,
            // not 1.
            x += 300.0f;
            y += 300.0f;
            xs[i] = std::pow(x < 0.0f ? 1.0f : x, 1.5f) * multJ;
            ys[i] = std::pow(y < 0.0f ? 1.0f : y, 1.5f) * multO;
        }
        // Each candidate counts half among the voters of the other major party. With equal
        // strengths that gives two thirds at home, one third with the rival and one half in party
        // 2.
        if (party == 1) {
            xs[0] *= 0.5f;
            ys[1] *= 0.5f;
        } else {
            xs[1] *= 0.5f;
            ys[0] *= 0.5f;
        }
        for (int i = 0; i < 3; ++i) {
            // A party to which no issue matters here has no caring voters.
            const float caring = sums[i] > 0.0f ? std::fabs(imp[i]) / sums[i] * static_cast<float>(voters[i]) : 0.0f;
            // If an issue holds 20 of an importance sum of 100 among 5000 voters, 1000 of them
            // care, and this share decides how many go to the side.
            const float denom = xs[i] + ys[i];
            const float share = denom > 0.0f ? std::max(xs[i] / denom, 0.0f) : 0.0f;
            // Each term is cut to a whole number before adding, and the sum is kept in 64 bits
            // until it is capped on return.
            total += SaturatingCast<int32_t>(share * caring);
        }
    }
    return static_cast<int32_t>(std::min<int64_t>(total, INT32_MAX));
}

// The caller must hold m_voteLock, since the table is written here without taking it.
void classWorld::RecomputeLocked()
{
    if (m_voteStateCount == 0) return;
    // With the global flag set every state is redone, otherwise only those marked dirty
    // themselves.
    const bool all = AreVotesDirty();
    float traitFactors[2] = {TraitFactor(0), TraitFactor(1)};
    const int32_t issues = GetIssueCount();
    std::vector<PartyTriple> importances(static_cast<size_t>(std::max(issues, 0)));
    // The smaller of the two counts keeps the row index inside the table if map and table differ
    // in size.
    const int32_t n = std::min<int32_t>(GetStateCount(), static_cast<int32_t>(m_voteStateCount));
    for (int32_t si = 0; si < n; ++si) {
        CState* state = GetState(si);
        if (!state || (!all && !state->IsDirty())) continue;
        uint32_t voters[3];
        for (int p = 0; p < 3; ++p) voters[p] = state->GetPartyVoters(p);
        // Importance sums, truncated at every step as whole unsigned numbers (never below 0).
        uint32_t sums[3] = {0, 0, 0};
        for (int32_t k = 0; k < issues; ++k) {
            const CIssue* issue = GetIssueByIndex(k);
            PartyTriple& imp = importances[static_cast<size_t>(k)];
            if (issue) state->GetStateImportance(issue, imp, true);
            else imp.Clear();
            for (int p = 0; p < 3; ++p) {
                // Cutting at each step matters: two importances of 2.7 added to 10 give 12 and
                // then 14, not 15.
                const float next = std::trunc(static_cast<float>(sums[p]) + imp[p]);
                sums[p] = SaturatingCast<uint32_t>(next);
            }
        }
        const PartyTriple sumTriple(static_cast<float>(sums[0]), static_cast<float>(sums[1]), static_cast<float>(sums[2]));
        for (int32_t side = 0; side < 2; ++side) {
            int32_t support = 0;
            if (GetPlayer(side)) {
                const int32_t total = ComputeSideTotal(state, side, importances, sumTriple, voters, traitFactors);
                const float aw = state->GetPlayerStateValue(side);
                // The state value scales the total: 100 keeps all of it, 25 half, and -50 none.
                support = SaturatingCast<int32_t>(std::trunc((aw + 50.0f) / 150.0f * static_cast<float>(total)));
            }
            m_votes[static_cast<size_t>(si)][static_cast<size_t>(side)] = support;
            // The state takes an unsigned total, so a negative support is raised to 0 here, while
            // the table keeps it as computed.
            state->SetSupportTotal(side, static_cast<uint32_t>(std::max(support, 0)));
        }
        // Cleared only after both sides are stored, since either side's read relies on this flag.
        state->ClearDirty();
    }
    m_votesDirty.store(0, std::memory_order_relaxed);
}
