// Candidate definitions: reading a candidate file, writing it back and its FileHash seal.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <vector>

#include "engine/foundation/CDataHashWalker.h"
#include "engine/foundation/CGenericXMLWalker.h"
#include "game/campaign/classWorld.h"
#include "game/content/CCandidateFileList.h"
#include "game/content/ContentFactories.h"
#include "game/content/classCandidateFromFile.h"
#include "tests/game/campaign/CampaignStandIns.h"
#include "tests/game/content/ContentStandIns.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestPaths.h"

namespace {

// Each test works on a newly created list and its own temporary folder. Definitions come either
// from GetOrCreate or from a file through Read and ReadText, and carry a reference that the test
// releases.
class CandidateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        InstallContentFactories();
        list = CCandidateFileList::Create();
    }
    void TearDown() override { CCandidateFileList::Destroy(); }

    // Loads the file into the list, looks the definition up by its key and finishes it. The caller
    // releases the result, which is null if the file holds no such key. The load is checked with
    // EXPECT because googletest's ASSERT macros cannot be used in a function that returns a value.
    classCandidateFromFile* Read(const std::string& path, const char* key)
    {
        EXPECT_EQ(list->LoadCandidateFile(path.c_str()), 1);
        classCandidateFromFile* definition = list->FindCandidate(key);
        if (definition) definition->Finish();
        return definition;
    }
    // Wraps the given elements in a candidate file and reads it. The key serves as file name and
    // as attribute value without escaping, so it must suit both.
    classCandidateFromFile* ReadText(const std::string& body, const char* key)
    {
        auto path = dir.write(std::string(key) + ".candidatexml",
                              "<PresidentialCandidates><Candidate InternalName=\"" + std::string(key) + "\">" + body +
                                  "</Candidate></PresidentialCandidates>");
        return Read(path.string(), key);
    }

    bxtest::TempDir dir;
    CCandidateFileList* list = nullptr;
};

TEST_F(CandidateTest, ReadsEveryFieldOfACandidateFile)
{
    // The lookup uses lower case on purpose: keys ignore case, while GetKey returns the spelling
    // in the file.
    classCandidateFromFile* c = Read(bxtest::fixture("game/content/fixtures/Stock.candidatexml").string(), "janedoe12");
    ASSERT_TRUE(c);
    EXPECT_EQ(c->GetKey(), "JaneDoe12");
    EXPECT_EQ(c->GetFullName(), "Jane Doe");
    EXPECT_EQ(c->GetImagePath(), "Gfx\\Candidates\\JaneDoe.png");
    EXPECT_EQ(c->GetConfig(), "JaneDoe");
    EXPECT_EQ(c->GetGender(), 1);
    EXPECT_EQ(c->GetFundRaisingAbility(), 6);
    EXPECT_EQ(c->GetStamina(), 7);
    EXPECT_EQ(c->GetPoliticalParty(), 1);
    EXPECT_EQ(c->GetMoney(), 3000);
    EXPECT_EQ(c->GetMoneyRating(), 6);
    EXPECT_EQ(c->GetHomeState("USA"), 4);
    EXPECT_EQ(c->GetHomeState("Europe"), 9);
    // A map without a home state gives -1, so 0 is not mistaken for "none".
    EXPECT_EQ(c->GetHomeState("Mars"), -1);
    EXPECT_EQ(c->GetUnlockedBy(), "LadderWin3");
    EXPECT_EQ(c->GetUnlockDescription(), "Win the ladder");
    ASSERT_EQ(c->GetLadderUnlockCount(), 2u);
    EXPECT_STREQ(c->GetLadderUnlock(1), "CandidateSmith");
    // Two entries have indices 0 and 1; the index just past the end gives null.
    EXPECT_EQ(c->GetLadderUnlock(2), nullptr);
    // Reading also enters the candidate's tags in the table of unlockables; "LadderWin3" is the
    // value of its own UnlockedBy.
    EXPECT_EQ(contenttest::UnlockableTags().count("LadderWin3"), 1u);
    EXPECT_EQ(contenttest::UnlockableTags().count("PortraitGold"), 1u);
    // A lower-case leaf is a "Default" stance under the upper-case tag; an "IssueStanceMap"
    // named like an existing map adds to it through the candidate.
    EXPECT_EQ(c->GetIssueStance("ECONOMY", -1), 7.0f);
    EXPECT_EQ(c->GetIssueStance("energy", -1), -3.0f);
    // Checked first because at() below throws if the map is missing.
    ASSERT_EQ(c->GetStanceMaps().count("Europe"), 1u);
    EXPECT_EQ(c->GetStanceMaps().at("Europe")->GetStance("TRADE", -1), 4.0f);
    // The number comes from the digits at the end of the key "JaneDoe12".
    EXPECT_EQ(c->GetCopyNumber(), 12);
    EXPECT_FALSE(c->IsCustom());
    c->Release();
}

TEST_F(CandidateTest, HomeStatesPairMapsWithValues)
{
    // With no map named, the first value counts for "USA" and the second, 8, is dropped.
    classCandidateFromFile* usa = ReadText("<HomeState>3</HomeState><HomeState>8</HomeState>", "A");
    ASSERT_TRUE(usa);
    EXPECT_EQ(usa->GetHomeStates(), (classCandidateFromFile::HomeStates{{"USA", 3}}));
    // Here the named maps take 1 and 2, and the third value, which has no map, makes no "USA"
    // entry.
    classCandidateFromFile* two = ReadText("<HomeState Map=\"M1\">1</HomeState><HomeState Map=\"M2\">2</HomeState>"
                                           "<HomeState>3</HomeState>",
                                           "B");
    ASSERT_TRUE(two);
    EXPECT_EQ(two->GetHomeStates(), (classCandidateFromFile::HomeStates{{"M1", 1}, {"M2", 2}}));
    usa->Release();
    two->Release();
}

TEST_F(CandidateTest, WrittenFileReadsBackEqualAndCarriesItsOwnChecksum)
{
    classCandidateFromFile* c = list->GetOrCreate("Custom7", nullptr);
    ASSERT_TRUE(c);
    c->SetFirstName("Ann <\"&'> Lee");   // markup characters in a player's name
    c->SetLastName("O'Brien & Co");
    c->SetImage("Gfx\\Candidates\\Ann.png");
    // The extension is given here but not kept in the file's value: the configuration reads back
    // as "Ann".
    c->SetConfig("Ann.candidatecfgxml");
    c->SetGender(1);
    c->SetFundRaisingAbility(3);
    c->SetStamina(4);
    c->SetPoliticalParty(2);
    c->SetMoney(2500);
    c->SetHomeState(12, "USA");
    c->AddLadderUnlock("GoldPortrait");
    c->SetCustom(true);
    // Set in lower case and read back below under "ECONOMY", since stance tags are matched in
    // upper case.
    c->SetIssueStance("economy", CIssueStanceMap::MakeRecord(-6.0f));
    c->SetIssueStance("HEALTH", CIssueStanceMap::MakeRecord(0.9f));   // cuts to 0: not written
    auto path = dir / "Custom7.candidatexml";
    // An HRESULT of 0 or more means success.
    ASSERT_GE(c->SaveToFile(path.c_str()), 0);

    const std::string text = bxtest::readFile(path);
    EXPECT_EQ(text.find("HEALTH"), std::string::npos);
    EXPECT_NE(text.find("Custom=\"true\""), std::string::npos);
    EXPECT_NE(text.find("&lt;"), std::string::npos);

    // The seal equals the checksum of the saved file.
    std::string fileHash;
    AppendDataFileHashText(path.c_str(), fileHash);
    EXPECT_EQ(fileHash.size(), 40u);
    EXPECT_EQ(c->GetFileHash(), fileHash);

    // The old list still has "Custom7" registered, and reading the file into it would refill that
    // object. A new list forces a new definition, while c lives on through the test's reference
    // and serves as the original to compare with.
    CCandidateFileList::Destroy();
    list = CCandidateFileList::Create();
    classCandidateFromFile* back = Read(path.string(), "custom7");
    ASSERT_TRUE(back);
    EXPECT_EQ(back->GetFirstName(), c->GetFirstName());
    EXPECT_EQ(back->GetLastName(), c->GetLastName());
    EXPECT_EQ(back->GetImagePath(), c->GetImagePath());
    EXPECT_EQ(back->GetConfig(), "Ann");
    EXPECT_EQ(back->GetGender(), 1);
    EXPECT_EQ(back->GetFundRaisingAbility(), 3);
    EXPECT_EQ(back->GetStamina(), 4);
    EXPECT_EQ(back->GetPoliticalParty(), 2);
    EXPECT_EQ(back->GetMoney(), 2500);
    EXPECT_EQ(back->GetHomeStates(), c->GetHomeStates());
    EXPECT_STREQ(back->GetLadderUnlock(0), "GoldPortrait");
    EXPECT_TRUE(back->IsCustom());
    EXPECT_EQ(back->GetIssueStance("ECONOMY", -1), -6.0f);
    // The stance that was left out of the file reads as 0, the same value it was cut to.
    EXPECT_EQ(back->GetIssueStance("HEALTH", -1), 0.0f);
    EXPECT_EQ(back->GetFileHash(), fileHash);
    back->Release();
    c->Release();
}

TEST_F(CandidateTest, StockCandidateHasNoCustomAttribute)
{
    classCandidateFromFile* c = list->GetOrCreate("Stock1", nullptr);
    c->SetFirstName("Sam");
    auto path = dir / "Stock1.candidatexml";
    ASSERT_GE(c->SaveToFile(path.c_str()), 0);
    // The attribute must be absent, not merely "false". The search covers the whole file text, so
    // no name used in this test may contain the word.
    EXPECT_EQ(bxtest::readFile(path).find("Custom"), std::string::npos);
    c->Release();
}

TEST_F(CandidateTest, CopyNumberAndInternalName)
{
    classCandidateFromFile* c = list->GetOrCreate("Smith12b", nullptr);
    // The digits count even though a letter follows them.
    EXPECT_EQ(c->GetCopyNumber(), 12);
    c->SetCopyNumber(3);
    // A number set directly takes precedence over the one in the key, which still reads 12.
    EXPECT_EQ(c->GetCopyNumber(), 3);
    c->SetFirstName("Mary Ann");
    c->SetLastName("Smith/Jones");
    c->MakeInternalName();
    // The new key joins both names, drops the space and turns the slash into an underscore; it
    // replaces "Smith12b".
    EXPECT_EQ(c->GetKey(), "MaryAnnSmith_Jones");
    c->Release();

    classCandidateFromFile plain;
    EXPECT_EQ(plain.GetCopyNumber(), 0);   // empty key
}

TEST_F(CandidateTest, CopyFromCopiesStancesDeeplyAndKeepsUnlockedBy)
{
    classCandidateFromFile* source = list->GetOrCreate("Source", nullptr);
    source->SetFirstName("S");
    source->SetIssueStance("TAX", CIssueStanceMap::MakeRecord(5.0f));
    // Column 19 is the last one of the table. The 43 written to column 20 is dropped, so the copy
    // reads 0 there.
    source->SetCampaignTableValue(0, 19, 42);
    source->SetCampaignTableValue(0, 20, 43);   // beyond the table: ignored
    source->SetAttribute("UnlockedBy", "SourceTag");
    source->SetAttribute("UnlockDescription", "Source text");
    classCandidateFromFile* copy = classCandidateFromFile::CloneConstruct(*source);
    EXPECT_EQ(copy->GetKey(), "Source");
    EXPECT_EQ(copy->GetUnlockedBy(), "");            // the destination's own value stays
    EXPECT_EQ(copy->GetUnlockDescription(), "");
    EXPECT_EQ(copy->GetIssueStance("TAX", -1), 5.0f);
    EXPECT_EQ(copy->GetCampaignTableValue(0, 19), 42);
    EXPECT_EQ(copy->GetCampaignTableValue(0, 20), 0);
    // Changing the source after the copy shows whether both share a stance record: the copy must
    // still say 5.
    source->SetIssueStance("TAX", CIssueStanceMap::MakeRecord(1.0f));
    EXPECT_EQ(copy->GetIssueStance("TAX", -1), 5.0f);
    copy->Release();
    source->Release();
}

TEST_F(CandidateTest, LadderUnlocksUnlockOnlyWhatIsLocked)
{
    classCandidateFromFile* c = ReadText("<LadderUnlocks>TagA</LadderUnlocks><LadderUnlocks>TagB</LadderUnlocks>", "L");
    ASSERT_TRUE(c);
    // Set after the file is read, because reading enters the tags. The 5 stands for a tag already
    // unlocked: the call writes 1 for TagA but must not overwrite the 5.
    contenttest::UnlockableTags()["TagB"] = 5;
    c->UnlockLadderUnlocks();
    EXPECT_EQ(contenttest::UnlockableTags()["TagA"], 1);
    EXPECT_EQ(contenttest::UnlockableTags()["TagB"], 5);
    c->Release();
}

TEST_F(CandidateTest, PortraitsAreSavedOnlyInTheUsersCandidatePictures)
{
    contenttest::UseFolders((dir / "install").string(), (dir / "user").string());
    const std::string folder = (dir / "user").string() + "\\Gfx\\Candidates\\";
    // What follows the last separator is kept and its extension becomes ".png". A leading dot
    // turns into an underscore, so ".bashrc" gives "_bashrc.png". In the last case the colon
    // becomes " -", and the bar and the asterisk become underscores.
    const std::pair<const char*, std::string> cases[] = {
        {"Gfx\\Candidates\\Ann Lee.png", "Ann Lee.png"},
        {"..\\..\\..\\home\\victim\\.bashrc", "_bashrc.png"},
        {"/etc/cron.d/evil.sh", "evil.png"},
        {"C:evil|name*.png", "C -evil_name_.png"},
    };
    classCandidateFromFile c;
    for (const auto& [image, expected] : cases) {
        c.SetImage(image);
        EXPECT_EQ(c.GetPortraitSavePath(), folder + expected) << image;
        EXPECT_EQ(c.GetImagePath(), image);   // what the graphics index looks up stays as read
    }
    c.SetImage("");
    // Without an image there is no path at all, rather than the bare folder name.
    EXPECT_EQ(c.GetPortraitSavePath(), "");
}

// Stands in for an object of the candidate creator (an appearance configuration).
class ConfigStandIn : public CDataDefObject {
public:
    CDataDefObject* FindChild(const char*, const char*) override { return nullptr; }
    int AddChild(CDataDefObject*) override { return 0; }
    // Stores the display name and accepts any other element by returning true, so that loading
    // does not stop at it.
    bool SetElement(const char* name, const char* value) override
    {
        if (std::string(name) == "DisplayName") display = value;
        return true;
    }
    bool FinishLoading() override { return true; }
    HRESULT Save(const char*) override { return E_FAIL; }
    std::string display;
};

// The object MakeConfig made last, kept so that the test can look at it after the load. It stands
// for the registry's reference, which the test releases at the end.
ConfigStandIn* g_madeConfig = nullptr;

// Called by the loader through the registered function pointer. The object leaves here with two
// references, and the loader is expected to give one back.
CDataDefObject* MakeConfig(const char* internalName)
{
    g_madeConfig = new ConfigStandIn;
    g_madeConfig->SetName(internalName);
    g_madeConfig->AddRef();   // the stand-in registry's reference
    g_madeConfig->AddRef();   // the caller's
    return g_madeConfig;
}

TEST_F(CandidateTest, RegisteredCreatorsMakeTheCreatorsObjects)
{
    RegisterDataDefCreator(kElemCandidateConfig, MakeConfig);
    auto path = dir.write("a.candidatecfgxml", "<CandidateConfig><DisplayName>Look</DisplayName></CandidateConfig>");
    // The counter runs through the whole test program, so the test measures from its present value
    // instead of assuming 0.
    const uint32_t before = GetElementInstanceCount(kElemCandidateConfig);
    EXPECT_EQ(LoadGenericXMLFile(path.c_str(), nullptr, 1, nullptr), 0);
    // The registration outlives the load and is taken back at once; a test that expects no creator
    // for this element would fail otherwise.
    RegisterDataDefCreator(kElemCandidateConfig, nullptr);
    ASSERT_TRUE(g_madeConfig);
    // The element has no internal name, so it is named after its type and the instance count
    // before the load.
    EXPECT_EQ(g_madeConfig->GetName(), "CandidateConfig " + std::to_string(before));
    EXPECT_EQ(g_madeConfig->GetTypeId(), kElemCandidateConfig);
    EXPECT_EQ(g_madeConfig->GetElementName(), "CandidateConfig");
    EXPECT_EQ(g_madeConfig->GetFromMods(), 1);
    EXPECT_EQ(g_madeConfig->display, "Look");
    // Of the two references taken in MakeConfig the loader has released its own; 2 would mean a
    // leak.
    EXPECT_EQ(g_madeConfig->GetRefCount(), 1);   // only the stand-in registry keeps it
    EXPECT_EQ(GetElementInstanceCount(kElemCandidateConfig), before + 1);
    g_madeConfig->Release();
    // The release above freed the object, so the pointer is cleared.
    g_madeConfig = nullptr;
}

TEST_F(CandidateTest, StanceMapOutsideACandidateMakesNothing)
{
    // With no parent object passed there is no candidate the stance map could belong to, and the
    // result is null.
    EXPECT_EQ(CreateDataDefObject("IssueStanceMap", "Default", nullptr), nullptr);
    EXPECT_EQ(CreateDataDefObject("Candidate", "", nullptr), nullptr);
    EXPECT_EQ(CreateDataDefObject("Issue", "X", nullptr), nullptr);
    EXPECT_EQ(CreateDataDefObject("CandidateConfig", "X", nullptr), nullptr);   // no creator registered
}

// The candidate creator's portrait service as a test sees it: what it was asked, and a file
// written where it was told.
struct PortraitOrders {
    // The record is shared by all calls, so a test has to clear it before it counts.
    static std::vector<std::pair<std::string, std::string>>& List()
    {
        static std::vector<std::pair<std::string, std::string>> list;
        return list;
    }
    // Notes the order before deciding, so a failed rendering is recorded too. The configuration
    // "Unknown" stands for one that cannot be drawn: it returns false and writes no file.
    static bool Render(const char* config, const char* path)
    {
        List().emplace_back(config, path);
        if (std::string(config) == "Unknown") return false;
        std::string unix = path;
        // The path arrives with backslashes, which a host with forward slashes would take as part
        // of the file name.
        std::replace(unix.begin(), unix.end(), '\\', '/');
        // The temporary stream closes at the end of the statement, so the file is complete on
        // return. A stream creates no folders, so the target folder must exist before this call.
        std::ofstream(unix) << "png";
        return true;
    }
};

TEST_F(CandidateTest, MissingPortraitsAreRenderedIntoTheUsersCandidatePictures)
{
    contenttest::UseFolders((dir / "install").string(), (dir / "user").string());
    std::filesystem::create_directories(dir / "install" / "Gfx" / "Candidates");
    // A picture that exists in the installation alone; a candidate using it must cause no
    // rendering.
    std::ofstream((dir / "install" / "Gfx" / "Candidates" / "Stock.png").string()) << "png";
    const std::string user = (dir / "user").string() + "\\Gfx\\Candidates\\";
    classCandidateFromFile::SetPortraitService(&PortraitOrders::Render);
    // The field returned is what GetImagePath must give, ordered the path the service must be
    // asked for. An empty ordered means that the service is not called.
    struct Case { const char* config; const char* image; const char* returned; std::string ordered; };
    // The order of the rows matters: the second finds the picture the first one had rendered. The
    // last shows that the path is returned even when rendering fails.
    const Case cases[] = {
        {"Conf", "Gfx\\Candidates\\Ann Lee.png", "Gfx\\Candidates\\Ann Lee.png", user + "Ann Lee.png"},
        {"Conf", "Gfx\\Candidates\\Ann Lee.png", "Gfx\\Candidates\\Ann Lee.png", ""},   // rendered already
        {"Conf", "..\\..\\..\\home\\victim\\.bashrc", "Gfx\\Candidates\\_bashrc.png", user + "_bashrc.png"},
        {"Conf", "Gfx\\Candidates\\Stock.png", "Gfx\\Candidates\\Stock.png", ""},       // installed picture
        {"", "Gfx\\Candidates\\Nobody.png", "Gfx\\Candidates\\Nobody.png", ""},         // no configuration
        {"Unknown", "Gfx\\Candidates\\Bob.png", "Gfx\\Candidates\\Bob.png", user + "Bob.png"},
    };
    for (const Case& c : cases) {
        PortraitOrders::List().clear();
        // A new candidate per row, so that nothing remembered from an earlier row can decide the
        // result; just the files on disk carry over.
        classCandidateFromFile candidate;
        candidate.SetConfig(c.config);
        candidate.SetImage(c.image);
        // Asking for the path is what triggers the rendering, so this comes before the look at the
        // orders.
        EXPECT_EQ(candidate.GetImagePath(), c.returned) << c.image;
        if (c.ordered.empty()) {
            EXPECT_TRUE(PortraitOrders::List().empty()) << c.image;
        } else {
            ASSERT_EQ(PortraitOrders::List().size(), 1u) << c.image;
            EXPECT_EQ(PortraitOrders::List()[0].first, c.config);
            EXPECT_EQ(PortraitOrders::List()[0].second, c.ordered);
        }
    }
    // Nothing was written outside the user's candidate pictures.
    EXPECT_FALSE(std::filesystem::exists(dir / "home"));
    EXPECT_TRUE(std::filesystem::exists(dir / "user" / "Gfx" / "Candidates" / "_bashrc.png"));
    // The service belongs to the class, not to one candidate, so it is removed before other tests
    // ask for image paths.
    classCandidateFromFile::SetPortraitService(nullptr);
}

// Worked by hand on a map of four traits (one a loyalty trait) and two issues.
TEST(CandidateBudget, TraitAndIssuePointsOfTheCreator)
{
    InitializeWorld();
    classWorld* world = GetWorld();
    world->ResetCampaign();
    // The world works on this map until the end of the test, where it is taken out again.
    auto* map = new TestStateMap();
    map->AddIssue(new TestIssue("TAXES", false, 5, 1));
    map->AddIssue(new TestIssue("JOBS", false, 5, 1));
    for (const char* t : {"_CHARISMA", "_COMELINESS", "_EXPERIENCE", "_PARTYLOYALTY"})
        map->AddTrait(new TestIssue(t, true, 5, 0));
    world->SetStateMap(map);

    classCandidateFromFile c;
    c.InitNewTraits();
    // The three ordinary traits start at 5 and the loyalty trait at 0. The last 30 is 2 x (5 + 5 +
    // 5), with stamina and fund raising as two of the fives.
    EXPECT_EQ(c.GetTraitPointsLeft(), 15);                  // 60 - 5 - 5 - 5 - 0 - 30
    EXPECT_FLOAT_EQ(c.GetIssueStance("_CHARISMA", -1), 5.0f);
    EXPECT_FLOAT_EQ(c.GetIssueStance("_PARTYLOYALTY", -1), 0.0f);
    EXPECT_EQ(c.GetMoney(), 2500);
    EXPECT_EQ(c.GetStamina(), 5);
    EXPECT_EQ(c.GetFundRaisingAbility(), 5);

    struct TraitCase { const char* tag; float position; int32_t stamina; int32_t left; };
    // Each row builds on the ones before. After the second, _CHARISMA stays at 9, so the third
    // gives 60 - (9 + 0 + 5) - 30 = 16, and the last one 60 - 14 - 36 = 10.
    const TraitCase traits[] = {
        {"_CHARISMA", 5, 5, 15},          // 60 - 15 - 2 x (5 + 5 + 5)
        {"_CHARISMA", 9.7f, 5, 11},       // the position counts cut to 9
        {"_COMELINESS", -3, 5, 16},       // a negative trait costs nothing
        {"TAXES", 40, 5, 16},             // issues are not traits
        {"_EXPERIENCE", 5, 8, 10},        // 60 - 14 - 2 x (8 + 5 + 5)
    };
    for (const TraitCase& t : traits) {
        c.SetIssueStance(t.tag, CIssueStanceMap::MakeRecord(t.position));
        c.SetStamina(t.stamina);
        // The recount works from the stances and the stamina just set, so it comes after both.
        c.RecountTraitPoints();
        EXPECT_EQ(c.GetTraitPointsLeft(), t.left) << t.tag << " " << t.position;
    }

    // Puts the "TAXES" stance of 40 left by the trait rows back to 0, and the issue budget to its
    // full 100.
    c.ClearIssueStances();
    EXPECT_EQ(c.GetIssuePointsLeft(), 100);
    EXPECT_FLOAT_EQ(c.GetIssueStance("TAXES", -1), 0.0f);
    struct IssueCase { const char* tag; float position; int32_t left; };
    // These rows accumulate too: 100 - 30 = 70, then 70 - 25 = 45. A negative issue stance costs
    // its size, unlike a negative trait. In the last row 80 replaces the 25 of "JOBS", and the
    // total would be -10.
    const IssueCase issues[] = {
        {"TAXES", -30.9f, 70},            // |trunc(-30.9)| = 30
        {"JOBS", 25, 45},
        {"NOSUCH", 50, 45},               // names no issue of the map
        {"_CHARISMA", 9, 45},             // traits are not issues
        {"JOBS", 80, 100},                // 100 - 30 - 80 < 0: every issue stance is cleared
    };
    for (const IssueCase& i : issues) {
        c.SetIssueStance(i.tag, CIssueStanceMap::MakeRecord(i.position));
        c.RecountIssuePoints();
        EXPECT_EQ(c.GetIssuePointsLeft(), i.left) << i.tag << " " << i.position;
    }
    EXPECT_FLOAT_EQ(c.GetIssueStance("TAXES", -1), 0.0f);
    EXPECT_FLOAT_EQ(c.GetIssueStance("JOBS", -1), 0.0f);
    // Clearing the issue stances leaves the traits alone: the 9 set in the fourth row is still
    // there.
    EXPECT_FLOAT_EQ(c.GetIssueStance("_CHARISMA", -1), 9.0f);
    world->SetStateMap(nullptr);
}

// A stance read from a file sits anywhere in the integer range (2147483647 becomes the float
// 2^31): a trait claimed that high costs every point, not none, and the issue budget is spent.
TEST(CandidateBudget, StancesAtTheEndOfTheRangeCostTheMost)
{
    InitializeWorld();
    classWorld* world = GetWorld();
    world->ResetCampaign();
    auto* map = new TestStateMap();
    map->AddIssue(new TestIssue("TAXES", false, 5, 1));
    map->AddTrait(new TestIssue("_CHARISMA", true, 5, 0));
    world->SetStateMap(map);

    classCandidateFromFile c;
    CIssueStanceMap stances("Default");
    // The value goes through SetElement as text, the way a file supplies it. A float cannot hold
    // 2147483647 exactly and rounds it to 2147483648, one above the largest 32-bit integer.
    ASSERT_TRUE(stances.SetElement("_CHARISMA", "2147483647"));
    c.SetIssueStance("_CHARISMA", stances.GetEntries().at("_CHARISMA"));
    // Stamina at its limit comes on top of the huge trait, which pushes the total below the 32-bit
    // range. The result must stop at INT32_MIN and not wrap round to a positive number.
    c.SetStamina(INT32_MAX);
    c.RecountTraitPoints();
    EXPECT_EQ(c.GetTraitPointsLeft(), INT32_MIN);
    c.SetStamina(5);
    c.RecountTraitPoints();
    // With ordinary stamina the trait alone costs about 2^31 points, so a bound is enough here and
    // no exact total is fixed.
    EXPECT_LT(c.GetTraitPointsLeft(), -2000000000);

    // Converting a float outside the integer range is undefined in C++, so such values must be
    // limited first. -2^31 itself fits, but its size, 2147483648, does not.
    for (float huge : {2147483648.0f, -2147483648.0f, 3.0e38f, -3.0e38f}) {
        c.SetIssueStance("TAXES", CIssueStanceMap::MakeRecord(huge));
        c.RecountIssuePoints();
        EXPECT_EQ(c.GetIssuePointsLeft(), 100) << huge;   // over budget: the issue stances cleared
        EXPECT_FLOAT_EQ(c.GetIssueStance("TAXES", -1), 0.0f) << huge;
    }
    world->SetStateMap(nullptr);
}

// Scale modifiers ("__" tags) are never bought: a new candidate leaves them at the map's
// default (an ad costs what it costs a stock candidate) and the budget does not count them.
TEST(CandidateBudget, ScaleModifiersStayOutOfTheCreatorsBudget)
{
    InitializeWorld();
    classWorld* world = GetWorld();
    world->ResetCampaign();
    auto* map = new TestStateMap();
    // Two ordinary traits and two scale modifiers, all added as traits; the double underscore is
    // what sets the modifiers apart.
    for (const char* t : {"_CHARISMA", "_COMELINESS", "__ADCOSTSCALE", "__STAMINACOSTSCALE"})
        map->AddTrait(new TestIssue(t, true, 5, 0));
    world->SetStateMap(map);

    classCandidateFromFile c;
    c.InitNewTraits();
    EXPECT_EQ(c.GetTraitPointsLeft(), 10);                  // 50 - 5 - 5 - 30
    EXPECT_FLOAT_EQ(c.GetIssueStance("_CHARISMA", -1), 5.0f);
    classCandidateFromFile stock;
    // An untouched candidate supplies the expected values, so the test does not depend on what the
    // default is.
    for (const char* t : {"__ADCOSTSCALE", "__STAMINACOSTSCALE"})
        EXPECT_EQ(c.GetIssueStance(t, -1), stock.GetIssueStance(t, -1)) << t;
    c.SetIssueStance("__ADCOSTSCALE", CIssueStanceMap::MakeRecord(4.0f));   // a file's own value
    c.RecountTraitPoints();
    // The modifier's 4 leaves no trace: the 10 subtracted are the two ordinary traits at 5 each.
    EXPECT_EQ(c.GetTraitPointsLeft(), 10);                  // 50 - 10 - 2 x (5 + 5 + 5)
    world->SetStateMap(nullptr);
}

} // namespace
