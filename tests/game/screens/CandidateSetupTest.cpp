// The candidate set-up screen from its shipped packs and tables over a three-state world and a
// small candidate list: the six modes, the pages, Done per mode (the block bytes), the ready
// button's countdown, the candidate check, the statistics rows and the candidate list's rows,
// sorts and deletion.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/ui/CSceneViewWindow.h"
#include "engine/ui/ControlFactory.h"
#include "engine/foundation/CProcessManager.h"
#include "engine/foundation/FileIndex.h"
#include "engine/foundation/PrefsFile.h"
#include "engine/ui/CCustomListBox.h"
#include "engine/ui/CModelViewWindow.h"
#include "engine/ui/WindowLayoutLoader.h"
#include "game/campaign/CampaignPresenter.h"
#include "game/campaign/GameSetupData.h"
#include "game/campaign/PopupPayloads.h"
#include "game/campaign/classGame.h"
#include "game/campaign/classWorld.h"
#include "game/content/CCandidateFileList.h"
#include "game/content/CScenario.h"
#include "game/content/classCandidateFromFile.h"
#include "game/screens/CCandidateSetupWnd.h"
#include "game/screens/CCandidateStatsEntry.h"
#include "game/screens/CCandidateStatsWnd.h"
#include "game/screens/CMessageBox.h"
#include "game/screens/CSelectCandidateEntryWnd.h"
#include "game/screens/CSelectCandidateWnd.h"
#include "game/screens/CSelectIssueListEntry.h"
#include "game/screens/CandidateSetupLink.h"
#include "game/screens/CandidateSetupScreens.h"
#include "game/shell/AIExecuteFuncProcess.h"
#include "game/shell/CBXShell.h"
#include "game/shell/CStartGameWaitProcess.h"
#include "game/shell/GameFlowServices.h"
#include "game/shell/SteamPlatform.h"
#include "support/TempDir.h"
#include "tests/game/campaign/CampaignStandIns.h"
#include "tests/game/content/ContentStandIns.h"
#include "tests/game/screens/CandidateSetupSounds.h"
#include "tests/game/screens/FrontEndFixture.h"
#include "tests/game/shell/WindowStandIns.h"
#include "tests/support/TestPaths.h"

using namespace bxtest;

namespace {

// Drives one real candidate set-up screen over a small made-up world and reads back what it did.
// The fixture's SetUp builds world, candidate list and screen and installs hooks that write into
// this global record; a test then fills the side blocks, opens the screen in a mode, clicks, and
// compares the blocks, the rows and this record. The hooks capture nothing, so they share state
// with the tests only through g. SetUp replaces g with a fresh value before it installs them,
// which keeps one test's recordings out of the next.
struct Recorded {
    std::vector<std::pair<int32_t, int32_t>> kinds;   // (kind, option) queued through the presenter
    // Filled only when a queued payload is set-up data, so it can be shorter than kinds and the
    // two must not be matched by index.
    std::vector<int32_t> kindModes;                   // the set-up payloads' modes
    std::vector<std::string> printShop;
    std::vector<std::string> deleted;
    std::vector<int32_t> tips;
    std::vector<uint32_t> awards;
    bool localReady = false;
    bool timerRuns = false;
    // What the running mate timer hook hands out: progress is the elapsed share, 0 to 1, and the
    // duration is in milliseconds. Progress 0.25 of 20000 leaves 15 seconds.
    float progress = 0.0f, durationMs = 0.0f;
    std::vector<std::string> steamUnlocked;
    std::string userFolder;
    std::vector<std::vector<int32_t>> snapshots;   // social captures: left, top, right, bottom
} g;

}   // namespace

// The program's shell is not linked here; the screens' installation hands its deletion to the
// screen, which the tests replace with their own.
int CBXShell::DeleteUserFile(const char*) { return 0; }

namespace {

class RecordingPresenter : public ICampaignPresenter {
public:
    void AddTickerMessage(const std::string&) override {}
    void AddNewsItem(CNewsItem*) override {}
    // Forwards with option -1, so a recorded pair whose second number is -1 may have come through
    // this call or through an explicit -1.
    void QueuePopup(int32_t kind, CMessageData* payload) override { QueuePopupWithOption(kind, -1, payload); }
    void QueuePopupWithOption(int32_t kind, int32_t option, CMessageData* payload) override
    {
        g.kinds.push_back({kind, option});
        // The cast gives null for a missing payload and for one of another type, so both leave
        // kindModes as it was. Only the mode is copied; the recorder takes no reference to the
        // payload.
        if (auto* data = dynamic_cast<CCandidateSetupMessageData*>(payload)) g.kindModes.push_back(data->mode);
    }
};

class RecordingFlow : public IGameFlowServices {
public:
    void ShowTutorialTip(int32_t tip) override { g.tips.push_back(tip); }
};

// One row of the candidate table. An empty unlock means the candidate has no unlock condition; one
// that starts with 'B' is a placeholder that Make swaps for a real Steam achievement key; anything
// else is used as the tag itself.
struct Listed {
    const char* key;
    const char* first;
    const char* last;
    int32_t party;
    bool custom = false;
    const char* unlock = "";
};

// Stock candidates of both parties, a locked one, one behind a Steam achievement and a custom one.
const Listed kCandidates[] = {
    {"DesmondWhitlock", "Desmond", "Whitlock", 0},  {"GarrisonThale", "Garrison", "Thale", 1},
    {"AdaFinch", "Ada", "Finch", 0},                 {"BoRidge", "Bo", "Ridge", 1},
    {"LockedLou", "Lou", "Locke", 1, false, "LouTag"}, {"SteamSam", "Sam", "Steam", 0, false, "BXT_STEAM"},
    {"MyCustom", "My", "Custom", 0, true},
};

class CandidateSetupTest : public FrontEndFixture {
protected:
    void SetUp() override
    {
        // The base fixture must be up before the rest, since the tables, the packs and the screen
        // below are loaded on top of it.
        FrontEndFixture::SetUp();
        g = Recorded{};
        // The figure's view is the candidate editor's kind; a plain scene view stands in here.
        RegisterUserType("CandidateEditorViewWindow", [](MWin* parent, MemManager*, uint16_t id) -> MWin* {
            auto* view = new CSceneViewWindow(parent);
            view->SetId(id);
            view->Show();
            return view;
        });
        // The string tables and the packs have to be in place before LoadLayout at the end of this
        // method, which builds the screen from them.
        for (const char* table : {"CandidateSetupWnd.str", "SelectCandidateWnd.str", "CandidateStatsWnd.str",
                                  "CandidateDetailsWnd.str", "Common.str", "Errors.str", "GameSetupWnd.str",
                                  "MainWnd.str", "NewCandidateWnd.str"})
            LoadTable(table);
        for (const char* pack : {"SelectCandidateWnd", "SelectCandidateEntryWnd", "CandidateStatsWnd",
                                 "CandidateStatsEntry", "SelectIssueListEntry", "CandidateSetupWnd"}) {
            const std::string path = (contentDir() / "Screens" / (std::string(pack) + ".kvpack")).string();
            GetGlobalFileIndex().AddFile(GetGlobalFileIndex().MakeKey(path.c_str()).c_str(), path.c_str(), FILEINDEX_TAG_ALL, true);
        }
        GetGlobalFileIndex().findByFileName = true;   // as the shell's index finds "screens\\X.kvpack"
        // The layout cache outlives a single test, so it is emptied here and again in TearDown;
        // otherwise a layout loaded under another index could be served to this screen.
        ClearLayoutCache();
        contenttest::UseFolders(contentDir().string(), user.str());
        g.userFolder = user.str();
        prefs = std::make_unique<PrefsFile>((user.path() / "Prefs.ini").string().c_str(), false);
        // This name ends up as the own block's player name, which the Done and check tests compare
        // with "Pat".
        prefs->WriteString("SetupOptions", "PlayerName", "Pat");
        contenttest::SetPreferences(prefs.get());
        contenttest::UnlockableTags()["LouTag"] = 0;
        SetCampaignPresenter(&presenter);
        SetGameFlowServices(&flow);
        SetHandOverProcessManager(&processes);
        InstallLink();

        // World, scenario, map and game are built in this order because the later ones are put
        // into or made on top of the world; TearDown takes them apart from the other end.
        InitializeWorld();
        scenario = new CScenario;
        // The fixture keeps its own reference, so the pointer is still valid for the Release in
        // TearDown after the world has let go of the scenario.
        scenario->AddRef();
        scenario->SetPartyName(0, "Left");
        scenario->SetPartyName(1, "Right");
        // The tests look for this colour as 0xFF1A33E6: alpha first, then 0.1, 0.2 and 0.9 times
        // 255, rounded to 26, 51 and 230. Party 1 below has a red above 1 and a blue below 0, so
        // its colour is out of the usual range.
        scenario->SetPartyColor(0, MapColor{0.1f, 0.2f, 0.9f, 1.0f});
        scenario->SetPartyColor(1, MapColor{1.5f, 0.2f, -0.5f, 1.0f});
        GetWorld()->SetScenario(scenario);
        map = new TestStateMap();
        // Three states give the valid home state indexes 0 to 2. Make relies on this count when it
        // spreads the candidates with id % 3, and the check test uses it as its upper bound.
        for (const char* state : {"Ohio", "Iowa", "Utah"}) map->AddState(new TestState(state, 100, 50, 50, 0, 3));
        map->AddIssue(new TestIssue("TAXES", false, 5, 0))->SetDisplay("Taxes");
        map->AddTrait(new TestIssue("CHARISMA", true, 5, 0))->SetDisplay("Charisma");
        GetWorld()->SetStateMap(map);
        CreateGame();

        CCandidateFileList* list = CCandidateFileList::Create();
        int32_t id = 0;
        // Ids follow the table order: DesmondWhitlock is 0, GarrisonThale 1, AdaFinch 2, BoRidge
        // 3. The expected home states and the fallback choices in the tests depend on it, so
        // moving a row in the table changes results.
        for (const Listed& entry : kCandidates) list->Register(Make(entry, id++));
        setup = new CCandidateSetupWnd(root_);
        UsePack(setup, "CandidateSetupWnd");
        setup->LoadLayout();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs against a
        // half-loaded screen; TearDown still runs.
        ASSERT_TRUE(setup->IsReady());
    }
    void TearDown() override
    {
        // The windows go first, while the candidates, the world and the hooks they may still use
        // exist.
        FrontEndFixture::TearDown();   // the screen goes with the window tree
        // Gives back the reference Make took for each candidate. The list drops its own
        // separately, so the test that swaps in an empty list, or one that deletes a candidate,
        // still leaves valid pointers here.
        for (classCandidateFromFile* c : made) c->Release();
        CCandidateFileList::Destroy();
        DestroyGame();
        GetWorld()->SetStateMap(nullptr);
        GetWorld()->SetScenario(nullptr);
        DeleteWorld();
        scenario->Release();
        // Puts back an empty link, which also removes the online game hook that the Done test adds
        // on top of InstallLink.
        GetCandidateSetupLink() = CandidateSetupLink{};
        SetHandOverProcessManager(nullptr);
        SetGameFlowServices(nullptr);
        SetCampaignPresenter(nullptr);
        contenttest::SetPreferences(nullptr);
        // The tags, the file index and the layout cache are shared by the whole test program, so
        // whatever SetUp put in them has to be taken out again for the next test.
        contenttest::UnlockableTags().clear();
        GetGlobalFileIndex().Clear();
        GetGlobalFileIndex().findByFileName = false;
        ClearLayoutCache();
    }
    static void InstallLink()
    {
        CandidateSetupLink& link = GetCandidateSetupLink();
        link.achievementUnlocked = [](const char* key) {
            // Compares by content, not by pointer. The list starts empty, so no achievement is
            // unlocked until a test adds its key.
            for (const std::string& k : g.steamUnlocked)
                if (k == key) return true;
            return false;
        };
        link.printShopSetCandidate = [](classCandidateFromFile* c) { g.printShop.push_back(c->GetKey()); };
        link.snapshot = [](MWin* view, int32_t left, int32_t top, int32_t right, int32_t bottom) {
            if (dynamic_cast<CModelViewWindow*>(view)) g.snapshots.push_back({left, top, right, bottom});
        };
        link.localPlayerReady = [] { return g.localReady; };
        // Both outputs are written even when the timer is not running; the return value alone
        // tells the screen whether they count.
        link.runningMateTimer = [](float* progress, float* duration) {
            *progress = g.progress;
            *duration = g.durationMs;
            return g.timerRuns;
        };
        link.awardAchievement = [](uint32_t n) { g.awards.push_back(n); };
        // The shell's rule, as the tests need it: a file inside the user folder only.
        link.deleteUserFile = [](const char* path) {
            const std::string p(path);
            // A plain text test: the path must begin with the user folder and a slash, and ".."
            // may not occur anywhere in it. The slash keeps a sibling such as "user2/x" from
            // matching the folder "user". Nothing is resolved on disk, so a name like "a..b" is
            // refused too.
            if (p.rfind(g.userFolder + "/", 0) != 0 || p.find("..") != std::string::npos) return 0;
            // Recorded before the removal, so g.deleted lists the accepted requests, including one
            // whose file turns out not to exist and which therefore returns 0.
            g.deleted.push_back(p);
            return std::filesystem::remove(p) ? 1 : 0;
        };
    }
    // Builds one list entry and keeps a reference to it in made until TearDown. The caller gets a
    // borrowed pointer and must not release it.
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
        c->SetStamina(7);
        c->SetFundRaisingAbility(4);
        c->SetMoneyRating(6);
        // Wraps the id over the three states: AdaFinch with id 2 lives in state 2, BoRidge with id
        // 3 in state 0. The Done test reads that 2 back from the block.
        c->SetHomeState(id % 3, "TestMap");
        // Only the first letter decides: "BXT_STEAM" is replaced by the real key, "LouTag" is
        // stored as it is. A new plain tag that starts with 'B' would be taken for the Steam one.
        if (entry.unlock[0]) c->SetAttribute("UnlockedBy", entry.unlock[0] == 'B' ? SteamKey() : entry.unlock);
        made.push_back(c);
        return c;
    }
    static const char* SteamKey() { return SteamPlatform::GetAchievementKey(1); }
    // Returns a decoded copy of one side's bytes, 0 for the own side and 1 for the opponent.
    // Changing the copy does nothing to the world until it is written back.
    CandidateSetupBlock Block(int side) { return ReadCandidateSetupBlock(GetWorld()->GetWorldSetup(), side); }
    // Reads, changes and writes back, so fields not named here, such as the player name and the
    // home state, keep what earlier steps left. Leaving out the mate clears its name. The party is
    // stored as given, even when it is not the candidate's own.
    void SetBlock(int side, const char* candidate, int32_t party, const char* mate = "")
    {
        CandidateSetupBlock b = Block(side);
        b.candidateName = candidate;
        b.party = party;
        b.runningMateName = mate;
        WriteCandidateSetupBlock(GetWorld()->GetWorldSetup(), side, b);
    }
    // As the popup table opens it.
    void Open(int32_t mode)
    {
        setup->SetMode(mode);
        // A screen that is already up would not run its opening steps on another Show, so they are
        // rerun explicitly; this lets a test open several modes in a row. The ASSERT below leaves
        // only this helper, and the calling test goes on.
        if (!Shown(setup)) setup->Show(); else setup->RerunOnShow();
        ASSERT_TRUE(Shown(setup));
    }
    // An empty result has two meanings: no current candidate at all, or a new one that has no key
    // yet. Tests that need to tell them apart ask the screen for the pointer.
    std::string Current() { return setup->GetCurrentCandidate() ? setup->GetCurrentCandidate()->GetKey() : ""; }
    // The "?" stands for a missing control, which keeps it distinct from a control whose text is
    // empty.
    std::string ControlText(classEditFieldWin* w, int i) { return w->GetControl(i) ? w->GetControl(i)->GetText() : "?"; }
    CSelectCandidateWnd* List() { return setup->GetSelectList(); }
    // Keys of the rows on offer, in list order, built anew on every call.
    std::vector<std::string> RowKeys()
    {
        std::vector<std::string> keys;
        // An empty filtered list is ambiguous. Without a filter it means nothing was filtered, so
        // all entries are taken; with a filter set it means that no row passed, and the result
        // stays empty.
        for (CCustomListBoxEntry* e : List()->GetList()->GetFilteredEntries().empty() && !List()->GetList()->GetFilter()
                                          ? std::vector<CCustomListBoxEntry*>(List()->GetList()->GetEntries().begin(),
                                                                              List()->GetList()->GetEntries().end())
                                          : List()->GetList()->GetFilteredEntries()) {
            auto* row = dynamic_cast<CSelectCandidateEntryWnd*>(e);
            // A row of another type or without a candidate shows up as "-", so it still counts in
            // the order and makes a comparison fail visibly.
            keys.push_back(row && row->GetCandidate() ? row->GetCandidate()->GetKey() : "-");
        }
        return keys;
    }
    // Searches all entries rather than the filtered ones, so null means the list holds no row for
    // that key, not that a filter hides it. The pointer is borrowed; the tests look rows up again
    // after the list has changed.
    CSelectCandidateEntryWnd* Row(const char* key)
    {
        for (CCustomListBoxEntry* e : List()->GetList()->GetEntries()) {
            auto* row = dynamic_cast<CSelectCandidateEntryWnd*>(e);
            if (row && row->GetCandidate() && row->GetCandidate()->GetKey() == key) return row;
        }
        return nullptr;
    }

    // Declared before prefs, so it is destroyed after it: members go in reverse order, and the
    // preferences file is closed down while its folder still exists.
    TempDir user;
    std::unique_ptr<PrefsFile> prefs;
    RecordingPresenter presenter;
    RecordingFlow flow;
    CProcessManager processes;
    CScenario* scenario = nullptr;
    TestStateMap* map = nullptr;
    // Holds one reference per candidate for the whole test, independent of what the list does with
    // its own.
    std::vector<classCandidateFromFile*> made;
    CCandidateSetupWnd* setup = nullptr;
};

// Runs the modes one after another on the same window, so a case also shows that the state of the
// one before was undone: mode 2 after mode 1 must bring the swapped sheets back to their own side.
TEST_F(CandidateSetupTest, EachModeSetsTitleReadyTextBackPartiesCurrentCandidateSheetsAndPanel)
{
    SetBlock(0, "AdaFinch", 0, "DesmondWhitlock");
    SetBlock(1, "BoRidge", 1, "GarrisonThale");
    struct Case {
        int32_t mode;
        const char* title;
        const char* ready;
        bool backDisabled;
        int32_t party;        // the list's party filter
        const char* current;  // the screen's current candidate
        bool swapped;
        bool panel1, panel2;
    };
    const Case cases[] = {
        {0, "Choose Your Candidate", "Ready", false, 3, "AdaFinch", false, true, false},
        {1, "Choose Your Opponent", "Start", false, 1, "BoRidge", true, false, true},
        // Running mates: the list starts at its first row (the mate is chosen afresh).
        {2, "Choose a Running Mate", "Ready", true, 0, "MyCustom", false, true, false},
        {3, "Choose a Running Mate", "Ready", true, 1, "GarrisonThale", true, false, false},
        {4, "Choose Your Candidate", "Ready", false, 3, "AdaFinch", false, true, false},
        {5, "Choose Your Candidate", "Ready", false, 3, "AdaFinch", false, true, false},
    };
    MWin* leftSheet = setup->GetControl(CCandidateSetupWnd::kLeftSheet);
    // Taken before the first Open, while the sheets stand unswapped; later positions are compared
    // with it.
    const int16_t ownX = leftSheet->GetX();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        Open(c.mode);
        EXPECT_EQ(ControlText(setup, CCandidateSetupWnd::kScreenTitle), c.title);
        EXPECT_EQ(ControlText(setup, CCandidateSetupWnd::kReady), c.ready);
        EXPECT_EQ(setup->GetControl(CCandidateSetupWnd::kBack)->IsDisabled() != 0, c.backDisabled);
        EXPECT_EQ(List()->GetPartyFilter(), c.party);
        EXPECT_EQ(Current(), c.current);
        EXPECT_EQ(setup->SheetsSwapped(), c.swapped);
        EXPECT_EQ(leftSheet->GetX() != ownX, c.swapped) << "the candidate list stands on its player's side";
        EXPECT_EQ(Shown(setup->GetControl(CCandidateSetupWnd::kSocialButton)), c.panel1);
        EXPECT_EQ(Shown(setup->GetControl(CCandidateSetupWnd::kSocialButton2)), c.panel2);
        EXPECT_EQ(setup->GetPage(), CCandidateSetupWnd::kSelectPage);
        EXPECT_TRUE(Shown(List()));
        EXPECT_TRUE(Shown(setup->GetStatsList()));
        for (const std::string& key : RowKeys()) {
            classCandidateFromFile* entry = CCandidateFileList::Get()->FindCandidate(key.c_str());
            ASSERT_NE(entry, nullptr);
            // Filters 0 to 2 name a single party. The value 3 in the table lets both parties
            // through, so there is nothing to compare in that case.
            if (c.party <= 2) {
                EXPECT_EQ(entry->GetPoliticalParty(), c.party) << key;
            }
            // FindCandidate hands out a reference, so each lookup is paired with a Release.
            entry->Release();
        }
    }
    // Mode 1 with an opponent of the own party: a new candidate, then the list's first row.
    SetBlock(1, "DesmondWhitlock", 0);
    Open(1);
    EXPECT_EQ(Current(), "BoRidge") << "the list offers only the other party and reports its first row";
}

// Walks the screen through the new and edit pages and out again by three routes: Ready, Back and
// the select tab. From a page, Ready and Back lead to the select page; they finish or close the
// screen only from there.
TEST_F(CandidateSetupTest, PagesMoveOnTheListsNotificationsAndBackByReadyBackAndTheSelectTab)
{
    SetBlock(0, "MyCustom", 0);
    Open(0);
    EXPECT_EQ(Current(), "MyCustom");
    Click(List()->GetControl(CSelectCandidateWnd::kNew));
    EXPECT_EQ(setup->GetPage(), CCandidateSetupWnd::kNewPage);
    EXPECT_EQ(Current(), "") << "a new candidate has no name in the list";
    EXPECT_TRUE(setup->GetCurrentCandidate()->IsCustom());
    EXPECT_EQ(setup->GetCurrentCandidate()->GetFullName(), "New Candidate");
    EXPECT_FALSE(Shown(List()));
    Click(setup->GetControl(CCandidateSetupWnd::kReady));
    EXPECT_EQ(setup->GetPage(), CCandidateSetupWnd::kSelectPage);
    // Compares the whole list, so exactly one award, number 4, may have been asked for up to this
    // point.
    EXPECT_EQ(g.awards, std::vector<uint32_t>{4});

    ASSERT_NE(Row("MyCustom"), nullptr);
    // Creating a candidate left another one current, so the custom row is chosen again before Edit
    // is pressed.
    List()->GetList()->SelectEntry(Row("MyCustom"), 1);
    EXPECT_EQ(Current(), "MyCustom");
    Click(List()->GetControl(CSelectCandidateWnd::kEdit));
    EXPECT_EQ(setup->GetPage(), CCandidateSetupWnd::kEditPage);
    EXPECT_TRUE(Shown(setup->GetControl(CCandidateSetupWnd::kEditTab)));
    Click(setup->GetControl(CCandidateSetupWnd::kBack));
    EXPECT_EQ(setup->GetPage(), CCandidateSetupWnd::kSelectPage);
    EXPECT_TRUE(Shown(setup)) << "Back from a page leaves the editor, not the screen";
    EXPECT_FALSE(Shown(setup->GetControl(CCandidateSetupWnd::kEditTab)));

    Click(List()->GetControl(CSelectCandidateWnd::kEdit));
    ASSERT_EQ(setup->GetPage(), CCandidateSetupWnd::kEditPage);
    Click(setup->GetControl(CCandidateSetupWnd::kSelectTab));
    EXPECT_EQ(setup->GetPage(), CCandidateSetupWnd::kSelectPage);
    EXPECT_TRUE(Shown(List()));
}

// Each sound manager holds a single named sound, so a count or a playing flag identifies that very
// sound. The inner blocks matter: a manager must be gone before the next is made, or the older one
// would take the plays.
TEST_F(CandidateSetupTest, TheListsNotificationsAndBackPlayTheirSounds)
{
    SetBlock(0, "MyCustom", 0);
    Open(0);
    {
        SoundsHeard created({"Sfx/CreateYourCandidate.wav"});
        ASSERT_TRUE(created.IsTheGames());
        Click(List()->GetControl(CSelectCandidateWnd::kNew));   // 1541
        EXPECT_EQ(created.Effects(), 1u);
        Click(setup->GetControl(CCandidateSetupWnd::kBack));
        ASSERT_EQ(setup->GetPage(), CCandidateSetupWnd::kSelectPage);
        List()->GetList()->SelectEntry(Row("MyCustom"), 1);
        // Back and the row selection may have played something in between, so Edit is measured
        // against the count just before the click and not against a fixed number.
        const size_t before = created.Effects();
        Click(List()->GetControl(CSelectCandidateWnd::kEdit));   // 1542
        EXPECT_EQ(created.Effects(), before + 1);
        Click(setup->GetControl(CCandidateSetupWnd::kSelectTab));
    }
    {
        SoundsHeard title({"Music/Title_Temp.mp3"});
        // Shows that the manager starts silent, so the music heard below was started by the row
        // selection.
        ASSERT_FALSE(title.MusicPlaying());
        List()->GetList()->SelectEntry(Row("AdaFinch"), 1);   // 1543
        ASSERT_EQ(Current(), "AdaFinch");
        EXPECT_TRUE(title.MusicPlaying());
    }
    // A new manager is needed because the one in the block above was already playing its music,
    // which would hide whether Back starts it.
    SoundsHeard title({"Music/Title_Temp.mp3"});
    Click(setup->GetControl(CCandidateSetupWnd::kBack));
    EXPECT_FALSE(Shown(setup));
    EXPECT_TRUE(title.MusicPlaying()) << "Back to the world setup";
}

TEST_F(CandidateSetupTest, ThePopupKindsOpenTheScreenInTheirModes)
{
    SetBlock(0, "AdaFinch", 0);
    SetBlock(1, "BoRidge", 1);
    InstallCandidateSetupScreens(root_, &popups);
    struct Case {
        int32_t kind;
        int32_t payloadMode;   // -1: no payload
        int32_t mode;
    };
    for (const Case& c : {Case{2, -1, 4}, Case{11, 1, 1}, Case{11, 3, 3}, Case{11, -1, 0}, Case{14, -1, 5}}) {
        // Folds the case into one number for the failure text: kind 11 with payload mode 3 reads
        // 113, kind 2 without a payload reads 19.
        SCOPED_TRACE(c.kind * 10 + c.payloadMode);
        ASSERT_EQ(popups.GetKindWindow(c.kind), setup);
        // Mode 2 is the result of no case in the table, so a request that leaves the mode
        // untouched cannot pass.
        setup->SetMode(2);
        PopupRequest request = PopupRequest::InitWithKind(c.kind);
        if (c.payloadMode >= 0) {
            auto* data = new CCandidateSetupMessageData(c.payloadMode, nullptr);
            data->AddRef();
            request.SetData(data);
            // The local reference spans the handover; after this Release the payload lives on
            // through the request.
            data->Release();
        }
        // As the popup table runs a request of the kind before it shows the window.
        EXPECT_EQ(PrepareCandidateSetupRequest(request, *setup), 1);
        EXPECT_EQ(setup->GetMode(), c.mode);
    }
    // The social buttons capture the figure's view over their rectangles.
    Open(0);
    Click(setup->GetControl(CCandidateSetupWnd::kSocialButton));
    Open(1);
    Click(setup->GetControl(CCandidateSetupWnd::kSocialButton2));
    // Rectangles are left, top, right, bottom in click order. The first button belongs to mode 0
    // and captures from x 150 to 1024, the second to mode 1 and captures from x 0 to 600; both are
    // 468 high.
    EXPECT_EQ(g.snapshots, (std::vector<std::vector<int32_t>>{{150, 0, 1024, 468}, {0, 0, 600, 468}}));
    RemoveCandidateSetupScreens();
    for (int32_t kind : {2, 11, 14}) EXPECT_EQ(popups.GetKindWindow(kind), nullptr) << kind;
}

// Presses Ready in one situation after another on the same world, so later steps build on the
// blocks written earlier: the running mate step expects AdaFinch still in the own block from the
// first one.
TEST_F(CandidateSetupTest, DoneWritesTheBlockAndMovesOnPerMode)
{
    SetBlock(0, "AdaFinch", 0);
    SetBlock(1, "BoRidge", 1);
    Open(0);
    Click(setup->GetControl(CCandidateSetupWnd::kReady));
    // Reads the raw bytes at fixed offsets instead of going through Block, so a reader and writer
    // that moved a field together would still be noticed.
    const uint8_t* own = GetWorld()->GetWorldSetup() + WorldSetupLayout::kCandidateBlock[0];
    EXPECT_STREQ(reinterpret_cast<const char*>(own), "Pat");
    EXPECT_STREQ(reinterpret_cast<const char*>(own + 360), "AdaFinch");
    EXPECT_STREQ(reinterpret_cast<const char*>(own + 460), "");
    EXPECT_STREQ(reinterpret_cast<const char*>(own + 560), "Left");
    int32_t home = 0, mateHome = 0, party = -1;
    // Copied out with memcpy because the block is a plain byte array; reading it through an
    // int32_t pointer would break the aliasing rules and could be misaligned.
    std::memcpy(&home, own + 660, 4);
    std::memcpy(&mateHome, own + 664, 4);
    std::memcpy(&party, own + 672, 4);
    // AdaFinch has id 2, and 2 % 3 gives state 2. The mate's state is -1 because no mate was
    // chosen.
    EXPECT_EQ(home, 2);
    EXPECT_EQ(mateHome, -1);
    EXPECT_EQ(party, 0);
    EXPECT_FALSE(Shown(setup));
    ASSERT_FALSE(g.kindModes.empty());
    EXPECT_EQ(g.kindModes.back(), 1) << "single player: the opponent's choice next";

    Open(1);
    EXPECT_EQ(ControlText(setup, CCandidateSetupWnd::kReady), "Start");
    Click(setup->GetControl(CCandidateSetupWnd::kReady));
    const CandidateSetupBlock opponent = Block(1);
    EXPECT_EQ(opponent.candidateName, "BoRidge");
    EXPECT_EQ(opponent.playerName, "Computer");
    ProcessList started;
    // The fixture handed this process manager to the screen in SetUp, so a start triggered by the
    // button appears here. The process is only looked up, not run.
    processes.FindProcessesOfType(CStartGameWaitProcess::kProcessType, started, false, 0);
    EXPECT_EQ(started.size(), 1u) << "Start waits for the game windows";

    // Running mate: the own block with the mate, back to the map, the tip when asked for.
    prefs->WriteString("GameOptions", "ShowRunningMateTutorial", "1");
    Open(2);
    List()->GetList()->SelectEntry(Row("DesmondWhitlock"), 1);
    ASSERT_EQ(Current(), "DesmondWhitlock");
    Click(setup->GetControl(CCandidateSetupWnd::kReady));
    EXPECT_EQ(Block(0).candidateName, "AdaFinch");
    EXPECT_EQ(Block(0).runningMateName, "DesmondWhitlock");
    // DesmondWhitlock has id 0, so his home state is 0, which differs from the -1 that stands for
    // no mate.
    EXPECT_EQ(Block(0).runningMateState, 0);
    EXPECT_EQ(g.tips, std::vector<int32_t>{11});

    // Print shop: the shop takes the candidate and opens (kind 15).
    g.kinds.clear();
    Open(5);
    Click(setup->GetControl(CCandidateSetupWnd::kReady));
    EXPECT_EQ(g.printShop, std::vector<std::string>{"AdaFinch"});
    ASSERT_FALSE(g.kinds.empty());
    EXPECT_EQ(g.kinds.back().first, 15);

    // Hosting online without a game: the login window with option 3.
    GetGame()->SetNetworkMode(3);
    g.kinds.clear();
    Open(0);
    Click(setup->GetControl(CCandidateSetupWnd::kReady));
    ASSERT_FALSE(g.kinds.empty());
    // Kind 5 is paired with the network mode as its option. With a room, the loop further down
    // expects kind 6, again with the network mode as the option.
    EXPECT_EQ(g.kinds.back(), std::make_pair(5, 3));

    // With a game room: hosting in an online game and a network game open the room (kind 6).
    windowstandins::g_windows.room.exists = true;
    GetCandidateSetupLink().bridgeInOnlineGame = [] { return true; };
    for (int32_t network : {3, 2}) {
        SCOPED_TRACE(network);
        GetGame()->SetNetworkMode(network);
        g.kinds.clear();
        Open(0);
        Click(setup->GetControl(CCandidateSetupWnd::kReady));
        ASSERT_FALSE(g.kinds.empty());
        EXPECT_EQ(g.kinds.back(), std::make_pair(6, network));
    }
    windowstandins::Reset();
}

TEST_F(CandidateSetupTest, WithoutACandidateDoneDoesNothing)
{
    // Swaps the filled list for an empty one. The old candidates stay alive through the fixture's
    // references, and TearDown destroys the new list.
    CCandidateFileList::Destroy();
    CCandidateFileList::Create();
    Open(0);
    EXPECT_EQ(setup->GetCurrentCandidate(), nullptr);
    // A copy of the set-up bytes, so the comparison after Done catches a write to either side's
    // block and not just to the own one.
    const std::vector<uint8_t> before(GetWorld()->GetWorldSetup(), GetWorld()->GetWorldSetup() + 2024);
    setup->Done();
    EXPECT_EQ(std::vector<uint8_t>(GetWorld()->GetWorldSetup(), GetWorld()->GetWorldSetup() + 2024), before);
}

// Calls UpdateReadyButton by hand with chosen hook answers, so the countdown is tested without
// real time passing.
TEST_F(CandidateSetupTest, TheReadyButtonWaitsCountsDownAndPressesItselfBelowOneSecond)
{
    SetBlock(0, "AdaFinch", 0);
    GetGame()->SetMultiplayer(1, 1);
    Open(2);
    List()->GetList()->SelectEntry(Row("DesmondWhitlock"), 1);
    // The local player is ready and no timer runs, so the button shows the waiting text instead of
    // a number.
    g.localReady = true;
    setup->UpdateReadyButton();
    EXPECT_EQ(ControlText(setup, CCandidateSetupWnd::kReady), "Waiting");
    g.localReady = false;
    g.timerRuns = true;
    // A quarter of 20000 ms is gone, 15000 ms remain, and the button shows whole seconds: "15".
    g.progress = 0.25f;
    g.durationMs = 20000.0f;
    setup->UpdateReadyButton();
    EXPECT_EQ(ControlText(setup, CCandidateSetupWnd::kReady), "15");
    EXPECT_TRUE(Shown(setup));
    g.progress = 0.96f;   // 0.8 s left
    setup->UpdateReadyButton();
    // The 800 ms left are cut down to 0, not rounded up to 1. Being under one second also makes
    // the screen finish by itself in the same call.
    EXPECT_EQ(ControlText(setup, CCandidateSetupWnd::kReady), "0");
    EXPECT_FALSE(Shown(setup)) << "Done ran by itself";
    EXPECT_EQ(Block(0).runningMateName, "DesmondWhitlock");
    g.timerRuns = false;
    Open(0);
    setup->UpdateReadyButton();
    EXPECT_EQ(ControlText(setup, CCandidateSetupWnd::kReady), "Ready");
}

// Each row gives the stored names and preferences and the pair the check must settle on. With
// "Nobody" stored, the preferences decide. With nothing usable, DesmondWhitlock (id 0) is taken
// and GarrisonThale, the first candidate of party 1, faces him. Where both sides clash, the own
// candidate stays and the opponent is replaced.
TEST_F(CandidateSetupTest, TheCheckSettlesBothBlocks)
{
    struct Case {
        const char* name;
        bool multiplayer;
        const char* ownName;
        int32_t ownParty;
        const char* opponentName;
        const char* preferenceOwn;
        const char* preferenceOpponent;
        const char* expectOwn;
        const char* expectOpponent;
    };
    const Case cases[] = {
        {"named", false, "AdaFinch", 0, "BoRidge", "", "", "AdaFinch", "BoRidge"},
        {"preferences", false, "Nobody", 0, "Nobody", "GarrisonThale", "AdaFinch", "GarrisonThale", "AdaFinch"},
        {"list key 0", false, "", 0, "", "", "", "DesmondWhitlock", "GarrisonThale"},
        {"multiplayer party 1", true, "Nobody", 1, "", "", "", "GarrisonThale", "DesmondWhitlock"},
        {"multiplayer party 0", true, "Nobody", 0, "", "", "", "DesmondWhitlock", "GarrisonThale"},
        {"opponent of the own party", false, "AdaFinch", 0, "DesmondWhitlock", "", "", "AdaFinch", "GarrisonThale"},
        {"opponent is the own", false, "BoRidge", 1, "BoRidge", "", "", "BoRidge", "DesmondWhitlock"},
        {"locked never chosen", false, "LockedLou", 1, "LockedLou", "", "", "DesmondWhitlock", "GarrisonThale"},
        {"party beyond 0-2", true, "Nobody", 7, "", "", "", "DesmondWhitlock", "GarrisonThale"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GetGame()->SetMultiplayer(c.multiplayer ? 1 : 0, 1);
        // Written for each case, also when empty, so a preference from the case before cannot
        // decide this one.
        prefs->WriteString("SetupOptions", "CandidateName", c.preferenceOwn);
        prefs->WriteString("SetupOptions", "OpponentName", c.preferenceOpponent);
        SetBlock(0, c.ownName, c.ownParty);
        // Party 0 is stored whatever the opponent's real party is. In the "named" case BoRidge
        // belongs to party 1, so the parties can differ at the end only if the check writes the
        // candidate's own party into the block.
        SetBlock(1, c.opponentName, 0);
        setup->CheckForValidCandidates();
        EXPECT_EQ(Block(0).candidateName, c.expectOwn);
        EXPECT_EQ(Block(1).candidateName, c.expectOpponent);
        EXPECT_EQ(Block(0).playerName, "Pat");
        EXPECT_EQ(Block(0).setupValue, 0);
        EXPECT_GE(Block(0).homeState, 0);
        EXPECT_LT(Block(0).homeState, 3);
        EXPECT_EQ(Block(0).runningMateState, -1);
        EXPECT_NE(Block(0).party, Block(1).party);
    }
}

// The case order matters: the untouched file must be accepted first, because an edit stays in the
// file for the cases after it.
TEST_F(CandidateSetupTest, ACustomCandidateWhoseFileChangedIsReplacedOnline)
{
    // The custom candidate's file, sealed with its checksum, then edited by hand.
    classCandidateFromFile* custom = CCandidateFileList::Get()->FindCandidate("MyCustom");
    ASSERT_NE(custom, nullptr);
    const std::string path = (user.path() / "MyCustom.candidatexml").string();
    ASSERT_GE(custom->SaveToFile(path.c_str()), 0);
    // Ties the list entry to the sealed file, so the check has a file to compare against.
    custom->SetSourceFile(path.c_str());
    custom->Release();
    auto boxes = [this]() {
        CMessageBox* box = FindMessageBox();
        return box ? box : nullptr;
    };
    (void)boxes;
    struct Case {
        int32_t network;
        int side;
        bool edited;
        const char* expect;
    };
    for (const Case& c : {Case{3, 0, false, "MyCustom"}, Case{3, 0, true, "DesmondWhitlock"}, Case{2, 1, true, "DesmondWhitlock"}}) {
        // Gives 30, 31 and 21 for the three cases in the failure text.
        SCOPED_TRACE(c.network * 10 + c.edited);
        if (c.edited) {
            // The stream is a temporary, so the file is flushed and closed at the end of this
            // statement, before the check reads it.
            std::ofstream(path, std::ios::app) << "<!-- edited -->\n<Extra>1</Extra>\n";
        }
        GetGame()->SetNetworkMode(c.network);
        // The custom candidate goes on the side under test and BoRidge of party 1 on the other, so
        // the replacement comes from party 0 in both edited cases: DesmondWhitlock.
        SetBlock(0, c.side == 0 ? "MyCustom" : "BoRidge", c.side == 0 ? 0 : 1);
        SetBlock(1, c.side == 1 ? "MyCustom" : "BoRidge", 0);
        setup->CheckForValidCandidates();
        EXPECT_EQ(Block(c.side).candidateName, c.expect);
    }
}

TEST_F(CandidateSetupTest, GetCandidateDataRefusesAnEmptyNameAndIncumbencyMinusOne)
{
    SetBlock(0, "AdaFinch", 0, "DesmondWhitlock");
    SetBlock(1, "", 1);
    // Filled with 0xEE so that bytes the call leaves alone cannot pass for an empty string or a
    // zero.
    std::vector<uint8_t> out(CCandidateSetupWnd::kBlockSize, 0xEE);
    // The flag picks the side: true copies the own block, false the opponent's.
    EXPECT_TRUE(setup->GetCandidateData(out.data(), true));
    EXPECT_STREQ(reinterpret_cast<const char*>(out.data() + 360), "AdaFinch");
    EXPECT_FALSE(setup->GetCandidateData(out.data(), false));
    CandidateSetupBlock b = Block(1);
    b.candidateName = "BoRidge";
    // The name is valid now, so the refusal below can only come from the -1.
    b.setupValue = -1;
    WriteCandidateSetupBlock(GetWorld()->GetWorldSetup(), 1, b);
    EXPECT_FALSE(setup->GetCandidateData(out.data(), false));

    setup->ClearRunningMates();
    EXPECT_EQ(Block(0).runningMateName, "");
    EXPECT_EQ(Block(0).runningMateState, -1);
    EXPECT_EQ(Block(1).runningMateState, -1);
}

TEST_F(CandidateSetupTest, TheStatisticsShowCoreTraitAndIssueRowsByView)
{
    classCandidateFromFile* ada = CCandidateFileList::Get()->FindCandidate("AdaFinch");
    // The four stances take different paths: a trait of the map, an issue of the map, a value too
    // close to zero to get a row, and a key the map does not know.
    ada->SetIssueStance("CHARISMA", CIssueStanceMap::MakeRecord(3.0f));
    ada->SetIssueStance("TAXES", CIssueStanceMap::MakeRecord(-7.9f));
    ada->SetIssueStance("TINY", CIssueStanceMap::MakeRecord(0.00005f));
    ada->SetIssueStance("NOSUCH", CIssueStanceMap::MakeRecord(2.0f));
    // No state has index -1, so the screen has to put in a valid one when it opens.
    ada->SetHomeState(-1, "TestMap");
    ada->Release();
    SetBlock(0, "AdaFinch", 0);
    Open(0);
    CCandidateStatsWnd* stats = setup->GetStatsList();
    EXPECT_EQ(ControlText(stats, CCandidateStatsWnd::kName), "Ada Finch");
    EXPECT_NE(ControlText(stats, CCandidateStatsWnd::kState), "Unknown") << "an invalid home state is replaced";
    EXPECT_EQ(stats->GetControl(CCandidateStatsWnd::kNameBack)->GetColor(), 0xFF1A33E6u);

    // Turns each visible row into "key=value" and marks issue rows, which are a kind of statistics
    // row, with "/issue". One comparison then covers order, values and row type.
    auto rows = [&]() {
        std::vector<std::string> out;
        for (CCustomListBoxEntry* e : stats->GetList()->GetFilteredEntries()) {
            auto* row = dynamic_cast<CCandidateStatsEntry*>(e);
            out.push_back(row->GetKeyText() + "=" + std::to_string(row->GetValue()) +
                          (dynamic_cast<CSelectIssueListEntry*>(row) ? "/issue" : ""));
        }
        return out;
    };
    EXPECT_EQ(rows(), (std::vector<std::string>{"Stamina=7", "Money=6", "FundRaising=4", "CHARISMA=3"}));
    Click(stats->GetControl(CCandidateStatsWnd::kIssues));
    EXPECT_EQ(stats->GetView(), 1);
    // The stance -7.9 is shown as -7, cut towards zero. NOSUCH is listed although the map has no
    // such issue, with 0 instead of its stance of 2. TINY appears in neither view.
    EXPECT_EQ(rows(), (std::vector<std::string>{"NOSUCH=0/issue", "TAXES=-7/issue"}));
    Click(stats->GetControl(CCandidateStatsWnd::kIssues));
    EXPECT_TRUE(stats->IsControlChecked(CCandidateStatsWnd::kIssues)) << "the button already on stays on";

    // Without any stance: "NoStance" alone; without a map the home state is unknown.
    map->AddRef();
    GetWorld()->SetStateMap(nullptr);
    List()->GetList()->SelectEntry(Row("BoRidge"), 1);
    // The issue view is still on from the clicks above and BoRidge has no stances, so a single
    // placeholder row fills the list.
    EXPECT_EQ(rows(), (std::vector<std::string>{"NoStance=0/issue"}));
    EXPECT_EQ(ControlText(stats, CCandidateStatsWnd::kState), "Unknown");
    GetWorld()->SetStateMap(map);
    map->Release();
}

TEST_F(CandidateSetupTest, TheListOffersUnlockedRowsSortsThemAndKeepsLockedOnesLast)
{
    SetBlock(0, "AdaFinch", 0);
    Open(0);
    EXPECT_EQ(Row("SteamSam"), nullptr) << "its achievement is not unlocked on Steam";
    ASSERT_NE(Row("LockedLou"), nullptr);
    EXPECT_TRUE(Row("LockedLou")->IsLocked());
    EXPECT_EQ(ControlText(Row("LockedLou"), CSelectCandidateEntryWnd::kName), "???");
    EXPECT_EQ(Row("AdaFinch")->GetControl(CSelectCandidateEntryWnd::kPortraitBack)->GetColor(), 0xFF1A33E6u);
    EXPECT_EQ(ControlText(Row("BoRidge"), CSelectCandidateEntryWnd::kPartyState), "Right");
    // Ordered by last name: Custom, Finch, Ridge, Thale, Whitlock. Locke would come third but is
    // locked and goes to the end.
    EXPECT_EQ(RowKeys(), (std::vector<std::string>{"MyCustom", "AdaFinch", "BoRidge", "GarrisonThale",
                                                   "DesmondWhitlock", "LockedLou"}));
    Click(List()->GetControl(CSelectCandidateWnd::kSortParty));
    EXPECT_EQ(RowKeys().back(), "LockedLou");
    EXPECT_EQ(RowKeys().front().empty(), false);
    // Compares neighbours but stops before the last row, which is the locked one and stands
    // outside the sort. With six rows, i runs from 0 to 3 and the last pair is rows 3 and 4.
    for (size_t i = 0; i + 2 < RowKeys().size(); ++i) {
        classCandidateFromFile* a = CCandidateFileList::Get()->FindCandidate(RowKeys()[i].c_str());
        classCandidateFromFile* b = CCandidateFileList::Get()->FindCandidate(RowKeys()[i + 1].c_str());
        EXPECT_LE(a->GetPoliticalParty(), b->GetPoliticalParty());
        a->Release();
        b->Release();
    }
    Click(List()->GetControl(CSelectCandidateWnd::kSortCustom));
    EXPECT_EQ(RowKeys().front(), "MyCustom");
    EXPECT_TRUE(List()->IsControlChecked(CSelectCandidateWnd::kSortCustom));
    EXPECT_FALSE(List()->IsControlChecked(CSelectCandidateWnd::kSortName));

    // A locked row is inert: it does not become the candidate.
    const std::string before = Current();
    List()->GetList()->SelectEntry(Row("LockedLou"), 1);
    EXPECT_EQ(Current(), before);

    // Steam unlocks the achievement; online, custom candidates are not offered.
    g.steamUnlocked.push_back(SteamKey());
    GetGame()->SetNetworkMode(3);
    // Unlocking and the network mode changed behind the list's back; the rows follow once it is
    // refreshed.
    List()->Refresh();
    EXPECT_NE(Row("SteamSam"), nullptr);
    EXPECT_EQ(Row("MyCustom"), nullptr);
}

TEST_F(CandidateSetupTest, DeleteAsksForACustomRowRefusesACoreRowAndDeletesOnlyUserFiles)
{
    const std::filesystem::path file = user.path() / "MyCustom.candidatexml";
    std::ofstream(file) << "<x/>";
    // Refused by the delete hook on both counts: it is not under the user folder, and it contains
    // "..". The file need not exist, since the test looks at the recorded requests.
    const std::filesystem::path outside = std::filesystem::path(bxtest::contentDir()) / ".." / "outside.png";
    {
        classCandidateFromFile* custom = CCandidateFileList::Get()->FindCandidate("MyCustom");
        custom->SetSourceFile(file.string().c_str());
        custom->SetImage(outside.string().c_str());
        custom->Release();
    }
    SetBlock(0, "AdaFinch", 0);
    Open(0);
    // The box must stand in the window tree before Delete is used, and its id is part of the
    // answer sent further down. It goes with the tree in TearDown.
    auto* box = new CMessageBox(root_);
    UsePack(box, "MessageBox");
    box->LoadLayout();
    List()->GetList()->SelectEntry(Row("AdaFinch"), 1);
    Click(List()->GetControl(CSelectCandidateWnd::kDelete));
    EXPECT_NE(Row("AdaFinch"), nullptr) << "a core candidate is never deleted";

    List()->GetList()->SelectEntry(Row("MyCustom"), 1);
    // Delivers the Yes answer straight to the list as the message it waits for, with the box's id,
    // instead of clicking through the box.
    MWin::SendMessage(List(), MWinMsg::Word(CMessageBox::kAnswerYes, box->GetId()), CSelectCandidateWnd::kDeleteYes, 0);
    EXPECT_EQ(Row("MyCustom"), nullptr);
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_EQ(g.deleted, std::vector<std::string>{file.string()}) << "the portrait outside the user folder stays";
    // The object itself still exists through the fixture's reference; null here means the list no
    // longer knows it.
    classCandidateFromFile* gone = CCandidateFileList::Get()->FindCandidate("MyCustom");
    EXPECT_EQ(gone, nullptr);
    if (gone) gone->Release();
}

// Uses EXPECT for the checks of packs, controls, pictures and texts, so one run names everything
// that is missing instead of stopping at the first gap.
TEST_F(CandidateSetupTest, EveryPackControlAndTextTheScreenNamesIsShipped)
{
    for (const char* pack : {"CandidateSetupWnd", "SelectCandidateWnd", "SelectCandidateEntryWnd", "CandidateStatsWnd",
                             "CandidateStatsEntry", "SelectIssueListEntry"})
        EXPECT_TRUE(std::filesystem::exists(contentDir() / "Screens" / (std::string(pack) + ".kvpack"))) << pack;
    for (int i = 0; i < CCandidateSetupWnd::kControlCount; ++i)
        EXPECT_NE(setup->GetControl(i), nullptr) << CCandidateSetupWnd::kControlNames[i];
    for (int32_t button : {CCandidateSetupWnd::kSocialButton, CCandidateSetupWnd::kSocialButton2})
        EXPECT_EQ(std::string(setup->GetControl(button)->GetText()), "Share") << button;
    for (int i = 0; i < CSelectCandidateWnd::kControlCount; ++i)
        EXPECT_NE(List()->GetControl(i), nullptr) << CSelectCandidateWnd::kControlNames[i];
    for (int i = 0; i < CCandidateStatsWnd::kControlCount; ++i)
        EXPECT_NE(setup->GetStatsList()->GetControl(i), nullptr) << CCandidateStatsWnd::kControlNames[i];
    // The screen has to be open from here on: the walk judges which windows are visible, and the
    // row check needs the list filled.
    Open(0);
    // Step numbers belong on the tabs: none stands loose on the screen.
    const MWin* tabs[] = {setup->GetControl(CCandidateSetupWnd::kSelectTab), setup->GetControl(CCandidateSetupWnd::kEditTab)};
    // A std::function, because the lambda calls itself for the children and a lambda held in auto
    // could not name itself.
    std::function<void(MWin*)> walk = [&](MWin* window) {
        for (unsigned i = 0; i < window->GetChildCount(); ++i) {
            MWin* child = window->GetChild(i);
            const std::string text = child->GetText();
            // Hidden windows are passed over, counting those hidden through a parent, so a number
            // on a page that is not showing does not count as loose.
            if ((text == "1" || text == "2") && !child->IsHiddenInTree())
                EXPECT_TRUE(child->GetParent() == tabs[0] || child->GetParent() == tabs[1]) << "a loose " << text;
            walk(child);
        }
    };
    walk(setup);
    for (int i = 0; i < CSelectCandidateEntryWnd::kControlCount; ++i)
        EXPECT_NE(Row("AdaFinch")->GetControl(i), nullptr) << CSelectCandidateEntryWnd::kControlNames[i];
    for (const char* picture : {"Gfx/Candidate_Images/LockedCandidate.png", "Gfx/icons/Stat_Stamina.png",
                                "Gfx/icons/Stat_Money.png", "Gfx/icons/Stat_FundRaising.png", "Sfx/CreateYourCandidate.wav"})
        EXPECT_TRUE(std::filesystem::exists(contentDir() / picture)) << picture;
    // The texts the screen and its lists need, grouped by string table. A key added to the code
    // should be added here too; a missing one is reported as table/key.
    const std::pair<const char*, std::vector<const char*>> keys[] = {
        {"CandidateSetupWnd", {"ScreenTitle", "OpponentTitle", "RunningMateScreenTitle", "CandidateTitle", "CreateNewTitle",
                               "EditTitle", "BackBtn", "ReadyBtn", "StartBtn", "FacebookButtonText", "Label1", "Label2",
                               "DefaultFirstName", "DefaultLastName"}},
        {"SelectCandidateWnd", {"DeleteBtn", "EditBtn", "NewBtn", "NameBtn", "PartyBtn", "CustomBtn", "Delete",
                                "AreYouSure", "CantDeleteCore"}},
        {"CandidateStatsWnd", {"CharacteristicsBtn", "IssuesBtn", "Unknown"}},
        {"CandidateDetailsWnd", {"NoStance"}},
        {"Common", {"HiddenDataString", "AIPlayer", "Stamina", "Money", "FundRaising"}},
        {"Errors", {"DeleteError", "InvalidName", "EnterName"}},
        {"GameSetupWnd", {"MPInvalidCandidateTitle", "MPInvalidCandidateHost", "MPInvalidCandidateGuest"}},
        {"MainWnd", {"Waiting"}},
        {"NewCandidateWnd", {"StaminaDescription", "MoneyDescription", "FundRaisingDescription"}},
    };
    for (const auto& [table, names] : keys)
        for (const char* key : names) EXPECT_NE(strings.GetString(table, key, true), nullptr) << table << "/" << key;
}

}   // namespace
