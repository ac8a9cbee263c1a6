// The actions a side takes where its candidate stands: the campaign speech, the fund-raiser and
// the interview answer, computed and applied.
#include <algorithm>
#include <cmath>

#include "game/campaign/CampaignActions.h"
#include "game/campaign/CampaignOperations.h"
#include "game/campaign/classCandidate.h"
#include "game/campaign/classPlayer.h"
#include "game/campaign/classState.h"
#include "game/campaign/classWorld.h"
#include "game/content/CIssue.h"
#include "game/content/CQRBase.h"
#include "game/content/CScenario.h"
#include "game/content/CState.h"
#include "game/shell/GameMessages.h"

namespace {

// Turns a candidate's speech, fund-raiser or interview answer into numbers, and those into changes
// to players and states. Speeches and fund-raisers take two steps: a compute step stores its
// results in the record, and an apply step changes the world from those stored figures without
// working them out again. An interview answer has no compute step and reads its modifiers from the
// scenario. Players are looked up by side, 0 or 1, and a missing one makes the action fail before
// a player or state is changed.
classPlayer* SidePlayer(const classWorld& w, int32_t side) { return (side == 0 || side == 1) ? w.GetPlayer(side) : nullptr; }

float PushAwayFromZero(float s) { return s >= 0.0f ? std::max(s, 1.5f) : std::min(s, -1.5f); }

}  // namespace

// ---- Speech ----------------------------------------------------------------------------------------

bool classWorld::ComputeSpeechEffect(CampaignPayload& record)
{
    // Cleared before the checks, so a refused record carries no main effect.
    record.effects[0] = 0.0f;
    if (!GetClassState(record.state) || !FindIssue(record.issue.c_str())) return false;
    classPlayer* speaker = SidePlayer(*this, record.speakingSide);
    classPlayer* subject = SidePlayer(*this, record.targetSide);
    if (!speaker || !subject) return false;

    const float e = record.forIssue ? 1.0f : -1.0f;
    const float charisma = subject->GetModifier("_CHARISMA", -1);
    float r = 0.0f;
    // The credibility gap counts only when one side speaks about the other; a candidate speaking
    // about himself keeps r at 0.
    if (record.speakingSide != record.targetSide)
        r = 0.01f * (speaker->GetModifier("_CREDIBILITY", -1) - subject->GetModifier("_CREDIBILITY", -1));
    // With charisma 60, comeliness 40 and r at 0, x is 0.1 * (60 + 2) = 6.2, or -6.2 for a speech
    // against the issue.
    const float x = 0.1f * (charisma + 0.05f * subject->GetModifier("_COMELINESS", -1)) * e * (1.0f - r);

    record.effects[0] = 1.5f * x;
    float left, right;
    // Slots 1 to 3 hold the shifts for parties 0 to 2. The speaker's own party and party 2 get all
    // of x and the rival party half: for a party 1 speaker and x = 6.2, party 0 gets 3.1.
    if (speaker->GetParty() == 1) {
        left = x / 2.0f;
        right = x;
    } else {
        left = x;
        right = x / 2.0f;
    }
    record.effects[1] = PushAwayFromZero(left);
    record.effects[2] = PushAwayFromZero(right);
    record.effects[3] = PushAwayFromZero(x);
    // Awareness gains 10 when the speech favours its own side or hurts the other, otherwise 1. An
    // x of exactly 0 gives 10 in both branches.
    if (record.speakingSide == record.targetSide) record.effects[4] = x >= 0.0f ? 10.0f : 1.0f;
    else record.effects[4] = x > 0.0f ? 1.0f : 10.0f;
    // The speaker's political capital is given when the confirmed record is applied, on every
    // machine, not here on the deciding one.
    return true;
}

bool ComputeSpeech(classWorld& world, CampaignPayload& record) { return world.ComputeSpeechEffect(record); }

bool ApplySpeech(classWorld& world, const CampaignPayload& record)
{
    classPlayer* speaker = SidePlayer(world, record.speakingSide);
    classPlayer* subject = SidePlayer(world, record.targetSide);
    if (!speaker || !subject) return false;
    const char* issue = record.issue.c_str();
    // The subject's modifier grows by ten times the main effect, so 9.3 in the record adds 93.
    subject->AddModifier(issue, record.state, 10.0f * record.effects[0]);
    speaker->ChargeStamina(-5);
    auto shiftAndAware = [&](classState* state) {
        for (int32_t party = 0; party < 3; ++party) {
            state->AddImportanceRootShift(issue, party, record.effects[1 + party]);
            state->AddPositionRootShift(issue, party, record.effects[1 + party]);
        }
        // Awareness goes to the side that spoke, even when the speech was about the opponent.
        state->AddAwareness(record.effects[4], record.speakingSide);
    };
    // A record whose state index finds no state is applied to the whole map, and the colours are
    // then refreshed with -1 in place of a state index.
    if (classState* state = world.GetClassState(record.state)) {
        shiftAndAware(state);
        world.UpdateMapColors(record.state);
    } else {
        for (int32_t i = 0; i < world.GetStateCount(); ++i)
            if (classState* s = world.GetClassState(i)) shiftAndAware(s);
        world.UpdateMapColors(-1);
    }
    speaker->AdjustPoliticalCapital(1);
    return true;
}

// ---- Fund-raiser -----------------------------------------------------------------------------------

bool classWorld::CollectFundRaiser(FundRaisePayload& record)
{
    // Each lookup passes null on to the next, so a missing player, candidate or state ends in the
    // single check below.
    classPlayer* player = SidePlayer(*this, record.side);
    classCandidate* candidate = player ? player->GetCandidate() : nullptr;
    CState* state = candidate ? GetState(candidate->GetCurrentState()) : nullptr;
    if (!state) return false;
    const int32_t side = record.side;
    PartyTriple poll;
    state->ComputePoll(poll, true);
    poll.DistributeUndecided();
    // The poll is by party: the side's own party's share.
    const float p = SwapSideAndPartyOrder(poll)[side == 1 ? 1 : 0] / 100.0f;
    const float w = static_cast<float>(state->GetWealth()) * 0.2f;
    const float g = (static_cast<float>(candidate->GetFundRaisingAbility()) / 10.0f) * w * 0.5f;
    const float a = state->GetPlayerStateValue(side);
    // Each fund-raiser already held here takes 4% off: five leave 0.8. From the 22nd on, the floor
    // of 0.125 applies.
    const float d = std::max(1.0f - 0.04f * static_cast<float>(state->GetFundRaisersHeld(side)), 0.125f);
    const float k = 1.0f + player->GetModifier("__FUNDRAISINGPERCENT", candidate->GetCurrentState());
    // With wealth 1000000, w is 200000; ability 10 makes g 100000. A poll share of 0.5 adds 50000
    // and a state value of 25 adds nothing, giving 350000. Five earlier events and no percentage
    // modifier turn that into 280.
    const float amount = std::trunc(k * d * (w + g + g * p + g * (a - 25.0f) / 100.0f) / 1000.0f);
    // A successful event brings in at least 10, so the 0 returned by the overload below can only
    // mean failure.
    record.amount = std::max(static_cast<int32_t>(amount), 10);
    return true;
}

int32_t CollectFundRaiser(classWorld& world, int32_t side)
{
    FundRaisePayload record;
    record.side = side;
    return world.CollectFundRaiser(record) ? record.amount : 0;
}

bool ComputeFundRaiser(classWorld& world, FundRaisePayload& record) { return world.CollectFundRaiser(record); }

bool ApplyFundRaiser(classWorld& world, const FundRaisePayload& record)
{
    classPlayer* player = SidePlayer(world, record.side);
    if (!player || record.amount < 0) return false;
    player->AdjustFunds(record.amount);
    player->ChargeStamina(-3);
    // The event is counted in the state where the candidate stands at the time of applying, which
    // lowers the yield of the next one there. Without a candidate the money is still paid.
    if (classCandidate* c = player->GetCandidate())
        if (classState* state = world.GetClassState(c->GetCurrentState())) state->AddFundRaisersHeld(record.side, 1);
    return true;
}

// ---- Interview answer ------------------------------------------------------------------------------

bool classWorld::ApplyInterviewResponse(int32_t side, int32_t stateIndex, const char* responseName)
{
    classPlayer* player = SidePlayer(*this, side);
    const CResponse* response = (m_scenario && responseName) ? m_scenario->FindResponse(responseName) : nullptr;
    if (!player || !response) return false;
    const int32_t p = player->GetParty();
    // The party indexes the three-entry value rows below, so it must be in range before the loop.
    if (p < 0 || p > 2) return false;
    const float cm = player->GetModifier("_COMELINESS", -1) * 0.015f;
    const float mb = player->GetModifier("_MEDIABIAS", -1) * 0.035f;
    // A negative or unknown index leaves this null, which selects the country-wide branch.
    classState* state = stateIndex >= 0 ? GetClassState(stateIndex) : nullptr;
    for (const ResponseModifier& entry : response->GetModifiers()) {
        const char* name = entry.issue.c_str();
        const float g = entry.values[0][p];
        const float f = entry.values[1][p];
        if (state) {
            // In a single state both values are scaled: comeliness 10 and media bias 4 give 1 +
            // 0.15 + 0.14, so 10 becomes 12.9.
            player->AddModifier(name, stateIndex, g * (1.0f + cm + mb));
            state->AddCommonShift(name, p, f * (1.0f + cm + mb));
            continue;
        }
        // Stays 0 for a name that is no known issue, which switches the personal bonus off.
        float u = 0.0f;
        if (const CIssue* issue = FindIssue(name)) {
            const int32_t lean = issue->GetDefaultImportance(p) * issue->GetDefaultPosition(p);
            // The bonus helps when the answer has the same sign as the party's default leaning and
            // works against it otherwise: with a bonus of 0.29, 10 becomes 12.9 or 7.1. Zero
            // counts as negative on both sides.
            u = ((lean <= 0) == (g <= 0.0f)) ? 1.0f : -1.0f;
        }
        player->AddModifier(name, -1, g * (1.0f + u * (cm + mb)));
        for (int32_t i = 0; i < GetStateCount(); ++i)
            if (classState* s = GetClassState(i)) s->AddCommonShift(name, p, f);
    }
    return true;
}

bool ApplyInterviewResponse(classWorld& world, int32_t side, int32_t state, const char* responseName)
{
    return world.ApplyInterviewResponse(side, state, responseName);
}

bool ApplyInterviewResponse(classWorld& world, const InterviewResponsePayload& record, int32_t state)
{
    return world.ApplyInterviewResponse(record.side, state, record.response.c_str());
}
