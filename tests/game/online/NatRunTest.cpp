// An online game's host and guest meeting at the nat-facilitator: two copies of this program,
// each with the game's controller, its engine and the program's online parts over libnorvask.so,
// log in to the HTTPS test service; the host creates a game through the bridge, the guest joins
// it, the library's connection manager connects them through the facilitator on loopback and
// hands each the other, and each game's engine is then connected to the other's. The service and
// the facilitator run beside the test, the players in children started with their addresses
// (the library reads the service's address when it loads).
#include <gtest/gtest.h>

#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "client/api/Norvask.h"
#include "engine/Multiplayer/CMultiplayerEngine.h"
#include "engine/Multiplayer/CRakPeerWrapper.h"
#include "engine/foundation/CProcessManager.h"
#include "game/campaign/GameSetupData.h"
#include "game/campaign/classGame.h"
#include "game/campaign/classWorld.h"
#include "game/online/CBXTidewellReactor.h"
#include "game/online/CTidewellReactor.h"
#include "game/shell/CBXShell.h"
#include "game/shell/GameControllerNetwork.h"
#include "support/TempDir.h"
#include "support/WebService.h"
#include "platform/win32/Errors.h"
#include "platform/win32/Registry.h"
#include "tests/client/multiplayer/DriverProcess.h"

namespace fs = std::filesystem;

namespace {

std::string Role()
{
    const char* role = std::getenv("BX_NAT_RUN_ROLE");
    return role ? role : "";
}

void Say(const std::string& line)
{
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

// True once the parent wrote "quit" (or closed the pipe).
bool Told()
{
    pollfd in{0, POLLIN, 0};
    if (poll(&in, 1, 0) <= 0) return false;
    char buffer[64];
    const ssize_t n = read(0, buffer, sizeof buffer);
    return n <= 0 || std::string(buffer, static_cast<size_t>(n)).find("quit") != std::string::npos;
}

std::vector<uint8_t> HostSetup()
{
    std::vector<uint8_t> block(WorldSetupLayout::kSize, 0);
    std::strcpy(reinterpret_cast<char*>(block.data() + WorldSetupLayout::kGameName), "Iowa caucus");
    std::strcpy(reinterpret_cast<char*>(block.data() + WorldSetupLayout::kScenarioName), "Capitol Run");
    CandidateSetupBlock host;
    host.playerName = "Osgood";
    host.candidateName = "Whitlock";
    host.party = 1;
    WriteCandidateSetupBlock(block.data(), 0, host);
    return block;
}

// One player: the program's shell parts, the controller and its engine.
TEST(NatRunPlayer, HostOrGuest)
{
    const std::string role = Role();
    if (role.empty()) GTEST_SKIP() << "runs in the children of NatRun";
    const fs::path install = fs::path(std::getenv("HOME")) / "install";
    fs::create_directories(install / "Data");
    std::ofstream(install / "binkw32.dll").close();
    std::ofstream(install / "Data" / "Default.ini") << "[Setup]\nResetPrefs=0\n[Online]\nNATFacilitator=1\n";
    fs::current_path(install);
    auto* shell = new CBXShell();
    SetGameShell(shell);
    auto* manager = new CProcessManager();
    shell->SetProcessManager(manager);
    ASSERT_TRUE(CreateGame());
    ASSERT_TRUE(InitializeWorld());
    classGame* game = GetGame();
    CMultiplayerEngine engine;
    engine.SetName("BXMultiplayerEngine");
    engine.EnableNetworkThread(0);
    engine.SetPacketCallback(&OnMultiplayerPacket);
    game->Init(nullptr, &engine);
    game->SetReturnWindow(shell);   // online
    InstallShellOnlineParts(*shell);
    const CBXShell::OnlineParts parts = shell->GetOnlineParts();
    ASSERT_TRUE(parts.initialize && parts.frame && parts.uninitialize);
    parts.initialize(*shell);
    CBXTidewellReactor::Services().postWorldSetup = [](std::vector<uint8_t>) {};   // no main window here

    // Two players on one machine: the library's connection takes any free port, not the default ones.
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Velmora\\Norvask", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                              &key, nullptr),
              ERROR_SUCCESS);
    const DWORD off = 0;
    RegSetValueExW(key, u"EnableDefaultNATPorts", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&off), sizeof off);
    RegCloseKey(key);

    CTidewellReactor* bridge = GetTidewellReactor();
    ASSERT_NE(bridge, nullptr);
    bridge->SetCredentials(role == "host" ? "osgood" : "hattie", "pw");
    ASSERT_EQ(bridge->Login(), 1);
    Say("PLAYER " + std::to_string(QPLGetUserPlayerID()));
    if (role == "host") {
        std::vector<uint8_t> setup = HostSetup();
        ASSERT_EQ(bridge->HostOnlineGame(setup), 1);
        Say("CREATED " + std::to_string(bridge->GetGameRecord().numbers[TidewellGameRecord::kGameID]));
    } else {
        ASSERT_EQ(bridge->JoinGame(static_cast<uint32_t>(std::atoi(std::getenv("BX_NAT_RUN_GAME"))), "", "", 0), 1);
        Say("JOINED");
    }

    // The frames of the program: its processes, the online parts and the controller's network.
    bool connected = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(90);
    while (!Told() && std::chrono::steady_clock::now() < deadline) {
        manager->UpdateProcesses(16);
        parts.frame(*shell, 0.016f);
        game->PumpNetwork();
        const bool now = role == "host" ? engine.GetPeer() && engine.IsListening() && game->GetPlayersConnected() > 0
                                        : engine.IsConnectedToServer(FALSE) != FALSE;
        if (now && !connected) {
            for (const TidewellPeerAddress& peer : static_cast<CBXTidewellReactor*>(bridge)->GetPeerAddresses())
                Say("PEER " + std::to_string(peer.playerId) + " " + std::to_string(peer.address.GetPort()));
            Say(std::string("CONNECTED ") + (role == "host" ? engine.GetPeer()->GetSystemAddressFromIndex(0).ToString(true)
                                                            : engine.GetServerAddress().ToString(true)) +
                " mode " + std::to_string(game->GetNetworkMode()));
            connected = true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(connected);
    bridge->QuitGame();
    manager->RemoveAll(false);
    game->Shutdown();
    engine.Shutdown(TRUE);
    parts.uninitialize(*shell);
    DestroyGame();
    DeleteWorld();
}

TEST(NatRun, AHostAndAGuestMeetAtTheFacilitatorAndTheirEnginesConnect)
{
    if (!Role().empty()) GTEST_SKIP() << "the parent's part";
    for (const char* name : {"https_proxy", "HTTPS_PROXY", "http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY"})
        unsetenv(name);
    bxtest::WebService service;
    ASSERT_TRUE(service.running()) << service.why();
    mp_test::FacilitatorProcess facilitator;
    ASSERT_TRUE(facilitator.ready);
    Json::Value seed, server;
    server["Address"] = "127.0.0.2";   // the library takes no server at 127.0.0.1 from the list
    server["Port"] = static_cast<int>(facilitator.port);
    seed["servers"].append(server);
    service.control("seed", seed);
    const auto account = [&](const std::string& login, const std::string& name) {
        Json::Value player;
        player["PlayerName"] = name;
        player["DefaultPlayer"] = true;
        Json::Value players(Json::arrayValue);
        players.append(player);
        return service.seedAccount(login, "pw", players)["players"][0].asInt();
    };
    const int hostId = account("osgood", "Osgood"), guestId = account("hattie", "Harriet");
    service.requestLog(true);

    bxtest::TempDir dir;
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    const auto player = [&](const std::string& role, std::vector<std::string> more) {
        const std::string home = dir.str() + "/" + role;
        fs::create_directories(home);
        std::vector<std::string> environment{"HOME=" + home, "XDG_CONFIG_HOME=" + home + "/.config",
                                             "XDG_DATA_HOME=" + home + "/.local/share",
                                             "XDG_DOCUMENTS_DIR=" + home + "/Documents", "BX_MESSAGEBOX=stderr",
                                             "NORVASK_SERVICE_HOST=127.0.0.1",
                                             "NORVASK_SERVICE_PORT=" + std::to_string(service.port()),
                                             "NORVASK_CA_FILE=" + service.caFile().string(), "BX_NAT_RUN_ROLE=" + role};
        environment.insert(environment.end(), more.begin(), more.end());
        return std::make_unique<mp_test::Child>(
            std::vector<std::string>{self, "--gtest_filter=NatRunPlayer.*"}, environment);
    };
    auto host = player("host", {});
    EXPECT_EQ(host->Next("PLAYER", 30000), "PLAYER " + std::to_string(hostId));
    const std::string created = host->Next("CREATED", 30000);
    ASSERT_EQ(created.rfind("CREATED ", 0), 0u) << "the host created no game";
    auto guest = player("guest", {"BX_NAT_RUN_GAME=" + created.substr(8)});
    EXPECT_EQ(guest->Next("PLAYER", 30000), "PLAYER " + std::to_string(guestId));
    EXPECT_EQ(guest->Next("JOINED", 30000), "JOINED");

    // Each was handed the other by the library (the peer table) and its engine is connected.
    EXPECT_EQ(host->Next("PEER", 60000).rfind("PEER " + std::to_string(guestId) + " ", 0), 0u);
    EXPECT_EQ(guest->Next("PEER", 60000).rfind("PEER " + std::to_string(hostId) + " ", 0), 0u);
    const std::string hostSees = host->Next("CONNECTED", 60000), guestSees = guest->Next("CONNECTED", 60000);
    EXPECT_NE(hostSees.find(" mode 3"), std::string::npos) << hostSees;
    EXPECT_NE(guestSees.find(" mode 2"), std::string::npos) << guestSees;
    EXPECT_EQ(guest->Finish(), 0);
    EXPECT_EQ(host->Finish(), 0);
    std::string operations;
    for (const Json::Value& entry : service.requestLog()) operations += entry["operation"].asString() + " ";
    for (const char* op : {"GetServerList", "CreateGame", "JoinGame"})
        EXPECT_NE(operations.find(op), std::string::npos) << op << " in " << operations;
}

} // namespace
