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

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "client/api/Norvask.h"
#include "engine/multiplayer/CMultiplayerEngine.h"
#include "engine/multiplayer/CRakPeerWrapper.h"
#include "engine/foundation/CProcessManager.h"
#include "engine/foundation/DebugLog.h"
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

// The parent's next command line, "" while none is waiting; "quit" also for a closed pipe.
std::string Command()
{
    static std::string pending;
    for (;;) {
        const size_t end = pending.find('\n');
        if (end != std::string::npos) {
            const std::string line = pending.substr(0, end);
            pending.erase(0, end + 1);
            return line;
        }
        pollfd in{0, POLLIN, 0};
        if (poll(&in, 1, 0) <= 0) return "";
        char buffer[256];
        const ssize_t n = read(0, buffer, sizeof buffer);
        if (n <= 0) return "quit";
        pending.append(buffer, static_cast<size_t>(n));
    }
}

// The bridges' own messages as this player's engine received them: kept in a file of the
// player's home for the parent to read, then handled as the game handles every packet.
std::atomic<int> g_received135{0}, g_received136{0};
int KeepBridgeMessages(const MultiplayerPacket* packet)
{
    if (packet && packet->length > 9 && packet->data[0] == 25 && (packet->data[9] == 135 || packet->data[9] == 136)) {
        const fs::path file = fs::path(std::getenv("HOME")) / ("got" + std::to_string(packet->data[9]) + ".bin");
        std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(packet->data), packet->length);
        (packet->data[9] == 135 ? g_received135 : g_received136) = 1;
    }
    return OnMultiplayerPacket(packet);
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
    engine.SetPacketCallback(&KeepBridgeMessages);
    game->Init(nullptr, &engine);
    game->SetReturnWindow(shell);   // online
    InstallShellOnlineParts(*shell);
    const CBXShell::OnlineParts parts = shell->GetOnlineParts();
    ASSERT_TRUE(parts.initialize && parts.frame && parts.uninitialize);
    parts.initialize(*shell);
    // The program's log and the debug lines stay in the player's home for a failed run to show.
    static std::ofstream debugLines(fs::path(std::getenv("HOME")) / "debug.txt");
    SetConsoleEchoStream(&debugLines);
    SetConsoleDebugEcho(true);
    SetDebugLogPath((fs::path(std::getenv("HOME")) / "log.txt").string().c_str());

    // No main window, popup manager or game room here: stand-ins tell the parent what reached them.
    TidewellShellServices& services = CBXTidewellReactor::Services();
    services.postWorldSetup = [](std::vector<uint8_t>) {};
    services.textBox = [](const char*, const char* titleKey, const char*, const char* textKey,
                          std::vector<std::string> arguments) {
        std::string line = std::string("BOX ") + titleKey + " " + textKey;
        for (const std::string& argument : arguments) line += " [" + argument + "]";
        Say(line);
    };
    services.leaveGameRoom = [](bool host) { Say(host ? "ROOM cleared" : "ROOM left for the lobby"); };

    // Two players on one machine: the library's connection takes any free port, not the default ones.
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Velmora\\Norvask", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                              &key, nullptr),
              ERROR_SUCCESS);
    const DWORD off = 0;
    RegSetValueExW(key, u"EnableDefaultNATPorts", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&off), sizeof off);
    // A player that may reach the other only through a proxy server, where the facilitator runs
    // none: no connection can be made.
    if (const char* mode = std::getenv("BX_NAT_RUN_CONNECTION_MODE")) {
        const DWORD value = static_cast<DWORD>(std::atoi(mode));
        RegSetValueExW(key, u"ConnectionMode", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
    }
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
    // The parent's commands: "send" (the host its game record, a guest its player record),
    // "cancel" (leave the game before its start), "start", "achieve" (post two and read them
    // back), "incomplete" (the result of a game left unfinished), "quit".
    bool connected = false;
    bool reported135 = false, reported136 = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(90);
    for (std::string command; (command = Command()) != "quit" && std::chrono::steady_clock::now() < deadline;) {
        if (command == "send")
            Say("SENT " + std::to_string(role == "host" ? bridge->BroadcastGameData(0) : bridge->BroadcastPlayerData(0)));
        if (command == "cancel") Say("CANCELLED " + std::to_string(bridge->CancelGame()));
        if (command == "start") Say("STARTED " + std::to_string(bridge->StartGame()));
        if (command == "achieve") {
            std::vector<uint32_t> ids;
            const int32_t posted = bridge->PostAchievements({3, 7});
            const int32_t read = bridge->GetPlayerAchievements(ids);
            std::string line = "ACHIEVED " + std::to_string(posted) + " " + std::to_string(read);
            for (uint32_t id : ids) line += " " + std::to_string(id);
            Say(line);
        }
        if (command == "incomplete") Say("POSTED " + std::to_string(bridge->PostIncompleteGame()));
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
        // What each bridge made of the other's record.
        if (g_received135 && !reported135) {
            reported135 = true;
            Say("GAMENAME " + bridge->GetGameRecord().texts[TidewellGameRecord::kGameName]);
        }
        if (g_received136 && !reported136) {
            reported136 = true;
            const CandidateSetupBlock guest = ReadCandidateSetupBlock(GetWorld()->GetWorldSetup(), 1);
            Say("GUESTNAME " + guest.playerName);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    Say(std::string("ENDED ") + (connected ? "connected" : "unconnected"));
    bridge->QuitGame();
    manager->RemoveAll(false);
    game->Shutdown();
    engine.Shutdown(TRUE);
    parts.uninitialize(*shell);
    DestroyGame();
    DeleteWorld();
}

// The bridges' messages as the other side received them, read by the layout the peers agree on.
class MessageReader {
public:
    explicit MessageReader(const fs::path& file)
        : m_bytes(std::istreambuf_iterator<char>(std::ifstream(file, std::ios::binary).rdbuf()), {})
    {
    }
    uint8_t U8() { return Need(1) ? static_cast<uint8_t>(m_bytes[m_at++]) : 0; }
    uint32_t U32()
    {
        uint32_t value = 0;
        for (int i = 0; i < 4; ++i) value = value << 8 | U8();
        return value;
    }
    std::string Text()
    {
        const uint32_t bytes = U32(), characters = U32();
        if (bytes != characters || !Need(bytes)) {
            m_ok = false;
            return "";
        }
        m_at += bytes;
        return m_bytes.substr(m_at - bytes, bytes);
    }
    void Skip(size_t n) { m_at = Need(n) ? m_at + n : m_at; }
    bool AllReadExactly() const { return m_ok && m_at == m_bytes.size(); }

private:
    bool Need(size_t n)
    {
        m_ok = m_ok && m_bytes.size() - m_at >= n;
        return m_ok;
    }
    std::string m_bytes;
    size_t m_at = 0;
    bool m_ok = true;
};

// The service and the facilitator on loopback, two seeded accounts and the two players.
class NatRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!Role().empty()) GTEST_SKIP() << "the parent's part";
        for (const char* name : {"https_proxy", "HTTPS_PROXY", "http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY"})
            unsetenv(name);
        ASSERT_TRUE(service.running()) << service.why();
        // A proxy coordinator too, with no proxy server behind it: a forwarding asked of it is
        // refused at once.
        const fs::path settings = dir.path() / "facilitator.ini";
        std::ofstream(settings) << "[Setup]\nIsProxyCoordinator=1\n";
        facilitator = std::make_unique<mp_test::FacilitatorProcess>(std::vector<std::string>{"--settings", settings});
        ASSERT_TRUE(facilitator->ready);
        Json::Value seed, server;
        server["Address"] = "127.0.0.2";   // the library takes no server at 127.0.0.1 from the list
        server["Port"] = static_cast<int>(facilitator->port);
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
        hostId = account("osgood", "Osgood");
        guestId = account("hattie", "Harriet");
        service.requestLog(true);
    }

    std::unique_ptr<mp_test::Child> Player(const std::string& role, std::vector<std::string> more)
    {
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
            std::vector<std::string>{fs::read_symlink("/proc/self/exe").string(), "--gtest_filter=NatRunPlayer.*"},
            environment);
    }

    // A failed run shows the last lines each player logged.
    void TearDown() override
    {
        if (!HasFailure()) return;
        host.reset();
        guest.reset();
        for (const char* role : {"host", "guest"}) {
            for (const char* name : {"log.txt", "debug.txt"}) {
                std::ifstream file(dir.path() / role / name);
                std::vector<std::string> lines;
                for (std::string line; std::getline(file, line);) lines.push_back(line);
                std::printf("---- %s %s (last 80 of %zu lines)\n", role, name, lines.size());
                for (size_t i = lines.size() > 80 ? lines.size() - 80 : 0; i < lines.size(); ++i)
                    std::printf("%s\n", lines[i].c_str());
            }
        }
    }

    // The host creates, the guest joins: true once both said so.
    bool Meet(std::vector<std::string> guestEnvironment = {})
    {
        host = Player("host", {});
        EXPECT_EQ(host->Next("PLAYER", 30000), "PLAYER " + std::to_string(hostId));
        const std::string created = host->Next("CREATED", 30000);
        if (created.rfind("CREATED ", 0) != 0) return false;
        gameId = std::stoi(created.substr(8));
        guestEnvironment.push_back("BX_NAT_RUN_GAME=" + std::to_string(gameId));
        guest = Player("guest", guestEnvironment);
        EXPECT_EQ(guest->Next("PLAYER", 30000), "PLAYER " + std::to_string(guestId));
        return guest->Next("JOINED", 30000) == "JOINED";
    }

    // The game as the service keeps it: listed, cancelled by its host, or absent (null).
    Json::Value ServiceGame(const char* list) const
    {
        const Json::Value state = service.control("state");
        for (const Json::Value& game : state[list])
            if (game["GameID"].asInt() == gameId) return game;
        return Json::nullValue;
    }

    bxtest::TempDir dir;
    bxtest::WebService service;
    std::unique_ptr<mp_test::FacilitatorProcess> facilitator;
    int hostId = 0, guestId = 0, gameId = 0;
    std::unique_ptr<mp_test::Child> host, guest;
};

TEST_F(NatRun, AHostAndAGuestMeetStartTheGameAndLeaveIt)
{
    ASSERT_TRUE(Meet());
    // Each was handed the other by the library (the peer table) and its engine is connected.
    EXPECT_EQ(host->Next("PEER", 60000).rfind("PEER " + std::to_string(guestId) + " ", 0), 0u);
    EXPECT_EQ(guest->Next("PEER", 60000).rfind("PEER " + std::to_string(hostId) + " ", 0), 0u);
    const std::string hostSees = host->Next("CONNECTED", 60000), guestSees = guest->Next("CONNECTED", 60000);
    EXPECT_NE(hostSees.find(" mode 3"), std::string::npos) << hostSees;
    EXPECT_NE(guestSees.find(" mode 2"), std::string::npos) << guestSees;

    // The host starts the game and the guest's start follows; a player's achievements go to the
    // service and come back; the host's result of the unfinished game is posted, a guest's not.
    host->Send("start");
    EXPECT_EQ(host->Next("STARTED", 15000), "STARTED 1");
    EXPECT_EQ(ServiceGame("games")["GameStateID"].asInt(), 3);
    guest->Send("start");
    EXPECT_EQ(guest->Next("STARTED", 15000), "STARTED 1");

    guest->Send("achieve");
    EXPECT_EQ(guest->Next("ACHIEVED", 15000), "ACHIEVED 1 1 3 7");
    const Json::Value kept = service.control("state")["player_achievements"][std::to_string(guestId)];
    ASSERT_EQ(kept.size(), 2u) << kept.toStyledString();
    EXPECT_EQ(kept[0]["GameID"].asInt(), gameId);

    guest->Send("incomplete");
    EXPECT_EQ(guest->Next("POSTED", 15000), "POSTED 1");
    host->Send("incomplete");
    EXPECT_EQ(host->Next("POSTED", 15000), "POSTED 1");
    const Json::Value results = ServiceGame("games")["Results"];
    ASSERT_EQ(results.size(), 1u) << results.toStyledString();
    const Json::Value& result = results[std::to_string(hostId)];
    EXPECT_FALSE(result["Completed"].asBool());
    EXPECT_EQ(result["Players"].size(), 2u) << result.toStyledString();

    // Both leave the started game.
    EXPECT_EQ(guest->Finish(), 0);
    EXPECT_EQ(host->Finish(), 0);
    const Json::Value left = ServiceGame("games");
    EXPECT_EQ(left["PlayerIDs"].size(), 0u) << left.toStyledString();
    EXPECT_EQ(left["QuitPlayerIDs"].size(), 2u) << left.toStyledString();
    std::string operations;
    for (const Json::Value& entry : service.requestLog()) operations += entry["operation"].asString() + " ";
    for (const char* op : {"GetServerList", "CreateGame", "JoinGame", "StartGame", "PostPlayerAchievements",
                           "GetPlayerAchievements", "PostIncompleteGame"})
        EXPECT_NE(operations.find(op), std::string::npos) << op << " in " << operations;
    EXPECT_EQ(operations.find("StartGame"), operations.rfind("StartGame")) << "the guest's start asks nothing";
}

// The host's game record reaches the guest and the guest's player record the host, each read by
// the other side's bridge.
TEST_F(NatRun, TheGameAndPlayerRecordsCrossByteForByte)
{
    ASSERT_TRUE(Meet());
    EXPECT_NE(host->Next("CONNECTED", 60000), "");
    EXPECT_NE(guest->Next("CONNECTED", 60000), "");
    // The host's game record reaches the guest, the guest's player record the host.
    host->Send("send");
    EXPECT_EQ(host->Next("SENT", 15000), "SENT 1");
    EXPECT_EQ(guest->Next("GAMENAME", 15000), "GAMENAME Iowa caucus");
    guest->Send("send");
    EXPECT_EQ(guest->Next("SENT", 15000), "SENT 1");
    EXPECT_EQ(host->Next("GUESTNAME", 15000), "GUESTNAME Harriet");
    {
        MessageReader game(dir.path() / "guest" / "got135.bin");
        EXPECT_EQ(game.U8(), 25);
        game.Skip(8);
        EXPECT_EQ(game.U8(), 135);
        std::string texts[10];
        for (std::string& text : texts) text = game.Text();
        uint32_t numbers[9];
        for (uint32_t& number : numbers) number = game.U32();
        const uint8_t ranked = game.U8(), privateGame = game.U8(), inProgress = game.U8();
        EXPECT_TRUE(game.AllReadExactly());
        EXPECT_EQ(texts[0], "Iowa caucus");
        EXPECT_EQ(texts[1], "Osgood");
        EXPECT_EQ(texts[3], "") << "a password never travels";
        EXPECT_EQ(texts[4], "Capitol Run");
        EXPECT_NE(texts[5].find("Capitol Run"), std::string::npos) << "the game document";
        EXPECT_EQ(numbers[0], static_cast<uint32_t>(hostId));
        EXPECT_EQ(numbers[2], 2u);
        EXPECT_EQ(numbers[3], 2u);
        EXPECT_EQ(numbers[5], 4u) << "scenario code of \"Capitol Run\"";
        EXPECT_EQ(numbers[7], static_cast<uint32_t>(gameId));
        EXPECT_EQ(privateGame, 0);
        EXPECT_EQ(inProgress, 0);
        EXPECT_LE(ranked, 1);
    }
    {
        MessageReader player(dir.path() / "host" / "got136.bin");
        EXPECT_EQ(player.U8(), 25);
        player.Skip(8);
        EXPECT_EQ(player.U8(), 136);
        const std::string name = player.Text();
        player.Text();
        player.Text();
        uint32_t numbers[7];
        for (uint32_t& number : numbers) number = player.U32();
        player.U8();
        player.U8();
        const uint32_t side = player.U32();
        EXPECT_TRUE(player.AllReadExactly());
        EXPECT_EQ(name, "Harriet");
        EXPECT_EQ(numbers[1], static_cast<uint32_t>(guestId));
        EXPECT_EQ(side, 1u);
    }

    EXPECT_EQ(guest->Finish(), 0);
    EXPECT_EQ(host->Finish(), 0);
}

// The guest leaves before the start: the service's game keeps the host alone, listed for another
// guest; then the host cancels it and the lobby lists it no more.
TEST_F(NatRun, TheGuestAndThenTheHostLeaveBeforeTheStart)
{
    ASSERT_TRUE(Meet());
    ASSERT_FALSE(ServiceGame("games").isNull());
    EXPECT_EQ(ServiceGame("games")["PlayerIDs"].size(), 2u);
    guest->Send("cancel");
    EXPECT_EQ(guest->Next("CANCELLED", 15000), "CANCELLED 1");
    EXPECT_EQ(ServiceGame("games")["PlayerIDs"].size(), 1u) << ServiceGame("games").toStyledString();
    host->Send("cancel");
    EXPECT_EQ(host->Next("CANCELLED", 15000), "CANCELLED 1");
    EXPECT_TRUE(ServiceGame("games").isNull());
    EXPECT_FALSE(ServiceGame("cancelled_games").isNull());
    EXPECT_EQ(guest->Finish(), 0);
    EXPECT_EQ(host->Finish(), 0);
}

// The host leaves its room before the start: its cancel ends the service's game, the facilitator
// passes the cancel on, and the guest's library leaves the game on the service as well, so the
// guest is nobody's player any more.
TEST_F(NatRun, TheHostsCancelMakesTheGuestLeaveTheServicesGame)
{
    ASSERT_TRUE(Meet());
    EXPECT_NE(host->Next("CONNECTED", 60000), "");
    EXPECT_NE(guest->Next("CONNECTED", 60000), "");
    service.requestLog(true);
    host->Send("cancel");
    EXPECT_EQ(host->Next("CANCELLED", 15000), "CANCELLED 1");
    Json::Value cancelled;
    for (int i = 0; i < 1000; ++i) {
        cancelled = ServiceGame("cancelled_games");
        if (!cancelled.isNull() && cancelled["QuitPlayerIDs"].size() > 0) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_FALSE(cancelled.isNull());
    ASSERT_EQ(cancelled["QuitPlayerIDs"].size(), 1u) << cancelled.toStyledString();
    EXPECT_EQ(cancelled["QuitPlayerIDs"][0].asInt(), guestId);
    EXPECT_EQ(cancelled["PlayerIDs"].size(), 1u) << "the host's own place went with its cancel";
    EXPECT_EQ(guest->Finish(), 0);
    EXPECT_EQ(host->Finish(), 0);
}

// A guest that may only use a proxy server, and the facilitator has none: both sides give up, and
// the facilitator tells each the other's failure. The guest's bridge leaves the room for the
// lobby, says why and quits the service's game; the host's bridge clears its room once and says
// whom it lost, and its game stays listed for the next guest; nothing waits.
TEST_F(NatRun, AGuestTheLibraryCannotConnectReturnsToTheLobby)
{
    ASSERT_TRUE(Meet({"BX_NAT_RUN_CONNECTION_MODE=3"}));
    EXPECT_EQ(guest->Next("ROOM", 60000), "ROOM left for the lobby");
    EXPECT_EQ(guest->Next("BOX Error", 15000), "BOX Error OnNATFailedGuest [Harriet] [Iowa caucus] [Osgood]");
    EXPECT_EQ(host->Next("ROOM", 60000), "ROOM cleared");
    EXPECT_EQ(host->Next("BOX Error", 15000), "BOX Error OnNATFailedHost [Harriet]");
    Json::Value game;
    for (int i = 0; i < 500 && (game = ServiceGame("games"), game.isNull() || game["PlayerIDs"].size() != 1); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_FALSE(game.isNull()) << "the host's game stays listed";
    EXPECT_EQ(game["PlayerIDs"].size(), 1u) << game.toStyledString();
    EXPECT_EQ(game["PlayerIDs"][0].asInt(), hostId);
    EXPECT_EQ(guest->Finish(), 0);
    EXPECT_EQ(host->Finish(), 0);
    EXPECT_EQ(guest->Next("ENDED", 1), "ENDED unconnected");
    EXPECT_EQ(host->Next("ENDED", 1), "ENDED unconnected");
    EXPECT_EQ(guest->Next("ROOM", 1), "") << "the guest leaves its room once";
    EXPECT_EQ(host->Next("ROOM", 1), "") << "the host's room is cleared once";
    EXPECT_EQ(host->Next("BOX Error", 1), "") << "and the host told once";
}

} // namespace
