// The main screen driven the way a player drives it: SDL mouse and key events pushed into the
// offscreen main window go through the Windows layer, the shell's message handler and the game's
// root window to the screen (its shipped pack). Each row says what a press must lead to: a popup
// request, a record sent to the host, a chat box, a glow.
#include <gtest/gtest.h>
#include <SDL.h>

#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "engine/ui/CCustomListBox.h"
#include "engine/ui/CKeyMapManager.h"
#include "engine/ui/ControlFactory.h"
#include "engine/ui/MWin.h"
#include "game/campaign/CampaignPresenter.h"
#include "game/campaign/PopupPayloads.h"
#include "game/campaign/classCandidate.h"
#include "game/campaign/classGame.h"
#include "game/campaign/classPlayer.h"
#include "game/campaign/classState.h"
#include "game/campaign/classWorld.h"
#include "game/campaign/CPoliticalActivist.h"
#include "game/map/CEdgeScroll.h"
#include "game/map/CMapDisplay.h"
#include "game/shell/GameScreens.h"
#include "game/map/CMapIconManager.h"
#include "game/map/MapIconKinds.h"
#include "game/scene/MapIconData.h"
#include "game/screens/CActivistCardEntryWnd.h"
#include "game/campaign/CBXMessageData.h"
#include "game/screens/CMainWnd.h"
#include "game/screens/CScreensPresenter.h"
#include "game/screens/CTickerWnd.h"
#include "game/shell/CBXPopupManager.h"
#include "game/shell/CBasicGameShell.h"
#include "game/shell/GameFlowServices.h"
#include "game/shell/GameMessages.h"
#include "game/shell/MilestoneEvents.h"
#include "game/shell/RootWindowEvents.h"
#include "platform/d3d9/D3DXGdi.h"
#include "platform/win32/Windows.h"
#include "tests/game/screens/ActionDialogsFixture.h"
#include "tests/game/shell/ShellWindowForget.h"
#include "tests/game/shell/ShellWindowFill.h"

namespace {
// The program fills in the shell's table of its windows at start-up; here with the real screen.
const bool g_mainScreenLinked = (shellwindowfill::MainScreen(), true);
}  // namespace

namespace {

using actiondialogs::Boxes;
using actiondialogs::Sent;

constexpr int kWidth = 1280, kHeight = 720;
constexpr int32_t kMenuKind = 7;
constexpr int32_t kNewsKind = 35;
constexpr int32_t kStateDetailsKind = 38;

struct ScreenHost : bxtest::TestHost {
    int32_t GetScreenWidth() override { return kWidth; }
    int32_t GetScreenHeight() override { return kHeight; }
};

struct WorldFlow : IGameFlowServices {
    void SetWorldActionMode(int32_t mode) override
    {
        if (classWorld* world = GetWorld()) world->SetActionMode(mode);
    }
};

// Messages posted to no window (the game's main window is not set here), as they were posted.
std::vector<MSG>& ThreadMessages()
{
    static std::vector<MSG> messages;
    return messages;
}

void Pump()
{
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (!msg.hwnd) ThreadMessages().push_back(msg);
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

// The identifiers of the records sent since the last look.
std::vector<uint32_t> SentIdentifiers()
{
    std::vector<uint32_t> ids;
    for (const auto& bytes : Sent()) {
        GameMessage message;
        ids.push_back(ReadGameMessage(bytes.data(), bytes.size(), message) ? message.identifier : 0xFFFFFFFFu);
    }
    return ids;
}

class MainScreenEvents : public actiondialogs::World {
public:
    void SetUp() override
    {
        World::SetUp();
        MWin::SetWindowHost(&screenHost_);
        root_->SetSize(kWidth, kHeight);
        // Keys reach the screen the way the game's root window hands them on.
        root_->SetCallback(RootWindowEvent);
        world_->BuildStructureDefinitions();
        world_->SetCurrentWeek(3);
        world_->SetLastWeek(20);
        CreateMilestoneEvents();
        SignalMilestone(Milestone::InitialWindowsCreated);
        SignalMilestone(Milestone::GameWindowsCreated);
        SetPopupManager(&popups_);
        SetGameFlowServices(&flow_);
        SetCampaignPresenter(&presenter_);

        RegisterUserType("EdgeScroll", CreateEdgeScroll);
        RegisterUserType(CTickerWnd::TypeName(), CTickerWnd::CreateFromLayout);
        main_ = new CMainWnd(root_);
        main_->Hide(0);
        main_->LoadLayout();
        ASSERT_TRUE(main_->IsReady());
        popups_.SetKindWindow(19, main_);

        WNDCLASSEXA wc{};
        wc.cbSize = sizeof(wc);
        wc.style = CS_OWNDC;
        wc.lpfnWndProc = ShellWindowProc;
        wc.lpszClassName = "BxMainScreenEvents";
        RegisterClassExA(&wc);   // a second test finds the class registered
        window_ = CreateWindowExA(0, "BxMainScreenEvents", "", WS_POPUP | WS_VISIBLE, 0, 0, kWidth, kHeight, nullptr,
                                  nullptr, nullptr, nullptr);
        ASSERT_NE(window_, nullptr);
        sdl_ = bx::win32::GetDisplayWindow(window_);
        ASSERT_NE(sdl_, nullptr);

        world_->SetActionMode(0);
        for (int i = 0; i < 4; ++i) popups_.Update();
        ASSERT_FALSE(main_->IsHiddenInTree());
        main_->UpdateSelectedStatePanel(0);
        Sent().clear();
    }
    void TearDown() override
    {
        if (window_) {
            ShellTestAccess::Forget(*GetGameShell());
            DestroyWindow(window_);
            Pump();
        }
        popups_.Clear(0);
        SetCampaignPresenter(nullptr);
        SetGameFlowServices(nullptr);
        SetPopupManager(nullptr);
        root_->DeleteAllChildren();
        MWin::FlushPendingDeletions();
        EXPECT_EQ(CMapDisplay::GetScreenCommands(), nullptr) << "the map's keys reach no screen once it has gone";
        CloseMilestoneEvents();
        world_->ReleaseStructureDefinitions();
        World::TearDown();
    }

    void Move(int x, int y)
    {
        screenHost_.mouse = {x, y};
        SDL_Event event{};
        event.type = SDL_MOUSEMOTION;
        event.motion.windowID = SDL_GetWindowID(sdl_);
        event.motion.x = x;
        event.motion.y = y;
        SDL_PushEvent(&event);
        Pump();
    }
    // A click of the button in the middle of the main screen's control, as SDL reports it; the
    // pointer leaves afterwards so that the next click enters its control afresh.
    void Click(int32_t control, uint8_t button = SDL_BUTTON_LEFT)
    {
        MWin* target = main_->GetControl(control);
        ASSERT_NE(target, nullptr) << CMainWnd::kControlNames[control];
        ASSERT_FALSE(target->IsHiddenInTree()) << CMainWnd::kControlNames[control];
        const RECT r = target->GetScreenRect();
        const int x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
        Move(x, y);
        SDL_Event event{};
        event.type = SDL_MOUSEBUTTONDOWN;
        event.button.windowID = SDL_GetWindowID(sdl_);
        event.button.button = button;
        event.button.x = x;
        event.button.y = y;
        SDL_PushEvent(&event);
        event.type = SDL_MOUSEBUTTONUP;
        SDL_PushEvent(&event);
        Pump();
        Move(1, 1);
    }
    void Key(SDL_Keycode key)
    {
        SDL_Event event{};
        event.type = SDL_KEYDOWN;
        event.key.windowID = SDL_GetWindowID(sdl_);
        event.key.state = SDL_PRESSED;
        event.key.keysym.sym = key;
        event.key.keysym.scancode = SDL_GetScancodeFromKey(key);
        SDL_PushEvent(&event);
        event.type = SDL_KEYUP;
        event.key.state = SDL_RELEASED;
        SDL_PushEvent(&event);
        Pump();
    }
    void OwnStructure(int32_t type)
    {
        classState::SideBlock block = ohio_->GetSideBlock(0);
        block.structureType = type;
        ohio_->SetSideBlock(0, block);
    }
    // The kinds of the queued popup requests, front first.
    std::vector<int32_t> QueuedKinds() const
    {
        std::vector<int32_t> kinds;
        for (size_t i = 0; i < popups_.GetQueueLength(); ++i) kinds.push_back(popups_.GetRequest(static_cast<int32_t>(i)).kind);
        return kinds;
    }
    const PopupRequest* Queued(int32_t kind) const
    {
        for (size_t i = 0; i < popups_.GetQueueLength(); ++i)
            if (popups_.GetRequest(static_cast<int32_t>(i)).kind == kind) return &popups_.GetRequest(static_cast<int32_t>(i));
        return nullptr;
    }

    ScreenHost screenHost_;
    CBXPopupManager popups_;
    WorldFlow flow_;
    CScreensPresenter presenter_{&popups_};
    CMainWnd* main_ = nullptr;
    HWND window_ = nullptr;
    SDL_Window* sdl_ = nullptr;
};

// Each press, from an untouched screen in week 3 with the candidate standing in Ohio: the popups
// it queues and the records it sends.
TEST_F(MainScreenEvents, EachPressQueuesItsPopupOrSendsItsRequest)
{
    struct Row {
        const char* name;
        int32_t control;
        uint8_t button;
        std::function<void(classWorld*)> before;
        std::vector<int32_t> kinds;   // popup requests queued by the press
        std::vector<uint32_t> sent;   // records sent to the host
        bool screenStays;
    };
    const Row rows[] = {
        {"news", CMainWnd::kNewsButton, SDL_BUTTON_LEFT, nullptr, {kNewsKind}, {}, true},
        {"news in week 1", CMainWnd::kNewsButton, SDL_BUTTON_LEFT, [](classWorld* w) { w->SetCurrentWeek(1); }, {}, {}, true},
        {"menu", CMainWnd::kMenuButton, SDL_BUTTON_LEFT, nullptr, {kMenuKind}, {}, false},
        {"menu once decided", CMainWnd::kMenuButton, SDL_BUTTON_LEFT, [](classWorld* w) { w->SetCampaignOver(true); }, {}, {}, true},
        {"state details", CMainWnd::kStateDetailsButton, SDL_BUTTON_LEFT, nullptr, {kStateDetailsKind}, {}, true},
        {"turn", CMainWnd::kTurnButton, SDL_BUTTON_LEFT, nullptr, {}, {GAMEMSG_WEEK_REQUEST}, true},
        {"turn in week 1", CMainWnd::kTurnButton, SDL_BUTTON_LEFT, [](classWorld* w) { w->SetCurrentWeek(1); }, {}, {GAMEMSG_WEEK_REQUEST}, true},
        {"quick fund-raiser", CMainWnd::kFundRaisingButton, SDL_BUTTON_RIGHT, nullptr, {}, {GAMEMSG_FUNDRAISE_REQUEST}, true},
        // A first headquarters ends the action: action mode 0 brings the main screen up again.
        {"quick build", CMainWnd::kBuildButton, SDL_BUTTON_RIGHT, nullptr, {19}, {GAMEMSG_HQ_REQUEST}, true},
        // The buttons that open a dialog do it through the world's action mode.
        {"fund-raiser", CMainWnd::kFundRaisingButton, SDL_BUTTON_LEFT, nullptr, {27}, {}, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        world_->SetCurrentWeek(3);
        world_->SetCampaignOver(false);
        if (row.before) row.before(world_);
        main_->Show();
        main_->OnShow();
        popups_.Clear(0);
        Sent().clear();
        Click(row.control, row.button);
        EXPECT_EQ(QueuedKinds(), row.kinds);
        EXPECT_EQ(SentIdentifiers(), row.sent);
        EXPECT_EQ(!main_->IsHiddenInTree(), row.screenStays);
        EXPECT_TRUE(Boxes().empty()) << Boxes().front();
        Boxes().clear();
    }
}

// The menu button opens the running game's menu (saving, loading, the title menu), not the title
// menu's options, which a return window marks.
TEST_F(MainScreenEvents, MenuButtonOpensTheGamesMenu)
{
    SetOptionsReturnWindow(main_);
    main_->OnShow();
    popups_.Clear(0);
    Click(CMainWnd::kMenuButton);
    EXPECT_EQ(QueuedKinds(), std::vector<int32_t>{kMenuKind});
    EXPECT_EQ(GetOptionsReturnWindow(), nullptr);
}

// What the popups carry: the news of the week before, the selected state for the viewer.
TEST_F(MainScreenEvents, PopupsCarryThePreviousWeekAndTheSelectedState)
{
    world_->SetCurrentWeek(5);
    main_->OnShow();
    popups_.Clear(0);
    Click(CMainWnd::kNewsButton);
    const PopupRequest* news = Queued(kNewsKind);
    ASSERT_NE(news, nullptr);
    auto* payload = dynamic_cast<CNewsMsg*>(news->data);
    ASSERT_NE(payload, nullptr);
    EXPECT_EQ(payload->week, 4);

    Click(CMainWnd::kStateDetailsButton);
    const PopupRequest* details = Queued(kStateDetailsKind);
    ASSERT_NE(details, nullptr);
    auto* state = dynamic_cast<CBXMessageData*>(details->data);
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->stateIndex, 0);
    EXPECT_EQ(state->GetObject(), 0);
}

// A right-click on the build button asks for the next level of the structure standing in the
// candidate's state: of its own kind (an office grows into a bigger office), a first
// headquarters where nothing stands, nothing past the top level.
TEST_F(MainScreenEvents, QuickBuildAsksForTheNextLevelOfTheSameStructure)
{
    world_->GetPlayer(0)->SetFunds(100000);
    struct Row {
        int32_t standing;
        std::vector<int32_t> asked;   // structure types sent, empty when nothing is sent
    } rows[] = {{0, {1}}, {1, {2}}, {2, {3}}, {3, {}}, {4, {5}}, {5, {6}}, {6, {}}, {7, {8}}, {8, {9}}, {9, {}}};
    for (const Row& row : rows) {
        OwnStructure(row.standing);
        Sent().clear();
        Click(CMainWnd::kBuildButton, SDL_BUTTON_RIGHT);
        std::vector<int32_t> asked;
        for (const auto& bytes : Sent()) {
            GameMessage message;
            ASSERT_TRUE(ReadGameMessage(bytes.data(), bytes.size(), message));
            ASSERT_EQ(message.identifier, GAMEMSG_HQ_REQUEST);
            const auto& hq = std::get<HeadquartersPayload>(message.payload);
            EXPECT_EQ(hq.side, 0);
            EXPECT_EQ(hq.state, 0);
            asked.push_back(hq.structureType);
        }
        EXPECT_EQ(asked, row.asked) << "standing " << row.standing;
    }
    OwnStructure(0);
}

// Keys through the root window: 'T' opens and closes the chat box of a network game and leaves a
// single-player screen alone.
TEST_F(MainScreenEvents, TheChatKeyTogglesTheBoxOnlyInANetworkGame)
{
    Key(SDLK_t);
    EXPECT_TRUE(main_->IsChatBoxHidden());
    GetGame()->SetMultiplayer(1, 1);
    main_->Show();
    Key(SDLK_t);
    EXPECT_FALSE(main_->IsChatBoxHidden());
    // The typed line goes to the entry now, not to the screen: the box stays open.
    EXPECT_TRUE(main_->HasChatEntryFocus());
    Key(SDLK_t);
    EXPECT_FALSE(main_->IsChatBoxHidden());
    Click(CMainWnd::kCloseChatButton);
    EXPECT_TRUE(main_->IsChatBoxHidden());
    GetGame()->SetMultiplayer(0, 0);
}

// A key the map's key map binds does its one thing: with the map's keys live the map runs it
// (space ends the week once, '1' opens the ad dialog); with them off (the map hidden) the screen
// does not run the game's own meaning of the key instead.
TEST_F(MainScreenEvents, AMapKeyIsHandledOnceAndOnlyByTheMap)
{
    CKeyMapManager keys;
    SetKeyMapManager(&keys);
    keys.CreateKeyMap("MapDisplayKeys", &OnMapDisplayKey, nullptr, MapDisplayKeyTable, 0);
    struct Row {
        const char* name;
        SDL_Keycode key;
        bool mapKeysLive;
        std::vector<uint32_t> sent;
        int32_t actionMode;
    } rows[] = {
        {"space, map keys live", SDLK_SPACE, true, {GAMEMSG_WEEK_REQUEST}, 0},
        {"space, map keys off", SDLK_SPACE, false, {}, 0},
        {"1, map keys live", SDLK_1, true, {}, 2},
        {"1, map keys off", SDLK_1, false, {}, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.mapKeysLive) keys.ActivateMap("MapDisplayKeys", 0);
        else keys.DeactivateMap("MapDisplayKeys");
        world_->SetActionMode(0);
        Sent().clear();
        Key(row.key);
        EXPECT_EQ(SentIdentifiers(), row.sent);
        EXPECT_EQ(world_->GetActionMode(), row.actionMode);
    }
    SetKeyMapManager(nullptr);
}

namespace turnpress {
int g_summariesShown = 0;
void ShowNextSummary() { ++g_summariesShown; }
}  // namespace turnpress

// The turn button while weekly summaries are still to be read: it shows the next one, or once the
// campaign is decided asks for the end-game summary (action mode 19); only with none pending does
// it end the week.
TEST_F(MainScreenEvents, TheTurnButtonReadsPendingSummariesBeforeEndingTheWeek)
{
    struct Row {
        const char* name;
        bool kept;
        uint32_t summaryWeek;   // the current week is 3
        bool over;
        bool canShow;
        std::vector<uint32_t> sent;
        int shown;
        int32_t actionMode;
    } rows[] = {
        {"summaries not kept", false, 0, false, true, {GAMEMSG_WEEK_REQUEST}, 0, 0},
        {"summaries read", true, 3, false, true, {GAMEMSG_WEEK_REQUEST}, 0, 0},
        {"one pending", true, 2, false, true, {}, 1, 0},
        {"several pending", true, 0, false, true, {}, 1, 0},
        {"pending, none can show", true, 2, false, false, {}, 0, 0},
        {"pending once decided", true, 2, true, true, {}, 0, 19},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CMainWnd::TurnClock clock;
        clock.summariesKept = row.kept;
        clock.summaryWeek = row.summaryWeek;
        clock.showNextSummary = row.canShow ? &turnpress::ShowNextSummary : nullptr;
        CMainWnd::SetTurnClock(clock);
        world_->SetCampaignOver(row.over);
        world_->SetActionMode(0);
        turnpress::g_summariesShown = 0;
        Sent().clear();
        Click(CMainWnd::kTurnButton);
        EXPECT_EQ(SentIdentifiers(), row.sent);
        EXPECT_EQ(turnpress::g_summariesShown, row.shown);
        EXPECT_EQ(world_->GetActionMode(), row.actionMode);
    }
    CMainWnd::SetTurnClock({});
    world_->SetCampaignOver(false);
}

// The action buttons and the build glow follow the candidate's stamina on every frame: the
// speech costs 5, the build 4, the fund-raiser 3 (scaled for the state the candidate stands in).
TEST_F(MainScreenEvents, ActionButtonsAndTheBuildGlowFollowStamina)
{
    classPlayer* player = world_->GetPlayer(0);
    const int32_t speech = player->GetScaledStaminaCost(5, 0), build = player->GetScaledStaminaCost(4, 0),
                  fundRaiser = player->GetScaledStaminaCost(3, 0);
    ASSERT_GT(speech, build);
    ASSERT_GT(build, fundRaiser);
    ASSERT_GT(fundRaiser, 0);
    struct Row {
        int32_t stamina;
        bool speech, build, fundRaiser;   // enabled
    } rows[] = {{speech, true, true, true}, {speech - 1, false, true, true}, {build - 1, false, false, true},
                {fundRaiser - 1, false, false, false}, {speech, true, true, true}};
    for (const Row& row : rows) {
        SetStamina(0, row.stamina);
        classEditFieldWin::BroadcastFrameUpdate(0.016f);
        EXPECT_EQ(!main_->GetControl(CMainWnd::kSpeechButton)->IsDisabled(), row.speech) << row.stamina;
        EXPECT_EQ(!main_->GetControl(CMainWnd::kFundRaisingButton)->IsDisabled(), row.fundRaiser) << row.stamina;
        EXPECT_EQ(!main_->GetControl(CMainWnd::kAdButton)->IsDisabled(), row.fundRaiser) << row.stamina;
        EXPECT_EQ(!main_->GetControl(CMainWnd::kBuildButton)->IsDisabled(), row.build) << row.stamina;
        EXPECT_EQ(!main_->GetControl(CMainWnd::kBuildGlow)->IsHiddenInTree(), row.build) << row.stamina;
    }
}

// The selected-object panel by icon group. Its button stops or closes only the player's own ad or
// structure, sending the removal request; the other player's offer no button and a press that
// reaches the screen anyway sends nothing.
TEST_F(MainScreenEvents, TheObjectPanelNamesEachIconGroupAndRemovesOnlyOwnAssets)
{
    auto* icons = new CMapIconManager;
    icons->AddRef();
    InstallMapIconManager(icons);
    CPoliticalActivist* activist = world_->HireActivist(0, CPoliticalActivist::kFixer, 500);
    ASSERT_NE(activist, nullptr);
    const std::string activistTitle = activist->GetTitle();
    const std::string week = Table("MainWnd", "ContextNothingSelected") + "\n" + Table("MainWnd", "WeekTitle") + " 3/20";
    struct Row {
        int32_t kind;
        int32_t owner;
        std::string title;
        const char* button;      // the button's caption key, null: no button
        uint32_t request;        // what its press sends
    };
    const Row rows[] = {
        {IT_DEM_RUNMATE, 0, Table("Common", "RunningMate"), nullptr, 0},
        {IT_REP_OPERATIVE, 0, Table("Common", "PoliticalOperative"), nullptr, 0},
        {IT_DEM_AD_TV, 11, Table("Common", "Ad"), "StopBtn", GAMEMSG_AD_DELETE_REQUEST},
        {IT_REP_AD_RADIO, 12, Table("Common", "Ad"), nullptr, 0},
        {IT_DEM_HQ_LV1, 1, "", "DestroyBtn", GAMEMSG_HQ_DELETE_REQUEST},
        {IT_DEM_OC_LV3, 9, "", "DestroyBtn", GAMEMSG_HQ_DELETE_REQUEST},
        {IT_REP_CO_LV2, 5, "", nullptr, 0},
        {IT_QM_RED, 0, Table("Common", "PoliticalOpportunity"), nullptr, 0},
        // Hired activists of either side, the other side's last kinds included.
        {IT_DEM_ACTIVIST, 500, activistTitle, nullptr, 0},
        {IT_REP_ACTIVIST, 500, activistTitle, nullptr, 0},
        {83, 500, activistTitle, nullptr, 0},
        {84, 500, activistTitle, nullptr, 0},
        {IT_DEM_INTERVIEW, 0, "Interview in Ohio", nullptr, 0},
        {IT_SELECTION_CURSOR, 0, week, nullptr, 0},
    };
    int32_t tick = 1;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.kind);
        MAP_ICON_DATA icon;
        icon.iconType = row.kind;
        icon.stateIndex = 0;
        icon.ownerId = row.owner;
        icon.iconId = MakeMapIconId(tick++, 0, row.kind);
        ASSERT_TRUE(icons->AddIcon(icon));
        main_->UpdateSelectedObjectPanel(icon.iconId);
        const std::string title = main_->GetControl(CMainWnd::kSelectedTitle)->GetText();
        if (!row.title.empty()) EXPECT_EQ(title, row.title);
        else EXPECT_FALSE(title.empty());
        if (row.kind != IT_SELECTION_CURSOR) EXPECT_NE(title, week);
        MWin* button = main_->GetControl(CMainWnd::kSelectedMore);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(!button->IsHiddenInTree(), row.button != nullptr);
        Sent().clear();
        if (row.button) {
            EXPECT_EQ(std::string(button->GetText()), Table("MainWnd", row.button));
            Click(CMainWnd::kSelectedMore);
            ASSERT_EQ(SentIdentifiers(), std::vector<uint32_t>{row.request});
            GameMessage message;
            ASSERT_TRUE(ReadGameMessage(Sent()[0].data(), Sent()[0].size(), message));
            if (row.request == GAMEMSG_HQ_DELETE_REQUEST) {
                const auto& hq = std::get<HeadquartersDeletePayload>(message.payload);
                EXPECT_EQ(hq.side, 0);
                EXPECT_EQ(hq.iconId, icon.iconId);
            } else {
                EXPECT_EQ(std::get<AdDeletePayload>(message.payload).adId, row.owner);
            }
        } else {
            MWin::CallTargetCallback(button, MWinMsg::Word(MWinMsg::ButtonClicked, button->GetId()), 0, 0);
            EXPECT_TRUE(Sent().empty());
        }
    }
    // Once the campaign is decided nothing may be removed.
    MAP_ICON_DATA own;
    own.iconType = IT_DEM_AD_TV;
    own.stateIndex = 0;
    own.ownerId = 13;
    own.iconId = MakeMapIconId(tick++, 0, IT_DEM_AD_TV);
    ASSERT_TRUE(icons->AddIcon(own));
    world_->SetCampaignOver(true);
    main_->UpdateSelectedObjectPanel(own.iconId);
    EXPECT_TRUE(main_->GetControl(CMainWnd::kSelectedMore)->IsHiddenInTree());
    world_->SetCampaignOver(false);
    InstallMapIconManager(nullptr);
    icons->Release();
}

// A click on the candidate's portrait selects the candidate's own token on the map, told apart
// from the other party's token of the same object number and from icons whose identifier happens
// to be that number.
TEST_F(MainScreenEvents, ThePortraitSelectsTheCandidatesTokenOnTheMap)
{
    auto* icons = new CMapIconManager;
    icons->AddRef();
    InstallMapIconManager(icons);
    classCandidate* candidate = world_->GetPlayerCandidate(0);
    ASSERT_NE(candidate, nullptr);
    const bool rep = candidate->GetPoliticalParty() == 1;
    auto add = [&](int32_t kind, int32_t owner, int32_t id) {
        MAP_ICON_DATA icon;
        icon.iconType = kind;
        icon.stateIndex = 0;
        icon.ownerId = owner;
        icon.iconId = id;
        EXPECT_TRUE(icons->AddIcon(icon));
        return id;
    };
    const int32_t object = candidate->GetMapObjectId();
    add(rep ? IT_DEM_AD_TV : IT_REP_AD_TV, 7, object);
    add(rep ? IT_DEM_CANDIDATE : IT_REP_CANDIDATE, object, MakeMapIconId(1, 0, rep ? IT_DEM_CANDIDATE : IT_REP_CANDIDATE));
    const int32_t token = add(rep ? IT_REP_CANDIDATE : IT_DEM_CANDIDATE, object, MakeMapIconId(2, 0, rep ? IT_REP_CANDIDATE : IT_DEM_CANDIDATE));
    ThreadMessages().clear();
    Click(CMainWnd::kCandidateModel);
    std::vector<WPARAM> selected;
    for (const MSG& msg : ThreadMessages())
        if (msg.message == 1527) selected.push_back(msg.wParam);
    EXPECT_EQ(selected, std::vector<WPARAM>{static_cast<WPARAM>(token)});
    InstallMapIconManager(nullptr);
    icons->Release();
}

// An activist card shows its kind's map-icon picture in the colours of the owner's party, as
// its figure's icon does on the map.
TEST_F(MainScreenEvents, ActivistCardsShowTheirKindsIconInTheOwnersParty)
{
    auto* list = dynamic_cast<CCustomListBox*>(main_->GetControl(CMainWnd::kCardsList));
    ASSERT_NE(list, nullptr);
    const struct {
        int32_t side, kind;
    } rows[] = {{0, CPoliticalActivist::kFixer}, {1, CPoliticalActivist::kWebMaster}};
    int32_t id = 600;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.side);
        CPoliticalActivist* activist = world_->HireActivist(0, row.kind, id);
        ASSERT_NE(activist, nullptr);
        activist->SetOwner(row.side);
        world_->AddWorkingActivist(id++);
        world_->SetActivePlayer(row.side);
        main_->RebuildActivistCards();
        ASSERT_EQ(list->GetEntries().size(), 1u);
        auto* card = dynamic_cast<CActivistCardEntryWnd*>(list->GetEntries()[0]);
        ASSERT_NE(card, nullptr);
        EXPECT_EQ(card->GetCount(), 1u) << "one activist still to be dropped";
        const int32_t base = world_->GetPlayer(row.side)->GetParty() == 1 ? IT_REP_ACTIVIST : IT_DEM_ACTIVIST;
        EXPECT_EQ(card->GetPicture(), GetMapIconImagePath(base + row.kind, true));
        EXPECT_FALSE(card->GetPicture().empty());
    }
    world_->SetActivePlayer(0);
}

}  // namespace
