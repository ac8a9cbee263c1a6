// The computer opponent's scorings over all states: the target state, the fund-raising state and
// an activist's target.
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/foundation/DebugLog.h"
#include "game/campaign/AIOpponent.h"
#include "game/campaign/CPoliticalActivist.h"
#include "game/campaign/PartyTriple.h"
#include "game/campaign/classCandidate.h"
#include "game/campaign/classPlayer.h"
#include "game/campaign/classState.h"
#include "game/campaign/classWorld.h"
#include "game/content/CState.h"
#include "game/campaign/SaturatingMath.h"

namespace {

// Converts the week limits written into the scorings, such as T(25), before they are compared with
// the current week. A bare number in such a test would skip ScaleCampaignWeek.
uint32_t T(uint32_t week) { return ScaleCampaignWeek(week); }

// A score times a factor, truncated to an unsigned number.
uint32_t Scale(uint32_t score, double factor) { return static_cast<uint32_t>(static_cast<double>(score) * factor); }

// What every scoring reads of one state for one side.
struct StateView {
    uint32_t ev = 0;
    int32_t poll0 = 0, poll1 = 0;
    // Kept beside the polls because the scorings look for states where the two disagree: the share
    // leans to the player's party while the poll has it behind.
    float share0 = 0, share1 = 0;
    int32_t awareness = 0;
    int32_t level = 0;
    // Distance between the two polls without sign, so it tells how close the state is but not who
    // leads.
    int32_t gap = 0;
};

StateView ReadState(CState& s, int32_t side)
{
    StateView v;
    v.ev = s.GetElecVotes();
    PartyTriple poll;
    s.ComputePoll(poll, true);
    // Bounded: the scores subtract them and take the distance.
    v.poll0 = BoundedWhole(poll[0], kMaxScoreMagnitude);
    v.poll1 = BoundedWhole(poll[1], kMaxScoreMagnitude);
    v.share0 = s.GetPartyShare(0);
    v.share1 = s.GetPartyShare(1);
    v.awareness = BoundedWhole(s.GetPlayerStateValue(side), kMaxScoreMagnitude);
    v.level = s.GetStructureLevel(side);
    v.gap = std::abs(v.poll0 - v.poll1);
    return v;
}

}  // namespace

namespace AIScoring {

// Gives each state a random score weighted by its electoral votes, bends it by factors and keeps
// the highest. The factors stack and each one truncates, so their order affects the result.
// Returns 0 when there are no states or no score rises above 0.
int32_t ChooseTargetState(classWorld& world, classPlayer& player, AIRandom& random)
{
    const int32_t count = world.GetStateCount();
    if (count <= 0) return 0;
    const uint32_t w = world.GetCurrentWeek();
    const int32_t d = static_cast<int32_t>(world.GetDifficulty());
    const int32_t side = player.GetSide();
    const int32_t party = player.GetParty();
    const float meanEV = static_cast<float>(world.GetAverageElectoralVotes());
    classCandidate* candidate = player.GetCandidate();
    // Without a candidate, -1 matches no index, so no state gets the cut for being the current
    // one.
    const int32_t current = candidate ? candidate->GetCurrentState() : -1;
    const AIMapView& map = GetAIMapView();

    bool anyInterview = false;
    // The map's answers may not be installed yet, and calling an empty std::function throws, so
    // each one is tested before use.
    if (map.interviewIcon) {
        for (int32_t i = 0; i < count && !anyInterview; ++i) {
            int32_t owner = -1;
            anyInterview = map.interviewIcon(i, owner);
        }
    }
    // Strictly between these two weeks, and with no interview icon on the map, the choice is a
    // plain draw over all indices. It uses one draw instead of one per state.
    if (!anyInterview && T(5) < w && w < T(15)) return random.Mod(count);

    uint32_t best = 0;
    int32_t result = 0;
    bool kansas = false;
    for (int32_t i = 0; i < count; ++i) {
        CState* s = world.GetState(i);
        if (!s) continue;
        const StateView v = ReadState(*s, side);
        const float ev = static_cast<float>(v.ev);
        uint32_t e = v.ev + 1;
        if (w < T(8) && v.level < 3) e *= 5;
        // The power flattens the lead of big states. With 10 electoral votes e is 11 and gives 5;
        // early in the campaign with a level below 3 it is 55 and gives 16.
        const uint32_t vv = static_cast<uint32_t>(std::pow(static_cast<double>(e), 0.7));
        const int32_t status = map.questionMarkStatus ? map.questionMarkStatus(i, side) : -1;
        // A question mark with status 0 or 2 widens the draw about tenfold. For vv = 16 and d = 2
        // the weight is 6 + 180 = 186 instead of 18, so the draw below runs to 190 instead of 22.
        const uint32_t wgt = (status == 0 || status == 2) ? static_cast<uint32_t>(3 * d) + 10 * (vv + 2) : vv + 2;
        uint32_t c = static_cast<uint32_t>(random.Mod(static_cast<int32_t>(wgt + 5)));
        const int32_t a = v.awareness;
        // Both bonuses apply to a little-known side: awareness 3 adds 8, awareness 10 adds 3.
        if (a < 5) c += 5;
        if (a < 20) c += 3;
        // Late in the campaign a state where the player's party leads in both poll and share keeps
        // a tenth of its score. Truncation turns anything below 10 into 0, which cannot win.
        if (party == 1 && v.poll1 > 1.2 * v.poll0 && v.share1 > v.share0 && w > T(25)) c = Scale(c, 0.1);
        if (party == 0 && v.poll0 > 1.15 * v.poll1 && v.share0 > v.share1 && w > T(25)) c = Scale(c, 0.1);
        if (a > 50 && (v.poll1 > 1.2 * v.poll0 || v.poll0 > 1.2 * v.poll1)) c = Scale(c, 0.7);
        // Doubles large states where the side has no structure and is little known, unless the
        // rival's share is clearly ahead. Party 1 asks for more votes: with a mean of 10 it needs
        // 15, party 0 needs 11.
        if (meanEV < ev && party == 0 && v.level == 0 && v.share1 < 1.05f * v.share0 && a < 30) c = Scale(c, 2.0);
        if (1.4f * meanEV < ev && party == 1 && v.level == 0 && v.share0 < 1.05f * v.share1 && a < 30) c = Scale(c, 2.0);
        if (0.8f * meanEV < ev && a > 50 && party == 1 && v.poll1 < v.poll0 && v.share0 < v.share1) c = Scale(c, 1.3);
        if (w > T(35) && v.gap < 3) c = Scale(c, 1.5);
        if (0.8f * meanEV < ev && a > 50 && party == 0 && v.poll0 < v.poll1 && v.share1 < v.share0) c = Scale(c, 1.3);
        if (party == 0 && v.poll1 > 1.4 * v.poll0 && a > 70) c = Scale(c, 0.25);
        if (party == 1 && v.poll0 > 1.4 * v.poll1 && a > 70) c = Scale(c, 0.25);
        // Above 1.5 times the mean this factor and the 1.3 one below both apply, so a score of 100
        // becomes 180 and then 324.
        if (1.5f * meanEV < ev && party == 1 && v.poll1 < v.poll0 && v.share0 < v.share1) c = Scale(c, 1.8);
        if (1.5f * meanEV < ev && party == 0 && v.poll0 < v.poll1 && v.share0 > v.share1) c = Scale(c, 1.8);
        if (1.3f * meanEV < ev && party == 1 && v.poll1 < v.poll0 && v.share0 < v.share1) c = Scale(c, 1.8);
        if (1.3f * meanEV < ev && party == 0 && v.poll0 < v.poll1 && v.share1 < v.share0) c = Scale(c, 1.8);
        if (v.gap < 10) c = Scale(c, 1.2);
        int32_t owner = -1;
        // Added after the factors, so a state scaled down to 0 can still win through an interview
        // slot of its own side.
        if (map.interviewIcon && map.interviewIcon(i, owner) && owner == side) c += static_cast<uint32_t>(17 * d);
        if (i == current) c /= 3;
        // Strictly greater, so the lower index wins a tie.
        if (c > best) {
            best = c;
            result = i;
        }
        // Tests the leader so far, so the debug message also appears when a later state overtakes
        // index 15.
        if (result == 15) kansas = true;
    }
    if (kansas) DebugMessage("AI: I love Kansas but I don't know why!");
    return result;
}

int32_t ChooseFundRaisingState(classWorld& world, classPlayer& player, AIRandom& random)
{
    const int32_t side = player.GetSide();
    // Starts below 0 so that the first state is taken even with a score of 0.
    int32_t bestScore = -1;
    int32_t result = 0;
    for (int32_t i = 0; i < world.GetStateCount(); ++i) {
        CState* s = world.GetState(i);
        if (!s) continue;
        const int32_t f = s->GetFundRaisersHeld(side);
        // Each fund-raiser already held lowers the yield; f + 1 keeps the divisor above 0. Wealth
        // 100 gives 100 with none held and 50 after three.
        const int32_t c = static_cast<int32_t>(static_cast<double>(s->GetWealth()) / std::sqrt(static_cast<double>(f + 1)));
        // Half of c is certain and the rest is drawn: c = 50 scores 25 to 75.
        const int32_t score = random.Mod(c + 1) + c / 2;
        if (score > bestScore) {
            bestScore = score;
            result = i;
        }
    }
    return result;
}

int32_t ChooseActivistTarget(classWorld& world, classPlayer& player, int32_t kind, AIRandom& random)
{
    const int32_t side = player.GetSide();
    const int32_t party = player.GetParty();
    // A fixer goes to the first activist in the other side's list whose kind is among the cases,
    // without any draw. If none matches, it is scored like the other kinds.
    if (kind == CPoliticalActivist::kFixer) {
        std::vector<CPoliticalActivist*> theirs;
        world.ListActivistsOfOwner(1 - side, theirs);
        for (CPoliticalActivist* a : theirs) {
            if (a->GetOwner() == side) continue;
            switch (a->GetKind()) {
            case 19: case 17: case 16: case 18: case 13: case 7:
                return a->GetState();
            default:
                break;
            }
        }
    }
    const uint32_t w = world.GetCurrentWeek();
    const float meanEV = static_cast<float>(world.GetAverageElectoralVotes());
    uint32_t best = 0;
    int32_t result = 0;
    for (int32_t i = 0; i < world.GetStateCount(); ++i) {
        CState* s = world.GetState(i);
        if (!s) continue;
        const StateView v = ReadState(*s, side);
        const int32_t a = v.awareness;
        uint32_t c = static_cast<uint32_t>(random.Mod(static_cast<int32_t>(2 * v.ev + 3)));
        // A score of 0 never beats best, so a state already won this late is passed over.
        if (party == 1 && v.poll1 > 1.05 * v.poll0 && v.share1 > v.share0 && w > T(25)) c = 0;
        if (party == 0 && v.poll0 > 1.05 * v.poll1 && v.share0 > v.share1 && w > T(25)) c = 0;
        if (a > 90 && ((party == 1 && v.poll0 > 1.05 * v.poll1 && v.share1 < v.share0) ||
                       (party == 0 && v.poll1 > 1.05 * v.poll0 && v.share1 > v.share0))) {
            c = Scale(c, 0.2);
        }
        if (a > 50 && party == 1 && v.poll0 > v.poll1 && v.share1 > v.share0) c = Scale(c, 2.0);
        if (w > T(35) && v.gap < 3) c = Scale(c, 2.0);
        if (a > 50 && party == 0 && v.poll0 < v.poll1 && v.share1 < v.share0) c = Scale(c, 2.0);
        // Stacks with the cut for awareness above 90: a score of 100 falls to 20 and then to 5.
        if (party == 0 && v.poll1 > 1.25 * v.poll0 && a > 70) c = Scale(c, 0.25);
        if (party == 1 && v.poll0 > 1.25 * v.poll1 && a > 70) c = Scale(c, 0.25);
        if (1.3f * meanEV < static_cast<float>(v.ev) && party == 1 && v.poll0 > v.poll1 && v.share1 > v.share0) c = Scale(c, 1.8);
        if (1.3f * meanEV < static_cast<float>(v.ev) && party == 0 && v.poll0 < v.poll1 && v.share1 < v.share0) c = Scale(c, 1.8);
        if (v.gap < 5) c = Scale(c, 1.5);
        if (c > best) {
            best = c;
            result = i;
        }
    }
    return result;
}

}  // namespace AIScoring
