// Players: modifiers and their clamps, the value cache, money in thousands, costs, and the
// PartyTriple rules.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "game/campaign/PartyTriple.h"
#include "game/campaign/SaturatingMath.h"
#include "game/campaign/classCandidate.h"
#include "game/campaign/classPlayer.h"
#include "game/campaign/classWorld.h"
#include "tests/game/campaign/CampaignStandIns.h"

namespace {

// Checks the arithmetic a player's state goes through: stance records, the cache of values read
// from them, costs, funds and the triples of party support. Players builds a map with two states
// and one issue, gives it to the world and then creates side 0's player, which the tests change
// and read back. Entry 0 of a stance record is the national value and entry n + 1 belongs to state
// n, a rule most record checks here depend on. The later groups need no world: they call the
// saturating casts, PartyTriple and RatingBucket directly with tables of inputs and results.
class Players : public ::testing::Test {
protected:
    void SetUp() override
    {
        InitializeWorld();
        world = GetWorld();
        world->ResetCampaign();
        map = new TestStateMap();
        taxes = map->AddIssue(new TestIssue("TAXES", false, 8, 25));
        map->AddState(new TestState("A", 100, 50, 50, 0, 3));
        map->AddState(new TestState("B", 100, 50, 50, 0, 3));
        world->SetStateMap(map);
        player = world->CreatePlayer(0, 0);
        player->SetParty(0);
    }
    void TearDown() override
    {
        // The campaign is reset while its map is still set, and only then is the map taken away.
        world->ResetCampaign();
        world->SetStateMap(nullptr);
    }
    classWorld* world = nullptr;
    TestStateMap* map = nullptr;
    TestIssue* taxes = nullptr;
    classPlayer* player = nullptr;
};

TEST_F(Players, MissingIssueReadsPartyDefaultAndKeepsIt)
{
    // Reading an issue is not free of effects: the first GetModifier creates the record that is
    // missing here. It returns 80 while the record it leaves holds 90, so the test looks at both.
    EXPECT_FALSE(player->HasStanceRecord("taxes"));
    EXPECT_FLOAT_EQ(player->GetModifier("TAXES", -1), 80.0f);     // clamp(25, -10, 10) x 8
    EXPECT_TRUE(player->HasStanceRecord("TAXES"));
    EXPECT_FLOAT_EQ(player->ReadStanceRecord("TAXES")[0], 90.0f);   // 80 stored + 10 (positive default)
    // A name that is neither issue nor record reads 0 and leaves nothing behind.
    EXPECT_FLOAT_EQ(player->GetModifier("__ADCOSTSCALE", 1), 0.0f);
    EXPECT_FALSE(player->HasStanceRecord("__ADCOSTSCALE"));
    // Only the TAXES read is cached; the unknown name adds no entry.
    EXPECT_EQ(player->GetCachedValueCount(), 1u);
}

TEST_F(Players, StoredValuesAndReadsAreClamped)
{
    // State 0 is entry 1 of the record. 0 + 150 is held to 100, then 100 - 350 = -250 is held to
    // -100; the -1 below changes entry 0 instead.
    player->AddModifier("__X", 0, 150);
    EXPECT_FLOAT_EQ(player->ReadStanceRecord("__X")[1], 100.0f);
    player->AddModifier("__X", 0, -350);
    EXPECT_FLOAT_EQ(player->ReadStanceRecord("__X")[1], -100.0f);
    player->AddModifier("__X", -1, -150);
    EXPECT_FLOAT_EQ(player->ReadStanceRecord("__X")[0], -100.0f);
    // A state index beyond the map changes the national value.
    player->AddModifier("__Y", 7, 20);
    EXPECT_FLOAT_EQ(player->ReadStanceRecord("__Y")[0], 20.0f);

    // SetStanceRecord keeps 250 although AddModifier would have stopped at 100, so the two limits
    // are separate: 100 for a stored change and 300 for a read. State 1 reads 250 + 100 = 350, cut
    // to 300.
    classPlayer::StanceRecord r{};
    r[0] = 250;
    r[1 + 1] = 100;
    player->SetStanceRecord("TAXES", r);
    EXPECT_FLOAT_EQ(player->GetModifier("TAXES", 1), 300.0f);       // 350 read as 300
    EXPECT_FLOAT_EQ(player->GetModifier("TAXES", -1), 250.0f);
}

TEST_F(Players, ChangesEmptyTheCacheAndMarkVotesDirty)
{
    // Two different states make two cache entries.
    player->GetModifier("TAXES", 0);
    player->GetModifier("TAXES", 1);
    EXPECT_EQ(player->GetCachedValueCount(), 2u);
    world->RecomputeStateVotes();
    EXPECT_FALSE(world->AreVotesDirty());
    // A change in one state empties the whole cache but marks only that state's votes, so the
    // world-wide flag stays clear until the national change below.
    player->AddModifier("TAXES", 1, 5);
    EXPECT_EQ(player->GetCachedValueCount(), 0u);
    EXPECT_TRUE(map->states[1]->IsDirty());
    EXPECT_FALSE(world->AreVotesDirty());
    player->AddModifier("TAXES", -1, 5);               // national: every state counts it
    EXPECT_TRUE(world->AreVotesDirty());
}

TEST_F(Players, CredibilityTraitNeverNegativeButModifierCanBe)
{
    // Both traits get the same -20, so the different results come from the trait's name alone:
    // credibility stops at 0 in GetTraitValue, while GetModifier still shows the stored value.
    classPlayer::StanceRecord r{};
    r[0] = -20;
    player->SetStanceRecord("_CREDIBILITY", r);
    player->SetStanceRecord("_CHARISMA", r);
    EXPECT_FLOAT_EQ(player->GetTraitValue("_credibility", -1), 0.0f);
    EXPECT_FLOAT_EQ(player->GetModifier("_CREDIBILITY", -1), -20.0f);
    EXPECT_FLOAT_EQ(player->GetTraitValue("_CHARISMA", -1), -20.0f);
}

TEST_F(Players, StaminaScaleExperienceCostAndActivistCosts)
{
    // The scale is added to 1 and applies to one state: 4 x (1 - 0.5) = 2 in state 0, while state
    // 1 keeps the full 4.
    player->AddModifier("__STAMINACOSTSCALE", 0, -0.5f);
    EXPECT_EQ(player->GetScaledStaminaCost(4, 0), 2);
    EXPECT_EQ(player->GetScaledStaminaCost(4, 1), 4);

    struct Case { float experience; int32_t cost; };
    // For a base of 5, experience moves the cost by -2 to +2: 9 gives 3, 4 leaves it at 5, and 0
    // or less gives 7.
    const Case cases[] = {{9, 3}, {7, 4}, {4, 5}, {2, 6}, {0, 7}, {-5, 7}};
    for (const Case& c : cases) {
        classPlayer::StanceRecord r{};
        r[0] = c.experience;
        player->SetStanceRecord("_EXPERIENCE", r);
        EXPECT_EQ(player->GetExperienceCost(5), c.cost) << c.experience;
    }
    classPlayer::StanceRecord r{};
    r[0] = 9;
    player->SetStanceRecord("_EXPERIENCE", r);
    // 1 - 2 would be -1, so the cost is held at 1 at the least. The two endorsements counted next
    // raise it to 7 with the experience unchanged.
    EXPECT_EQ(player->GetExperienceCost(1), 1);
    player->CountEndorsement();
    player->CountEndorsement();
    EXPECT_EQ(player->GetExperienceCost(1), 7);

    EXPECT_EQ(player->GetActivistCost(3), 5);
    player->CountHire(3);
    player->CountHire(3);
    // Two hires take this kind from 5 to 13. The cheapest cost stays 5, because the price rises
    // only for the kind that was hired.
    EXPECT_EQ(player->GetActivistCost(3), 13);
    EXPECT_EQ(player->GetCheapestActivistCost(), 5);
    EXPECT_EQ(player->GetActivistsHiredThisWeek(), 2);
    player->CountHire(9);                                 // not a kind: nothing
    EXPECT_EQ(player->GetHireCount(9), 0);
}

TEST_F(Players, MoneyInThousandsAndSpentTotals)
{
    player->AdjustFunds(500);        // $500,000
    // Gains and losses are totalled apart: the balance is 380, while 500 raised and 120 spent are
    // both kept in full. HasFunds includes the exact balance.
    player->AdjustFunds(-120);
    EXPECT_EQ(player->GetFunds(), 380);
    EXPECT_EQ(player->GetFundsRaised(), 500);
    EXPECT_EQ(player->GetFundsSpent(), 120);
    EXPECT_TRUE(player->HasFunds(380));
    EXPECT_FALSE(player->HasFunds(381));
    player->AdjustPoliticalCapital(4);
    player->AdjustPoliticalCapital(-3);
    // Clout may fall below zero, and the amount spent is recorded as positive.
    player->AdjustPRClout(-2);
    EXPECT_EQ(player->GetPoliticalCapital(), 1);
    EXPECT_EQ(player->GetPoliticalCapitalSpent(), 3);
    EXPECT_EQ(player->GetPRClout(), -2);
    EXPECT_EQ(player->GetPRCloutSpent(), 2);

    player->AddStructureCount(2, 1, 1);
    // A second kind in the same state must not add to the count of kind 2.
    player->AddStructureCount(10, 1, 1);
    EXPECT_EQ(player->GetStructureCount(2), 1);
    EXPECT_EQ(player->GetStructureCountInState(2, 1), 1);
    EXPECT_EQ(player->GetStructureCountInState(2, 0), 0);
    player->ClearStructureCountInState(1);
    EXPECT_EQ(player->GetStructureCountInState(2, 1), 0);
}

TEST_F(Players, AmountsSaturateInsteadOfWrapping)
{
    // Amounts from a peer's record or a saved game may sit at the ends of the range.
    player->SetFunds(INT32_MAX - 5);
    player->AdjustFunds(100);
    EXPECT_EQ(player->GetFunds(), INT32_MAX);
    player->SetFunds(-10);
    player->AdjustFunds(INT32_MIN);
    // -10 plus the lowest value does not fit, so the balance stops at the lower end.
    EXPECT_EQ(player->GetFunds(), INT32_MIN);
    EXPECT_EQ(player->GetFundsSpent(), INT32_MAX);   // -INT32_MIN does not fit
    player->AdjustFunds(INT32_MIN);
    EXPECT_EQ(player->GetFundsSpent(), INT32_MAX);
    player->AdjustFunds(INT32_MAX);
    player->AdjustFunds(INT32_MAX);
    EXPECT_EQ(player->GetFundsRaised(), INT32_MAX);

    player->AdjustPoliticalCapital(INT32_MAX);
    player->AdjustPoliticalCapital(1);
    EXPECT_EQ(player->GetPoliticalCapital(), INT32_MAX);
    // The first of these gives INT32_MAX + INT32_MIN = -1, which still fits; the second would pass
    // the lower end and stops there.
    player->AdjustPoliticalCapital(INT32_MIN);
    player->AdjustPoliticalCapital(INT32_MIN);
    EXPECT_EQ(player->GetPoliticalCapital(), INT32_MIN);
    EXPECT_EQ(player->GetPoliticalCapitalSpent(), INT32_MAX);
    player->AdjustPRClout(INT32_MIN);
    player->AdjustPRClout(-1);
    EXPECT_EQ(player->GetPRClout(), INT32_MIN);
    EXPECT_EQ(player->GetPRCloutSpent(), INT32_MAX);

    classCandidateFromFile definition;
    definition.SetStamina(6);
    classCandidate candidate(definition, nullptr);
    EXPECT_TRUE(candidate.AddStamina(INT32_MAX));
    EXPECT_TRUE(candidate.AddStamina(INT32_MAX));
    EXPECT_EQ(candidate.GetCurrentStamina(), INT32_MAX);
    // INT32_MAX + INT32_MIN is -1, so stamina stops at 0, and false tells the caller that the loss
    // was not covered.
    EXPECT_FALSE(candidate.AddStamina(INT32_MIN));
    EXPECT_EQ(candidate.GetCurrentStamina(), 0);
}

// Whole numbers made from floats of peers and files: NaN is 0, values out of range stop at the
// ends (a plain cast is undefined there; x86 gives the lowest value even for a huge positive one).
TEST(SaturatingCasts, FloatsBeyondTheRangeStopAtItsEnds)
{
    struct Case { double v; int32_t i32; uint32_t u32; int64_t i64; int32_t bounded; };
    // 2147483648 is one past the int32_t maximum but fits the other two types, and -2147483649 is
    // one below its minimum. Fractions are cut toward zero, so -7.9 gives -7, and the last column
    // is held to 1000 either way.
    const Case cases[] = {
        {NAN, 0, 0, 0, 0},
        {INFINITY, INT32_MAX, UINT32_MAX, INT64_MAX, 1000},
        {-INFINITY, INT32_MIN, 0, INT64_MIN, -1000},
        {2147483648.0, INT32_MAX, 2147483648u, 2147483648LL, 1000},
        {-2147483649.0, INT32_MIN, 0, -2147483649LL, -1000},
        {3.0e38, INT32_MAX, UINT32_MAX, INT64_MAX, 1000},
        {-7.9, -7, 0, -7, -7},
        {999.99, 999, 999, 999, 999},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SaturatingCast<int32_t>(c.v), c.i32) << c.v;
        EXPECT_EQ(SaturatingCast<uint32_t>(c.v), c.u32) << c.v;
        EXPECT_EQ(SaturatingCast<int64_t>(c.v), c.i64) << c.v;
        EXPECT_EQ(BoundedWhole(c.v, 1000), c.bounded) << c.v;
    }
}

TEST(PartyTripleRules, DistributeLargestTotalFold)
{
    struct Dist { PartyTriple in, out; };
    // Half the undecided share is split by proportion and half in thirds, with whole numbers kept.
    // For 40/40/20 that is 40 + 5 + 3.33, cut to 48 each, and the third entry takes the rest, 100
    // - 96 = 4, so the total stays 100.
    const Dist dists[] = {
        {{40, 40, 20}, {48, 48, 4}},
        {{30, 50, 20}, {36, 59, 5}},      // h 10: trunc(30 + 3.75) + 3.33; trunc(50 + 6.25) + 3.33
        {{0, 0, 100}, {41, 41, 18}},      // no proportions: half of the half each, plus 16.67
    };
    for (const Dist& d : dists) {
        PartyTriple t = d.in;
        t.DistributeUndecided();
        EXPECT_EQ(t, d.out) << d.in[0] << "/" << d.in[1];
    }
    // The answer is an index from 0 to 2, or 3 when nobody leads, as with a tie for the top or a
    // triple that is negative throughout.
    EXPECT_EQ(PartyTriple(1, 5, 2).GetLargestIndex(), 1);
    EXPECT_EQ(PartyTriple(5, 5, 2).GetLargestIndex(), 3);
    EXPECT_EQ(PartyTriple(-2, -3, -4).GetLargestIndex(), 3);
    // A tie below the lead decides nothing.
    EXPECT_EQ(PartyTriple(0, 0, 5).GetLargestIndex(), 2);
    EXPECT_EQ(PartyTriple(3, 3, 1).GetLargestIndex(), 3);
    EXPECT_EQ(PartyTriple(3, 1, 3).GetLargestIndex(), 3);
    EXPECT_EQ(PartyTriple(1, 3, 3).GetLargestIndex(), 3);
    // Sizes are added without their signs, 100 + 90 + 50, where a plain sum would give 40.
    EXPECT_FLOAT_EQ(PartyTriple(-100, 90, 50).GetAbsoluteTotal(false), 240.0f);
    EXPECT_FLOAT_EQ(PartyTriple(-100, 90, 50).GetAbsoluteTotal(true), 200.0f);
    PartyTriple f(30, 10, 20);
    f.FoldUndecided();
    // The 20 is shared 30 to 10, so 15 and 5 are added and nothing stays undecided. With both
    // parties at 0 there is no proportion to follow, and the triple below is left as it was.
    EXPECT_EQ(f, PartyTriple(45, 15, 0));
    PartyTriple z(0, 0, 20);
    z.FoldUndecided();
    EXPECT_EQ(z, PartyTriple(0, 0, 20));
}

TEST(RatingBuckets, Table)
{
    // Bucket numbers rise as the rating falls, and a rating exactly on a limit goes to the higher
    // number: 61 is in 2 but 60 in 3, and -79 is in 6 but -80 in 7.
    const std::pair<float, int32_t> cases[] = {{90, 1}, {61, 2}, {60, 3}, {31, 3}, {30, 4}, {-29, 4},
                                               {-30, 5}, {-59, 5}, {-60, 6}, {-79, 6}, {-80, 7}};
    for (auto [rating, bucket] : cases) EXPECT_EQ(RatingBucket(rating), bucket) << rating;
}

}  // namespace
