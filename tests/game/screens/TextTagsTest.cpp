// Text tags: values from the campaign world, case-insensitive names, the not-found text, and a
// value holding brackets that is never expanded again.
#include <gtest/gtest.h>

#include "engine/foundation/StringTableManager.h"
#include "game/campaign/classCandidate.h"
#include "game/campaign/classPlayer.h"
#include "game/campaign/classWorld.h"
#include "game/content/CScenario.h"
#include "game/content/classCandidateFromFile.h"
#include "game/screens/TextTags.h"
#include "tests/game/campaign/CampaignStandIns.h"
#include "tests/game/campaign/GameStandIns.h"

namespace {

// ReplaceTextTags gets a named string rather than the literal, so the call compiles whether it
// takes its argument by value or by reference.
std::string Tags(const char* text)
{
    std::string s = text;
    return ReplaceTextTags(s);
}

// Runs first (gtest keeps file order): no world exists yet.
TEST(TextTagsNoWorld, EveryTagIsNotFound)
{
    // Stops the test if a world is already there. The fixture's TearDown resets the world without
    // destroying it, so this check depends on running before the fixture tests.
    ASSERT_EQ(GetWorld(), nullptr);
    EXPECT_EQ(Tags("<LeftPartyName> and <State>"), "CustomTagNotFound and CustomTagNotFound");
    EXPECT_STREQ(GetTextTagValue(nullptr), "CustomTagNotFound");
}

class TextTags : public ::testing::Test {
protected:
    void SetUp() override
    {
        InitializeWorld();
        world = GetWorld();
        world->ResetCampaign();
        strings = new StringTableManager();
        standins::g_strings = strings;
        // Only the first element spells out std::pair: the list takes its element type from that
        // one, and the bare braces after it convert to the same pair of C strings.
        for (auto [k, v] : {std::pair{"DefaultParty0", "Left"}, {"DefaultParty1", "Right"}, {"DefaultParty2", "Indy"},
                            {"He", "he"}, {"She", "she"}, {"Him", "him"}, {"Her", "her"}, {"His", "his"},
                            {"Male", "Male"}, {"Female", "Female"}})
            strings->AddString("Common", k, v);
        map = new TestStateMap();
        // The odd total matters for the majority: 268 + 269 = 537, and 537 / 2 + 1 = 269.
        map->AddState(new TestState("A", 100, 40, 40, 20, 268));
        map->AddState(new TestState("B", 100, 40, 40, 20, 269));
        world->SetStateMap(map);
    }
    void TearDown() override
    {
        world->ResetCampaign();
        world->SetStateMap(nullptr);
        // The global pointer is cleared before the table is deleted, so nothing can look up a
        // string through a dangling pointer.
        standins::g_strings = nullptr;
        delete strings;
    }
    classPlayer* AddPlayer(int32_t side, const char* first, const char* last, int32_t party)
    {
        classCandidateFromFile def;
        def.SetFirstName(first);
        def.SetLastName(last);
        def.SetPoliticalParty(party);
        classPlayer* p = world->CreatePlayer(side, &def, nullptr, nullptr, nullptr, 0);
        return p;
    }

    classWorld* world = nullptr;
    TestStateMap* map = nullptr;
    StringTableManager* strings = nullptr;
};

TEST_F(TextTags, ValuesFromTheWorldWithoutAScenario)
{
    AddPlayer(0, "Ann", "Lee", 1);
    AddPlayer(1, "Bo", "Ray", 0);
    // The fixed party tags don't depend on who plays which side: side 0 has party 1 here, yet the
    // left name is still "Left". Without a scenario the plural tag gives the same word as the
    // singular.
    EXPECT_EQ(Tags("<LeftPartyName>/<RightPartyNamePlural>/<IndependentPartyName>"), "Left/Right/Indy");
    // This tag does follow side 0's candidate, whose party 1 is "Right".
    EXPECT_EQ(Tags("<partyname> <PARTYNAME>"), "Right Right");
    EXPECT_EQ(Tags("<CandidateName> meets <HeadOfState>"), "Ann Lee meets CustomTagNotFound");
    EXPECT_EQ(Tags("<RunningMateName>"), "CustomTagNotFound");
    EXPECT_EQ(Tags("Win <NumElectoralVotesToWin>"), "Win 269");    // 537 votes
    EXPECT_EQ(Tags("a <b"), "a <b");
    // A lone closing bracket is plain text, but an empty pair counts as an unknown tag.
    EXPECT_EQ(Tags("x > <> <NoSuchTag>"), "x > CustomTagNotFound CustomTagNotFound");
    // Pronouns: the gender word must be exactly "Male".
    const bool male = world->GetPlayerCandidate(0)->GetGenderWord() == "Male";
    EXPECT_EQ(Tags("<CandidateHeShe>"), male ? "he" : "she");
    EXPECT_EQ(Tags("<OpponentHisHer>"), world->GetPlayerCandidate(1)->GetGenderWord() == "Male" ? "his" : "her");
}

TEST_F(TextTags, ScenarioWords)
{
    auto* scenario = new CScenario();
    scenario->AddRef();
    scenario->altStateName = "Province";
    scenario->altStateNameLower = "province";
    scenario->headOfState = "Queen";
    // The strong ad's tag reads the name stored under index 2.
    scenario->SetAdName(2, "Telly");
    map->AddRef();                  // the scenario's map change drops the world's reference
    world->SetScenario(scenario);   // keeps its own reference
    // Gives up the reference taken by AddRef above; from here the world's own reference keeps the
    // scenario alive.
    scenario->Release();
    world->SetStateMap(map);        // the scenario names no loadable map here
    map->Release();
    AddPlayer(0, "Ann", "Lee", 0);
    // The test sets no word for the country tag, and it still yields "country" rather than the
    // not-found text.
    EXPECT_EQ(Tags("<State>, <StateLowercase>, <HeadOfState>, <StrongAdName>, <country>"),
              "Province, province, Queen, Telly, country");
    // With a scenario set, the string table's "Left" no longer supplies this name.
    EXPECT_EQ(Tags("<LeftPartyName>"), "Democrat");
    // TearDown doesn't clear the scenario, so it is dropped here to keep it out of the next test.
    world->SetScenario(nullptr);
}

TEST_F(TextTags, ValuesHoldingTagsAreInsertedOnce)
{
    // Both names are themselves valid tags. If inserted text were scanned again, the first name
    // would expand into itself without end.
    AddPlayer(0, "<CandidateName>", "<PartyName>", 0);
    EXPECT_EQ(Tags("Hello <CandidateName>!"), "Hello <CandidateName> <PartyName>!");
    EXPECT_EQ(Tags("<CandidateName><CandidateName>"), "<CandidateName> <PartyName><CandidateName> <PartyName>");
}

}  // namespace
