// The main in-game screen over a small campaign world: binding, the map views with their hover
// preview, the buttons' actions and requests (through the window tree's input), the chat box,
// edge scrolling, the turn button, the panels and the issue rows.
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "engine/multiplayer/CMultiplayerEngine.h"
#include "engine/multiplayer/MultiplayerMessages.h"
#include "engine/foundation/CProcessManager.h"
#include "engine/foundation/StringTableManager.h"
#include "engine/scene/CCamera.h"
#include "engine/scene/CParticleEffectManager.h"
#include "engine/scene/ParticleEffectSettings.h"
#include "engine/ui/CCustomListBox.h"
#include "engine/ui/CKVPackManager.h"
#include "engine/ui/LayoutPacks.h"
#include "engine/ui/ListBox.h"
#include "engine/ui/ControlFactory.h"
#include "engine/ui/UiObjectRecord.h"
#include "game/campaign/CAIThread.h"
#include "game/campaign/classAd.h"
#include "game/campaign/classCandidate.h"
#include "game/campaign/classGame.h"
#include "game/campaign/classPlayer.h"
#include "game/campaign/classWorld.h"
#include "game/content/CScenario.h"
#include "game/content/classCandidateFromFile.h"
#include "game/map/CEdgeScroll.h"
#include "game/shell/CTurnIncrementProcess.h"
#include "game/map/CMapDisplay.h"
#include "game/map/CMapIconManager.h"
#include "game/map/MapIconKinds.h"
#include "game/screens/CIssueListEntry.h"
#include "game/screens/CMainWnd.h"
#include "game/screens/CMessageBox.h"
#include "game/screens/CScreensPresenter.h"
#include "game/screens/CStateIssueListEntry.h"
#include "game/screens/CTickerWnd.h"
#include "game/screens/IssueRowTexts.h"
#include "game/screens/MainScreenBlocked.h"
#include "game/screens/MainScreenChat.h"
#include "game/shell/CBXPopupManager.h"
#include "game/shell/CBXShell.h"
#include "game/shell/CBasicGameShell.h"
#include "game/shell/AIExecuteFuncProcess.h"
#include "game/shell/CKenBurnsEffectProcess.h"
#include "game/shell/GameFlowServices.h"
#include "game/shell/MilestoneEvents.h"
#include "tests/engine/multiplayer/EngineTestSupport.h"
#include "tests/engine/ui/WindowTestSupport.h"
#include "tests/game/campaign/CampaignStandIns.h"
#include "tests/game/campaign/GameStandIns.h"
#include "tests/support/TestPaths.h"
#include "tests/game/shell/ShellWindowFill.h"

namespace {
// The program fills in the shell's table of its windows at start-up; here with the box above.
const bool g_messageBoxLinked = (shellwindowfill::MessageBox(), true);
}  // namespace

using namespace bxtest;

namespace {
// The error boxes the screen raised: (text, caption).
std::vector<std::pair<std::string, std::string>> g_boxes;
} // namespace

void CMessageBox::QueueMessage(HWND, const char* text, const char* caption, uint32_t, uint32_t, uint32_t, uint32_t)
{
    g_boxes.emplace_back(text ? text : "", caption ? caption : "");
}
void HideAllGameWindows() {}
HWND GetMainWindowHandle() { return nullptr; }
int32_t CBXShell::GetMapIconOnlyMode() { return 0; }

namespace {

constexpr uint32_t kPressed = 0x8020;
constexpr uint32_t kRightPressed = 0x8021;

struct RecordingFlow : IGameFlowServices {
    std::vector<int32_t> modes;
    void SetWorldActionMode(int32_t mode) override { modes.push_back(mode); }
};

// Extra named windows of the layout besides the 84 controls.
const char* const kExtraNames[] = {"Lobby_Chat_Frame",   "Candidate_Funds_Title", "Candidate_Stamina_Title",
                                   "Turn_Counter_Title", "State_Votes_Title",     "Infobar_View_Title",
                                   "State_Weath_Title",  "State_Awareness_Title", "State_Issue_Title"};

int32_t RecordType(int32_t index, const char** tag)
{
    *tag = "Plain";
    if (index >= CMainWnd::kEdgeScrollFirst && index <= CMainWnd::kEdgeScrollLast) {
        *tag = "EdgeScroll";
        return 0;
    }
    switch (index) {
    case CMainWnd::kIssueList:
    case CMainWnd::kCardsList: *tag = "CustomListBox"; return 23;
    case CMainWnd::kChatEntry: *tag = "String"; return 12;
    case CMainWnd::kChatHistory: *tag = "ListBox"; return 15;
    case CMainWnd::kInterestGlow:
    case CMainWnd::kBuildGlow: *tag = "SlideShow"; return 31;
    case CMainWnd::kAssetsButton: case CMainWnd::kStateDetailsButton: case CMainWnd::kSelectedMore:
    case CMainWnd::kSpeechButton: case CMainWnd::kFundRaisingButton: case CMainWnd::kInterestButton:
    case CMainWnd::kAdButton: case CMainWnd::kBuildButton: case CMainWnd::kPollsButton:
    case CMainWnd::kNewsButton: case CMainWnd::kMenuButton: case CMainWnd::kTurnButton:
    case CMainWnd::kCandidateButton: case CMainWnd::kViewButton1: case CMainWnd::kViewButton2:
    case CMainWnd::kViewButton3: case CMainWnd::kViewButton4: case CMainWnd::kViewButton5:
    case CMainWnd::kSendButton: case CMainWnd::kCloseChatButton: case CMainWnd::kShowChatButton:
        *tag = "Button";
        return 14;
    default: return 0;
    }
}

// The screen's layout: every control a 40 x 20 box in rows of 16 (distinct places, so a click
// reaches exactly one), then the extra named windows.
UiObjectRecordListPtr MainLayout()
{
    auto records = std::make_shared<UiObjectRecordList>();
    for (int32_t i = 0; i < CMainWnd::kControlCount; ++i) {
        UiObjectRecord record;
        const char* tag = nullptr;
        record.type = RecordType(i, &tag);
        record.tag = tag;
        record.objId = CMainWnd::kControlNames[i];
        record.left = static_cast<int16_t>((i % 16) * 48);
        record.top = static_cast<int16_t>(100 + (i / 16) * 24);
        record.width = 40;
        record.height = 20;
        records->push_back(record);
    }
    int16_t y = 400;
    for (const char* name : kExtraNames) {
        UiObjectRecord record;
        record.type = 0;
        record.tag = "Plain";
        record.objId = name;
        record.left = 700;
        record.top = y;
        record.width = 40;
        record.height = 10;
        y = static_cast<int16_t>(y + 12);
        records->push_back(record);
    }
    return records;
}

class MainScreen : public WindowFixture {
public:
    void SetUp() override
    {
        WindowFixture::SetUp();
        // The rows read their shipped layouts.
        ASSERT_TRUE(CreatePackManager(&packs_, false));
        SetGlobalPackManager(packs_);
        RegisterLayoutPacks((contentDir() / "Screens").string().c_str(), false);
        RegisterUserType("EdgeScroll", CreateEdgeScroll);
        SetEdgeScrollSpeed(4.0f);
        const char* texts[][3] = {
            {"MainWnd", "ViewMode0", "Polling"},        {"MainWnd", "ViewMode1", "Awareness"},
            {"MainWnd", "ViewMode2", "Strategy"},       {"MainWnd", "FundsTitle", "Funds"},
            {"MainWnd", "TurnBtn", "End Turn"},         {"MainWnd", "SummaryBtn", "Summary"},
            {"GameSetupWnd", "Wait", "Waiting"},        {"MainWnd", "PollingViewButton", "Polls view"},
            {"Common", "StateWealthTitle", "<Wealth> wealth"}, {"Common", "DollarSign", "$"},
            {"Common", "PerWeek", "per week"},          {"Common", "PercentSign", "%"},
            {"Common", "You", "You"},                   {"Common", "YourOpponent", "Your opponent"},
            {"Common", "Voters", "voters"},             {"StateIssueListEntry", "Favor", "favor"},
            {"StateIssueListEntry", "StronglyFavor", "strongly favor"},
            {"StateIssueListEntry", "Indifferent", "don't care about"},
            {"StateIssueListEntry", "Oppose", "oppose"}, {"StateIssueListEntry", "StronglyOppose", "strongly oppose"},
            {"StateIssueListEntry", "VeryImportant", "and it matters a lot"},
            {"StateIssueListEntry", "SomewhatImportant", "and it matters"},
            {"StateIssueListEntry", "NotImportant", "but it hardly matters"},
            {"StateIssueListEntry", "StronglyDefined", "strongly"},
            {"StateIssueListEntry", "ModeratelyDefined", "moderately"},
            {"StateIssueListEntry", "NotDefined", "vaguely"},
            {"StateIssueListEntry", "StronglyFemale", "and she means it"},
            {"StateIssueListEntry", "NotDefinedMale", "but he is vague"},
            {"IssueUtil", "Opposes", "opposes"},        {"IssueUtil", "Favors", "favors"},
            {"Errors", "OnlyOneActivistPerTurn", "two this week"}, {"Errors", "ErrorPoliticalCapital", "Capital"},
            {"Errors", "NeedPoliticalCapital", "need capital"},    {"Errors", "NeedStamina", "too tired"},
            {"Errors", "ErrorStamina", "Stamina"},
            {"MainWnd", "CombinedAwareness", "%ld%s of voters know you, %ld%s your opponent"},
        };
        for (const auto& t : texts) strings_.AddString(t[0], t[1], t[2]);
        standins::g_strings = &strings_;

        SetGameFlowServices(&flow_);
        CreateGame();
        InitializeWorld();
        world_ = GetWorld();
        world_->ResetCampaign();
        auto* scenario = new CScenario();
        scenario->AddRef();
        world_->SetScenario(scenario);
        scenario->Release();
        auto* map = new TestStateMap();
        map->AddState(new TestState("Ohio", 1000, 40, 40, 20, 18));
        map->AddState(new TestState("Iowa", 500, 30, 50, 20, 1));
        map->AddIssue(new TestIssue("TAXES", false, 9, 7));
        map->AddIssue(new TestIssue("GUNS", false, 5, -6));
        map->AddIssue(new TestIssue("ROADS", false, 2, 1));
        map->AddIssue(new TestIssue("PARKS", false, 1, 0));
        world_->SetStateMap(map);
        for (int32_t side = 0; side < 2; ++side) {
            classCandidateFromFile& def = defs_.emplace_back();
            def.SetKey(side ? "Righty" : "Lefty");
            def.SetFirstName(side ? "Rita" : "Leo");
            def.SetLastName(side ? "Right" : "Left");
            def.SetStamina(6);
            ASSERT_NE(world_->CreatePlayer(side, &def, nullptr, nullptr, nullptr, 0), nullptr);
        }
        world_->SetCurrentWeek(3);
        world_->SetLastWeek(20);

        main_ = new CMainWnd(root_);
        main_->SetLayoutRecords(MainLayout());
        main_->SetUsesLayout(1);
        main_->Initialize();
        main_->Show();
        CMainWnd::ResetChosenView();
        CMainWnd::SetTurnClock({});
        CMainWnd::SetChosenActivistKind(-1);
    }

    void TearDown() override
    {
        root_->DeleteAllChildren();
        main_ = nullptr;
        // The world keeps the scenario it was given until a campaign is reset.
        if (world_) world_->ClearScenario();
        DeleteWorld();
        DestroyGame();
        SetGameFlowServices(nullptr);
        standins::g_strings = nullptr;
        WindowFixture::TearDown();
        SetGlobalPackManager(nullptr);
    }

    MWin* Control(int32_t index) { return main_->GetControl(index); }
    // A click in the middle of the control through the window tree's input.
    void Click(int32_t index)
    {
        MWin* control = Control(index);
        ASSERT_NE(control, nullptr);
        const RECT r = control->GetScreenRect();
        const int32_t x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
        host_.mouse = {x, y};
        Mouse(MWinMsg::MouseMove, x, y);
        Mouse(MWinMsg::LeftDown, x, y);
        Mouse(MWinMsg::LeftUp, x, y);
        Mouse(MWinMsg::LeftClick, x, y);
    }
    // An event of the control as the toolkit hands it to the screen (code, control's window id).
    intptr_t Notify(uint32_t code, int32_t index, WPARAM first = 0, LPARAM second = 0)
    {
        MWin* control = Control(index);
        return MWin::CallTargetCallback(control, MWinMsg::Word(code, control ? control->GetId() : 0xFFFF), first, second);
    }
    std::string Text(int32_t index) { return Control(index) ? Control(index)->GetText() : "<none>"; }
    std::string Aux(int32_t index) { return Control(index) ? Control(index)->GetAuxText() : "<none>"; }
    bool Hidden(int32_t index) { return !Control(index) || (Control(index)->GetFlags() & MWinFlag::Hidden); }

    IKVPackManager* packs_ = nullptr;
    StringTableManager strings_;
    RecordingFlow flow_;
    std::deque<classCandidateFromFile> defs_;
    classWorld* world_ = nullptr;
    CMainWnd* main_ = nullptr;
};

TEST_F(MainScreen, BindsItsControlsStripsViewsAndChatBox)
{
    EXPECT_EQ(FindMainWnd(), main_);
    EXPECT_STREQ(main_->GetName(), "MainUIWindow");
    for (int32_t i = 0; i < CMainWnd::kControlCount; ++i) ASSERT_NE(Control(i), nullptr) << CMainWnd::kControlNames[i];
    EXPECT_EQ(main_->GetControlNameCount(), static_cast<size_t>(CMainWnd::kControlCount));
    for (int32_t i = 0; i < 8; ++i) {
        CEdgeScroll* strip = main_->GetEdgeScroll(i);
        ASSERT_NE(strip, nullptr) << i;
        EXPECT_TRUE(strip->GetFlags() & MWinFlag::PassThrough) << i;
        EXPECT_EQ(strip->GetDirection().x, EdgeScrollDirections[i].x) << i;
        EXPECT_EQ(strip->GetDirection().y, EdgeScrollDirections[i].y) << i;
    }
    EXPECT_STREQ(main_->FindByName("Candidate_Funds_Title")->GetText(), "Funds");
    // Tags replaced: "<Wealth>" is no tag the game knows, so it reads as the missing-tag text.
    EXPECT_EQ(std::string(main_->FindByName("State_Weath_Title")->GetText()).find("<Wealth>"), std::string::npos);
    EXPECT_EQ(main_->GetViewTexts(), (std::vector<std::string>{"Polling", "Awareness", "Strategy"}));
    EXPECT_EQ(Aux(CMainWnd::kViewButton1), "Polls view");
    EXPECT_TRUE(main_->IsControlChecked(CMainWnd::kViewButton1));
    for (int32_t b = CMainWnd::kViewButton2; b <= CMainWnd::kViewButton5; ++b) EXPECT_FALSE(main_->IsControlChecked(b));
    EXPECT_EQ(Text(CMainWnd::kTurnButton), "End Turn");
    ASSERT_NE(main_->GetChatFrame(), nullptr);
    EXPECT_TRUE(main_->IsChatBoxHidden());
    EXPECT_TRUE(Hidden(CMainWnd::kShowChatButton));
    EXPECT_TRUE(Hidden(CMainWnd::kSelectedMore));
    EXPECT_TRUE(main_->IsInFrameUpdates());
}

TEST_F(MainScreen, ShippedLayoutsBindEveryControl)
{
    RegisterUserType(CTickerWnd::TypeName(), CTickerWnd::CreateFromLayout);
    root_->DeleteAllChildren();
    ASSERT_EQ(FindMainWnd(), nullptr);
    main_ = new CMainWnd(root_);
    main_->LoadLayout();
    ASSERT_TRUE(main_->HasRecords());
    EXPECT_TRUE(main_->IsReady());
    // Control 0 is the map display, a type this test does not make.
    for (int32_t i = 1; i < CMainWnd::kControlCount; ++i) EXPECT_NE(Control(i), nullptr) << CMainWnd::kControlNames[i];
    for (int32_t i = 0; i < 8; ++i) EXPECT_NE(main_->GetEdgeScroll(i), nullptr) << i;
    EXPECT_NE(dynamic_cast<CTickerWnd*>(Control(CMainWnd::kTicker)), nullptr);
    EXPECT_EQ(GetTickerWnd(), Control(CMainWnd::kTicker));
    EXPECT_NE(dynamic_cast<CCustomListBox*>(Control(CMainWnd::kIssueList)), nullptr);
    ASSERT_NE(main_->GetChatFrame(), nullptr);
    EXPECT_TRUE(main_->IsChatBoxHidden());
    EXPECT_EQ(main_->GetChatFrame()->FindByName("ChatBoxValue"), Control(CMainWnd::kChatEntry));

    CStateIssueListEntry row(main_);
    EXPECT_TRUE(row.HasRecords()) << row.GetLayoutName();
    EXPECT_EQ(row.GetControlCount(), 6u);
    for (int32_t i = 0; i < CStateIssueListEntry::kControlCount; ++i)
        EXPECT_NE(row.GetControl(i), nullptr) << CStateIssueListEntry::kControlNames[i];
    EXPECT_EQ(row.GetWidth(), 208);
    EXPECT_EQ(row.GetHeight(), 36);
    auto* list = dynamic_cast<CCustomListBox*>(Control(CMainWnd::kIssueList));
    ASSERT_NE(list, nullptr);
    CIssueListEntry details(list, world_->GetIssueByIndex(0), 0);
    for (int32_t i = 0; i < CIssueListEntry::kControlCount; ++i)
        EXPECT_NE(details.GetControl(i), nullptr) << CIssueListEntry::kControlNames[i];
    EXPECT_STREQ(details.GetName(), "IssueListEntry");
    EXPECT_EQ(details.GetUserData(), world_->GetIssueByIndex(0));
}

TEST_F(MainScreen, TheShellsScreenAnswersThePresenter)
{
    root_->DeleteAllChildren();
    main_ = static_cast<CMainWnd*>(CreateMainWnd(root_));
    ASSERT_EQ(FindMainWnd(), main_);
    EXPECT_TRUE(main_->IsHiddenInTree());
    CScreensPresenter presenter(nullptr);
    EXPECT_FALSE(main_->NeedsUpdate());
    presenter.RefreshMainScreen();
    EXPECT_TRUE(main_->NeedsUpdate());
    // The map mode shows on the shown screen only (which stores it in the world).
    world_->SetMapModeValue(0);
    EXPECT_EQ(presenter.ShowMapMode(2), 0);
    EXPECT_EQ(world_->GetMapMode(), 0u);
    main_->Show();
    ASSERT_TRUE(main_->IsShown());
    EXPECT_EQ(presenter.ShowMapMode(2), 1);
    EXPECT_EQ(world_->GetMapMode(), 2u);
    main_->Hide(0);
    EXPECT_FALSE(presenter.SuppressesPopups());
    EXPECT_FALSE(IsMainScreenBlocked());
    CMainWnd::SetBlocked(true);
    EXPECT_TRUE(presenter.SuppressesPopups());
    EXPECT_TRUE(IsMainScreenBlocked());   // the message box and help pad ask this
    root_->DeleteAllChildren();
    main_ = nullptr;
    EXPECT_FALSE(IsMainScreenBlocked());  // a screen that is gone blocks nothing
    CMainWnd::SetBlocked(false);
    presenter.RefreshMainScreen();   // no screen: nothing
    EXPECT_FALSE(presenter.SuppressesPopups());
    EXPECT_EQ(presenter.ShowMapMode(3), 0);
}

// The campaign reaches the map through the screen that holds it: icons are cleared in the
// installed icon manager, and the sort key is the plain one while there is no map display.
TEST_F(MainScreen, ThePresenterReachesTheMapThroughTheScreen)
{
    root_->DeleteAllChildren();
    CScreensPresenter presenter(nullptr);
    auto* icons = new CMapIconManager;
    icons->AddRef();
    InstallMapIconManager(icons);
    MAP_ICON_DATA icon;
    icon.iconType = IT_REP_AD_TV;
    icon.stateIndex = 0;
    icon.ownerId = 7;
    icon.iconId = MakeMapIconId(7, 0, IT_REP_AD_TV);
    ASSERT_TRUE(icons->AddIcon(icon));
    presenter.ClearCampaignPresentation();   // no screen: the icons stay
    EXPECT_EQ(icons->GetIconCount(), 1);

    main_ = static_cast<CMainWnd*>(CreateMainWnd(root_));
    presenter.ClearCampaignPresentation();
    EXPECT_EQ(icons->GetIconCount(), 0);
    InstallMapIconManager(nullptr);
    icons->Release();
    // The screen makes its map display when it is first bound: until then the plain key.
    ASSERT_EQ(FindMapDisplay(), nullptr);
    EXPECT_EQ(presenter.GetStateSortKey(3), -3.0f);
    main_->Initialize();
    ASSERT_NE(FindMapDisplay(), nullptr);
    EXPECT_EQ(presenter.GetStateSortKey(3), 0.0f);   // the map's key: no mesh, so 0

    root_->DeleteAllChildren();
    main_ = nullptr;
    EXPECT_EQ(presenter.GetStateSortKey(3), -3.0f);
}

// Camera moves, the results presentation and particle effects: nothing without their map,
// camera or particle system; with them the flight ends over the target, the map's icons hide
// and an effect runs.
TEST_F(MainScreen, ThePresenterFliesTheCameraHidesIconsAndStartsEffects)
{
    root_->DeleteAllChildren();
    main_ = nullptr;
    CScreensPresenter presenter(nullptr);
    CProcessManager processes;
    SetHandOverProcessManager(&processes);
    const float target[3] = {12.0f, -8.0f, 170.34f};
    EXPECT_FALSE(presenter.StartCameraMove(target, 50.0f));   // no screen

    ParticleEffectSettings dust("Dust");
    ParticleEmitterSettings emitter;
    emitter.kindName = "ParticleEmitter_BillboardQuad";
    dust.AddEmitter(emitter);
    const float where[3] = {1.0f, 2.0f, 3.0f};
    EXPECT_FALSE(presenter.StartParticleEffect(dust, where));   // no particle system
    CreateParticleEffectManager();
    EXPECT_TRUE(presenter.StartParticleEffect(dust, where));
    EXPECT_FALSE(presenter.StartParticleEffect(dust, nullptr));
    EXPECT_EQ(GetParticleEffectManager()->GetEffectCount(), 1u);
    DestroyParticleEffectManager();

    main_ = static_cast<CMainWnd*>(CreateMainWnd(root_));
    EXPECT_FALSE(presenter.StartCameraMove(target, 50.0f));   // no map display yet
    main_->Initialize();
    CMapDisplay* display = FindMapDisplay();
    ASSERT_NE(display, nullptr);
    ASSERT_NE(display->GetMapCamera(), nullptr);
    SetMapCameraSource([]() -> CCamera* { return FindMapDisplay() ? FindMapDisplay()->GetMapCamera() : nullptr; });
    const float bad[3] = {NAN, 0.0f, 0.0f};
    EXPECT_FALSE(presenter.StartCameraMove(bad, 50.0f));
    ASSERT_TRUE(presenter.StartCameraMove(target, 50.0f));
    EXPECT_EQ(processes.GetProcessCount(), 1u);
    for (int i = 0; i < 200 && processes.HasProcesses(); ++i) processes.UpdateProcesses(100);
    EXPECT_FALSE(processes.HasProcesses());
    EXPECT_NEAR(display->GetMapCamera()->GetFocusX(), 12.0f, 1e-3f);
    EXPECT_NEAR(display->GetMapCamera()->GetFocusY(), -8.0f, 1e-3f);
    SetMapCameraSource(nullptr);
    SetHandOverProcessManager(nullptr);
    EXPECT_FALSE(presenter.StartCameraMove(target, 50.0f));   // no process to fly it

    auto* icons = new CMapIconManager;
    icons->AddRef();
    InstallMapIconManager(icons);
    presenter.SetResultsPresentation(true);
    EXPECT_TRUE(icons->IsHidden());
    presenter.SetResultsPresentation(false);
    EXPECT_FALSE(icons->IsHidden());
    InstallMapIconManager(nullptr);
    icons->Release();
}

// Showing: the news button is dimmed in the first week (there is no earlier week to read) and
// lit afterwards; the panels follow the week shown.
TEST_F(MainScreen, ShowingDimsTheNewsInTheFirstWeekOnly)
{
    struct Row {
        uint32_t week;
        bool dimmed;
        const char* counter;
    } rows[] = {{1, true, "1/20"}, {2, false, "2/20"}, {20, false, "20/20"}, {1, true, "1/20"}};
    for (const Row& row : rows) {
        world_->SetCurrentWeek(row.week);
        main_->Show();
        main_->OnShow();
        EXPECT_EQ(Control(CMainWnd::kNewsButton)->IsDisabled(), row.dimmed) << row.week;
        EXPECT_EQ(Text(CMainWnd::kTurnCounterValues), row.counter);
    }
}

// Election night puts the week counter away; the refreshes the night and its last week bring must
// not show it again (it would read a week past the campaign's last).
TEST_F(MainScreen, RefreshesAfterTheElectionLeaveTheWeekCounterAway)
{
    main_->MarkForUpdate();
    main_->Show();
    EXPECT_FALSE(Control(CMainWnd::kTurnCounterBack)->IsHiddenInTree());
    main_->ShowTurnCounter(1);
    world_->SetCampaignOver(true);
    main_->MarkForUpdate();
    main_->Update();
    // The bar, the value and its label, which the layout sets beside the bar.
    MWin* label = main_->FindByName("Turn_Counter_Title");
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(Control(CMainWnd::kTurnCounterBack)->IsHiddenInTree());
    EXPECT_TRUE(Control(CMainWnd::kTurnCounterValues)->IsHiddenInTree());
    EXPECT_TRUE(label->IsHiddenInTree());
    // A new campaign's first refresh brings it back.
    world_->SetCampaignOver(false);
    main_->MarkForUpdate();
    main_->Update();
    EXPECT_FALSE(Control(CMainWnd::kTurnCounterBack)->IsHiddenInTree());
    EXPECT_FALSE(Control(CMainWnd::kTurnCounterValues)->IsHiddenInTree());
    EXPECT_FALSE(label->IsHiddenInTree());
    GetGame()->SetCampaignRunning(0);
}

// Once the election has stopped the campaign (the summary's way out), a late refresh of the
// screen must not start it again: no clock, no opponent, and the campaign stays ended.
TEST_F(MainScreen, ARefreshAfterTheElectionDoesNotStartTheCampaignAgain)
{
    CAIThread::SetStartDelay(0);
    CAIThread::SetHandOverTimeout(100);
    world_->GetPlayer(1)->SetController(1);
    classGame* game = GetGame();
    main_->MarkForUpdate();
    main_->Show();
    ASSERT_TRUE(game->IsCampaignRunning());
    world_->SetCampaignOver(true);
    game->SetCampaignRunning(0);
    ASSERT_TRUE(game->IsCampaignEnded());
    main_->MarkForUpdate();
    main_->Update();
    EXPECT_FALSE(game->IsCampaignRunning());
    EXPECT_TRUE(game->IsCampaignEnded());
    EXPECT_EQ(game->GetAIThread(), nullptr);
    world_->SetCampaignOver(false);
    game->SetCampaignRunning(0);
    CAIThread::SetStartDelay(1000);
    CAIThread::SetHandOverTimeout(10000);
}

// The first showing of a campaign starts it: the computer opponent's thread is made and paused
// until the player ends the first week with the turn button, which lets it run.
TEST_F(MainScreen, TheOpponentWaitsForTheTurnButton)
{
    CAIThread::SetStartDelay(0);
    CAIThread::SetHandOverTimeout(100);
    world_->GetPlayer(1)->SetController(1);
    classGame* game = GetGame();
    ASSERT_EQ(game->GetAIThread(), nullptr);
    main_->MarkForUpdate();
    main_->Show();
    EXPECT_FALSE(main_->NeedsUpdate());
    CAIThread* opponent = game->GetAIThread();
    ASSERT_NE(opponent, nullptr);
    EXPECT_TRUE(opponent->IsSuspended());
    // A second showing does not start another thread or let this one go.
    main_->Show();
    EXPECT_EQ(game->GetAIThread(), opponent);
    EXPECT_TRUE(opponent->IsSuspended());
    Click(CMainWnd::kTurnButton);
    EXPECT_FALSE(opponent->IsSuspended());
    game->SetCampaignRunning(0);
    EXPECT_EQ(game->GetAIThread(), nullptr);
    CAIThread::SetStartDelay(1000);
    CAIThread::SetHandOverTimeout(10000);
}

// After the player ends the week, the opponent's own actions bring refreshes (their ticker
// lines): none of them may stop it again, or the week never ends. The next week's refresh stops it
// for the player's turn, and each refresh brings the panels up to date.
TEST_F(MainScreen, RefreshesAfterTheTurnButtonLeaveTheOpponentRunning)
{
    CAIThread::SetStartDelay(0);
    CAIThread::SetHandOverTimeout(100);
    world_->GetPlayer(1)->SetController(1);
    classGame* game = GetGame();
    main_->MarkForUpdate();
    main_->Show();
    CAIThread* opponent = game->GetAIThread();
    ASSERT_NE(opponent, nullptr);
    ASSERT_TRUE(opponent->IsSuspended());
    Click(CMainWnd::kTurnButton);
    ASSERT_FALSE(opponent->IsSuspended());

    world_->GetPlayer(0)->SetFunds(1450);
    main_->MarkForUpdate();   // the opponent's ticker line
    main_->Update();
    EXPECT_FALSE(opponent->IsSuspended());
    EXPECT_EQ(Text(CMainWnd::kFundsValue), "$1,450,000");

    world_->SetLastWeek(12);
    world_->SetCurrentWeek(4);
    main_->MarkForUpdate();   // the new week's
    main_->Update();
    EXPECT_TRUE(opponent->IsSuspended());
    EXPECT_EQ(Text(CMainWnd::kTurnCounterValues), "4/12");
    game->SetCampaignRunning(0);
    EXPECT_EQ(game->GetAIThread(), nullptr);
    CAIThread::SetStartDelay(1000);
    CAIThread::SetHandOverTimeout(10000);
}

// A layout without the screen's optional parts (no chat box, glows, ticker, lists, view list or
// panels' readouts): binding, showing, refreshing, a frame and every press skip what is absent,
// and what is there still works.
TEST_F(MainScreen, MissingOptionalControlsAreSkipped)
{
    const std::vector<int32_t> missing = {
        CMainWnd::kChatEntry,    CMainWnd::kChatHistory,   CMainWnd::kSendButton,  CMainWnd::kCloseChatButton,
        CMainWnd::kShowChatButton, CMainWnd::kInterestGlow, CMainWnd::kBuildGlow,  CMainWnd::kTicker,
        CMainWnd::kCardsList,    CMainWnd::kIssueList,     CMainWnd::kViewList,    CMainWnd::kFundsValue,
        CMainWnd::kStaminaValue, CMainWnd::kPollDemValue,  CMainWnd::kSelectedMore, CMainWnd::kTurnCounterValues,
        CMainWnd::kStateName,    CMainWnd::kEdgeScrollFirst, CMainWnd::kEdgeScrollLast};
    auto records = std::make_shared<UiObjectRecordList>();
    const UiObjectRecordListPtr full = MainLayout();
    for (const UiObjectRecord& record : *full) {
        bool skip = record.objId == "Lobby_Chat_Frame";
        for (int32_t index : missing) skip = skip || record.objId == CMainWnd::kControlNames[index];
        if (!skip) records->push_back(record);
    }
    root_->DeleteAllChildren();
    main_ = new CMainWnd(root_);
    main_->SetLayoutRecords(records);
    main_->SetUsesLayout(1);
    main_->Initialize();
    ASSERT_TRUE(main_->IsInitialized());
    for (int32_t index : missing) EXPECT_EQ(Control(index), nullptr) << CMainWnd::kControlNames[index];

    GetGame()->SetMultiplayer(1, 0);
    main_->MarkForUpdate();
    main_->Show();
    main_->OnShow();
    main_->UpdateCandidatePanel(world_->GetPlayer(0));
    main_->UpdateStaminaReadout();
    main_->UpdatePollBar();
    main_->UpdateWeekCounter();
    main_->UpdateSelectedStatePanel(0);
    main_->UpdateSelectedObjectPanel(-1);
    main_->RefreshActivistCards(0);
    main_->RefreshActivistCards(1);
    main_->UpdateTurnButton(0);
    main_->ToggleChatBox(0);
    EXPECT_TRUE(main_->IsChatBoxHidden());
    main_->AddChatLine("[Rita]: hello");
    main_->AddChatLine(nullptr);
    EXPECT_FALSE(main_->HasChatEntryFocus());
    EXPECT_EQ(main_->SendEvent(MWinMsg::Word(MWinMsg::FrameUpdate), 16, 0), 1);
    EXPECT_EQ(main_->SendEvent(MWinMsg::Word(MWinMsg::KeyDown), 'T', 0), 1);
    for (int32_t index : missing) EXPECT_EQ(Notify(kPressed, index), 0) << CMainWnd::kControlNames[index];
    GetGame()->SetMultiplayer(0, 0);

    // What the layout has still answers.
    flow_.modes.clear();
    Click(CMainWnd::kAssetsButton);
    EXPECT_EQ(flow_.modes, (std::vector<int32_t>{16}));
    EXPECT_EQ(Text(CMainWnd::kCandidateName), "Leo Left");
}

// Brought up through the popup queue before its layout was read: the first frame asks for the
// layout and shows nothing, the next binds the shipped layout and shows the screen.
TEST_F(MainScreen, AScreenStillLoadingShowsNothingThatFrame)
{
    root_->DeleteAllChildren();
    main_ = new CMainWnd(root_);
    main_->Hide(0);
    ASSERT_FALSE(main_->HasRecords());
    CreateMilestoneEvents();
    SignalMilestone(Milestone::InitialWindowsCreated);
    CBXPopupManager popups;
    SetPopupManager(&popups);
    popups.SetKindWindow(19, main_);
    popups.QueuePopup(19, 0);
    popups.Update();
    EXPECT_TRUE(main_->IsHiddenInTree());
    EXPECT_FALSE(main_->IsInitialized());
    EXPECT_TRUE(main_->HasRecords());   // asked for
    EXPECT_EQ(popups.GetQueueLength(), 1u);
    popups.Update();
    EXPECT_TRUE(main_->IsInitialized());
    EXPECT_FALSE(main_->IsHiddenInTree());
    EXPECT_NE(Control(CMainWnd::kTurnButton), nullptr);
    popups.Clear(0);
    SetPopupManager(nullptr);
    CloseMilestoneEvents();
}

TEST_F(MainScreen, HoverPreviewsAViewAndLeavingRestoresTheLastClickedOne)
{
    struct Step {
        uint32_t code;
        int32_t button;
        uint32_t mapMode;
    } steps[] = {
        {0x8573, CMainWnd::kViewButton3, 3},   // electoral preview
        {0x8572, CMainWnd::kViewButton3, 4},   // back to polling, the first chosen view
        {kPressed, CMainWnd::kViewButton4, 2}, // wealth chosen
        {0x8573, CMainWnd::kViewButton2, 1},   // awareness preview
        {0x8572, CMainWnd::kViewButton2, 2},   // back to wealth
        {0x8573, CMainWnd::kViewButton5, 7},
        {0x8572, CMainWnd::kViewButton5, 2},
    };
    for (const Step& step : steps) {
        if (step.code == kPressed) Click(step.button);
        else EXPECT_EQ(Notify(step.code, step.button), 1);
        EXPECT_EQ(world_->GetMapMode(), step.mapMode) << std::hex << step.code << " " << std::dec << step.button;
    }
    EXPECT_EQ(CMainWnd::GetChosenView(), 2u);
    EXPECT_TRUE(main_->IsControlChecked(CMainWnd::kViewButton4));
    EXPECT_FALSE(main_->IsControlChecked(CMainWnd::kViewButton1));
    main_->SetMapViewButton(3);
    EXPECT_TRUE(main_->IsControlChecked(CMainWnd::kViewButton3));
    main_->SetMapViewButton(5);   // no button
    for (int32_t b = CMainWnd::kViewButton1; b <= CMainWnd::kViewButton5; ++b) EXPECT_FALSE(main_->IsControlChecked(b));
}

TEST_F(MainScreen, ButtonsSetTheirActionModes)
{
    classCandidate* candidate = world_->GetActiveCandidate();
    ASSERT_NE(candidate, nullptr);
    struct Row {
        int32_t button;
        bool standing;
        std::vector<int32_t> modes;
    } rows[] = {
        {CMainWnd::kAssetsButton, false, {16}},    {CMainWnd::kInterestButton, false, {12}},
        {CMainWnd::kPollsButton, false, {13}},     {CMainWnd::kCandidateButton, false, {5}},
        {CMainWnd::kSpeechButton, false, {}},      {CMainWnd::kSpeechButton, true, {3}},
        {CMainWnd::kFundRaisingButton, false, {}}, {CMainWnd::kFundRaisingButton, true, {4}},
        {CMainWnd::kAdButton, false, {}},          {CMainWnd::kAdButton, true, {2}},
        {CMainWnd::kBuildButton, true, {7}},
    };
    for (const Row& row : rows) {
        flow_.modes.clear();
        candidate->SetCurrentState(row.standing ? 0 : -1);
        Click(row.button);
        EXPECT_EQ(flow_.modes, row.modes) << CMainWnd::kControlNames[row.button] << " standing " << row.standing;
    }
    // The strategy view turns action mode 18 on; any other view turns it off again.
    flow_.modes.clear();
    main_->SetViewMode(7);
    EXPECT_EQ(flow_.modes, (std::vector<int32_t>{18}));
    EXPECT_EQ(main_->GetViewMode(), 7);
}

// A refresh (the other side's ad, a ticker line) leaves the player's open dialog open; with none
// open it still follows the map's view.
TEST_F(MainScreen, ARefreshLeavesAnOpenActionDialogOpen)
{
    struct Row {
        int32_t actionMode;
        uint32_t mapMode;
        std::vector<int32_t> modes;
    } rows[] = {{3, 4, {}}, {2, 7, {}}, {18, 4, {0}}, {0, 7, {18}}, {0, 4, {}}};
    for (const Row& row : rows) {
        world_->SetActionModeValue(row.actionMode);
        world_->SetMapModeValue(row.mapMode);
        flow_.modes.clear();
        main_->MarkForUpdate();
        main_->Update();
        EXPECT_EQ(flow_.modes, row.modes) << "action " << row.actionMode << " view " << row.mapMode;
    }
    world_->SetActionModeValue(0);
    world_->SetMapModeValue(4);
}

TEST_F(MainScreen, QuickActionsOnRightClick)
{
    g_boxes.clear();
    classPlayer* player = world_->GetPlayer(0);
    // Without a chosen activist kind the right-click opens the special interests.
    flow_.modes.clear();
    EXPECT_EQ(Notify(kRightPressed, CMainWnd::kInterestButton), 1);
    EXPECT_EQ(flow_.modes, (std::vector<int32_t>{12}));
    CMainWnd::SetChosenActivistKind(1);
    player->CountHire(1);
    player->CountHire(1);
    ASSERT_EQ(player->GetActivistsHiredThisWeek(), 2);
    Notify(kRightPressed, CMainWnd::kInterestButton);
    ASSERT_EQ(g_boxes.size(), 1u);
    EXPECT_EQ(g_boxes.back(), (std::pair<std::string, std::string>{"two this week", "Capital"}));
    player->ResetActivistsHiredThisWeek();
    Notify(kRightPressed, CMainWnd::kInterestButton);   // no capital, no state: refused
    ASSERT_EQ(g_boxes.size(), 2u);
    EXPECT_EQ(g_boxes.back().first, "need capital");

    // The quick build marks the build pending; a tired candidate gets the stamina box.
    world_->GetActiveCandidate()->SetCurrentState(0);
    player->GetCandidate()->AddStamina(-10);
    Notify(kRightPressed, CMainWnd::kBuildButton);
    EXPECT_TRUE(main_->IsBuildPending());
    ASSERT_EQ(g_boxes.size(), 3u);
    EXPECT_EQ(g_boxes.back().first, "too tired");
}

TEST_F(MainScreen, ElectionNightLockLetsOnlyOrdinaryKeysSendAndTurnThrough)
{
    GetGameShell()->SetUILocked(1);
    world_->SetCampaignOver(true);
    flow_.modes.clear();
    EXPECT_EQ(Notify(kPressed, CMainWnd::kAssetsButton), 0);
    EXPECT_EQ(Notify(kPressed, CMainWnd::kMenuButton), 0);
    EXPECT_EQ(Notify(0x8573, CMainWnd::kViewButton3), 0);
    EXPECT_EQ(world_->GetMapMode(), 0u);
    EXPECT_EQ(Notify(kPressed, CMainWnd::kTurnButton), 1);
    EXPECT_EQ(Notify(kPressed, CMainWnd::kSendButton), 1);
    GetGame()->SetMultiplayer(1, 0);
    for (WPARAM key : {WPARAM{0x110}, WPARAM{0x11B}, WPARAM{'T' | 0x4000}})
        EXPECT_EQ(main_->SendEvent(MWinMsg::Word(MWinMsg::KeyDown), key, 0), 0) << std::hex << key;
    EXPECT_TRUE(main_->IsChatBoxHidden());
    EXPECT_EQ(main_->SendEvent(MWinMsg::Word(MWinMsg::KeyDown), 'T', 0), 1);   // an ordinary key reaches it
    EXPECT_FALSE(main_->IsChatBoxHidden());
    EXPECT_TRUE(flow_.modes.empty());
    GetGameShell()->SetUILocked(0);
}

TEST_F(MainScreen, ChatBoxOnlyInANetworkGame)
{
    main_->ToggleChatBox(0);
    EXPECT_TRUE(main_->IsChatBoxHidden());
    main_->Show();
    EXPECT_TRUE(Hidden(CMainWnd::kShowChatButton));
    EXPECT_EQ(MWin::SendMessage(main_, MWinMsg::Word(MWinMsg::KeyDown), 'T', 0), 0);   // single player: not the screen's
    EXPECT_TRUE(main_->IsChatBoxHidden());

    GetGame()->SetMultiplayer(1, 0);
    main_->ToggleChatBox(1);
    EXPECT_FALSE(Hidden(CMainWnd::kShowChatButton));
    EXPECT_EQ(MWin::SendMessage(main_, MWinMsg::Word(MWinMsg::KeyDown), 'T', 0), 1);
    EXPECT_FALSE(main_->IsChatBoxHidden());
    EXPECT_TRUE(main_->HasChatEntryFocus());
    EXPECT_TRUE(Hidden(CMainWnd::kShowChatButton));
    EXPECT_EQ(MWin::SendMessage(main_, MWinMsg::Word(MWinMsg::KeyDown), 'T', 0), 1);
    EXPECT_TRUE(main_->IsChatBoxHidden());

    main_->AddChatLine("[Rita]: hello");
    EXPECT_FALSE(main_->IsChatBoxHidden());
    main_->AddChatLine("%n <CandidateName>");
    EXPECT_EQ(main_->GetChatLines(), (std::vector<std::string>{"[Rita]: hello", "%n <CandidateName>"}));
    main_->AddChatLine(nullptr);
    EXPECT_TRUE(main_->GetChatLines().empty());
    Click(CMainWnd::kCloseChatButton);
    EXPECT_TRUE(main_->IsChatBoxHidden());
    Click(CMainWnd::kShowChatButton);
    EXPECT_FALSE(main_->IsChatBoxHidden());
}

// Two engines on loopback: what the player types and sends from the chat box reaches the other
// engine as game chat, plain or as an action with "/me" (any case); the received lines handed to
// the main screen's chat receiver (as the controller does) open its chat box and show there.
TEST_F(MainScreen, ChatLinesTravelToTheOtherEngine)
{
    const MultiplayerEngineSettings saved = GetMultiplayerEngineSettings();
    GetMultiplayerEngineSettings().serverPort = mp_test::FreeUdpPort();
    static std::vector<std::string> received;
    received.clear();
    CMultiplayerEngine host, guest;
    guest.SetPacketCallback([](const MultiplayerPacket* p) {
        if (GetMessageIdentifier(p->data, p->length, nullptr) == MP_MSG_GAME_CHAT)
            received.emplace_back(reinterpret_cast<const char*>(p->data), p->length);
        return 1;
    });
    MultiplayerStartupSettings settings;
    settings.role = MultiplayerStartupSettings::Server;
    settings.maximumConnections = 2;
    ASSERT_TRUE(host.Startup(&settings));
    ASSERT_TRUE(guest.StartAsClient("127.0.0.1", GetMultiplayerEngineSettings().serverPort));
    ASSERT_TRUE(mp_test::WaitFor([&] { return guest.IsConnectedToServer(FALSE) && host.GetPeer()->NumberOfConnections() == 1; },
                                 [&] { host.ProcessPackets(); guest.ProcessPackets(); }));
    GetGame()->Init(nullptr, &host);
    GetGame()->SetMultiplayer(1, 1);
    main_->ToggleChatBox(0);
    ASSERT_FALSE(main_->IsChatBoxHidden());

    for (const char* typed : {"hello there", "/ME waves"}) {
        main_->SetEntryText(CMainWnd::kChatEntry, typed, 200);
        Click(CMainWnd::kSendButton);
    }
    const bool arrived = mp_test::WaitFor([&] { return received.size() >= 2; },
                                          [&] { host.ProcessPackets(); guest.ProcessPackets(); });
    GetGame()->Init(nullptr, nullptr);
    GetMultiplayerEngineSettings() = saved;
    ASSERT_TRUE(arrived);
    std::string name = world_->GetPlayerName();
    if (name.empty()) name = world_->GetPlayer(static_cast<int32_t>(world_->GetActivePlayer()))->GetName();
    EXPECT_NE(received[0].find("[" + name + "]: hello there"), std::string::npos) << received[0];
    EXPECT_NE(received[1].find("*" + name + " "), std::string::npos) << received[1];
    EXPECT_NE(received[1].find("waves"), std::string::npos) << received[1];
    EXPECT_EQ(received[1].find("/ME"), std::string::npos) << received[1];

    GetGame()->SetMultiplayer(1, 0);   // now the guest's screen
    main_->AddChatLine(nullptr);
    main_->ToggleChatBox(1);
    ASSERT_TRUE(main_->IsChatBoxHidden());
    for (const std::string& bytes : received) {
        bool timestamped = false;
        ASSERT_EQ(GetMessageIdentifier(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &timestamped),
                  MP_MSG_GAME_CHAT);
        const size_t header = timestamped ? 10 : 1;
        RakNet::BitStream stream(reinterpret_cast<const unsigned char*>(bytes.data()) + header, bytes.size() - header, false);
        std::string text;
        ASSERT_TRUE(ReadEngineStringField(stream, text));
        EXPECT_TRUE(ShowMainScreenChatLine(text.c_str()));
    }
    EXPECT_FALSE(main_->IsChatBoxHidden());
    const std::vector<std::string> shown{CMainWnd::ComposeChatLine(name, "hello there"),
                                         CMainWnd::ComposeChatLine(name, "/ME waves")};
    EXPECT_EQ(main_->GetChatLines(), shown);
    auto* history = dynamic_cast<ListBox*>(main_->GetControl(CMainWnd::kChatHistory));
    ASSERT_NE(history, nullptr);
    EXPECT_EQ(history->GetItemCount(), 2);
}

TEST_F(MainScreen, ChatLinesKeepNamesAndTextsPlain)
{
    const std::string longName(300, 'n');
    struct Row {
        std::string name, entry, line;
    } rows[] = {
        {"Leo", "hello", "[Leo]: hello"},
        {"Leo", "/me waves", "*Leo waves"},
        {"Leo", "/ME shouts", "*Leo shouts"},
        {"Leo", "/me  two", "*Leo  two"},
        {"Leo", "/mewaves", "*Leo waves"},
        {"Leo", "/mE", "*Leo "},
        {"Leo", "/m", "[Leo]: /m"},
        {"Leo", "me too", "[Leo]: me too"},
        {"%n%s", "%d <CandidateName>", "[%n%s]: %d <CandidateName>"},
        {"<CandidateName>", "/me %s", "*<CandidateName> %s"},
        {longName, "hi", "[" + longName + "]: hi"},
    };
    for (const Row& row : rows) EXPECT_EQ(CMainWnd::ComposeChatLine(row.name, row.entry), row.line) << row.entry;
}

TEST_F(MainScreen, EdgeScrollingKeepsEachAxisFraction)
{
    // One strip gives 40 a second: over a second of 16 ms frames the map moves 40 (+-1).
    float rest[2] = {0.0f, 0.0f};
    long sumX = 0, sumY = 0;
    for (int frame = 0; frame < 62; ++frame) {
        const POINT sent = CMainWnd::AccumulateScroll(rest, 40.0f, -40.0f, 0.016f);
        sumX += sent.x;
        sumY += sent.y;
    }
    EXPECT_NEAR(sumX, 40, 1);
    EXPECT_NEAR(sumY, -40, 1);
    // Nothing is lost across frames that send nothing, and bad time steps send nothing.
    float slow[2] = {0.0f, 0.0f};
    EXPECT_EQ(CMainWnd::AccumulateScroll(slow, 10.0f, 0.0f, 0.05f).x, 0);
    EXPECT_EQ(CMainWnd::AccumulateScroll(slow, 10.0f, 0.0f, 0.05f).x, 1);
    float bad[2] = {0.0f, 0.0f};
    const POINT none = CMainWnd::AccumulateScroll(bad, 1e30f, NAN, 1e30f);
    EXPECT_EQ(none.y, 0);
    EXPECT_EQ(bad[1], 0.0f);
}

TEST_F(MainScreen, TurnButtonText)
{
    main_->UpdateTurnButton(1);
    EXPECT_EQ(Text(CMainWnd::kTurnButton), "End Turn");   // single player never waits
    GetGame()->SetMultiplayer(1, 0);
    main_->UpdateTurnButton(1);
    EXPECT_EQ(Text(CMainWnd::kTurnButton), "Waiting");
    CMainWnd::TurnClock clock;
    clock.timed = true;
    clock.elapsedFraction = 0.25f;
    clock.turnMilliseconds = 60000;
    CMainWnd::SetTurnClock(clock);
    main_->UpdateTurnButton(0);
    EXPECT_EQ(Text(CMainWnd::kTurnButton), "45");
    clock.summariesKept = true;
    clock.summaryWeek = 2;   // below the current week 3
    CMainWnd::SetTurnClock(clock);
    main_->UpdateTurnButton(0);
    EXPECT_EQ(Text(CMainWnd::kTurnButton), "Summary");
    main_->UpdateActionButtons();
    for (int32_t b : {CMainWnd::kSpeechButton, CMainWnd::kFundRaisingButton, CMainWnd::kInterestButton,
                      CMainWnd::kAdButton, CMainWnd::kBuildButton})
        EXPECT_TRUE(Control(b)->IsDisabled()) << CMainWnd::kControlNames[b];
}

// With the game's clock running its weeks in real time the button counts down the world's week
// fraction of the clock's week (the stand-in clock's week has no length, so 0 is left); a paused
// clock, or none, leaves the plain text.
TEST_F(MainScreen, TurnButtonFollowsTheCampaignClock)
{
    GetGame()->SetMultiplayer(1, 0);
    CTurnIncrementProcess clock;
    standins::g_clock = &clock;
    clock.SetActive(true);
    world_->SetWeekFraction(0.5f);
    main_->UpdateTurnButton(0);
    EXPECT_EQ(Text(CMainWnd::kTurnButton), "0");
    EXPECT_TRUE(CMainWnd::GetTurnClock().timed);
    EXPECT_EQ(CMainWnd::GetTurnClock().elapsedFraction, 0.5f);
    clock.SetActive(false);
    main_->UpdateTurnButton(0);
    EXPECT_EQ(Text(CMainWnd::kTurnButton), "End Turn");
    standins::g_clock = nullptr;
    clock.SetActive(true);
    main_->UpdateTurnButton(0);
    EXPECT_EQ(Text(CMainWnd::kTurnButton), "End Turn");
}

TEST_F(MainScreen, CandidatePanelFundsBalanceAndStamina)
{
    classPlayer* player = world_->GetPlayer(0);
    player->SetFunds(1234);
    main_->UpdateCandidatePanel(player);
    EXPECT_EQ(Text(CMainWnd::kFundsValue), "$1,234,000");
    EXPECT_EQ(Text(CMainWnd::kCandidateName), "Leo Left");
    // No structures and no ads: a balance of 0, yellow.
    EXPECT_EQ(Control(CMainWnd::kFundsValue)->GetTextColor(), 0xFFFFFF00u);
    EXPECT_EQ(Aux(CMainWnd::kFundsValue), "$0 per week");
    EXPECT_EQ(Text(CMainWnd::kStaminaValue), "(10/10)");
    EXPECT_EQ(Control(CMainWnd::kStaminaValue)->GetTextColor(), 0xFFFFFFFFu);
    player->GetCandidate()->AddStamina(-10);
    main_->UpdateStaminaReadout();
    EXPECT_EQ(Text(CMainWnd::kStaminaValue), "(0/10)");
    EXPECT_EQ(Control(CMainWnd::kStaminaValue)->GetTextColor(), 0xFFFF0000u);

    const uint32_t before = main_->GetColor();
    main_->SetPartyColors(4);
    EXPECT_EQ(main_->GetColor(), before);
    EXPECT_EQ(main_->GetParty(), 0);

    // The counter's second number: the campaign's last week while no weekly summaries are
    // kept, else the week of the last summary shown.
    world_->SetLastWeek(12);
    const CMainWnd::TurnClock saved = CMainWnd::GetTurnClock();
    struct Case {
        bool kept;
        uint32_t summaryWeek;
        const char* text;
    };
    for (const Case& c : {Case{false, 0, "3/12"}, Case{false, 2, "3/12"}, Case{true, 2, "3/2"}}) {
        CMainWnd::TurnClock clock = saved;
        clock.summariesKept = c.kept;
        clock.summaryWeek = c.summaryWeek;
        CMainWnd::SetTurnClock(clock);
        main_->UpdateWeekCounter();
        EXPECT_EQ(Text(CMainWnd::kTurnCounterValues), c.text) << c.kept << " " << c.summaryWeek;
    }
    CMainWnd::SetTurnClock(saved);
}

// Ads that cost more each week than the structures bring: the funds turn red and the weekly
// balance reads as a loss ("-$2,000 per week", thousands of dollars as dollars).
TEST_F(MainScreen, ANegativeWeeklyBalanceReadsAsALossInRed)
{
    classPlayer* player = world_->GetPlayer(0);
    AdRecord record;
    record.ownerSide = 0;
    record.subjectSide = 0;
    record.type = 2;
    record.issue = "TAXES";
    record.positive = 1;
    record.stateAsked = 0;
    ASSERT_GE(world_->AddAd(record, 41), 0);
    classAd* ad = world_->FindAd(41);
    ASSERT_NE(ad, nullptr);
    const int32_t upkeep = ad->GetUpkeep();
    ASSERT_GT(upkeep, 0);
    ASSERT_LT(upkeep, 1000);
    player->ApplyWeeklyUpdate();
    main_->UpdateCandidatePanel(player);
    EXPECT_EQ(Aux(CMainWnd::kFundsValue), "-$" + std::to_string(upkeep) + ",000 per week");
    EXPECT_EQ(Control(CMainWnd::kFundsValue)->GetTextColor(), 0xFFFF0000u);
    // The other side's ads are not this player's costs.
    world_->GetPlayer(1)->ApplyWeeklyUpdate();
    main_->UpdateCandidatePanel(world_->GetPlayer(1));
    EXPECT_EQ(Aux(CMainWnd::kFundsValue), "$0 per week");
}

// The national poll bar: the undecided share is spread over both sides in proportion, a third
// of the half on top of each, and what is left stays undecided; the three numbers add up to 100.
TEST_F(MainScreen, ThePollBarSpreadsTheUndecided)
{
    struct Row {
        float first, second, undecided;
        const char* shown[3];
    } rows[] = {
        {40, 40, 20, {"48 %", "48 %", "4 %"}},
        {45, 15, 40, {"66 %", "26 %", "8 %"}},
        {0, 0, 100, {"41 %", "41 %", "18 %"}},
        {50, 50, 0, {"50 %", "50 %", "0 %"}},
    };
    for (const Row& row : rows) {
        PartyTriple poll;
        poll[0] = row.first;
        poll[1] = row.second;
        poll[2] = row.undecided;
        world_->SetPollHistory(static_cast<int32_t>(world_->GetCurrentWeek()), poll);
        main_->UpdatePollBar();
        EXPECT_EQ(Text(CMainWnd::kPollDemValue), row.shown[0]) << row.first << "/" << row.second;
        EXPECT_EQ(Text(CMainWnd::kPollRepValue), row.shown[1]) << row.first << "/" << row.second;
        EXPECT_EQ(Text(CMainWnd::kPollIndValue), row.shown[2]) << row.first << "/" << row.second;
    }
}

TEST_F(MainScreen, SelectedStatePanelShowsTheTopThreeIssues)
{
    main_->UpdateSelectedStatePanel(0);
    EXPECT_EQ(Text(CMainWnd::kStateName), "Ohio");
    EXPECT_EQ(Text(CMainWnd::kStateVotes), "18");
    auto* list = dynamic_cast<CCustomListBox*>(Control(CMainWnd::kIssueList));
    ASSERT_NE(list, nullptr);
    // The rows: the three issues with the largest importance, largest first.
    std::vector<CStateIssueListEntry*> rows;
    for (CCustomListBoxEntry* entry : list->GetEntries())
        if (auto* row = dynamic_cast<CStateIssueListEntry*>(entry)) rows.push_back(row);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0]->GetIssueKey(), "TAXES");
    EXPECT_EQ(rows[1]->GetIssueKey(), "GUNS");
    EXPECT_EQ(rows[2]->GetIssueKey(), "ROADS");
    // Taxes: importance 9 x position 7 for every party.
    EXPECT_EQ(rows[0]->GetColumnValue(0), 63);
    EXPECT_EQ(rows[1]->GetColumnValue(2), -30);
    main_->UpdateSelectedStatePanel(0);   // refilled, not added to
    EXPECT_EQ(list->GetEntries().size(), 3u);
    main_->UpdateSelectedStatePanel(7);   // no such state: nothing changes
    EXPECT_EQ(main_->GetSelectedState(), 0);
}

TEST(IssueRows, FavourImportanceAndStrengthAtTheirBoundaries)
{
    struct Favour {
        int16_t position;
        const char* key;
    } favours[] = {{6, "StronglyFavor"}, {5, "Favor"},  {2, "Favor"},   {1, "Indifferent"}, {-2, "Indifferent"},
                   {-3, "Oppose"},       {-5, "Oppose"}, {-6, "StronglyOppose"}};
    for (const Favour& f : favours) EXPECT_STREQ(IssueRows::FavorKey(f.position), f.key) << f.position;
    struct Importance {
        int16_t value;
        const char* key;
    } importances[] = {{8, "VeryImportant"}, {7, "SomewhatImportant"}, {4, "SomewhatImportant"}, {3, "NotImportant"}};
    for (const Importance& i : importances) EXPECT_STREQ(IssueRows::ImportanceKey(i.value), i.key) << i.value;
    struct Strength {
        int32_t value;
        bool own;
        int32_t gender;
        const char* key;
    } strengths[] = {{-51, true, 0, "StronglyDefined"},  {-50, true, 0, "ModeratelyDefined"},
                     {-16, true, 0, "ModeratelyDefined"}, {-15, true, 0, "NotDefined"},
                     {51, false, 1, "StronglyFemale"},   {51, false, 0, "StronglyMale"},
                     {16, false, 1, "ModeratelyFemale"}, {0, false, 0, "NotDefinedMale"}};
    for (const Strength& s : strengths) EXPECT_STREQ(IssueRows::StrengthKey(s.value, s.own, s.gender), s.key) << s.value;
}

TEST(IssueRows, SmileysAndTrendArrows)
{
    struct Bucket {
        float product;
        const char* picture;
    } buckets[] = {{90, "gfx/icons/Smiley_Super_Strongly_Support.png"},
                   {89, "gfx/icons/Smiley_Strongly_Support.png"},
                   {-80, "gfx/icons/Smiley_Super_Strongly_Oppose.png"},
                   {-79, "gfx/icons/Smiley_Strongly_Oppose.png"},
                   {0, "gfx/icons/Smiley_Dont_Care.png"}};
    for (const Bucket& b : buckets) EXPECT_STREQ(IssueRows::SmileyImagePath(RatingBucket(b.product)), b.picture) << b.product;
    EXPECT_STREQ(IssueRows::SmileyImagePath(0), "");
    EXPECT_STREQ(IssueRows::SmileyImagePath(8), "");
    EXPECT_STREQ(IssueRows::TrendImagePath(0.5f), "Game\\Gfx\\Icons\\Trend_Icon_Up.png");
    EXPECT_STREQ(IssueRows::TrendImagePath(-0.5f), "Game\\Gfx\\Icons\\Trend_Icon_Down.png");
    EXPECT_STREQ(IssueRows::TrendImagePath(0.0f), "Game\\Gfx\\Icons\\Trend_Icon_Flat.png");
    TestIssue issue("TAXES", false, 1, 1);
    issue.AddRankHistory(0, 5);   // one value: no trend
    EXPECT_STREQ(IssueRows::TrendImagePath(issue.GetRankTrend(0, 8)), "Game\\Gfx\\Icons\\Trend_Icon_Flat.png");
}

TEST_F(MainScreen, RowToolTipsInTheirFormats)
{
    EXPECT_EQ(IssueRows::VoterToolTip("taxes", 63, 7, 9, -1), "You strongly favor taxes and it matters a lot (63)");
    EXPECT_EQ(IssueRows::CandidateToolTip("taxes", -51, true, 0), "You oppose taxes strongly(-51)");
    EXPECT_EQ(IssueRows::CandidateToolTip("taxes", 51, false, 1), "Your opponent favors taxes and she means it(51)");
    EXPECT_EQ(IssueRows::CandidateToolTip("%s<x>", -3, false, 0), "Your opponent opposes %s<x> but he is vague(-3)");

    CStateIssueListEntry row(main_);
    row.SetIssue("TAXES", "Taxes");
    row.SetColumn(0, 63, "gfx/icons/Smiley_Strongly_Support.png");
    row.SetColumn(4, 1, "ignored.png");
    EXPECT_EQ(row.GetColumnValue(0), 63);
    row.SetVoterToolTip("Taxes", -10, -5, 2, 5, -1);
    ASSERT_NE(row.GetControl(CStateIssueListEntry::kColumn1), nullptr);
    EXPECT_STREQ(row.GetControl(CStateIssueListEntry::kColumn1)->GetToolTipText(),
                 "You oppose Taxes but it hardly matters (-10)");
    row.SetCandidateToolTip("Taxes", 5, 4, 0);
    EXPECT_EQ(row.GetControl(CStateIssueListEntry::kColumn1)->GetToolTipText(), nullptr);
}

} // namespace
