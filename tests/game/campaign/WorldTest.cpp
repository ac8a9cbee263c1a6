// The campaign world: its fresh state, the singleton, lookups, week scaling, tallies and the
// fixed tables.
#include <gtest/gtest.h>

#include <cmath>

#include "game/campaign/classPlayer.h"
#include "game/campaign/classWorld.h"
#include "platform/win32/Random.h"
#include "tests/game/campaign/CampaignStandIns.h"

namespace {

TEST(WorldSingleton, OneWorldPerProcess)
{
    InitializeWorld();
    classWorld* first = GetWorld();
    ASSERT_NE(first, nullptr);
    EXPECT_FALSE(InitializeWorld());
    EXPECT_EQ(GetWorld(), first);
}

TEST(WorldFresh, StartValues)
{
    classWorld w;
    EXPECT_EQ(w.GetCurrentWeek(), 1u);
    EXPECT_EQ(w.GetLastWeek(), 0u);
    EXPECT_EQ(w.GetActionMode(), -1);
    EXPECT_EQ(w.GetNetworkRole(), 0u);
    for (int32_t week = 0; week < classWorld::kPollWeeks; ++week)
        ASSERT_EQ(w.GetPollHistory(week), PartyTriple(0, 0, 100));
    EXPECT_EQ(w.GetStateOutcome(0), -1);
    EXPECT_TRUE(w.AreVotesDirty());
    // No map: no vote table, every read 0.
    w.AllocateStateVotes();
    EXPECT_FALSE(w.HasVoteTable());
    EXPECT_EQ(w.GetStateSupport(0, 0), 0);
    EXPECT_EQ(w.CreatePlayer(2, 0), nullptr);
    w.MakeGameIdentifier();
    EXPECT_GE(w.GetName().size(), 16u);
}

class World : public ::testing::Test {
protected:
    void SetUp() override
    {
        InitializeWorld();
        world = GetWorld();
        world->ResetCampaign();
        map = new TestStateMap();
        map->AddIssue(new TestIssue("JOBS", false, 5, 1));
        map->AddIssue(new TestIssue("CHARM", false, 5, 1));
        map->AddTrait(new TestIssue("CHARM", true, 5, 1));
        a = map->AddState(new TestState("A", 100, 50, 50, 0, 3));
        b = map->AddState(new TestState("B", 100, 50, 50, 0, 20));
        c = map->AddState(new TestState("C", 100, 50, 50, 0, 0));
        a->id = 7;
        b->id = 9;
        a->allegiance[0] = true;
        b->allegiance[1] = true;
        world->SetStateMap(map);
    }
    void TearDown() override
    {
        world->ResetCampaign();
        world->SetStateMap(nullptr);
        world->SetLastWeek(0);
        world->SetCurrentWeek(1);
        for (size_t off = 0; off < classWorld::kWorldSetupSize; off += 4) world->SetSetupValue(off, 0);
    }
    classWorld* world = nullptr;
    TestStateMap* map = nullptr;
    TestState *a = nullptr, *b = nullptr, *c = nullptr;
};

TEST_F(World, IssueAndStateLookups)
{
    EXPECT_EQ(world->FindIssue("charm"), map->traits[0]);          // the trait wins
    EXPECT_EQ(world->FindIssue("JOBS"), map->issues[0]);
    EXPECT_EQ(world->FindIssue("NONE"), nullptr);
    EXPECT_EQ(world->GetIssueCount(), 3);
    EXPECT_EQ(world->GetIssueByIndex(2), map->traits[0]);
    EXPECT_EQ(world->GetIssueByIndex(3), nullptr);
    EXPECT_EQ(world->GetStateCount(), 3);
    EXPECT_EQ(world->GetState(3), nullptr);
    EXPECT_EQ(world->GetState(-1), nullptr);
    EXPECT_EQ(world->FindStateById(9), b);
    EXPECT_EQ(world->FindStateById(1), nullptr);
    EXPECT_EQ(b->GetStateIndex(), 1);
    EXPECT_EQ(world->GetMapName(), "TestMap");
    EXPECT_EQ(world->GetStateSupport(0, 2), 0);
    EXPECT_EQ(world->GetStateSupport(3, 0), 0);
}

TEST_F(World, ScaleCampaignWeekAndTables)
{
    struct Case { uint32_t lastWeek, week, scaled; };
    const Case cases[] = {{41, 41, 41}, {21, 6, 3}, {21, 41, 21}, {81, 20, 40}, {121, 1, 3}, {0, 30, 0}};
    for (const Case& k : cases) {
        world->SetLastWeek(k.lastWeek);
        EXPECT_EQ(ScaleCampaignWeek(k.week), k.scaled) << k.lastWeek << " " << k.week;
    }
    const uint32_t lengths[][2] = {{0, 21}, {1, 41}, {2, 81}, {3, 121}, {4, 41}};
    for (auto& l : lengths) EXPECT_EQ(CampaignLengthToLastWeek(l[0]), l[1]);
    const std::pair<uint32_t, float> funds[] = {{0, 0.5f}, {1, 1.0f}, {2, 1.5f}, {3, 2.0f}, {9, 1.0f}};
    for (auto [option, factor] : funds) {
        world->SetSetupValue(4, option);
        EXPECT_FLOAT_EQ(world->GetStartingFundsFactor(), factor);
    }
    EXPECT_EQ(world->GetWorldSetup()[4], 9);           // little-endian field
    world->SetCurrentWeek(5);
    world->SetPollHistory(5, PartyTriple(40, 30, 30));
    EXPECT_EQ(world->GetPollHistory(-1), PartyTriple(40, 30, 30));
}

TEST_F(World, ActivistFiguresAndMapObjectKinds)
{
    EXPECT_EQ(classWorld::GetActivistIconType(11, 1), 22);
    EXPECT_EQ(classWorld::GetActivistIconType(11, 0), 4);
    EXPECT_EQ(classWorld::GetActivistIconType(18, 5), 39);
    EXPECT_EQ(classWorld::GetActivistIconType(2, 0), -1);
    EXPECT_EQ(classWorld::FindActivistRowByIconType(22), 1);
    EXPECT_EQ(classWorld::FindActivistRowByIconType(39), 35);
    EXPECT_EQ(classWorld::FindActivistRowByIconType(40), -1);
    EXPECT_STREQ(classWorld::GetActivistConfigFile(23), "Agent_Operative.candidatecfgxml");
    int32_t t0, t1;
    classWorld::GetActivistTintSlots(16, t0, t1);
    EXPECT_EQ(t0, 4);
    EXPECT_EQ(t1, 7);
    const std::pair<int32_t, int32_t> idx[] = {{14, 0}, {15, 1}, {22, 8}, {23, 0}};
    for (auto [type, index] : idx) EXPECT_EQ(TypeToActivistIndex(type), index);
    const std::pair<int32_t, int32_t> kinds[] = {{0, -1}, {2, 0}, {3, 1}, {21, 0}, {22, 1}, {39, 1}, {40, 0},
                                                 {41, 1}, {44, 0}, {45, 1}, {66, 0}, {67, 1}, {68, -1}};
    for (auto [type, kind] : kinds) EXPECT_EQ(world->GetMapObjectGraphicKind(type), kind) << type;
}

TEST_F(World, PlayersTalliesAndAllegiance)
{
    classPlayer* p0 = world->CreatePlayer(0, 0);
    classPlayer* p1 = world->CreatePlayer(1, 1);
    p0->SetParty(0);
    p1->SetParty(1);
    EXPECT_EQ(p1->GetSide(), 1);
    int32_t side = -1;
    EXPECT_EQ(world->FindPlayerByParty(1, &side), p1);
    EXPECT_EQ(side, 1);
    EXPECT_EQ(world->FindPlayerByParty(2, &side), nullptr);
    EXPECT_EQ(side, 2);
    EXPECT_TRUE(world->IsOtherSide(1));
    EXPECT_FALSE(world->IsOtherSide(0));

    world->ComputeElectoralVoteStats();
    EXPECT_EQ(world->GetSmallestElectoralVotes(), 0u);
    EXPECT_EQ(world->GetLargestElectoralVotes(), 20u);
    EXPECT_EQ(world->GetAverageElectoralVotes(), 7u);     // 23 / 3

    world->ResetElectionTallies();
    EXPECT_EQ(world->GetTotalElectoralVotes(), 23u);
    EXPECT_EQ(world->GetVotingStateCount(), 2u);
    EXPECT_EQ(world->GetUndecidedElectoralVotes(), 23u);
    world->RecordStateOutcome(1, 1);
    EXPECT_EQ(world->GetStateOutcome(1), 1);
    EXPECT_EQ(world->GetDecidedStateCount(), 1u);
    EXPECT_EQ(world->GetUndecidedElectoralVotes(), 3u);
    p1->AddElectoralVotesWon(20);
    EXPECT_TRUE(world->PlayerOneLeadsElection());

    world->AssignStateAllegiance();             // active side 0, party 0: A is Left, others Right
    EXPECT_EQ(world->GetStateAllegiance(0), 0);
    EXPECT_EQ(world->GetStateAllegiance(1), 1);
    EXPECT_EQ(world->GetStateAllegiance(2), 1);
    EXPECT_EQ(world->GetAllegianceElectoralVotes(1), 20);
    EXPECT_EQ(world->ToggleStateAllegiance(2), 0);
    EXPECT_EQ(world->GetAllegianceElectoralVotes(0), 3);
    world->SetSetupValue(28, 1);                // random demographics: every state the other party's
    world->AssignStateAllegiance();
    EXPECT_EQ(world->GetStateAllegiance(0), 1);
}

TEST_F(World, OperativesForumSlotsAndIssueImportance)
{
    EXPECT_EQ(world->AddOperative(2, 0, false), nullptr);
    EXPECT_EQ(world->AddOperative(0, 3, false), nullptr);
    classWorld::OperativeRecord* r = world->AddOperative(1, 2, true);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->currentState, 2);
    EXPECT_EQ(world->FindRunningMateRecord(1u << 16 | 1u << 8 | 2u), r);
    EXPECT_EQ(world->FindRunningMateRecord(1u << 16 | 2u), nullptr);
    EXPECT_EQ(world->AddForumSlot("Town Hall", "x", -1), 0);
    EXPECT_EQ(world->AddForumSlot("Debate", "y", 1), 1);
    EXPECT_EQ(world->GetForumSlot(1)->forumName, "Debate");
    EXPECT_EQ(world->GetForumSlot(-1), nullptr);
    EXPECT_EQ(world->GetForumSlot(2), nullptr);

    world->RandomizeIssueImportance();
    for (TestIssue* i : map->issues) {
        EXPECT_EQ(i->fills, 1);
        for (int p = 0; p < 3; ++p) {
            EXPECT_GE(i->GetDefaultImportance(p), 1);
            EXPECT_LE(i->GetDefaultImportance(p), 10);
        }
    }
    world->ResetCampaign();
    EXPECT_TRUE(world->GetOperatives().empty());
    EXPECT_EQ(world->GetForumSlotCount(), 0u);
    EXPECT_EQ(world->GetPlayer(0), nullptr);
}

TEST_F(World, LeansAreRedrawnFromTheSharedSeed)
{
    srand(1234);
    world->RedrawStateLeans();
    const float first[3] = {a->GetLean(), b->GetLean(), c->GetLean()};
    srand(1234);
    world->RedrawStateLeans();
    EXPECT_EQ(a->GetLean(), first[0]);
    EXPECT_EQ(b->GetLean(), first[1]);
    EXPECT_EQ(c->GetLean(), first[2]);
    for (float l : first) {
        EXPECT_GE(l, -3.0f);
        EXPECT_LE(l, 3.0f);
    }
}

}  // namespace

namespace {

TEST_F(World, TopIssuesByStateImportanceWithShifts)
{
    map->AddIssue(new TestIssue("ROADS", false, 9, 1));
    map->AddIssue(new TestIssue("WAR", false, 9, 1));
    map->AddIssue(new TestIssue("PARKS", false, 1, 1));
    CIssue* out[8] = {};
    // 9, 9 (list order kept), then the two 5s; traits are never listed.
    ASSERT_EQ(a->GetTopIssues(0, out, 3), 3);
    EXPECT_STREQ(out[0]->GetName(), "ROADS");
    EXPECT_STREQ(out[1]->GetName(), "WAR");
    EXPECT_STREQ(out[2]->GetName(), "JOBS");
    EXPECT_EQ(a->GetTopIssues(0, out, 8), 5);
    EXPECT_EQ(a->GetTopIssues(4, out, 8), 0);
    EXPECT_EQ(a->GetTopIssues(0, nullptr, 8), 0);

    // An importance shift of 20 (plus its root shift 0.5 x sqrt(20)) lifts PARKS to the top.
    a->AddImportanceShift("parks", 0, 20);
    a->AddImportanceRootShift("PARKS", 0, 20);
    PartyTriple imp;
    ASSERT_TRUE(a->GetStateImportance("PARKS", imp, true));
    EXPECT_NEAR(imp[0], 1 + 20 + 0.5f * std::sqrt(20.0f), 1e-4);
    EXPECT_FLOAT_EQ(imp[1], 1.0f);
    ASSERT_EQ(a->GetTopIssues(0, out, 1), 1);
    EXPECT_STREQ(out[0]->GetName(), "PARKS");
    EXPECT_FALSE(a->GetStateImportance("NOPE", imp, true));

    // Stance: importance x position plus the products of the shift groups, within -300..300.
    a->AddPositionShift("PARKS", 0, 40);
    PartyTriple stance;
    ASSERT_TRUE(a->GetStateStance("PARKS", stance));
    EXPECT_FLOAT_EQ(stance[0], 300.0f);                // 1 x 1 + 20 x 40 = 801, clamped
    EXPECT_FLOAT_EQ(stance[1], 1.0f);
}

}  // namespace
