// The same small campaign seated both ways (player 0 Left, player 0 Right): support, polls and
// margins with the lean, the map colours, projected and final tallies, national standings and
// ads of other types, every figure worked by hand.
#include <cmath>

#include "game/campaign/CampaignActions.h"
#include "game/campaign/CampaignOperations.h"
#include "game/campaign/Election.h"
#include "game/campaign/MapColours.h"
#include "game/campaign/classAd.h"
#include "game/campaign/classCandidate.h"
#include "game/campaign/classGame.h"
#include "game/campaign/classState.h"
#include "game/shell/GameMessages.h"
#include "tests/game/campaign/ActionsFixture.h"

namespace {

// Party colours of the scenario: Left blue, Right red.
const MapColour kLeft{0.1f, 0.1f, 0.9f, 1.0f};
const MapColour kRight{0.9f, 0.1f, 0.1f, 1.0f};

MapColour Blend(const MapColour& target, float t)
{
    MapColour out{0.0f, 0.0f, 0.0f, 1.0f};
    for (int i = 0; i < 3; ++i) out[i] = kMapGrey[i] + t * (target[i] - kMapGrey[i]);
    return out;
}

void ExpectColour(const MapColor& got, const MapColour& want, const char* what)
{
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(got[i], want[i], 1e-4) << what << " [" << i << "]";
}

// Hand figures. Every state: 1000 voters, party voters 500 / 400 / 100, one issue (JOBS,
// importance 5, position 2 for every party) and a trait that weighs nothing. Both candidates
// read JOBS at their party default 2 x 5 = 10, so candidate strength is 5 x 2 x 10 = 100 with
// every party, (100^1.5 + 300)^1.5 on both sides, and the cross-party discount halves each
// side's strength with the other party's voters: a side wins 2/3 of its own party, 1/3 of the
// other and half of the independents. Left side: 333 + 133 + 50 = 516 caring voters; Right
// side: 166 + 266 + 50 = 482. Support = trunc((awareness + 50) / 150 x that).
//   A: awareness 20 / 20, lean +1: Left 240, Right 224.
//   B: Left 100, Right 5, lean 0:  Left 516, Right 176.
//   C: Left 5, Right 100, lean -1: Left 189, Right 482.
// C is a state as a campaign starts it (awareness 5) leaning one point Right: the Left side's
// support with the lean is 189 x 0.99 = 187.11; putting the lean on side 0 instead gives the
// Left side 189 x 1.01 = 190.89 when player 0 plays the Right, four votes off.
struct StateCase {
    float leftAwareness, rightAwareness, lean;
    int32_t leftSupport, rightSupport;
    float pollLeft, pollRight, pollUndecided;   // with the lean, by party
    float margin;                               // (Left - Right) / (|Left| + |Right|), lean applied
};
const StateCase kStates[3] = {
    // 240 x 1.01 = 242.4, 224 x 0.99 = 221.76: 20.64 / 464.16.
    {20, 20, 1, 240, 224, 24.24f, 22.176f, 53.584f, 0.0444675f},
    {100, 5, 0, 516, 176, 51.6f, 17.6f, 30.8f, 0.4913295f},      // 340 / 692
    {5, 100, -1, 189, 482, 18.711f, 48.682f, 32.607f, -0.4447197f},   // -299.71 / 673.93
};

class Seating : public ActionsWorld, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override
    {
        rightFirst = GetParam();
        ActionsWorld::SetUp();
        leftSide = rightFirst ? 1 : 0;
        rightSide = 1 - leftSide;
        scenario->SetPartyColor(0, kLeft);
        scenario->SetPartyColor(1, kRight);
        world->SetLastWeek(41);   // the campaign runs: polls carry the lean
        for (int s = 0; s < 3; ++s) {
            classState* state = world->GetClassState(s);
            state->SetAwareness(kStates[s].leftAwareness, leftSide);
            state->SetAwareness(kStates[s].rightAwareness, rightSide);
            state->SetLean(kStates[s].lean);
        }
        world->SetSetupValue(16, 2);   // Difficulty 2: scores are 3 x popular votes
    }

    int leftSide = 0, rightSide = 1;
};

INSTANTIATE_TEST_SUITE_P(PlayerZero, Seating, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "Right" : "Left"; });

TEST_P(Seating, SupportPollAndMarginFollowTheParties)
{
    EXPECT_EQ(world->GetLeftPartySide(), leftSide);
    for (int s = 0; s < 3; ++s) {
        const StateCase& c = kStates[s];
        EXPECT_EQ(world->GetStateSupport(s, leftSide), c.leftSupport) << s;
        EXPECT_EQ(world->GetStateSupport(s, rightSide), c.rightSupport) << s;
        PartyTriple poll;
        S(s)->ComputePoll(poll, true);
        EXPECT_NEAR(poll[0], c.pollLeft, 1e-3) << s;
        EXPECT_NEAR(poll[1], c.pollRight, 1e-3) << s;
        EXPECT_NEAR(poll[2], c.pollUndecided, 1e-3) << s;
        // The margin runs Left minus Right with the lean on the Left side, as the poll has it:
        // in A the Left side's support with the lean is 242.4, not 240 x 0.99 = 237.6.
        EXPECT_NEAR(S(s)->GetMargin(), c.margin, 1e-5) << s;
        EXPECT_NEAR(S(s)->GetPollShare(0), c.pollLeft, 1e-3) << s;
    }
    // The one conversion: side order and party order exchange both ways.
    const PartyTriple bySide(1, 2, 3);
    const PartyTriple byParty = world->SwapSideAndPartyOrder(bySide);
    EXPECT_EQ(byParty[leftSide], 1.0f);
    EXPECT_EQ(world->SwapSideAndPartyOrder(byParty), bySide);
}

TEST_P(Seating, MapColoursReadThePartiesNotTheSeats)
{
    // Margin: A leads Left by 0.0445 (blend 0.0245), B Left by 0.4913, C Right by 0.4447.
    world->SetMapModeValue(5);
    world->UpdateMapColors(-1);
    ExpectColour(S(0)->GetMeshColor(), Blend(kLeft, 0.0244675f), "margin A");
    ExpectColour(S(1)->GetMeshColor(), Blend(kLeft, 0.4713295f), "margin B");
    ExpectColour(S(2)->GetMeshColor(), Blend(kRight, 0.4247197f), "margin C");

    // Polls distributed: A 46 / 42 / 12 (margin below 0.1: grey), B 68 / 26 / 6 and C 28 / 65 / 7
    // with a side above 50 awareness: the full colour of the leading party.
    world->SetMapModeValue(4);
    world->UpdateMapColors(-1);
    ExpectColour(S(0)->GetMeshColor(), kMapGrey, "poll A");
    ExpectColour(S(1)->GetMeshColor(), kLeft, "poll B");
    ExpectColour(S(2)->GetMeshColor(), kRight, "poll C");

    // Results: the colour of the winning side's party.
    world->RecordStateOutcome(0, 0);
    world->RecordStateOutcome(1, 1);
    world->SetMapModeValue(7);
    world->UpdateMapColors(-1);
    ExpectColour(S(0)->GetMeshColor(), rightFirst ? kRight : kLeft, "side 0 won A");
    ExpectColour(S(1)->GetMeshColor(), rightFirst ? kLeft : kRight, "side 1 won B");
    ExpectColour(S(2)->GetMeshColor(), kMapGrey, "C undecided");
}

TEST_P(Seating, ProjectedTalliesAreBySideAndTheScoreReadsThemByParty)
{
    // Projection from the distributed polls, the third value moved in proportion to the shares:
    //   A: Left wins, 52.2727 / 47.7273: 3 votes; popular 500 x 0.522727 = 261.364 (Left
    //      voters), 400 x 0.477273 = 190.909 (Right voters).
    //   B: Left wins, 72.3404 / 27.6596: 5 votes; 361.702 and 110.638.
    //   C: Right wins, 69.8925 / 30.1075: 7 votes; 279.570 (Right) and 150.538 (Left).
    // Left 8 votes and 773.603 voters, Right 7 and 581.117.
    PartyTriple ev, pop;
    world->TallyElectionResults(ev, pop, true);
    EXPECT_EQ(ev[leftSide], 8.0f);
    EXPECT_EQ(ev[rightSide], 7.0f);
    EXPECT_EQ(ev[2], 0.0f);
    EXPECT_NEAR(pop[leftSide], 773.6034f, 2e-3);
    EXPECT_NEAR(pop[rightSide], 581.1173f, 2e-3);
    EXPECT_EQ(pop[2], 0.0f);

    // The Left side wins the projection: trunc(3 x 773.603) x 10; the Right side 3 x 581.117.
    EXPECT_EQ(world->ComputeFinalScore(leftSide, true, true), 23200);
    EXPECT_EQ(P(leftSide)->GetFinalScore(1), 1);
    EXPECT_EQ(world->ComputeFinalScore(rightSide, true, true), 1743);
    EXPECT_EQ(P(rightSide)->GetFinalScore(1), 4);

    // After the election the outcomes count by party: the winners' sides' support.
    world->RecordStateOutcome(0, leftSide);
    world->RecordStateOutcome(1, leftSide);
    world->RecordStateOutcome(2, rightSide);
    PartyTriple oev, opop;
    world->TallyElectionResults(oev, opop, false);
    EXPECT_EQ(oev, PartyTriple(8, 7, 0));
    EXPECT_EQ(opop, PartyTriple(240 + 516 + 189, 224 + 176 + 482, 0));
    EXPECT_EQ(world->ComputeFinalScore(leftSide, false, false), 3 * 945 * 10);
    EXPECT_EQ(world->ComputeFinalScore(rightSide, false, false), 3 * 882);
}

TEST_P(Seating, NationalStandingsAreByParty)
{
    // National poll, weighted by 3, 5 and 7 electoral votes: Left 461.697 / 15 = 30.780, Right
    // 495.302 / 15 = 33.020, undecided 36.200. Folded: Left 48.24, Right 51.76.
    const PartyTriple national = world->ComputeNationalPoll();
    EXPECT_NEAR(national[0], 30.7798f, 1e-3);
    EXPECT_NEAR(national[1], 33.0201f, 1e-3);
    EXPECT_NEAR(national[2], 36.2001f, 1e-3);
    world->SetPollHistory(static_cast<int32_t>(world->GetCurrentWeek()), national);
    // The active player is player 0: the Left party's 48 or the Right party's 51.
    const int32_t own = rightFirst ? 51 : 48;
    EXPECT_TRUE(world->IsActiveShareAbove(own - 1));
    EXPECT_FALSE(world->IsActiveShareAbove(own));
    EXPECT_TRUE(world->IsActiveShareBelow(own + 1));
    EXPECT_FALSE(world->IsActiveShareBelow(own));

    // Electoral totals of the news, projected from support: Left A and B, Right C.
    EXPECT_EQ(ComputeNationalElectoralTotals(*world, true), PartyTriple(8, 7, 0));
    EXPECT_TRUE(GetGame()->IsRaceClose());
    // The first quarter's "Election Update!" (week 10 of 41) records the Left side as leader.
    GetGame()->PostElectionUpdateNewsForWeek(10);
    EXPECT_EQ(GetGame()->GetLeaderAtCheckpoint(0), leftSide);
}

TEST_P(Seating, AFundRaiserReadsItsOwnPartysShare)
{
    // In C (wealth 80000): W = 16000, G = 5 / 10 x 16000 x 0.5 = 4000; the distributed poll is
    // Left 28, Right 65. Left side (awareness 5): 16000 + 4000 + 4000 x 0.28 - 4000 x 0.2 =
    // 20320 -> 20. Right side (awareness 100): 16000 + 4000 + 4000 x 0.65 + 4000 x 0.75 = 25600
    // -> 25.
    for (int side = 0; side < 2; ++side) P(side)->GetCandidate()->SetCurrentState(2);
    EXPECT_EQ(CollectFundRaiser(*world, leftSide), 20);
    EXPECT_EQ(CollectFundRaiser(*world, rightSide), 25);
}

TEST_P(Seating, AdsOfOtherTypesCostNothingAndActLikeAFreeNewspaper)
{
    const int owner = 0, subject = 1;
    for (int s = 0; s < 3; ++s)
        for (int side = 0; side < 2; ++side) world->GetClassState(s)->SetAwareness(20.0f, side);
    classCandidate* candidate = P(owner)->GetCandidate();
    candidate->SetCurrentState(1);
    P(owner)->SetFunds(0);
    for (int32_t type : {3, 100, -1}) {
        const NewAdPayload record{subject, owner, type, "JOBS", 1, -1, 0, -1};
        // Free, but no kind the map can show: nobody may place one.
        EXPECT_FALSE(GetGame()->ValidateAd(record)) << type;
        EXPECT_EQ(AdCost(type, 1, owner), 0) << type;
        EXPECT_EQ(AdMaintenance(type, 1, owner), 0) << type;
    }
    // A priced kind with the funds passes; stamina below 3 refuses it.
    P(owner)->SetFunds(AdCost(0, 1, owner));
    const NewAdPayload newspaper{subject, owner, 0, "JOBS", 1, -1, 0, -1};
    EXPECT_TRUE(GetGame()->ValidateAd(newspaper));
    const int32_t stamina = candidate->GetCurrentStamina();
    candidate->AddStamina(2 - stamina);
    EXPECT_FALSE(GetGame()->ValidateAd(newspaper));
    candidate->AddStamina(stamina - 2);
    P(owner)->SetFunds(0);

    // One kept from elsewhere (a saved campaign) still runs as a free newspaper.

    NewAdPayload placed{subject, owner, 3, "JOBS", 1, -1, 0, 7};
    ASSERT_TRUE(ApplyNewAd(*world, placed));
    ASSERT_TRUE(ApplyAdPlacement(*world, 7));
    classAd* ad = world->FindAd(7);
    ASSERT_NE(ad, nullptr);
    EXPECT_EQ(ad->GetType(), 3);
    EXPECT_EQ(P(owner)->GetFunds(), 0);
    EXPECT_EQ(candidate->GetCurrentStamina(), stamina - 3);
    // No push at placement, no awareness.
    EXPECT_NEAR(P(subject)->GetModifier("JOBS", 1), 10.0f, 1e-5);
    const float ownerB = S(1)->GetPlayerStateValue(owner), subjectB = S(1)->GetPlayerStateValue(subject);
    const float ownerA = S(0)->GetPlayerStateValue(owner);
    // A week: upkeep 0 is paid from nothing, factor 0 moves no stance; awareness a = 0.5 (a
    // newspaper's base with comeliness 0) for the owner, 0.125 for the subject, 0.25 next door.
    ApplyWeeklyAd(*world, *ad);
    EXPECT_EQ(P(owner)->GetFunds(), 0);
    EXPECT_EQ(ad->GetWeeksRunning(), 1u);
    EXPECT_NEAR(P(subject)->GetModifier("JOBS", 1), 10.0f, 1e-5);
    EXPECT_NEAR(S(1)->GetPlayerStateValue(owner), ownerB + 0.5f, 1e-5);
    EXPECT_NEAR(S(1)->GetPlayerStateValue(subject), subjectB + 0.125f, 1e-5);
    EXPECT_NEAR(S(0)->GetPlayerStateValue(owner), ownerA + 0.25f, 1e-5);
    // Taking it down undoes nothing it did not push.
    ASSERT_TRUE(world->DeleteAd(7));
    EXPECT_NEAR(P(subject)->GetModifier("JOBS", 1), 10.0f, 1e-5);
}

}  // namespace
