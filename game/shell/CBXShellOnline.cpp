// The program's online and social parts: the services through which the online bridge hands its
// results to the main thread, the social windows made after the game's initialisation, the
// social client's frame tick, and the end of both at shut-down.
#include "game/shell/CBXShell.h"

#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <functional>
#include <utility>

#include "engine/foundation/CProcess.h"
#include "engine/foundation/CProcessManager.h"
#include "engine/foundation/DebugLog.h"
#include "engine/foundation/StringTableManager.h"
#include "engine/foundation/TextFormatter.h"
#include "game/campaign/classGame.h"
#include "game/candidate/CSnapshotPopupTask.h"
#include "game/online/CBXTidewellReactor.h"
#include "game/online/CGameSetupWnd.h"
#include "game/online/CLobbyWnd.h"
#include "game/online/CLoginWnd.h"
#include "game/online/CTidewellLaunchData.h"
#include "game/online/RememberedLogin.h"
#include "game/online/FacebookClient.h"
#include "game/online/FacebookShellOperations.h"
#include "game/online/FacebookSnapshotPopupProcess.h"
#include "game/online/OnlineAchievementService.h"
#include "game/online/OnlineGameLeave.h"
#include "game/screens/CMessageBox.h"
#include "game/screens/CandidateSetupLink.h"
#include "game/shell/CBXConnectionProcess.h"
#include "game/shell/CBXPopupManager.h"
#include "game/shell/CJoinGameProcess.h"
#include "game/shell/CRefreshGameDataProcess.h"
#include "game/shell/GameStrings.h"
#include "game/shell/GameMessageSenders.h"
#include "game/shell/GameMessages.h"
#include "game/shell/Preferences.h"
#include "client/api/Norvask.h"
#include "platform/win32/Windows.h"
#include "engine/foundation/PrefsFile.h"
#include "game/campaign/GameSetupData.h"
#include "game/campaign/classWorld.h"
#include "game/shell/Preferences.h"

#include <spawn.h>
#include <sys/wait.h>
#include <cstdlib>
#include <thread>

extern char** environ;

namespace {

constexpr int32_t kLoginPopup = 5;
constexpr int32_t kLoginOption = 4;

// The controller's online flag as the last frame saw it: the reactor thread reads this copy,
// never the controller the main thread changes.
std::atomic<bool> g_onlineFlag{false};

// Work another thread hands to the main thread, run at the process manager's next update.
class MainThreadWorkProcess : public CProcess {
public:
    explicit MainThreadWorkProcess(std::function<void()> work) : CProcess(0), m_work(std::move(work)) {}
    void OnUpdate(unsigned long ms) override
    {
        CProcess::OnUpdate(ms);
        if (m_work)
            m_work();
        Kill();
    }

private:
    std::function<void()> m_work;
};

void RunOnMainThread(std::function<void()> work)
{
    CBXShell* shell = GetBXShell();
    CProcessManager* manager = shell ? shell->GetProcessManager() : nullptr;
    if (!manager) {
        TimeStampedLogLine("Online: no process manager for main-thread work; dropped");
        return;
    }
    manager->Attach(SmartPtr<CProcess>(new MainThreadWorkProcess(std::move(work))));
}

// The host's world setup as a GAMEMSG_WORLDSETUP record to the main window (message 1524; the
// receiver frees the copy).
void PostWorldSetup(std::vector<uint8_t> setup)
{
    GameMessage message;
    if (!MakeGameMessage(GAMEMSG_WORLDSETUP, message))
        return;
    auto& payload = std::get<WorldSetupPayload>(message.payload);
    setup.resize(WorldSetupPayload::kBlockSize);
    payload.block = std::move(setup);
    const std::vector<uint8_t> bytes = WriteGameMessage(message);
    void* copy = AllocateGameMessage(bytes.size());
    if (!copy)
        return;
    std::memcpy(copy, bytes.data(), bytes.size());
    // Without a main window the record would wait in the thread's queue with no window to free it.
    HWND window = GetMainWindowHandle();
    if (!window || !PostMessageA(window, kGameMessageWindowMessage, 0, reinterpret_cast<LPARAM>(copy))) {
        TimeStampedLogLine("Online: the joined game's setup could not reach the main window");
        FreeGameMessage(copy);
    }
}

// Attaches a process the bridge made (on any thread: the manager takes attachments from others).
void AttachProcess(CProcess* process)
{
    SmartPtr<CProcess> owned(process);
    CBXShell* shell = GetBXShell();
    CProcessManager* manager = shell ? shell->GetProcessManager() : nullptr;
    if (!manager) {
        TimeStampedLogLine("Online: no process manager; the bridge's process is dropped");
        return;
    }
    manager->Attach(owned);
}

std::string TableText(const char* table, const char* key)
{
    StringTableManager* tables = GetStringTables();
    const char* text = tables && table && key ? tables->GetString(table, key, true) : nullptr;
    return text ? std::string(text) : std::string(key ? key : "");
}

// A notice with one OK button; queued on the main thread (the callers run on library threads).
void ShowNotice(std::string text, std::string title)
{
    RunOnMainThread([text = std::move(text), title = std::move(title)] {
        CMessageBox::QueueMessage(nullptr, text.c_str(), title.c_str(), CMessageBox::kOk, 0, 0, 0);
    });
}

// The entry formatted with up to three texts by the checked formatter; an entry that does not
// take them is shown as written.
std::string FormatEntry(const char* table, const char* key, const std::vector<std::string>& arguments)
{
    const std::string format = TableText(table, key);
    auto at = [&](size_t i) { return i < arguments.size() ? arguments[i] : std::string(); };
    std::string out;
    bool ok = false;
    switch (arguments.size()) {
    case 0: ok = TextFormatter::Format(format, {}, out); break;
    case 1: ok = TextFormatter::Format(format, {at(0)}, out); break;
    case 2: ok = TextFormatter::Format(format, {at(0), at(1)}, out); break;
    default: ok = TextFormatter::Format(format, {at(0), at(1), at(2)}, out); break;
    }
    return ok ? out : format;
}

// A failed NAT connection while the game room is shown: the host empties the room for the next
// guest, a guest closes it and returns to the lobby.
void LeaveGameRoom(bool host)
{
    CGameSetupWnd* room = FindGameSetupWnd();
    if (!room || !room->IsShown()) return;
    if (host) {
        room->ClearGameRoom();
        return;
    }
    room->Hide();
    if (classGame* game = GetGame()) game->ReturnToLobby();
}

// The document of a game as the bridge last listed it: a join hands it on, so the guest still
// starts from the host's setup when the service's game information cannot be read.
std::string ListedGameData(int32_t gameId)
{
    CTidewellReactor* bridge = FindTidewellReactor();
    return bridge ? static_cast<CBXTidewellReactor*>(bridge)->GetListedGameData(static_cast<uint32_t>(gameId))
                  : std::string();
}

// What the lobby asks of the bridge, the launch data and the shell.
void InstallLobbyServices(CBXShell& shell)
{
    LobbyServices& lobby = GetLobbyServices();
    lobby.resumeReactor = [] { ResumeReactorThread(); };
    lobby.pauseReactor = [] { PauseReactorThread(); };
    lobby.refreshOnline = [] {
        if (CTidewellReactor* bridge = FindTidewellReactor()) bridge->ListGamesSoon();
    };
    lobby.prepareOnline = [] {
        CTidewellReactor* bridge = GetTidewellReactor();
        if (!bridge) return std::string();
        bridge->ResetGameState();
        return bridge->GetPlayerName();
    };
    lobby.sendOnlineChat = [](const std::string& text) { QPLSendIRCMessageA(text.c_str(), 1); };
    lobby.preparePrivateJoin = [](int32_t gameId, const std::string& host) {
        CTidewellLaunchData* launch = GetTidewellLaunchData();
        if (!launch) return;
        launch->SetGameId(gameId);
        launch->SetMultiplayer(1);
        launch->SetHostAddress(host.c_str());
        launch->SetGameData(ListedGameData(gameId).c_str());
    };
    lobby.joinOnline = [](int32_t gameId, const std::string& host) {
        CTidewellLaunchData* launch = GetTidewellLaunchData();
        if (!launch || !launch->HasCredentials()) {
            // Nothing to join the service's game with: the player is told, not left waiting.
            const std::string text = TableText("Errors", "TidewellLoginFailed");
            const std::string title = TableText("Errors", "CannotJoinCaption");
            CMessageBox::QueueMessage(nullptr, text.c_str(), title.c_str(), CMessageBox::kOk, 0, 0, 0);
            return;
        }
        launch->SetGameId(gameId);
        launch->SetMultiplayer(1);
        launch->SetHostAddress(host.c_str());
        launch->SetGameData(ListedGameData(gameId).c_str());
        CTidewellReactor* bridge = FindTidewellReactor();
        if (!bridge) return;
        bridge->SetCredentials(launch->GetUserName().c_str(), launch->GetPassword().c_str());
        bridge->ResetGameState();
        // A host listed without an address is reached through the facilitator (the lobby joins
        // such a game only when the library uses one).
        if (launch->HasHostAddress()) bridge->SetAdvertisedAddress(launch->GetHostAddress().c_str());
        bridge->JoinGame(static_cast<uint32_t>(launch->GetGameId()), "", launch->GetGameData().c_str(), 0);
    };
    lobby.reachesUnaddressedHosts = [] {
        const auto* bridge = dynamic_cast<const CBXTidewellReactor*>(FindTidewellReactor());
        return bridge && bridge->ConnectsThroughFacilitator();
    };
    const std::string version = shell.GetVersion();
    lobby.versionText = [version] { return version; };
    const std::string dataVersion = shell.GetDataHashText();
    lobby.dataVersionText = [dataVersion] { return dataVersion; };
    lobby.dataUnmodified = [] {
        CBXShell* current = GetBXShell();
        return current && current->IsDataHashValid() != 0;
    };
    lobby.joinHost = [](const std::string& host, uint32_t port) { AttachProcess(new CJoinGameProcess(host, port)); };
    lobby.preferences = [] { return GetPreferences(); };
}

void InstallBridgeServices(CBXShell& shell)
{
    TidewellShellServices& services = CBXTidewellReactor::Services();
    services.showLoginWindow = [] {
        if (CBXPopupManager* popups = GetPopupManager())
            popups->QueueRequestWithOption(kLoginPopup, kLoginOption, nullptr, 0);
    };
    services.postWorldSetup = PostWorldSetup;
    services.deliverGameRows = [](std::vector<std::unique_ptr<CJoinGameDataHelper>> rows) {
        AttachProcess(new CRefreshGameDataProcess(std::move(rows)));
    };
    services.joinHost = [](const std::string& host, uint32_t port) {
        AttachProcess(new CJoinGameProcess(host, port));
    };
    services.connectPeer = [](const std::string& peer, uint32_t peerPort, uint32_t ownPort, int32_t role,
                              int32_t natEnabled, int socket) {
        AttachProcess(new CBXConnectionProcess(peer, peerPort, ownPort, role, natEnabled, socket));
    };
    services.messageBox = [](const char* table, const char* titleKey, const std::string& text) {
        ShowNotice(text, TableText(table, titleKey));
    };
    services.textBox = [](const char* titleTable, const char* titleKey, const char* textTable, const char* textKey,
                          std::vector<std::string> arguments) {
        ShowNotice(FormatEntry(textTable, textKey, arguments), TableText(titleTable, titleKey));
    };
    services.leaveGameRoom = LeaveGameRoom;
    services.runOnMainThread = RunOnMainThread;
    services.onlineFlag = [] { return g_onlineFlag.load(); };
    // Computed during the game's initialisation, before any online game can be hosted.
    const std::string dataVersion = shell.GetDataHashText();
    services.dataVersion = [dataVersion] { return dataVersion; };
}

// Made on the render thread once a snapshot's four pictures are filled; the process it makes
// shows them on the main thread.
CProcess* MakeSocialSnapshotProcess(CTextureWrapper* min, CTextureWrapper* mid, CTextureWrapper* max,
                                    CTextureWrapper* icon)
{
    CBXShell* shell = GetBXShell();
    FacebookShellOperations* social = shell ? shell->GetFacebookOperations() : nullptr;
    return social ? new FacebookSnapshotPopupProcess(social, min, mid, max, icon) : nullptr;
}

LoginServices ProgramLoginServices();

OnlineAchievementService g_achievementService;

void Initialize(CBXShell& shell)
{
    InstallBridgeServices(shell);
    SetAchievementService(&g_achievementService);
    InstallLobbyServices(shell);
    // The login dialog is made after this (with the game's windows) and takes these.
    CLoginWnd::ProgramServices() = ProgramLoginServices();
    // A host whose bridge already hosts or has joined a game goes on to the room without logging in.
    GetCandidateSetupLink().bridgeInOnlineGame = [] {
        const CTidewellReactor* bridge = FindTidewellReactor();
        return bridge && (bridge->IsHosting() || bridge->HasJoined());
    };
    shell.CreateFacebookWindows();
    FacebookSnapshotPopupTask::SetProcessFactory(MakeSocialSnapshotProcess);
}

void Frame(CBXShell& /*shell*/, float seconds)
{
    classGame* game = GetGame();
    g_onlineFlag.store(game && game->HasReturnWindow());
    if (CTidewellReactor* bridge = FindTidewellReactor())
        static_cast<CBXTidewellReactor*>(bridge)->TakePlayerSnapshot();
    if (FacebookClient* client = GetFacebookClient())
        client->Tick(seconds);
    if (CLobbyWnd* lobby = FindLobbyWnd(); lobby && lobby->IsHostingLANServer())
        lobby->ProcessLANServer();
}

void Uninitialize(CBXShell& shell)
{
    g_onlineFlag.store(false);
    SetAchievementService(nullptr);
    FacebookSnapshotPopupTask::SetProcessFactory(nullptr);
    GetCandidateSetupLink().bridgeInOnlineGame = nullptr;
    // A window closed mid-match: the world's game ends only after the bridge is gone, so the
    // bridge leaves its started game (reporting it as its host) while it still can.
    LeaveStartedOnlineGame();
    // The bridge's thread and callbacks end before the parts they hand results to.
    DestroyTidewellReactor();
    CBXTidewellReactor::Services() = TidewellShellServices();
    GetLobbyServices() = LobbyServices();
    CLoginWnd::ProgramServices() = LoginServices();
    if (CLoginWnd* login = FindLoginWnd()) login->SetServices(LoginServices());
    shell.ReleaseFacebookOperations();
}

} // namespace

namespace {

// A text field of the world-setup record: read up to its terminator, written cut and terminated.
std::string RecordText(size_t offset, size_t size)
{
    classWorld* world = GetWorld();
    const uint8_t* record = world ? world->GetWorldSetup() : nullptr;
    if (!record) return {};
    const char* text = reinterpret_cast<const char*>(record + offset);
    return std::string(text, strnlen(text, size));
}

void SetRecordText(size_t offset, size_t size, const std::string& text)
{
    classWorld* world = GetWorld();
    uint8_t* record = world ? world->GetWorldSetup() : nullptr;
    if (!record) return;
    std::memset(record + offset, 0, size);
    std::memcpy(record + offset, text.data(), std::min(text.size(), size - 1));
}

// The web page opens in the desktop's handler; the address is one argument, no shell sees it.
// False when no handler could be started; a handler that starts but cannot show the page (no
// browser on the machine) ends with a failure status, which is logged when it comes.
bool OpenWebPage(const std::string& url)
{
    std::string program = "xdg-open";
    char* argv[] = {program.data(), const_cast<char*>(url.c_str()), nullptr};
    pid_t pid = 0;
    if (const int error = posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ); error != 0) {
        TimeStampedLogLine("Online: the create-account page %s could not be opened: xdg-open did not start (%s)",
                           url.c_str(), std::strerror(error));
        return false;
    }
    TimeStampedLogLine("Online: opening the create-account page %s", url.c_str());
    std::thread([pid, url] {
        int status = 0;
        pid_t ended = 0;
        while ((ended = waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
        }
        if (ended == pid && !(WIFEXITED(status) && WEXITSTATUS(status) == 0))
            TimeStampedLogLine("Online: the create-account page %s could not be opened: xdg-open ended with status %d",
                               url.c_str(), WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    }).detach();
    return true;
}

LoginServices ProgramLoginServices()
{
    LoginServices s;
    s.launchCredentials = [](std::string& user, std::string& password) {
        CTidewellLaunchData* launch = GetTidewellLaunchData();
        if (!launch || !launch->HasCredentials()) return false;
        user = launch->GetUserName();
        password = launch->GetPassword();
        return true;
    };
    s.storeLaunchCredentials = [](const std::string& user, const std::string& password) {
        if (CTidewellLaunchData* launch = GetTidewellLaunchData()) {
            const std::string host = launch->GetHostAddress();
            launch->SetLoginAndHost(user.c_str(), password.c_str(), host.c_str());
        }
    };
    s.rememberedLogin = [](std::string& user, std::string& password) { return LoadRememberedLoginPair(user, password); };
    s.updateRequired = [] {
        CTidewellReactor* bridge = FindTidewellReactor();
        return bridge && bridge->IsUpdateRequired() != 0;
    };
    s.hasBridge = [] { return FindTidewellReactor() != nullptr; };
    s.bridgeLogin = [](const std::string& user, const std::string& password) {
        CTidewellReactor* bridge = FindTidewellReactor();
        if (!bridge) return false;
        bridge->SetCredentials(user.c_str(), password.c_str());
        return bridge->Login() != 0;
    };
    s.bridgePlayerName = [] {
        CTidewellReactor* bridge = FindTidewellReactor();
        return bridge ? bridge->GetPlayerName() : std::string();
    };
    s.playerName = [] {
        PrefsFile* prefs = GetPreferences();
        return prefs ? prefs->ReadString("SetupOptions", "PlayerName", "") : std::string();
    };
    s.setPlayerName = [](const std::string& name) {
        if (PrefsFile* prefs = GetPreferences()) prefs->WriteString("SetupOptions", "PlayerName", name.c_str());
    };
    s.messageBox = [](const char* table, const char* title, const char* text) {
        const std::string body = TableText(table, text), caption = TableText(table, title);
        CMessageBox::QueueMessage(nullptr, body.c_str(), caption.c_str(), CMessageBox::kOk, 0, 0, 0);
    };
    s.iconOnlyMode = [] {
        CBXShell* shell = GetBXShell();
        return shell && shell->GetMapIconOnlyMode() != 0;
    };
    s.localNetworkOffered = [] {
        const CTidewellLaunchData* launch = GetTidewellLaunchData();
        return launch && launch->GetLan() != 0;
    };
    s.queuePopup = [](int32_t kind, int32_t option) {
        if (CBXPopupManager* popups = GetPopupManager()) popups->QueueRequestWithOption(kind, option, nullptr, 0);
    };
    s.hideGameWindows = [] { HideAllGameWindows(); };
    s.online = [] {
        classGame* game = GetGame();
        return game && game->HasReturnWindow();
    };
    s.setOnline = [](bool on) {
        if (classGame* game = GetGame()) game->SetReturnWindow(on ? static_cast<void*>(FindLoginWnd()) : nullptr);
    };
    s.setSetupPlayerName = [](const std::string& name) {
        SetRecordText(WorldSetupLayout::kCandidateBlock[0], CandidateSetupBlock::kNameSize, name);
    };
    s.returnToLobby = [] {
        if (classGame* game = GetGame()) game->ReturnToLobby();
    };
    s.canJoinOnline = [] {
        classGame* game = GetGame();
        CTidewellLaunchData* launch = GetTidewellLaunchData();
        return game && game->HasReturnWindow() && launch && launch->HasCredentials() && FindTidewellReactor();
    };
    s.joinOnline = [](const std::string& password) {
        CTidewellLaunchData* launch = GetTidewellLaunchData();
        CTidewellReactor* bridge = FindTidewellReactor();
        if (!launch || !bridge) return;
        bridge->SetCredentials(launch->GetUserName().c_str(), launch->GetPassword().c_str());
        launch->SetGamePassword(password.c_str());
        if (launch->HasHostAddress() && !launch->GetTestServerAddress().empty())
            bridge->SetHostAddressOverride(launch->GetTestServerAddress().c_str(),
                                           static_cast<uint32_t>(launch->GetTestServerPort()));
        bridge->JoinGame(static_cast<uint32_t>(launch->GetGameId()), password.c_str(), launch->GetGameData().c_str(), 0);
    };
    s.joinLocal = [](const std::string& where, const std::string& password) {
        // "host[:port]": the lobby names the port the host's row was reached at; none (or one out
        // of range) leaves the game's server port.
        std::string host = where;
        uint32_t port = 0;
        const size_t colon = where.rfind(':');
        if (colon != std::string::npos) {
            host = where.substr(0, colon);
            const char* first = where.data() + colon + 1;
            const char* last = where.data() + where.size();
            const auto [end, error] = std::from_chars(first, last, port);
            if (error != std::errc() || end != last || port > 65535) port = 0;
        }
        AttachProcess(new CJoinGameProcess(host, port, password));   // the host checks the password
    };
    s.setupGameName = [] { return RecordText(WorldSetupLayout::kGameName, WorldSetupLayout::kGameNameSize); };
    s.gamePassword = [] {
        classGame* game = GetGame();
        return game ? game->GetGamePassword() : std::string();
    };
    s.setGamePassword = [](const std::string& password) {
        if (classGame* game = GetGame()) game->SetGamePassword(password.c_str());
    };
    s.bridgeHosting = [] {
        CTidewellReactor* bridge = FindTidewellReactor();
        return bridge && bridge->IsHosting();
    };
    s.cancelHostedGame = [] {
        if (CTidewellReactor* bridge = FindTidewellReactor()) bridge->CancelGame();
    };
    s.applyHostOverride = [] {
        CTidewellLaunchData* launch = GetTidewellLaunchData();
        CTidewellReactor* bridge = FindTidewellReactor();
        if (launch && bridge && !launch->GetTestServerAddress().empty())
            bridge->SetHostAddressOverride(launch->GetTestServerAddress().c_str(),
                                           static_cast<uint32_t>(launch->GetTestServerPort()));
    };
    s.networkMode = [] {
        classGame* game = GetGame();
        return game ? game->GetNetworkMode() : 0;
    };
    s.hostOnlineGame = [] {
        classWorld* world = GetWorld();
        CTidewellReactor* bridge = FindTidewellReactor();
        if (!world || !bridge) return false;
        std::vector<uint8_t> setup(world->GetWorldSetup(), world->GetWorldSetup() + WorldSetupPayload::kBlockSize);
        return bridge->HostOnlineGame(setup) != 0;
    };
    s.clearGameRoom = [] {
        if (CGameSetupWnd* room = FindGameSetupWnd()) room->ClearGameRoom();
    };
    s.openGameRoom = [] {
        if (classGame* game = GetGame()) {
            game->OpenGameSetup();
            game->PlayGuitarPluck(-1);   // a random one
        }
    };
    // The service's own page when one is set, else the game's web site, where accounts are made.
    s.createAccountUrl = [] {
        PrefsFile* prefs = GetPreferences();
        const std::string page = prefs ? prefs->ReadString("Multiplayer", "CreateAccountPage", "") : std::string();
        return page.empty() ? GameWebsiteAddress() : page;
    };
    s.openUrl = OpenWebPage;
    return s;
}

} // namespace

void InstallShellOnlineParts(CBXShell& shell)
{
    CBXShell::OnlineParts parts;
    parts.initialize = Initialize;
    parts.frame = Frame;
    parts.uninitialize = Uninitialize;
    shell.SetOnlineParts(parts);
}
