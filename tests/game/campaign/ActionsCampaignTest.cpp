// Speeches, fund-raisers, interview answers and structures: the computations and the confirmed
// records worked out by hand on the small campaign.
#include <cmath>

#include "game/campaign/CHeadquarters.h"
#include "game/campaign/CampaignActions.h"
#include "game/campaign/CampaignOperations.h"
#include "game/campaign/classCandidate.h"
#include "game/campaign/classState.h"
#include "game/content/CQRBase.h"
#include "game/content/CStateInfo.h"
#include "tests/game/campaign/ActionsFixture.h"

namespace {

using Speeches = ActionsWorld;
using FundRaisers = ActionsWorld;
using Interviews = ActionsWorld;
using Structures = ActionsWorld;

// Builds a speech record with the speaker first and the subject second. Its effects are left for
// ComputeSpeech to fill in; without further arguments the speech is held in B and is about JOBS.
CampaignPayload Speech(int speaker, int subject, bool forIssue, int state = 1, const char* issue = "JOBS")
{
    CampaignPayload r;
    r.speakingSide = speaker;
    r.targetSide = subject;
    r.state = state;
    r.forIssue = forIssue ? 1 : 0;
    r.issue = issue;
    return r;
}

// The effects are the stance, the shifts for Left, Right and independents, and the awareness. The
// stance is 1.5 x X, and a shift smaller than 1.5 is raised to that size. With X = 2.2 the stance
// is 3.3, Left and independents get 2.2, and the Right's half, 1.1, becomes 1.5. A credibility
// lead of 50 - 30 = 20 leaves 0.8 of an attack, so X = -0.8 and the stance is -1.2. Awareness
// drops from 10 to 1 when the speech helps the opponent or hurts the speaker.
TEST_F(Speeches, EffectsWorkedOutByHand)
{
    struct Case {
        const char* what;
        int speaker, subject;
        bool forIssue;
        float charisma, comeliness;          // of the subject
        float speakerCred, subjectCred;
        float stance, left, right, independent, awareness;
    } cases[] = {
        {"for oneself, no charm: X = 0", 0, 0, true, 0, 0, 0, 0, 0, 1.5f, 1.5f, 1.5f, 10},
        {"against the other, credibility lead 100: R = 1", 0, 1, false, 30, 10, 100, 0, 0, 1.5f, 1.5f, 1.5f, 10},
        {"for oneself: X = 0.1 x (20 + 2) = 2.2", 0, 0, true, 20, 40, 0, 0, 3.3f, 2.2f, 1.5f, 2.2f, 10},
        {"against the other: X = 0.1 x 10 x -1 x 0.8", 0, 1, false, 10, 0, 50, 30, -1.2f, -1.5f, -1.5f, -1.5f, 10},
        {"for the other: X = 1 > 0 gives 1", 0, 1, true, 10, 0, 0, 0, 1.5f, 1.5f, 1.5f, 1.5f, 1},
        {"a Right speaker halves the Left shift: X = 4", 1, 1, true, 40, 0, 0, 0, 6.0f, 2.0f, 4.0f, 4.0f, 10},
        {"against oneself: X = -1 gives 1", 0, 0, false, 10, 0, 0, 0, -1.5f, -1.5f, -1.5f, -1.5f, 1},
    };
    for (const Case& c : cases) {
        SetModifier(c.subject, "_CHARISMA", -1, c.charisma);
        SetModifier(c.subject, "_COMELINESS", -1, c.comeliness);
        SetModifier(c.speaker, "_CREDIBILITY", -1, c.speakerCred);
        // When a side speaks about itself both columns mean the same modifier, and writing the
        // second would wipe out the speaker's credibility set just before.
        if (c.speaker != c.subject) SetModifier(c.subject, "_CREDIBILITY", -1, c.subjectCred);
        CampaignPayload r = Speech(c.speaker, c.subject, c.forIssue);
        const int capital = P(c.speaker)->GetPoliticalCapital();
        ASSERT_TRUE(ComputeSpeech(*world, r)) << c.what;
        EXPECT_NEAR(r.effects[0], c.stance, 1e-5) << c.what;
        EXPECT_NEAR(r.effects[1], c.left, 1e-5) << c.what;
        EXPECT_NEAR(r.effects[2], c.right, 1e-5) << c.what;
        EXPECT_NEAR(r.effects[3], c.independent, 1e-5) << c.what;
        EXPECT_EQ(r.effects[4], c.awareness) << c.what;
        // The computation gives no political capital: that belongs to the confirmed record.
        EXPECT_EQ(P(c.speaker)->GetPoliticalCapital(), capital) << c.what;
        // A row about oneself sets the credibility of one side only. Clearing both here keeps a
        // lead from an earlier row out of the next one.
        SetModifier(c.speaker, "_CREDIBILITY", -1, 0);
        SetModifier(c.subject, "_CREDIBILITY", -1, 0);
    }
    CampaignPayload noState = Speech(0, 0, true, 9);
    // A stale value is put in first to show that a refused computation also clears the effects, so
    // an old result can't be taken for a new one. State 9 doesn't exist; the map has 0 to 2.
    noState.effects[0] = 5;
    EXPECT_FALSE(ComputeSpeech(*world, noState));
    EXPECT_EQ(noState.effects[0], 0.0f);
    CampaignPayload noIssue = Speech(0, 0, true, 1, "NOPE");
    EXPECT_FALSE(ComputeSpeech(*world, noIssue));
}

// ComputeSpeech fills the effects and ApplySpeech then carries them into the world; stamina and
// political capital change in this second step. Calling it again with the same record would add
// everything again.
TEST_F(Speeches, TheConfirmedRecordAppliesOnceOnEveryMachine)
{
    SetModifier(0, "_CHARISMA", -1, 20);
    SetModifier(0, "_COMELINESS", -1, 40);
    SetModifier(0, "JOBS", 1, 30);
    CampaignPayload r = Speech(0, 0, true);
    ASSERT_TRUE(ComputeSpeech(*world, r));
    const int stamina = P(0)->GetStamina();
    const int capital = P(0)->GetPoliticalCapital();
    ASSERT_TRUE(ApplySpeech(*world, r));
    EXPECT_NEAR(P(0)->GetModifier("JOBS", 1), 63.0f, 1e-4);      // 30 + 10 x 3.3
    EXPECT_EQ(P(0)->GetStamina(), stamina - 5);
    EXPECT_EQ(P(0)->GetPoliticalCapital(), capital + 1);
    // The starting 20 plus the record's awareness effect of 10.
    EXPECT_NEAR(S(1)->GetPlayerStateValue(0), 30.0f, 1e-4);
    const auto* shifts = S(1)->GetIssueShifts("JOBS");
    ASSERT_NE(shifts, nullptr);
    // Root shifts: 0.5 x sqrt(|s|), the position one with the shift's sign.
    EXPECT_NEAR((*shifts)[2 * 3 + 0], 0.5f * std::sqrt(2.2f), 1e-5);
    EXPECT_NEAR((*shifts)[2 * 3 + 1], 0.5f * std::sqrt(1.5f), 1e-5);
    EXPECT_NEAR((*shifts)[3 * 3 + 2], 0.5f * std::sqrt(2.2f), 1e-5);
    // The speech was held in B, so A has no entry for the issue at all.
    EXPECT_EQ(S(0)->GetIssueShifts("JOBS"), nullptr);
    r.speakingSide = 3;
    EXPECT_FALSE(ApplySpeech(*world, r));
}

// The yield is K x D x (W + G + G x p + the awareness part) / 1000, cut to a whole number and
// never below 10. D loses 0.04 for each fund-raiser already held: 10 give 0.6, and 22 would give
// 0.12 but stop at 0.125.
TEST_F(FundRaisers, AmountsWorkedOutByHand)
{
    // A: Wealth 50000, so W = 10000; ability 5: G = 0.5 x 10000 x 0.5 = 2500; awareness 45:
    // G x (45 - 25) / 100 = 500; "__FUNDRAISINGPERCENT" 0.5: K = 1.5.
    S(0)->SetAwareness(45.0f, 0);
    SetModifier(0, "__FUNDRAISINGPERCENT", 0, 0.5f);
    PartyTriple poll;
    S(0)->ComputePoll(poll, true);
    poll.DistributeUndecided();
    // The undecided voters are shared out first. This is then the share of side 0's party as a
    // fraction from 0 to 1, taken with the awareness already at 45.
    const float p = poll[0] / 100.0f;
    struct Case {
        int held;
        float d;
    } cases[] = {{0, 1.0f}, {1, 0.96f}, {10, 0.6f}, {22, 0.125f}, {40, 0.125f}};
    for (const Case& c : cases) {
        // The counter can only be moved by an amount here, so the difference brings it to exactly
        // the number the row asks for.
        S(0)->AddFundRaisersHeld(0, c.held - S(0)->GetFundRaisersHeld(0));
        const int expected = static_cast<int>(std::trunc(1.5f * c.d * (10000.0f + 2500.0f + 2500.0f * p + 500.0f) / 1000.0f));
        EXPECT_EQ(CollectFundRaiser(*world, 0), std::max(expected, 10)) << c.held;
    }
    // With awareness below 25 the yield drops; a poor state still yields 10.
    S(0)->AddFundRaisersHeld(0, -S(0)->GetFundRaisersHeld(0));
    // The counter was just brought back to 0, so D is 1 and the comparison below isn't hidden by
    // the minimum of 10.
    const int aware = CollectFundRaiser(*world, 0);
    // The awareness part turns negative below 25: 2500 x (5 - 25) / 100 = -500, where 45 gave
    // +500.
    S(0)->SetAwareness(5.0f, 0);
    EXPECT_LT(CollectFundRaiser(*world, 0), aware);
    S(0)->GetStateInfo()->wealth = 0;
    EXPECT_EQ(CollectFundRaiser(*world, 0), 10);
    // No state under the candidate: no fund-raiser.
    P(1)->GetCandidate()->SetCurrentState(7);
    FundRaisePayload record;
    record.side = 1;
    EXPECT_FALSE(ComputeFundRaiser(*world, record));
}

// The amount is taken from the record as it stands, 1000 + 123, rather than worked out again. The
// held count rises by 1, which lowers D for the next fund-raiser in A. A negative amount is
// refused.
TEST_F(FundRaisers, TheConfirmedRecordPaysChargesAndCounts)
{
    FundRaisePayload record;
    record.side = 0;
    record.amount = 123;
    const int stamina = P(0)->GetStamina();
    ASSERT_TRUE(ApplyFundRaiser(*world, record));
    EXPECT_EQ(P(0)->GetFunds(), 1123);
    EXPECT_EQ(P(0)->GetStamina(), stamina - 3);
    EXPECT_EQ(S(0)->GetFundRaisersHeld(0), 1);
    record.amount = -5;
    EXPECT_FALSE(ApplyFundRaiser(*world, record));
}

// Side 1 belongs to party 1, so the second entry of each triple applies: stance -6 and shift 2 for
// JOBS. In a state both are scaled by 1 + 0.3 + 0.35 = 1.65, which gives -9.9 and 3.3.
TEST_F(Interviews, ResponsesInAStateAndNationally)
{
    auto* response = new CResponse();
    response->AddRef();
    ResponseModifier jobsEntry;
    jobsEntry.issue = "JOBS";
    jobsEntry.values[0] = {4, -6, 8};        // stance by party
    jobsEntry.values[1] = {1, 2, 3};         // shift by party
    response->AddModifier(jobsEntry);
    ResponseModifier nothing;
    nothing.issue = "NOTHING";
    nothing.values[0] = {5, 5, 5};
    nothing.values[1] = {1, 1, 1};
    response->AddModifier(nothing);
    scenario->Responses()["ANSWER"] = response;

    // cm = 20 x 0.015 = 0.3, mb = 10 x 0.035 = 0.35.
    SetModifier(1, "_COMELINESS", -1, 20);
    SetModifier(1, "_MEDIABIAS", -1, 10);
    const float jobs1 = P(1)->GetModifier("JOBS", 1);
    // The answer is stored as "ANSWER" and asked for as "answer", so the lookup ignores case.
    ASSERT_TRUE(ApplyInterviewResponse(*world, 1, 1, "answer"));
    EXPECT_NEAR(P(1)->GetModifier("JOBS", 1) - jobs1, -6.0f * 1.65f, 1e-4);
    EXPECT_NEAR((*S(1)->GetIssueShifts("JOBS"))[4 * 3 + 1], 2.0f * 1.65f, 1e-5);

    // Nationally: JOBS leans positive for party 1 (5 x 2) and the stance -6 is negative: u = -1.
    const float national = P(1)->GetModifier("JOBS", -1);
    ASSERT_TRUE(ApplyInterviewResponse(*world, 1, -1, "ANSWER"));
    // The stance goes against the way JOBS leans for this party, so u = -1 turns the 0.65 from a
    // bonus into a reduction: -6 x 0.35 = -2.1.
    EXPECT_NEAR(P(1)->GetModifier("JOBS", -1) - national, -6.0f * (1.0f - 0.65f), 1e-4);
    // A name that is no issue: neither bonus nor malus.
    EXPECT_NEAR(P(1)->GetModifier("NOTHING", -1), 5.0f, 1e-5);
    // Every state grows by the unscaled 1; B had 1 x 1.65 from the answer given there.
    EXPECT_NEAR((*S(0)->GetIssueShifts("NOTHING"))[4 * 3 + 1], 1.0f, 1e-6);
    EXPECT_NEAR((*S(1)->GetIssueShifts("NOTHING"))[4 * 3 + 1], 2.65f, 1e-6);
    EXPECT_NEAR((*S(2)->GetIssueShifts("NOTHING"))[4 * 3 + 1], 1.0f, 1e-6);

    EXPECT_FALSE(ApplyInterviewResponse(*world, 1, 1, "NO ANSWER"));
    // The answer exists but there is no player on side 2, so nothing can be applied.
    EXPECT_FALSE(ApplyInterviewResponse(*world, 2, 1, "ANSWER"));
}

// Types 1 to 3, 4 to 6 and 7 to 9 are three ladders of levels 1 to 3 at 250, 500 and 1000. The
// first brings money, the second political capital and the third clout. Type 0 stands for an empty
// site.
TEST_F(Structures, TheTenDefinitions)
{
    struct Row {
        int level, cost, amount;
        float awareness;
        int capital, clout;
    } rows[10] = {{0, 0, 0, 0.0f, 0, 0},    {1, 250, 10, 1.0f, 0, 0},  {2, 500, 30, 2.0f, 0, 0},
                  {3, 1000, 90, 3.0f, 0, 0}, {1, 250, 0, 0.5f, 1, 0},   {2, 500, 0, 1.0f, 3, 0},
                  {3, 1000, 0, 2.0f, 7, 0},  {1, 250, 0, 0.5f, 0, 1},   {2, 500, 0, 1.0f, 0, 3},
                  {3, 1000, 0, 2.0f, 0, 7}};
    for (int t = 0; t < 10; ++t) {
        const CHeadquarters* h = world->GetStructureDef(t);
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(h->GetId(), t);
        EXPECT_EQ(h->GetLevel(), rows[t].level);
        EXPECT_EQ(h->GetCost(), rows[t].cost);
        EXPECT_EQ(h->GetAmount(), rows[t].amount);
        EXPECT_EQ(h->GetBaseAwareness(), rows[t].awareness);
        EXPECT_EQ(h->GetPoliticalCapital(), rows[t].capital);
        EXPECT_EQ(h->GetPRClout(), rows[t].clout);
        EXPECT_EQ(h->GetFourthValue(), t == 0 ? 0 : 250);
        EXPECT_EQ(world->GetStructureDefinitionLevel(t), rows[t].level);
    }
    EXPECT_EQ(world->GetStructureDef(0)->GetName(), "Nothing Built");
    EXPECT_EQ(world->GetStructureDef(4)->GetName(), scenario->GetStructureName(4));
    EXPECT_EQ(world->GetNextLevelStructureCost(0), 250);
    EXPECT_EQ(world->GetNextLevelStructureCost(1), 500);
    EXPECT_EQ(world->GetNextLevelStructureCost(8), 1000);
    // Type 9 is the top of its ladder, and -1 says there is no next level, which differs from a
    // cost of 0.
    EXPECT_EQ(world->GetNextLevelStructureCost(9), -1);
    EXPECT_EQ(world->GetStructureDef(10), nullptr);
    EXPECT_EQ(world->GetStructureBaseAwareness(12), 0.0f);
    // Rebuilding releases the old definitions; one still held elsewhere is reported, not freed.
    CHeadquarters* kept = world->GetStructureDef(3, true);
    world->BuildStructureDefinitions();
    EXPECT_EQ(kept->GetRefCount(), 1);
    // The old object is still alive through the held reference, so its address can't have been
    // reused and the two pointers really tell old from new.
    EXPECT_NE(world->GetStructureDef(3), kept);
    kept->Release();
}

// The funds run 1000 - 250 = 750 for level 1, then 750 - 500 = 250 for level 2. Each upgrade moves
// the site to the next type, so the player's count for the old type drops to 0 as the new one
// rises.
TEST_F(Structures, BuildUpgradeAndRemove)
{
    classState* b = world->GetClassState(1);
    const int stamina = P(0)->GetStamina();
    HeadquartersPayload hq;
    hq.side = 0;
    hq.state = 1;
    hq.structureType = 4;
    ASSERT_TRUE(ApplyHeadquarters(*world, hq));            // a level 1 consulting office
    EXPECT_EQ(b->GetStructureType(0), 4);
    EXPECT_EQ(P(0)->GetFunds(), 750);
    EXPECT_EQ(P(0)->GetStamina(), stamina - 4);
    EXPECT_EQ(P(0)->GetStructureCountInState(4, 1), 1);
    EXPECT_EQ(b->GetUpgradeCost(0), 500);
    ASSERT_TRUE(ApplyHeadquarters(*world, hq));            // the same record now upgrades
    EXPECT_EQ(b->GetStructureType(0), 5);
    EXPECT_EQ(P(0)->GetFunds(), 250);
    EXPECT_EQ(P(0)->GetStructureCountInState(4, 1), 0);
    EXPECT_EQ(P(0)->GetStructureCount(5), 1);
    EXPECT_EQ(b->GetStructureUpkeep(0, -1), 0);
    EXPECT_EQ(b->GetStructureUpkeep(0, 2), 30);
    // The 250 left wouldn't pay the 1000 for level 3, so the funds are raised before the upgrade.
    P(0)->SetFunds(2000);
    ASSERT_TRUE(b->UpgradeStructure(0, false, false));
    EXPECT_EQ(b->GetStructureLevel(0), 3);
    EXPECT_EQ(b->GetUpgradeCost(0), -1);
    EXPECT_FALSE(b->UpgradeStructure(0, false, false));   // level 3 is the top
    EXPECT_EQ(P(0)->GetFunds(), 1000);
    HeadquartersDeletePayload del;
    del.side = 0;
    del.state = 1;
    ASSERT_TRUE(ApplyHeadquartersDelete(*world, del));
    EXPECT_EQ(P(0)->GetFunds(), 1333);                    // trunc(1000 x 0.333)
    EXPECT_EQ(b->GetStructureType(0), 0);
    EXPECT_EQ(P(0)->GetStructureCount(6), 0);
    // The site is already empty, so a second removal returns false and there is nothing to refund.
    EXPECT_FALSE(ApplyHeadquartersDelete(*world, del));
    // Free builds charge nothing; type 0 clears; no player, no structure.
    ASSERT_TRUE(b->BuildStructure(1, 7, false, true));
    EXPECT_EQ(P(1)->GetFunds(), 1000);
    EXPECT_TRUE(b->BuildStructure(1, 0, false, false));
    EXPECT_EQ(b->GetStructureType(1), 0);
    world->DeletePlayer(1);
    EXPECT_FALSE(b->BuildStructure(1, 1, false, false));
}

// The headquarters brings its amount of 30, its base awareness of 2 in B and a third of that in A
// and C. The outreach office brings 0.2 x 1 = 0.2 in B and 0.2 / 3 next door; its amount is 0, so
// side 1's funds don't move.
TEST_F(Structures, WeeklyPassWorkedOutByHand)
{
    // Traits at 0: no religious or minority bonus, so h is the base awareness.
    classState* b = world->GetClassState(1);
    // Both are built free, so a change in the funds afterwards comes from the weekly pass alone.
    ASSERT_TRUE(b->BuildStructure(0, 2, false, true));    // headquarters level 2: g = 2
    ASSERT_TRUE(b->BuildStructure(1, 8, false, true));    // outreach level 2: g = 1, k = 0.2
    const float strength = b->GetLocalStrength(0);
    ApplyWeeklyStructures(*world, 1);
    EXPECT_EQ(P(0)->GetFunds(), 1030);
    EXPECT_NEAR(b->GetPlayerStateValue(0), 22.0f, 1e-5);
    EXPECT_EQ(b->GetLocalStrength(0), strength + 2.0f);
    EXPECT_NEAR(S(0)->GetPlayerStateValue(0), 20.0f + 2.0f / 3.0f, 1e-5);
    EXPECT_NEAR(S(2)->GetPlayerStateValue(0), 20.0f + 2.0f / 3.0f, 1e-5);
    EXPECT_NEAR(b->GetPlayerStateValue(1), 20.2f, 1e-5);
    EXPECT_NEAR(S(2)->GetPlayerStateValue(1), 20.0f + 0.2f / 3.0f, 1e-5);
    EXPECT_EQ(P(1)->GetFunds(), 1000);
    // A consulting office: 0.05 x h.
    ASSERT_TRUE(b->BuildStructure(1, 6, false, true));
    ApplyWeeklyStructures(*world, 1);
    EXPECT_NEAR(b->GetPlayerStateValue(1), 20.3f, 1e-5);
    ApplyWeeklyStructures(*world, 9);                     // no such state: nothing
}

}  // namespace
