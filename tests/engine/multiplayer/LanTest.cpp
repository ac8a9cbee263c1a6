// The LAN lobby between two processes: A hosts the LAN engine and its game engine joins it as a
// database client with a row for its game; B queries and sees the row, chats (the line reaches
// each side once), connects to A's game engine at the address in the row and the match starts;
// when A's game engine leaves, its row goes.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "engine/multiplayer/CJoinGameDataHelper.h"
#include "engine/multiplayer/LANMultiplayerEngineHolder.h"
#include "tests/engine/multiplayer/EngineTestSupport.h"

extern char** environ;

namespace {

constexpr const char* kPortVariable = "BX_LAN_TEST_DATABASE_PORT";
constexpr int kBoundMs = 20000;

struct Chats {
    int lines = 0;
    bool matchStarted = false;
    bool connected = false;
};
Chats g_chats;

int Count(const MultiplayerPacket* packet)
{
    const uint8_t id = GetMessageIdentifier(packet->data, packet->length, nullptr);
    if (id == MP_MSG_LOBBY_CHAT_MSG) ++g_chats.lines;
    if (id == MP_MSG_JOINED_GAME_REQUEST_DATA) g_chats.matchStarted = true;
    if (id == RakNet::ID_NEW_INCOMING_CONNECTION || id == RakNet::ID_CONNECTION_REQUEST_ACCEPTED) g_chats.connected = true;
    return 1;
}

// B's game engine: whether A's game ever accepted it. A leaves as soon as B's join request is in,
// so by the time B looks, the connection may be accepted and closed again in one round of packets.
bool g_guestGameAccepted = false;
int CountGuestGame(const MultiplayerPacket* packet)
{
    if (GetMessageIdentifier(packet->data, packet->length, nullptr) == RakNet::ID_CONNECTION_REQUEST_ACCEPTED)
        g_guestGameAccepted = true;
    return Count(packet);
}

size_t Rows(CMultiplayerEngine& engine, std::string* address = nullptr, std::string* name = nullptr)
{
    engine.LockGameList();
    const size_t n = engine.GetGameList().size();
    if (n && address) *address = engine.GetGameList()[0]->GetAddressText();
    if (n && name) *name = engine.GetGameList()[0]->GetStringByName("GameName");
    engine.UnlockGameList();
    return n;
}

TEST(LanLobby, GuestProcess)
{
    const char* portText = std::getenv(kPortVariable);
    if (!portText) GTEST_SKIP() << "runs as B of LanLobby.TwoProcessesMeetChatAndStart";
    GetMultiplayerEngineSettings().databasePort = static_cast<uint32_t>(std::atoi(portText));
    CMultiplayerEngine lobby;
    lobby.SetPacketCallback(&Count);
    lobby.SetRowFactory(&CreateJoinGameDataHelper);
    lobby.EnableNetworkThread(0);
    ASSERT_TRUE(lobby.StartAsDatabaseClient("127.0.0.1", 0));
    ASSERT_TRUE(mp_test::WaitFor([&] { return lobby.IsConnectedToServer(FALSE) != FALSE; }, [&] { lobby.ProcessPackets(); },
                                 kBoundMs));
    std::string address, name;
    ASSERT_TRUE(mp_test::WaitFor([&] {
        lobby.QueryDatabaseTable(GetGameDataTableName(), "", 0, nullptr, nullptr);
        lobby.ProcessPackets();
        return Rows(lobby, &address, &name) == 1;
    }, {}, kBoundMs));
    EXPECT_EQ(name, "A's game");
    EXPECT_EQ(lobby.GetOwnRowId(), -1);   // B wrote no row

    ASSERT_TRUE(lobby.SendLobbyChat("hi from B", 9));
    ASSERT_TRUE(mp_test::WaitFor([&] { return g_chats.lines > 0; }, [&] { lobby.ProcessPackets(); }, kBoundMs));

    // The port A's game engine is reached at is the one in its row: what the lobby server saw.
    CMultiplayerEngine game;
    game.SetPacketCallback(&CountGuestGame);
    RakNet::SystemAddress host;
    ASSERT_TRUE(ParseSystemAddress(host, address.c_str(), 0));
    ASSERT_TRUE(game.StartAsClient(address.c_str(), 0));
    ASSERT_TRUE(mp_test::WaitFor([&] { return g_guestGameAccepted || game.IsConnectedToServer(FALSE) != FALSE; },
                                 [&] { game.ProcessPackets(); lobby.ProcessPackets(); }, kBoundMs));
    // A's game engine leaves once the match started; its row goes with it.
    ASSERT_TRUE(mp_test::WaitFor([&] {
        game.ProcessPackets();
        lobby.QueryDatabaseTable(GetGameDataTableName(), "", 0, nullptr, nullptr);
        lobby.ProcessPackets();
        return Rows(lobby) == 0;
    }, {}, kBoundMs));
    EXPECT_EQ(g_chats.lines, 1);
}

TEST(LanLobby, TwoProcessesMeetChatAndStart)
{
    GetMultiplayerEngineSettings().databasePort = mp_test::FreeUdpPort();
    LANMultiplayerEngineHolder holder;
    CMultiplayerEngine* lan = holder.GetEngine();
    ASSERT_TRUE(lan && lan->IsStarted());

    // A's game engine joins its own LAN engine as a database client, as the lobby does.
    CMultiplayerEngine game;
    game.SetPacketCallback(&Count);
    game.SetRowFactory(&CreateJoinGameDataHelper);
    ASSERT_TRUE(game.StartAsDatabaseClient("127.0.0.1", 0));
    auto pump = [&] { lan->ProcessPackets(); game.ProcessPackets(); };
    ASSERT_TRUE(mp_test::WaitFor([&] { return game.IsConnectedToServer(FALSE) != FALSE; }, pump, kBoundMs));
    CJoinGameDataHelper row;
    row.SetStringByName("GameName", "A's game");
    game.UpdateDatabaseRecord(GetGameDataTableName(), "", &row);
    ASSERT_TRUE(mp_test::WaitFor([&] {
        game.QueryDatabaseTable(GetGameDataTableName(), "", 0, nullptr, nullptr);
        pump();
        return game.GetOwnRowId() != -1;
    }, {}, kBoundMs));

    const std::string variable = std::string(kPortVariable) + "=" + std::to_string(GetMultiplayerEngineSettings().databasePort);
    std::vector<char*> env;
    for (char** e = environ; *e; ++e) env.push_back(*e);
    env.push_back(const_cast<char*>(variable.c_str()));
    env.push_back(nullptr);
    std::string self = "/proc/self/exe", filter = "--gtest_filter=LanLobby.GuestProcess";
    char* argv[] = {self.data(), filter.data(), nullptr};
    pid_t child = 0;
    ASSERT_EQ(posix_spawn(&child, self.c_str(), nullptr, nullptr, argv, env.data()), 0);

    ASSERT_TRUE(mp_test::WaitFor([&] { return g_chats.lines > 0 && g_chats.matchStarted; }, pump, kBoundMs));
    game.Shutdown(TRUE);
    // The LAN engine keeps serving B until it has seen the row go.
    int status = 0;
    const bool ended = mp_test::WaitFor([&] { return waitpid(child, &status, WNOHANG) == child; },
                                        [&] { lan->ProcessPackets(); }, kBoundMs);
    if (!ended) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
    }
    EXPECT_TRUE(ended && WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(g_chats.lines, 1);
}

} // namespace
