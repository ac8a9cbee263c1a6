// The lobby's services as the program fills them, over the real online bridge and libnorvask.so
// against the HTTPS test service on loopback: the player name after a login, the reactor thread
// resumed and paused through the lobby with its listing reaching the shell's process manager, a
// private join's launch data, and a public join through the service handing its host to the join
// process. The library reads the service's address from its environment when it loads, so the
// case runs in a child of this program started with it.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

#include "engine/foundation/CProcessManager.h"
#include "game/campaign/classGame.h"
#include "game/campaign/GameSetupData.h"
#include "game/online/CBXTidewellReactor.h"
#include "game/online/CGameSetupWnd.h"
#include "game/online/CLobbyWnd.h"
#include "game/online/CLoginWnd.h"
#include "game/online/CTidewellLaunchData.h"
#include "game/online/CTidewellReactor.h"
#include "game/online/OnlineAchievementService.h"
#include "engine/foundation/StringTableManager.h"
#include "game/screens/CMessageBox.h"
#include "game/screens/CMessageBoxData.h"
#include "game/shell/CBXPopupManager.h"
#include "game/shell/CBXShell.h"
#include "game/shell/GameStrings.h"
#include "game/shell/CJoinGameProcess.h"
#include "game/shell/CRefreshGameDataProcess.h"
#include "game/shell/GameScreens.h"
#include "support/TempDir.h"
#include "support/WebService.h"

namespace fs = std::filesystem;

namespace {

// The host documents the seeded games carry.
const char* const kSeededDocument =
    "<GameSpecificData><StartingFunds>2</StartingFunds><CampaignLength>3</CampaignLength>"
    "<Scenario>Capitol Run</Scenario></GameSpecificData>";
const char* const kClosedDocument =
    "<GameSpecificData><StartingFunds>1</StartingFunds><CampaignLength>2</CampaignLength><GameSpeed>4</GameSpeed>"
    "<Scenario>Delta Coast</Scenario></GameSpecificData>";

std::string SetupText(const std::vector<uint8_t>& setup, size_t offset, size_t size)
{
    if (setup.size() < offset + size) return {};
    const char* text = reinterpret_cast<const char*>(setup.data() + offset);
    return std::string(text, strnlen(text, size));
}

int32_t SetupNumber(const std::vector<uint8_t>& setup, size_t offset)
{
    int32_t value = 0;
    if (setup.size() >= offset + sizeof value) std::memcpy(&value, setup.data() + offset, sizeof value);
    return value;
}

// Processes of a type waiting in the shell's manager, looked for until 'within' passes.
size_t WaitForProcesses(CProcessManager& manager, int type, std::chrono::seconds within)
{
    const auto deadline = std::chrono::steady_clock::now() + within;
    for (;;) {
        ProcessList found;
        manager.FindProcessesOfType(type, found, false, 0);
        if (!found.empty() || std::chrono::steady_clock::now() >= deadline) return found.size();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// The program's shell in an installation folder of the child's home, with a process manager,
// the game controller and the program's online parts started.
CBXShell* StartShellOnline()
{
    const fs::path install = fs::path(std::getenv("HOME")) / "install";
    fs::create_directories(install / "Data");
    std::ofstream(install / "binkw32.dll").close();
    std::ofstream(install / "Data" / "Default.ini") << "[Setup]\nResetPrefs=0\n";
    fs::current_path(install);
    auto* shell = new CBXShell();
    SetGameShell(shell);
    shell->SetProcessManager(new CProcessManager());
    if (!CreateGame()) return nullptr;
    InstallShellOnlineParts(*shell);
    const CBXShell::OnlineParts parts = shell->GetOnlineParts();
    if (!parts.initialize || !parts.frame || !parts.uninitialize) return nullptr;
    parts.initialize(*shell);
    return shell;
}

// In the forked child: the library's environment for the service, a home of its own, the
// case's own variables; then this program again with only 'filter' run.
[[noreturn]] void RunAsChild(const bxtest::TempDir& home, bxtest::WebService& service,
                             const std::vector<std::pair<const char*, std::string>>& variables, const char* filter)
{
    setenv("HOME", home.str().c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home.str() + "/.config").c_str(), 1);
    setenv("XDG_DATA_HOME", (home.str() + "/.local/share").c_str(), 1);
    setenv("XDG_DOCUMENTS_DIR", (home.str() + "/Documents").c_str(), 1);
    setenv("BX_MESSAGEBOX", "stderr", 1);
    setenv("NORVASK_SERVICE_HOST", "127.0.0.1", 1);
    setenv("NORVASK_SERVICE_PORT", std::to_string(service.port()).c_str(), 1);
    setenv("NORVASK_CA_FILE", service.caFile().c_str(), 1);
    for (const auto& [name, value] : variables) setenv(name, value.c_str(), 1);
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    const std::string filterArgument = std::string("--gtest_filter=") + filter;
    execl(self.c_str(), self.c_str(), filterArgument.c_str(), static_cast<char*>(nullptr));
    _exit(127);
}

TEST(LobbyServicesChild, TheProgramsLobbyHooksDriveTheRealBridge)
{
    const char* seeded = std::getenv("BX_LOBBY_SEEDED_GAME");
    if (!seeded) GTEST_SKIP() << "runs in the child of LobbyServices";
    const int32_t gameId = std::atoi(seeded);
    CBXShell* shell = StartShellOnline();
    ASSERT_NE(shell, nullptr);
    // The online parts give the campaign's achievements the bridge's service.
    EXPECT_NE(dynamic_cast<OnlineAchievementService*>(GetAchievementService()), nullptr);
    CProcessManager* manager = shell->GetProcessManager();
    const CBXShell::OnlineParts parts = shell->GetOnlineParts();
    GetGame()->SetReturnWindow(shell);   // online: the reactor thread may list
    parts.frame(*shell, 0.0f);
    // The world setups the joins hand to the main window, kept here (the child has no window).
    std::vector<std::vector<uint8_t>> posted;
    CBXTidewellReactor::Services().postWorldSetup = [&posted](std::vector<uint8_t> setup) {
        posted.push_back(std::move(setup));
    };

    LobbyServices& lobby = GetLobbyServices();
    ASSERT_TRUE(lobby.prepareOnline && lobby.resumeReactor && lobby.pauseReactor && lobby.joinOnline &&
                lobby.preparePrivateJoin && lobby.versionText && lobby.dataVersionText && lobby.joinHost);
    EXPECT_EQ(lobby.versionText(), shell->GetVersion());
    EXPECT_EQ(lobby.dataVersionText(), shell->GetDataHashText());

    CTidewellReactor* bridge = GetTidewellReactor();
    ASSERT_NE(bridge, nullptr);
    bridge->SetCredentials("hattie", "s3cret");
    ASSERT_EQ(bridge->Login(), 1);
    EXPECT_EQ(lobby.prepareOnline(), "Harriet");

    // Showing the online lobby resumes the bridge's thread: its listing arrives as the shell's
    // refresh process. Hiding it pauses the thread.
    lobby.resumeReactor();
    EXPECT_EQ(WaitForProcesses(*manager, CRefreshGameDataProcess::kProcessType, std::chrono::seconds(20)), 1u);
    lobby.pauseReactor();
    for (int frame = 0; frame < 3; ++frame) manager->UpdateProcesses(16);   // no lobby window: rows dropped
    EXPECT_EQ(WaitForProcesses(*manager, CRefreshGameDataProcess::kProcessType, std::chrono::seconds(0)), 0u);
    // The online lobby's refresh button lists the service's games at once.
    ASSERT_TRUE(lobby.refreshOnline);
    lobby.refreshOnline();
    EXPECT_EQ(WaitForProcesses(*manager, CRefreshGameDataProcess::kProcessType, std::chrono::seconds(20)), 1u);
    lobby.pauseReactor();
    for (int frame = 0; frame < 3; ++frame) manager->UpdateProcesses(16);

    // A private game: the launch data takes the game, its host and the document the listing
    // carried for it, no password. A game the listing did not carry has no document.
    CTidewellLaunchData* launch = GetTidewellLaunchData();
    ASSERT_NE(launch, nullptr);
    const uint32_t closedId = static_cast<uint32_t>(std::atoi(std::getenv("BX_LOBBY_CLOSED_GAME")));
    lobby.preparePrivateJoin(static_cast<int32_t>(closedId), "10.1.2.3");
    EXPECT_EQ(launch->GetGameId(), static_cast<int32_t>(closedId));
    EXPECT_EQ(launch->GetHostAddress(), "10.1.2.3");
    EXPECT_TRUE(launch->GetGamePassword().empty());
    EXPECT_EQ(launch->GetGameData(), kClosedDocument);
    lobby.preparePrivateJoin(77, "10.1.2.3");
    EXPECT_EQ(launch->GetGameId(), 77);
    EXPECT_TRUE(launch->GetGameData().empty());

    // A public game through the service: the host the service names goes to the join process.
    launch->SetLoginAndHost("hattie", "s3cret", "");
    lobby.joinOnline(gameId, "127.0.0.1");
    EXPECT_TRUE(bridge->HasJoined());
    EXPECT_EQ(launch->GetGameData(), kSeededDocument);
    EXPECT_EQ(WaitForProcesses(*manager, CJoinGameProcess::kProcessType, std::chrono::seconds(5)), 1u);
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(SetupText(posted[0], WorldSetupLayout::kScenarioName, WorldSetupLayout::kScenarioNameField),
              "Capitol Run");

    // The service refuses a wrong password for a private game: its text goes to the message box
    // through work queued for the main thread (the library answers on its own threads).
    manager->RemoveAll(false);
    for (int frame = 0; frame < 2; ++frame) manager->UpdateProcesses(16);
    ASSERT_EQ(manager->GetProcessCount(), 0u);
    EXPECT_EQ(bridge->JoinGame(closedId, "wrong", "", 0), 0);
    EXPECT_EQ(WaitForProcesses(*manager, 0, std::chrono::seconds(5)), 1u);
    manager->UpdateProcesses(16);   // no message box window here: the notice goes nowhere
    manager->UpdateProcesses(16);
    EXPECT_EQ(manager->GetProcessCount(), 0u);
    EXPECT_EQ(posted.size(), 1u);

    // The private game through the login window's password mode, with the right password, while
    // the service cannot give the game's information after the join (the parent makes the
    // bridge's own read fail): the guest still starts from the host's setup as listed.
    lobby.preparePrivateJoin(static_cast<int32_t>(closedId), "127.0.0.1");
    const int toParent = std::atoi(std::getenv("BX_LOBBY_TO_PARENT"));
    const int fromParent = std::atoi(std::getenv("BX_LOBBY_FROM_PARENT"));
    char signal = 'f';
    ASSERT_EQ(write(toParent, &signal, 1), 1);
    ASSERT_EQ(read(fromParent, &signal, 1), 1);
    const LoginServices login = CLoginWnd::ProgramServices();
    ASSERT_TRUE(login.joinOnline);
    login.joinOnline("key");
    EXPECT_TRUE(bridge->HasJoined());
    ASSERT_EQ(posted.size(), 2u);
    EXPECT_EQ(SetupText(posted[1], WorldSetupLayout::kScenarioName, WorldSetupLayout::kScenarioNameField),
              "Delta Coast");
    EXPECT_EQ(SetupNumber(posted[1], WorldSetupLayout::kStartingFunds), 1);
    EXPECT_EQ(SetupNumber(posted[1], WorldSetupLayout::kGameSpeed), 4);
    EXPECT_EQ(launch->GetGamePassword(), "key");

    // A public game listed without a host address goes to the service all the same (the
    // facilitator's path connects it); the lobby asks first whether the library has one.
    ASSERT_TRUE(lobby.reachesUnaddressedHosts);
    EXPECT_FALSE(lobby.reachesUnaddressedHosts());   // the installation's setting is off here
    bridge->QuitGame();
    lobby.joinOnline(gameId, "");
    EXPECT_TRUE(bridge->HasJoined());
    EXPECT_EQ(posted.size(), 3u);

    // The guest whose host left goes on alone from its room: the service's game is left with the
    // network game, or the service keeps listing this player in it.
    const GameRoomServices room = ProgramGameRoomServices();
    ASSERT_TRUE(room.endNetworkGame);
    room.endNetworkGame();
    EXPECT_FALSE(bridge->HasJoined());
    EXPECT_TRUE(GetGame()->HasReturnWindow()) << "still signed in: the lobby stays the online one";

    // The library's connection boxes (its threads ask, the main thread queues the box): the entry
    // formatted by the checked formatter with another player's texts inserted as they are; an
    // entry that takes no texts shown as written.
    StringTableManager strings;
    strings.AddString("Errors", "Error", "Trouble");
    strings.AddString("Errors", "OnNATFailedGuest", "%s could not reach %s, hosted by %s.");
    strings.AddString("Errors", "Plain", "No texts here.");
    StringTableManager* savedStrings = GetStringTables();
    SetStringTables(&strings);
    CBXPopupManager popups;
    CBXPopupManager* savedPopups = GetPopupManager();
    SetPopupManager(&popups);
    auto* box = new CMessageBox(nullptr);
    const TidewellShellServices& bridgeServices = CBXTidewellReactor::Services();
    ASSERT_TRUE(bridgeServices.textBox);
    struct BoxCase {
        const char* key;
        std::vector<std::string> texts;
        const char* shown;
    };
    const BoxCase boxes[] = {
        {"OnNATFailedGuest", {"%s%n <b>", "Game 100%", "Hal"}, "%s%n <b> could not reach Game 100%, hosted by Hal."},
        {"Plain", {"Bo"}, "No texts here."},
    };
    for (const BoxCase& c : boxes) {
        SCOPED_TRACE(c.key);
        manager->RemoveAll(false);
        std::thread([&] { bridgeServices.textBox("Errors", "Error", "Errors", c.key, c.texts); }).join();
        EXPECT_EQ(popups.GetQueueLength(), 0u) << "nothing is queued from the library's thread";
        for (int frame = 0; frame < 2; ++frame) manager->UpdateProcesses(16);
        ASSERT_EQ(popups.GetQueueLength(), 1u);
        const auto* data = dynamic_cast<const CMessageBoxData*>(popups.GetRequest(0).data);
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(data->message, c.shown);
        EXPECT_EQ(data->GetTitle(), "Trouble");
        popups.Clear(0);
    }

    // A public join without the launch data's login joins nothing and says why.
    strings.AddString("Errors", "CannotJoinCaption", "Cannot Join");
    strings.AddString("Errors", "TidewellLoginFailed", "Not signed in.");
    bridge->QuitGame();
    launch->SetLoginAndHost("", "", "");
    lobby.joinOnline(gameId, "127.0.0.1");
    EXPECT_FALSE(bridge->HasJoined());
    ASSERT_EQ(popups.GetQueueLength(), 1u);
    if (const auto* data = dynamic_cast<const CMessageBoxData*>(popups.GetRequest(0).data)) {
        EXPECT_EQ(data->message, "Not signed in.");
        EXPECT_EQ(data->GetTitle(), "Cannot Join");
    }
    popups.Clear(0);
    delete box;
    SetPopupManager(savedPopups);
    SetStringTables(savedStrings);

    manager->RemoveAll(false);
    parts.uninitialize(*shell);
    EXPECT_EQ(GetAchievementService(), nullptr);
    DestroyGame();
}

// The program started online from its command line (the launch data): each way the start can
// go, from the same shell, one after the other. What it queues, whether the game is marked as
// an online one (the lobby's, the bridge thread's and the connection handling's test) and
// whether the service's game was joined.
TEST(OnlineStartChild, TheProgramStartedOnlineTakesEachBranch)
{
    const char* seeded = std::getenv("BX_ONLINE_START_GAME");
    if (!seeded) GTEST_SKIP() << "runs in the child of LobbyServices";
    CBXShell* shell = StartShellOnline();
    ASSERT_NE(shell, nullptr);
    CProcessManager* manager = shell->GetProcessManager();
    const CBXShell::OnlineParts parts = shell->GetOnlineParts();
    CBXTidewellReactor::Services().postWorldSetup = [](std::vector<uint8_t>) {};
    CBXPopupManager popups;
    CBXPopupManager* savedPopups = GetPopupManager();
    SetPopupManager(&popups);
    CTidewellLaunchData* launch = GetTidewellLaunchData();
    ASSERT_NE(launch, nullptr);
    CTidewellReactor* bridge = GetTidewellReactor();
    ASSERT_NE(bridge, nullptr);

    struct Case {
        const char* name;
        const char* password;
        const char* host;   // a game to join named on the command line
        int32_t gameId;
        int32_t lobby;
        std::vector<std::pair<int32_t, int32_t>> queued;   // popup kind, option
        bool online, joined;
        int32_t networkMode;
    };
    const int32_t game = std::atoi(seeded);
    const Case cases[] = {
        {"to the lobby", "s3cret", "", 0, 1, {{4, 0}}, true, false, 0},
        {"hosting: the world set-up", "s3cret", "", 0, 0, {{1, 0}}, true, false, 3},
        {"a refused login", "wrong", "", 0, 1, {{0, 0}, {CBXPopupManager::kMessageBox, 0}}, false, false, 0},
        {"a game to join", "s3cret", "127.0.0.1", game, 0, {}, true, true, 2},
        {"a game the service refuses", "s3cret", "127.0.0.1", 999999, 0, {{0, 0}, {5, 0}}, false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bridge->QuitGame();
        bridge->ResetGameState();
        popups.Clear(0);
        GetGame()->SetReturnWindow(nullptr);
        GetGame()->SetLobbyFlag(0);
        GetGame()->SetNetworkMode(0);
        launch->SetLoginAndHost("hattie", c.password, c.host);
        launch->SetMultiplayer(1);
        launch->SetLobby(c.lobby);
        launch->SetGameId(c.gameId);
        shell->StartFirstScreen();
        for (int frame = 0; frame < 3; ++frame) manager->UpdateProcesses(16);   // work queued by the bridge
        std::vector<std::pair<int32_t, int32_t>> queued;
        for (size_t i = 0; i < popups.GetQueueLength(); ++i)
            queued.emplace_back(popups.GetRequest(static_cast<int32_t>(i)).kind,
                                popups.GetRequest(static_cast<int32_t>(i)).option);
        EXPECT_EQ(queued, c.queued);
        EXPECT_EQ(GetGame()->HasReturnWindow(), c.online);
        // The online start leaves the lobby flag clear: set at a game's start it makes that game
        // single player.
        EXPECT_EQ(GetGame()->GetLobbyFlag(), 0);
        EXPECT_EQ(bridge->HasJoined(), c.joined);
        EXPECT_EQ(GetGame()->GetNetworkMode(), c.networkMode);
    }
    bridge->QuitGame();
    popups.Clear(0);
    SetPopupManager(savedPopups);
    manager->RemoveAll(false);
    parts.uninitialize(*shell);
    DestroyGame();
}

// The two accounts of the parents' runs ("hattie" plays, "osgood" hosts) and the public game
// "Seeded" the host lists at 127.0.0.1:6200, appended to 'seed'; the game record is handed back
// for more games like it.
Json::Value SeedPlayersAndGame(bxtest::WebService& service, Json::Value& seed)
{
    Json::Value player;
    player["PlayerName"] = "Harriet";
    player["DefaultPlayer"] = true;
    Json::Value players(Json::arrayValue);
    players.append(player);
    service.seedAccount("hattie", "s3cret", players);
    players[0]["PlayerName"] = "Osgood";
    const int hostId = service.seedAccount("osgood", "pw", players)["players"][0].asInt();
    Json::Value game;
    game["GameName"] = "Seeded";
    game["HostPlayerID"] = hostId;
    game["HostPlayerName"] = "Osgood";
    game["PlayerIDs"].append(hostId);
    game["GameStateID"] = 1;
    game["MaxPlayers"] = 2;
    game["GameVersion"] = "1.00";   // the program's version text
    game["GameData"] = kSeededDocument;
    game["HostIP"] = "127.0.0.1";
    game["HostPort"] = 6200;
    seed["games"].append(game);
    return game;
}

TEST(LobbyServices, TheProgramsLobbyHooksAgainstTheTestService)
{
    if (std::getenv("BX_LOBBY_SEEDED_GAME") || std::getenv("BX_ONLINE_START_GAME")) GTEST_SKIP() << "the child runs";
    for (const char* name : {"https_proxy", "HTTPS_PROXY", "http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY"})
        unsetenv(name);
    bxtest::WebService service;
    ASSERT_TRUE(service.running()) << service.why();
    Json::Value seed;
    Json::Value game = SeedPlayersAndGame(service, seed);
    game["GameName"] = "Closed";
    game["Private"] = true;
    game["Password"] = "key";
    game["GameData"] = kClosedDocument;
    seed["games"].append(game);
    const Json::Value seededGames = service.control("seed", seed)["games"];
    const std::string gameId = std::to_string(seededGames[0].asInt());
    const std::string closedId = std::to_string(seededGames[1].asInt());
    service.requestLog(true);

    bxtest::TempDir home;
    int toParent[2], fromParent[2];
    ASSERT_EQ(pipe(toParent), 0);
    ASSERT_EQ(pipe(fromParent), 0);
    const pid_t child = fork();
    if (child == 0)
        RunAsChild(home, service,
                   {{"BX_LOBBY_SEEDED_GAME", gameId},
                    {"BX_LOBBY_CLOSED_GAME", closedId},
                    {"BX_LOBBY_TO_PARENT", std::to_string(toParent[1])},
                    {"BX_LOBBY_FROM_PARENT", std::to_string(fromParent[0])}},
                   "LobbyServicesChild.*");
    close(toParent[1]);
    close(fromParent[0]);
    // When the child asks: the library's own read of the game before its join passes, the
    // bridge's read after it fails.
    char signal = 0;
    if (read(toParent[0], &signal, 1) == 1) {
        Json::Value options;
        options["status"] = 500;
        options["after"] = 1;
        service.fault("GetGameInfo", "status", options);
        EXPECT_EQ(write(fromParent[1], &signal, 1), 1);
    }
    close(toParent[0]);
    close(fromParent[1]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child's case failed";
    size_t logins = 0, listings = 0, joins = 0, quits = 0;
    for (const Json::Value& entry : service.requestLog()) {
        const std::string operation = entry["operation"].asString();
        logins += operation == "Login";
        listings += operation == "GetAvailableGames";
        joins += operation == "JoinGame";
        quits += operation == "QuitGame";
    }
    EXPECT_EQ(logins, 1u);
    EXPECT_GE(listings, 1u);
    EXPECT_EQ(joins, 4u);   // the public game twice, the refused private one and the admitted one
    EXPECT_EQ(quits, 3u);   // two of the case's own, and the room going on alone
}

TEST(LobbyServices, TheProgramStartedOnlineAgainstTheTestService)
{
    if (std::getenv("BX_LOBBY_SEEDED_GAME") || std::getenv("BX_ONLINE_START_GAME")) GTEST_SKIP() << "the child runs";
    for (const char* name : {"https_proxy", "HTTPS_PROXY", "http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY"})
        unsetenv(name);
    bxtest::WebService service;
    ASSERT_TRUE(service.running()) << service.why();
    Json::Value seed;
    SeedPlayersAndGame(service, seed);
    const std::string gameId = std::to_string(service.control("seed", seed)["games"][0].asInt());
    service.requestLog(true);
    bxtest::TempDir home;
    const pid_t child = fork();
    if (child == 0) RunAsChild(home, service, {{"BX_ONLINE_START_GAME", gameId}}, "OnlineStartChild.*");
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child's case failed";
    size_t joins = 0;
    for (const Json::Value& entry : service.requestLog()) joins += entry["operation"].asString() == "JoinGame";
    EXPECT_EQ(joins, 1u);   // the seeded game; one the service does not know ends at its information
}

} // namespace
