// The lobby window.
#include "game/online/CLobbyWnd.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <strings.h>

#include "engine/multiplayer/CJoinGameDataHelper.h"
#include "engine/multiplayer/CMultiplayerEngine.h"
#include "engine/multiplayer/CRakPeerWrapper.h"
#include "engine/multiplayer/LANMultiplayerEngineHolder.h"
#include "engine/foundation/PrefsFile.h"
#include "engine/foundation/StringTableManager.h"
#include "game/shell/GameStrings.h"
#include "engine/foundation/TextFormatter.h"
#include "engine/render/CDrawManager.h"
#include "engine/render/ResourceTasks.h"
#include "engine/ui/LayoutPacks.h"
#include "platform/win32/Time.h"
#include "engine/ui/CCustomListBox.h"
#include "engine/ui/CSceneViewWindow.h"
#include "engine/ui/CSimpleComboBox.h"
#include "engine/ui/WindowLayoutLoader.h"
#include "game/campaign/GameSetupData.h"
#include "game/campaign/classGame.h"
#include "game/campaign/classWorld.h"
#include "game/online/CGamePasswordPrompt.h"
#include "game/online/CJoinGameEntryWnd.h"
#include "game/screens/CCandidateSetupWnd.h"
#include "game/screens/CMessageBox.h"
#include "game/screens/CWorldSetupWnd.h"
#include "game/screens/SetupSceneLink.h"
#include "game/shell/CBXPopupManager.h"
#include "game/shell/LobbyRecords.h"

namespace {

// These values are compared with the high word of an event's code word; the low word carries the
// control's index.
constexpr uint32_t kButton = 0x8020;
constexpr uint32_t kEnter = 0x802C;
constexpr uint32_t kComboChanged = 0x8045;
constexpr uint32_t kTick = 0x8042;
constexpr uint32_t kListSelected = 0x8405;
constexpr int32_t kTitleMenuKind = 0;
constexpr int32_t kWorldSetupKind = 1;
constexpr int32_t kLoginKind = 5;
constexpr int32_t kLoginPasswordMode = 2;
constexpr size_t kPlayerNameLimit = 50;
// Addresses are cut to one byte less than this, so that they still fit a buffer of this size with
// their terminator.
constexpr size_t kAddressLimit = 260;
constexpr const char* kSection = "SetupOptions";

// The first lobby window built registers itself here and its own destructor clears it; a second
// one built meanwhile leaves it alone.
CLobbyWnd* g_lobby = nullptr;

std::string Format(const char* format, std::initializer_list<FormatArg> args)
{
    std::string out;
    TextFormatter::Format(format, args, out);
    return out;
}

// Falls back to the key itself, so a missing entry shows up on screen as its key and not as an
// empty text.
std::string TableText(const char* table, const char* key)
{
    StringTableManager* tables = GetStringTables();
    const char* text = tables ? tables->GetString(table, key, true) : nullptr;
    return text ? text : key;
}

// Reads no further than the limit, so a fixed field without a terminator can be passed; null gives
// an empty string.
std::string Bounded(const char* text, size_t limit)
{
    if (!text) return std::string();
    return std::string(text, strnlen(text, limit));
}

// Picture names and preview texts of a row's settings.
const char* const kLengthPictures[4] = {"gfx\\screens\\GameLength_Short.png", "gfx\\screens\\GameLength_Medium.png",
                                        "gfx\\screens\\GameLength_Long.png", "gfx\\screens\\GameLength_Epic.png"};

int32_t Clamp(int32_t value, int32_t low, int32_t high) { return value < low ? low : (value > high ? high : value); }

}   // namespace

// One set of hooks shared by the whole program. A hook may be unset, so callers here test it
// before the call.
LobbyServices& GetLobbyServices()
{
    static LobbyServices services;
    return services;
}

// The position of each name is its Control index, since BindControls registers them by counting. A
// name inserted here needs the same place in the enum, and the picture and title pairs at the end
// must go on alternating.
const char* const CLobbyWnd::kControlNames[kControlCount] = {
    "PlayerNameValue", "IPAdressValue", "RefreshBtn", "Game_Server_Combo_Back", "SortPlayerNameBtn", "SortGameNameBtn",
    "SortScenarioBtn", "SortPartyBtn", "SortTurns_Button", "SortSpeedBtn", "SortPingBtn", "GameListBoxBack",
    "PlayerBoxBackground", "ChatBoxBackground", "ChatBoxValue", "SendBtn", "JoinBtn", "CreateBtn", "Back",
    "Lobby_Lan_Checkbox", "Lobby_IP_Refresh_Button", "Lobby_World_Setting_Image_1", "Lobby_World_Setting_Title_1",
    "Lobby_World_Setting_Image_2", "Lobby_World_Setting_Title_2", "Lobby_World_Setting_Image_3",
    "Lobby_World_Setting_Title_3", "Lobby_World_Setting_Image_4", "Lobby_World_Setting_Title_4"};

CLobbyWnd* FindLobbyWnd() { return g_lobby; }

std::string CLobbyWnd::DefaultLobbyServer(PrefsFile* prefs)
{
    // "localhost" stands in twice: when there are no preferences or no such key, and again when
    // the stored value is empty. The result is therefore never empty, and callers use it as their
    // last resort.
    std::string host = prefs ? prefs->ReadString("Multiplayer", "DefaultLobbyServer", "localhost") : "localhost";
    return host.empty() ? "localhost" : Bounded(host.c_str(), kAddressLimit - 1);
}

CLobbyWnd::CLobbyWnd(MWin* parent) : classEditFieldWin(parent)
{
    SetName("LobbyWnd");
    SetLayoutName(kLayout);
    SetUsesLayout(1);
    if (!g_lobby) {
        g_lobby = this;
        // The receivers go through g_lobby and not through a captured pointer, so a call that
        // comes after the window has gone finds null and does nothing.
        LobbyRecords::gameListReceiver.isShown = [] { return g_lobby && g_lobby->IsShown(); };
        LobbyRecords::gameListReceiver.takeRows = [](std::vector<std::unique_ptr<CJoinGameDataHelper>> rows) {
            if (g_lobby) g_lobby->RefreshRows(std::move(rows));
        };
    }
}

CLobbyWnd::~CLobbyWnd()
{
    // Unregistering comes first, so that game lists arriving from here on no longer reach a window
    // that is being taken apart.
    if (g_lobby == this) {
        g_lobby = nullptr;
        LobbyRecords::gameListReceiver = {};
    }
    // The popup manager's entry is cleared only if it still names this window; another window
    // registered for the same kind keeps its place.
    if (CBXPopupManager* popups = GetPopupManager(); popups && popups->GetKindWindow(kPopupKind) == this)
        popups->SetKindWindow(kPopupKind, nullptr);
    m_lanServer.reset();
    // The list may have gone before the window (a tree deleted from its leaves): each row takes
    // itself out of a list that is still there.
    for (CJoinGameEntryWnd* row : m_rows) delete row;
    m_rows.clear();
    // Another holder may keep the task alive after this window, so its notification is detached
    // before the window's own reference is given up.
    if (m_rowPackTask) {
        m_rowPackTask->DetachNotify();
        m_rowPackTask->Release();
    }
}

// --- Program parts ----------------------------------------------------------------------------
CMultiplayerEngine* CLobbyWnd::Engine()
{
    // Asked anew at each use and not stored, because there may be no game, and so no engine, yet
    // or any more; callers check for null.
    classGame* game = GetGame();
    return game ? game->GetMultiplayerEngine() : nullptr;
}

bool CLobbyWnd::IsOnline()
{
    classGame* game = GetGame();
    // The online state is read from the game's return window; without a game the lobby behaves as
    // on a local network.
    return game && game->HasReturnWindow();
}

CPopupManager* CLobbyWnd::Popups() { return GetPopupManager(); }

PrefsFile* CLobbyWnd::Prefs()
{
    const LobbyServices& services = GetLobbyServices();
    return services.preferences ? services.preferences() : nullptr;
}

void CLobbyWnd::Ask(const char* text, const char* title, uint32_t buttons, int32_t first, int32_t second)
{
    // The two numbers identify the question: HandleEvent tells the hosting prompt from the
    // shutdown prompt by them when the answer arrives. Without a message box nothing is asked and
    // no answer follows.
    if (CMessageBox* box = FindMessageBox()) box->Ask(this, text, title, buttons, buttons == CMessageBox::kOk ? 1 : 2, first, second);
}

// The 32-bit tick count wraps after about 49 days; ShowPing's unsigned difference copes with that.
// Reply times handed to UpdatePing must come from this same clock.
uint32_t CLobbyWnd::Now() { return static_cast<uint32_t>(GetTickCount()); }

std::string CLobbyWnd::Text(const char* key) const
{
    StringTableManager* tables = GetStringTables();
    const char* text = tables ? tables->GetString(kTable, key, true) : nullptr;
    return text ? text : key;
}

// Both keys are looked up in the "Errors" table, and a key without an entry is shown as it stands.
// The box has just an OK button, so both identifying numbers are 0.
void CLobbyWnd::ShowError(const char* captionKey, const char* textKey)
{
    StringTableManager* tables = GetStringTables();
    const char* caption = tables ? tables->GetString("Errors", captionKey, true) : nullptr;
    const char* text = tables ? tables->GetString("Errors", textKey, true) : nullptr;
    Ask(text ? text : textKey, caption ? caption : captionKey, CMessageBox::kOk, 0, 0);
}

// --- Layout and binding -----------------------------------------------------------------------
void CLobbyWnd::LoadLayout()
{
    classEditFieldWin::LoadLayout();
    // The rows' pictures are read once here, so that a row made later finds them at hand.
    CDrawManager* draw = GetDrawManager();
    // The task is kept as a member, which makes a second LoadLayout skip the reading. Without a
    // draw manager nothing is stored, and a later call can still try.
    if (m_rowPackTask || !draw) return;
    auto* task = new (std::nothrow) CLoadTexturePack(CJoinGameEntryWnd::kLayout, nullptr);
    if (!task) return;
    // This reference belongs to the window and is released in the destructor. A task that refuses
    // to be queued is kept all the same, so it is not made again.
    task->AddRef();
    if (!task->RefusesFollowUp()) draw->QueueTask(task);
    m_rowPackTask = task;
}

int32_t CLobbyWnd::IsReady()
{
    // Ready with its own layout once the rows' pack is found: a row is made from it on demand.
    std::string rows;
    return classEditFieldWin::IsReady() && ResolveLayoutName(rows, CJoinGameEntryWnd::kLayout) == S_OK ? 1 : 0;
}

void CLobbyWnd::BindControls()
{
    // The names have to be registered before CreateControls, and the controls have to exist before
    // the texts below are set.
    for (int32_t i = 0; i < kControlCount; ++i) SetControlName(kControlNames[i], i);
    CreateControls();
    const std::pair<int32_t, const char*> texts[] = {
        {kRefreshBtn, "RefreshButton"}, {kSortPlayer, "PlayerNameButton"}, {kSortGame, "GameNameButton"},
        {kSortFunds, "StartingFundsButton"}, {kSortParty, "PartyButton"}, {kSortTurns, "TurnsButton"},
        {kSortSpeed, "SpeedButton"}, {kSortPing, "PingButton"}, {kSendBtn, "SendButton"},
        {kJoinBtn, "JoinGameButton"}, {kCreateBtn, "CreateGameButton"}, {kBackBtn, "BackBtn"},
        {kHostServerBtn, "HostServerButton"},
    };
    for (const auto& [control, key] : texts) SetControlText(control, Text(key).c_str());
    const std::pair<const char*, const char*> named[] = {
        {"2ScreenTitle", "ScreenTitle"}, {"ScreenTitle", "LobbyTitle"}, {"PlayerNameTitle", "PlayerNameTitle"},
        {"IPAdressTitle", "ServerAddressTitle"}, {"FoundGamesTitle", "AvailableGamesTitle"},
        {"HeadlinesTitle", "WorldHeadlinesTitle"}, {"Lobby_Lan_Title", "LANTitle"},
    };
    SetChildText("Game_Setup_Bullite_Title", "1");
    for (const auto& [name, key] : named) SetChildText(name, Text(key).c_str());
    SetEntryText(kPlayerName, Text("DefaultPlayerName").c_str(), static_cast<int32_t>(kPlayerNameLimit));
    SetEntryText(kServerAddress, DefaultLobbyServer(Prefs()).c_str(), static_cast<int32_t>(kAddressLimit));
    // The cast gives null when the layout has no such list; the row methods test m_list for that
    // reason.
    m_list = dynamic_cast<CCustomListBox*>(GetControl(kGameList));
    // The rows are the lobby's, kept over refreshes until it hides.
    if (m_list) m_list->SetOwnsEntries(0);
    m_combo = dynamic_cast<CSimpleComboBox*>(GetControl(kServerCombo));

    const SetupSceneLink& scene = GetSetupSceneLink();
    auto* view = dynamic_cast<CSceneViewWindow*>(FindDescendant("Setup_Model_View"));
    // The scene is borrowed from the setup screens. The view stays empty when the link has no
    // scene hook, the scene does not exist or the layout has no such view.
    if (CScene* shared = scene.getScene ? scene.getScene(0) : nullptr; view && shared) {
        view->AttachScene(shared, nullptr, nullptr);
        view->SetupCamera();
    }
}

void CLobbyWnd::Initialize()
{
    if (IsInitialized()) return;
    // When the layout yields no records the method returns before the base class is initialized,
    // and OnShow calls it again the next time.
    if (!HasRecords()) LoadLayout();
    if (!HasRecords()) return;
    m_serverAddress = DefaultLobbyServer(Prefs());
    BindControls();
    if (PrefsFile* prefs = Prefs()) {
        m_lan = prefs->ReadInt(kSection, "LANGame", 0) ? 1 : 0;
        m_hosting = prefs->ReadInt(kSection, "HostLANServer", 0) ? 1 : 0;
    }
    // Hosting counts only together with the LAN flag, so a stored combination of hosting without
    // LAN is corrected here.
    if (!m_lan) m_hosting = 0;
    SetControlChecked(kLanCheckbox, m_lan);
    classEditFieldWin::Initialize();
    StartFrameUpdates();
}

// --- Show and hide ----------------------------------------------------------------------------
bool CLobbyWnd::IsShown() const { return !IsHiddenInTree(); }
bool CLobbyWnd::IsHostingLANServer() const { return m_lanServer != nullptr; }

void CLobbyWnd::Show()
{
    // A campaign still running is ended before the lobby appears: first the game's running flag is
    // dropped, then the world closes its current game.
    if (classGame* game = GetGame()) {
        game->SetCampaignRunning(0);
        if (classWorld* world = GetWorld()) world->EndCurrentGame();   // takes the world lock itself
    }
    // The camera moves only when the window was hidden. Calling Show on a visible lobby just
    // brings it to the front.
    if (IsHiddenInTree()) {
        classEditFieldWin::Show();
        if (const SetupSceneLink& scene = GetSetupSceneLink(); scene.setCamera) scene.setCamera("Cam_Options", 0.75f);
    }
    BringToFront(1);
    // The flag is set before the check, so the data are examined once per window, whatever the
    // outcome.
    if (!m_warnedAboutData) {
        m_warnedAboutData = true;
        const LobbyServices& services = GetLobbyServices();
        if (services.dataUnmodified && !services.dataUnmodified()) ShowError("ModifiedDataCaption", "ModifiedData");
    }
}

void CLobbyWnd::ReadSettings()
{
    // The name is cut to 50 bytes and the address to 259. A stored but empty value is treated like
    // a missing one, so both members end up filled as long as their defaults are.
    PrefsFile* prefs = Prefs();
    const std::string fallbackName = Text("DefaultPlayerName");
    m_playerName = prefs ? Bounded(prefs->ReadString(kSection, "PlayerName", fallbackName.c_str()).c_str(), kPlayerNameLimit)
                         : fallbackName;
    if (m_playerName.empty()) m_playerName = fallbackName;
    const std::string host = DefaultLobbyServer(prefs);
    m_serverAddress = prefs ? Bounded(prefs->ReadString(kSection, "LastServer", host.c_str()).c_str(), kAddressLimit - 1)
                            : host;
    if (m_serverAddress.empty()) m_serverAddress = host;
}

void CLobbyWnd::WriteSettings()
{
    // The player's name is not written here; PlayerNameChanged stores it when it is edited.
    // Without preferences the settings last as long as the window.
    PrefsFile* prefs = Prefs();
    if (!prefs) return;
    prefs->WriteString(kSection, "LastServer", m_serverAddress.c_str());
    prefs->WriteInt(kSection, "LANGame", m_lan ? 1 : 0);
    prefs->WriteInt(kSection, "HostLANServer", m_hosting ? 1 : 0);
}

void CLobbyWnd::OnShow()
{
    // Has to come before the entries are filled, since the controls are made in Initialize.
    if (!IsInitialized()) Initialize();
    ReadSettings();
    SetEntryText(kPlayerName, m_playerName.c_str(), static_cast<int32_t>(kPlayerNameLimit));
    SetEntryText(kServerAddress, m_serverAddress.c_str(), static_cast<int32_t>(kAddressLimit));
    SetEntryText(kChatEntry, "", static_cast<int32_t>(kMaxChatLength));
    ClearWorldSettings();
    const LobbyServices& services = GetLobbyServices();
    if (IsOnline()) {
        SetControlVisible(kServerAddress, 0, 0);
        SetControlVisible(kServerCombo, 1, 0);
        if (services.resumeReactor) services.resumeReactor();
        if (services.prepareOnline) {
            // The name from the online service replaces the one read from the preferences, and an
            // empty answer leaves that one in place. It is not written back, so the local name
            // survives an online session.
            const std::string name = Bounded(services.prepareOnline().c_str(), kPlayerNameLimit);
            if (!name.empty()) m_playerName = name;
        }
        SetEntryText(kPlayerName, m_playerName.c_str(), static_cast<int32_t>(kPlayerNameLimit));
        SetControlReadOnly(kPlayerName, 1);
        // The LAN state is switched off and a server still running is stopped, because online the
        // rows come from the service. ConnectToServer refuses to act online, so the address kept
        // here starts no connection.
        m_lan = 0;
        StopLANServer();
        m_serverAddress = DefaultLobbyServer(Prefs());
        SetEntryText(kServerAddress, TableText("LoginWnd", "TidewellDriven").c_str(), static_cast<int32_t>(kAddressLimit));
        SetControlVisible(kHostServerBtn, 1, 0);
        return;
    }
    if (services.pauseReactor) services.pauseReactor();
    SetControlVisible(kServerAddress, 0, 0);
    SetControlVisible(kServerCombo, 0, 0);
    SetControlReadOnly(kPlayerName, 0);
    // Offline the stored LAN and hosting choices are overridden: the lobby starts on the local
    // network with its own server. HostLANServer also connects the engine to it, which has to
    // happen before the game list is looked at below.
    m_lan = 1;
    SetControlChecked(kLanCheckbox, 1);
    SetControlVisible(kHostServerBtn, 0, 0);
    m_hosting = 1;
    HostLANServer();
    // An empty history makes RefreshServerCombo start again with this machine's own address.
    m_history.clear();
    GameListChanged();
    RefreshServerCombo();
}

void CLobbyWnd::OnHide()
{
    if (m_list) m_list->Clear();
    DeleteRows();
}

void CLobbyWnd::DeleteRows()
{
    // The list does not own its entries, so it must let go of the rows before they are deleted;
    // otherwise it would keep pointers to freed windows.
    if (m_list) m_list->Clear();
    for (CJoinGameEntryWnd* row : m_rows) delete row;
    m_rows.clear();
    m_rowsInUse = 0;
}

void CLobbyWnd::CloseWindow() { Hide(1); }

// --- Events -----------------------------------------------------------------------------------
int32_t CLobbyWnd::HandleEvent(MWin* sender, uint32_t codeWord, WPARAM first, LPARAM second)
{
    // The code word is split into event and control: 0x80200003, for example, is event 0x8020 from
    // control 3.
    const uint32_t code = codeWord >> 16;
    const auto control = static_cast<int32_t>(codeWord & 0xFFFF);
    switch (code) {
    case kButton:
        switch (control) {
        case kRefreshBtn: Refresh(); return 1;
        case kSortPlayer: case kSortGame: case kSortFunds: case kSortParty: case kSortTurns: case kSortSpeed:
        // The sort buttons lie next to each other in the enum in the order of Compare's columns,
        // so kSortPlayer gives 0 and kSortPing gives 6. Reordering either side alone would sort by
        // the wrong column.
        case kSortPing: SortBy(control - kSortPlayer); return 1;
        case kSendBtn: SendChat(); return 1;
        case kJoinBtn: JoinSelected(); return 1;
        case kCreateBtn: CreateGame(); return 1;
        case kBackBtn:
            CloseWindow();
            if (CPopupManager* popups = Popups()) popups->QueuePopup(kTitleMenuKind, 0);
            return 1;
        case kLanCheckbox:
            // The flag is flipped before the handler runs, because LANCheckboxChanged reads the
            // new state.
            m_lan = m_lan ? 0 : 1;
            LANCheckboxChanged();
            return 1;
        case kHostServerBtn: HostLANServer(); return 1;
        default: return 0;
        }
    case kEnter:
        if (control == kChatEntry) SendChat();
        else if (control == kPlayerName) PlayerNameChanged();
        else if (control == kServerAddress) ConnectToServer();
        else return 0;
        return 1;
    case kComboChanged:
        if (m_combo) {
            const char* text = m_combo->GetSelectedItem();
            // Choosing the server already in use does not connect again. The text goes through the
            // address entry because ConnectToServer reads it from there.
            if (text && m_serverAddress != text) {
                SetEntryText(kServerAddress, text, static_cast<int32_t>(kAddressLimit));
                ConnectToServer();
            }
        }
        return 1;
    case kListSelected:
        // An empty selection, or an entry of another type, arrives as null and clears the preview.
        ShowWorldSettings(m_list ? dynamic_cast<CJoinGameEntryWnd*>(m_list->GetSelectedEntry()) : nullptr);
        return 1;
    case kTick:
        // The tick polls for a changed game list. It returns 0, so the event is not reported as
        // handled.
        GameListChanged();
        return 0;
    case CMessageBox::kAnswerYes:
        // The hosting answer counts only while LAN is still switched on; the box may be answered
        // after the flag has changed.
        if (static_cast<int32_t>(first) == kHostYes && m_lan) HostLANServer();
        else if (static_cast<int32_t>(first) == kShutdownYes) StopLANServer();
        return 1;
    case CMessageBox::kAnswerNo:
        // Declining to host stops a server that is running. Declining the shutdown prompt carries
        // other numbers, matches nothing here and leaves the server alone.
        if (static_cast<int32_t>(first) == kHostYes || static_cast<int32_t>(second) == kHostNo) StopLANServer();
        return 1;
    case 0x8004: case 0x8006: case 0x800A: return 1;
    default: break;
    }
    return classEditFieldWin::HandleEvent(sender, codeWord, first, second);
}

// --- Rows -------------------------------------------------------------------------------------
std::vector<CJoinGameEntryWnd*> CLobbyWnd::GetListedRows() const
{
    std::vector<CJoinGameEntryWnd*> rows;
    if (!m_list) return rows;
    // Gives the rows in the order the list shows them, whereas m_rows keeps the order in which
    // they were filled.
    for (CCustomListBoxEntry* entry : m_list->GetEntries())
        if (auto* row = dynamic_cast<CJoinGameEntryWnd*>(entry)) rows.push_back(row);
    return rows;
}

void CLobbyWnd::RefreshRows(std::vector<std::unique_ptr<CJoinGameDataHelper>> rows)
{
    // The pointers lead into the helpers owned by the argument, which lives until this call
    // returns. A null helper adds to neither vector, so records and addresses keep matching by
    // index.
    std::vector<const JoinGameData*> records;
    std::vector<std::string> addresses;
    for (const auto& row : rows) {
        if (!row) continue;
        records.push_back(&row->GetData());
        const char* address = row->GetAddressText();
        // The address the helper carries comes first; the one written in the record serves when
        // that is missing or empty.
        addresses.emplace_back(address && *address ? Bounded(address, kAddressLimit - 1)
                                                   : Bounded(row->GetData().ipAddress, kAddressLimit - 1));
    }
    RefreshRowsFrom(records, addresses);
}

void CLobbyWnd::RefreshRowsFrom(const std::vector<const JoinGameData*>& records, const std::vector<std::string>& addresses)
{
    // The selection is remembered by the record's address text, since the row windows are handed
    // to other records below and a pointer would then name a different game.
    std::string selected;
    if (auto* row = m_list ? dynamic_cast<CJoinGameEntryWnd*>(m_list->GetSelectedEntry()) : nullptr)
        selected = row->GetData().ipAddress;
    // The list is emptied before any row changes. With no records the method ends with an empty
    // list, and the row windows stay in m_rows for the next refresh.
    if (m_list) m_list->Clear();
    m_rowsInUse = 0;
    if (records.empty() || !m_list) return;
    // Only records with a game name get a row. Both this count and the loop below skip the others,
    // which keeps the index into m_rows within range.
    const size_t named = static_cast<size_t>(std::count_if(records.begin(), records.end(), [](const JoinGameData* r) {
        return r && r->gameName[0] != '\0';
    }));
    // The pool of rows grows but does not shrink here: with 5 rows and 3 named records, none is
    // made and the last 2 are cleared further down.
    while (m_rows.size() < named) {
        auto* row = new CJoinGameEntryWnd(m_list);
        m_list->AdoptRow(row);
        m_rows.push_back(row);
    }
    CMultiplayerEngine* engine = Engine();
    // Pings go out without a connection, but the engine must be running to send them, so it is
    // started as a client with no server given.
    if (engine && !engine->IsStarted()) engine->StartAsClient(nullptr, 0);
    const LobbyServices& services = GetLobbyServices();
    const std::string version = services.versionText ? services.versionText() : std::string();
    const std::string dataVersion = services.dataVersionText ? services.dataVersionText() : std::string();
    size_t used = 0;
    for (size_t i = 0; i < records.size(); ++i) {
        const JoinGameData* record = records[i];
        if (!record || record->gameName[0] == '\0') continue;
        CJoinGameEntryWnd* row = m_rows[used++];
        const std::string& address = i < addresses.size() ? addresses[i] : std::string();
        row->Fill(*record, address, version, dataVersion);
        // The time is noted just before the request leaves, after Fill has reset the ping. The
        // request carries the address text, the same text by which UpdatePing finds the row.
        row->SetRequestTime(Now());
        RakNet::SystemAddress target;
        if (engine && engine->IsStarted() && ParseSystemAddress(target, address.c_str(), 0))
            engine->SendUnconnected(target, MP_MSG_REQUEST_AVERAGE_PING, address.data(), static_cast<uint32_t>(address.size()), 0);
    }
    m_rowsInUse = static_cast<int32_t>(used);
    for (size_t i = used; i < m_rows.size(); ++i) m_rows[i]->Clear();
    // The list was emptied above, and SortBy is what puts the rows in use back into it. The number
    // in use therefore has to be set first.
    SortBy(m_sortColumn);
    if (!selected.empty()) {
        // m_rows is in record order here, not in sorted order; the first row with the remembered
        // address is selected. If that game is no longer listed, nothing is.
        for (int32_t i = 0; i < m_rowsInUse; ++i) {
            if (selected != m_rows[i]->GetData().ipAddress) continue;
            m_list->SelectEntry(m_rows[i], 0);
            m_list->ScrollToEntry(m_rows[i]);
            break;
        }
    }
    // The engine's records may be dropped now that the rows hold copies. Doing this earlier would
    // leave the record pointers dangling when they came from the engine's own list.
    if (engine && engine->GetDatabaseClient()) engine->ClearGameList();
}

void CLobbyWnd::SortBy(int32_t column)
{
    if (column < 0 || column > 6 || !m_list) return;
    m_sortColumn = column;
    // Read before Clear, because emptying the list would lose the selection.
    CCustomListBoxEntry* selected = m_list->GetSelectedEntry();
    m_list->Clear();
    // Rows beyond the number in use hold no current game and stay out of the list. Sorting a copy
    // leaves m_rows in its own order.
    std::vector<CJoinGameEntryWnd*> rows(m_rows.begin(), m_rows.begin() + m_rowsInUse);
    std::sort(rows.begin(), rows.end(), [column, this](const CJoinGameEntryWnd* a, const CJoinGameEntryWnd* b) {
        const int32_t order = CJoinGameEntryWnd::Compare(a, b, column);
        // Equal rows give false in both directions, as std::sort demands of its comparison. Their
        // order among themselves is not fixed.
        return m_ascending ? order < 0 : order > 0;
    });
    for (CJoinGameEntryWnd* row : rows) m_list->AddEntry(row, 0, 0);
    // A selected row that is no longer in use is not selected again.
    if (selected && std::find(rows.begin(), rows.end(), selected) != rows.end()) m_list->SelectEntry(selected, 0);
    m_list->Relayout();
}

void CLobbyWnd::UpdatePing(const char* address, uint32_t replyTime)
{
    if (!address) return;
    const std::string text = Bounded(address, kAddressLimit - 1);
    // Several games can share one address, so the loop goes on after a match and updates each of
    // them. A reply for a game that has left the list finds no row and is dropped.
    for (int32_t i = 0; i < m_rowsInUse; ++i)
        if (m_rows[i]->HasData() && m_rows[i]->GetAddress() == text) m_rows[i]->ShowPing(replyTime);
}

void CLobbyWnd::RememberServer(const char* address, uint32_t time)
{
    if (!address || !*address) return;
    const std::string text = Bounded(address, kAddressLimit - 1);
    // A known server gets a new time and no second line in the combo box.
    for (auto& entry : m_history) {
        if (entry.first == text) {
            entry.second = time;
            return;
        }
    }
    m_history.emplace_back(text, time);
    // The item's number is its index in the history, the numbering RefreshServerCombo uses: the
    // first server gets 0.
    if (m_combo) m_combo->AddItem(text.c_str(), static_cast<int32_t>(m_history.size() - 1), 0);
}

// --- World settings of a row ------------------------------------------------------------------
std::string CLobbyWnd::ScenarioPicturePath(const char* name)
{
    std::string text = Bounded(name, sizeof(JoinGameData::scenarioImage) - 1);
    // The host's own record names its picture inside the logo folder; only that folder is read.
    for (const char* prefix : {"gfx/logos/", "gfx\\logos\\"}) {
        const size_t length = std::strlen(prefix);
        // The prefix is removed once, in any letter case. A text consisting of the prefix alone is
        // left whole and then fails the separator test below.
        if (text.size() > length && strncasecmp(text.c_str(), prefix, length) == 0) {
            text.erase(0, length);
            break;
        }
    }
    // What remains must be a plain file name. "gfx/logos/a.png" becomes "gfx\logos\a.png", while
    // "sub/a.png" or "..\a.png" gives the fallback picture.
    if (text.empty() || text.find_first_of("/\\:") != std::string::npos || text.find("..") != std::string::npos)
        return kFallbackPicture;
    return "gfx\\logos\\" + text;
}

void CLobbyWnd::ClearWorldSettings()
{
    // Pictures and titles alternate in the enum, so a step of 2 visits the pictures and control +
    // 1 is the title belonging to each.
    for (int32_t control = kPreviewImage1; control <= kPreviewTitle4; control += 2) {
        SetControlImage(control, nullptr, 0);
        SetControlText(control + 1, "");
    }
}

void CLobbyWnd::ShowWorldSettings(CJoinGameEntryWnd* row)
{
    if (!row || !row->HasData()) {
        ClearWorldSettings();
        return;
    }
    const JoinGameData& data = row->GetData();
    // The code comes from another machine and indexes an array of four, so it is clamped first: 7
    // picks the last picture and -1 the first. The title uses the code as sent, for which
    // LobbyStatText has its own fallback.
    SetControlImage(kPreviewImage1, kLengthPictures[Clamp(data.numTurns, 0, 3)], 0);
    SetControlText(kPreviewTitle1, LobbyStatText("CampaignLength", data.numTurns).c_str());
    // A speed outside 0 to 4 becomes 2, which keeps the picture's file name among those for valid
    // speeds.
    const int32_t speed = CJoinGameEntryWnd::ClampSpeed(data.gameSpeed);
    SetControlImage(kPreviewImage2, ("gfx\\screens\\Speed" + std::to_string(speed) + ".png").c_str(), 0);
    SetControlText(kPreviewTitle2, LobbyStatText("GameSpeed", speed).c_str());
    SetControlImage(kPreviewImage3,
                    ("gfx\\screens\\StartingFunds" + std::to_string(Clamp(data.startingFunds, 0, 3)) + ".png").c_str(), 0);
    SetControlText(kPreviewTitle3, LobbyStatText("StartingFunds", data.startingFunds).c_str());
    SetControlImage(kPreviewImage4, ScenarioPicturePath(data.scenarioImage).c_str(), 0);
    SetControlText(kPreviewTitle4, data.scenario);
}

// --- Chat and names ---------------------------------------------------------------------------
std::string CLobbyWnd::FormatLobbyChat(const std::string& playerName, const std::string& text)
{
    // The test ignores case. "/me waves" typed by Player becomes "*Player waves", while "hello"
    // becomes "[Player]: hello". The typed text is passed as an argument and not as the format.
    if (text.size() >= 3 && strncasecmp(text.c_str(), "/me", 3) == 0) {
        // The space typed after "/me" is the one the line puts after the name.
        const size_t rest = text.size() > 3 && text[3] == ' ' ? 4 : 3;
        return Format("*%s %s", {FormatArg(playerName.c_str()), FormatArg(text.c_str() + rest)});
    }
    return Format("[%s]: %s", {FormatArg(playerName.c_str()), FormatArg(text.c_str())});
}

void CLobbyWnd::SendChat()
{
    const char* typed = GetEntryText(kChatEntry);
    if (!typed || !*typed) return;
    const std::string text = Bounded(typed, kMaxChatLength);
    // The online hook gets the text as typed, while the local network gets the finished line with
    // the player's name in it. The entry is emptied afterwards even when there was nobody to send
    // to.
    if (IsOnline()) {
        if (const LobbyServices& services = GetLobbyServices(); services.sendOnlineChat) services.sendOnlineChat(text);
    } else if (CMultiplayerEngine* engine = Engine()) {
        const std::string line = FormatLobbyChat(m_playerName, text);
        engine->SendLobbyChat(line.c_str(), static_cast<uint32_t>(line.size()));
    }
    SetEntryText(kChatEntry, "", static_cast<int32_t>(kMaxChatLength));
}

void CLobbyWnd::PlayerNameChanged()
{
    // The old name is kept for the message below, which tells the others who has been renamed.
    const std::string old = m_playerName;
    m_playerName = Bounded(GetEntryText(kPlayerName), kPlayerNameLimit);
    // An empty entry is not accepted as a name: the default one is taken and written back into the
    // field.
    if (m_playerName.empty()) {
        m_playerName = Text("DefaultPlayerName");
        SetEntryText(kPlayerName, m_playerName.c_str(), static_cast<int32_t>(kPlayerNameLimit));
    }
    if (PrefsFile* prefs = Prefs()) prefs->WriteString(kSection, "PlayerName", m_playerName.c_str());
    if (!old.empty()) {
        if (CMultiplayerEngine* engine = Engine()) {
            const std::string line =
                Format(Text("ChangePlayerNameMsg").c_str(), {FormatArg(old.c_str()), FormatArg(m_playerName.c_str())});
            engine->SendLobbyChat(line.c_str(), static_cast<uint32_t>(line.size()));
        }
    }
    // Does nothing without a database client; otherwise this machine's row is brought up to the
    // new name.
    PublishOwnRow(m_playerName.c_str());
}

std::string CLobbyWnd::FirstLocalAddress()
{
    CMultiplayerEngine* engine = Engine();
    // An empty string means that there is no engine or that it knows no address; callers test for
    // it.
    const char* address = engine ? engine->GetLocalAddress(0) : nullptr;
    return address ? address : std::string();
}

void CLobbyWnd::PublishOwnRow(const char* playerName)
{
    CMultiplayerEngine* engine = Engine();
    if (!engine || !engine->GetDatabaseClient()) return;
    JoinGameData record;
    InitJoinGameData(record);
    const LobbyServices& services = GetLobbyServices();
    auto copy = [](char* field, const std::string& text) {
        // Copies at most one byte less than playerName's size, so the last byte stays as
        // InitJoinGameData left it. That size is used for each field given here, so a shorter
        // field must not be passed.
        std::strncpy(field, text.c_str(), sizeof(JoinGameData::playerName) - 1);
    };
    copy(record.playerName, playerName ? playerName : "");
    std::vector<std::string> addresses;
    // The first address found is published; when none is found the field keeps its initial value.
    // No game name is set here, and RefreshRowsFrom skips records whose game name is empty.
    if (engine->CollectLocalAddresses(addresses) && !addresses.empty()) copy(record.ipAddress, addresses.front());
    copy(record.version, services.versionText ? services.versionText() : std::string());
    copy(record.dataVersion, services.dataVersionText ? services.dataVersionText() : std::string());
    CJoinGameDataHelper row(record);
    engine->UpdateDatabaseRecord(GetGameDataTableName(), "", &row);
}

// --- Joining and creating ---------------------------------------------------------------------
void CLobbyWnd::JoinSelected()
{
    auto* row = m_list ? dynamic_cast<CJoinGameEntryWnd*>(m_list->GetSelectedEntry()) : nullptr;
    if (!row || !row->HasData()) return;
    // The checks come before the first change to the game's state, so a refused join leaves it as
    // it was. A differing program version is reported ahead of differing data.
    if (!row->VersionMatches()) {
        ShowError("DifferentVersionCaption", "DifferentVersionsShort");
        return;
    }
    if (!row->DataMatches()) {
        ShowError("DifferentDataCaption", "DifferentDataShort");
        return;
    }
    const bool online = IsOnline();
    const LobbyServices& services = GetLobbyServices();
    // An online row carries the address the service lists for its host; without one only the
    // library's facilitator can bring the two together, and without that the player is told the
    // game cannot be joined rather than left waiting.
    if (online && row->GetAddress().substr(0, row->GetAddress().find(':')).empty() &&
        !(services.reachesUnaddressedHosts && services.reachesUnaddressedHosts())) {
        ShowError("CannotJoinCaption", "NoHostAddress");
        return;
    }
    classGame* game = GetGame();
    // The game is made multiplayer before the engine is asked for again and used for the request
    // below.
    if (game) game->SetMultiplayer(1, 0);
    CMultiplayerEngine* engine = Engine();
    if (!online && engine && engine->GetPeer()) {
        RakNet::BitStream stream;
        // RakNet expects this layout: the timestamp marker, the time, then the message's real
        // identifier. The order of the writes is therefore part of the message.
        stream.Write(static_cast<uint8_t>(RakNet::ID_TIMESTAMP));
        stream.Write(static_cast<uint64_t>(engine->GetPeer()->GetTime()));
        stream.Write(static_cast<uint8_t>(MP_MSG_JOIN_GAME_REQUEST));
        const RakNet::SystemAddress own = engine->GetInternalAddress();
        stream.Write(own);
        engine->SendBitStream(stream, RakNet::HIGH_PRIORITY, RakNet::RELIABLE_ORDERED, 3, own, true, false);
    }
    if (game) game->SetNetworkMode(2);
    // This refers into the row itself, so the rows must not be deleted before its last use below;
    // hiding the lobby would do that.
    const JoinGameData& data = row->GetData();
    // Cuts the port off. Without a colon, find gives npos and the whole text is taken.
    const std::string host = row->GetAddress().substr(0, row->GetAddress().find(':'));

    if (classWorld* world = GetWorld()) {
        uint8_t* setup = world->GetWorldSetup();
        auto put = [setup](size_t offset, size_t size, const char* text) {
            // The field is cleared first so that nothing of a longer earlier text remains, and at
            // most size - 1 bytes are copied, which leaves the terminating zero: a field of 50
            // takes up to 49.
            std::memset(setup + offset, 0, size);
            std::memcpy(setup + offset, text, strnlen(text, size - 1));
        };
        auto putNumber = [setup](size_t offset, int32_t value) { std::memcpy(setup + offset, &value, sizeof(value)); };
        put(WorldSetupLayout::kScenarioName, WorldSetupLayout::kScenarioNameField, data.scenario);
        put(WorldSetupLayout::kScenarioLogo, WorldSetupLayout::kScenarioLogoSize, ScenarioPicturePath(data.scenarioImage).c_str());
        // The codes are brought into range before they enter the shared record, because they come
        // from another machine: a length of 9 is stored as 3, a speed of 9 as 2.
        putNumber(WorldSetupLayout::kCampaignLength, Clamp(data.numTurns, 0, 3));
        putNumber(WorldSetupLayout::kGameSpeed, CJoinGameEntryWnd::ClampSpeed(data.gameSpeed));
        putNumber(WorldSetupLayout::kStartingFunds, Clamp(data.startingFunds, 0, 3));
        // The joining player takes the second candidate block, matching the active player 1 that
        // OnConnected sets.
        put(WorldSetupLayout::kCandidateBlock[1], CandidateSetupBlock::kNameSize, m_playerName.c_str());
        if (CWorldSetupWnd* setupWnd = FindWorldSetupWnd()) setupWnd->SelectScenario(data.scenario);
    }

    // A local host listens at the port its row was reached at (its engine's own, not the
    // default one): a join that drops it knocks on a closed port.
    RakNet::SystemAddress address;
    uint32_t port = 0;
    // A port of 0 or 0xFFFF counts as not given, as does an address text without a colon. The port
    // then stays 0: a text ending in ":5000" passes 5000 on, a bare host passes 0.
    if (ParseSystemAddress(address, row->GetAddress().c_str(), 0) && address.GetPort() != 0 && address.GetPort() != 0xFFFF &&
        row->GetAddress().find(':') != std::string::npos)
        port = address.GetPort();

    if (data.isPrivate) {
        // The service learns which game is meant before the prompt opens, since the join itself
        // has to wait for the password.
        if (online && services.preparePrivateJoin) services.preparePrivateJoin(data.gameId, host);
        if (CPopupManager* popups = Popups()) {
            const std::string where = !online && port != 0 ? host + ":" + std::to_string(port) : host;
            auto* prompt = new CGamePasswordPrompt(std::string(), where, data.gameName);
            // This method's own reference keeps the prompt alive while it is handed to the request
            // and the queue; it is given back after the request has let go of its data.
            prompt->AddRef();
            PopupRequest request = PopupRequest::InitWithKind(kLoginKind);
            request.option = kLoginPasswordMode;
            request.SetData(prompt);
            popups->QueueRequest(request, 0);
            request.ReleaseData();
            prompt->Release();
        }
        // A private game ends here in any case. Falling through would start the join before a
        // password had been entered.
        return;
    }
    if (online) {
        if (services.joinOnline) services.joinOnline(data.gameId, host);
        return;
    }
    if (services.joinHost) services.joinHost(host, port);
}

void CLobbyWnd::CreateGame()
{
    // The mode is set before the setup popup is queued, so the screens that follow find this side
    // marked as host.
    if (classGame* game = GetGame()) game->SetNetworkMode(3);
    if (CPopupManager* popups = Popups()) popups->QueuePopup(kWorldSetupKind, 0);
    CloseWindow();
}

// --- Servers ----------------------------------------------------------------------------------
void CLobbyWnd::ConnectToServer()
{
    if (IsOnline()) return;
    m_serverAddress = Bounded(GetEntryText(kServerAddress), kAddressLimit - 1);
    if (m_serverAddress.empty()) {
        m_serverAddress = DefaultLobbyServer(Prefs());
        SetEntryText(kServerAddress, m_serverAddress.c_str(), static_cast<int32_t>(kAddressLimit));
    }
    // A LAN server of our own is kept only while the entry shows this machine's address. Choosing
    // another server stops it, and that also clears the hosting flag which ConnectEngine would
    // otherwise act on.
    if (m_lan && m_serverAddress != FirstLocalAddress()) StopLANServer();
    CMultiplayerEngine* engine = Engine();
    // The old session is closed before connecting. What ConnectEngine does next depends on whether
    // a database client still exists after this.
    if (engine) engine->Shutdown(TRUE);
    ConnectEngine(m_serverAddress);
    // Once connected, "localhost" is replaced by the machine's own address when the engine knows
    // one, so the entry and the stored setting hold that address.
    if (m_serverAddress == "localhost") {
        const std::string local = FirstLocalAddress();
        if (!local.empty()) {
            m_serverAddress = local;
            SetEntryText(kServerAddress, m_serverAddress.c_str(), static_cast<int32_t>(kAddressLimit));
        }
    }
    WriteSettings();
}

void CLobbyWnd::ConnectEngine(const std::string& address)
{
    if (address.empty()) return;
    // The local server has to exist before the client tries to reach it.
    if (m_hosting && !m_lanServer) m_lanServer = std::make_unique<LANMultiplayerEngineHolder>();
    CMultiplayerEngine* engine = Engine();
    if (!engine) return;
    // Three cases: without a database client one is started and the table queried; with a live
    // connection our own row is published again; with a lost one the client reconnects.
    if (!engine->GetDatabaseClient()) {
        engine->StartAsDatabaseClient(address.c_str(), GetMultiplayerEngineSettings().databasePort);
        engine->QueryDatabaseTable(GetGameDataTableName(), "", 0, nullptr, nullptr);
        engine->SetRowFactory(&CreateJoinGameDataHelper);
    } else if (engine->IsConnectedToServer(FALSE)) {
        classWorld* world = GetWorld();
        // The name is taken from the first candidate block of the world-setup record, and the
        // lobby's player name serves when there is no world.
        const std::string name =
            world ? Bounded(reinterpret_cast<const char*>(world->GetWorldSetup() + WorldSetupLayout::kCandidateBlock[0]),
                            CandidateSetupBlock::kNameSize - 1)
                  : m_playerName;
        PublishOwnRow(name.c_str());
    } else {
        engine->ReconnectToServer();
    }
    // A hidden lobby has dropped its rows in OnHide, so none are made for it here.
    if (IsShown()) RefreshFromEngine();
}

void CLobbyWnd::HostLANServer()
{
    m_hosting = 1;
    if (!m_lanServer) m_lanServer = std::make_unique<LANMultiplayerEngineHolder>();
    // Writing our own address into the entry matters: ConnectToServer reads it back and, with LAN
    // on, would stop the server just made if it named another machine.
    SetEntryText(kServerAddress, FirstLocalAddress().c_str(), static_cast<int32_t>(kAddressLimit));
    ConnectToServer();
}

void CLobbyWnd::StopLANServer()
{
    // Without a server the hosting flag is left untouched; a caller that needs it cleared in that
    // case does so itself, as LANCheckboxChanged does.
    if (!m_lanServer) return;
    m_hosting = 0;
    m_lanServer.reset();
}

void CLobbyWnd::ProcessLANServer()
{
    // The hosted server has an engine separate from the game's, so its packets have to be
    // processed by calling this regularly.
    if (m_lanServer && m_lanServer->GetEngine()) m_lanServer->GetEngine()->ProcessPackets();
}

void CLobbyWnd::PromptLANServerShutdown()
{
    StringTableManager* tables = GetStringTables();
    const char* title = tables ? tables->GetString(kTable, "LANServerPromptTitle", true) : nullptr;
    const char* text = tables ? tables->GetString(kTable, "LANServerShutdownPromptText", true) : nullptr;
    // The answer comes back through HandleEvent, where kShutdownYes stops the server; until then
    // nothing changes.
    Ask(text ? text : "LANServerShutdownPromptText", title ? title : "LANServerPromptTitle", CMessageBox::kYesNo,
        kShutdownYes, kShutdownNo);
}

void CLobbyWnd::LANCheckboxChanged()
{
    // The hosting flag goes first, so that ConnectEngine does not create a server again during the
    // reconnect below.
    if (!m_lan) m_hosting = 0;
    SetControlChecked(kLanCheckbox, m_lan);
    if (m_lan) {
        Ask(Text("LANServerPromptText").c_str(), Text("LANServerPromptTitle").c_str(), CMessageBox::kYesNo, kHostYes,
            kHostNo);
        return;
    }
    // An empty entry makes ConnectToServer fall back to the default server. With the LAN flag off
    // it does not stop our own server, which is why StopLANServer follows.
    SetEntryText(kServerAddress, "", static_cast<int32_t>(kAddressLimit));
    ConnectToServer();
    StopLANServer();
}

void CLobbyWnd::RefreshServerCombo()
{
    if (!m_combo) return;
    const char* current = m_combo->GetSelectedItem();
    // Copied before ClearItems, since the pointer belongs to the combo box and may not outlive its
    // items.
    const std::string kept = current ? current : "";
    m_combo->ClearItems();
    if (m_history.empty()) {
        CMultiplayerEngine* engine = Engine();
        // The peer's clock is used when there is one, otherwise the tick count.
        const uint32_t now = engine && engine->GetPeer() ? static_cast<uint32_t>(engine->GetPeer()->GetTime()) : Now();
        const std::string local = FirstLocalAddress();
        if (!local.empty()) m_history.emplace_back(local, now);
    }
    for (size_t i = 0; i < m_history.size(); ++i) m_combo->AddItem(m_history[i].first.c_str(), static_cast<int32_t>(i), 0);
    if (!kept.empty())
        m_combo->SelectText(kept.c_str(), 1);
    else
        m_combo->SelectCurrent(1);
}

void CLobbyWnd::Refresh()
{
    // Online, the rows come from the service's listing, never from the local network's table.
    if (IsOnline()) {
        const LobbyServices& services = GetLobbyServices();
        if (services.refreshOnline) services.refreshOnline();
        return;
    }
    CMultiplayerEngine* engine = Engine();
    if (!engine || !engine->GetDatabaseClient()) return;
    // With a lost connection no query is sent; the client reconnects instead.
    if (engine->IsConnectedToServer(FALSE))
        engine->QueryDatabaseTable(GetGameDataTableName(), "", 0, nullptr, nullptr);
    else
        engine->ReconnectToServer();
}

void CLobbyWnd::RefreshFromEngine()
{
    CMultiplayerEngine* engine = Engine();
    if (!engine) return;
    // The lock is held until RefreshRowsFrom has finished, because the collected pointers lead
    // into the engine's own list. Unlocking sooner would let that list change while it is read.
    engine->LockGameList();
    std::vector<const JoinGameData*> records;
    std::vector<std::string> addresses;
    for (IMPGameDataStruct* row : engine->GetGameList()) {
        // Rows of another type are passed over and add to neither vector, so the indexes still
        // match.
        auto* helper = dynamic_cast<CJoinGameDataHelper*>(row);
        if (!helper) continue;
        records.push_back(&helper->GetData());
        const char* address = helper->GetAddressText();
        addresses.emplace_back(address && *address ? Bounded(address, kAddressLimit - 1)
                                                   : Bounded(helper->GetData().ipAddress, kAddressLimit - 1));
    }
    // The rows copy the records before the list is cleared.
    RefreshRowsFrom(records, addresses);
    engine->UnlockGameList();
}

void CLobbyWnd::GameListChanged()
{
    CMultiplayerEngine* engine = Engine();
    if (!engine || !engine->IsStarted() || !engine->GetDatabaseClient() || !engine->IsConnectedToServer(FALSE) ||
        !engine->IsGameListUpdated())
        return;
    RefreshFromEngine();
    // The mark is removed after the rows were rebuilt, so that the next tick does not rebuild them
    // again.
    engine->SetGameListUpdated(FALSE);
}

void CLobbyWnd::OnConnected()
{
    CMultiplayerEngine* engine = Engine();
    // A database client means the connection is to a lobby server: the player is announced, the
    // row published and the lobby stays open. Otherwise the connection is to a game's host, and
    // the rest leads into the game room.
    if (engine && engine->GetDatabaseClient()) {
        const std::string line = Format(Text("ConnectMsg").c_str(), {FormatArg(m_playerName.c_str())});
        engine->SendLobbyChat(line.c_str(), static_cast<uint32_t>(line.size()));
        PublishOwnRow(m_playerName.c_str());
        return;
    }
    classGame* game = GetGame();
    if (game) {
        // The guest's modes are set before the candidate is checked, sent to the host and the game
        // room opened, so those steps already run as a network game.
        game->SetMultiplayer(1, 0);
        game->SetNetworkMode(2);
    }
    if (CCandidateSetupWnd* setup = FindCandidateSetupWnd()) setup->CheckForValidCandidates();
    if (game) {
        game->BroadcastLocalCandidate();
        game->OpenGameSetup();
    }
    if (classWorld* world = GetWorld()) {
        // The guest plays the second side, in keeping with the candidate block JoinSelected
        // filled.
        world->SetActivePlayer(1);
        world->SetNetworkRole(2);
    }
    CloseWindow();
}
