// Scenarios: defaults, the file's parties, ads, structures, words and forums, and the list.
#include <gtest/gtest.h>

#include <string>

#include "game/campaign/Unlockables.h"
#include "game/content/CForum.h"
#include "game/content/CScenario.h"
#include "tests/game/content/ContentStandIns.h"
#include "tests/support/TempDir.h"

namespace {

// Shared by the tests below. Beside the valid entries it holds a Party with the ID Purple, a
// PartyName outside any Party and an empty MovementSound, so the reader must cope with entries
// that fit no slot.
const char* const kScenario = R"(<XMLBody><Scenario>
  <ScenarioName>Old Times</ScenarioName><Map>Europa</Map>
  <PolParties><Party ID="Right"><PartyName>Whig</PartyName></Party>
    <Party ID="Indy"><PartyName>Free</PartyName><PartyColor COLOR="Red">255</PartyColor>
      <PartyColor COLOR="Green">0</PartyColor><PartyColor COLOR="Blue">128</PartyColor></Party>
    <Party ID="Purple"><PartyName>Nobody</PartyName></Party></PolParties>
  <PartyName>Dropped</PartyName>
  <Ads><Ad ID="Strong"><AdName>Cinema</AdName><AdModel>Film.x</AdModel></Ad></Ads>
  <Headquarters><HQ ID="Outreach"><HQName>Mission</HQName><HQSmallModel>a.x</HQSmallModel>
    <HQMidModel>b.x</HQMidModel><HQLargeModel>c.x</HQLargeModel></HQ></Headquarters>
  <MovementType>space</MovementType><MovementSound>whoosh.wav</MovementSound><MovementSound></MovementSound>
  <AltStateName>Province</AltStateName><QuickPlayUnlocks>SCN_OLD</QuickPlayUnlocks>
  <Forum><ForumTag>Square</ForumTag><ForumQuestions>Square.BX2questionsXML</ForumQuestions></Forum>
</Scenario></XMLBody>)";

} // namespace

TEST(Scenario, DefaultsAndRanges)
{
    CScenario s;
    EXPECT_EQ(s.scenarioName, "Default Scenario");
    EXPECT_EQ(s.map, "USA");
    EXPECT_STREQ(s.GetPartyName(0), "Democrat");
    // Index 3 is answered differently by the two getters: the name is an empty string but the
    // image is a null pointer, so a caller has to check the image before using it as a string.
    EXPECT_STREQ(s.GetPartyName(3), "");
    EXPECT_EQ(s.GetPartyImage(3), nullptr);
    EXPECT_STREQ(s.GetStructureName(0), "Empty Slot");
    EXPECT_STREQ(s.GetStructureModel(4), "HQ3_Default_Small.x");   // consulting offices: HQ3
    // From slot 1 on, structures come in threes of small, middle and large: slot 4 is (4 - 1) % 3
    // = 0, small, and slot 9 is (9 - 1) % 3 = 2, large.
    EXPECT_STREQ(s.GetStructureModel(9), "HQ2_Default_Large.x");
    EXPECT_EQ(s.GetStructureName(10), nullptr);
    EXPECT_EQ(s.GetRandomMovementSound(), nullptr);
    s.SetMovementType(3);
    EXPECT_EQ(s.GetMovementType(), 0);
}

TEST(Scenario, FileSetsPartiesAdsStructuresWordsAndForums)
{
    bxtest::TempDir dir;
    auto path = dir.write("Old.BX2ScenarioXML", kScenario);
    CScenario* s = LoadScenarioFile(path.c_str());
    ASSERT_TRUE(s);
    EXPECT_EQ(s->scenarioName, "Old Times");
    EXPECT_EQ(s->map, "Europa");
    // A Party element replaces its whole slot.
    EXPECT_STREQ(s->GetPartyName(1), "Whig");
    EXPECT_STREQ(s->GetPartyNamePlural(1), "");
    EXPECT_STREQ(s->GetPartyImage(1), "");
    MapColor c{};
    s->GetPartyColor(c, 1);
    // The Whig entry gives no PartyColor, so its slot reads as opaque mid-grey and keeps nothing
    // of the default party's colour.
    EXPECT_EQ(c, (MapColor{0.5f, 0.5f, 0.5f, 1.0f}));
    s->GetPartyColor(c, 2);
    EXPECT_FLOAT_EQ(c[0], 1.0f);
    EXPECT_FLOAT_EQ(c[1], 0.0f);
    // Channels are written as 0 to 255 and stored divided by 255, so 128 becomes about 0.502. The
    // file gives no alpha, which stays 1.
    EXPECT_FLOAT_EQ(c[2], 128.0f / 255.0f);
    EXPECT_FLOAT_EQ(c[3], 1.0f);
    EXPECT_STREQ(s->GetPartyName(0), "Democrat");   // untouched
    EXPECT_STREQ(s->GetAdName(2), "Cinema");
    EXPECT_STREQ(s->GetAdName(0), "Newspaper");
    for (int slot = 7; slot <= 9; ++slot) EXPECT_STREQ(s->GetStructureName(slot), "Mission");
    EXPECT_STREQ(s->GetStructureModel(8), "b.x");
    // Slot 6 is the last one before the Outreach group, so this catches an HQ element that writes
    // one slot too low.
    EXPECT_STREQ(s->GetStructureName(6), "Consulting Office");
    EXPECT_EQ(s->GetMovementType(), 2);
    // The empty MovementSound is not stored. With a single sound left, the random pick on the next
    // line has one possible result.
    ASSERT_EQ(s->movementSounds.size(), 1u);
    EXPECT_STREQ(s->GetRandomMovementSound(), "whoosh.wav");
    EXPECT_EQ(s->altStateName, "Province");
    EXPECT_EQ(s->altStateNameLower, "province");
    ASSERT_EQ(s->quickPlayUnlocks.size(), 1u);
    EXPECT_EQ(GetUnlockableTagValue("SCN_OLD"), 0);   // registered by the reader
    ASSERT_EQ(s->GetForums().size(), 1u);
    EXPECT_TRUE(s->FindForum("square"));
    EXPECT_EQ(s->PickRandomForum(), s->GetForums()[0]);
    s->Release();
}

TEST(Scenario, ListTakesScenarioFilesAndPassesOverOthers)
{
    bxtest::TempDir dir;
    contenttest::UseFolders(dir.str() + "/install", dir.str() + "/user");
    dir.write("install/Data/English/Scenarios/Old.BX2ScenarioXML", kScenario);
    // Well-formed and with the right extension, but without a Scenario element, so it must neither
    // be counted nor leave an entry in the list.
    dir.write("install/Data/English/Scenarios/Other.BX2ScenarioXML", "<XMLBody><Map/></XMLBody>");
    ScenarioList list;
    EXPECT_EQ(LoadScenarioList(&list), 1);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]->scenarioName, "Old Times");
    ReleaseScenarioList(&list);
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(LoadScenarioList(nullptr), 0);
}
