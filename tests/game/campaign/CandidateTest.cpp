// Candidates in play and players made from candidate definitions: stances with the party
// default, the running mate's better traits, starting funds and stamina.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/foundation/StringTableManager.h"
#include "game/campaign/CandidateLooks.h"
#include "game/campaign/classCandidate.h"
#include "game/campaign/classPlayer.h"
#include "game/campaign/classWorld.h"
#include "game/candidate/CCandidateConfig.h"
#include "game/candidate/CCandidateManager.h"
#include "tests/game/campaign/CampaignStandIns.h"
#include "tests/game/campaign/GameStandIns.h"
#include "tests/game/campaign/RecordingCandidateLooks.h"

namespace {

class Candidates : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The candidate creator's own installation, as at the program's start: its looks.
        InstallCandidateCreators();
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

// A candidate's look comes from the candidate creator's service: a random one, named after the
// placeholder, when it is made without one, its Config's look when a saved game made it bare.
// Without a service a candidate has no look and reads as male.
TEST_F(Candidates, LooksComeFromTheCreatorsService)
{
    struct Case {
        bool service;
        const char* config;           // the definition's Config
        bool bare;                    // made as a saved game's load makes it
        std::vector<std::string> asked;
        bool looked;
        const char* configAfter;
    };
    const Case cases[] = {
        {true, "", false, {"random RandomCandidateConfig"}, true, "RandomCandidateConfig_7"},
        {true, "Own", false, {"random RandomCandidateConfig"}, true, "Own"},
        {true, "Known", true, {"name Known"}, true, "Known"},
        {true, "Lost", true, {"name Lost"}, false, "Lost"},
        {false, "", false, {}, false, ""},
        {false, "Known", true, {}, false, "Known"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.service ? "service, " : "none, ") + c.config + (c.bare ? ", bare" : ""));
        ICandidateLooks* const installed = GetCandidateLooks();
        std::vector<std::string> asked;
        {
            RecordingCandidateLooks recording;
            if (!c.service) SetCandidateLooks(nullptr);
            mate.SetConfig(c.config);
            classCandidate* candidate = c.bare ? new classCandidate(classCandidate::SaveLoadTag{})
                                               : new classCandidate(mate, nullptr);
            candidate->AddRef();
            if (c.bare) candidate->SetConfig(c.config);
            CCandidateConfig* look = candidate->GetConfig();
            EXPECT_EQ(look != nullptr, c.looked);
            if (look) {
                EXPECT_EQ(look, recording.look);
                look->Release();
            }
            EXPECT_EQ(candidate->classCandidateFromFile::GetConfig(), c.configAfter);
            if (!c.bare && !c.looked) EXPECT_EQ(candidate->GetGenderWord(), "Man");
            candidate->Release();
            asked = recording.asked;
        }
        EXPECT_EQ(asked, c.asked);
        EXPECT_EQ(GetCandidateLooks(), installed) << "the creator's service is back";
    }
}

}  // namespace
