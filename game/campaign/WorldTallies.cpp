// The election tallies (projected while the campaign runs, from the outcomes afterwards), the
// final score, and the issue summary of the end-of-game screen.
#include <algorithm>
#include <cmath>
#include <string>

#include "engine/foundation/DebugLog.h"
#include "game/campaign/CampaignActionObjects.h"
#include "game/campaign/classGame.h"
#include "game/campaign/classPlayer.h"
#include "game/campaign/classWorld.h"
#include "game/content/CIssue.h"
#include "game/content/CState.h"
#include "game/campaign/SaturatingMath.h"

namespace {

// Adds up electoral and popular votes over the states, turns them into a player's final score and
// ranks the issues for the closing screen. A projection works from polls and yields totals by
// side, while a finished election works from state outcomes and yields totals by party. The score
// therefore swaps projected totals into party order before reading them. The issue summary is
// independent of the tallies and rebuilds its list on each call.
std::string WithThousandsSeparators(int64_t value)
{
    const bool negative = value < 0;
    std::string digits = std::to_string(negative ? -value : value);
    std::string out;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return negative ? "-" + out : out;
}

}  // namespace

// Results are added to the two triples without clearing them, so a caller must pass them in
// zeroed.
void classWorld::TallyElectionResults(PartyTriple& electoral, PartyTriple& popular, bool projection)
{
    const int32_t count = GetStateCount();
    for (int32_t i = 0; i < count; ++i) {
        CState* state = GetState(i);
        if (!state) continue;
        if (projection) {
            PartyTriple poll;
            state->ComputePoll(poll, true);
            poll.DistributeUndecided();
            // The poll is by party; the projection decides and adds by side.
            PartyTriple share = SwapSideAndPartyOrder(poll);
            // A tie goes to side 0.
            const int32_t w = share[0] >= share[1] ? 0 : 1;
            const int32_t l = 1 - w;
            const float total = share[w] + share[l];
            // The third share is split in proportion to the two sides: 45, 30 and 25 give h = 0.6
            // and end as 60 to 40. If both sides have nothing, it is halved.
            const float h = total != 0.0f ? share[w] / total : 0.5f;
            share[w] += share[2] * h;
            share[l] += share[2] * (1.0f - h);
            electoral[w] += static_cast<float>(state->GetElecVotes());
            classPlayer* first = GetPlayer(0);
            const int32_t e = first ? first->GetParty() : 0;
            // The index turns a side into its party: if side 0 plays party 1, side 0 reads the
            // voters of party 1 and side 1 those of party 0.
            popular[w] += static_cast<float>(state->GetPartyVoters(w != e ? 1 : 0)) * share[w] * 0.01f;
            popular[l] += static_cast<float>(state->GetPartyVoters(e != 1 - w ? 1 : 0)) * share[l] * 0.01f;
            continue;
        }
        const int32_t s = GetStateOutcome(i);
        // A state without a winning side adds nothing to either total.
        if (s != 0 && s != 1) continue;
        classPlayer* winner = GetPlayer(s);
        const int32_t party = winner ? winner->GetParty() : -1;
        if (party != 0 && party != 1) continue;
        electoral[party] += static_cast<float>(state->GetElecVotes());
        popular[party] += static_cast<float>(GetStateSupport(i, s));
        // The loser is taken to be the other of parties 0 and 1, which is why the winner's party
        // was limited to those two.
        popular[1 - party] += static_cast<float>(GetStateSupport(i, 1 - s));
    }
}

int32_t classWorld::ComputeFinalScore(int32_t side, bool projection, bool store)
{
    PartyTriple electoral, popular;
    TallyElectionResults(electoral, popular, projection);
    if (projection) {
        // Projected tallies are by side; the score reads them by party.
        electoral = SwapSideAndPartyOrder(electoral);
        popular = SwapSideAndPartyOrder(popular);
    }
    classPlayer* player = (side == 0 || side == 1) ? GetPlayer(side) : nullptr;
    const int32_t party = player ? player->GetParty() : -1;
    if (party < 0 || party > 2) return 0;
    const classGame* game = GetGame();
    // Difficulty 1 gives a factor of 2. With 1200000 popular votes that makes 2400000, or 24000000
    // for the winner.
    const float factor = (game && game->IsMultiplayer()) ? 2.0f * static_cast<float>(GetSetupValue(12)) + 2.0f
                                                         : static_cast<float>(GetDifficulty()) + 1.0f;
    int64_t score = SaturatingCast<int64_t>(std::trunc(static_cast<double>(factor) * popular[party]));
    const bool won = electoral.GetLargestIndex() == party;
    if (won) score *= 10;
    // The score is multiplied in 64 bits and limited here, so a large win stops at the 32-bit
    // maximum instead of wrapping.
    const int32_t result = static_cast<int32_t>(std::clamp<int64_t>(score, INT32_MIN, INT32_MAX));
    if (store && player) player->SetFinalScore(result, won ? 1 : 4);
    if (WasCheatUsed()) {
        DebugMessage("If you had earned this score without cheating it would be %s",
                     WithThousandsSeparators(result).c_str());
        return 0;
    }
    return result;
}

void classWorld::ComputeIssueSummary(std::vector<IssueSummary>& out)
{
    out.clear();
    std::vector<float> weights;
    const int32_t issues = GetIssueCount();
    for (int32_t k = 0; k < issues; ++k) {
        const CIssue* issue = GetIssueByIndex(k);
        // Traits share the issue list but do not belong in the summary.
        if (!issue || issue->IsTrait()) continue;
        PartyTriple total;
        for (int32_t s = 0; s < GetStateCount(); ++s) total += ComputeIssueImpact(s, issue->GetName());
        weights.push_back(total[2]);
        out.push_back({issue->GetName(), total});
    }
    std::sort(weights.begin(), weights.end(), std::greater<float>());
    float s = 0.0f;
    // Only the ten heaviest weights form the base, so the percentages refer to the issues that
    // remain after the cut.
    for (size_t i = 0; i < weights.size() && i < 10; ++i) s += weights[i];
    for (IssueSummary& r : out) {
        PartyTriple& t = r.values;
        // An issue nobody moved and a map whose issues weigh nothing both read 0, not 0/0.
        const float a = t[0] + t[1];
        // The first two values become shares of their own sum: 3 and 1 read as 75 and 25.
        t[0] = a != 0.0f ? t[0] / a * 100.0f : 0.0f;
        t[1] = a != 0.0f ? t[1] / a * 100.0f : 0.0f;
        t[2] = s != 0.0f ? t[2] / s * 100.0f : 0.0f;
    }
    // Issues of equal weight keep the order in which the world lists them.
    std::stable_sort(out.begin(), out.end(),
                     [](const IssueSummary& x, const IssueSummary& y) { return x.values[2] > y.values[2]; });
    // The result has exactly ten rows; with fewer issues the rest are default entries.
    out.resize(10);
}
