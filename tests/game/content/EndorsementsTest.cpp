// Special interests from endorsements files: reading, costs and writing back.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/foundation/CXMLFileCreator.h"
#include "game/campaign/classPlayer.h"
#include "game/campaign/classState.h"
#include "game/campaign/classWorld.h"
#include "game/content/CEndorsementXML.h"
#include "game/content/InterestGroup.h"
#include "game/content/ContentFactories.h"
#include "game/content/ContentFileLoader.h"
#include "game/content/ContentText.h"
#include "tests/game/campaign/CampaignStandIns.h"
#include "tests/game/content/ContentStandIns.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestPaths.h"

namespace {

// Stands in for the issue reader: the tag (upper case) and the value of an "Issue" element.
class IssueReaderStandIn : public CBXXMLData, public IEndorsedIssue {
public:
    IssueReaderStandIn() : CBXXMLData("Issue") {}
    int SetElement(const char* name, const char* text) override
    {
        // The tag is stored in upper case whatever the file holds, which is why the tests look up
        // "ECONOMY" and expect 0 for "economy". The result tells whether the element was taken: 1
        // for these two names, 0 for others.
        if (content::SameName(name, "Tag")) m_tag = content::Upper(text);
        else if (content::SameName(name, "Value")) m_value = content::LeadingInt(text);
        else return 0;
        return 1;
    }
    int SetAttribute(const char*, const char*, const char*) override { return 0; }
    int Write(CXMLFileCreator* writer) override { return WriteOwnElement(writer); }
    std::string GetEndorsedIssueTag() const override { return m_tag; }
    int32_t GetEndorsedIssueValue() const override { return m_value; }

private:
    std::string m_tag;
    int32_t m_value = 0;
};

CBXXMLData* MakeIssueReader()
{
    auto* reader = new IssueReaderStandIn;
    // The reader is handed over with one reference already counted, which belongs to whoever asked
    // for it.
    reader->AddRef();
    return reader;
}

class EndorsementsTest : public ::testing::Test {
protected:
    void SetUp() override { RegisterContentReaderCreator(kElemIssue, MakeIssueReader); }
    void TearDown() override
    {
        RegisterContentReaderCreator(kElemIssue, nullptr);
        // googletest runs TearDown after a failed ASSERT too, so interests loaded before the
        // failure are still released. Tests only need to release maps of their own.
        ReleaseSpecialInterests(map);
    }
    SpecialInterestMap map;
};

TEST_F(EndorsementsTest, ReadsSpecialInterestsWithTheirIssues)
{
    const std::string path = bxtest::fixture("game/content/fixtures/Test.BX2EndorsementsXML").string();
    // The result counts the special interests read, not the entries of the map. The file gives
    // three, two of which share the tag "Farmers", so the map ends with two.
    EXPECT_EQ(LoadEndorsementsFile(path.c_str(), map), 3);
    ASSERT_EQ(map.size(), 2u);
    CSpecialInterest* unions = map.at("Unions");
    EXPECT_EQ(unions->GetTitle(), "Workers United");
    EXPECT_EQ(unions->GetDescription(), "Organised labour");
    EXPECT_EQ(unions->GetImage(), "gfx\\Endorse\\Unions.png");
    EXPECT_EQ(unions->GetIcon(), "gfx\\Endorse\\UnionsIcon.png");
    EXPECT_EQ(unions->GetPolParty(), 1);
    EXPECT_EQ(unions->GetHolder(), -1);
    // The base cost is 40 and the interest belongs to party 1. That party and -1 pay the base,
    // while parties 0 and 2 pay double: 2 x 40 = 80.
    EXPECT_EQ(unions->GetCost(1), 40);
    EXPECT_EQ(unions->GetCost(-1), 40);
    EXPECT_EQ(unions->GetCost(0), 80);
    EXPECT_EQ(unions->GetCost(2), 80);
    EXPECT_EQ(unions->FindIssueValue("ECONOMY"), 12);
    EXPECT_EQ(unions->FindIssueValue("economy"), 0);
    EXPECT_EQ(unions->FindIssueValue("ENERGY"), -3);
    // The second special interest of a tag takes the first one's place; an unknown party is 2.
    CSpecialInterest* farmers = map.at("Farmers");
    EXPECT_EQ(farmers->GetTitle(), "Second farmers");
    EXPECT_EQ(farmers->GetPolParty(), 2);
    // The same -1 that a blank interest has, as the next test shows.
    EXPECT_EQ(farmers->GetBaseCost(), -1);
}

TEST_F(EndorsementsTest, DefaultsAndMissingFiles)
{
    CSpecialInterest blank;
    EXPECT_EQ(blank.GetTag(), "Default");
    EXPECT_EQ(blank.GetPolParty(), 2);
    EXPECT_EQ(blank.GetBaseCost(), -1);
    EXPECT_TRUE(blank.GetIssueValues().empty());

    bxtest::TempDir dir;
    contenttest::UseFolders((dir / "install").string(), (dir / "user").string());
    // The endorsements folder does not exist yet. A missing file is an ordinary result here: 0
    // read and the map left empty.
    EXPECT_EQ(LoadEndorsements("USAModern.BX2EndorsementsXML", map), 0);
    EXPECT_TRUE(map.empty());
    std::filesystem::create_directories(dir / "install/Data/English/Endorsements");
    std::filesystem::copy_file(bxtest::fixture("game/content/fixtures/Test.BX2EndorsementsXML"),
                               dir / "install/Data/English/Endorsements/USAModern.BX2EndorsementsXML");
    // The same call now succeeds, which shows that the name is looked up in the Endorsements
    // folder below the shell's language data.
    EXPECT_EQ(LoadEndorsements("USAModern.BX2EndorsementsXML", map), 3);
    EXPECT_EQ(map.size(), 2u);
}

// Goes through the generic reader to write a copy, then loads the original and the copy through
// the normal path and compares them field by field. The holder is not compared, and an equal count
// of 3 shows that the repeated tag is written twice as well.
TEST_F(EndorsementsTest, WrittenEndorsementsReadBackEqual)
{
    const std::string path = bxtest::fixture("game/content/fixtures/Test.BX2EndorsementsXML").string();
    ContentFileLoader loader;
    loader.SetFactory(CreateContentReader);
    CBXXMLData* top = loader.LoadContentFile(path.c_str(), nullptr);
    ASSERT_TRUE(top);
    top->Finish();
    CXMLFileCreator writer("XMLBody");
    // The children are written one at a time below the writer's root. The output element is set
    // before the first Write so that they have a place to go.
    top->SetOutputElement(writer.GetRoot());
    for (size_t i = 0; i < top->GetChildCount(); ++i) EXPECT_EQ(top->GetChild(i)->Write(&writer), 1);
    top->Clear();
    top->Release();
    bxtest::TempDir dir;
    auto written = dir / "again.BX2EndorsementsXML";
    ASSERT_EQ(writer.SaveToFile(written.c_str(), true), S_OK);

    ASSERT_EQ(LoadEndorsementsFile(path.c_str(), map), 3);
    SpecialInterestMap again;
    ASSERT_EQ(LoadEndorsementsFile(written.c_str(), again), 3);
    ASSERT_EQ(again.size(), map.size());
    for (const auto& [tag, interest] : map) {
        // at throws for a tag that the copy lacks, so a lost interest fails the test rather than
        // adding an empty entry to the map.
        CSpecialInterest* other = again.at(tag);
        EXPECT_EQ(other->GetTitle(), interest->GetTitle());
        EXPECT_EQ(other->GetDescription(), interest->GetDescription());
        EXPECT_EQ(other->GetImage(), interest->GetImage());
        EXPECT_EQ(other->GetIcon(), interest->GetIcon());
        EXPECT_EQ(other->GetPolParty(), interest->GetPolParty());
        EXPECT_EQ(other->GetBaseCost(), interest->GetBaseCost());
        EXPECT_EQ(other->GetIssueValues(), interest->GetIssueValues());
    }
    // This second map is local, so TearDown does not know of it.
    ReleaseSpecialInterests(again);
}

// Worked by hand. TAXES matters to the holder's party with a positive default position, so a
// stance read adds 10: the new record's 10 + 3 is stored, read back as 23, raised by 3 again and
// stored (26). The trait has no default position: 2, then 2 + 2. A tag that names no issue is
// still applied: 4, then 4 + 4. Presence rises by 5, scaled by the state's awareness scale.
TEST(EndorsementApply, HolderGainsTheIssueValuesAndPresence)
{
    InitializeWorld();
    classWorld* world = GetWorld();
    world->ResetCampaign();
    auto* map = new TestStateMap();
    CIssue* taxes = map->AddIssue(new TestIssue("TAXES", false, 10, 5));
    CIssue* charisma = map->AddTrait(new TestIssue("_CHARISMA", true, 5, 0));
    map->AddState(new TestState("A", 100, 50, 50, 0, 3));
    map->AddState(new TestState("B", 100, 50, 50, 0, 3));
    world->SetStateMap(map);
    classPlayer* holder = world->CreatePlayer(0, 0);
    holder->SetParty(0);
    classPlayer* other = world->CreatePlayer(1, 0);
    other->SetParty(1);
    world->GetClassState(0)->SetAwareness(50, 0);
    // Raises the scale in state 1 only. State 0 keeps a factor of 1, so the same presence of 5
    // gives 50 + 5 = 55 there and 0 + 5 x 2 = 10 in state 1.
    holder->AddModifier("__AWARENESSSCALE", 1, 1.0f);

    CSpecialInterest si;
    si.SetIssueValue("TAXES", 3);
    si.SetIssueValue("_CHARISMA", 2);
    si.SetIssueValue("NOSUCH", 4);
    // Indexes follow the sorted tags, not the order in which they were set: 'N' comes before 'T',
    // and '_' comes after the capital letters. Index 0 is null because no issue on the map has
    // that tag, and index 3 because it is past the end.
    const CIssue* byIndex[] = {nullptr, taxes, charisma, nullptr};   // NOSUCH, TAXES, _CHARISMA
    for (int32_t n = 0; n < 4; ++n) EXPECT_EQ(si.GetIssueByIndex(n), byIndex[n]) << n;
    EXPECT_EQ(si.GetIssueByIndex(-1), nullptr);

    EXPECT_TRUE(si.ApplyEndorsement());                               // no holder: nothing
    // Checks that applying without a holder left no record behind. Had it done so, the sums worked
    // out above would start from a different value.
    EXPECT_FALSE(holder->HasStanceRecord("TAXES"));
    si.SetHolder(0);
    EXPECT_TRUE(si.ApplyEndorsement());
    struct Case { const char* tag; float value; };
    const Case cases[] = {{"TAXES", 26}, {"_CHARISMA", 4}, {"NOSUCH", 8}};
    for (const Case& c : cases) EXPECT_FLOAT_EQ(holder->GetModifier(c.tag, -1), c.value) << c.tag;
    EXPECT_FLOAT_EQ(world->GetClassState(0)->GetPlayerStateValue(0), 55.0f);
    EXPECT_FLOAT_EQ(world->GetClassState(1)->GetPlayerStateValue(0), 10.0f);   // 5 x (1 + 1)
    EXPECT_FLOAT_EQ(world->GetClassState(0)->GetPlayerStateValue(1), 0.0f);    // the other side: untouched
    EXPECT_FALSE(other->HasStanceRecord("TAXES"));

    // The campaign is reset and the map taken away so that nothing of this setup stays in the
    // world, which this test does not delete. The last check relies on it: index 1 named TAXES a
    // moment ago.
    world->ResetCampaign();
    world->SetStateMap(nullptr);
    EXPECT_EQ(si.GetIssueByIndex(1), nullptr);                       // no map, no campaign issue
}

} // namespace
