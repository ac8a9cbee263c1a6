// The players lock: a connectivity thread marks players connected, stores their addresses and
// connection data while the application logs in, lists games, creates games and reads its players.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "GameConnectivityStandIn.h"
#include "SessionFixture.h"

using namespace clienttest;

namespace {

using LobbyThreads = SessionFixture;

TEST_F(LobbyThreads, ConnectivityUpdatesRaceNoGameOperation)
{
    GameConnectivity().Reset();
    LogIn();
    const int32_t me = client->GetPlayerID();
    std::atomic<bool> stop{false};
    std::atomic<int> passes{0};
    std::thread connectivity([&] {
        PlayerConnectionData entry;
        entry.PlayerID = 900;
        entry.SetAddress(u"203.0.113.9", 6209);
        entry.SetSystemGUID(u"g");
        while (!stop.load()) {
            CQPL_PlayerData peer(900);
            peer.PlayerName = u"Peer";
            peer.IP = u"203.0.113.9";
            client->UpdateGamePlayerConnection(peer);
            client->SetPlayerIsConnected(900, passes % 2);
            client->SetPlayerIsConnected(me, 1);
            client->SetPlayerAddress(me, u"198.51.100.1", 6100 + passes % 7);
            client->SetPlayerConnectionData(me, {entry});
            client->AnnouncePeerConnections(901, u"203.0.113.10", 6210);
            client->RemoveDisconnectedPlayers();
            ++passes;
            std::this_thread::yield();
        }
    });
    for (int i = 0; i < 4; ++i) {
        CQPL_GameData game;
        game.GameName = u"Raced";
        game.HostPlayerID = me;
        game.MaxPlayers = 4;
        EXPECT_EQ(client->CreateGame(game), 0);
        EXPECT_EQ(client->GetAvailableGames(0), 0);
        EXPECT_FALSE(client->CopyGameList().empty());
        std::u16string xml;
        client->GetPlayerDataAsXML(0, xml);
        client->GetGameDataAsXML(0, xml);
        EXPECT_EQ(client->GetCharacterCount(), 1u);
        // A login refills the characters while the connectivity thread writes into them.
        EXPECT_EQ(client->Login(), 0);
        EXPECT_EQ(client->CopyCharacters().size(), 1u);
    }
    stop = true;
    connectivity.join();
    EXPECT_GT(passes.load(), 0);
}

} // namespace
