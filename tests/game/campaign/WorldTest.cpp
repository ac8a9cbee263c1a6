// The campaign world: its fresh state, the singleton, lookups, week scaling, tallies and the
// fixed tables.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <sstream>

#include "engine/foundation/StringTableManager.h"
#include "game/campaign/classGame.h"
#include "game/campaign/classPlayer.h"
#include "game/campaign/classWorld.h"
#include "game/content/CIssue.h"
#include "game/content/CScenario.h"
#include "game/content/classCandidateFromFile.h"
#include "tests/game/campaign/GameStandIns.h"
#include "tests/game/content/ContentStandIns.h"
#include "tests/support/TestPaths.h"
#include "platform/win32/Random.h"
#include "tests/game/campaign/CampaignStandIns.h"

namespace {

// The first call's result is left unchecked because an earlier test in the same process may
// already have created the world. Only the second call has a fixed answer: it returns false and
// the pointer stays the same.
TEST(WorldSingleton, OneWorldPerProcess)
{
    InitializeWorld();
    classWorld* first = GetWorld();
    ASSERT_NE(first, nullptr);
    EXPECT_FALSE(InitializeWorld());
    EXPECT_EQ(GetWorld(), first);
}

// Builds its own local world instead of using the shared one, so the start values can't be
// coloured by what other tests left behind.
TEST(WorldFresh, StartValues)
{
    classWorld w;
    EXPECT_EQ(w.GetCurrentWeek(), 1u);
    EXPECT_EQ(w.GetLastWeek(), 0u);
    EXPECT_EQ(w.GetActionMode(), -1);
    EXPECT_EQ(w.GetNetworkRole(), 0u);
    // Every poll week starts as fully undecided. ASSERT stops at the first wrong week instead of
    // reporting each one.
    for (int32_t week = 0; week < classWorld::kPollWeeks; ++week)
        ASSERT_EQ(w.GetPollHistory(week), PartyTriple(0, 0, 100));
    EXPECT_EQ(w.GetStateOutcome(0), -1);
    EXPECT_TRUE(w.AreVotesDirty());
    // No map: no vote table, every read 0.
    w.AllocateStateVotes();
    // Asking for a vote table without a map is allowed and simply leaves none. GetStateSupport
    // must then answer 0 instead of reading a table.
    EXPECT_FALSE(w.HasVoteTable());
    EXPECT_EQ(w.GetStateSupport(0, 0), 0);
    // There are only sides 0 and 1, so side 2 is refused with a null player.
    EXPECT_EQ(w.CreatePlayer(2, 0), nullptr);
    w.MakeGameIdentifier();
    EXPECT_GE(w.GetName().size(), 16u);
}

// Runs each test against the shared world with a small map of three states worth 3, 20 and 0
// electoral votes. The zero-vote state C is there for the counting rules: it takes part in the
// smallest and average figures but not in the number of voting states.
class World : public ::testing::Test {
protected:
    void SetUp() override
    {
        InitializeWorld();
        world = GetWorld();
        world->ResetCampaign();
        map = new TestStateMap();
        map->AddIssue(new TestIssue("JOBS", false, 5, 1));
        // CHARM is added both as an issue and as a trait, so a lookup by that name shows which
        // list is searched with priority.
        map->AddIssue(new TestIssue("CHARM", false, 5, 1));
        map->AddTrait(new TestIssue("CHARM", true, 5, 1));
        a = map->AddState(new TestState("A", 100, 50, 50, 0, 3));
        b = map->AddState(new TestState("B", 100, 50, 50, 0, 20));
        c = map->AddState(new TestState("C", 100, 50, 50, 0, 0));
        // The ids 7 and 9 differ from the list positions 0 and 1, so a lookup that mixed up id and
        // index would fail.
        a->id = 7;
        b->id = 9;
        // A is marked for party 0 and B for party 1, while C has no mark. AssignStateAllegiance is
        // tested against these flags.
        a->allegiance[0] = true;
        b->allegiance[1] = true;
        world->SetStateMap(map);
    }
    void TearDown() override
    {
        // The world outlives the test, so whatever a test may have changed is put back here,
        // including the two week numbers and the whole setup block.
        world->ResetCampaign();
        world->SetStateMap(nullptr);
        world->SetLastWeek(0);
        world->SetCurrentWeek(1);
        // Setup values are addressed by byte offset, not by field number, so the loop clears the
        // block in steps of 4.
        for (size_t off = 0; off < classWorld::kWorldSetupSize; off += 4) world->SetSetupValue(off, 0);
    }
    classWorld* world = nullptr;
    TestStateMap* map = nullptr;
    TestState *a = nullptr, *b = nullptr, *c = nullptr;
};

TEST_F(World, IssueAndStateLookups)
{
    // The lower-case name finds CHARM, so names are compared without regard to case.
    EXPECT_EQ(world->FindIssue("charm"), map->traits[0]);          // the trait wins
    EXPECT_EQ(world->FindIssue("JOBS"), map->issues[0]);
    EXPECT_EQ(world->FindIssue("NONE"), nullptr);
    // Issues and traits share one index range with the traits last: two issues take 0 and 1, the
    // single trait takes 2, and 3 is already past the end.
    EXPECT_EQ(world->GetIssueCount(), 3);
    EXPECT_EQ(world->GetIssueByIndex(2), map->traits[0]);
    EXPECT_EQ(world->GetIssueByIndex(3), nullptr);
    EXPECT_EQ(world->GetStateCount(), 3);
    EXPECT_EQ(world->GetState(3), nullptr);
    EXPECT_EQ(world->GetState(-1), nullptr);
    EXPECT_EQ(world->FindStateById(9), b);
    // 1 is a valid state index but no state's id, so the search must come back empty.
    EXPECT_EQ(world->FindStateById(1), nullptr);
    EXPECT_EQ(b->GetStateIndex(), 1);
    EXPECT_EQ(world->GetMapName(), "TestMap");
    // A side or a state out of range reads as support 0, so callers get a number and not a
    // failure.
    EXPECT_EQ(world->GetStateSupport(0, 2), 0);
    EXPECT_EQ(world->GetStateSupport(3, 0), 0);
}

TEST_F(World, ScaleCampaignWeekAndTables)
{
    // The expected weeks agree with week x last week / 41 rounded to the nearest whole number: 6 x
    // 21 / 41 = 3.07 gives 3, and 20 x 81 / 41 = 39.51 gives 40. A last week of 0 scales
    // everything to 0.
    struct Case { uint32_t lastWeek, week, scaled; };
    const Case cases[] = {{41, 41, 41}, {21, 6, 3}, {21, 41, 21}, {81, 20, 40}, {121, 1, 3}, {0, 30, 0}};
    for (const Case& k : cases) {
        world->SetLastWeek(k.lastWeek);
        EXPECT_EQ(ScaleCampaignWeek(k.week), k.scaled) << k.lastWeek << " " << k.week;
    }
    // An unknown option falls back to a default: length 4 gives 41 weeks like option 1, and in the
    // next table funds option 9 gives the factor 1.0, also like option 1.
    const uint32_t lengths[][2] = {{0, 21}, {1, 41}, {2, 81}, {3, 121}, {4, 41}};
    for (auto& l : lengths) EXPECT_EQ(CampaignLengthToLastWeek(l[0]), l[1]);
    const std::pair<uint32_t, float> funds[] = {{0, 0.5f}, {1, 1.0f}, {2, 1.5f}, {3, 2.0f}, {9, 1.0f}};
    for (auto [option, factor] : funds) {
        // The funds option is the setup value at byte offset 4.
        world->SetSetupValue(4, option);
        EXPECT_FLOAT_EQ(world->GetStartingFundsFactor(), factor);
    }
    // The loop above wrote 9 last. The lowest byte is stored first, so the 9 shows up at byte 4
    // itself.
    EXPECT_EQ(world->GetWorldSetup()[4], 9);           // little-endian field
    world->SetCurrentWeek(5);
    world->SetPollHistory(5, PartyTriple(40, 30, 30));
    // Week -1 stands for the current week. That was set to 5 just before, so this reads the poll
    // stored for week 5.
    EXPECT_EQ(world->GetPollHistory(-1), PartyTriple(40, 30, 30));
}

TEST_F(World, ActivistFiguresAndMapObjectKinds)
{
    EXPECT_EQ(classWorld::GetActivistIconType(11, 1), 22);
    EXPECT_EQ(classWorld::GetActivistIconType(11, 0), 4);
    EXPECT_EQ(classWorld::GetActivistIconType(18, 5), 39);
    EXPECT_EQ(classWorld::GetActivistIconType(2, 0), -1);
    // The row lookup goes the other way, from an icon type to its row: 22 and 39, both returned
    // above, have rows, while 40 belongs to no row and gives -1.
    EXPECT_EQ(classWorld::FindActivistRowByIconType(22), 1);
    EXPECT_EQ(classWorld::FindActivistRowByIconType(39), 35);
    EXPECT_EQ(classWorld::FindActivistRowByIconType(40), -1);
    EXPECT_STREQ(classWorld::GetActivistConfigFile(23), "Agent_Operative.candidatecfgxml");
    int32_t t0, t1;
    classWorld::GetActivistTintSlots(16, t0, t1);
    EXPECT_EQ(t0, 4);
    EXPECT_EQ(t1, 7);
    // The index restarts between groups of types: 22 is 8 past 14 and gets index 8, but the next
    // type, 23, is 0 again.
    const std::pair<int32_t, int32_t> idx[] = {{14, 0}, {15, 1}, {22, 8}, {23, 0}};
    for (auto [type, index] : idx) EXPECT_EQ(TypeToActivistIndex(type), index);
    // The kind can't be derived from odd or even: 21 gives 0 while 39 gives 1. The samples
    // therefore sit on both sides of the places where the answer changes, with 0 and 68 as types
    // that have no kind.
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
    // Starts at a value no side has, so the checks below show that the lookup itself writes it.
    int32_t side = -1;
    EXPECT_EQ(world->FindPlayerByParty(1, &side), p1);
    EXPECT_EQ(side, 1);
    EXPECT_EQ(world->FindPlayerByParty(2, &side), nullptr);
    // A failed search still overwrites the output, here with 2, which is no valid side. Callers
    // must test the returned pointer before using the side as an index.
    EXPECT_EQ(side, 2);
    EXPECT_TRUE(world->IsOtherSide(1));
    EXPECT_FALSE(world->IsOtherSide(0));

    world->ComputeElectoralVoteStats();
    // C's 0 votes count here, which makes 0 the smallest figure and divides the sum by three
    // states. The average 7.67 is cut down to 7.
    EXPECT_EQ(world->GetSmallestElectoralVotes(), 0u);
    EXPECT_EQ(world->GetLargestElectoralVotes(), 20u);
    EXPECT_EQ(world->GetAverageElectoralVotes(), 7u);     // 23 / 3

    world->ResetElectionTallies();
    EXPECT_EQ(world->GetTotalElectoralVotes(), 23u);
    // Only A and B count as voting states, because C has no electoral votes to give.
    EXPECT_EQ(world->GetVotingStateCount(), 2u);
    EXPECT_EQ(world->GetUndecidedElectoralVotes(), 23u);
    world->RecordStateOutcome(1, 1);
    EXPECT_EQ(world->GetStateOutcome(1), 1);
    EXPECT_EQ(world->GetDecidedStateCount(), 1u);
    // Deciding B takes its 20 votes out of the 23 still open, which leaves A's 3.
    EXPECT_EQ(world->GetUndecidedElectoralVotes(), 3u);
    // The test credits the votes to the player itself. With 20 against 0, side 1 leads.
    p1->AddElectoralVotesWon(20);
    EXPECT_TRUE(world->PlayerOneLeadsElection());

    world->AssignStateAllegiance();             // active side 0, party 0: A is Left, others Right
    EXPECT_EQ(world->GetStateAllegiance(0), 0);
    EXPECT_EQ(world->GetStateAllegiance(1), 1);
    EXPECT_EQ(world->GetStateAllegiance(2), 1);
    // B's 20 plus C's 0. These sums follow the allegiance just assigned, not the outcome recorded
    // above.
    EXPECT_EQ(world->GetAllegianceElectoralVotes(1), 20);
    EXPECT_EQ(world->ToggleStateAllegiance(2), 0);
    // C has changed over to party 0, but it brings no votes, so the sum remains A's 3.
    EXPECT_EQ(world->GetAllegianceElectoralVotes(0), 3);
    world->SetSetupValue(28, 1);                // random demographics: every state the other party's
    world->AssignStateAllegiance();
    // A is the telling state, since it was party 0's in the normal assignment above.
    EXPECT_EQ(world->GetStateAllegiance(0), 1);
}

TEST_F(World, OperativesForumSlotsAndIssueImportance)
{
    // Side 2 is refused here, and state 3 on the next line, because the map has only the states 0
    // to 2.
    EXPECT_EQ(world->AddOperative(2, 0, false), nullptr);
    EXPECT_EQ(world->AddOperative(0, 3, false), nullptr);
    classWorld::OperativeRecord* r = world->AddOperative(1, 2, true);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->currentState, 2);
    // The lookup key packs several values into one number, with the state 2 in its lowest bits.
    // Leaving out the bit at position 8, as the next check does, must find nothing.
    EXPECT_EQ(world->FindRunningMateRecord(1u << 16 | 1u << 8 | 2u), r);
    EXPECT_EQ(world->FindRunningMateRecord(1u << 16 | 2u), nullptr);
    // The return value is the index of the new slot, which GetForumSlot takes afterwards.
    EXPECT_EQ(world->AddForumSlot("Town Hall", "x", -1), 0);
    EXPECT_EQ(world->AddForumSlot("Debate", "y", 1), 1);
    EXPECT_EQ(world->GetForumSlot(1)->forumName, "Debate");
    EXPECT_EQ(world->GetForumSlot(-1), nullptr);
    EXPECT_EQ(world->GetForumSlot(2), nullptr);

    // The values are random, so the test pins down only what must hold for any draw: each issue is
    // filled exactly once, and each party's importance lies within 1 to 10.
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
    // The first draw has to be copied out, because the second one overwrites the leans in the
    // states.
    const float first[3] = {a->GetLean(), b->GetLean(), c->GetLean()};
    srand(1234);
    world->RedrawStateLeans();
    // Exact equality is intended: the same seed must give the same leans, which also fixes the
    // number and order of the random draws inside RedrawStateLeans.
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
    // These three join JOBS and CHARM after the map was handed to the world. The list must
    // therefore take in issues added later.
    map->AddIssue(new TestIssue("ROADS", false, 9, 1));
    map->AddIssue(new TestIssue("WAR", false, 9, 1));
    map->AddIssue(new TestIssue("PARKS", false, 1, 1));
    CIssue* out[8] = {};
    // 9, 9 (list order kept), then the two 5s; traits are never listed.
    ASSERT_EQ(a->GetTopIssues(0, out, 3), 3);
    EXPECT_STREQ(out[0]->GetName(), "ROADS");
    EXPECT_STREQ(out[1]->GetName(), "WAR");
    EXPECT_STREQ(out[2]->GetName(), "JOBS");
    // Room for 8, but only the five issues are written, and the return value says how many entries
    // of the array are valid.
    EXPECT_EQ(a->GetTopIssues(0, out, 8), 5);
    // An unknown party and a missing output array both give a count of 0.
    EXPECT_EQ(a->GetTopIssues(4, out, 8), 0);
    EXPECT_EQ(a->GetTopIssues(0, nullptr, 8), 0);

    // An importance shift of 20 (plus its root shift 0.5 x sqrt(20)) lifts PARKS to the top.
    a->AddImportanceShift("parks", 0, 20);
    // Spelled in capitals here and in small letters above, yet both shifts must reach the same
    // issue. Together they give 1 + 20 + 2.24 = 23.24, well above the 9 of ROADS and WAR.
    a->AddImportanceRootShift("PARKS", 0, 20);
    PartyTriple imp;
    ASSERT_TRUE(a->GetStateImportance("PARKS", imp, true));
    EXPECT_NEAR(imp[0], 1 + 20 + 0.5f * std::sqrt(20.0f), 1e-4);
    // The shifts were given for party 0 only, so party 1 keeps the default importance.
    EXPECT_FLOAT_EQ(imp[1], 1.0f);
    ASSERT_EQ(a->GetTopIssues(0, out, 1), 1);
    EXPECT_STREQ(out[0]->GetName(), "PARKS");
    EXPECT_FALSE(a->GetStateImportance("NOPE", imp, true));

    // Stance: importance x position plus the products of the shift groups, within -300..300.
    a->AddPositionShift("PARKS", 0, 40);
    PartyTriple stance;
    ASSERT_TRUE(a->GetStateStance("PARKS", stance));
    EXPECT_FLOAT_EQ(stance[0], 300.0f);                // 1 x 1 + 20 x 40 = 801, clamped
    // Party 1 has no shifts, so its stance is just importance 1 x position 1.
    EXPECT_FLOAT_EQ(stance[1], 1.0f);
}

TEST_F(World, MusicFollowsTheStandingAfterHalfTheCampaign)
{
    world->CreatePlayer(0, 0)->SetParty(0);
    world->CreatePlayer(1, 0)->SetParty(1);
    using M = classWorld::StandingMusic;
    // The share is the first figure of the poll, and the standing is judged by it. The order of
    // the rules matters: a stopped campaign gives the title music even at 35%, and a running
    // election wins over a leading share of 55%.
    struct Case { bool running; uint32_t week, last; bool election; float share; M music; };
    const Case cases[] = {
        {false, 11, 21, false, 35, M::Title},
        {true, 22, 21, false, 35, M::Keep},          // after the last week nothing changes
        {true, 21, 21, true, 55, M::Election},
        {true, 10, 21, false, 35, M::Resume},        // 10 is not past half of 21
        {true, 11, 21, false, 35, M::Losing},
        {true, 11, 21, false, 45, M::Resume},        // 45%: the current track keeps playing
        {true, 11, 21, false, 55, M::Winning},
        {true, 21, 21, false, 55, M::Winning},       // the last week without the election
        {true, 0, 0, false, 35, M::Resume},          // a campaign of last week 0 never starts it
    };
    for (const Case& c : cases) {
        world->SetCurrentWeek(c.week);
        world->SetLastWeek(c.last);
        world->SetElectionRunning(c.election);
        // The poll is stored under the case's own week, the one that is current at that moment.
        // Otherwise the choice would be made from another case's figures.
        world->SetPollHistory(static_cast<int32_t>(c.week), PartyTriple(c.share, 100 - c.share, 0));
        EXPECT_EQ(world->ChooseStandingMusic(c.running), c.music) << c.week << "/" << c.last << " " << c.share;
    }
    world->SetElectionRunning(false);
    EXPECT_STREQ(classWorld::GetStandingMusicName(M::Title), "Title_Temp");
    EXPECT_STREQ(classWorld::GetStandingMusicName(M::Election), "Election_Temp");
    EXPECT_STREQ(classWorld::GetStandingMusicName(M::Losing), "Ambient_Losing1");
    EXPECT_STREQ(classWorld::GetStandingMusicName(M::Winning), "Ambient_Winning1");
    // Resume has no track of its own, so callers must expect a null name.
    EXPECT_EQ(classWorld::GetStandingMusicName(M::Resume), nullptr);

    // Through the controller: the chosen track becomes the current music; Keep and Resume
    // leave the name alone.
    CreateGame();
    classGame* game = GetGame();
    // Ambient2 is none of the tracks the standing can choose, so it shows whether the controller
    // replaced the name.
    game->SetCurrentMusicName("Ambient2");
    world->SetLastWeek(21);
    world->SetCurrentWeek(11);
    world->SetPollHistory(11, PartyTriple(45, 55, 0));
    world->PlayMusicByStanding();                 // not running: the title music
    EXPECT_STREQ(game->GetCurrentMusic(), "Title_Temp");
    // The title music has replaced the marker, so it is set again before the case in which nothing
    // may change.
    game->SetCurrentMusicName("Ambient2");
    game->SetCampaignRunning(1);
    world->PlayMusicByStanding();
    EXPECT_STREQ(game->GetCurrentMusic(), "Ambient2");
    world->SetPollHistory(11, PartyTriple(35, 65, 0));
    world->PlayMusicByStanding();
    EXPECT_STREQ(game->GetCurrentMusic(), "Ambient_Losing1");
    // Stops the campaign again so that the running state doesn't carry over.
    game->SetCampaignRunning(0);
}

TEST_F(World, PartyNamesWithoutAScenarioComeFromTheCommonTable)
{
    StringTableManager strings;
    strings.AddString("Common", "DefaultParty0", "Blue");
    strings.AddString("Common", "DefaultParty1", "Red");
    strings.AddString("Common", "DefaultParty2", "Green");
    // The world reads its texts through this global pointer, which now points to a local object.
    // It has to be cleared before the test ends.
    standins::g_strings = &strings;
    const char* expected[] = {"Blue", "Red", "Green"};
    for (int32_t p = 0; p < 3; ++p) {
        EXPECT_EQ(world->GetPartyName(p), expected[p]);
        // With no scenario there is no separate short form, so both names come from the same entry
        // and the logo is null.
        EXPECT_EQ(world->GetPartyShortName(p), expected[p]);
        EXPECT_EQ(world->GetPartyLogo(p), nullptr);
    }
    EXPECT_EQ(world->GetPartyLogo(3), nullptr);
    standins::g_strings = nullptr;
    // Without a string table the name is empty, not an error.
    EXPECT_EQ(world->GetPartyName(0), "");
}

TEST_F(World, ClearingTheScenarioDropsTheMapAndItsBookkeeping)
{
    // Fills the tallies first, so that the zeros further down are the work of ClearScenario and
    // not just start values.
    world->ResetElectionTallies();
    EXPECT_EQ(world->GetTotalElectoralVotes(), 23u);
    world->ClearScenario();
    EXPECT_EQ(world->GetStateMap(), nullptr);
    EXPECT_EQ(world->GetMapName(), "");
    EXPECT_EQ(world->GetTotalElectoralVotes(), 0u);
    EXPECT_EQ(world->GetVotingStateCount(), 0u);
    EXPECT_FALSE(world->HasVoteTable());
    // Without a scenario there is no map to load.
    EXPECT_FALSE(world->LoadStateMap());
    // The failed load must not leave a half-built map behind.
    EXPECT_EQ(world->GetStateMap(), nullptr);
}

TEST(WorldScenarioLifetime, AWorldReleasesItsLastScenarioWhenItGoes)
{
    auto* scenario = new CScenario;
    // The test's own reference keeps the scenario alive after the world is gone, so that its count
    // can still be read.
    scenario->AddRef();
    {
        classWorld w;
        w.SetScenario(scenario);
        EXPECT_EQ(scenario->GetRefCount(), 2);
    }
    // Back to the test's single reference: the world gave up its own when it was destroyed.
    EXPECT_EQ(scenario->GetRefCount(), 1);
    scenario->Release();
}

// Issue records as the host writes them.
std::string IssueRecords(std::initializer_list<std::pair<const char*, bool>> issues)
{
    // The records are written one after the other with no count in front, so the reader can tell
    // the end only from the length of the data.
    std::ostringstream out(std::ios::binary);
    for (auto [tag, trait] : issues) {
        CIssue issue;
        issue.SetTag(tag);
        issue.SetTrait(trait);
        issue.SetDefaultImportance(0, 7);
        issue.WriteToStream(out);
    }
    return out.str();
}

TEST(WorldIssueSync, HostIssueDataReplacesIssuesOnlyWhenWhole)
{
    InitializeWorld();
    classWorld* world = GetWorld();
    world->ResetCampaign();
    auto* map = new CStateMap();
    auto* old = new CIssue();
    old->AddRef();
    old->SetTag("OLD");
    map->AddIssue(old);
    world->SetStateMap(map);
    classPlayer* player = world->CreatePlayer(0, 0);
    player->SetParty(0);

    // The trait stands in the middle on purpose: the order after loading then shows that traits
    // are sorted behind the issues.
    const std::string good = IssueRecords({{"TAXES", false}, {"_CHARISMA", true}, {"JOBS", false}});
    const std::string many = IssueRecords({{"A", false}});
    std::string tooMany;
    // The <= makes this exactly one record more than the limit.
    for (int i = 0; i <= classWorld::kMaxSyncIssues; ++i) tooMany += many;
    struct Case { const char* what; std::string bytes; int32_t taken; };
    // Each block is broken in one way, and even complete records inside it must not be taken. In
    // the cut-short case two of the three records are whole, yet the result is 0. The oversized
    // text begins with the bytes of 0x7fffffff, lowest byte first, where a length is expected.
    const Case refused[] = {
        {"empty", "", 0},
        {"cut short", good.substr(0, good.size() - 1), 0},
        {"trailing bytes", good + "x", 0},
        {"a text longer than the data", std::string("\xff\xff\xff\x7f", 4) + good, 0},
        {"too many records", tooMany, 0},
    };
    for (const Case& c : refused) {
        EXPECT_EQ(world->LoadIssuesFromSyncData(reinterpret_cast<const uint8_t*>(c.bytes.data()),
                                               static_cast<uint32_t>(c.bytes.size())), c.taken) << c.what;
        // ASSERT, because the next line uses the issue at index 0 and would make no sense without
        // it.
        ASSERT_EQ(world->GetIssueCount(), 1) << c.what;      // nothing was lost
        EXPECT_STREQ(world->GetIssueByIndex(0)->GetName(), "OLD");
    }

    (void)player->GetModifier("OLD", -1);                 // caches a value of the old issues
    // Proves that something is cached, so the count of 0 after the load means the cache was really
    // dropped. Its value was computed from an issue that is replaced.
    EXPECT_EQ(player->GetCachedValueCount(), 1u);
    EXPECT_EQ(world->LoadIssuesFromSyncData(reinterpret_cast<const uint8_t*>(good.data()),
                                           static_cast<uint32_t>(good.size())), 3);
    ASSERT_EQ(world->GetIssueCount(), 3);
    EXPECT_STREQ(world->GetIssueByIndex(0)->GetName(), "TAXES");
    EXPECT_STREQ(world->GetIssueByIndex(1)->GetName(), "JOBS");
    EXPECT_STREQ(world->GetIssueByIndex(2)->GetName(), "_CHARISMA");   // traits after issues
    EXPECT_TRUE(world->FindIssue("_CHARISMA")->IsTrait());
    EXPECT_EQ(player->GetCachedValueCount(), 0u);
    // Support depends on the issues, so the vote table must be recomputed at its next read.
    EXPECT_TRUE(world->AreVotesDirty());
    world->ResetCampaign();
    world->SetStateMap(nullptr);
    // The same bytes that were accepted above are refused now, so the missing map is the only
    // reason.
    EXPECT_EQ(world->LoadIssuesFromSyncData(reinterpret_cast<const uint8_t*>(good.data()),
                                           static_cast<uint32_t>(good.size())), 0);   // no map
}

TEST(WorldScenario, ScenarioNamesThePartiesAndLoadsItsMap)
{
    const std::filesystem::path content = bxtest::contentDir();
    if (!std::filesystem::exists(content / "Data" / "English" / "Maps" / "USA" / "Map.xml"))
        GTEST_SKIP() << "the default map is not installed";
    // The content folder is a setting shared with other tests. It is remembered here and put back
    // at the end.
    const std::string before = contenttest::Folders().current;
    contenttest::Folders().current = content.string();
    InitializeWorld();
    classWorld* world = GetWorld();
    world->ResetCampaign();
    auto* scenario = new CScenario();
    scenario->SetPartyName(0, "Left Party");
    scenario->SetPartyNamePlural(0, "Lefts");
    scenario->SetPartyImage(0, "Left.png");
    // Comes before LoadStateMap, which needs a scenario to find its map.
    world->SetScenario(scenario);
    EXPECT_EQ(world->GetPartyName(0), "Left Party");
    // With a scenario, the short name is the plural form.
    EXPECT_EQ(world->GetPartyShortName(0), "Lefts");
    EXPECT_STREQ(world->GetPartyLogo(0), "Left.png");
    EXPECT_EQ(world->GetPartyName(3), "");
    EXPECT_EQ(world->GetPartyLogo(3), nullptr);

    ASSERT_TRUE(world->LoadStateMap());
    EXPECT_EQ(world->GetStateCount(), 51);
    EXPECT_EQ(world->GetMapName(), "USA");
    // The issue count includes the traits, so being larger than the trait count proves that the
    // map brought real issues too.
    EXPECT_GT(world->GetIssueCount(), world->GetStateMap()->GetTraitCount());   // issues and traits
    EXPECT_TRUE(world->HasVoteTable());
    EXPECT_EQ(world->GetPollHistory(3), PartyTriple(0, 0, 100));
    EXPECT_GT(world->GetLargestElectoralVotes(), world->GetSmallestElectoralVotes());
    world->ResetElectionTallies();
    EXPECT_EQ(world->GetTotalElectoralVotes(), 538u);

    // Two sides with candidates and running mates on the real map: every state has voters for
    // both, the national poll adds up, and every state has a winner.
    classCandidateFromFile boss[2], mate[2];
    for (int side = 0; side < 2; ++side) {
        boss[side].SetPoliticalParty(side);
        boss[side].SetMoney(5000);
        boss[side].SetStamina(6);
        // The two candidates differ in charisma, 4 against 5, so the sides aren't mirror images.
        boss[side].SetIssueStance("_CHARISMA", CIssueStanceMap::MakeRecord(4.0f + static_cast<float>(side)));
        mate[side].SetPoliticalParty(side);
        mate[side].SetMoney(2000);
        world->CreatePlayer(side, &boss[side], nullptr, &mate[side], nullptr, side);
    }
    classPlayer* p0 = world->GetPlayer(0);
    ASSERT_NE(p0->GetCandidate(), nullptr);
    ASSERT_NE(p0->GetRunningMate(), nullptr);
    // The first 0.5 is the funds factor of setup option 0, and the running mate's money counts
    // only half of that again: 2500 + 500.
    EXPECT_EQ(p0->GetFunds(), 3000);          // trunc(5000 x 0.5) + trunc(2000 x 0.5 x 0.5)
    uint32_t won[2] = {0, 0};
    for (int32_t s = 0; s < world->GetStateCount(); ++s) {
        world->GetClassState(s)->SetAwareness(50, 0);
        world->GetClassState(s)->SetAwareness(40, 1);
        EXPECT_GT(world->GetStateSupport(s, 0), 0) << s;
        EXPECT_GT(world->GetStateSupport(s, 1), 0) << s;
        // The winner is a side number used directly as an index, so it has to be 0 or 1. Equal
        // support can go either way, so only the sum of both sides is checked, not who won.
        won[world->GetClassState(s)->DecideWinner()] += world->GetState(s)->GetElecVotes();
    }
    EXPECT_EQ(won[0] + won[1], 538u);
    const PartyTriple national = world->ComputeNationalPoll();
    EXPECT_NEAR(national[0] + national[1] + national[2], 100.0f, 1e-2);
    EXPECT_GT(national[0], 0.0f);
    world->ResetCampaign();

    world->ClearScenario();
    EXPECT_EQ(world->GetScenario(), nullptr);
    EXPECT_EQ(world->GetStateMap(), nullptr);
    EXPECT_EQ(world->GetMapName(), "");
    contenttest::Folders().current = before;
}

}  // namespace
