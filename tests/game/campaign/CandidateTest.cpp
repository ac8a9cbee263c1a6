// Candidates in play and players made from candidate definitions: stances with the party
// default, the running mate's better traits, starting funds and stamina.
#include <gtest/gtest.h>

#include "engine/foundation/StringTableManager.h"
#include "game/campaign/classCandidate.h"
#include "game/campaign/classPlayer.h"
#include "game/campaign/classWorld.h"
#include "game/candidate/CCandidateConfig.h"
#include "tests/game/campaign/CampaignStandIns.h"
#include "tests/game/campaign/GameStandIns.h"

namespace {

class Candidates : public ::testing::Test {
protected:
    void SetUp() override
    {
        InitializeWorld();
        world = GetWorld();
        world->ResetCampaign();
        map = new TestStateMap();
        TestIssue* taxes = map->AddIssue(new TestIssue("TAXES", false, 8, 0));
        taxes->SetPosition(1, -25);
        map->AddTrait(new TestIssue("_CHARISMA", true, 5, 0));
        map->AddState(new TestState("A", 100, 50, 50, 0, 3));
        map->AddState(new TestState("B", 100, 50, 50, 0, 3));
        world->SetStateMap(map);
        world->SetSetupValue(4, 2);                         // starting funds x 1.5

        strings.AddString("Common", "Female", "Woman");
        strings.AddString("Common", "Male", "Man");
        standins::g_strings = &strings;

        boss.SetMoney(5000);
        boss.SetStamina(6);
        boss.SetPoliticalParty(1);
        boss.SetHomeState(1, "TestMap");
        boss.SetIssueStance("TAXES", CIssueStanceMap::MakeRecord(20));
        boss.SetIssueStance("_CHARISMA", CIssueStanceMap::MakeRecord(3));
        mate.SetMoney(2000);
        mate.SetPoliticalParty(1);
        mate.SetIssueStance("_CHARISMA", CIssueStanceMap::MakeRecord(8));
        mate.SetIssueStance("TAXES", CIssueStanceMap::MakeRecord(50));
    }
    void TearDown() override
    {
        standins::g_strings = nullptr;
        world->ResetCampaign();
        world->SetStateMap(nullptr);
        world->SetSetupValue(4, 0);
    }
    classWorld* world = nullptr;
    TestStateMap* map = nullptr;
    StringTableManager strings;
    classCandidateFromFile boss;
    classCandidateFromFile mate;
};

TEST_F(Candidates, PlayerFromDefinitions)
{
    CCandidateConfig* config = CreateCandidateConfig("Boss");
    config->ChangeGender(1, 0);
    classPlayer* p = world->CreatePlayer(1, &boss, config, &mate, nullptr, 1);
    config->Release();
    ASSERT_NE(p, nullptr);
    CCandidateConfig* mateLook = p->GetRunningMate()->GetConfig();   // the mate got a random look
    ASSERT_NE(mateLook, nullptr);
    // Named from the placeholder (with a suffix while other random looks are registered), and
    // the mate names it, so that a saved game finds it again.
    EXPECT_EQ(mateLook->GetName().rfind(classCandidate::kRandomConfigName, 0), 0u) << mateLook->GetName();
    EXPECT_EQ(p->GetRunningMate()->classCandidateFromFile::GetConfig(), mateLook->GetName());
    const char* mateWord = mateLook->GetGender() == 1 ? "Woman" : "Man";   // a cosmetic draw
    mateLook->Release();

    EXPECT_EQ(p->GetParty(), 1);
    EXPECT_EQ(p->GetFunds(), 9000);                  // 5000 x 1.5 + 2000 x 0.5 x 1.5, thousands
    classCandidate* c = p->GetCandidate();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->GetSide(), 1);
    EXPECT_EQ(p->GetRunningMate()->GetSide(), 1);
    EXPECT_EQ(c->GetGenderWord(), "Woman");
    EXPECT_EQ(p->GetRunningMate()->GetGenderWord(), mateWord);
    EXPECT_EQ(c->GetCurrentState(), 1);
    EXPECT_EQ(world->GetPlayerCandidate(1), c);
    EXPECT_EQ(world->FindPlayerOfCandidate(c), p);

    // TAXES: 20 from the file + clamp(-25, -10, 10) x 8 for party 1 = -60.
    EXPECT_FLOAT_EQ(p->GetModifier("TAXES", -1), -60.0f);
    // _CHARISMA: the mate's 8 beats the candidate's 3; the mate's issues change nothing.
    EXPECT_FLOAT_EQ(p->GetModifier("_CHARISMA", -1), 8.0f);

    CCandidateConfig* kept = c->GetConfig();
    EXPECT_EQ(kept, config);
    EXPECT_EQ(kept->GetRefCount(), 3);               // the registry's, the candidate's and ours
    kept->Release();
}

TEST_F(Candidates, StaminaScaledInTheCandidatesState)
{
    classPlayer* p = world->CreatePlayer(0, &boss, nullptr, nullptr, nullptr, 0);
    ASSERT_NE(p->GetCandidate(), nullptr);
    EXPECT_EQ(p->GetStamina(), 10);                   // Stamina 6 + 4
    p->AddModifier("__STAMINACOSTSCALE", 1, -0.5f);
    EXPECT_TRUE(p->HasStaminaFor(4));                 // needs 2 in state 1
    EXPECT_TRUE(p->ChargeStamina(-4));
    EXPECT_EQ(p->GetStamina(), 8);
    EXPECT_FALSE(p->ChargeStamina(-40));              // never below 0
    EXPECT_EQ(p->GetStamina(), 0);
    EXPECT_FALSE(p->HasStaminaFor(4, 0));
    classCandidate* c = p->GetCandidate();
    EXPECT_TRUE(c->HasStamina(0));
    EXPECT_FALSE(c->HasStamina(-1));                  // compared as unsigned
    c->ResetStamina();
    EXPECT_EQ(c->GetCurrentStamina(), 10);

    classPlayer empty;
    EXPECT_EQ(empty.GetStamina(), 0);
    EXPECT_FALSE(empty.HasStaminaFor(0));
    EXPECT_FALSE(empty.ChargeStamina(-1));
}

}  // namespace
