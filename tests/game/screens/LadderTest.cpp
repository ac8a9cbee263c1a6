// The ladder panel inside the candidate set-up and the ladder campaign screen, from their shipped
// packs and tables, over a users file and a ladder file in the test's own home: the list, the
// challenger and progress by stored place, reset and delete through the message box, Ready, the
// places of the ladder screen, Start and Back; hostile values of both files; shipped content.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "engine/foundation/CProcessManager.h"
#include "engine/foundation/FileIndex.h"
#include "engine/foundation/PrefsFile.h"
#include "engine/multiplayer/CMultiplayerEngine.h"
#include "engine/ui/CCustomListBox.h"
#include "engine/ui/CMessageData.h"
#include "game/screens/CSelectCandidateWnd.h"
#include "engine/ui/WindowLayoutLoader.h"
#include "game/campaign/CampaignPresenter.h"
#include "game/campaign/GameSetupData.h"
#include "game/campaign/classGame.h"
#include "game/campaign/classWorld.h"
#include "game/content/CCandidateFileList.h"
#include "game/content/CScenario.h"
#include "game/content/classCandidateFromFile.h"
#include "game/screens/CCandidateSetupWnd.h"
#include "game/screens/CLadderSetupWnd.h"
#include "game/screens/CMessageBox.h"
#include "game/screens/CRepLadderWnd.h"
#include "game/screens/CSelectCandidateEntryWnd.h"
#include "game/screens/CandidateSetupLink.h"
#include "game/screens/LadderScreens.h"
#include "game/shell/AIExecuteFuncProcess.h"
#include "game/shell/CStartGameWaitProcess.h"
#include "game/shell/GameFlowServices.h"
#include "game/shell/GameMessageSenders.h"
#include "game/shell/GameMessages.h"
#include "support/TempDir.h"
#include "tests/game/campaign/CampaignStandIns.h"
#include "tests/game/content/ContentStandIns.h"
#include "tests/game/screens/FrontEndFixture.h"
#include "tests/support/TestPaths.h"

using namespace bxtest;

namespace {

struct Recorded {
    std::vector<int32_t> kinds;
    std::vector<GameMessage> sent;
    std::vector<std::string> deleted;
    std::string userFolder;
    bool windowsCreated = true;
    int hideMainCalls = 0;
} g;

class RecordingPresenter : public ICampaignPresenter {
public:
    void AddTickerMessage(const std::string&) override {}
    void AddNewsItem(CNewsItem*) override {}
    // Both ways of queueing end in the second override, so a popup is recorded once whichever is
    // called. The option, here -1, is dropped, and a test cannot check it.
    void QueuePopup(int32_t kind, CMessageData* payload) override { QueuePopupWithOption(kind, -1, payload); }
    void QueuePopupWithOption(int32_t kind, int32_t, CMessageData* payload) override
    {
        g.kinds.push_back(kind);
        // The presenter takes ownership of the payload and frees it at once; only the kind
        // survives. No window opens from here either, which is why a test that expects a popup
        // checks g.kinds and then shows the window itself.
        delete payload;
    }
};

class Flow : public IGameFlowServices {
public:
    bool AreGameWindowsCreated() override { return g.windowsCreated; }
    void HideMainWindowAndClearEffects() override { ++g.hideMainCalls; }
};

// The game messages leave through a recording engine.
class RecordingEngine : public CMultiplayerEngine {
public:
    BOOL IsConnectedToServer(BOOL) override { return TRUE; }
    BOOL SendGameData(const void* data, uint32_t length, int, BOOL, int) override
    {
        GameMessage m;
        // Only data that ReadGameMessage can parse is recorded, yet TRUE is returned in both
        // cases. A malformed message therefore shows up as an entry absent from g.sent, not as a
        // failed send.
        if (ReadGameMessage(static_cast<const uint8_t*>(data), length, m)) g.sent.push_back(m);
        return TRUE;
    }
};
struct RecordingRoute : IGameMessageRoute {
    RecordingEngine engine;
    bool IsMultiplayer() const override { return true; }
    bool IsHost() const override { return false; }
    // The interface wants a mutable engine from a const getter. The cast is legal because the
    // fixture holds the route as a non-const member.
    CMultiplayerEngine* GetMultiplayerEngine() const override { return const_cast<RecordingEngine*>(&engine); }
    HWND GetMainWindowHandle() const override { return nullptr; }
};

// An earlier start's game-flow process, which Start ends.
class FlowProcess : public CProcess {
public:
    // Carries the same process type as the real start wait, so a search by type finds either of
    // them. The Start test tells them apart with a dynamic_cast.
    FlowProcess() : CProcess(CStartGameWaitProcess::kProcessType) {}
    void OnUpdate(unsigned long) override {}
};

// One row of the candidate table below. Its position there becomes the candidate's id, and through
// id % 3 its home state, so reordering rows changes both. An empty unlock means that no
// "UnlockedBy" attribute is set at all.
struct Listed {
    const char* key;
    const char* first;
    const char* last;
    int32_t party;
    bool custom = false;
    const char* unlock = "";
};

// The player's candidates (a locked one and a custom one among them) and the twelve challengers.
const Listed kCandidates[] = {
    {"Hero", "Hal", "Hero", 1},          {"Lefty", "Lea", "Left", 0},         {"MyCustom", "My", "Custom", 0, true},
    {"LockedLou", "Lou", "Locke", 1, false, "LouTag"},
    {"DemCh1", "Dora", "One", 0},        {"DemCh2", "Dan", "Two", 0},          {"DemCh3", "Dee", "Three", 0},
    {"DemCh4", "Dov", "Four", 0},        {"DemCh5", "Dia", "Five", 0},         {"DemCh6", "Dag", "Six", 0},
    {"RepCh1", "Rob", "One", 1},         {"RepCh2", "Ria", "Two", 1},          {"RepCh3", "Rex", "Three", 1},
    {"RepCh4", "Rue", "Four", 1},        {"RepCh5", "Roy", "Five", 1},         {"RepCh6", "Ron", "Six", 1},
};

// Builds the ladder file with one section for each side and place, twelve in all. Side "Rep" and
// place 4, for example, give "[RepSlot4]" followed by "Candidate=RepCh4". Tests that need a
// damaged ladder replace single lines of this text.
std::string StandardLadder()
{
    std::string text;
    for (const char* side : {"Dem", "Rep"})
        for (int place = 1; place <= 6; ++place)
            text += "[" + std::string(side) + "Slot" + std::to_string(place) + "]\nCandidate=" + side + "Ch" +
                    std::to_string(place) + "\n";
    return text;
}

// Builds a whole front end for each test: tables and packs, settings files in a temporary home, a
// world with a scenario and map, the candidate list and the windows. Much of it is hooked into
// globals through setters, and TearDown must undo each of these before the members they point to
// are destroyed.
class LadderTest : public FrontEndFixture {
protected:
    void SetUp() override
    {
        FrontEndFixture::SetUp();
        g = Recorded{};
        for (const char* table : {"CandidateSetupWnd.str", "SelectCandidateWnd.str", "CandidateStatsWnd.str",
                                  "CandidateDetailsWnd.str", "Common.str", "Errors.str", "GameSetupWnd.str",
                                  "MainWnd.str", "NewCandidateWnd.str", "MessageBox.str", "LadderSetupWnd.str",
                                  "RepLadderWnd.str"})
            LoadTable(table);
        // The challengers' texts: one long beyond any screen.
        const auto descriptions = home.write("Desc.str", "[TABLEALIAS CampaignModeDesc]\n[DemCh6] First foe.\n[RepCh6] " +
                                                             std::string(6000, 'x') + "\n[TABLEEND]\n");
        // DemCh6 gets a short text and RepCh6 one of 6000 characters, which the ladder screen test
        // expects to find cut to 5000.
        ASSERT_EQ(strings.LoadFile(descriptions.string().c_str()), S_OK);
        for (const char* pack : {"SelectCandidateWnd", "SelectCandidateEntryWnd", "CandidateStatsWnd",
                                 "CandidateStatsEntry", "SelectIssueListEntry", "CandidateSetupWnd", "LadderSetupWnd",
                                 "LadderWnd"}) {
            const std::string path = (contentDir() / "Screens" / (std::string(pack) + ".kvpack")).string();
            // The key comes from the index's own MakeKey, so the entry is filed in the form that
            // the index itself uses for look-ups.
            GetGlobalFileIndex().AddFile(GetGlobalFileIndex().MakeKey(path.c_str()).c_str(), path.c_str(), FILEINDEX_TAG_ALL, true);
        }
        GetGlobalFileIndex().findByFileName = true;   // as the shell's index finds "screens\\X.kvpack"
        // Done after the index is filled, and again in TearDown once it is emptied, so that a
        // layout read for one test does not serve another.
        ClearLayoutCache();
        contenttest::UseFolders(contentDir().string(), home.str());
        g.userFolder = home.str();
        // In this document the second argument is false for the files that are written to and true
        // for those that are only read.
        prefs = std::make_unique<PrefsFile>((home.path() / "Prefs.ini").string().c_str(), false);
        prefs->WriteString("SetupOptions", "PlayerName", "Pat");
        contenttest::SetPreferences(prefs.get());
        // The zero entry keeps LockedLou locked, as that candidate's "UnlockedBy" attribute names
        // this tag.
        contenttest::UnlockableTags()["LouTag"] = 0;
        users = std::make_unique<PrefsFile>((home.path() / "CampaignUsers.Users").string().c_str(), false);
        WriteLadder(StandardLadder());
        SetCampaignUsersFile(users.get());
        SetCampaignPresenter(&presenter);
        SetGameFlowServices(&flow);
        SetHandOverProcessManager(&processes);
        SetGameMessageRoute(&route);
        // Stands in for the deletion of a user file and refuses with 0 whatever lies outside the
        // test's home. The prefix is compared with a trailing slash, so a folder "/tmp/ab" does
        // not match "/tmp/abc/x", and a path with ".." is turned down because it could climb out
        // again. The result is 1 only when a file was really removed.
        GetCandidateSetupLink().deleteUserFile = [](const char* path) {
            const std::string p(path);
            if (p.rfind(g.userFolder + "/", 0) != 0 || p.find("..") != std::string::npos) return 0;
            g.deleted.push_back(p);
            return std::filesystem::remove(p) ? 1 : 0;
        };

        InitializeWorld();
        scenario = new CScenario;
        // The fixture's own reference, given back in TearDown. It is needed because the ladder
        // puts its own scenario into the world, while a later step of a test may set this one
        // again.
        scenario->AddRef();
        scenario->scenarioName = "Made Here";
        scenario->SetPartyName(0, "Left");
        scenario->SetPartyName(1, "Right");
        scenario->SetPartyColor(0, MapColor{0.1f, 0.2f, 0.9f, 1.0f});
        scenario->SetPartyColor(1, MapColor{0.9f, 0.2f, 0.1f, 1.0f});
        GetWorld()->SetScenario(scenario);
        map = new TestStateMap();
        // Three states, so that the home state index id % 3 given out by Make, 0 to 2, fits the
        // map.
        for (const char* state : {"Ohio", "Iowa", "Utah"}) map->AddState(new TestState(state, 100, 50, 50, 0, 3));
        GetWorld()->SetStateMap(map);
        // The game is created once the world has its scenario and map; TearDown goes the other way
        // and destroys the game before it takes them out of the world.
        CreateGame();
        CCandidateFileList* list = CCandidateFileList::Create();
        int32_t id = 0;
        for (const Listed& entry : kCandidates) list->Register(Make(entry, id++));

        box = new CMessageBox(root_);
        // The pack has to be chosen before LoadLayout, which builds the controls from it. The same
        // order holds for the ladder screen and the set-up below.
        UsePack(box, "MessageBox");
        box->LoadLayout();
        // Lets the popup queue open the box: a request of this kind shows the one box the fixture
        // holds. A question asked by the panel thus becomes visible only when a test calls
        // popups.Update().
        KindOpeners()[CMessageBox::kPopupKind] = [this](const PopupRequest& request, MWin** shown) {
            *shown = box;
            return box->ShowFor(request.data);
        };
        InstallLadderScreens(root_, &popups);
        panel = FindLadderSetupWnd();
        screen = FindRepLadderWnd();
        ASSERT_NE(panel, nullptr);
        ASSERT_NE(screen, nullptr);
        UsePack(screen, "LadderWnd");
        screen->LoadLayout();
        setup = new CCandidateSetupWnd(root_);
        UsePack(setup, "CandidateSetupWnd");
        setup->LoadLayout();
        ASSERT_TRUE(setup->IsReady());
    }
    // Takes the world apart roughly in the reverse order of SetUp: windows first, then candidates,
    // game and world, and last the global hooks. The files, presenter, route and process manager
    // are members that live until after this method, so the globals are cleared while their
    // targets still exist.
    void TearDown() override
    {
        RemoveLadderScreens();
        FrontEndFixture::TearDown();   // the windows go with the window tree
        // Gives back the reference that Make took for each candidate.
        for (classCandidateFromFile* c : made) c->Release();
        CCandidateFileList::Destroy();
        DestroyGame();
        GetWorld()->SetStateMap(nullptr);
        GetWorld()->SetScenario(nullptr);
        DeleteWorld();
        scenario->Release();
        // Assigning a default link removes the delete hook along with anything else set in it.
        GetCandidateSetupLink() = CandidateSetupLink{};
        SetGameMessageRoute(nullptr);
        SetHandOverProcessManager(nullptr);
        SetGameFlowServices(nullptr);
        SetCampaignPresenter(nullptr);
        SetCampaignUsersFile(nullptr);
        SetLadderSettingsFile(nullptr);
        contenttest::SetPreferences(nullptr);
        contenttest::UnlockableTags().clear();
        GetGlobalFileIndex().Clear();
        GetGlobalFileIndex().findByFileName = false;
        ClearLayoutCache();
    }
    // Creates a candidate from a table row and keeps one reference to it in made. As the rows are
    // registered in table order, made[i] belongs to kCandidates[i], and made[0] is Hero.
    classCandidateFromFile* Make(const Listed& entry, int32_t id)
    {
        auto* c = new classCandidateFromFile;
        c->AddRef();
        c->SetKey(entry.key);
        c->SetFirstName(entry.first);
        c->SetLastName(entry.last);
        c->SetPoliticalParty(entry.party);
        c->SetCustom(entry.custom);
        c->SetId(id);
        // The home state is stored for a map named "TestMap". The Start test has to set another
        // one under the name of the ladder's map.
        c->SetHomeState(id % 3, "TestMap");
        c->SetImage((std::string("gfx/Portraits/") + entry.key + ".png").c_str());
        if (entry.unlock[0]) c->SetAttribute("UnlockedBy", entry.unlock);
        made.push_back(c);
        return c;
    }
    // Replaces the ladder file in mid-test. The global pointer is cleared before the old PrefsFile
    // is destroyed and set again only when the new one exists, so the ladder code cannot read
    // through a dead pointer in between.
    void WriteLadder(const std::string& text)
    {
        SetLadderSettingsFile(nullptr);
        ladderFile.reset();
        const auto path = home.write("CampaignLadder.Ladder", text);
        ladderFile = std::make_unique<PrefsFile>(path.string().c_str(), true);
        SetLadderSettingsFile(ladderFile.get());
    }
    // The raw text of a candidate's stored place, "" without one.
    std::string Stored(const char* key)
    {
        // Opens the file anew instead of asking users, so the result is what has reached the disk.
        PrefsFile raw((home.path() / "CampaignUsers.Users").string().c_str(), true);
        return raw.ReadString((std::string(key) + "LadderProfile").c_str(), "CurOpponentIndex", "");
    }
    // Writes the text exactly as given, without the range check that the ladder applies, so that
    // tests can plant values such as "-4" or "abc".
    void Store(const char* key, const char* value)
    {
        users->WriteString((std::string(key) + "LadderProfile").c_str(), "CurOpponentIndex", value);
    }
    void SetOwnBlock(const char* candidate, int32_t party)
    {
        // Reads the block, changes two fields and writes it back, so that the other fields of
        // player 0 keep their values.
        CandidateSetupBlock b = ReadCandidateSetupBlock(GetWorld()->GetWorldSetup(), 0);
        b.candidateName = candidate;
        b.party = party;
        WriteCandidateSetupBlock(GetWorld()->GetWorldSetup(), 0, b);
    }
    // The candidate set-up in ladder mode, as kind 2 opens it.
    void OpenLadderMode(const char* own = "Hero", int32_t party = 1)
    {
        SetOwnBlock(own, party);
        // The own block is written before this, because the panel starts from the candidate and
        // party it finds there. Mode 4 is the ladder mode.
        setup->SetMode(4);
        // A test may open the mode a second time; a set-up that is already visible then runs its
        // show step again instead of being shown twice.
        if (!Shown(setup)) setup->Show(); else setup->RerunOnShow();
        ASSERT_TRUE(Shown(panel));
    }
    // Searches the panel's current entries by candidate key and gives nullptr when there is none.
    // Tests look a row up afresh each time instead of keeping the pointer, as deleting a candidate
    // rebuilds the list.
    CSelectCandidateEntryWnd* Row(const char* key)
    {
        for (CCustomListBoxEntry* e : panel->GetList()->GetEntries()) {
            auto* row = dynamic_cast<CSelectCandidateEntryWnd*>(e);
            if (row && row->GetCandidate() && row->GetCandidate()->GetKey() == key) return row;
        }
        return nullptr;
    }
    std::vector<std::string> RowKeys()
    {
        std::vector<std::string> keys;
        for (CCustomListBoxEntry* e : panel->GetList()->GetEntries()) {
            auto* row = dynamic_cast<CSelectCandidateEntryWnd*>(e);
            // An entry without a candidate still yields a "-", so the number of keys equals the
            // number of entries and a stray row is not hidden.
            keys.push_back(row && row->GetCandidate() ? row->GetCandidate()->GetKey() : "-");
        }
        return keys;
    }
    void Choose(const char* key)
    {
        // A fatal failure here leaves only this helper; the calling test goes on with the old
        // selection.
        ASSERT_NE(Row(key), nullptr) << key;
        panel->GetList()->SelectEntry(Row(key), 1);
    }
    // A missing control reads as "?", which makes the comparison fail instead of crashing the
    // test.
    std::string PanelText(int index) { return panel->GetControl(index) ? panel->GetControl(index)->GetText() : "?"; }
    std::string ScreenText(int index) { return screen->GetControl(index) ? screen->GetControl(index)->GetText() : "?"; }
    // Returns the checked place buttons in ascending order, relying on the six control indices
    // being consecutive. Places above the stored one count as won: a stored 4 gives {5, 6}.
    std::vector<int> LatchedPlaces()
    {
        std::vector<int> out;
        for (int place = 1; place <= 6; ++place)
            if (panel->IsControlChecked(CLadderSetupWnd::kPlace1 + place - 1)) out.push_back(place);
        return out;
    }
    // Uses the set-up's own colour function, so the tests check which party a control is coloured
    // for and not a fixed colour value.
    static uint32_t Tint(int32_t party) { return candidatesetup::PartyTint(party); }
    bool Disabled(classEditFieldWin* w, int index) { return w->GetControl(index)->IsDisabled() != 0; }
    // The ladder screen shown for the panel's candidate (kind 3's window).
    void OpenScreen()
    {
        setup->Hide(1);   // as the set-up's Ready and kind 3 leave it
        // A screen that is already up is hidden and shown again, because it takes in the stored
        // progress when it is shown. Without that, a place stored in mid-test would not appear.
        if (!Shown(screen)) screen->Show(); else screen->Hide(1), screen->Show();
        ASSERT_TRUE(Shown(screen));
    }
    void Answer(int32_t first)
    {
        // Sends the panel the same kind of message as the box's Yes, without any box being open.
        // The number passed tells the panel which question was answered: kDeleteYes asks for a
        // deletion, while 0 belongs to no question.
        MWin::SendMessage(panel, MWinMsg::Word(CMessageBox::kAnswerYes, box->GetId()), static_cast<WPARAM>(first), 0);
    }

    // Declared before the PrefsFile members, so it is destroyed after them and the folder is still
    // there when they close.
    TempDir home;
    std::unique_ptr<PrefsFile> prefs, users, ladderFile;
    RecordingPresenter presenter;
    Flow flow;
    RecordingRoute route;
    CProcessManager processes;
    CScenario* scenario = nullptr;
    TestStateMap* map = nullptr;
    std::vector<classCandidateFromFile*> made;
    CMessageBox* box = nullptr;
    CLadderSetupWnd* panel = nullptr;
    CRepLadderWnd* screen = nullptr;
    CCandidateSetupWnd* setup = nullptr;
};

// Opens the panel for Hero of party 1, sorts it, and then chooses an ordinary, a custom and a
// locked row in turn to see what follows the selection: challenger, progress, markers, buttons and
// the set-up's candidate.
TEST_F(LadderTest, ThePanelListsEveryPartyLockedLastAndAChosenRowShowsItsChallenger)
{
    OpenLadderMode();
    EXPECT_EQ(panel->GetParent(), setup->GetControl(CCandidateSetupWnd::kLeftSheet)) << "the set-up took the panel in";
    EXPECT_FALSE(Shown(setup->GetSelectList())) << "the panel stands in for the candidate list";
    std::vector<std::string> keys = RowKeys();
    ASSERT_EQ(keys.size(), std::size(kCandidates));
    EXPECT_EQ(keys.front(), "MyCustom") << "sorted by last name";
    // By last name alone "Locke" would stand before "One"; a locked candidate goes to the end
    // whatever the sort order.
    EXPECT_EQ(keys.back(), "LockedLou");
    Click(panel->GetControl(CLadderSetupWnd::kSortParty));
    EXPECT_TRUE(panel->IsControlChecked(CLadderSetupWnd::kSortParty));
    EXPECT_FALSE(panel->IsControlChecked(CLadderSetupWnd::kSortName));
    keys = RowKeys();
    EXPECT_EQ(keys.back(), "LockedLou");
    // Compares neighbours but stops before the pair that includes the last row, since the locked
    // candidate stands there regardless of its party. With 16 rows the last pair checked is 13 and
    // 14.
    for (size_t i = 0; i + 2 < keys.size(); ++i)
        EXPECT_LE(Row(keys[i].c_str())->GetCandidate()->GetPoliticalParty(),
                  Row(keys[i + 1].c_str())->GetCandidate()->GetPoliticalParty());

    // Party 1 meets the "DemSlot" challengers; a candidate without a profile starts at place 6.
    EXPECT_EQ(PanelText(CLadderSetupWnd::kChallengerName), "Dag Six");
    // Progress is 6 minus the stored place, so a start at place 6 reads 0/6.
    EXPECT_EQ(PanelText(CLadderSetupWnd::kPlaceTitle), "Progress: 0/6");
    EXPECT_EQ(Stored("Hero"), "6") << "the profile then holds 6";
    EXPECT_EQ(panel->GetControl(CLadderSetupWnd::kWhiteDot)->GetColor(), Tint(0));
    EXPECT_EQ(panel->GetControl(CLadderSetupWnd::kWhiteLine)->GetColor(), Tint(0));
    EXPECT_TRUE(LatchedPlaces().empty());

    // A row chosen: the set-up hears 1543 (its candidate follows), the ladder side refreshes.
    Store("Lefty", "4");
    // Lefty is of party 0 and has 4 stored, which leads to section "RepSlot4" and so to RepCh4,
    // Rue Four. Places 5 and 6 are behind, hence 2/6 and two latched markers.
    Choose("Lefty");
    EXPECT_EQ(setup->GetCurrentCandidate()->GetKey(), "Lefty");
    EXPECT_EQ(PanelText(CLadderSetupWnd::kChallengerName), "Rue Four") << "any other party meets the RepSlot ones";
    EXPECT_EQ(PanelText(CLadderSetupWnd::kPlaceTitle), "Progress: 2/6");
    EXPECT_EQ(LatchedPlaces(), (std::vector<int>{5, 6}));
    EXPECT_EQ(panel->GetControl(CLadderSetupWnd::kWhiteDot)->GetColor(), Tint(1));
    EXPECT_TRUE(Disabled(panel, CLadderSetupWnd::kEdit)) << "a core row is not edited";
    EXPECT_TRUE(Disabled(panel, CLadderSetupWnd::kDelete));
    Choose("MyCustom");
    EXPECT_FALSE(Disabled(panel, CLadderSetupWnd::kEdit));
    EXPECT_FALSE(Disabled(panel, CLadderSetupWnd::kDelete));
    // The locked row does get selected, and the buttons react to it, but the set-up keeps the
    // candidate chosen before. Selection in the list and current candidate can therefore differ.
    Choose("LockedLou");
    EXPECT_TRUE(Disabled(panel, CLadderSetupWnd::kEdit)) << "a locked row is not edited";
    EXPECT_TRUE(Disabled(panel, CLadderSetupWnd::kDelete));
    EXPECT_EQ(setup->GetCurrentCandidate()->GetKey(), "MyCustom") << "a locked row never becomes the candidate";

    // Edit and New reach the set-up's pages.
    Choose("MyCustom");
    Click(panel->GetControl(CLadderSetupWnd::kEdit));
    EXPECT_EQ(setup->GetPage(), CCandidateSetupWnd::kEditPage);
    EXPECT_FALSE(Shown(panel));
}

// Feeds the stored place through a table of good and bad values and checks what is shown and what
// the file holds afterwards. Valid places run from 0, a finished ladder, to 6, the start.
TEST_F(LadderTest, TheStoredPlacePicksChallengerMarkersAndProgressWithinRange)
{
    // One stored text with the results expected after RefreshLadder. The latched places are the
    // ones above the place in use.
    struct Case {
        const char* stored;   // nullptr: no profile
        const char* name;
        const char* progress;
        std::vector<int> latched;
        const char* after;   // the file afterwards ("": not checked)
    };
    // "7" and "-4" lie outside 0 to 6, "99999999999" does not fit 32 bits, and "abc" and "2x" are
    // not whole numbers; each falls back to 6, which is also written over the bad value. Blanks
    // around a number are accepted, so " 2 " counts as 2 and shows 6 - 2 = 4 won.
    const Case cases[] = {
        {nullptr, "Dag Six", "Progress: 0/6", {}, "6"},
        {"6", "Dag Six", "Progress: 0/6", {}, "6"},
        {"3", "Dee Three", "Progress: 3/6", {4, 5, 6}, "3"},
        {"1", "Dora One", "Progress: 5/6", {2, 3, 4, 5, 6}, "1"},
        {"0", "Ladder Complete!", "Progress: 6/6", {1, 2, 3, 4, 5, 6}, "0"},
        {"7", "Dag Six", "Progress: 0/6", {}, "6"},
        {"-4", "Dag Six", "Progress: 0/6", {}, "6"},
        {"99999999999", "Dag Six", "Progress: 0/6", {}, "6"},
        {"abc", "Dag Six", "Progress: 0/6", {}, "6"},
        {"2x", "Dag Six", "Progress: 0/6", {}, "6"},
        {" 2 ", "Dan Two", "Progress: 4/6", {3, 4, 5, 6}, ""},
    };
    OpenLadderMode();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "none");
        // For the case without a profile an empty value is written, because opening the panel has
        // already stored a 6 for Hero.
        users->WriteString("HeroLadderProfile", "CurOpponentIndex", c.stored ? c.stored : "");
        panel->RefreshLadder();
        EXPECT_EQ(PanelText(CLadderSetupWnd::kChallengerName), c.name);
        EXPECT_EQ(PanelText(CLadderSetupWnd::kPlaceTitle), c.progress);
        EXPECT_EQ(LatchedPlaces(), c.latched);
        if (c.after[0]) {
            EXPECT_EQ(Stored("Hero"), c.after);
        }
    }
    // A name that would open a section of its own names no profile: nothing is written.
    EXPECT_EQ(ladder::ReadProgress("Bad]\n[Evil"), 6);
    // Put into a section header unchecked, this name would end the line after "Bad]" and start a
    // second section beginning with "Evil".
    ladder::WriteProgress("Bad]\n[Evil", 3);
    // The whole text is searched, not a parsed value, so a stray section would be found wherever
    // it was written.
    std::ifstream file(home.path() / "CampaignUsers.Users");
    const std::string usersText((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_EQ(usersText.find("Evil"), std::string::npos);
    EXPECT_EQ(ladder::ReadProgress(std::string(150, 'N')), 6);
    // A finished run shows the candidate's own portrait and its party's colour.
    users->WriteString("HeroLadderProfile", "CurOpponentIndex", "0");
    panel->RefreshLadder();
    // While the run lasts the dot has the challenger's colour, Tint(0) for Hero; at place 0 it
    // changes to Hero's own party 1.
    EXPECT_EQ(panel->GetControl(CLadderSetupWnd::kWhiteDot)->GetColor(), Tint(1));
}

// Spoils three places of the ladder that a party 1 candidate climbs: place 5 has no name, place 4
// names nobody in the list, and place 3 has a name of 150 characters.
TEST_F(LadderTest, APlaceWithoutAChallengerKeepsWhatWasShownAndNamesAreCut)
{
    const std::string longName(150, 'Q');
    std::string text = StandardLadder();
    text.replace(text.find("Candidate=DemCh5"), std::string("Candidate=DemCh5").size(), "Candidate=");
    text.replace(text.find("Candidate=DemCh4"), std::string("Candidate=DemCh4").size(), "Candidate=Nobody");
    text.replace(text.find("Candidate=DemCh3"), std::string("Candidate=DemCh3").size(), "Candidate=" + longName);
    WriteLadder(text);
    // The 150 characters are cut to the limit of 100. Places 0 and 7, just outside the ladder,
    // give an empty name.
    EXPECT_EQ(ladder::SlotName(1, 3).size(), ladder::kMaxNameLength);
    EXPECT_EQ(ladder::SlotName(1, 0), "");
    EXPECT_EQ(ladder::SlotName(1, 7), "");
    EXPECT_EQ(ladder::ProfileSection(longName), std::string(100, 'Q') + "LadderProfile");
    OpenLadderMode();
    // Place 6 is intact and shown first; "Dag Six" is then the content that the three bad places
    // must leave standing.
    ASSERT_EQ(PanelText(CLadderSetupWnd::kChallengerName), "Dag Six");
    for (const char* stored : {"5", "4", "3"}) {
        SCOPED_TRACE(stored);
        Store("Hero", stored);
        panel->RefreshLadder();
        EXPECT_EQ(PanelText(CLadderSetupWnd::kChallengerName), "Dag Six") << "the challenger controls keep their content";
        // The progress moves on although the challenger does not: a stored "5" gives 1/6, "4"
        // gives 2/6 and "3" gives 3/6.
        EXPECT_EQ(PanelText(CLadderSetupWnd::kPlaceTitle), "Progress: " + std::to_string(6 - std::stoi(stored)) + "/6");
    }

    // The ladder screen: such places can be looked at but never started against.
    Store("Hero", "3");
    OpenScreen();
    EXPECT_EQ(screen->GetPlace(5).name, "");
    EXPECT_EQ(screen->GetPlace(4).name, "Nobody");
    EXPECT_EQ(screen->GetPlace(4).portrait, "");
    EXPECT_EQ(screen->GetPlace(3).name.size(), 100u);
    EXPECT_EQ(screen->GetSelectedPlace(), 3);
    EXPECT_EQ(screen->GetOpponent(), nullptr);
    // A byte copy of the whole set-up, compared after Start to prove that not even part of an
    // opponent was written.
    const std::vector<uint8_t> before(GetWorld()->GetWorldSetup(), GetWorld()->GetWorldSetup() + WorldSetupLayout::kSize);
    screen->Start();
    EXPECT_TRUE(Shown(screen)) << "no opponent: Start does nothing";
    EXPECT_EQ(std::vector<uint8_t>(GetWorld()->GetWorldSetup(), GetWorld()->GetWorldSetup() + WorldSetupLayout::kSize), before);
    // Without both files nothing is read, nothing written, nothing breaks.
    SetLadderSettingsFile(nullptr);
    SetCampaignUsersFile(nullptr);
    panel->RefreshLadder();
    OpenScreen();
    // The users file still says 3, but with no file set the index falls back to the start, 6.
    EXPECT_EQ(screen->GetLadderIndex(), 6);
}

// Starts from a stored 2 so that a reset is visible, and runs through three answers: No to the
// reset, OK to the notice about core candidates, and at last Yes to the reset.
TEST_F(LadderTest, ResetAsksAndOnlyItsYesResetsWhileTheCoreNoticeChangesNothing)
{
    OpenLadderMode();
    Store("Hero", "2");
    panel->RefreshLadder();
    Click(panel->GetControl(CLadderSetupWnd::kReset));
    // The click only queues the question; the box appears when the queue is updated.
    popups.Update();
    ASSERT_TRUE(Shown(box));
    EXPECT_EQ(box->GetText(), Text("Errors", "ResetCampaign"));
    EXPECT_EQ(box->GetTitle(), "Are You Sure?");
    Click(box->GetControl(CMessageBox::kNoBtn));   // as the player answers: the box closes
    EXPECT_FALSE(Shown(box));
    EXPECT_EQ(Stored("Hero"), "2") << "No changes nothing";

    // A core candidate cannot be deleted: the notice's OK answers with no number of its own.
    Click(panel->GetControl(CLadderSetupWnd::kDelete));   // disabled for a core row: no box at all
    Choose("Hero");
    // Called directly, since the Delete button is disabled for a core row and a click on it would
    // not get this far.
    panel->AskDelete();
    popups.Update();
    EXPECT_EQ(box->GetText(), Text("SelectCandidateWnd", "CantDeleteCore"));
    Click(box->GetControl(CMessageBox::kYesBtn));
    // Sends the notice's answer a second time by hand with number 0, so the check does not depend
    // on what the box itself sent.
    Answer(0);
    EXPECT_EQ(Stored("Hero"), "2") << "the notice's OK keeps the player's progress";
    EXPECT_NE(Row("Hero"), nullptr);

    Click(panel->GetControl(CLadderSetupWnd::kReset));
    popups.Update();
    Click(box->GetControl(CMessageBox::kYesBtn));
    EXPECT_EQ(Stored("Hero"), "6");
    EXPECT_EQ(PanelText(CLadderSetupWnd::kPlaceTitle), "Progress: 0/6");
    EXPECT_EQ(PanelText(CLadderSetupWnd::kChallengerName), "Dag Six");
}

// Gives the custom candidate a real file in the test's home, deletes it through the question box,
// and checks the file, the list and the candidate that takes its place.
TEST_F(LadderTest, DeletingACustomRowRemovesItsUserFilesAndRebuildsTheList)
{
    const std::filesystem::path file = home.path() / "MyCustom.candidatexml";
    std::ofstream(file) << "<x/>";
    {
        classCandidateFromFile* custom = CCandidateFileList::Get()->FindCandidate("MyCustom");
        // This path is what the deletion goes by. It lies in the home folder, so the fixture's
        // hook accepts it.
        custom->SetSourceFile(file.string().c_str());
        // FindCandidate hands out a counted reference, which has to be given back.
        custom->Release();
    }
    OpenLadderMode();
    Choose("MyCustom");
    Click(panel->GetControl(CLadderSetupWnd::kDelete));
    popups.Update();
    EXPECT_EQ(box->GetText(), Text("SelectCandidateWnd", "AreYouSure"));
    box->AnswerYes();
    EXPECT_EQ(Row("MyCustom"), nullptr);
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_EQ(RowKeys().size(), std::size(kCandidates) - 1);
    // The rebuilt list's first row is chosen, and the set-up follows it.
    auto* first = dynamic_cast<CSelectCandidateEntryWnd*>(panel->GetList()->GetSelectedEntry());
    ASSERT_NE(first, nullptr);
    // The current candidate was deleted, so panel and set-up must both move to a row that exists;
    // neither may keep pointing to the old one.
    EXPECT_EQ(first, panel->GetList()->GetEntries().front());
    ASSERT_NE(panel->GetCurrentCandidate(), nullptr);
    EXPECT_EQ(panel->GetCurrentCandidate()->GetKey(), first->GetCandidate()->GetKey());
    EXPECT_EQ(setup->GetCurrentCandidate()->GetKey(), first->GetCandidate()->GetKey());
    // A stray answer for a core row deletes nothing.
    Choose("Hero");
    Answer(CLadderSetupWnd::kDeleteYes);
    EXPECT_NE(Row("Hero"), nullptr);
}

// Follows the mark through one full round: set at creation, cleared by the first show, left clear
// by a rerun, and set again when the panel is stored and hidden. Only a show with the mark set
// loads the ladder's scenario.
TEST_F(LadderTest, TheLadderScenarioBecomesCurrentWhileTheRebuildMarkIsSet)
{
    EXPECT_TRUE(panel->RebuildPending()) << "set at creation";
    OpenLadderMode();
    ASSERT_NE(GetWorld()->GetScenario(), nullptr);
    EXPECT_EQ(GetWorld()->GetScenario()->scenarioName, "Campaign 2012");
    EXPECT_FALSE(panel->RebuildPending());
    GetWorld()->SetScenario(scenario);
    // The fixture's scenario was put back just before, so a second load would be noticed as a
    // change of the world's scenario.
    panel->RerunOnShow();
    EXPECT_EQ(GetWorld()->GetScenario(), scenario) << "the mark is cleared";
    panel->StoreAndHide();
    EXPECT_TRUE(panel->RebuildPending());
    panel->Show();
    EXPECT_EQ(GetWorld()->GetScenario()->scenarioName, "Campaign 2012");
}

// The block starts with Hero of party 1 and the player then chooses Lefty of party 0, so both name
// and party have to change on the way through Ready.
TEST_F(LadderTest, ReadySendsTheOwnBlockOpensTheLadderScreenAndKeepsThePlayerName)
{
    OpenLadderMode("Hero", 1);
    EXPECT_STREQ(panel->GetEntryText(CLadderSetupWnd::kManagerValue), "Pat");
    panel->SetEntryText(CLadderSetupWnd::kManagerValue, "Ann", 99);
    Choose("Lefty");
    // Forgets the popups queued while the panel opened, so that the one found below comes from
    // Ready.
    g.kinds.clear();
    Click(setup->GetControl(CCandidateSetupWnd::kReady));
    const CandidateSetupBlock own = ReadCandidateSetupBlock(GetWorld()->GetWorldSetup(), 0);
    EXPECT_EQ(own.candidateName, "Lefty");
    EXPECT_EQ(own.party, 0);
    ASSERT_FALSE(g.sent.empty());
    EXPECT_EQ(g.sent.back().identifier, GAMEMSG_CANDIDATE);
    EXPECT_EQ(std::get<CandidateInfoPayload>(g.sent.back().payload).internalName, "Lefty");
    // The presenter only records the kind, so the ladder screen itself is not shown here.
    EXPECT_NE(std::find(g.kinds.begin(), g.kinds.end(), CRepLadderWnd::kPopupKind), g.kinds.end());
    EXPECT_EQ(std::string(prefs->ReadString("SetupOptions", "PlayerName", "")), "Ann");
    EXPECT_FALSE(Shown(panel));
    EXPECT_FALSE(Shown(setup));
    EXPECT_TRUE(panel->RebuildPending());
}

// Shows the screen for a fresh run, for a finished one and for the other party, and checks which
// of the six places are open and which one is chosen.
TEST_F(LadderTest, TheScreenShowsReachedPlacesAndHidesTheOthers)
{
    OpenLadderMode("Hero", 1);
    Store("Hero", "6");
    OpenScreen();
    EXPECT_EQ(screen->GetLadderIndex(), 6);
    EXPECT_EQ(screen->GetSelectedPlace(), 6);
    for (int place = 1; place <= 5; ++place) {
        SCOPED_TRACE(place);
        EXPECT_EQ(screen->GetPlace(place).name, "? ? ?");
        EXPECT_EQ(screen->GetPlace(place).description, "Opponent Is Locked.");
        EXPECT_EQ(screen->GetPlace(place).portrait, CRepLadderWnd::kUnknownPortrait);
        EXPECT_FALSE(screen->GetPlace(place).available);
        // The place buttons stand two indices apart, so place p is at kPlaceButton1 + 2 * (p - 1):
        // place 2 at +2, place 6 at +10.
        EXPECT_TRUE(Disabled(screen, CRepLadderWnd::kPlaceButton1 + 2 * (place - 1)));
    }
    EXPECT_TRUE(screen->GetPlace(6).available);
    EXPECT_EQ(screen->GetPlace(6).portrait, "gfx/Portraits/DemCh6.png");
    EXPECT_EQ(ScreenText(CRepLadderWnd::kDescription), "First foe.");
    EXPECT_EQ(ScreenText(CRepLadderWnd::kName), "Dag Six");
    EXPECT_EQ(ScreenText(CRepLadderWnd::kNumberTitle), "6");
    EXPECT_TRUE(screen->IsControlChecked(CRepLadderWnd::kPlaceButton1 + 10));
    EXPECT_EQ(screen->GetControl(CRepLadderWnd::kNameLabel)->GetColor(), Tint(0)) << "the opponents' colour";
    EXPECT_EQ(screen->GetControl(CRepLadderWnd::kVersusDot)->GetColor(), Tint(1)) << "the candidate's colour";
    EXPECT_EQ(screen->GetControl(CRepLadderWnd::kLadderLine11 + 6)->GetColor(), Tint(0));
    EXPECT_EQ(ScreenText(CRepLadderWnd::kScreenTitle), "Ladder Campaign");

    // A locked place changes nothing.
    Click(screen->GetControl(CRepLadderWnd::kPlaceButton1 + 2));
    // Goes past the disabled button straight to its handler, which has to refuse the locked place
    // by itself.
    screen->OnPlaceButton(2);
    EXPECT_EQ(screen->GetSelectedPlace(), 6);
    EXPECT_EQ(ScreenText(CRepLadderWnd::kName), "Dag Six");

    // Place 1 reached: all six open, place 1 chosen; another reached place can be chosen.
    Store("Hero", "0");
    OpenScreen();
    EXPECT_EQ(screen->GetLadderIndex(), 1) << "a finished run offers its last place";
    for (int place = 1; place <= 6; ++place) EXPECT_TRUE(screen->GetPlace(place).available) << place;
    EXPECT_EQ(screen->GetSelectedPlace(), 1);
    // The offset 2 * 3 is the button of place 4. Choosing it must also release the button of place
    // 1, as only one place is selected at a time.
    Click(screen->GetControl(CRepLadderWnd::kPlaceButton1 + 2 * 3));
    EXPECT_EQ(screen->GetSelectedPlace(), 4);
    EXPECT_EQ(ScreenText(CRepLadderWnd::kName), "Dov Four");
    EXPECT_FALSE(screen->IsControlChecked(CRepLadderWnd::kPlaceButton1));
    EXPECT_TRUE(screen->IsControlChecked(CRepLadderWnd::kPlaceButton1 + 6));

    // The other party's ladder, and a description cut to its field.
    Choose("Lefty");
    OpenScreen();
    // GetPlace holds the name as the ladder file has it, "RepCh6", whereas the name control shows
    // first and last name, as in "Dag Six".
    EXPECT_EQ(screen->GetPlace(6).name, "RepCh6");
    EXPECT_EQ(screen->GetPlace(6).description.size(), 5000u);
}

// Holds Start back while the game windows are missing, then lets it run once and checks all it
// leaves behind: two messages, the opponent's block, the process, and the world's funds, length
// and difficulty.
TEST_F(LadderTest, StartWaitsForTheGameWindowsThenSetsUpTheLadderGame)
{
    OpenLadderMode("Hero", 1);
    Store("Hero", "6");
    g.windowsCreated = false;
    OpenScreen();
    // After this event the Start button follows what the flow services answer: disabled with
    // "Loading" now, enabled with "Start" when the same event comes again below.
    screen->HandleEvent(screen, MWinMsg::Word(0x8042, 0), 0, 0);
    EXPECT_EQ(ScreenText(CRepLadderWnd::kStart), "Loading");
    EXPECT_TRUE(Disabled(screen, CRepLadderWnd::kStart));
    g.sent.clear();
    // Called directly because the button is disabled; Start has to check for the windows itself.
    screen->Start();
    EXPECT_TRUE(g.sent.empty()) << "a Start event while loading does nothing";
    EXPECT_TRUE(Shown(screen));

    g.windowsCreated = true;
    screen->HandleEvent(screen, MWinMsg::Word(0x8042, 0), 0, 0);
    EXPECT_EQ(ScreenText(CRepLadderWnd::kStart), "Start");
    EXPECT_FALSE(Disabled(screen, CRepLadderWnd::kStart));
    processes.Attach(SmartPtr<CProcess>(new FlowProcess()));
    made[0]->SetHomeState(1, GetWorld()->GetMapName().c_str());   // Hero's home on the ladder's map
    Click(screen->GetControl(CRepLadderWnd::kStart));
    // Exactly two messages, the player's own candidate first and the opponent second; the checks
    // below rely on that order.
    ASSERT_EQ(g.sent.size(), 2u);
    EXPECT_EQ(g.sent[0].identifier, GAMEMSG_CANDIDATE);
    EXPECT_EQ(g.sent[1].identifier, GAMEMSG_OPPONENT);
    const auto& own = std::get<CandidateInfoPayload>(g.sent[0].payload);
    const auto& opponent = std::get<CandidateInfoPayload>(g.sent[1].payload);
    EXPECT_EQ(own.firstText, "Pat");
    EXPECT_EQ(own.internalName, "Hero");
    // Make gave Hero, with id 0, home state 0 for "TestMap". The 1 shows that the home state was
    // looked up for the ladder's map.
    EXPECT_EQ(own.homeState, 1);
    EXPECT_EQ(opponent.firstText, Text("Common", "AIPlayer"));
    EXPECT_EQ(opponent.internalName, "DemCh6");
    EXPECT_EQ(ReadCandidateSetupBlock(GetWorld()->GetWorldSetup(), 1).candidateName, "DemCh6");
    EXPECT_FALSE(Shown(screen));
    ProcessList flowProcesses;
    processes.FindProcessesOfType(CStartGameWaitProcess::kProcessType, flowProcesses, false, 0);
    // The search is by type and would return the earlier process as well, so a single hit that
    // casts to CStartGameWaitProcess shows that the old one is gone and the new one is there.
    ASSERT_EQ(flowProcesses.size(), 1u) << "the earlier flow process killed, one start wait attached";
    EXPECT_NE(dynamic_cast<CStartGameWaitProcess*>(flowProcesses.front().Get()), nullptr);
    EXPECT_EQ(GetGame()->GetNetworkMode(), 1);
    EXPECT_EQ(g.hideMainCalls, 1);
    EXPECT_EQ(GetWorld()->GetSetupValue(WorldSetupLayout::kStartingFunds), 1u);
    EXPECT_EQ(GetWorld()->GetSetupValue(WorldSetupLayout::kCampaignLength), 1u);
    EXPECT_EQ(GetWorld()->GetDifficulty(), 2u) << "place 6";

    // Difficulty by place, place 1 first: it rises as the climb nears place 1, places 5 and 6
    // share 2, and the value 6 does not occur.
    const int expected[] = {7, 5, 4, 3, 2, 2};
    for (int place = 1; place <= 6; ++place) EXPECT_EQ(CRepLadderWnd::DifficultyForPlace(place), expected[place - 1]);
    Store("Hero", "1");
    OpenScreen();
    screen->Start();
    EXPECT_EQ(GetWorld()->GetDifficulty(), 7u) << "place 1";
}

// Covers both ways out: Back on the ladder screen returns to the set-up, and Back on the set-up
// leaves the ladder altogether.
TEST_F(LadderTest, BackReopensTheCandidateSetupInLadderMode)
{
    OpenLadderMode();
    OpenScreen();
    g.kinds.clear();
    Click(screen->GetControl(CRepLadderWnd::kBack));
    EXPECT_FALSE(Shown(screen));
    // Compares the whole list, so exactly one popup may be queued, of kind 2.
    EXPECT_EQ(g.kinds, std::vector<int32_t>{2});
    // The set-up's own Back leaves the ladder: the panel stores the name and hides.
    OpenLadderMode();
    panel->SetEntryText(CLadderSetupWnd::kManagerValue, "Zed", 99);
    setup->Back();
    EXPECT_FALSE(Shown(panel));
    EXPECT_EQ(std::string(prefs->ReadString("SetupOptions", "PlayerName", "")), "Zed");
}

// Checks the shipped content against the names the code uses: each control in both packs, the
// portrait for unknown opponents, the texts, and the candidates named in the ladder file.
TEST_F(LadderTest, EveryPackControlTextAndPictureTheLadderNamesIsShipped)
{
    OpenLadderMode();
    OpenScreen();
    for (const char* pack : {"LadderSetupWnd", "LadderWnd"})
        EXPECT_TRUE(std::filesystem::exists(contentDir() / "Screens" / (std::string(pack) + ".kvpack"))) << pack;
    // A control that the layout lacks comes back as nullptr, and the failure message then gives
    // its name.
    for (int i = 0; i < CLadderSetupWnd::kControlCount; ++i)
        EXPECT_NE(panel->GetControl(i), nullptr) << CLadderSetupWnd::kControlNames[i];
    for (int i = 0; i < CRepLadderWnd::kControlCount; ++i)
        EXPECT_NE(screen->GetControl(i), nullptr) << CRepLadderWnd::kControlNames[i];
    EXPECT_TRUE(std::filesystem::exists(contentDir() / "Gfx" / "Candidate_Images" / "UnknownPort.png"));
    // A manager of its own, so that a key absent from the shipped tables cannot be covered by the
    // tables or the made-up descriptions that the fixture loaded.
    StringTableManager shipped;
    for (const char* table : {"LadderSetupWnd.str", "RepLadderWnd.str", "CandidateSetupWnd.str", "Errors.str",
                              "GameSetupWnd.str", "SelectCandidateWnd.str", "Common.str", "CampaignModeDesc.str"})
        ASSERT_EQ(shipped.LoadFile((contentDir() / "Data" / "English" / table).string().c_str()), S_OK) << table;
    const std::pair<const char*, std::vector<const char*>> keys[] = {
        {"LadderSetupWnd", {"OpponentInfo", "RefreshBtn", "ManagerName", "CampaignComplete", "CampaignProgress"}},
        {"RepLadderWnd", {"RepCampaign", "VS", "Start", "Back"}},
        {"CandidateSetupWnd", {"ReadyBtn", "BackBtn", "EditBtn", "NewBtn", "SortByNameBtn", "SortByPartyBtn",
                               "DeleteBtn", "From"}},
        {"Errors", {"ResetCampaign", "AreYouSure", "DeleteError"}},
        {"GameSetupWnd", {"Loading"}},
        {"SelectCandidateWnd", {"Delete", "AreYouSure", "CantDeleteCore"}},
        {"Common", {"AIPlayer"}},
    };
    for (const auto& [table, names] : keys)
        for (const char* key : names) EXPECT_NE(shipped.GetString(table, key, true), nullptr) << table << "/" << key;
    // Every challenger of the shipped ladder is a shipped candidate with a description.
    PrefsFile shippedLadder((contentDir() / "Data" / "CampaignLadder.Ladder").string().c_str(), true);
    // Takes the place of the test's ladder file for the loop below. The object lives on the stack,
    // so the pointer is cleared again before the test ends.
    SetLadderSettingsFile(&shippedLadder);
    // The party is the player's, not the challenger's: 1 reads the "DemSlot" sections and 0 the
    // "RepSlot" ones, so both sides with their twelve names are covered.
    for (int32_t party : {0, 1})
        for (int32_t place = 1; place <= 6; ++place) {
            const std::string name = ladder::SlotName(party == 1 ? 1 : 0, place);
            SCOPED_TRACE(name);
            // Fatal, because with an empty name the two checks after it would look for a file
            // called just ".candidatexml" and for an empty key.
            ASSERT_FALSE(name.empty());
            EXPECT_TRUE(std::filesystem::exists(contentDir() / "Data" / "English" / (name + ".candidatexml")));
            EXPECT_NE(shipped.GetString("CampaignModeDesc", name.c_str(), true), nullptr);
        }
    SetLadderSettingsFile(nullptr);
}

}   // namespace
