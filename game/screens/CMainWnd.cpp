// The main in-game screen.
#include "game/screens/CMainWnd.h"
#include "game/screens/MainScreenBlocked.h"
#include "game/screens/MainScreenChat.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <strings.h>

#include "engine/multiplayer/CMultiplayerEngine.h"
#include "engine/foundation/CProcessManager.h"
#include "engine/foundation/StringTableManager.h"
#include "engine/foundation/TextFormatter.h"
#include "engine/scene/CParticleEffectManager.h"
#include "engine/render/CDrawManager.h"
#include "engine/scene/CCamera.h"
#include "engine/render/ResourceTasks.h"
#include "engine/ui/CCustomListBox.h"
#include "engine/ui/LayoutPacks.h"
#include "engine/ui/CSimpleComboBox.h"
#include "engine/ui/ControlFactory.h"
#include "engine/ui/CSlideShowFrame.h"
#include "engine/ui/ListBox.h"
#include "engine/ui/WindowLayoutLoader.h"
#include "game/campaign/CAIThread.h"
#include "game/campaign/CHeadquarters.h"
#include "game/campaign/CPoliticalActivist.h"
#include "game/campaign/MapColours.h"
#include "game/campaign/PopupPayloads.h"
#include "game/campaign/classAd.h"
#include "game/campaign/classCandidate.h"
#include "game/campaign/classGame.h"
#include "game/campaign/classPlayer.h"
#include "game/campaign/classState.h"
#include "game/campaign/classWorld.h"
#include "game/content/CIssue.h"
#include "game/content/CScenario.h"
#include "game/content/CState.h"
#include "game/map/CEdgeScroll.h"
#include "game/map/CMapDisplay.h"
#include "game/map/CMapIconManager.h"
#include "game/map/IMapScreenCommands.h"
#include "game/map/MapIconKinds.h"
#include "game/scene/MapIconData.h"
#include "game/screens/CActivistCardEntryWnd.h"
#include "game/screens/CIssueListEntry.h"
#include "game/screens/CScreensPresenter.h"
#include "game/screens/CStateIssueListEntry.h"
#include "game/screens/CTickerWnd.h"
#include "game/screens/IssueRowTexts.h"
#include "game/screens/NumberFormat.h"
#include "game/screens/ScreenConventions.h"
#include "game/shell/StateDetailsPopup.h"
#include "game/screens/TextTags.h"
#include "game/shell/CBXPopupManager.h"
#include "game/shell/AIExecuteFuncProcess.h"
#include "game/shell/CBasicGameShell.h"
#include "game/shell/CKenBurnsEffectProcess.h"
#include "game/shell/CTurnIncrementProcess.h"
#include "game/shell/GameFlowServices.h"
#include "game/shell/GameScreens.h"
#include "game/shell/GameStrings.h"
#include "platform/win32/WinUser.h"

namespace {

// String table that holds the captions and tips of this screen. Words shared with other screens
// are looked up under "Common" instead, so a key moved between the two tables must be changed at
// its call here as well.
constexpr const char* kTable = "MainWnd";
constexpr int32_t kFrameType = 17;   // the layout type of a plain frame
constexpr int32_t kMainKind = 19;
constexpr int32_t kMenuKind = 7;
constexpr int32_t kNewsKind = 35;
// Posted to the game window with an icon id when a card or the candidate's portrait is clicked.
// Going through the window lets the map make the selection, and the panel here is filled
// afterwards by UpdateSelectedObjectPanel.
constexpr uint32_t kSelectIconMessage = 1527;
constexpr uint32_t kEdgePan = 0x8023;
constexpr uint32_t kKeyFromRoot = 0x8022;
constexpr uint32_t kChatEnter = 0x802C;
constexpr uint32_t kViewHover = 0x8573;
constexpr uint32_t kViewLeave = 0x8572;
constexpr uint32_t kCardSelected = 0x8405;
constexpr uint32_t kKeyT = 84;
// Key words carry the Ctrl state in this bit, with the key itself below it. Ctrl+T arrives as
// 0x4054 and plain T as 0x54 (84), so a comparison with kKeyT alone does not match the Ctrl form.
constexpr uint32_t kCtrlBit = 0x4000;
// Range of both stamina bars. UpdateStaminaReadout adds 4 to the candidate's stamina, so a stamina
// of 10 fills the maximum bar exactly: 10 + 4 = 14.
constexpr int32_t kBarRange = 14;
constexpr int32_t kStructureLevels[] = {1, 2, 3};
constexpr float kGlowSeconds = 1.5f;
// The chat line a player may type; the engine's string takes more, a peer's line is capped on
// arrival anyway.
constexpr int32_t kChatEntryLength = 74;
constexpr size_t kMaxChatLines = 200;

// Ties a view button to the map mode it turns on and to the key of its tip. Modes do not follow
// the buttons' positions: the first button is mode 4 and the fourth is mode 2, so code must look
// the mode up here and not compute it from the control index.
struct ViewButton {
    int32_t control;
    uint32_t mode;
    const char* tip;
};
constexpr ViewButton kViewButtons[5] = {
    {CMainWnd::kViewButton1, 4, "PollingViewButton"},  {CMainWnd::kViewButton2, 1, "AwarenessViewButton"},
    {CMainWnd::kViewButton3, 3, "ElectoralViewButton"}, {CMainWnd::kViewButton4, 2, "WealthViewButton"},
    {CMainWnd::kViewButton5, 7, "StrategyViewButton"},
};

CMainWnd* g_main = nullptr;
// Kept outside the window so that the message box and the help pad can ask through their hook, and
// so that the value can be set before the screen is made or outlive it.
bool g_blocked = false;
// The view picked by a click, as opposed to the one a hover shows for the moment. Leaving a view
// button puts the map back to this mode. It starts at 4, the mode of kViewButton1, which
// Initialize also checks; the two defaults have to agree.
uint32_t g_chosenView = 4;

// The other player's chat lines, handed on by the game controller.
void ShowChatLineOnMainScreen(const char* line)
{
    if (g_main) g_main->AddChatLine(line);
}

// The map's keys press this screen's buttons and its selection fills the selected-object panel:
// the map display reaches the screen through this table while the screen exists.
class MainScreenMapCommands final : public IMapScreenCommands {
public:
    void OnAdButton() override
    {
        if (g_main) g_main->OnAdButton();
    }
    void OnSpeechButton() override
    {
        if (g_main) g_main->OnSpeechButton();
    }
    void OnFundRaisingButton(int32_t option) override
    {
        if (g_main) g_main->OnFundRaisingButton(option);
    }
    void OnBuildButton(int32_t option) override
    {
        if (g_main) g_main->OnBuildButton(option);
    }
    void OnSpecialInterestQuick(int32_t option) override
    {
        if (g_main) g_main->OnSpecialInterestQuick(option);
    }
    void OnStateDetailsButton() override
    {
        if (g_main) g_main->OnStateDetailsButton();
    }
    void OnCandidateButton() override
    {
        if (g_main) g_main->OnCandidateButton();
    }
    void OnTurnButton() override
    {
        if (g_main) g_main->OnTurnButton();
    }
    // Returns 0 without a screen, the same answer SetMapMode gives without a world, so the map can
    // treat both as "mode not changed".
    int32_t SetMapMode(uint32_t mode) override { return g_main ? g_main->SetMapMode(mode) : 0; }
    void SetMapViewButton(uint32_t mode) override
    {
        if (g_main) g_main->SetMapViewButton(mode);
    }
    void UpdateSelectedObjectPanel(int32_t iconId) override
    {
        if (g_main) g_main->UpdateSelectedObjectPanel(iconId);
    }
};
MainScreenMapCommands g_mapCommands;

// Null means that the control is no view button. HandleEvent relies on that to tell the five view
// buttons from other controls without a range check on the indexes.
const ViewButton* ViewButtonOfControl(int32_t control)
{
    for (const ViewButton& button : kViewButtons)
        if (button.control == control) return &button;
    return nullptr;
}

// Packs the party's colour for the controls. Without a world the result is opaque white, so a
// panel painted before a campaign exists is left untinted instead of black.
uint32_t PackedPartyColor(int32_t party)
{
    classWorld* world = GetWorld();
    std::array<float, 4> c{1.0f, 1.0f, 1.0f, 1.0f};
    if (world) world->GetPartyColor(party, c);
    return PackColorFractions(c[0], c[1], c[2], c[3]);
}

std::string Format(const char* format, std::initializer_list<FormatArg> args)
{
    std::string out;
    TextFormatter::Format(format, args, out);
    return out;
}

std::string TaggedText(const char* table, const char* key)
{
    std::string text = ScreenText(table, key);
    ReplaceTextTags(text);
    return text;
}

// The one way this screen changes the world's action mode. The numbers belong to the world: here 2
// is the ad, 3 the speech, 4 the fund raiser, 5 the candidate, 7 building, 12 special interests,
// 13 the polls and 16 the assets. Mode 0 means that no action is open, and 18 goes with the
// strategy view.
void SetActionMode(int32_t mode) { GetGameFlowServices().SetWorldActionMode(mode); }

classCandidate* ActiveCandidate()
{
    classWorld* world = GetWorld();
    return world ? world->GetActiveCandidate() : nullptr;
}

// The state where the active candidate stands, -1 when none.
int32_t CandidateState()
{
    // The state number is checked against the world's count, so a caller that gets 0 or more may
    // use it as an index at once. A candidate between states or with a number out of range gives
    // -1, which the action buttons take as "nothing can be done here".
    classCandidate* candidate = ActiveCandidate();
    classWorld* world = GetWorld();
    if (!candidate || !world) return -1;
    const int32_t state = candidate->GetCurrentState();
    return state >= 0 && state < world->GetStateCount() ? state : -1;
}

CMapIconManager* Icons() { return GetMapIconManagerInstance(); }

// The map token of the candidate (-1 when the map has none): tokens without a figure of their own
// share object numbers across parties, so the party must match as well.
int32_t CandidateTokenIcon(const classCandidate& candidate)
{
    // Walks the icons on the map until one is a candidate token of the same party with the same
    // object number. Party 1 is compared with IsRepType, so a party 0 candidate with object number
    // 7 is not mistaken for a party 1 candidate with number 7.
    CMapIconManager* icons = Icons();
    if (!icons) return -1;
    const bool rep = candidate.GetPoliticalParty() == 1;
    for (const int32_t id : icons->ListIconIds()) {
        MAP_ICON_DATA icon;
        if (icons->FindIconData(id, icon) && icon.IsCandidate() && icon.IsRepType() == rep &&
            icon.ownerId == candidate.GetMapObjectId())
            return id;
    }
    return -1;
}

void PostToMain(uint32_t message, WPARAM first, LPARAM second)
{
    classGame* game = GetGame();
    PostMessageA(game ? game->GetMainWindowHandle() : nullptr, message, first, second);
}

// Layouts of the activist cards and of the state's issue rows. LoadLayout queues their pictures
// and IsReady waits for them, so both walk this one list and a new kind of row has to be added
// here.
constexpr const char* kRowLayouts[2] = {"screens/ActivistCardEntryWnd.kvpack", "screens/StateContextEntryWnd.kvpack"};

} // namespace

// Entry i names the control with enum index i, so the order must follow the enum and the spelling
// must match the layout, odd spellings included. Several runs are addressed by adding a party
// number (kPollDemImage + party, kStatePollDem + party), which needs Dem, Rep, Ind in that order.
// The column images are out of order: party 0 uses image 2, party 1 image 4 and party 2 image 3.
// An entry left out would leave a null at the end without a compile error.
const char* const CMainWnd::kControlNames[kControlCount] = {
    "Main_Map_Back", "Main_Candidate_Model", "Candidate_Party_Image", "Candidate_Stamina_Value",
    "Candidate_Name_Title", "Candidate_Funds_Value", "Candidate_Assets_Button", "Candidate_Stamina_Cost_Status",
    "Candidate_Stamina_Current_Status", "State_Name_Title", "State_Selected_Image", "State_Polls_Dem_Value",
    "State_Polls_Rep_Value", "State_Polls_Ind_Value", "State_Context_Candidtate_Image_1",
    "State_Context_Candidtate_Image_3", "State_Context_Candidtate_Image_2", "State_Context_Candidtate_Back_1",
    "State_Context_Candidtate_Back_3", "State_Context_Candidtate_Back_2", "State_Weath_Value", "State_Votes_Value",
    "State_Awareness_Value", "State_Context_Details_Button", "State_Colloms_Image_2", "State_Colloms_Image_4",
    "State_Colloms_Image_3", "State_Colloms_Image_1", "State_Collom_Header_2", "State_Collom_Header_4",
    "State_Collom_Header_3", "State_Issue_Listbox", "Selected_Party_Image", "Selected_State_Model",
    "Selected_State_Name", "Selected_Object_Title", "Selected_Object_Discription_Title", "Selected_More_Button",
    "Selected_Back", "Action_GiveSpeech_Button", "Action_FundRaising_Button", "Action_Interest_Button",
    "Action_Interest_Glow", "Action_Build_Glow", "Action_CreateAD_Button", "Action_Build_Button",
    "Main_Cards_List_Back", "Main_Ticker_Title", "Infobar_Polls_Button", "Candidate_PC_Title", "Candidate_PC_Value",
    "Candidate_Clout_Title", "Candidate_Clout_Value", "Infobar_Poll_Dem_Image", "Infobar_Polls_Rep_Image",
    "Infobar_Polls_Ind_Image", "Infobar_Polls_Dem_Value", "Infobar_Polls_Rep_Value", "Infobar_Polls_Ind_Value",
    "Infobar_News_Button", "Menu_Button", "Turn_Button", "Candidate_Button", "View_Dropdown_Back",
    "Infobar_View_Button_1", "Infobar_View_Button_2", "Infobar_View_Button_3", "Infobar_View_Button_4",
    "Infobar_View_Button_5", "Turn_Counter_Back", "Turn_Counter_Values", "ChatBoxBackground", "ChatBoxValue",
    "SendBtn", "Close_Chat_Button", "Show_Chat_Window", "Main_Edge_Scroll_Top", "Main_Edge_Scroll_Top_Right",
    "Main_Edge_Scroll_Right", "Main_Edge_Scroll_Bottom_Right", "Main_Edge_Scroll_Bottom",
    "Main_Edge_Scroll_Bottom_Left", "Main_Edge_Scroll_Left", "Main_Edge_Scroll_Top_Left",
    "State_Polls_Dem_Title", "State_Polls_Rep_Title", "State_Polls_Ind_Title",
};

CMainWnd* FindMainWnd() { return g_main; }

// Makes the screen once and wires it to the rest of the game; later calls return the same window.
// The layout's own control types are registered before LoadLayout, since the layout names them.
// The hooks given to the presenter do not capture the window but look it up when called, so one
// that fires after the screen is gone does nothing.
MWin* CreateMainWnd(MWin* parent)
{
    if (g_main) return g_main;
    // The screen's layout makes the map display, its edge strips and its ticker (a second
    // registration of a type changes nothing).
    RegisterUserType("MapDisplay", CreateMapDisplay);
    RegisterUserType("EdgeScroll", CreateEdgeScroll);
    RegisterUserType(CTickerWnd::TypeName(), CTickerWnd::CreateFromLayout);
    auto* main = new CMainWnd(parent);
    // Hidden from the start: the screen is built ahead of its use, and Show brings it up once the
    // campaign is ready.
    main->Hide(0);
    main->LoadLayout();
    if (CBXPopupManager* popups = GetPopupManager()) popups->SetKindWindow(kMainKind, main);
    CScreensPresenter::MainScreenHooks hooks;
    hooks.refresh = [] {
        if (g_main) g_main->MarkForUpdate();
    };
    hooks.rebuildCards = [] {
        if (g_main) g_main->RebuildActivistCards();
    };
    // The blocked flag is static, so this hook can be a plain member pointer and needs no check
    // for the window.
    hooks.blocked = &CMainWnd::IsBlocked;
    // The map lives in this screen: the campaign reaches it and its icons through these, each
    // looked up when called.
    hooks.stateSortKey = [](int32_t state, float* key) {
        if (!FindMapDisplay()) return false;
        *key = CMapDisplay::GetStateSortKey(state);
        return true;
    };
    hooks.clearMapIcons = [] {
        if (CMapIconManager* icons = Icons()) icons->ClearIcons();
    };
    hooks.resultsPresentation = [](bool on) {
        if (CMapDisplay* display = FindMapDisplay()) display->SetMapObjectsHidden(on);
    };
    // The flight starts where the map camera looks now, at its present zoom.
    hooks.cameraMove = [](const float target[3], float speed) {
        // The flight needs a map display with a camera and a process manager. False tells the
        // caller that no move was started; true means that the process is attached, not that the
        // camera has arrived.
        CMapDisplay* display = FindMapDisplay();
        CBXCamera* camera = display ? display->GetMapCamera() : nullptr;
        CProcessManager* processes = GetHandOverProcessManager();
        if (!camera || !processes) return false;
        // Focus x, focus y and distance, in the same order as the target, so that the third value
        // is the zoom in both. The process moves from one triple to the other.
        const float start[3] = {camera->GetFocusX(), camera->GetFocusY(), camera->GetDistance()};
        processes->Attach(SmartPtr<CProcess>(new CKenBurnsEffectProcess(start, target, speed, target[2], false)));
        return true;
    };
    hooks.mapMode = [](uint32_t mode) {
        CMainWnd* screen = FindMainWnd();
        // A hidden screen refuses the change and returns 0, so the world's map mode is not altered
        // behind another screen.
        return (screen && screen->IsShown()) ? screen->SetMapMode(mode) : 0;
    };
    CScreensPresenter::SetMainScreenHooks(hooks);
    return main;
}

bool CMainWnd::IsBlocked() { return g_blocked; }
void CMainWnd::SetBlocked(bool blocked) { g_blocked = blocked; }
uint32_t CMainWnd::GetChosenView() { return g_chosenView; }
void CMainWnd::ResetChosenView() { g_chosenView = 4; }

// Only the first instance becomes g_main and takes the hooks and the map's command table. A second
// window made while the first lives would load the same layout but receive nothing from the map,
// the chat or the blocked query.
CMainWnd::CMainWnd(MWin* parent) : classEditFieldWin(parent)
{
    SetName("MainUIWindow");
    SetLayoutName("screens\\MainWnd.kvpack");
    SetUsesLayout(1);
    if (!g_main) {
        g_main = this;
        // The message box and the help pad stay away while this screen is blocked.
        MainScreenBlockedHook() = &CMainWnd::IsBlocked;
        MainScreenChatHook() = &ShowChatLineOnMainScreen;
        CMapDisplay::SetScreenCommands(&g_mapCommands);
    }
}

CMainWnd::~CMainWnd()
{
    // Drops the global ticker only if it is this screen's own control. A ticker registered by some
    // other window stays in place.
    if (GetTickerWnd() && GetTickerWnd() == GetControl(kTicker)) SetTickerWnd(nullptr);
    if (CBXPopupManager* popups = GetPopupManager(); popups && popups->GetKindWindow(kMainKind) == this)
        popups->SetKindWindow(kMainKind, nullptr);
    // Takes back what the constructor and CreateMainWnd installed. g_main goes first, so that a
    // callback during the rest of the teardown finds no screen. Each hook is compared before it is
    // cleared, because another owner may have replaced it since, and clearing blindly would cut
    // that one off.
    if (g_main == this) {
        g_main = nullptr;
        CScreensPresenter::SetMainScreenHooks({});
        if (MainScreenBlockedHook() == &CMainWnd::IsBlocked) MainScreenBlockedHook() = nullptr;
        if (MainScreenChatHook() == &ShowChatLineOnMainScreen) MainScreenChatHook() = nullptr;
        if (CMapDisplay::GetScreenCommands() == &g_mapCommands) CMapDisplay::SetScreenCommands(nullptr);
    }
    ReleaseRowPackTasks();
    m_edgeScrolls.clear();
}

// ---- Layout and bind ----

void CMainWnd::LoadLayout()
{
    classEditFieldWin::LoadLayout();
    // The base layout may be loaded again, but the row packs are asked for once per window. A
    // second pass would push the same tasks into m_rowPackTasks again.
    if (m_rowPacksRequested) return;
    m_rowPacksRequested = true;
    // The rows' layouts are read once here and their pictures queued, so that the first rows
    // made find both ready.
    CDrawManager* draw = GetDrawManager();
    for (const char* layout : kRowLayouts) {
        AcquireLayoutRecords(layout);
        if (!draw) continue;
        auto* task = new (std::nothrow) CLoadTexturePack(layout, nullptr);
        if (!task) continue;
        // This reference belongs to m_rowPackTasks and is given back in ReleaseRowPackTasks,
        // whether or not the task was queued. Without it the task could be freed as soon as the
        // draw manager is done with it, leaving a dangling pointer in the list.
        task->AddRef();
        if (!task->RefusesFollowUp()) draw->QueueTask(task);
        m_rowPackTasks.push_back(task);
    }
}

void CMainWnd::ReleaseRowPackTasks()
{
    for (CLoadTexturePack* task : m_rowPackTasks) task->Release();
    m_rowPackTasks.clear();
}

// Holds the screen back until the row pictures are loaded, then leaves the rest to the base class.
// Without a draw manager, or before LoadLayout has asked for the packs, there is nothing to wait
// for. A layout name that does not resolve is passed over, otherwise a pack that cannot load would
// keep the screen unready for good.
int32_t CMainWnd::IsReady()
{
    if (GetDrawManager() && m_rowPacksRequested)
        for (const char* layout : kRowLayouts) {
            // A row pack that is not shipped has nothing to wait for.
            std::string path;
            if (SUCCEEDED(ResolveLayoutName(path, layout)) && !IsTexturePackLoaded(layout)) return 0;
        }
    return classEditFieldWin::IsReady();
}

// Binds the controls, fills in the fixed texts and prepares the lists, the chat and the glows. It
// runs once: Show calls it when the layout's records are there, and a second call returns at once.
// Texts and pictures that change with the campaign are left to Update and OnShow.
void CMainWnd::Initialize()
{
    if (IsInitialized()) return;
    // Names are tied to indexes before the controls are created, because everything below fetches
    // controls by index.
    for (int32_t i = 0; i < kControlCount; ++i) SetControlName(kControlNames[i], i);
    CreateControls();

    m_edgeScrolls.assign(8, nullptr);
    // The strips follow the names in kControlNames: clockwise from the top, 0 top, 1 top right, 2
    // right, up to 7 top left. The index is handed on as the direction, so reordering those names
    // would make the map scroll the wrong way. A strip missing from the layout leaves a null slot,
    // which ScrollEdges passes over.
    for (int32_t i = 0; i < 8; ++i) {
        auto* strip = dynamic_cast<CEdgeScroll*>(GetControl(kEdgeScrollFirst + i));
        if (MWin* control = GetControl(kEdgeScrollFirst + i)) control->SetFlags(MWinFlag::PassThrough);
        if (strip) strip->SetDirectionByIndex(static_cast<uint32_t>(i));
        m_edgeScrolls[i] = strip;
    }
    m_scrollRest[0] = m_scrollRest[1] = 0.0f;

    SetChildText("Candidate_Funds_Title", ScreenText(kTable, "FundsTitle"));
    SetChildText("Candidate_Stamina_Title", ScreenText(kTable, "StaminaTitle"));
    // The two bars: the most stamina the candidate can have, and what is left this week.
    SetChildText("Candidate_Stamina_Cost_Title", ScreenText(kTable, "StaminaMaximumTitle"));
    SetChildText("Candidate_Stamina_Current_Title", ScreenText(kTable, "StaminaCurrentTitle"));
    SetChildText("Turn_Counter_Title", ScreenText(kTable, "TurnTitle"));
    SetChildText("State_Votes_Title", ScreenText(kTable, "ElectoralVotesTitle"));
    SetChildText("Infobar_View_Title", ScreenText(kTable, "ViewTitle"));
    SetChildText("State_Weath_Title", TaggedText("Common", "StateWealthTitle").c_str());
    SetChildText("State_Awareness_Title", TaggedText(kTable, "AwarenessTitle").c_str());
    SetChildText("State_Issue_Title", TaggedText("Common", "StateTopIssues").c_str());

    if (CMapDisplay* display = FindMapDisplay(); display && display->IsHiddenInTree()) display->Show();
    if (auto* ticker = dynamic_cast<CTickerWnd*>(GetControl(kTicker))) {
        SetTickerWnd(ticker);
        ticker->Show();
    }
    // The second argument of SetControlVisible is a hide flag: 1 hides and 0 shows. The button
    // appears when something the player may remove is selected.
    SetControlVisible(kSelectedMore, 1, 0);

    // The view list: "ViewMode0", "ViewMode1", ... until a key is missing.
    m_viewTexts.clear();
    if (StringTableManager* tables = GetStringTables()) {
        // The list ends at the first missing number: with "ViewMode0", "ViewMode1" and "ViewMode3"
        // present, only two entries are made. The position becomes the item's value in the combo
        // box, and SetViewMode selects by map mode, so the keys must be numbered as the modes are.
        for (unsigned long n = 0;; ++n) {
            const std::string key = "ViewMode" + std::to_string(n);
            const char* text = tables->GetString(kTable, key.c_str(), true);
            if (!text) break;
            std::string tagged = text;
            m_viewTexts.push_back(ReplaceTextTags(tagged));
        }
    }
    if (MWin* view = GetControl(kViewList)) {
        view->SetMessageTarget(this);
        if (auto* combo = dynamic_cast<CSimpleComboBox*>(view)) {
            combo->Initialize();
            combo->SetMode(0);
            combo->ClearItems();
            // Emptied before filling, and filled from m_viewTexts in order, so that value n stays
            // the text of "ViewMode" n.
            for (size_t n = 0; n < m_viewTexts.size(); ++n)
                combo->AddItem(m_viewTexts[n].c_str(), static_cast<int32_t>(n), 0);
            if (!m_viewTexts.empty()) combo->SelectValue(0, 0);
        }
    }

    for (const ViewButton& button : kViewButtons) {
        MWin* control = GetControl(button.control);
        if (!control) continue;
        control->SetMessageTarget(this);
        control->SetTextOption(1);
        SetControlTip(button.control, ScreenText(kTable, button.tip));
    }
    SetViewButtonChecked(kViewButton1);

    // Either list may be null when the layout lacks it or gives it another type.
    // RebuildActivistCards and FillStateIssueRows check for that before they touch the list.
    m_cardList = dynamic_cast<CCustomListBox*>(GetControl(kCardsList));
    m_issueList = dynamic_cast<CCustomListBox*>(GetControl(kIssueList));
    const std::pair<int32_t, const char*> captions[] = {
        {kAssetsButton, "AssetsBtn"},       {kStateDetailsButton, "StateDetailsBtn"},
        {kSpeechButton, "GiveSpeechBtn"},   {kFundRaisingButton, "FundRaisingBtn"},
        {kInterestButton, "SpecialInterestBtn"}, {kAdButton, "CreateAdBtn"},
        {kBuildButton, "CampaignHQBtn"},    {kPollsButton, "PollsBtn"},
        {kNewsButton, "NewsBtn"},           {kMenuButton, "MenuBtn"},
        {kTurnButton, "TurnBtn"},           {kCandidateButton, "CandidateBtn"},
    };
    for (const auto& [control, key] : captions) SetControlText(control, ScreenText(kTable, key));
    if (MWin* polls = GetControl(kPollsButton)) polls->SetMessageTarget(this);
    if (MWin* news = GetControl(kNewsButton)) news->SetMessageTarget(this);

    SetControlRange(kStaminaCost, kBarRange, 0);
    SetControlRange(kStaminaCurrent, kBarRange, 0);
    if (MWin* picture = GetControl(kStateImage)) picture->SetTextOption(0);
    if (MWin* picture = GetControl(kSelectedStateModel)) picture->SetTextOption(1);

    // The panels behind the readouts are plain frames, which the toolkit lets clicks through; on
    // this screen what lies under them is the map, so a click on a panel stays with the panel.
    if (const UiObjectRecordList* records = GetLayoutRecords())
        for (const UiObjectRecord& record : *records)
            if (record.type == kFrameType)
                if (MWin* panel = FindDescendant(record.objId.c_str())) panel->SetClickThrough(0);

    // The first set of cards. Later ones come from Update or from the presenter's hook.
    RebuildActivistCards();

    // The chat frame is found by name and not by index, and it starts closed. It may be null, in
    // which case IsChatBoxHidden answers true and the chat cannot be opened.
    m_chatFrame = FindDescendant("Lobby_Chat_Frame");
    if (m_chatFrame) m_chatFrame->Hide(0);
    if (MWin* history = GetControl(kChatHistory)) history->SetFlags(MWinFlag::PassThrough);
    if (GetControl(kChatEntry)) SetEntryText(kChatEntry, "", kChatEntryLength);
    SetControlText(kSendButton, ScreenText(kTable, "SendBtn"));
    // Hidden until UpdateChatButton finds a network game with the chat closed.
    SetControlVisible(kShowChatButton, 1, 0);

    // Asks for the frame events from which HandleEvent runs pending refreshes, button states,
    // glows and edge scrolling. It comes after the strips and lists are bound, so the first tick
    // finds them.
    StartFrameUpdates();

    m_interestGlow = dynamic_cast<CSlideShowFrame*>(GetControl(kInterestGlow));
    m_buildGlow = dynamic_cast<CSlideShowFrame*>(GetControl(kBuildGlow));
    for (auto [glow, picture] : {std::pair{m_interestGlow, "gfx\\Button_Fade.png"},
                                 std::pair{m_buildGlow, "gfx\\Build_Button_Fade.png"}}) {
        if (!glow) continue;
        // The glow lies over its button: the button takes the clicks.
        glow->SetFlags(MWinFlag::PassThrough);
        glow->Reset();
        glow->AddImage(picture);
        glow->AddImage(picture);
        // The speed is the inverse of the fade time: 1 / 1.5 is about 0.67 of a full fade per
        // second.
        glow->SetFadeSpeed(1.0f / kGlowSeconds);
    }
    classEditFieldWin::Initialize();
}

// ---- Show, refresh ----

void CMainWnd::Show()
{
    // The panel and the tint follow the active player, so a screen shown for the other side takes
    // that side's colours. SetPartyColors also records the party in m_party, which the
    // selected-object panel falls back on for its logo and colour.
    classWorld* world = GetWorld();
    if (world) {
        const int32_t side = static_cast<int32_t>(world->GetActivePlayer());
        classPlayer* player = world->GetPlayer(side);
        UpdateCandidatePanel(player);
        if (player) SetPartyColors(player->GetParty());
    }
    if (!IsInitialized() && HasRecords()) Initialize();
    classEditFieldWin::Show();
    if (CParticleEffectManager* effects = GetParticleEffectManager()) effects->SetPaused(0);
    UpdateChatButton();
    if (!IsNetworkGame() && m_chatFrame) m_chatFrame->Hide(0);
    if (CMapDisplay* display = FindMapDisplay()) {
        if (display->IsHiddenInTree()) display->Show();
        // The candidate's and the state's panels stand at the map's sides from the top down: the
        // map's picture is fitted between them (where the display is narrow).
        MWin* left = FindDescendant("Candidate_Back");
        MWin* right = FindDescendant("State_Back");
        display->SetSidePanels(left ? left->GetScreenRect() : RECT{}, right ? right->GetScreenRect() : RECT{});
    }
    // A refresh asked for while the screen was hidden is carried out now, so that it does not
    // first appear with old values.
    if (m_needsUpdate) Update();
}

bool CMainWnd::IsShown() const { return !IsHiddenInTree(); }

// Refreshes the readouts that depend on the moment: stamina, selection, polls, week counter,
// column headers and the news button. Update calls it too, so it must stay cheap to repeat. Once
// the campaign is over, the stamina and the selected object are left as they were.
void CMainWnd::OnShow()
{
    classWorld* world = GetWorld();
    if (world && !world->IsCampaignOver()) {
        UpdateStaminaReadout();
        CMapIconManager* icons = Icons();
        UpdateSelectedObjectPanel(icons ? icons->GetSelectedIcon() : -1);
    }
    UpdatePollBar();
    UpdateWeekCounter();
    for (int32_t party = 0; party < 3; ++party) {
        // The column order of the issue table is not the party order: party 0 has header 2, party
        // 1 header 4 and party 2 header 3. Update uses the same mapping for the logos, so a change
        // here has to be made there too.
        const int32_t header = party == 0 ? kColumnHeader2 : party == 1 ? kColumnHeader4 : kColumnHeader3;
        if (MWin* control = GetControl(header)) control->SetColorEnabled(1);
        SetControlColor(header, PackedPartyColor(party));
    }
    // News is about the week before, and in week 1 there is none: OnNewsButton would ask for week
    // 0.
    SetControlDisabled(kNewsButton, world && world->GetCurrentWeek() == 1 ? 1 : 0, 1);
}

// The full refresh, run when m_needsUpdate is set, on a frame tick or from Show. It brings cards,
// view, legend, pictures and panels in line with the world, and it decides whether the computer
// opponent may run. Callers mark the screen instead of calling this directly, so several changes
// within one frame cost one refresh.
void CMainWnd::Update()
{
    if (!m_needsUpdate) return;
    RebuildActivistCards();
    classWorld* world = GetWorld();
    // Election night put the counter away: a refresh during the night or after it (the tickers,
    // the last week's change) must not bring it back reading a week past the campaign's last.
    ShowTurnCounter(world && world->IsCampaignOver() ? 1 : 0);
    // The other side's actions refresh the screen too: the local player's open dialog stays.
    if (world) SetViewMode(world->GetMapMode(), true);
    if (world) UpdateMapLegend(world->GetMapMode());
    classGame* game = GetGame();
    // Each refresh says the campaign runs; once the election is over a late refresh (a ticker
    // line, the summary's way back to the map) would restart the clock and the opponent and
    // clear the campaign's end.
    if (game && !(world && world->IsCampaignOver())) game->SetCampaignRunning(1);

    for (int32_t side = 0; side < 2; ++side) {
        classCandidate* candidate = world ? world->GetPlayerCandidate(side) : nullptr;
        // These two pictures go by side and not by party: side 0 takes image 1 and side 1 image 3.
        // The one between them is set below to the logo of party 2 and stands for the undecided
        // voters.
        const int32_t control = side == 0 ? kContextImage1 : kContextImage3;
        SetControlImage(control, candidate ? candidate->GetImagePath().c_str() : "", 0);
        SetControlTip(control, candidate ? candidate->GetFullName().c_str() : "");
    }
    for (int32_t party = 0; party < 3; ++party) {
        const char* logo = world ? world->GetPartyLogo(party) : nullptr;
        const std::string path = std::string("gfx/Logos/") + (logo ? logo : "");
        SetControlImage(kPollDemImage + party, path.c_str(), 0);
        const int32_t column = party == 0 ? kColumnImage2 : party == 1 ? kColumnImage4 : kColumnImage3;
        SetControlImage(column, path.c_str(), 0);
        SetControlTip(column, world ? world->GetPartyName(party).c_str() : "");
        const int32_t header = party == 0 ? kColumnHeader2 : party == 1 ? kColumnHeader4 : kColumnHeader3;
        if (MWin* control = GetControl(header)) control->SetColorEnabled(1);
        SetControlColor(header, PackedPartyColor(party));
        if (party == 2) {
            SetControlImage(kContextImage2, path.c_str(), 0);
            SetControlTip(kContextImage2, ScreenText("Common", "Undecided"));
        }
    }
    // The opponent waits while the player plays the week; once the player has ended it, the
    // opponent plays its own part and must not be stopped again by the refreshes its actions
    // bring (nothing else would let it go on, and the week would never end).
    classPlayer* local = LocalPlayer();
    // Two signs that the week was ended: the game has the local side's request, or this screen
    // noted the week in which its turn button was pressed. The second still holds when the request
    // has not been recorded yet. It lapses by itself once the current week moves past the noted
    // one: a note of week 5 no longer matches in week 6, and the opponent is paused again.
    const bool playerEndedWeek =
        world && ((local && game && game->IsWeekRequested(local->GetSide())) || m_endWeekAskedIn == world->GetCurrentWeek());
    if (game && !playerEndedWeek)
        if (CAIThread* opponent = game->GetAIThread(); opponent && !opponent->IsSuspended()) opponent->Pause();
    // The panels read the campaign as it now stands (week, funds, stamina, polls).
    if (local) UpdateCandidatePanel(local);
    OnShow();
    UpdateChatButton();
    if (!IsNetworkGame() && m_chatFrame) m_chatFrame->Hide(0);
    m_needsUpdate = false;
}

// Used when the player leaves for the menu. Effects are stopped because they would otherwise run
// on over the next screen. The noted week goes back to 0, so a campaign loaded from the menu that
// stands in the same week is not taken for one whose week was already ended.
void CMainWnd::HideAndClearEffects()
{
    if (CParticleEffectManager* effects = GetParticleEffectManager()) effects->StopAllEffects();
    m_endWeekAskedIn = 0;
    Hide(1);
}

// ---- Hit testing ----

int32_t CMainWnd::HitTest(int32_t x, int32_t y) { return classEditFieldWin::HitTest(x, y); }

// Decides who gets the mouse at a point. The base search comes first, then places that only look
// covered are handed to the map: pass-through children of this screen and the gaps in the card
// list. Without this the legend, the edge strips and the empty part of the list would swallow
// clicks meant for states. With no map display the base result stands.
MWin* CMainWnd::FindWindowAt(POINT point)
{
    MWin* found = classEditFieldWin::FindWindowAt(point);
    if (!found || found == this) return found;
    CMapDisplay* display = FindMapDisplay();
    if (!display) return found;
    // A pass-through child of the screen, or the card list where it has no card, is the map.
    if (found->GetParent() == this && (found->GetFlags() & MWinFlag::PassThrough)) return display;
    if (m_cardList && found == m_cardList) {
        // The list places its cards itself: a point on no card is the map's.
        const POINT local = m_cardList->ScreenToLocal(point.x, point.y);
        // Hidden cards do not count as hits, so the spot where one would be still belongs to the
        // map.
        for (CCustomListBoxEntry* card : m_cardList->GetEntries())
            if (card && !card->IsHiddenInTree() && card->ContainsPoint(local.x, local.y, 0))
                return found;
        return display;
    }
    return found;
}

// ---- Views ----

int32_t CMainWnd::SetMapMode(uint32_t mode)
{
    classWorld* world = GetWorld();
    if (!world) return 0;
    world->SetMapModeValue(mode);
    world->UpdateMapColors(-1);
    UpdateMapLegend(mode);
    return 1;
}

// Matches the legend's rows to the mode's entries. A mode without entries, or no world at all,
// hides the back and all six rows. A mode with three entries shows rows 1 to 3 and hides 4 to 6,
// and entries past the sixth are not drawn. The layout's names count from 1, hence i + 1.
void CMainWnd::UpdateMapLegend(uint32_t mode)
{
    constexpr int32_t kLegendRows = 6;
    classWorld* world = GetWorld();
    const std::vector<MapLegendEntry> legend = world ? MapLegend(*world, mode) : std::vector<MapLegendEntry>{};
    // The legend lies over the map: a click on it is the map's.
    auto place = [&](const std::string& name, bool shown) -> MWin* {
        MWin* control = FindByName(name.c_str());
        if (!control) return nullptr;
        control->SetFlags(MWinFlag::PassThrough);
        if (shown) control->Show(); else control->Hide(1);
        return control;
    };
    place("Map_Legend_Back", !legend.empty());
    for (int32_t i = 0; i < kLegendRows; ++i) {
        const bool shown = i < static_cast<int32_t>(legend.size());
        const std::string number = std::to_string(i + 1);
        MWin* swatch = place("Map_Legend_Swatch_" + number, shown);
        MWin* label = place("Map_Legend_Label_" + number, shown);
        // Rows past the end still go through place() above, so that rows left from a longer legend
        // are hidden. The entry itself may be read only after this check.
        if (!shown) continue;
        const MapLegendEntry& entry = legend[i];
        if (swatch) {
            swatch->SetColorEnabled(1);
            swatch->SetColorARGB(PackColorFractions(entry.colour[0], entry.colour[1], entry.colour[2], 1.0f));
        }
        if (label) {
            const char* text = ScreenText(kTable, entry.key);
            // For parties 0 and 1 the text is a format that takes the party's name; for other
            // entries it is shown as it is. A format in the string table under a key without such
            // a party would show its placeholder on screen.
            label->SetText(entry.party == 0 || entry.party == 1
                               ? Format(text, {FormatArg(world->GetPartyName(entry.party))}).c_str()
                               : text);
        }
    }
}

void CMainWnd::SetViewButtonChecked(int32_t control)
{
    for (const ViewButton& button : kViewButtons) SetControlChecked(button.control, button.control == control ? 1 : 0);
}

// Checks the button that belongs to the mode. A mode with no button of its own gives -1, which
// matches no control and so unchecks all five.
void CMainWnd::SetMapViewButton(uint32_t mode)
{
    int32_t checked = -1;
    for (const ViewButton& button : kViewButtons)
        if (button.mode == mode) checked = button.control;
    SetViewButtonChecked(checked);
}

// Brings the view list and the action mode in line with a map mode. The strategy view, mode 7,
// goes with action 18 and the other modes with action 0. With keepOpenAction, an action other than
// those two is left alone: when a refresh arrives while the speech dialog (3) is open, the speech
// stays, whereas without the flag it would be reset to 0.
void CMainWnd::SetViewMode(uint32_t mode, bool keepOpenAction)
{
    // Setting the list or the action mode may lead back here. The flag makes such a nested call do
    // nothing, so the two cannot drive each other in a loop.
    if (m_settingViewMode) return;
    m_settingViewMode = true;
    m_viewMode = static_cast<int32_t>(mode);
    if (auto* combo = dynamic_cast<CSimpleComboBox*>(GetControl(kViewList))) combo->SelectValue(m_viewMode, 0);
    classWorld* world = GetWorld();
    const int32_t action = mode == 7 ? 18 : 0;
    // Without a world the current action is taken as the wanted one, so nothing is sent.
    const int32_t current = world ? world->GetActionMode() : action;
    if (current != action && (!keepOpenAction || current == 0 || current == 18)) SetActionMode(action);
    m_settingViewMode = false;
}

// The map's own selection wins. The number kept by UpdateSelectedStatePanel serves only while no
// map display exists.
int32_t CMainWnd::GetSelectedState() const
{
    CMapDisplay* display = FindMapDisplay();
    return display ? display->GetSelectedState() : m_selectedState;
}

CEdgeScroll* CMainWnd::GetEdgeScroll(int32_t index) const
{
    return index >= 0 && index < static_cast<int32_t>(m_edgeScrolls.size()) ? m_edgeScrolls[index] : nullptr;
}

// ---- Chat ----

bool CMainWnd::IsNetworkGame() const
{
    classGame* game = GetGame();
    return game && game->IsMultiplayer();
}

void CMainWnd::UpdateChatButton()
{
    const bool frameShown = m_chatFrame && !(m_chatFrame->GetFlags() & MWinFlag::Hidden);
    // Shown in a network game while the chat frame is closed. In a single-player game, or with the
    // chat open, it is hidden.
    SetControlVisible(kShowChatButton, IsNetworkGame() && !frameShown ? 0 : 1, 0);
}

bool CMainWnd::IsChatBoxHidden() const { return !m_chatFrame || (m_chatFrame->GetFlags() & MWinFlag::Hidden); }

bool CMainWnd::HasChatEntryFocus() const
{
    MWin* entry = const_cast<CMainWnd*>(this)->GetControl(kChatEntry);
    return entry && MWin::GetFocus() == entry;
}

void CMainWnd::OpenChatBox()
{
    // An open chat is left untouched. AddChatLine calls this for each line that arrives, and going
    // on would wipe what the player is typing.
    if (!m_chatFrame || !IsNetworkGame() || !IsChatBoxHidden()) return;
    m_chatFrame->Show();
    m_chatFrame->BringToFront(1);
    if (MWin* entry = GetControl(kChatEntry)) MWin::SetFocus(entry);
    SetEntryText(kChatEntry, "", kChatEntryLength);
    SetControlVisible(kShowChatButton, 1, 0);
}

void CMainWnd::ToggleChatBox(int32_t close)
{
    // A negative argument toggles, 0 opens and 1 closes. The T key uses -1 and the two chat
    // buttons pass the fixed values.
    if (close < 0) close = IsChatBoxHidden() ? 0 : 1;
    if (!close) {
        OpenChatBox();
        return;
    }
    if (m_chatFrame) m_chatFrame->Hide(0);
    // The focus has to leave the entry field when the frame closes. HandleKey stops at a focused
    // chat entry, so a hidden field that kept the focus would cut the map off from the keyboard. A
    // focus that lies elsewhere is not disturbed.
    if (MWin* entry = GetControl(kChatEntry); entry && MWin::GetFocus() == entry) MWin::KillFocus();
    UpdateChatButton();
}

// Appends a line and scrolls to it, opening the chat first so that a message does not go unseen. A
// null text is the command to empty the history, both the stored lines and the list box, and it
// does not open the chat.
void CMainWnd::AddChatLine(const char* text)
{
    auto* history = dynamic_cast<ListBox*>(GetControl(kChatHistory));
    if (!text) {
        m_chatLines.clear();
        if (history) history->Clear();
        return;
    }
    OpenChatBox();
    m_chatLines.emplace_back(text);
    // One line is added per call, so dropping one from the front is enough to hold the store at
    // 200.
    if (m_chatLines.size() > kMaxChatLines) m_chatLines.erase(m_chatLines.begin());
    if (history) {
        history->AddItem(text, 0, 0, 0, -1);
        history->SetTop(std::max(0, static_cast<int32_t>(m_chatLines.size()) - 1));
    }
}

// Builds what the other players will read. With the name "Ann", "hello" becomes "[Ann]: hello",
// and "/me waves" becomes "*Ann waves". The command is matched without regard to case, and
// "/mewaves" gives the same result, since text that follows directly is taken from position 3. A
// bare "/me" leaves an empty remainder after the name.
std::string CMainWnd::ComposeChatLine(const std::string& name, const std::string& entry)
{
    // Names and lines are a person's bytes: arguments only, never a format or a tag.
    if (entry.size() >= 3 && strncasecmp(entry.c_str(), "/me", 3) == 0) {
        // The space typed after "/me" is the one the line puts after the name.
        const size_t rest = entry.size() > 3 && entry[3] == ' ' ? 4 : 3;
        return Format("*%s %s", {FormatArg(name), FormatArg(entry.substr(rest))});
    }
    return Format("[%s]: %s", {FormatArg(name), FormatArg(entry)});
}

// Sends the typed line to the other players. False means that nothing was typed, that there is no
// network engine, or that the engine refused it. The line is not put into the history here; lines
// enter it through AddChatLine.
bool CMainWnd::SendChatLine()
{
    const char* typed = GetEntryText(kChatEntry);
    if (!typed || !typed[0]) return false;
    // Copied before the field is emptied, because the pointer comes from the entry field that is
    // cleared a few lines below.
    const std::string entry = typed;
    classWorld* world = GetWorld();
    classPlayer* player = LocalPlayer();
    std::string name = world ? world->GetPlayerName() : std::string();
    // The world's player name comes first. The player object's own name fills in when that one is
    // empty, so the line does not go out without a sender.
    if (name.empty() && player) name = player->GetName();
    const std::string line = ComposeChatLine(name, entry);
    SetEntryText(kChatEntry, "", kChatEntryLength);
    classGame* game = GetGame();
    CMultiplayerEngine* engine = game ? game->GetMultiplayerEngine() : nullptr;
    if (!engine) return false;
    return engine->SendGameChat(line.c_str(), static_cast<uint32_t>(line.size()), RakNet::UNASSIGNED_SYSTEM_ADDRESS) != FALSE;
}

// ---- Turn button, counters, colours ----

classPlayer* CMainWnd::LocalPlayer() const
{
    classWorld* world = GetWorld();
    return world ? world->GetPlayer(static_cast<int32_t>(world->GetActivePlayer())) : nullptr;
}

// True while the last summary shown is older than the current week: with summaryWeek 3 in week 4
// one is still due, and with 4 in week 4 none is. If summaries are not kept the answer is false
// whatever the weeks are. While it is true the action buttons are off and the turn button steps
// through the summaries.
bool CMainWnd::SummariesPending() const
{
    classWorld* world = GetWorld();
    return world && s_turnClock.summaryWeek < world->GetCurrentWeek() && s_turnClock.summariesKept;
}

// Static, so that the game flow can set it before the screen exists and the values survive when
// the window is made anew.
CMainWnd::TurnClock CMainWnd::s_turnClock;

void CMainWnd::SetTurnClock(const TurnClock& clock) { s_turnClock = clock; }
const CMainWnd::TurnClock& CMainWnd::GetTurnClock() { return s_turnClock; }

// Chooses the caption of the turn button. The order gives the priority: the normal text is
// replaced in a network game by "wait" or by the seconds left, and a pending summary replaces
// whatever was chosen before. That last rule keeps the caption in step with OnTurnButton, which
// handles summaries first.
void CMainWnd::UpdateTurnButton(int32_t waiting)
{
    // The clock's weeks run in real time unless the players end them; the week's fraction
    // comes with each turn message.
    const CTurnIncrementProcess* clock = GetTurnIncrementProcess();
    // The timing values are refreshed when both the clock process and the world are there.
    // Otherwise those from SetTurnClock, or from the last refresh, stay in use.
    if (classWorld* world = GetWorld(); clock && world) {
        s_turnClock.timed = clock->IsActive() && !clock->IsTurnBased();
        s_turnClock.elapsedFraction = world->GetWeekFraction();
        s_turnClock.turnMilliseconds = static_cast<uint32_t>(std::max(0, clock->GetWeekLength()));
    }
    std::string text = ScreenText(kTable, "TurnBtn");
    if (IsNetworkGame()) {
        if (waiting) {
            text = ScreenText("GameSetupWnd", "Wait");
        } else if (s_turnClock.timed) {
            // Remaining part of the week in seconds. With a fraction of 0.25 gone and a week of
            // 60000 ms, 0.75 * 60000 / 1000 gives 45. The cast cuts off part seconds, and a
            // fraction past 1 is held at 0 instead of counting below it.
            const double left = (1.0 - static_cast<double>(s_turnClock.elapsedFraction)) *
                                static_cast<double>(s_turnClock.turnMilliseconds) / 1000.0;
            text = Format("%ld", {FormatArg(static_cast<long>(std::max(0.0, left)))});
        }
    }
    if (SummariesPending()) text = ScreenText(kTable, "SummaryBtn");
    SetControlText(kTurnButton, text.c_str());
}

// The counter's label and value sit beside its bar in the layout, not inside it: all three go.
void CMainWnd::ShowTurnCounter(int32_t hide)
{
    SetControlVisible(kTurnCounterBack, hide ? 1 : 0, 0);
    SetControlVisible(kTurnCounterValues, hide ? 1 : 0, 0);
    if (MWin* label = FindByName("Turn_Counter_Title")) {
        if (hide) label->Hide(1);
        else label->Show();
    }
}

// Tints the screen for a party and records it for the panels. The three context backs keep their
// own party colours whoever plays. They are set after the screen's colour, since that one spreads
// to tinted controls and would cover them.
void CMainWnd::SetPartyColors(int32_t party)
{
    if (party < 0 || party > 3) return;
    m_party = party;
    SetColorARGB(PackedPartyColor(party));
    SetControlColor(kContextBack1, PackedPartyColor(0));
    SetControlColor(kContextBack3, PackedPartyColor(1));
    SetControlColor(kContextBack2, PackedPartyColor(2));
    // The screen's tint reaches every tinted control: the legend's swatches take their own back.
    if (classWorld* world = GetWorld()) UpdateMapLegend(world->GetMapMode());
}

void CMainWnd::UpdateWeekCounter()
{
    classWorld* world = GetWorld();
    if (!world) return;
    // Without weekly summaries there is no "last summary shown": the counter reads as the
    // selected-object panel's week line does, this week of the campaign's last.
    const uint32_t second = s_turnClock.summariesKept ? s_turnClock.summaryWeek : world->GetLastWeek();
    SetControlText(kTurnCounterValues,
                   Format("%ld/%ld", {FormatArg(static_cast<long>(world->GetCurrentWeek())),
                                      FormatArg(static_cast<long>(second))})
                       .c_str());
}

// ---- Activist cards ----

void CMainWnd::RebuildActivistCards()
{
    if (!m_cardList) return;
    m_cardList->Clear();
    classWorld* world = GetWorld();
    if (!world) return;
    const int32_t local = static_cast<int32_t>(world->GetActivePlayer());
    std::vector<std::pair<int32_t, uint32_t>> kinds;   // kind, count
    std::vector<int32_t> icons;
    auto count = [&](const CPoliticalActivist* activist) {
        if (!activist || activist->GetOwner() != local) return;
        const int32_t kind = activist->GetKind();
        for (size_t i = 0; i < kinds.size(); ++i)
            if (kinds[i].first == kind) {
                ++kinds[i].second;
                return;
            }
        kinds.emplace_back(kind, 1u);
        // The card stands for the first activist found of its kind, and clicking it selects that
        // one on the map. kinds and icons grow together, so one index serves both.
        icons.push_back(activist->GetId());
    };
    // The working activists (those still to be dropped) are among the hired ones.
    for (const CPoliticalActivist* activist : world->GetHiredActivists()) count(activist);
    for (size_t i = 0; i < kinds.size(); ++i) {
        auto* card = new CActivistCardEntryWnd(m_cardList);
        // The card shows the kind's map icon (not its figure's object number) in the owner's party.
        const classPlayer* owner = world->GetPlayer(local);
        const bool rep = owner && owner->GetParty() == 1;
        // The icon types of the activists lie in one run per party, so the kind is added to the
        // start of the run.
        const int32_t iconKind = (rep ? IT_REP_ACTIVIST : IT_DEM_ACTIVIST) + kinds[i].first;
        const std::string picture = GetMapIconImagePath(iconKind, true);
        card->SetCard(kinds[i].first, kinds[i].second, picture.c_str(), icons[i]);
        m_cardList->AddEntry(card, 0, 1);
        // The cards are new, so the highlight has to be put back from the map's selection, or a
        // refresh would lose it. It returns only if the selected icon is the one that stands for
        // its kind.
        if (CMapIconManager* manager = Icons(); manager && manager->GetSelectedIcon() == icons[i])
            m_cardList->SelectEntry(card, 0);
    }
    // RefreshActivistCards may have hidden the list. It is shown again here, but not while the
    // whole screen is hidden.
    if (m_cardList->IsHiddenInTree() && !IsHiddenInTree()) m_cardList->Show();
}

void CMainWnd::RefreshActivistCards(int32_t clear)
{
    if (!clear) {
        RebuildActivistCards();
        return;
    }
    if (m_cardList) {
        m_cardList->Clear();
        m_cardList->Hide(0);
    }
}

// ---- Actions ----

void CMainWnd::UpdateActionButtons()
{
    classPlayer* player = LocalPlayer();
    const bool pending = SummariesPending();
    auto stamina = [&](int32_t cost) { return player && player->HasStaminaFor(cost, -1); };
    SetControlDisabled(kSpeechButton, pending || !stamina(5), 1);
    SetControlDisabled(kFundRaisingButton, pending || !stamina(3), 1);
    SetControlDisabled(kAdButton, pending || !stamina(3), 1);
    SetControlDisabled(kInterestButton, pending, 1);
    SetControlDisabled(kBuildButton, pending || !stamina(4), 1);
    classGame* game = GetGame();
    // Depends on the week's request and not on pending summaries: the turn button is what shows
    // the summaries, so disabling it with the others would leave the player stuck.
    SetControlDisabled(kTurnButton, game && player && game->IsWeekRequested(player->GetSide()), 1);
    SetControlVisible(kBuildGlow, pending || !stamina(4), 0);
    SetControlVisible(kInterestGlow, pending, 0);
}

void CMainWnd::UpdateGlows(uint32_t milliseconds)
{
    classPlayer* player = LocalPlayer();
    // The special-interest glow says that the player can afford at least the cheapest activist.
    const bool interest = player && (player->GetPoliticalCapital() >= player->GetCheapestActivistCost());
    for (auto [glow, on] : {std::pair{m_interestGlow, interest}, std::pair{m_buildGlow, !m_buildPending}}) {
        if (!glow) continue;
        // Switching a glow off sets the upper end of its fade to 0 and does not stop it, so it
        // goes on advancing unseen and picks up again when the range is opened.
        glow->SetFadeRange(0.0f, on ? 1.0f : 0.0f);
        glow->Advance(milliseconds);
    }
}

// Adds up the velocities of the edge strips and sends the map the whole units moved since the last
// frame. Opposite strips cancel out, and a corner strip adds to both axes. Nothing happens without
// a map, with a scroll speed of practically zero, or with a frame time that is zero, negative or
// not finite. The result is what was sent.
POINT CMainWnd::ScrollEdges(float seconds)
{
    CMapDisplay* display = FindMapDisplay();
    if (!display || GetEdgeScrollSpeed() <= 0.001f || !std::isfinite(seconds) || seconds <= 0.0f) return {0, 0};
    float sum[2] = {0.0f, 0.0f};
    for (CEdgeScroll* strip : m_edgeScrolls) {
        if (!strip) continue;
        sum[0] += strip->GetVelocity().x;
        sum[1] += strip->GetVelocity().y;
    }
    POINT sent{0, 0};
    if (sum[0] == 0.0f && sum[1] == 0.0f) {
        // When no strip pulls, the saved fractions are dropped. Otherwise a rest of 0.9 from an
        // earlier scroll would give the next one an early step.
        m_scrollRest[0] = m_scrollRest[1] = 0.0f;
        return sent;
    }
    sent = AccumulateScroll(m_scrollRest, sum[0], sum[1], seconds);
    if (sent.x == 0 && sent.y == 0) return sent;
    // The x distance may be negative. Going through intptr_t keeps the sign when it is widened, so
    // the map can read the same value back.
    MWin::SendMessage(display, MWinMsg::Word(kEdgePan), static_cast<WPARAM>(static_cast<intptr_t>(sent.x)),
                      static_cast<LPARAM>(sent.y));
    return sent;
}

// Turns a velocity into whole units and keeps the remainder. At 30 units a second and 0.02 s a
// frame, a rest of 0.25 grows to 0.85 and sends 0; the next frame reaches 1.45, sends 1 and keeps
// 0.45. Truncation goes toward zero, so -1.5 sends -1 and keeps -0.5, and both directions behave
// alike.
POINT CMainWnd::AccumulateScroll(float rest[2], float velocityX, float velocityY, float seconds)
{
    // Whole units go to the map; each axis keeps its fraction for the next frame, so that slow
    // strips at high frame rates still move the map.
    const float velocity[2] = {velocityX, velocityY};
    long whole[2] = {0, 0};
    for (int axis = 0; axis < 2; ++axis) {
        const float total = rest[axis] + velocity[axis] * seconds;
        // An infinite or undefined total would stay in the rest and spoil the frames after it, so
        // that axis starts again from 0.
        if (!std::isfinite(total)) {
            rest[axis] = 0.0f;
            continue;
        }
        // The limit keeps the conversion to long within range. What lies beyond it is not lost but
        // stays in the rest: a total of 40000 sends 30000 and carries 10000 over.
        whole[axis] = static_cast<long>(std::trunc(std::clamp(total, -30000.0f, 30000.0f)));
        rest[axis] = total - static_cast<float>(whole[axis]);
    }
    return POINT{static_cast<int32_t>(whole[0]), static_cast<int32_t>(whole[1])};
}

void CMainWnd::OnAdButton()
{
    if (CandidateState() >= 0) SetActionMode(2);
}

void CMainWnd::OnSpeechButton()
{
    if (CandidateState() >= 0) SetActionMode(3);
}

// With option 0 the dialog opens, provided the candidate stands in a state. With another option
// the fund raiser is requested at once without a dialog, and whether it is possible is left to the
// game's own request.
void CMainWnd::OnFundRaisingButton(int32_t option)
{
    if (option) {
        classGame* game = GetGame();
        classPlayer* player = LocalPlayer();
        if (game && player) game->RequestFundRaiser(player->GetSide(), nullptr);
        return;
    }
    if (CandidateState() >= 0) SetActionMode(4);
}

void CMainWnd::OnBuildButton(int32_t option)
{
    if (option) {
        QuickBuild();
        return;
    }
    classPlayer* player = LocalPlayer();
    // Building is open to a player with 4 stamina even if the candidate stands in no state, unlike
    // the speech and the ad. UpdateActionButtons uses the same cost, so the two must change
    // together.
    if (player && player->HasStaminaFor(4, -1)) SetActionMode(7);
}

// Builds or enlarges the structure in the candidate's state without opening the dialog. Stamina is
// checked before money, so a player short of both gets the stamina message. The request comes
// last, once the type and its cost are known.
void CMainWnd::QuickBuild()
{
    m_buildPending = true;
    classWorld* world = GetWorld();
    classGame* game = GetGame();
    classPlayer* player = LocalPlayer();
    const int32_t state = CandidateState();
    if (!world || !game || !player || state < 0) return;
    classState* where = world->GetClassState(state);
    const int32_t side = player->GetSide();
    const int32_t level = where ? where->GetStructureLevel(side) : 0;
    const int32_t type = where ? where->GetStructureType(side) : 0;
    int32_t wanted = 1;
    // At level 1 or 2 the structure can still grow: type 4 at level 1 asks for type 5. With
    // nothing there, type 1 is asked for, the start of the basic line.
    if (level == 1 || level == 2) {
        // The next level of the structure that stands there: its own type + 1 (an office
        // grows into a bigger office, never into a headquarters).
        wanted = type + 1;
    }
    if (!player->HasStaminaFor(4, -1)) {
        QueueScreenError("NeedStamina", "ErrorStamina");
        return;
    }
    CHeadquarters* definition = world->GetStructureDef(wanted);
    const int32_t cost = definition ? definition->GetCost() : 0;
    // A type without a definition has no price to check and is reported in the same way as missing
    // money.
    if (!definition || !player->HasFunds(cost)) {
        QueueScreenError("NeedMoney", "ErrorMoney");
        return;
    }
    if (!game->RequestHeadquarters(side, state, wanted, nullptr)) return;
    // After a newly founded structure the open action is closed and the funds are shown afresh. An
    // enlargement leaves both as they are, so an open dialog stays.
    if (level != 1 && level != 2) {
        SetActionMode(0);
        UpdateCandidatePanel(player);
    }
}

// The kind chosen last, -1 while there is none. It is static, so the choice is still there when
// the screen is made again.
int32_t CMainWnd::s_chosenActivistKind = -1;
void CMainWnd::SetChosenActivistKind(int32_t kind) { s_chosenActivistKind = kind; }
int32_t CMainWnd::GetChosenActivistKind() { return s_chosenActivistKind; }

// Hires an activist of the kind chosen last without opening the dialog. When no kind has been
// chosen, or the game or player is missing, it falls back to the normal special-interest action. A
// refusal by the game is reported as a lack of political capital.
void CMainWnd::OnSpecialInterestQuick(int32_t option)
{
    classGame* game = GetGame();
    classPlayer* player = LocalPlayer();
    if (!option || s_chosenActivistKind < 0 || !game || !player) {
        SetActionMode(12);
        return;
    }
    if (player->GetActivistsHiredThisWeek() >= 2) {
        QueueScreenError("OnlyOneActivistPerTurn", "ErrorPoliticalCapital");
        return;
    }
    if (!game->RequestHireActivist(player->GetSide(), CandidateState(), s_chosenActivistKind, nullptr))
        QueueScreenError("NeedPoliticalCapital", "ErrorPoliticalCapital");
}

void CMainWnd::OnStateDetailsButton()
{
    const int32_t state = GetSelectedState();
    classWorld* world = GetWorld();
    if (!world || state < 0 || state >= world->GetStateCount()) return;
    QueueStateDetailsPopup(state, LocalPlayer());
}

void CMainWnd::OnCandidateButton() { SetActionMode(5); }

// Queues the news of the week before the current one: in week 5 it asks for week 4. The message is
// held by a reference of its own while it is queued, and that reference is given up afterwards,
// leaving the queue to decide how long it lives.
void CMainWnd::OnNewsButton()
{
    classWorld* world = GetWorld();
    CBXPopupManager* popups = GetPopupManager();
    if (!world || !popups) return;
    auto* news = new CNewsMsg(static_cast<int32_t>(world->GetCurrentWeek()) - 1);
    news->AddRef();
    popups->QueueRequest(kNewsKind, news, 0);
    news->Release();
}

// Leaves the campaign screen for the game menu. It does nothing after the campaign is over, so the
// election night cannot be left this way. The results screen and this one are hidden before the
// menu is queued.
void CMainWnd::OnMenuButton()
{
    classWorld* world = GetWorld();
    if (world && world->IsCampaignOver()) return;
    if (MWin* results = GetGameScreen(GameScreen::ElectionResults)) results->Hide(1);
    HideAndClearEffects();
    // The menu of the running game (saving, loading, the title menu), not the title menu's
    // options: those are marked by a return window, this one by none (as Escape opens it).
    SetOptionsReturnWindow(nullptr);
    if (CBXPopupManager* popups = GetPopupManager()) popups->QueuePopup(kMenuKind, 0);
}

// Does one of two things. While summaries are pending it shows the next one, or switches to action
// mode 19 if the campaign is over, and the week is not ended. Otherwise it asks the game to end
// the week and lets the computer opponent play.
void CMainWnd::OnTurnButton()
{
    classWorld* world = GetWorld();
    classGame* game = GetGame();
    classPlayer* player = LocalPlayer();
    if (!world || !game) return;
    if (SummariesPending()) {
        if (world->IsCampaignOver()) SetActionMode(19);
        else if (s_turnClock.showNextSummary) s_turnClock.showNextSummary();
        return;
    }
    if (player) game->RequestEndWeek(player->GetSide(), nullptr);
    // Noted before the opponent is woken. Its actions bring refreshes, and Update pauses the
    // opponent unless it can see that the player ended this week.
    m_endWeekAskedIn = world->GetCurrentWeek();
    if (CAIThread* opponent = game->GetAIThread(); opponent && opponent->IsSuspended()) opponent->Resume();
}

// Asked twice: when the panel decides whether to show its remove button, and again when the button
// is pressed, as the week or the campaign may have ended in between. Only ads and structures
// qualify. The icon's party flag is compared with the player's side, so side 1 may remove what is
// marked as Rep and side 0 the rest.
bool CMainWnd::MayRemoveAsset(const MAP_ICON_DATA& icon) const
{
    classWorld* world = GetWorld();
    classPlayer* player = LocalPlayer();
    if (!world || !player || world->IsCampaignOver() || world->GetCurrentWeek() > world->GetLastWeek()) return false;
    if (!icon.IsAd() && !icon.IsStructure()) return false;
    // The other player's ads and structures are theirs to remove: a request naming them would
    // take them off the map of a single-player game or of the hosting machine.
    return (icon.IsRepType() ? 1 : 0) == player->GetSide();
}

void CMainWnd::OnSelectedMoreButton()
{
    CMapIconManager* icons = Icons();
    classGame* game = GetGame();
    MAP_ICON_DATA icon;
    // The icon is looked up afresh by its id, because the object may have left the map since it
    // was selected.
    if (!icons || !game || !icons->FindIconData(m_selectedIcon, icon) || !MayRemoveAsset(icon)) return;
    // ownerId means different things: for an ad it is the ad itself, for a structure its type. A
    // structure is therefore named by its icon, its side and its state.
    if (icon.IsAd()) game->RequestDeleteAd(icon.ownerId);
    else if (icon.IsStructure()) game->RequestDeleteHeadquarters(icon.iconId, icon.IsRepType() ? 1 : 0, icon.stateIndex);
}

// ---- Events ----

bool CMainWnd::IsInputLockedFor(uint32_t code, int32_t index, WPARAM first) const
{
    CBasicGameShell* shell = GetGameShell();
    classWorld* world = GetWorld();
    if (!shell || !shell->IsUILocked() || !world || !world->IsCampaignOver()) return false;
    if (code == kKeyFromRoot || code == kChatEnter || code == MWinMsg::KeyDown) {
        const uint32_t key = static_cast<uint32_t>(first) & 0xFFFF;
        const uint32_t bare = key & ~kCtrlBit;
        // Of the keys, those with Ctrl and those from 0x110 to 0x11B are dropped. Plain T (0x54)
        // gets through, while 0x4054 and 0x112 do not.
        return (key & kCtrlBit) || (bare >= 0x110 && bare <= 0x11B);
    }
    // Chat can still be sent, and the turn button must work because OnTurnButton leads through the
    // remaining summaries.
    if (code == MWinMsg::ButtonClicked && (index == kSendButton || index == kTurnButton)) return false;
    return true;
}

// Passes a key down a fixed order: the chat toggle, then the map, then the game. Returning 0
// leaves the key to others. Escape and Enter are left alone, and so is typing in the chat entry,
// which would otherwise trigger map commands.
int32_t CMainWnd::HandleKey(uint32_t code, WPARAM first, LPARAM second)
{
    const uint32_t key = static_cast<uint32_t>(first) & 0xFFFF;
    if (code == MWinMsg::KeyDown && key == kKeyT && IsNetworkGame()) {
        ToggleChatBox(-1);
        return 1;
    }
    if (key == MWinKey::Escape || key == MWinKey::Enter) return 0;
    if (MWin* focus = MWin::GetFocus(); focus && focus != this && HasChatEntryFocus()) return 0;
    CMapDisplay* display = FindMapDisplay();
    // The map sees the key first and ends the matter if it answers with nonzero. The table below
    // is searched after that, to keep the game from acting on a key the map already owns.
    if (display && MWin::SendMessage(display, MWinMsg::Word(code), first, second)) return 1;
    // A key the map's key map binds is the map's alone: the root window ran it already.
    for (const IMKey* row = MapDisplayKeyTable; row->eventMask != -1; ++row)
        if (static_cast<uint32_t>(row->key) == (key & ~kCtrlBit) &&
            static_cast<uint32_t>(row->modifiers) == (key & kCtrlBit))
            return 0;
    classGame* game = GetGame();
    // The Ctrl bit is still in the key here, so the game can tell the combination from the plain
    // key.
    return game && game->HandleGameKey(static_cast<int32_t>(key)) ? 1 : 0;
}

// Lets other code raise an event as if it came from this window. HandleEvent does not look at the
// sender, so the control index in the event word is what counts.
intptr_t CMainWnd::SendEvent(uint32_t eventWord, uintptr_t first, intptr_t second)
{
    return HandleEvent(this, eventWord, static_cast<WPARAM>(first), static_cast<LPARAM>(second));
}

// Entry point for what the controls, the frame tick and the root window send. The event word is
// split into a code and, in its low 16 bits, the control index. The result 1 means handled and 0
// lets the event go on. The end-of-campaign filter comes before the switch, so a new case needs no
// check of its own.
int32_t CMainWnd::HandleEvent(MWin*, uint32_t codeWord, WPARAM first, LPARAM second)
{
    const uint32_t code = MWinMsg::CodeOf(codeWord);
    const auto index = static_cast<int32_t>(codeWord & 0xFFFF);
    if (IsInputLockedFor(code, index, first)) return 0;

    switch (code) {
    // Hovering shows a view on the map without choosing it, and leaving goes back to the chosen
    // one. With view 4 chosen, passing over the second button shows mode 1 and then returns to 4.
    case kViewHover:
        if (const ViewButton* button = ViewButtonOfControl(index)) SetMapMode(button->mode);
        return 1;
    case kViewLeave:
        if (ViewButtonOfControl(index)) SetMapMode(g_chosenView);
        return 1;
    // The event may come from the list or from a card. An event from the list, or one without a
    // card, takes the list's selected entry instead.
    case kCardSelected: {
        auto* card = reinterpret_cast<CActivistCardEntryWnd*>(second);
        if (index == kCardsList || !card) {
            if (auto* chosen = m_cardList ? dynamic_cast<CActivistCardEntryWnd*>(m_cardList->GetSelectedEntry()) : nullptr)
                card = chosen;
        }
        if (!card) return 1;
        // Posted and not sent: the selection is made after this handler has returned, so the card
        // is still valid when its sound is played on the next line.
        PostToMain(kSelectIconMessage, static_cast<WPARAM>(card->GetIconReference()), 0);
        if (classGame* game = GetGame()) game->PlayActivistSound(card->GetKind());
        return 1;
    }
    case MWinMsg::FrameUpdate:
        // The refresh runs before the buttons and glows are set, so they see the campaign as it
        // was just drawn.
        if (m_needsUpdate) Update();
        UpdateActionButtons();
        UpdateGlows(static_cast<uint32_t>(first));
        // The tick comes in milliseconds while the strips' velocities are per second.
        ScrollEdges(static_cast<float>(first) / 1000.0f);
        return 1;
    case 0x8045:
        return 1;
    case MWinMsg::KeyDown:
    case kKeyFromRoot:
        return HandleKey(code, first, second);
    case MWinMsg::LeftClick:
    case MWinMsg::RightClick:
        if (index == kCandidateModel) {
            // The map selects by icon, never by the candidate's object number.
            const classCandidate* candidate = ActiveCandidate();
            const int32_t token = candidate ? CandidateTokenIcon(*candidate) : -1;
            if (token != -1) PostToMain(kSelectIconMessage, static_cast<WPARAM>(token), 0);
            return 1;
        }
        return 0;
    case MWinMsg::ButtonClicked:
        switch (index) {
        case kAssetsButton: SetActionMode(16); return 1;
        case kStateDetailsButton: OnStateDetailsButton(); return 1;
        case kSelectedMore: OnSelectedMoreButton(); return 1;
        case kSpeechButton: OnSpeechButton(); return 1;
        case kFundRaisingButton: OnFundRaisingButton(0); return 1;
        case kInterestButton: SetActionMode(12); return 1;
        case kAdButton: OnAdButton(); return 1;
        case kBuildButton: OnBuildButton(0); return 1;
        case kPollsButton: SetActionMode(13); return 1;
        case kNewsButton: OnNewsButton(); return 1;
        case kMenuButton: OnMenuButton(); return 1;
        case kTurnButton: OnTurnButton(); return 1;
        case kCandidateButton: OnCandidateButton(); return 1;
        case kSendButton: SendChatLine(); return 1;
        case kCloseChatButton: ToggleChatBox(1); return 1;
        case kShowChatButton: ToggleChatBox(0); return 1;
        default:
            if (const ViewButton* button = ViewButtonOfControl(index)) {
                // A click makes the view permanent: the mode is applied, remembered as the one to
                // return to after a hover, and the button is checked. Clicks on controls without
                // an action of their own end here too and count as handled.
                SetMapMode(button->mode);
                g_chosenView = button->mode;
                SetViewButtonChecked(button->control);
            }
            return 1;
        }
    // The quick form of three of the buttons: option 1 carries the action out directly where the
    // normal click opens a dialog.
    case 0x8021:
        if (index == kFundRaisingButton) OnFundRaisingButton(1);
        else if (index == kInterestButton) OnSpecialInterestQuick(1);
        else if (index == kBuildButton) OnBuildButton(1);
        return 1;
    case kChatEnter:
        SendChatLine();
        return 1;
    default:
        return 0;
    }
}

// ---- Panels ----

void CMainWnd::UpdateCandidatePanel(classPlayer* player)
{
    classCandidate* candidate = player ? player->GetCandidate() : nullptr;
    classWorld* world = GetWorld();
    if (!candidate || !world) return;
    // Recorded before anything else is drawn. UpdateStaminaReadout and the candidate column of the
    // issue rows use this side and not the active player.
    m_player = player->GetSide();
    SetControlText(kCandidateName, candidate->GetFullName().c_str());
    SetControlImage(kCandidateModel, candidate->GetImagePath().c_str(), 0);
    const char* logo = world->GetPartyLogo(player->GetParty());
    SetControlImage(kCandidatePartyImage, Format("gfx/Logos/%s", {FormatArg(logo ? logo : "")}).c_str(), 0);
    // Funds are kept in thousands: 250 is shown as the text for 250000. Widening to 64 bits before
    // multiplying keeps large sums from overflowing.
    const std::string funds = "$" + FormatLargeNumber(static_cast<int64_t>(player->GetFunds()) * 1000, false);

    SetControlText(kCapitalTitle, ScreenText(kTable, "PoliticalCapital"));
    SetControlTip(kCapitalTitle, ScreenText(kTable, "PoliticalCapitalTitleTooltip"));
    SetControlText(kCloutTitle, ScreenText(kTable, "PRClout"));
    SetControlTip(kCloutTitle, ScreenText(kTable, "PRCloutTitleTooltip"));

    long weeklyCapital = 0, weeklyClout = 0;
    // Structure types 4 to 6 bring political capital and 7 to 9 bring clout. Two structures of
    // type 5 that give 3 each add 6 to the weekly capital in the tip. A type without a definition
    // adds nothing.
    for (int32_t type = 4; type <= 9; ++type) {
        CHeadquarters* definition = world->GetStructureDef(type);
        if (!definition) continue;
        const long count = player->GetStructureCount(type);
        if (type <= 6) weeklyCapital += count * definition->GetPoliticalCapital();
        else weeklyClout += count * definition->GetPRClout();
    }
    SetControlText(kCapitalValue, Format("%d", {FormatArg(player->GetPoliticalCapital())}).c_str());
    SetControlTip(kCapitalValue, Format(ScreenText(kTable, "PoliticalCapitalValueTooltip"), {FormatArg(weeklyCapital)}).c_str());
    SetControlText(kCloutValue, Format("%d", {FormatArg(player->GetPRClout())}).c_str());
    SetControlTip(kCloutValue, Format(ScreenText(kTable, "PRCloutValueTooltip"), {FormatArg(weeklyClout)}).c_str());

    SetControlText(kFundsValue, funds.c_str());
    // Weekly balance of structures against ads, and it sets the colour of the funds: green for a
    // gain, yellow for exactly 0, red for a loss.
    const int64_t balance = static_cast<int64_t>(player->GetStructureUpkeepTotal()) - player->GetAdUpkeepTotal();
    if (balance > 0) SetControlTextColorRGBA(kFundsValue, 0, 255, 0, 255);
    else if (balance == 0) SetControlTextColorRGBA(kFundsValue, 255, 255, 0, 255);
    else SetControlTextColorRGBA(kFundsValue, 255, 0, 0, 255);
    // Formatted without its sign, which the format below puts in front of the currency sign: -12
    // becomes a minus, then the dollar sign, then the amount for 12000.
    const int64_t magnitude = balance < 0 ? -balance : balance;
    const std::string amount = FormatLargeNumber(magnitude * 1000, false);
    SetControlTip(kFundsValue, Format(balance < 0 ? "-%s%s %s" : "%s%s %s",
                                      {FormatArg(ScreenText("Common", "DollarSign")), FormatArg(amount),
                                       FormatArg(ScreenText("Common", "PerWeek"))})
                                   .c_str());
    UpdateStaminaReadout();
}

void CMainWnd::UpdateStaminaReadout()
{
    classWorld* world = GetWorld();
    classPlayer* player = world ? world->GetPlayer(m_player) : nullptr;
    classCandidate* candidate = player ? player->GetCandidate() : nullptr;
    if (!candidate) return;
    // Held at 0 before the conversion to unsigned, where a negative stamina would turn into a huge
    // number.
    const long current = std::max(0, candidate->GetCurrentStamina());
    // The most a candidate can have is the base stamina plus 4: a stamina of 6 with 3 left reads
    // "(3/10)".
    const long maximum = std::max(0, candidate->GetStamina() + 4);
    SetControlText(kStaminaValue, Format("(%lu/%lu)", {FormatArg(static_cast<unsigned long>(current)),
                                                        FormatArg(static_cast<unsigned long>(maximum))})
                                      .c_str());
    SetControlPosition(kStaminaCost, static_cast<int32_t>(maximum));
    SetControlPosition(kStaminaCurrent, static_cast<int32_t>(current));
    if (current > 0) SetControlTextColorRGBA(kStaminaValue, 255, 255, 255, 255);
    else SetControlTextColorRGBA(kStaminaValue, 255, 0, 0, 255);
}

// Sets both the auxiliary text and the tooltip of a control. A null or empty text removes the
// tooltip. A tip that already reads the same is not set again, since the panels call this at each
// refresh even when nothing has changed.
void CMainWnd::SetControlTip(int32_t index, const char* text)
{
    MWin* control = GetControl(index);
    if (!control) return;
    control->SetAuxTextFrom(text);
    if (!text || !*text) {
        control->SetToolTipText(nullptr);
        return;
    }
    const char* shown = control->GetToolTipText();
    if (!shown || std::string(shown) != text) SetControlToolTip(index, text);
}

// Fills the national poll bar from the entry GetPollHistory gives for -1, after the undecided
// share has been passed through DistributeUndecided. The numbers are the same for both players,
// but the tips are worded from the local player's view: on side 0 the first tip speaks of the
// player, on side 1 the second does.
void CMainWnd::UpdatePollBar()
{
    classWorld* world = GetWorld();
    if (!world) return;
    PartyTriple poll = world->GetPollHistory(-1);
    poll.DistributeUndecided();
    classPlayer* player = LocalPlayer();
    const int32_t side = player ? player->GetSide() : 0;
    CScenario* scenario = world->GetScenario();
    const std::string country = scenario ? scenario->altCountryName : std::string("country");
    const char* firstKey = side == 0 ? "PollingDataPlayer" : "PollingDataOpponent";
    const char* secondKey = side == 1 ? "PollingDataPlayer" : "PollingDataOpponent";
    const std::pair<int32_t, const char*> shares[3] = {
        {kPollDemValue, firstKey}, {kPollRepValue, secondKey}, {kPollIndValue, "PollingDataUndecided"}};
    for (int32_t i = 0; i < 3; ++i) {
        // The fraction is cut off, not rounded: 47.9 is shown as 47, so the three numbers can add
        // up to a little less than 100. The tip uses the same number as the bar.
        const auto share = static_cast<int32_t>(poll[i]);
        SetControlTip(shares[i].first, (i < 2 ? Format(ScreenText(kTable, shares[i].second), {FormatArg(share), FormatArg(country)})
                                              : Format(ScreenText(kTable, shares[i].second), {FormatArg(share)}))
                                           .c_str());
        SetControlNumber(shares[i].first, share, 1, ScreenText("Common", "PercentSign"));
        SetControlTip(kPollDemImage + i, world->GetPartyName(i).c_str());
    }
}

// Draws the selected-object panel from values that are already worked out. Null texts and pictures
// clear their controls, and a state of -1 or out of range leaves the state's picture and name
// empty.
void CMainWnd::ShowSelectedObject(const char* title, const char* description, const char* picture, int32_t state,
                                  int32_t iconId)
{
    classWorld* world = GetWorld();
    SetControlImage(kSelectedPartyImage, picture ? picture : "", 0);
    int32_t party = m_party;
    MAP_ICON_DATA icon;
    // The colour is that of the icon's party. Without an icon, or when it is no longer found, the
    // player's own party colour is used.
    if (CMapIconManager* icons = Icons(); icons && iconId != -1 && icons->FindIconData(iconId, icon))
        party = icon.IsRepType() ? 1 : 0;
    const uint32_t colour = PackedPartyColor(party);
    CState* where = world && state >= 0 && state < world->GetStateCount() ? world->GetState(state) : nullptr;
    SetControlImage(kSelectedStateModel, where ? where->GetImagePath() : "", 0);
    SetControlText(kSelectedStateName, where ? where->GetName() : "");
    SetControlColor(kSelectedStateModel, colour);
    if (MWin* back = GetControl(kSelectedBack)) back->SetColorEnabled(1);
    SetControlColor(kSelectedBack, colour);
    SetControlText(kSelectedTitle, title ? title : "");
    SetControlText(kSelectedDescription, description ? description : "");
    // Hides the remove button each time, so a caller that wants it must show it after this call,
    // as UpdateSelectedObjectPanel does.
    SetControlVisible(kSelectedMore, 1, 0);
}

// Turns an icon id into a title, a description and a picture. The map calls it through the command
// table when the selection changes, and OnShow calls it again at each refresh. The chain below
// depends on the icon's kind, because ownerId names a different thing for each: an ad, a type of
// structure or an activist. What cannot be found in the world falls back to a general title or an
// empty text.
void CMainWnd::UpdateSelectedObjectPanel(int32_t iconId)
{
    m_selectedIcon = iconId;
    classWorld* world = GetWorld();
    CMapIconManager* icons = Icons();
    MAP_ICON_DATA icon;
    const std::string week =
        world ? Format("%s\n%s %ld/%ld", {FormatArg(ScreenText(kTable, "ContextNothingSelected")),
                                          FormatArg(ScreenText(kTable, "WeekTitle")),
                                          FormatArg(static_cast<long>(world->GetCurrentWeek())),
                                          FormatArg(static_cast<long>(world->GetLastWeek()))})
              : std::string(ScreenText(kTable, "ContextNothingSelected"));
    const char* logo = world ? world->GetPartyLogo(m_party) : nullptr;
    const std::string partyLogo = Format("Gfx\\Logos\\%s", {FormatArg(logo ? logo : "")});
    // With nothing selected, or an icon that has left the map, the panel says so and gives the
    // week instead, such as "4/20" on its second line.
    if (iconId == -1 || !icons || !icons->FindIconData(iconId, icon)) {
        ShowSelectedObject(week.c_str(), "", partyLogo.c_str(), -1, -1);
        return;
    }
    std::string title, description, picture = partyLogo;
    const int32_t kind = icon.iconType;
    bool more = false;
    const char* moreKey = nullptr;
    if (icon.IsCandidate()) {
        classCandidate* candidate = icons->GetIconOwnerCandidate(icon);
        title = ScreenText("Common", "Candidate");
        description = candidate ? candidate->GetFullName() : std::string();
        if (candidate) picture = candidate->GetImagePath();
    } else if (icon.IsRunningMate() || icon.IsAgent()) {
        title = ScreenText("Common", icon.IsRunningMate() ? "RunningMate" : "PoliticalOperative");
    } else if (icon.IsAd()) {
        // The ad's type and whose it is (the picture's file name is no text for a player).
        const classAd* ad = world ? world->FindAd(icon.ownerId) : nullptr;
        const char* type = ad ? world->GetAdName(ad->GetType()) : nullptr;
        title = type && *type ? type : ScreenText("Common", "Ad");
        classCandidate* owner = world ? world->GetPlayerCandidate(icon.IsRepType() ? 1 : 0) : nullptr;
        description = owner ? owner->GetFullName() : std::string();
        more = true;
        moreKey = "StopBtn";
    } else if (icon.IsStructure()) {
        CHeadquarters* definition = world ? world->GetStructureDef(icon.ownerId) : nullptr;
        title = definition ? definition->GetName() : ScreenText("Common", "Headquarters");
        description = definition ? definition->GetDescription() : std::string();
        more = true;
        moreKey = "DestroyBtn";
    } else if (icon.IsQuestionMark()) {
        title = ScreenText("Common", "PoliticalOpportunity");
    } else if (icon.IsActivist()) {
        CPoliticalActivist* activist = world ? world->FindActivist(icon.ownerId) : nullptr;
        title = activist ? activist->GetTitle() : std::string();
        description = activist ? activist->GetShortText() : std::string();
        picture = GetMapIconImagePath(kind, true);
    } else if (icon.IsInterview()) {
        title = Format(ScreenText(kTable, "InterviewTitleFormat"), {FormatArg(icon.stateIndex >= 0 && world && world->GetState(icon.stateIndex) ? world->GetState(icon.stateIndex)->GetName() : "")});
    } else {
        title = week;
    }
    ShowSelectedObject(title.c_str(), description.c_str(), picture.c_str(), icon.stateIndex, iconId);
    // The kind of object chose the caption above; whether the player may use it is decided here.
    // The other side's ads and structures therefore show their details without the button.
    if (more && MayRemoveAsset(icon)) {
        SetControlText(kSelectedMore, ScreenText(kTable, moreKey));
        SetControlVisible(kSelectedMore, 0, 0);
    }
}

// Fills the panel of a state: who stands there, wealth, votes, awareness, the leading issues and
// the poll. A number out of range changes nothing, so the last valid state stays on show and in
// m_selectedState.
void CMainWnd::UpdateSelectedStatePanel(int32_t state)
{
    classWorld* world = GetWorld();
    if (!world || state < 0 || state >= world->GetStateCount()) return;
    m_selectedState = state;
    CState* where = world->GetState(state);
    classState* voters = world->GetClassState(state);
    classPlayer* player = LocalPlayer();
    const int32_t side = player ? player->GetSide() : 0;
    const std::string name = where ? where->GetName() : "";
    SetControlText(kStateName, name.c_str());
    SetControlImage(kStateImage, where ? where->GetImagePath() : "", 0);

    // The candidate standing in the state, the player's own first.
    classCandidate* standing = nullptr;
    const char* role = "Candidate";
    // The own side is tried first and the loop stops at the first match, so with both candidates
    // in the state the player's own is shown. The sides are 0 and 1, which makes 1 - side the
    // opponent.
    for (int32_t s : {side, 1 - side}) {
        classCandidate* candidate = world->GetPlayerCandidate(s);
        if (candidate && candidate->GetCurrentState() == state) {
            standing = candidate;
            role = s == side ? "You" : "YourOpponent";
            break;
        }
    }
    SetControlImage(kColumnImage1, standing ? standing->GetImagePath().c_str() : "", 0);
    SetControlTip(kColumnImage1, standing ? ScreenText("Common", role) : "");

    // Wealth is kept in thousands, as funds are, and widened before it is multiplied.
    const int64_t wealth = where ? static_cast<int64_t>(where->GetWealth()) * 1000 : 0;
    SetControlText(kStateWealth, ("$" + FormatLargeNumber(wealth, true)).c_str());
    const int32_t raisers = voters ? voters->GetFundRaisersHeld(side) : 0;
    std::string tip;
    if (raisers <= 0) tip = Format(ScreenText(kTable, "ZeroFundraisers"), {FormatArg(name)});
    else if (raisers == 1) tip = Format(ScreenText(kTable, "NumFundraisersSingular"), {FormatArg(name)});
    else tip = Format(ScreenText(kTable, "NumFundraisersPlural"), {FormatArg(raisers), FormatArg(name)});
    SetControlTip(kStateWealth, tip.c_str());

    const auto votes = static_cast<int32_t>(where ? where->GetElecVotes() : 0);
    SetControlNumber(kStateVotes, votes, 1, nullptr);
    // Both wordings receive the name and the number, in that order, so the singular text has to
    // fit the same arguments.
    SetControlTip(kStateVotes, Format(ScreenText(kTable, votes == 1 ? "ElectoralVotesSingular" : "ElectoralVotesPlural"),
                                      {FormatArg(name), FormatArg(votes)})
                                   .c_str());

    const long own = voters ? static_cast<long>(voters->GetPlayerStateValue(side)) : 0;
    const long other = voters ? static_cast<long>(voters->GetPlayerStateValue(1 - side)) : 0;
    const char* percent = ScreenText("Common", "PercentSign");
    SetControlText(kStateAwareness, Format("%ld%s / %ld%s", {FormatArg(own), FormatArg(percent), FormatArg(other), FormatArg(percent)}).c_str());
    SetControlTip(kStateAwareness, Format(ScreenText(kTable, "CombinedAwareness"),
                                          {FormatArg(own), FormatArg(percent), FormatArg(other), FormatArg(percent)})
                                       .c_str());

    FillStateIssueRows(state);

    // The state poll by party; the player's standing in words.
    PartyTriple poll;
    if (voters) voters->ComputePoll(poll, true);
    // ComputePoll fills the poll by side, while the controls are laid out by party. The swapped
    // copy feeds the display, and the original is kept for the comparison at the end.
    const PartyTriple byParty = world->SwapSideAndPartyOrder(poll);
    const char* tips[3] = {"YouAwarenessToolTip", "OpponentAwarenessToolTip", "IndyAwarenessToolTip"};
    for (int32_t party = 0; party < 3; ++party) {
        const auto share = static_cast<int32_t>(byParty[party]);
        SetControlNumber(kStatePollDem + party, share, 1, percent);
        SetControlText(kStatePollDemTitle + party, (world->GetPartyName(party) + ":").c_str());
        SetControlTip(kStatePollDem + party, Format(ScreenText(kTable, tips[party]), {FormatArg(name), FormatArg(share)}).c_str());
    }
    // Compared by side, hence poll and not byParty. An equal share counts as winning.
    const bool winning = poll[side] >= poll[1 - side];
    SetControlTip(kStateName, ScreenText(kTable, winning ? "Winning" : "Losing"));
}

// Lists the leading issues of a state with what the voter groups and the player's candidate think
// of them. Traits are left out. The list is emptied first, so without a world it shows nothing
// instead of another state's rows.
void CMainWnd::FillStateIssueRows(int32_t state)
{
    if (!m_issueList) return;
    m_issueList->Clear();
    classWorld* world = GetWorld();
    if (!world) return;
    // The state's three issues that matter most to its voters.
    std::vector<std::pair<int32_t, CIssue*>> ranked;
    for (int32_t i = 0; i < world->GetIssueCount(); ++i) {
        CIssue* issue = world->GetIssueByIndex(i);
        if (!issue || issue->IsTrait()) continue;
        ranked.emplace_back(issue->GetTotalImportance(state), issue);
    }
    // Highest importance first. The sort is stable, so issues of equal weight keep the world's
    // order and do not change places between refreshes.
    std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    if (ranked.size() > 3) ranked.resize(3);
    for (const auto& [weight, issue] : ranked) {
        auto* row = new CStateIssueListEntry(m_issueList);
        const std::string text = issue->GetDisplay();
        row->SetIssue(issue->GetName(), text.c_str());
        // Columns 0 to 2 hold the voters by party. The product of position and importance gives
        // the rating, and the rating picks the face, so the picture and the tip agree.
        for (int32_t party = 0; party < 3; ++party) {
            int16_t position = 0, importance = 0;
            const int32_t product = IssueVoterProduct(state, issue, party, &position, &importance);
            const int32_t bucket = RatingBucket(static_cast<float>(product));
            row->SetColumn(party, product, IssueRows::SmileyImagePath(bucket));
            row->SetVoterToolTip(text, product, position, importance, bucket, party);
        }
        // The fourth column is the candidate's own value, taken for the side UpdateCandidatePanel
        // recorded in m_player. It uses the same rating steps as the voters, so the faces in one
        // row can be compared directly.
        const int32_t value = IssueCandidateValue(m_player, issue, state);
        const int32_t bucket = RatingBucket(static_cast<float>(value));
        row->SetColumn(3, value, IssueRows::SmileyImagePath(bucket));
        row->SetCandidateToolTip(text, value, bucket, -1);
        row->SetTrend(issue->GetRankTrend(state, 8));
        m_issueList->AddEntry(row, 0, 1);
    }
}
