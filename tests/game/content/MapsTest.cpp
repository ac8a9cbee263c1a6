// Issues, state files, maps and the state map, read from a small installation written into a
// private folder: reading, bad details, limits and writing back.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "engine/foundation/CXMLFileCreator.h"
#include "engine/foundation/DebugLog.h"
#include "game/content/ContentFactories.h"
#include "game/content/ContentFileLoader.h"
#include "game/campaign/classWorld.h"
#include "game/content/CIssue.h"
#include "game/content/CIssueXML.h"
#include "game/content/CState.h"
#include "game/content/CStateInfo.h"
#include "game/content/CStateMap.h"
#include "game/content/CStateMesh.h"
#include "game/content/CStateOutline.h"
#include "game/content/MapFileXML.h"
#include "game/content/StateFileXML.h"
#include "platform/win32/Random.h"
#include "tests/game/content/ContentStandIns.h"
#include "tests/support/TempDir.h"

namespace {

// The list holds one entry for each rule the tests check: Junk.xml stands before NumStates and is
// dropped, the UID and Name attributes come in either order, Missing.xml is never written to disk,
// and a second MapStates block adds to the first. HighlightColor gives Red alone, to show that the
// other parts keep their defaults.
const char* const kMapXml = R"(<XMLBody><Map>
  <MapInfo><Name>Test Land</Name><ShortName>usa</ShortName><IssuesFile>Local.BX2issuesXML</IssuesFile>
    <HighlightColor Red="255"/><BorderColor Red="16" Green="64" Blue="16" Alpha="255"/></MapInfo>
  <MapStates><StateFile>Junk.xml</StateFile><NumStates>3</NumStates>
    <StateFile UID="11" Name="Alpha">A.xml</StateFile><StateFile Name="Beta" UID="12">B.xml</StateFile></MapStates>
  <MapStates><StateFile UID="13">Missing.xml</StateFile></MapStates>
</Map></XMLBody>)";

// Mixes good values with bad ones: a race that names no slot, a neighbour (77) that is not on the
// map, mesh counts that are too small, extensions outside 0 to 1, a point without numbers and two
// pieces with too few points. StateFileDetails checks what becomes of them, so a change here
// usually needs a change there.
const char* const kStateA = R"(<XMLBody><State>
  <StateInfo><UID>11</UID><Name>Alpha</Name><ShortName>AL</ShortName><StrategyDefaultLeft>1</StrategyDefaultLeft>
    <VotingPop>1001</VotingPop><Wealth>90000</Wealth><ElecVotes>7</ElecVotes>
    <GenderData Count="2"><Gender ID="Male">51</Gender><Gender ID="female">49</Gender></GenderData>
    <RaceData Count="5"><Race ID="Martian">33</Race><Race ID="Asian">4</Race></RaceData>
    <PartyData Count="3"><Party ID="Left">50</Party><Party ID="Right">40</Party><Party ID="Independent">10</Party></PartyData>
    <AdjacentStates Count="2"><AdjState>12</AdjState><AdjState>77</AdjState></AdjacentStates></StateInfo>
  <StateMesh><StateMeshPoints Type="Unlit">5</StateMeshPoints><StateMeshPoints Type="Lit">3</StateMeshPoints></StateMesh>
  <StateOutline>
    <StatePieceOutline><TerrainWidth>2.5</TerrainWidth><TerrainPosition>12.5,-3</TerrainPosition><Extension>7</Extension>
      <NumPoints>3</NumPoints><PointSize>2</PointSize><Point>0,0</Point><Point>10,0</Point><Point>north,east</Point><Point>0,10</Point></StatePieceOutline>
    <StatePieceOutline><Extension>-2</Extension><Point>20,20</Point><Point>20,30</Point><Point>30,30</Point><Point>30,20</Point></StatePieceOutline>
    <StatePieceOutline><Point>1,1</Point><Point>2,2</Point></StatePieceOutline>
    <StatePieceOutline></StatePieceOutline>
  </StateOutline>
  <StateAnchorPoints><NumPoints>2</NumPoints><Point>1.5,2.5</Point><Point>7</Point><Point>3,4</Point></StateAnchorPoints>
</State></XMLBody>)";

// The plain counterpart: no mesh, outline or anchor points, which gives the tests a state where
// those are absent. Its neighbour 11 is state A.
const char* const kStateB = R"(<XMLBody><State><StateInfo><UID>12</UID><Name>Beta</Name>
  <VotingPop>26000</VotingPop><AdjacentStates><AdjState>11</AdjState></AdjacentStates></StateInfo></State></XMLBody>)";

// Parties are named by word in mixed case or by number, and "Green" is no party. The importances
// cover 0, a negative value and one above 100; state 99 is not on the map, while 11 and 12 are.
const char* const kIssues = R"(<XMLBody>
  <Issue><Tag>economy</Tag><Display>The Economy</Display><Description>Jobs|Growth</Description><Value>42</Value>
    <Default_Party_Importance PartyID="LEFT">0</Default_Party_Importance>
    <Default_Party_Importance PartyID="1">-5</Default_Party_Importance>
    <Default_Party_Importance PartyID="Indy">150</Default_Party_Importance>
    <Default_Party_Importance PartyID="Green">9</Default_Party_Importance>
    <Default_Party_Position PartyID="RIGHT">-20</Default_Party_Position>
    <Party_Importance PartyID="LEFT" StateID="12">0</Party_Importance>
    <Party_Importance StateID="99" PartyID="LEFT">8</Party_Importance>
    <Party_Position PartyID="INDY" StateID="11">33</Party_Position></Issue>
  <Issue><Tag>Defense</Tag><Icon></Icon></Issue>
</XMLBody>)";

class MapsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The folders must be set before a map is loaded, since the loaders take them from the
        // shell. googletest makes a new fixture for each test, so each has its own installation.
        contenttest::UseFolders(dir.str() + "/install", dir.str() + "/user");
        const std::string maps = "install/Data/English/Maps/usa/";
        dir.write(maps + "Map.xml", kMapXml);
        dir.write(maps + "A.xml", kStateA);
        dir.write(maps + "B.xml", kStateB);
        // The elements are never closed, so this file does not parse.
        dir.write(maps + "Junk.xml", "<XMLBody><State>");
        dir.write(maps + "Local.BX2issuesXML", kIssues);
        // The file that LoadMapIssues falls back to. Its single tag, "Main", tells it apart from
        // the two issues of the map's own file.
        dir.write("install/Data/English/Issues/MainIssues.BX2issuesXML", "<XMLBody><Issue><Tag>Main</Tag></Issue></XMLBody>");
        // One tag with an underscore and one without; only the first is expected to count as a
        // scale modifier.
        dir.write("install/Data/English/Issues/Traits.BX2issuesXML",
                  "<XMLBody><Issue><Tag>H_onest</Tag></Issue><Issue><Tag>Charm</Tag></Issue></XMLBody>");
    }
    void TearDown() override
    {
        // Also runs for tests that load no map or stop early, so both the map and the world may be
        // null here.
        if (map) map->Release();
        if (GetWorld()) {
            GetWorld()->SetStateMap(nullptr);
            DeleteWorld();
        }
    }
    // The order matters. The map comes first because the issue file names states by UID, which are
    // turned into the indexes of loaded states. The world then gets the map, and issues and traits
    // are added last. Gives null when the map does not load, so that the caller's ASSERT_TRUE ends
    // the test before anything uses it.
    CStateMap* LoadWithWorld()
    {
        map = LoadMap("usa", true);
        if (!map) return nullptr;
        InitializeWorld();
        GetWorld()->SetStateMap(map);
        LoadIssuesOfMap(map);
        LoadTraitsOfMap(map);
        return map;
    }
    bxtest::TempDir dir;
    CStateMap* map = nullptr;
};

} // namespace

TEST_F(MapsTest, MapFileGivesInfoStatesAndViewCentre)
{
    ASSERT_TRUE(LoadWithWorld());
    const CMapInfo* info = map->GetMapInfo();
    ASSERT_TRUE(info);
    EXPECT_EQ(info->name, "Test Land");
    // A colour part is divided by 255: 255 gives 1.0, and the border's 16 gives about 0.063. Green
    // is missing from the file and keeps its default of 0.8.
    EXPECT_FLOAT_EQ(info->highlightColor[0], 1.0f);   // Red 255, the rest unchanged
    EXPECT_FLOAT_EQ(info->highlightColor[1], 0.8f);
    EXPECT_FLOAT_EQ(info->borderColor[0], 16.0f / 255.0f);
    // NumStates dropped the entry before it; both MapStates count, in order.
    ASSERT_EQ(map->GetStateFileCount(), 3);
    EXPECT_STREQ(map->GetStateFile(0), "A.xml");
    EXPECT_STREQ(map->GetStateFile(2), "Missing.xml");
    // The entry for Missing.xml still takes a place, so a state's index stays equal to the index
    // of its file. Code that walks the states must expect null.
    ASSERT_EQ(map->GetStateCount(), 3);
    EXPECT_EQ(map->GetState(2), nullptr);   // did not load: an empty entry
    EXPECT_EQ(map->GetStateUID(2), -1);
    // Finds the index, not the state: UID 12 belongs to B.xml, the second file that was kept.
    EXPECT_EQ(map->FindStateByUID(12), 1);
    EXPECT_FLOAT_EQ(map->GetViewCentreX(), -4.52f);   // "usa" matches "USA"
    EXPECT_FLOAT_EQ(map->GetViewCentreY(), -34.56f);
    EXPECT_STREQ(map->GetMapName(), "usa");
    EXPECT_EQ(GetWorld()->GetStateCount(), 3);
}

TEST_F(MapsTest, StateFileDetails)
{
    ASSERT_TRUE(LoadWithWorld());
    CState* a = map->GetState(0);
    ASSERT_TRUE(a && a->GetStateInfo());
    const CStateInfo* info = a->GetStateInfo();
    EXPECT_EQ(a->GetUID(), 11);
    EXPECT_EQ(a->GetStateIndex(), 0);
    EXPECT_EQ(info->GetGender(1), 49);
    EXPECT_EQ(info->GetRace(3), 4);
    for (int i : {0, 1, 2, 4}) EXPECT_EQ(info->GetRace(i), 0);   // "Martian" names no slot
    EXPECT_EQ(a->GetPartyVoters(0), 500u);                       // 1001 x 0.5, truncated
    // The file sets StrategyDefaultLeft to 1 and says nothing for the right, so only the flag of
    // party 0 is set.
    EXPECT_TRUE(a->GetAllegianceFlag(0));
    EXPECT_FALSE(a->GetAllegianceFlag(1));
    // The path is put together from the map's name, "usa", and the state's ShortName, "AL".
    EXPECT_NE(std::string(a->GetImagePath()).find("/Gfx/Maps/usa/AL.png"), std::string::npos);
    // The unknown neighbour 77 was dropped; 12 stays.
    std::vector<int32_t> adj;
    a->GetAdjacentStates(adj);
    EXPECT_EQ(adj, std::vector<int32_t>{12});
    // Takes state indexes, while the file lists UIDs: neighbour 12 is the state at index 1. Index
    // 2 is the state that did not load.
    EXPECT_TRUE(a->IsAdjacentTo(1));
    EXPECT_FALSE(a->IsAdjacentTo(2));
    // Two pieces: the two-point piece and the empty one were skipped; the bad point of the first
    // piece and the one-number anchor point were left out, not read as the origin.
    const CStateOutline* outline = a->GetStateOutline();
    ASSERT_TRUE(outline);
    ASSERT_EQ(outline->GetPieceCount(), 2u);
    // One more than the three good points that the file lists for this piece, so the stored count
    // cannot be taken for the number of points read.
    EXPECT_EQ(outline->GetPiecePointCount(0), 4u);
    OutlinePoint pos;
    outline->GetTerrainPosition(0, &pos);
    EXPECT_FLOAT_EQ(pos.x, 12.5f);
    EXPECT_FLOAT_EQ(pos.y, -3.0f);
    EXPECT_FLOAT_EQ(outline->GetTerrainWidth(0), 2.5f);
    // Extensions are held within 0 to 1: the file's 7 becomes 1, and the -2 of the second piece
    // becomes 0.
    EXPECT_EQ(outline->GetExtension(0), 1);
    EXPECT_EQ(outline->GetExtension(1), 0);
    // The file's counts are far too small for the outline: raised to what the mesh task needs.
    ASSERT_TRUE(a->GetStateMesh());
    // The lower bound comes to 2 + 108 - 12 = 98, against the 5 that the file claims.
    EXPECT_GE(a->GetStateMesh()->GetUnlitCount(), 2u + 12u * 9u - 12u);
    // Anchor points at height -1.5, cycling.
    AnchorPoint p;
    // Each call moves on to the next point of the state. Two of the three listed points are
    // usable, so x runs 1.5, 3 and then 1.5 again.
    ASSERT_TRUE(map->NextAnchorPoint(0, p));
    EXPECT_FLOAT_EQ(p.x, 1.5f);
    EXPECT_FLOAT_EQ(p.z, -1.5f);
    ASSERT_TRUE(map->NextAnchorPoint(0, p));
    EXPECT_FLOAT_EQ(p.x, 3.0f);
    ASSERT_TRUE(map->NextAnchorPoint(0, p));
    EXPECT_FLOAT_EQ(p.x, 1.5f);
    // State B has no anchor points, and that is answered with false instead of a made-up point.
    EXPECT_FALSE(map->NextAnchorPoint(1, p));
    // Colours come from the map info.
    EXPECT_FLOAT_EQ(a->GetHighlightColor()[0], 1.0f);
}

TEST_F(MapsTest, IssuesOfTheMapWithDefaultsAndPerStateValues)
{
    ASSERT_TRUE(LoadWithWorld());
    ASSERT_EQ(map->GetIssueCount(), 2);
    const int32_t e = map->FindIssueIndex("ECONOMY");
    // The file spells the tag "economy"; it is stored in upper case.
    ASSERT_EQ(e, 0);
    CIssue* issue = map->GetIssueAt(e);
    EXPECT_STREQ(issue->GetTag(), "ECONOMY");
    // A bar in the file's description becomes a line break.
    EXPECT_STREQ(issue->GetDescription(), "Jobs\nGrowth");
    // The raw getters give the stored number, and the plain ones apply the rules to it. The stored
    // -5 is therefore read as 5 and 150 as 0, while a position keeps its sign.
    EXPECT_EQ(issue->GetRawDefaultImportance(0), 1);   // 0 is stored as 1
    EXPECT_EQ(issue->GetDefaultImportance(1), 5);      // |-5|
    EXPECT_EQ(issue->GetDefaultImportance(2), 0);      // above 100
    EXPECT_EQ(issue->GetDefaultPosition(1), -20);
    EXPECT_EQ(issue->GetRawImportance(1, 0), 1);       // state UID 12 is index 1; 0 stored as 1
    // -1 marks a value that was never set. That is why a 0 in the file is stored as 1: it stays a
    // set value.
    EXPECT_EQ(issue->GetRawImportance(0, 0), -1);      // UID 99 names no state
    EXPECT_EQ(issue->GetPosition(0, 2), 33);
    // Nothing was set for party 1 in state 0, so its default applies, which the file gives as -5
    // and the getter turns into 5.
    EXPECT_EQ(issue->GetImportance(0, 1), 5);          // unset: the default
    EXPECT_STREQ(map->GetIssueAt(1)->GetTag(), "DEFENSE");
    // Traits come from the issues folder and are marked.
    ASSERT_EQ(map->GetTraitCount(), 2);
    EXPECT_TRUE(map->GetTraitAt(0)->IsTrait());
    EXPECT_TRUE(map->GetTraitAt(0)->IsScaleModifier());
    EXPECT_FALSE(map->GetTraitAt(1)->IsScaleModifier());
}

TEST_F(MapsTest, ANewCampaignStartsFromTheIssueValuesAsRead)
{
    ASSERT_TRUE(LoadWithWorld());
    classWorld* world = GetWorld();
    std::vector<int16_t> asRead;
    // Takes raw values so that unset entries (-1) are compared too. It covers the defaults and
    // those of state 1 for each party: 2 issues x 3 parties x 2 = 12 numbers.
    auto values = [&] {
        std::vector<int16_t> v;
        for (int32_t i = 0; i < map->GetIssueCount(); ++i)
            for (int32_t p = 0; p < 3; ++p) {
                v.push_back(map->GetIssueAt(i)->GetRawDefaultImportance(p));
                v.push_back(map->GetIssueAt(i)->GetRawImportance(1, p));
            }
        return v;
    };
    asRead = values();
    // A game with randomised importance, then the next new game in the same process.
    world->RandomizeIssueImportance();
    // Proves that randomising changed something. If it had not, the comparison after the reset
    // would pass without testing anything.
    ASSERT_NE(values(), asRead);
    world->ResetIssues(false);
    EXPECT_EQ(values(), asRead);
}

TEST_F(MapsTest, MissingMapIssuesFallBackToMainIssues)
{
    std::vector<CIssue*> issues;
    // No file of this name is in the map's folder. The call still succeeds, and the single MAIN
    // issue shows where the result came from.
    EXPECT_TRUE(LoadMapIssues("usa", "Nope.BX2issuesXML", issues));
    ASSERT_EQ(issues.size(), 1u);
    EXPECT_STREQ(issues[0]->GetTag(), "MAIN");
    // No map takes these issues over, so the test holds their references.
    for (CIssue* i : issues) i->Release();
}

TEST_F(MapsTest, MalformedAndForeignFilesAreRefused)
{
    EXPECT_EQ(LoadStateFile("usa", "Junk.xml"), nullptr);
    EXPECT_EQ(LoadStateFile("usa", "Map.xml"), nullptr);   // first element is not State
    EXPECT_EQ(LoadMap("nowhere", true), nullptr);
    dir.write("install/Data/English/Maps/bad/Map.xml", "<XMLBody><MapList/></XMLBody>");
    // Well-formed XML is not enough: the first element has to be Map, and here it is MapList.
    EXPECT_EQ(LoadMap("bad", true), nullptr);
}

TEST_F(MapsTest, MoreThanHundredStatesIsRefused)
{
    std::string xml = "<XMLBody><Map><MapInfo><ShortName>big</ShortName></MapInfo><MapStates>";
    // One entry more than the 100 a map may hold. None of the S files is written, so the refusal
    // comes from the length of the list and not from a state that fails to load.
    for (int i = 0; i < 101; ++i) xml += "<StateFile>S" + std::to_string(i) + ".xml</StateFile>";
    xml += "</MapStates></Map></XMLBody>";
    dir.write("install/Data/English/Maps/big/Map.xml", xml);
    EXPECT_EQ(LoadMap("big", false), nullptr);
}

TEST_F(MapsTest, StateFileRoundTripIsEqual)
{
    // Loaded without a map or world, so the test owns both states and releases them at the end.
    CState* a = LoadStateFile("usa", "A.xml");
    ASSERT_TRUE(a);
    const std::string written = (dir / "again.xml").string();
    ASSERT_TRUE(WriteStateFile(a, written.c_str()));
    CState* b = LoadStateFileFromPath(written.c_str(), "usa", "again.xml");
    ASSERT_TRUE(b);
    const CStateInfo* x = a->GetStateInfo();
    const CStateInfo* y = b->GetStateInfo();
    EXPECT_EQ(x->uid, y->uid);
    EXPECT_EQ(x->name, y->name);
    EXPECT_EQ(x->votingPop, y->votingPop);
    EXPECT_EQ(x->shares, y->shares);
    EXPECT_EQ(x->adjacent, y->adjacent);
    // The original read 1 from kStateA, so this field is lost in a round trip and cannot be
    // compared with the first state.
    EXPECT_EQ(y->strategyDefaultLeft, 0);   // never written
    const CStateOutline* o = a->GetStateOutline();
    const CStateOutline* p = b->GetStateOutline();
    ASSERT_EQ(o->GetPieceCount(), p->GetPieceCount());
    for (uint32_t i = 0; i < o->GetPieceCount(); ++i) {
        ASSERT_EQ(o->GetPiecePointCount(i), p->GetPiecePointCount(i));
        // Declarators are initialised from left to right, so u already has its size when v takes
        // it. Equal point counts are asserted just above.
        std::vector<OutlinePoint> u(o->GetPiecePointCount(i)), v(u.size());
        o->GetPiecePoints(i, u.data(), static_cast<uint32_t>(u.size()));
        p->GetPiecePoints(i, v.data(), static_cast<uint32_t>(v.size()));
        for (size_t k = 0; k < u.size(); ++k) {
            EXPECT_FLOAT_EQ(u[k].x, v[k].x);
            EXPECT_FLOAT_EQ(u[k].y, v[k].y);
        }
        EXPECT_EQ(o->GetExtension(i), p->GetExtension(i));
        EXPECT_FLOAT_EQ(o->GetTerrainWidth(i), p->GetTerrainWidth(i));
    }
    EXPECT_EQ(a->GetAnchorPointCount(), b->GetAnchorPointCount());
    // Both counts have been through the same raising to the outline's needs, so this does not show
    // that the number in the file was kept.
    EXPECT_EQ(a->GetStateMesh()->GetUnlitCount(), b->GetStateMesh()->GetUnlitCount());
    a->Release();
    b->Release();
}

TEST_F(MapsTest, MapFileWrittenBackReadsTheSame)
{
    const std::string path = (dir / "install/Data/English/Maps/usa/Map.xml").string();
    ContentFileLoader loader;
    loader.SetFactory(CreateContentReader);
    CBXXMLData* top = loader.LoadContentFile(path.c_str(), nullptr);
    ASSERT_TRUE(top);
    top->Finish();
    CXMLFileCreator writer("XMLBody");
    top->SetOutputElement(writer.GetRoot());
    // As with the endorsements, only the children are written, each below the root given to top.
    for (size_t i = 0; i < top->GetChildCount(); ++i) EXPECT_EQ(top->GetChild(i)->Write(&writer), 1);
    top->Clear();
    top->Release();
    const std::string again = (dir / "again.xml").string();
    ASSERT_EQ(writer.SaveToFile(again.c_str(), true), S_OK);
    CStateMap* first = LoadMapFromPath(path.c_str(), false);
    CStateMap* second = LoadMapFromPath(again.c_str(), false);
    ASSERT_TRUE(first && second);
    ASSERT_EQ(first->GetStateFileCount(), second->GetStateFileCount());
    // The names are compared in order, because the position in this list decides a state's index.
    for (int32_t i = 0; i < first->GetStateFileCount(); ++i) EXPECT_STREQ(first->GetStateFile(i), second->GetStateFile(i));
    EXPECT_EQ(first->GetMapInfo()->name, second->GetMapInfo()->name);
    EXPECT_EQ(first->GetMapInfo()->borderColor, second->GetMapInfo()->borderColor);
    EXPECT_EQ(first->GetMapInfo()->highlightColor, second->GetMapInfo()->highlightColor);
    first->Release();
    second->Release();
}

TEST_F(MapsTest, MapListFiles)
{
    dir.write("install/Data/English/Maps/One.BX2MapListXML",
              "<XMLBody><MapList><MapListEntry><Mapname>usa</Mapname><DisplayName>United</DisplayName>"
              "<MapFilename>Map.xml</MapFilename></MapListEntry></MapList></XMLBody>");
    // Has the right extension but the wrong first element. It adds no entry, and it does not make
    // the whole call fail either.
    dir.write("install/Data/English/Maps/Two.BX2MapListXML", "<XMLBody><Map/></XMLBody>");
    std::vector<CMapListEntryXML*> list;
    EXPECT_TRUE(LoadMapList(&list));
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]->mapName, "usa");
    EXPECT_EQ(list[0]->displayName, "United");
    // The caller gets a reference to each entry and has to give it back.
    for (auto* e : list) e->Release();
    EXPECT_FALSE(LoadMapList(nullptr));
}

TEST(IssueModel, ImportanceRulesAndRankTrend)
{
    CIssue issue;
    issue.SetDefaultImportance(0, -5);
    issue.SetDefaultImportance(1, 150);
    EXPECT_EQ(issue.GetDefaultImportance(0), 5);
    EXPECT_EQ(issue.GetDefaultImportance(1), 0);
    // There are three parties, 0 to 2, so a default for party 3 is 0. For a state's importance,
    // however, 3 asks for the sum over the parties, as checked below.
    EXPECT_EQ(issue.GetDefaultImportance(3), 0);
    issue.SetImportance(4, 2, int16_t{7});
    // States run from 0 to 99, so this is one past the end.
    issue.SetImportance(100, 2, int16_t{9});   // ignored
    EXPECT_EQ(issue.GetImportance(4, 2), 7);
    // Party 0 has no value in state 4 and gives its default |-5| = 5, party 1 gives 0 because 150
    // is above 100, and party 2 gives the 7 set above.
    EXPECT_EQ(issue.GetImportance(4, 3), 5 + 0 + 7);
    // A state outside the range gives 0 and does not fall back to the default.
    EXPECT_EQ(issue.GetImportance(150, 2), 0);

    for (int16_t v : {5, 3, 4}) issue.AddRankHistory(2, v);
    // Over the two steps from 5 to 4 the change is -1, so the trend is -1 / 2 = -0.5.
    EXPECT_FLOAT_EQ(issue.GetRankTrend(2, 2), -0.5f);
    EXPECT_FLOAT_EQ(issue.GetRankTrend(3, 2), 0.0f);
    // Out of range and dropped. The check at the end shows that it was not moved to the last slot,
    // 99.
    issue.AddRankHistory(100, 1);
    issue.SetDisplay("Shown");
    issue.SetIcon("");
    EXPECT_STREQ(issue.GetIcon(), "Generic");          // an empty icon gives the image stem
    EXPECT_STREQ(issue.GetDescription(), "Shown");     // no description gives the display text
    EXPECT_EQ(issue.GetRankHistorySize(99), 0u);
}

TEST(IssueModel, RandomisedStateValuesStayInTheirRanges)
{
    struct Case {
        int16_t def;
        int lo, hi;
    } cases[] = {{2, 2, 2}, {9, 10, 10}, {8, 9, 10}, {-4, 5, 7}, {150, 0, 0}};
    // A fixed seed makes the run repeatable, so a value out of range can be produced again.
    srand(1234);
    for (const Case& c : cases) {
        CIssue issue;
        issue.SetDefaultImportance(0, c.def);
        issue.SetDefaultPosition(0, 3);
        issue.RandomiseStateValues(100, false);   // no world: every one of 100 states
        for (int s = 0; s < 100; ++s) {
            EXPECT_GE(issue.GetRawImportance(s, 0), c.lo) << c.def;
            EXPECT_LE(issue.GetRawImportance(s, 0), c.hi) << c.def;
            // Positions are copied from the default without any random part.
            EXPECT_EQ(issue.GetRawPosition(s, 0), 3);
        }
    }
    CIssue trait;
    trait.SetTrait(true);
    trait.SetDefaultImportance(0, 5);
    trait.RandomiseStateValues(100, true);
    // Traits are passed over: even with a default set, the state's value stays at the unset mark
    // of -1.
    EXPECT_EQ(trait.GetRawImportance(0, 0), -1);
}

TEST(IssueModel, SavedRecordRoundTripAndTruncation)
{
    CIssue issue;
    issue.SetTag("taxes");
    issue.SetDisplay("Taxes");
    issue.SetDefaultImportance(2, 6);
    issue.SetPosition(42, 1, int16_t{-12});
    std::stringstream stream;
    ASSERT_TRUE(issue.WriteToStream(stream));
    // The 5s are "taxes" and "Taxes", the 7 is the length of "Generic" and the 0 is the empty
    // description.
    const size_t texts = 5 + 5 + 7 + 0 + std::string("gfx/Issue_Images/Issue_Generic_Pos.png").size();
    // Five texts each carry a 4-byte length. The tables hold 16-bit numbers: 3 parties x 2 bytes =
    // 6 for defaults and 100 states x 6 = 600, once for importance and once for position. With 55
    // bytes of text that makes 20 + 55 + 1213 = 1288.
    EXPECT_EQ(stream.str().size(), 5 * 4 + texts + 1 + 6 + 600 + 6 + 600);   // texts, flag, tables
    CIssue back;
    ASSERT_TRUE(back.ReadFromStream(stream));
    EXPECT_STREQ(back.GetTag(), "TAXES");
    EXPECT_STREQ(back.GetDisplay(), "Taxes");
    EXPECT_EQ(back.GetDefaultImportance(2), 6);
    EXPECT_EQ(back.GetPosition(42, 1), -12);
    // A truncated record, or one claiming a huge text, fails and changes nothing.
    std::string bytes = stream.str();
    // The lengths and texts alone take 75 bytes, so a cut at 40 falls among the texts, before the
    // flag and the tables.
    std::stringstream cut(bytes.substr(0, 40));
    CIssue untouched;
    EXPECT_FALSE(untouched.ReadFromStream(cut));
    EXPECT_STREQ(untouched.GetImage(), "Generic");
    // The first four bytes are a length of over two thousand million, with three bytes behind it.
    // "abc" is joined separately because a hex escape takes every hex digit that follows and would
    // swallow it.
    std::stringstream huge(std::string("\xff\xff\xff\x7f", 4) + "abc");
    EXPECT_FALSE(untouched.ReadFromStream(huge));
}

TEST(StateModel, ElectoralVotesSharesAndHighlight)
{
    CState state;
    EXPECT_EQ(state.ComputeElecVotes(), 3u);   // no info: VotingPop 0
    auto* info = new CStateInfo;
    info->AddRef();
    state.SetStateInfo(info);
    struct {
        uint32_t pop, ev;
    } cases[] = {{0, 3}, {1950, 6}, {1951, 6}, {26000, 55}, {100000, 203}};
    for (const auto& c : cases) {
        state.SetVotingPop(c.pop);
        EXPECT_EQ(state.ComputeElecVotes(), c.ev) << c.pop;
    }
    // Race slots run from 0 to 4. All groups share one array, so the loop below makes sure that
    // the value did not land in a neighbouring group's slot.
    info->SetRace(5, 10);
    EXPECT_EQ(info->GetRace(5), 0);
    for (int32_t s = 0; s < CStateInfo::kShareSlots; ++s) EXPECT_EQ(info->shares[static_cast<size_t>(s)], 0);

    state.SetWealth(1234);
    // The flags choose what is changed: the voting population is drawn anew, while wealth keeps
    // its 1234. The electoral votes must follow the new population, which the last check of this
    // block confirms.
    state.RandomizeDemographics(true, false);
    EXPECT_EQ(state.GetWealth(), 1234u);
    EXPECT_GE(state.GetVotingPop(), 250u);
    EXPECT_LE(state.GetVotingPop(), 25000u);
    EXPECT_EQ(state.GetElecVotes(), state.ComputeElecVotes());

    state.SetDisplayValue(3);
    state.ApplyHighlightColor(false);
    EXPECT_EQ(state.GetBaseColor(), CState::kNeutralColor);
    state.ApplyHighlightColor(true);
    EXPECT_EQ(state.GetBaseColor(), state.GetHighlightColor());
    EXPECT_TRUE(state.IsHighlighted());
}

TEST(StateModel, NullStatesKeepIndexesAndIssueLookupIgnoresCase)
{
    auto* map = new CStateMap;
    map->AddRef();
    for (int i = 0; i < 2; ++i) {
        auto* s = new CState;
        s->AddRef();
        map->AddState(s);
    }
    // A null state is accepted and counted. It holds the index of a file that did not load, so
    // later states do not move down.
    map->AddState(nullptr);
    EXPECT_EQ(map->GetStateCount(), 3);
    EXPECT_EQ(map->GetStateUID(2), -1);
    EXPECT_EQ(map->GetState(1)->GetStateIndex(), 1);
    for (int i = 3; i < CStateMap::kMaxStates; ++i) EXPECT_TRUE(map->AddState(nullptr));
    auto* extra = new CState;
    extra->AddRef();
    // The map takes over the reference even when it refuses the state, so the test must not
    // release it again.
    EXPECT_FALSE(map->AddState(extra));   // the 101st entry: refused and released
    EXPECT_EQ(map->GetStateCount(), CStateMap::kMaxStates);
    auto* issue = new CIssue;
    issue->AddRef();
    issue->SetTag("Guns");
    map->AddIssue(issue);
    EXPECT_EQ(map->FindIssueIndex("gUNs"), 0);
    // Traits are kept in a list of their own, so an issue's tag is not found among them.
    EXPECT_EQ(map->FindTraitIndex("guns"), -1);
    // Also ends the states and the issue added above, whose references went to the map.
    map->Release();
}
