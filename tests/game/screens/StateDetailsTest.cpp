// The state details window from its shipped pack over a small campaign world: the bound controls
// and fixed texts, statistics and shares, local support by structure type and level with its
// stars and issue rows, the leader without a random draw and the why button beside the viewing
// player, the details and why buttons, the issue description on selection, and the kind-38
// payload.
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/foundation/StringTableManager.h"
#include "engine/ui/CCustomListBox.h"
#include "engine/ui/CKVPackManager.h"
#include "engine/ui/LayoutPacks.h"
#include "engine/ui/classEFFrame.h"
#include "game/campaign/classCandidate.h"
#include "game/campaign/classGame.h"
#include "game/campaign/classPlayer.h"
#include "game/campaign/classWorld.h"
#include "game/content/CScenario.h"
#include "game/content/classCandidateFromFile.h"
#include "game/map/MapIconKinds.h"
#include "game/campaign/CBXMessageData.h"
#include "game/screens/CIssueListEntry.h"
#include "game/screens/CStateDetailsWnd.h"
#include "game/screens/CWhyWnd.h"
#include "game/screens/LookUpScreens.h"
#include "game/screens/NumberFormat.h"
#include "game/shell/CBXPopupManager.h"
#include "game/shell/CBXShell.h"
#include "game/shell/GameScreens.h"
#include "tests/engine/ui/WindowTestSupport.h"
#include "tests/game/campaign/CampaignStandIns.h"
#include "tests/game/campaign/GameStandIns.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestPaths.h"

// The shell's window calls the popup manager makes (the program's own are not linked here).
void HideAllGameWindows() {}
HWND GetMainWindowHandle() { return nullptr; }
int32_t CBXShell::GetMapIconOnlyMode() { return 0; }

using namespace bxtest;

namespace {

namespace fs = std::filesystem;
using SD = CStateDetailsWnd;
// Combined with a control's id by MWinMsg::Word, this is the code Press sends, so a test can work
// a button without mouse input.
constexpr uint32_t kPressed = 0x8020;

// A popup manager whose current popup the test sets.
class TestPopups : public CBXPopupManager {
public:
    // Window and kind are set as a pair. A test that sets them puts back nullptr and -1 before it
    // ends, because TearDown deletes the window while this manager still lives.
    void SetCurrent(MWin* window, int32_t kind) { m_current = window, m_currentKind = kind; }
    // Flattens the queue, in order, to {kind, {player, state}} so that a test can compare it with
    // one literal. Nothing is taken off the queue, so requests from earlier presses in the same
    // test show up again.
    std::vector<std::pair<int32_t, std::pair<int32_t, int32_t>>> Queued() const
    {
        std::vector<std::pair<int32_t, std::pair<int32_t, int32_t>>> out;
        for (size_t i = 0; i < GetQueueLength(); ++i) {
            const PopupRequest& r = GetRequest(static_cast<int32_t>(i));
            const auto* data = dynamic_cast<const CBXMessageData*>(r.data);
            // The cast gives null both for a request without data and for a payload of another
            // type. Both then read as -9, which no player or state index here uses, so the
            // comparison fails instead of the test crashing.
            out.push_back({r.kind, {data ? data->playerIndex : -9, data ? data->stateIndex : -9}});
        }
        return out;
    }
};

// Replaces the three hooks through which the window reaches the popup manager, the why window and
// the sound player. Presses then act on the test's own objects, and sounds are noted by name
// instead of being played.
class RecordingDetails : public CStateDetailsWnd {
public:
    using CStateDetailsWnd::CStateDetailsWnd;
    // Neither pointer is owned here. SetUp fills both before LoadLayout, and until then the hooks
    // return null.
    TestPopups* popups = nullptr;
    CWhyWnd* why = nullptr;
    std::vector<std::string> sounds;

protected:
    CPopupManager* Popups() override { return popups; }
    CWhyWnd* WhyWindow() override { return why; }
    void PlaySound(const char* name) override { sounds.push_back(name); }
};

// Builds a campaign with one state, 22 issues, one trait and a player on each side, then the real
// window from its shipped pack. The tests change the state through Build and refill the window
// through Open.
class StateDetails : public WindowFixture {
public:
    void SetUp() override
    {
        WindowFixture::SetUp();
        ASSERT_TRUE(CreatePackManager(&packs_, false));
        // The manager is made global before the packs are registered, since the registering call
        // is handed only a directory.
        SetGlobalPackManager(packs_);
        RegisterLayoutPacks((contentDir() / "Screens").string().c_str(), false);
        // Each row is table, key and text. The structure texts all differ, so a wrong lookup in
        // the local support test shows up as the wrong word.
        const char* texts[][3] = {
            {"StateDetailsWnd", "DoneBtn", "Done"},         {"StateDetailsWnd", "Why", "Why?"},
            {"StateDetailsWnd", "LeaderTitle", "Leading"},  {"StateDetailsWnd", "LocalSupport", "Local Support"},
            {"StateDetailsWnd", "CampaignHQ", "HQ"},        {"StateDetailsWnd", "ConsultingOffice", "Office"},
            {"StateDetailsWnd", "OutreachCenter", "Outreach"}, {"StateDetailsWnd", "NoStructure", "None"},
            {"Common", "StateDetailsNoColon", "State Details"}, {"Common", "State", "State"},
            {"Common", "StateTopIssues", "Top Issues"},
        };
        for (const auto& t : texts) strings_.AddString(t[0], t[1], t[2]);
        // The table has to be in place before the window loads its layout, because the fixed texts
        // are checked without the window ever being opened.
        standins::g_strings = &strings_;
        CreateGame();
        InitializeWorld();
        world_ = GetWorld();
        world_->ResetCampaign();
        auto* scenario = new CScenario();
        // The AddRef and Release pair covers only the time until the world has the scenario. After
        // that the world's hold keeps it alive, and TearDown ends that hold with
        // SetScenario(nullptr).
        scenario->AddRef();
        world_->SetScenario(scenario);
        scenario->Release();
        auto* map = new TestStateMap();
        // The population is in thousands, so 11500 is shown as 11.5 million. Then come the left,
        // right and undecided shares, 40 + 45 + 15 = 100, and 18 electoral votes.
        ohio_ = new TestState("Ohio", 11500, 40, 45, 15, 18);
        ohio_->SetWealth(2500000);
        map->AddState(ohio_);
        // The third argument falls from 30 to 9, so no two issues are equal in it. The last one
        // runs from -3 to 3 and starts again: i = 6 gives 3 and i = 7 gives -3.
        for (int i = 0; i < 22; ++i)
            map->AddIssue(new TestIssue(("ISSUE" + std::to_string(i)).c_str(), false, 30 - i, static_cast<int16_t>(i % 7 - 3)));
        // Its 50 is above the 30 of the strongest issue, so a trait that slipped through would add
        // a 23rd row to the full list.
        map->AddIssue(new TestIssue("HONEST", true, 50, 2));   // a trait: never a row
        world_->SetStateMap(map);
        for (int32_t side = 0; side < 2; ++side) {
            classCandidateFromFile& def = defs_.emplace_back();
            def.SetKey(side ? "Righty" : "Lefty");
            def.SetFirstName(side ? "Rita" : "Leo");
            def.SetLastName(side ? "Right" : "Left");
            def.SetPoliticalParty(side);
            ASSERT_NE(world_->CreatePlayer(side, &def, nullptr, nullptr, nullptr, 0), nullptr);
        }
        window_ = new RecordingDetails(root_);
        window_->popups = &popups_;
        // The why window has to be assigned before LoadLayout, which also loads that window's
        // layout and can reach it only through the WhyWindow hook.
        window_->why = why_ = new CWhyWnd(root_);
        window_->LoadLayout();   // its own and the why window's
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can use the
        // controls and the list without checking them again.
        ASSERT_TRUE(window_->IsReady());
        ASSERT_TRUE(why_->IsReady());
        ASSERT_NE(window_->GetIssueList(), nullptr);
    }
    void TearDown() override
    {
        // The windows go first, while the world, its players and the string table they were filled
        // from still exist.
        root_->DeleteAllChildren();
        // The world's scenario and map are not let go by deleting the world.
        world_->ResetCampaign();
        world_->SetScenario(nullptr);
        world_->SetStateMap(nullptr);
        DeleteWorld();
        DestroyGame();
        standins::g_strings = nullptr;
        WindowFixture::TearDown();
        SetGlobalPackManager(nullptr);
    }
    std::string Text(int32_t control) { return window_->GetControl(control)->GetText(); }
    std::string Picture(int32_t control)
    {
        // A control that is not a picture frame gives a readable text that matches no picture
        // name, rather than a null dereference.
        auto* frame = dynamic_cast<classEFFrame*>(window_->GetControl(control));
        return frame ? frame->GetPictureName() : "<no frame>";
    }
    bool Visible(int32_t control) { return !window_->GetControl(control)->IsHiddenInTree(); }
    // Hands the event straight to the window, so even a hidden button can be pressed. The result
    // is the window's own: 1 when the press was handled, 0 when the control has no action.
    int32_t Press(int32_t control)
    {
        return window_->HandleEvent(window_, MWinMsg::Word(kPressed, static_cast<uint32_t>(control)), 0, 0);
    }
    // Hiding first makes every call a full opening, even when the window is already up. State
    // index 0 is Ohio, the only state on the map.
    void Open(int32_t viewer)
    {
        window_->Hide(0);
        window_->SetStateAndPlayer(0, viewer);
        window_->Show();
    }
    // Copies the side's whole block and writes it back, so only the structure type changes. The
    // window does not show the change until the next Open.
    void Build(int32_t side, int32_t type)
    {
        classState::SideBlock block = ohio_->GetSideBlock(side);
        block.structureType = type;
        ohio_->SetSideBlock(side, block);
    }

    IKVPackManager* packs_ = nullptr;
    StringTableManager strings_;
    classWorld* world_ = nullptr;
    TestState* ohio_ = nullptr;
    // Players are created with the address of their definition. A deque keeps its elements in
    // place as it grows at the end, where a vector could move the first definition when the second
    // is added.
    std::deque<classCandidateFromFile> defs_;
    TestPopups popups_;
    RecordingDetails* window_ = nullptr;
    CWhyWnd* why_ = nullptr;
};

TEST_F(StateDetails, BindsSeventyControlsFromItsPackWithTheFixedTexts)
{
    EXPECT_STREQ(window_->GetName(), "StateDetailsWnd");
    // On a failure the control's name is printed, since a bare index would say little among so
    // many controls.
    for (int32_t i = 0; i < SD::kControlCount; ++i) EXPECT_NE(window_->GetControl(i), nullptr) << SD::kControlNames[i];
    EXPECT_EQ(Text(SD::kDoneBtn), "Done");
    EXPECT_EQ(Text(SD::kWhyButton1), "Why?");
    EXPECT_EQ(Text(SD::kWhyButton2), "Why?");
    EXPECT_EQ(Text(SD::kCandidateTitle1), "Leading");
    EXPECT_EQ(Text(SD::kWindowTitle), "State Details");
    // Nothing has been opened yet, so this is the general caption from the string table. Open
    // replaces it with the state's name.
    EXPECT_EQ(Text(SD::kNameTitle), "State");
    EXPECT_EQ(Text(SD::kIssueTitle), "Top Issues");
    EXPECT_EQ(Text(SD::kTabTitle), "1");
}

TEST_F(StateDetails, ShowsStatisticsSharesCandidatesAndTints)
{
    Open(0);
    EXPECT_EQ(Text(SD::kNameTitle), "Ohio");
    // Wealth is held in thousands: 2500000 * 1000 is 2.5 billion, more than an int32_t can hold,
    // hence the widening before the multiplication. Using the same formatter for the expected text
    // checks the scaling and the dollar sign, not the formatter's wording.
    EXPECT_EQ(Text(SD::kWealthValue), "$" + FormatLargeNumber(int64_t{ohio_->GetWealth()} * 1000, true));
    EXPECT_EQ(Text(SD::kWealthValue).substr(0, 1), "$");
    EXPECT_EQ(Text(SD::kPopulationValue), FormatLargeNumber(int64_t{11500} * 1000, true));
    EXPECT_EQ(Text(SD::kElectoralValue), "18");
    EXPECT_EQ(Text(SD::kVotersLeft), "40%");
    EXPECT_EQ(Text(SD::kVotersRight), "45%");
    EXPECT_EQ(Text(SD::kVotersCenter), "15%");
    ASSERT_NE(window_->GetLeadingPlayer(), nullptr);
    ASSERT_NE(window_->GetTrailingPlayer(), nullptr);
    EXPECT_NE(window_->GetLeadingPlayer(), window_->GetTrailingPlayer());
    // Which side leads is not fixed by this setup, so the test asks the window once and derives
    // the expected names and pictures from the answer.
    const bool leftLeads = window_->GetLeadingPlayer()->GetSide() == 0;
    EXPECT_EQ(Text(SD::kCandidateName1), leftLeads ? "Leo Left" : "Rita Right");
    EXPECT_EQ(Text(SD::kCandidateName2), leftLeads ? "Rita Right" : "Leo Left");
    EXPECT_EQ(Picture(leftLeads ? SD::kLeftCandidatePicture : SD::kRightCandidatePicture),
              Picture(SD::kCandidatePicture1));
}

TEST_F(StateDetails, LocalSupportFollowsTheStructureTypeAndLevel)
{
    struct Case {
        int32_t type;
        const char* words;
        int32_t rows;   // 22 issues, one trait
        bool stars[3];  // the first, second and third star lit (controls Star_3, Star_2, Star_1)
    };
    // The cases fit types in runs of three levels: 1 and 3 are the first and third level of HQ, 5
    // the second of Office, 9 the third of Outreach. Rows follow the level: 5 without a structure,
    // then 10, 15 and all 22.
    const Case cases[] = {
        {0, "None", 5, {}},
        {1, "HQ", 10, {true, false, false}},
        {5, "Office", 15, {true, true, false}},
        {9, "Outreach", 22, {true, true, true}},
        {3, "HQ", 22, {true, true, true}},
    };
    for (const Case& c : cases) {
        Build(0, c.type);
        Open(0);
        EXPECT_EQ(Text(SD::kHQValue), c.words) << c.type;
        EXPECT_EQ(window_->GetIssueList()->GetEntryCount(), c.rows) << c.type;
        // Without a structure the window has a picture of its own; otherwise it uses the map icon
        // of that structure for side 0, the viewer in this loop.
        const std::string icon = c.type == 0 ? SD::kNoStructureIcon : GetMapIconImagePath(StructureIconKind(c.type, 0), true);
        EXPECT_EQ(Picture(SD::kHQPicture), icon) << c.type;
        const int32_t stars[3] = {SD::kHQStar3, SD::kHQStar2, SD::kHQStar1};
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(Visible(stars[i]), c.type != 0) << c.type << " star " << i + 1;
            // A lit star is a latched control. The flag is checked only when there is a structure,
            // because without one all three stars are hidden.
            if (c.type != 0) EXPECT_EQ((window_->GetControl(stars[i])->GetFlags() & MWinFlag::Latched) != 0, c.stars[i]) << c.type << " star " << i + 1;
        }
    }
    // The other side's structure is not the viewer's local support.
    Build(0, 0);
    Build(1, 6);
    Open(0);
    EXPECT_EQ(Text(SD::kHQValue), "None");
    Open(1);
    EXPECT_EQ(Text(SD::kHQValue), "Office");
    // Type 6 is an Office like type 5, yet lists 22 issues instead of 15, so the level sets the
    // row count and not the kind of building.
    EXPECT_EQ(window_->GetIssueList()->GetEntryCount(), 22);
}

TEST_F(StateDetails, FirstRowIsSelectedAndSelectionShowsTheIssue)
{
    Open(0);
    auto* first = dynamic_cast<CIssueListEntry*>(window_->GetIssueList()->GetSelectedEntry());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(Text(SD::kIssueDescriptionTitle), first->GetIssue()->GetDisplay());
    // Ohio has no structure here, so five rows are listed and index 2 exists. The list's
    // notification is then delivered by hand, and handling it must bring the description up to
    // date.
    window_->GetIssueList()->SelectEntry(window_->GetIssueList()->GetEntries()[2], 0);
    EXPECT_EQ(window_->HandleEvent(window_, MWinMsg::Word(0x8405, SD::kListBack), 0, 0), 1);
    auto* third = dynamic_cast<CIssueListEntry*>(window_->GetIssueList()->GetEntries()[2]);
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(Text(SD::kIssueDescriptionTitle), third->GetIssue()->GetDisplay());
}

TEST_F(StateDetails, ATieGoesToTheViewerWithoutARandomDrawAndTheWhyButtonStandsBesideThem)
{
    // The larger of the first two numbers wins whoever is looking: 5 against 3 gives side 0 even
    // for viewer 1. Only an equal pair falls to the viewer in the third argument.
    EXPECT_EQ(SD::DecideLeader(5, 3, 1), 0);
    EXPECT_EQ(SD::DecideLeader(3, 5, 0), 1);
    EXPECT_EQ(SD::DecideLeader(4, 4, 0), 0);
    EXPECT_EQ(SD::DecideLeader(4, 4, 1), 1);
    // Going back to viewer 0 after viewer 1 catches button states or a leader left over from the
    // previous viewer.
    for (int32_t viewer : {0, 1, 0}) {
        Open(viewer);
        const bool viewerLeads = window_->GetLeadingPlayer()->GetSide() == viewer;
        EXPECT_EQ(Visible(SD::kWhyButton1), viewerLeads) << viewer;
        EXPECT_EQ(Visible(SD::kWhyButton2), !viewerLeads) << viewer;
        const classPlayer* leader = window_->GetLeadingPlayer();
        Open(viewer);
        EXPECT_EQ(window_->GetLeadingPlayer(), leader) << "the same leader at every filling";
    }
}

TEST_F(StateDetails, DetailsButtonsQueueKind28AndKind38OnlyWhenThisWasTheCurrentPopup)
{
    Open(0);
    const int32_t leader = window_->GetLeadingPlayer()->GetSide();
    EXPECT_EQ(Press(SD::kDetailsButton1), 1);
    using Q = std::vector<std::pair<int32_t, std::pair<int32_t, int32_t>>>;
    EXPECT_EQ(popups_.Queued(), (Q{{28, {leader, 0}}}));
    EXPECT_FALSE(window_->IsHiddenInTree()) << "not the stacked popup: it stays";

    // With the window now the current popup, one press queues two requests: the trailing
    // candidate's details and the return to this window. The request of the first press is still
    // in front of them.
    popups_.SetCurrent(window_, SD::kPopupKind);
    EXPECT_EQ(Press(SD::kDetailsButton2), 1);
    // The state details come back for their own viewer once the candidate details close, not
    // over them.
    EXPECT_EQ(popups_.Queued(), (Q{{28, {leader, 0}}, {28, {1 - leader, 0}}, {38, {0, 0}}}));
    // Index 0 belongs to the first press, so 1 and 2 are the pair queued by the second.
    EXPECT_FALSE(popups_.GetRequest(1).afterCurrent);
    EXPECT_TRUE(popups_.GetRequest(2).afterCurrent);
    EXPECT_TRUE(window_->IsHiddenInTree());
    popups_.SetCurrent(nullptr, -1);
}

TEST_F(StateDetails, WhyButtonsOpenTheWhyWindowForLeaderAndTrailer)
{
    Open(0);
    const int32_t leader = window_->GetLeadingPlayer()->GetSide();
    EXPECT_EQ(Press(SD::kWhyButton1), 1);
    EXPECT_FALSE(why_->IsHiddenInTree());
    EXPECT_TRUE(why_->IsPopup()) << "shown as a popup over the details";
    EXPECT_EQ(why_->GetPlayer(), leader);
    EXPECT_EQ(why_->GetStateIndex(), 0);
    EXPECT_EQ(why_->GetMode(), leader == 0 ? CWhyWnd::kIWin : CWhyWnd::kTheyWin);
    why_->Hide(0);
    Press(SD::kWhyButton2);
    EXPECT_EQ(why_->GetPlayer(), 1 - leader);
    EXPECT_EQ(why_->GetMode(), leader == 0 ? CWhyWnd::kTheyLose : CWhyWnd::kILose);
    // One entry for each of the two why presses. Done is pressed only afterwards, so this says
    // nothing about its sound.
    EXPECT_EQ(window_->sounds, (std::vector<std::string>{"CreateYourCandidate", "CreateYourCandidate"}));
    EXPECT_EQ(Press(SD::kDoneBtn), 1);
    EXPECT_TRUE(window_->IsHiddenInTree());
    EXPECT_EQ(Press(SD::kStatePicture), 0);
}

TEST_F(StateDetails, AMissingViewerKeepsWhatWasShownAndKind38CarriesStateAndViewer)
{
    Open(1);
    // Only players 0 and 1 exist. A request for player 7 must leave the filled window as it was,
    // not blank it.
    window_->SetStateAndPlayer(0, 7);
    EXPECT_EQ(Text(SD::kNameTitle), "Ohio");
    CBXPopupManager popups;
    RegisterStateDetails(&popups, window_);
    EXPECT_EQ(popups.GetKindWindow(SD::kPopupKind), window_);
    popups.SetKindWindow(SD::kPopupKind, nullptr);
}

TEST(StateDetailsContent, PackAndNoStructureIconAreShipped)
{
    ASSERT_TRUE(fs::exists(contentDir() / "Screens" / "StateDetailsWnd.kvpack"));
    const std::string ini = readFile(sourceDir() / "tools" / "layouts" / "screens" / "StateDetailsWnd" / "package.ini");
    // The line break after the name makes the match exact: a name that is merely the beginning of
    // a longer one does not count.
    for (const char* name : SD::kControlNames) EXPECT_NE(ini.find(std::string("OBJID ") + name + "\n"), std::string::npos) << name;
    EXPECT_TRUE(fs::exists(contentDir() / "Gfx" / "map_data" / "icons" / "nostructure_icon.png"));
}

}   // namespace
