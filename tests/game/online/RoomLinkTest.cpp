// The game room's network side between two machines: two processes in two network namespaces on
// one link (root and iproute2; skipped otherwise), each with the real game controller, its engine
// and the join process. The guest joins a private game on the local network at the port its row
// names — refused with a wrong password, admitted with the right one and taken to the game room
// as guest —, chat lines cross both ways into the shown rooms, both ready marks reach both rooms
// through the host, and the host kicks the guest, whose room closes with the host's notice. On one
// machine: the campaign start's ready message reaches the guest of a host that kept its lobby
// server.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "engine/multiplayer/CMultiplayerEngine.h"
#include "engine/multiplayer/CRakPeerWrapper.h"
#include "engine/foundation/CProcessManager.h"
#include "game/campaign/CampaignPresenter.h"
#include "game/campaign/classGame.h"
#include "game/campaign/classWorld.h"
#include "game/shell/CJoinGameProcess.h"
#include "game/shell/GameControllerNetwork.h"
#include "game/shell/GameMessages.h"
#include "game/shell/GameRoomNotices.h"
#include "tests/game/online/NamespaceLink.h"
#include "tests/game/shell/TestMainWindow.h"
#include "tests/game/shell/WindowStandIns.h"
#include "platform/win32/Windows.h"
#include "tests/support/TempDir.h"
#include "tests/engine/multiplayer/EngineTestSupport.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kHostAddress = "10.79.1.1";
constexpr const char* kGuestAddress = "10.79.1.2";
constexpr const char* kGamePassword = "Oak & Ivy 7";

std::string Role()
{
    const char* role = std::getenv("BX_ROOM_LINK_ROLE");
    return role ? role : "";
}

fs::path LinkFile(const char* name) { return fs::path(std::getenv("BX_ROOM_LINK_DIR")) / name; }

std::vector<std::string> g_chat;
std::vector<std::pair<int32_t, int32_t>> g_ready;   // (slot, mark) as the room hears them

// The popups the controller asks for: (kind, option).
class PopupRecorder : public ICampaignPresenter {
public:
    void AddTickerMessage(const std::string&) override {}
    void AddNewsItem(CNewsItem*) override {}
    void QueuePopup(int32_t kind, CMessageData*) override { popups.emplace_back(kind, -1); }
    void QueuePopupWithOption(int32_t kind, int32_t option, CMessageData*) override { popups.emplace_back(kind, option); }
    std::vector<std::pair<int32_t, int32_t>> popups;
};

// The main window's part here: received game records go to the controller's dispatcher.
LRESULT CALLBACK MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == kGameMessageWindowMessage) return GetGame()->OnGameMessage(message, wParam, reinterpret_cast<void*>(lParam));
    return DefWindowProcA(window, message, wParam, lParam);
}

class RoomOnLink : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (Role().empty()) GTEST_SKIP() << "runs on the link the parent makes";
        windowstandins::Reset();
        windowstandins::g_windows.room.exists = windowstandins::g_windows.room.shown = true;
        saved_ = GetGameRoomNotices();
        GameRoomNotices& notices = GetGameRoomNotices();
        notices.roomShown = [] { return windowstandins::g_windows.room.shown; };
        notices.chatReceived = [](const char* text) { g_chat.emplace_back(text); };
        notices.readyReceived = [](int32_t slot, int32_t ready) { g_ready.emplace_back(slot, ready); };
        window_ = bxtest::CreateTestMainWindow("RoomLinkMain", &MainWindowProc);
        SetCampaignPresenter(&presenter_);
        ASSERT_TRUE(CreateGame());
        game_ = GetGame();
        engine_.SetName("BXMultiplayerEngine");
        engine_.EnableNetworkThread(0);
        engine_.SetPacketCallback(&OnMultiplayerPacket);
        game_->Init(window_, &engine_);
    }
    void TearDown() override
    {
        if (Role().empty()) return;
        manager_.RemoveAll(false);
        game_->Shutdown();
        engine_.Shutdown(TRUE);
        lobbyServer_.Shutdown(TRUE);
        DestroyGame();
        DestroyWindow(window_);
        SetCampaignPresenter(nullptr);
        GetGameRoomNotices() = saved_;
    }
    // Runs the processes and the controller's network pump until 'done' or the bound.
    template <class Done>
    bool PumpUntil(Done done, int seconds = 30)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (!done() && std::chrono::steady_clock::now() < deadline) {
            manager_.UpdateProcesses(16);
            game_->PumpNetwork();
            if (lobbyServer_.IsStarted()) lobbyServer_.ProcessPackets();
            MSG msg;
            while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return done();
    }
    // The join the lobby or the password prompt starts for the host's row.
    void Join(const std::string& password, uint32_t port)
    {
        SmartPtr<CProcess> join(new CJoinGameProcess(kHostAddress, port, password));
        manager_.Attach(join);
    }
    static bool Heard(const std::string& line) { return std::find(g_chat.begin(), g_chat.end(), line) != g_chat.end(); }
    static bool HeardReady(int32_t slot) { return std::count(g_ready.begin(), g_ready.end(), std::make_pair(slot, 1)) > 0; }
    static bool Exists(const char* name) { return fs::exists(LinkFile(name)); }
    static void Mark(const char* name) { std::ofstream(LinkFile(name)).close(); }

    CProcessManager manager_;
    HWND window_ = nullptr;
    PopupRecorder presenter_;
    classGame* game_ = nullptr;
    CMultiplayerEngine engine_;
    CMultiplayerEngine lobbyServer_;   // the host machine's lobby server (its LAN holder's engine)
    GameRoomNotices saved_;
};

// The host of a private game, as on a local network: its machine hosts the lobby server, its
// game engine is that server's database client and listens for the guest, admitting only the
// game's password.
TEST_F(RoomOnLink, Host)
{
    if (Role() != "host") GTEST_SKIP() << "the host's part";
    lobbyServer_.SetName("LANMultiplayerEngine");
    lobbyServer_.EnableNetworkThread(0);
    ASSERT_TRUE(lobbyServer_.StartAsDatabaseServer(10));
    game_->SetNetworkMode(3);
    game_->SetMultiplayer(1, 1);
    game_->SetGamePassword(kGamePassword);
    engine_.SetIncomingPassword(game_->GetGamePassword());   // the room guards a private game so
    ASSERT_TRUE(engine_.StartAsDatabaseClient(kHostAddress, 0));
    ASSERT_TRUE(PumpUntil([&] { return engine_.IsConnectedToServer(FALSE) != FALSE; }));
    // The port the host's row names.
    std::ofstream(LinkFile("host-port.tmp")) << engine_.GetPeer()->GetBoundAddress(0).GetPort() << "\n";
    fs::rename(LinkFile("host-port.tmp"), LinkFile("host-port"));

    // Only the admitted guest is ever connected (besides the lobby server).
    ASSERT_TRUE(PumpUntil([&] { return Exists("guest-joined"); }, 60));
    EXPECT_EQ(engine_.GetPeer()->NumberOfConnections(), 2u);
    EXPECT_TRUE(PumpUntil([] { return Heard("[Gus]: hello from the guest"); })) << g_chat.size() << " lines";
    const std::string line = "[Hal]: welcome";
    ASSERT_TRUE(engine_.SendLobbyChat(line.c_str(), static_cast<uint32_t>(line.size())));
    ASSERT_TRUE(PumpUntil([] { return Exists("guest-heard"); }, 60));

    // Ready marks: the guest's request comes to the host, whose confirmed marks reach both rooms.
    EXPECT_TRUE(PumpUntil([] { return HeardReady(1); })) << g_ready.size() << " marks";
    EXPECT_TRUE(game_->RequestReadyStatus(0, 1));
    EXPECT_TRUE(PumpUntil([] { return HeardReady(0); })) << g_ready.size() << " marks";
    ASSERT_TRUE(PumpUntil([] { return Exists("guest-ready"); }, 60));

    EXPECT_TRUE(game_->KickPlayer(1));
    EXPECT_TRUE(PumpUntil([] { return Exists("guest-kicked"); }, 60));
    EXPECT_TRUE(windowstandins::g_windows.boxes.empty()) << "the host is told nothing";
}

// The guest: a wrong password sends it back to the lobby with the refusal; the right one joins.
TEST_F(RoomOnLink, Guest)
{
    if (Role() != "guest") GTEST_SKIP() << "the guest's part";
    game_->SetNetworkMode(2);
    game_->SetMultiplayer(1, 0);
    ASSERT_TRUE(PumpUntil([] { return Exists("host-port"); }, 60));
    uint32_t port = 0;
    std::ifstream(LinkFile("host-port")) >> port;
    ASSERT_GT(port, 0u);

    Join("oak & ivy 7", port);
    ASSERT_TRUE(PumpUntil([&] { return manager_.GetProcessCount() == 0; }, 60)) << "the refused join ended";
    EXPECT_FALSE(engine_.IsConnectedToServer(FALSE));
    ASSERT_EQ(windowstandins::g_windows.boxes.size(), 1u);
    EXPECT_EQ(windowstandins::g_windows.boxes[0].caption, "NoPasswordCaption");
    EXPECT_EQ(windowstandins::g_windows.boxes[0].text, "WrongPassword");
    windowstandins::g_windows.boxes.clear();

    windowstandins::g_windows.room.shown = false;   // the room is not up before the join
    Join(kGamePassword, port);
    ASSERT_TRUE(PumpUntil([&] { return engine_.IsConnectedToServer(FALSE) != FALSE; }, 60));
    EXPECT_TRUE(windowstandins::g_windows.boxes.empty());
    // The join ends in the game room as guest (popup 6, network mode 2), opened once.
    ASSERT_TRUE(PumpUntil([&] { return manager_.GetProcessCount() == 0; }));
    EXPECT_EQ(std::count(presenter_.popups.begin(), presenter_.popups.end(), std::make_pair(6, 2)), 1);
    windowstandins::g_windows.room.shown = true;   // as the popup manager shows it
    Mark("guest-joined");
    const std::string line = "[Gus]: hello from the guest";
    ASSERT_TRUE(engine_.SendLobbyChat(line.c_str(), static_cast<uint32_t>(line.size())));
    EXPECT_TRUE(PumpUntil([] { return Heard("[Hal]: welcome"); })) << g_chat.size() << " lines";
    Mark("guest-heard");

    EXPECT_TRUE(game_->RequestReadyStatus(1, 1));
    EXPECT_TRUE(PumpUntil([] { return HeardReady(1) && HeardReady(0); })) << g_ready.size() << " marks";
    Mark("guest-ready");

    // The host's kick: the room closes with "Sorry" / "PlayerKicked" (no table loaded: the keys).
    ASSERT_TRUE(PumpUntil([] { return !windowstandins::g_windows.boxes.empty(); }, 60));
    EXPECT_EQ(windowstandins::g_windows.boxes[0].caption, "Sorry");
    EXPECT_EQ(windowstandins::g_windows.boxes[0].text, "PlayerKicked");
    EXPECT_FALSE(windowstandins::g_windows.room.shown);
    Mark("guest-kicked");
}

TEST(RoomLink, AGuestJoinsAPrivateRoomTalksAndIsKicked)
{
    if (!Role().empty()) GTEST_SKIP() << "the parent's part";
    const bxtest::NamespaceLink link("bxroom", kHostAddress, kGuestAddress);
    if (!link.ok()) GTEST_SKIP() << link.why();
    bxtest::TempDir dir;
    auto start = [&](int machine, const std::string& role, const std::string& part) {
        return link.Start(machine, {{"BX_ROOM_LINK_ROLE", role}, {"BX_ROOM_LINK_DIR", dir.str()}}, "RoomOnLink." + part);
    };
    const pid_t host = start(0, "host", "Host"), guest = start(1, "guest", "Guest");
    bxtest::NamespaceLink::Finish(host, "the host", std::chrono::seconds(150));
    bxtest::NamespaceLink::Finish(guest, "the guest", std::chrono::seconds(150));
}

// --- The campaign start on one machine -----------------------------------------------------------
// A local network's host keeps the lobby server its engine is a database client of (the engine's
// recorded server); its guest connected to it. The start's ready message goes to the guest, never
// to the lobby server, and only the guest's own ready message lets the host's requests run.

std::vector<int>& ReadyHeardBy(int who)
{
    static std::vector<int> heard[2];   // 0 the guest, 1 the lobby server: the packets' first ids
    return heard[who];
}
int FirstId(const MultiplayerPacket* packet)
{
    if (!packet || !packet->data || packet->length == 0) return -1;
    return packet->data[0] == RakNet::ID_TIMESTAMP && packet->length > 9 ? packet->data[9] : packet->data[0];
}
int GuestHears(const MultiplayerPacket* packet)
{
    ReadyHeardBy(0).push_back(FirstId(packet));
    return 1;
}
int LobbyServerHears(const MultiplayerPacket* packet)
{
    ReadyHeardBy(1).push_back(FirstId(packet));
    return 1;
}

TEST(RoomStart, TheStartsReadyMessageGoesToTheGuestNotToTheHostsLobbyServer)
{
    windowstandins::Reset();
    MultiplayerEngineSettings& settings = GetMultiplayerEngineSettings();
    const uint32_t savedDatabasePort = settings.databasePort;
    settings.databasePort = mp_test::FreeUdpPort();
    PopupRecorder presenter;
    SetCampaignPresenter(&presenter);
    ASSERT_TRUE(CreateGame());
    ASSERT_TRUE(InitializeWorld());
    classGame* game = GetGame();
    CMultiplayerEngine lobbyServer, engine, guest;
    for (CMultiplayerEngine* e : {&lobbyServer, &engine, &guest}) e->EnableNetworkThread(0);
    lobbyServer.SetPacketCallback(&LobbyServerHears);
    engine.SetPacketCallback(&OnMultiplayerPacket);
    guest.SetPacketCallback(&GuestHears);
    game->Init(nullptr, &engine);
    auto pumpUntil = [&](auto done, int seconds = 20) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (!done() && std::chrono::steady_clock::now() < deadline) {
            lobbyServer.ProcessPackets();
            game->PumpNetwork();
            if (guest.IsStarted()) guest.ProcessPackets();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return done();
    };
    ASSERT_TRUE(lobbyServer.StartAsDatabaseServer(10));
    ASSERT_TRUE(engine.StartAsDatabaseClient("127.0.0.1", 0));
    ASSERT_TRUE(pumpUntil([&] { return engine.IsConnectedToServer(FALSE) != FALSE; }));
    // The host's game, then its guest at the port the host's row names.
    game->SetNetworkMode(3);
    game->SetMultiplayer(1, 1);
    ASSERT_TRUE(guest.StartAsClient("127.0.0.1", engine.GetPeer()->GetBoundAddress(0).GetPort()));
    // Connected: this machine, the lobby server and the guest.
    ASSERT_TRUE(pumpUntil([&] { return guest.IsConnectedToServer(FALSE) && game->GetPlayersConnected() >= 3; }));
    EXPECT_EQ(engine.GetServerAddress().GetPort(), settings.databasePort) << "the lobby server stays the recorded server";

    game->BlockRequests();   // as the campaign's start does before it tells the other player
    ReadyHeardBy(0).clear();
    ReadyHeardBy(1).clear();
    ASSERT_TRUE(game->SendPlayerReady());
    auto heard = [](int who) { return std::count(ReadyHeardBy(who).begin(), ReadyHeardBy(who).end(), kPacketPlayerReady); };
    EXPECT_TRUE(pumpUntil([&] { return heard(0) > 0; })) << "the guest never heard the start";
    pumpUntil([] { return false; }, 1);   // anything else on the way
    EXPECT_EQ(heard(0), 1);
    EXPECT_EQ(heard(1), 0) << "the lobby server was told the start";

    // The lobby server's word does not start the host's requests; the guest's does.
    lobbyServer.SendSimpleMessage(kPacketPlayerReady, FALSE, FALSE, RakNet::HIGH_PRIORITY);
    pumpUntil([] { return false; }, 1);
    EXPECT_TRUE(game->AreRequestsBlocked());
    ASSERT_TRUE(guest.SendSimpleMessage(kPacketPlayerReady, TRUE, FALSE, RakNet::HIGH_PRIORITY));
    EXPECT_TRUE(pumpUntil([&] { return !game->AreRequestsBlocked(); }));

    game->Shutdown();
    guest.Shutdown(TRUE);
    engine.Shutdown(TRUE);
    lobbyServer.Shutdown(TRUE);
    DestroyGame();
    DeleteWorld();
    SetCampaignPresenter(nullptr);
    settings.databasePort = savedDatabasePort;
}

}  // namespace
