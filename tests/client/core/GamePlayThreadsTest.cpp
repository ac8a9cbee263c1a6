// A game in play while the connectivity side changes the same game: UpdateGame, ReplaceHost's
// request and the results are built while another thread marks players connected and adds and
// removes a computer player (run under TSan).
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "GameConnectivityStandIn.h"
#include "MatchConnectivityStandIn.h"
#include "SessionFixture.h"

using namespace clienttest;

namespace {

class GamePlayThreads : public SessionFixture {};

TEST_F(GamePlayThreads, RequestsAreBuiltWhileTheConnectivitySideChangesTheGame)
{
    LogIn();
    const int32_t host = client->GetPlayerID();
    CQPL_GameData game;
    game.GameName = u"Crowded hall";
    game.HostPlayerID = host;
    game.MaxPlayers = 8;
    ASSERT_EQ(client->CreateGame(game), 0);

    std::atomic<bool> stop{false};
    std::thread connectivity([&] {
        int round = 0;
        while (!stop.load()) {
            client->SetPlayerIsConnected(host, round % 2);
            CQPL_PlayerData computer(900 + round % 3);
            computer.PlayerName = u"Computer";
            computer.AIPlayer = 1;
            client->UpsertAIPlayer(computer, round % 2);
            ++round;
        }
    });
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(client->UpdateGame(), 0);
        EXPECT_EQ(client->PostGameResults(i % 2), 0);
    }
    stop = true;
    connectivity.join();
    service.takeProblems();   // computer players the service never listed
}

} // namespace
