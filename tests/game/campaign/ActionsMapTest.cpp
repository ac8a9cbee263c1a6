// Tallies and the final score, the issue summary, issue impact and strength comparison, the map
// colouring modes and the map-object types, on the small campaign.
#include <algorithm>
#include <cmath>

#include "game/campaign/CampaignActions.h"
#include "game/campaign/MapColours.h"
#include "game/campaign/classGame.h"
#include "game/campaign/classState.h"
#include "game/content/CStateInfo.h"
#include "tests/game/campaign/ActionsFixture.h"

namespace {

using Tallies = ActionsWorld;
using Impact = ActionsWorld;
using Colours = ActionsWorld;

void ExpectColour(const MapColor& got, const MapColour& want, const char* what)
{
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(got[i], want[i], 1e-4) << what << " [" << i << "]";
}

TEST_F(Tallies, OutcomesAndTheFinalScore)
{
    world->RecordStateOutcome(0, 0);      // A (3 votes) to side 0
    world->RecordStateOutcome(1, 1);      // B (5 votes) to side 1; C undecided
    const float a0 = world->GetStateSupport(0, 0), a1 = world->GetStateSupport(0, 1);
    const float b0 = world->GetStateSupport(1, 0), b1 = world->GetStateSupport(1, 1);
    PartyTriple ev, pop;
    world->TallyElectionResults(ev, pop, false);
    EXPECT_EQ(ev, PartyTriple(3, 5, 0));
    EXPECT_NEAR(pop[0], a0 + b0, 1e-2);
    EXPECT_NEAR(pop[1], a1 + b1, 1e-2);

    world->SetSetupValue(16, 2);          // Difficulty 2: 3 x popular, x 10 for the winner
    EXPECT_EQ(world->ComputeFinalScore(1, false, true), static_cast<int32_t>(std::trunc(3.0f * pop[1])) * 10);
    EXPECT_EQ(P(1)->GetFinalScore(1), 1);
    EXPECT_EQ(world->ComputeFinalScore(0, false, true), static_cast<int32_t>(std::trunc(3.0f * pop[0])));
    EXPECT_EQ(P(0)->GetFinalScore(1), 4);
    // In a network game the factor is 2 x GameSpeed + 2.
    GetGame()->SetMultiplayer(1, 1);
    world->SetSetupValue(12, 1);
    EXPECT_EQ(world->ComputeFinalScore(1, false, false), static_cast<int32_t>(std::trunc(4.0f * pop[1])) * 10);
    GetGame()->SetMultiplayer(0, 0);
    // Cheats cost the score.
    world->SetCheatUsed(true);
    EXPECT_EQ(world->ComputeFinalScore(1, false, true), 0);
    EXPECT_EQ(world->ComputeFinalScore(3, false, true), 0);

    // The projection hands every state's votes to one side.
    PartyTriple pev, ppop;
    world->TallyElectionResults(pev, ppop, true);
    EXPECT_EQ(pev[0] + pev[1], 15.0f);
    EXPECT_EQ(pev[2], 0.0f);
    EXPECT_GT(ppop[0] + ppop[1], 0.0f);
}

TEST_F(Tallies, IssueSummaryHoldsTenRecordsAndNoNaN)
{
    SetModifier(0, "JOBS", 0, 4);
    std::vector<classWorld::IssueSummary> summary;
    world->ComputeIssueSummary(summary);
    ASSERT_EQ(summary.size(), 10u);
    EXPECT_EQ(summary[0].issue, "JOBS");                   // the trait is never listed
    EXPECT_NEAR(summary[0].values[0] + summary[0].values[1], 100.0f, 1e-3);
    EXPECT_NEAR(summary[0].values[2], 100.0f, 1e-3);
    for (size_t i = 1; i < 10; ++i) {
        EXPECT_TRUE(summary[i].issue.empty());
        EXPECT_EQ(summary[i].values, PartyTriple(0, 0, 0));
    }
    // An issue that moves nobody and weighs nothing: zeros, not 0 / 0.
    for (int p = 0; p < 3; ++p) jobs->SetImportance(p, 0);
    SetModifier(0, "JOBS", -1, 0);
    SetModifier(0, "JOBS", 0, 0);
    world->ComputeIssueSummary(summary);
    ASSERT_EQ(summary.size(), 10u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(std::isnan(summary[0].values[i]));
        EXPECT_EQ(summary[0].values[i], 0.0f);
    }
}

TEST_F(Impact, IssueImpactWorkedOutByHand)
{
    // A: voters 500, 400, 100; JOBS stance 5 x 2 = 10 for every party; awareness 20.
    SetModifier(0, "JOBS", 0, 4);
    SetModifier(1, "JOBS", 0, -2);
    SetImpactOptionsForTesting(0, 0);
    PartyTriple t = world->ComputeIssueImpact(0, "JOBS");
    // x = 40^1.5, y = -(20^1.5): the Left side takes x / (|x| + |y|) of every party's voters.
    const double share = std::pow(40.0, 1.5) / (std::pow(40.0, 1.5) + std::pow(20.0, 1.5));
    EXPECT_NEAR(t[0], 20.0 * 1000.0 * share, 0.05);
    EXPECT_EQ(t[1], 0.0f);
    EXPECT_NEAR(t[2], 2.0f * 15.0f + 15.0f * 4.0f, 1e-4);  // the issue's own importance sum, 15
    // Dynamic importance reads the shifted importances, at most 200.
    S(0)->AddImportanceShift("JOBS", 0, 300.0f);
    SetImpactOptionsForTesting(1, 0);
    EXPECT_NEAR(world->ComputeIssueImpact(0, "JOBS")[2], 200.0f * 6.0f, 1e-3);
    SetImpactOptionsForTesting(0, 0);
    EXPECT_NEAR(world->ComputeIssueImpact(0, "JOBS")[2], 15.0f * 6.0f, 1e-3);
    // Clamped: an issue whose own importances add up to 300 weighs 200.
    for (int p = 0; p < 3; ++p) jobs->SetImportance(p, 100);
    EXPECT_NEAR(world->ComputeIssueImpact(0, "JOBS")[2], 300.0f * 6.0f, 1e-2);
    SetImpactOptionsForTesting(0, 1);
    EXPECT_NEAR(world->ComputeIssueImpact(0, "JOBS")[2], 200.0f * 6.0f, 1e-2);
    SetImpactOptionsForTesting(-1, -1);
    EXPECT_EQ(world->ComputeIssueImpact(0, "NOPE"), PartyTriple());
    EXPECT_EQ(world->ComputeIssueImpact(8, "JOBS"), PartyTriple());
}

TEST_F(Impact, StrengthComparisonWorkedOutByHand)
{
    // JOBS: T = 10, w = 5 x 10 = 50; side 0 (Left) at 4: a = 200; side 1 at -2: b = -100.
    SetModifier(0, "JOBS", 0, 4);
    SetModifier(1, "JOBS", 0, -2);
    S(0)->SetVoteMultiplier(0, 0.5f);
    const PartyTriple out = world->ComputeStrengthComparison(0, 0);
    // Left voters weigh a Left side's positive value 1.5, Right voters 0.33; rival -10 in each
    // party lifts both by z = 10.
    EXPECT_NEAR(out[0], (std::sqrt(300.0f) + 11.0f) * 1.5f, 1e-3);
    EXPECT_NEAR(out[1], (std::sqrt(66.0f) + 11.0f) * 1.5f, 1e-3);
    EXPECT_NEAR(out[2], (std::sqrt(200.0f) + 11.0f) * 1.5f, 1e-3);
    // Traits raise the factor: charisma 4 counts 4 times.
    SetModifier(0, "_CHARISMA", -1, 4);
    EXPECT_NEAR(world->ComputeStrengthComparison(0, 0)[2], 5.0f * (std::sqrt(200.0f) + 11.0f) * 1.5f, 1e-2);
    EXPECT_EQ(world->ComputeStrengthComparison(7, 0), PartyTriple());
    EXPECT_EQ(world->ComputeStrengthComparison(0, 2), PartyTriple());
}

TEST(MapColourConversions, HslRoundTrip)
{
    const MapColour colours[] = {{0.2f, 0.4f, 0.6f, 1}, {0.9f, 0.1f, 0.3f, 1}, {0.5f, 0.5f, 0.5f, 1}, {0.05f, 1, 0.05f, 1}};
    for (const MapColour& c : colours) {
        const MapColour back = HslToRgb(RgbToHsl(c));
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(back[i], c[i], 1e-4);
    }
    const HslColour green = RgbToHsl({0.05f, 1, 0.05f, 1});
    EXPECT_NEAR(green.hue, 120.0f, 1e-3);
    EXPECT_NEAR(green.saturation, 1.0f, 1e-4);
}

TEST_F(Colours, ModesWorkedOutByHand)
{
    const MapColour grey = kMapGrey;
    world->SetMapModeValue(0);
    world->UpdateMapColors(-1);
    ExpectColour(S(1)->GetMeshColor(), {1, 1, 1, 1}, "plain");
    EXPECT_EQ(S(1)->GetDisplayValue(), 0);

    // Own awareness: 5 is grey, 100 is full green at lightness 0.75.
    world->SetMapModeValue(1);
    world->GetClassState(0)->SetAwareness(5.0f, 0);
    world->GetClassState(1)->SetAwareness(100.0f, 0);
    world->UpdateMapColors(-1);
    ExpectColour(S(0)->GetMeshColor(), grey, "awareness 5");
    ExpectColour(S(1)->GetMeshColor(), {0.5f, 1.0f, 0.5f, 1}, "awareness 100");
    EXPECT_EQ(S(1)->GetDisplayValue(), 1);
    // Only the states up to the given one.
    world->SetMapModeValue(0);
    world->UpdateMapColors(0);
    ExpectColour(S(1)->GetMeshColor(), {0.5f, 1.0f, 0.5f, 1}, "untouched");

    // Wealth 50000 between 20000 and 80000: halfway to yellow; votes 5 between 3 and 7: magenta.
    world->SetMapModeValue(2);
    world->UpdateMapColors(-1);
    ExpectColour(S(0)->GetMeshColor(), {0.775f, 0.775f, 0.275f, 1}, "wealth");
    world->SetMapModeValue(3);
    world->UpdateMapColors(-1);
    ExpectColour(S(1)->GetMeshColor(), {0.775f, 0.275f, 0.775f, 1}, "votes");

    // Results: the winner's party colour; no winner stays grey.
    scenario->SetPartyColor(1, {0.9f, 0.1f, 0.1f, 1});
    world->RecordStateOutcome(0, 1);
    world->SetMapModeValue(7);
    world->UpdateMapColors(-1);
    ExpectColour(S(0)->GetMeshColor(), {0.9f, 0.1f, 0.1f, 1}, "result");
    ExpectColour(S(2)->GetMeshColor(), grey, "no result");

    // Margin without anyone above 15 awareness: grey.
    for (int s = 0; s < 3; ++s)
        for (int side = 0; side < 2; ++side) world->GetClassState(s)->SetAwareness(10.0f, side);
    world->SetMapModeValue(5);
    world->UpdateMapColors(-1);
    ExpectColour(S(2)->GetMeshColor(), grey, "margin");

    // Mode 9: display value 0 and the colour kept.
    world->SetMapModeValue(9);
    world->UpdateMapColors(-1);
    EXPECT_EQ(S(2)->GetDisplayValue(), 0);
    ExpectColour(S(2)->GetMeshColor(), grey, "kept");
}

TEST_F(Colours, AMapOfEqualStatesHasNoRange)
{
    for (TestState* s : map->states) s->GetStateInfo()->wealth = 40000;
    world->SetMapModeValue(2);
    world->UpdateMapColors(-1);
    for (int s = 0; s < 3; ++s) {
        for (int i = 0; i < 4; ++i) EXPECT_FALSE(std::isnan(S(s)->GetMeshColor()[i]));
        ExpectColour(S(s)->GetMeshColor(), kMapGrey, "equal wealth");
    }
}

TEST_F(Colours, PollPaletteMarksBattlegroundsOnce)
{
    // Everyone above 50 awareness and no clear lead gives purple and the battleground mark.
    for (int s = 0; s < 3; ++s)
        for (int side = 0; side < 2; ++side) world->GetClassState(s)->SetAwareness(60.0f, side);
    world->SetMapModeValue(4);
    world->SetLastWeek(41);
    world->UpdateMapColors(-1);
    int purple = 0;
    for (int s = 0; s < 3; ++s) {
        const float margin = std::fabs(S(s)->GetMargin());
        const MapColor c = S(s)->GetMeshColor();
        if (margin <= 0.1f) {
            ExpectColour(c, {0.8431f, 0.0f, 1.0f, 1.0f}, "purple");
            EXPECT_EQ(S(s)->GetBattlegroundSeen(), 1u);
            ++purple;
        } else {
            EXPECT_EQ(S(s)->GetBattlegroundSeen(), 0u);
        }
        EXPECT_EQ(S(s)->GetStrongLeadSeen(), 0u);        // never in week 1
    }
    EXPECT_GT(purple, 0);
}

// A view's legend names the colours the view paints: every state of the polls' and the
// strategy's views shows a listed colour; the graded views' states at either end show the first
// and the last.
TEST_F(Colours, EachViewsLegendNamesTheColoursItPaints)
{
    world->GetClassState(0)->SetAwareness(5.0f, 0);
    world->GetClassState(1)->SetAwareness(100.0f, 0);
    world->GetClassState(2)->SetAwareness(60.0f, 1);
    world->RecordStateOutcome(0, 1);
    const struct {
        uint32_t mode;
        bool everyState;
    } views[] = {{1, false}, {2, false}, {3, false}, {4, true}, {7, true}};
    for (const auto& view : views) {
        SCOPED_TRACE(view.mode);
        world->SetMapModeValue(view.mode);
        world->UpdateMapColors(-1);
        const std::vector<MapLegendEntry> legend = MapLegend(*world, view.mode);
        ASSERT_GE(legend.size(), 3u);
        auto same = [](const MapColour& a, const MapColour& b) {
            return std::fabs(a[0] - b[0]) < 1e-3f && std::fabs(a[1] - b[1]) < 1e-3f && std::fabs(a[2] - b[2]) < 1e-3f;
        };
        bool first = false, last = false;
        for (int s = 0; s < 3; ++s) {
            const MapColor c = S(s)->GetMeshColor();
            const bool listed = std::any_of(legend.begin(), legend.end(), [&](const MapLegendEntry& e) { return same(e.colour, c); });
            if (view.everyState) EXPECT_TRUE(listed) << "state " << s << " " << c[0] << "," << c[1] << "," << c[2];
            first = first || same(legend.front().colour, c);
            last = last || same(legend.back().colour, c);
        }
        if (!view.everyState) EXPECT_TRUE(first && last) << "the ends of the legend are not the ends of the map";
        for (const MapLegendEntry& entry : legend) EXPECT_NE(entry.key, nullptr);
    }
    EXPECT_TRUE(MapLegend(*world, 0).empty()) << "the plain map has nothing to explain";
}

TEST_F(Tallies, MapObjectTypesAndOwners)
{
    EXPECT_EQ(world->GetMapObjectType(0), nullptr);       // before the set-up
    EXPECT_EQ(world->SetupMapObjectTypes(), 1);
    struct Case {
        int type;
        int owner;
        const char* model;
        bool figure;
    } cases[] = {
        {0, 0, "", true},
        {1, 1, "", true},
        {2, 0, "Data/Configs/Agent_Operative.candidatecfgxml", true},
        {3, 1, "Data/Configs/Agent_Operative.candidatecfgxml", true},
        {40, 0, "gfx/Map_Data/icons/CampaignJet.x", false},
        {41, 1, "gfx/Map_Data/icons/CampaignJet.x", false},
        {42, 0, "gfx/Map_Data/icons/AdPiece_Newspaper.x", false},
        {47, 1, "gfx/Map_Data/icons/AdPiece_TV.x", false},
        {48, 0, "gfx/Map_Data/icons/HQ1_Default_Small.x", false},
        {53, 1, "gfx/Map_Data/icons/HQ1_Default_Large.x", false},
        {55, 0, "gfx/Map_Data/icons/HQ3_Default_Mid.x", false},
        {63, 1, "gfx/Map_Data/icons/HQ2_Default_Small.x", false},
        {66, 0, "gfx/Map_Data/icons/InterviewIcon.x", false},
        {67, 1, "gfx/Map_Data/icons/InterviewIcon.x", false},
    };
    for (const Case& c : cases) {
        const classWorld::MapObjectType* t = world->GetMapObjectType(c.type);
        ASSERT_NE(t, nullptr) << c.type;
        EXPECT_EQ(t->owner, c.owner) << c.type;
        EXPECT_EQ(t->model, c.model) << c.type;
        EXPECT_EQ(t->figure, c.figure) << c.type;
    }
    // Activist figures carry their configuration.
    const classWorld::MapObjectType* figure = world->GetMapObjectType(classWorld::GetActivistIconType(15, 0));
    ASSERT_NE(figure, nullptr);
    EXPECT_EQ(figure->model.rfind("Data/Configs/", 0), 0u);
    EXPECT_EQ(world->GetMapObjectType(73), nullptr);
    EXPECT_NE(world->GetStructureDef(9), nullptr);        // built with the types
}

}  // namespace
