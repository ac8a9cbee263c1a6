// Special interests from endorsements files: reading, costs and writing back.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/foundation/CXMLFileCreator.h"
#include "game/content/CEndorsementXML.h"
#include "game/content/CSpecialInterest.h"
#include "game/content/ContentFactories.h"
#include "game/content/ContentFileLoader.h"
#include "game/content/ContentText.h"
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
    reader->AddRef();
    return reader;
}

class EndorsementsTest : public ::testing::Test {
protected:
    void SetUp() override { RegisterContentReaderCreator(kElemIssue, MakeIssueReader); }
    void TearDown() override
    {
        RegisterContentReaderCreator(kElemIssue, nullptr);
        ReleaseSpecialInterests(map);
    }
    SpecialInterestMap map;
};

TEST_F(EndorsementsTest, ReadsSpecialInterestsWithTheirIssues)
{
    const std::string path = bxtest::fixture("game/content/fixtures/Test.BX2EndorsementsXML").string();
    EXPECT_EQ(LoadEndorsementsFile(path.c_str(), map), 3);
    ASSERT_EQ(map.size(), 2u);
    CSpecialInterest* unions = map.at("Unions");
    EXPECT_EQ(unions->GetTitle(), "Workers United");
    EXPECT_EQ(unions->GetDescription(), "Organised labour");
    EXPECT_EQ(unions->GetImage(), "gfx\\Endorse\\Unions.png");
    EXPECT_EQ(unions->GetIcon(), "gfx\\Endorse\\UnionsIcon.png");
    EXPECT_EQ(unions->GetPolParty(), 1);
    EXPECT_EQ(unions->GetHolder(), -1);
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
    EXPECT_EQ(LoadEndorsements("USAModern.BX2EndorsementsXML", map), 0);
    EXPECT_TRUE(map.empty());
    std::filesystem::create_directories(dir / "install/Data/English/Endorsements");
    std::filesystem::copy_file(bxtest::fixture("game/content/fixtures/Test.BX2EndorsementsXML"),
                               dir / "install/Data/English/Endorsements/USAModern.BX2EndorsementsXML");
    EXPECT_EQ(LoadEndorsements("USAModern.BX2EndorsementsXML", map), 3);
    EXPECT_EQ(map.size(), 2u);
}

TEST_F(EndorsementsTest, WrittenEndorsementsReadBackEqual)
{
    const std::string path = bxtest::fixture("game/content/fixtures/Test.BX2EndorsementsXML").string();
    ContentFileLoader loader;
    loader.SetFactory(CreateContentReader);
    CBXXMLData* top = loader.LoadContentFile(path.c_str(), nullptr);
    ASSERT_TRUE(top);
    top->Finish();
    CXMLFileCreator writer("XMLBody");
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
        CSpecialInterest* other = again.at(tag);
        EXPECT_EQ(other->GetTitle(), interest->GetTitle());
        EXPECT_EQ(other->GetDescription(), interest->GetDescription());
        EXPECT_EQ(other->GetImage(), interest->GetImage());
        EXPECT_EQ(other->GetIcon(), interest->GetIcon());
        EXPECT_EQ(other->GetPolParty(), interest->GetPolParty());
        EXPECT_EQ(other->GetBaseCost(), interest->GetBaseCost());
        EXPECT_EQ(other->GetIssueValues(), interest->GetIssueValues());
    }
    ReleaseSpecialInterests(again);
}

} // namespace
