// The overlay's connection list for 8 players with 7 connection entries each, with an unchanged
// player list (no requests): the library's handler through the exported structures against the
// recording module, beside the same row texts built straight from the client's records.
#include <benchmark/benchmark.h>

#include <memory>

#include "client/core/PlayerConnectionData.h"
#include "client/core/QPL_CLIENT.h"
#include "client/api/ConnectionListRows.h"
#include "client/multiplayer/GameConnectivity.h"
#include "client/multiplayer/OverlayModule.h"
#include "client/multiplayer/OverlayStatusWindows.h"
#include "client/multiplayer/OverlayTexts.h"
#include "client/multiplayer/PlayerInfoRequests.h"

namespace {

// Compares two ways of producing the connection list's rows: the library's default callback, and a
// plain loop that builds the same texts from the client's records. Both read one game, built by
// TheGame on first use and kept until the program exits. Its constructor fills the client with
// players and links, then sets the fingerprint of that player list before creating the windows.
// The game is installed as the global client, which is how the callback, called without arguments,
// can reach it.
constexpr int kPlayers = 8;

struct Game {
    Game()
    {
        BindOverlayFunctions();
        client = std::make_unique<QPL_CLIENT>();
        SetQPLClient(client.get());
        std::u16string signature;
        for (int i = 1; i <= kPlayers; ++i) {
            CQPL_PlayerData p;
            p.PlayerID = 100 + i;
            // The name ends in a single character, '0' + i, so this works for at most nine
            // players.
            p.PlayerName = u"Player " + std::u16string(1, static_cast<char16_t>(u'0' + i));
            p.TotalWins = i;
            p.TotalLosses = kPlayers - i;
            client->CurrentGame().AddOrUpdatePlayer(p);
            const std::string id = std::to_string(p.PlayerID);
            // Joins the IDs in player order, giving "101102" and so on up to "108". The hash of
            // this text becomes the fingerprint below, which must match the list for the handler
            // to take it as unchanged.
            signature.append(id.begin(), id.end());
        }
        for (int i = 1; i <= kPlayers; ++i) {
            std::vector<PlayerConnectionData> links;
            for (int j = 1; j <= kPlayers; ++j) {
                if (j == i)
                    continue;
                PlayerConnectionData c;
                c.PlayerID = 100 + j;
                // Spreads the states over the links: players 1 to 8 get 1, 2, 3, 4, 0, 1, 2, 3.
                c.IsConnected = static_cast<uint32_t>(j % 5);
                c.IsPending = j == 1 ? 1 : 0;
                c.NATFailed = j == 2 ? 1 : 0;
                links.push_back(c);
            }
            client->SetPlayerConnectionData(100 + i, links);
        }
        client->SetPlayerListFingerprint(WStringHash(signature));
        CreateOverlayStatusWindows();
    }
    // The windows and requests are stopped and the global pointer is cleared while the client
    // still exists, as the member is destroyed only after this body.
    ~Game()
    {
        StopPlayerInfoRequests();
        DestroyOverlayWindows();
        SetQPLClient(nullptr);
    }
    std::unique_ptr<QPL_CLIENT> client;
};

Game& TheGame()
{
    static Game game;
    return game;
}

void BM_DefaultHandlerThroughExports(benchmark::State& state)
{
    // Called for its effect: the game must exist before the timed loop, or the first iteration
    // would pay for building it.
    TheGame();
    for (auto _ : state)
        QPLDefaultPlayerDataUpdatedCallback();
    state.SetItemsProcessed(state.iterations() * kPlayers);
}
BENCHMARK(BM_DefaultHandlerThroughExports);

// The same titles and bodies from the records, under the players lock, without structures.
void BM_RowTextsFromRecords(benchmark::State& state)
{
    QPL_CLIENT& client = *TheGame().client;
    // The order matches the group numbers 0 to 3 chosen below.
    const std::u16string headers[4] = {u"Attempting to connect to: ", u"Connected to: ", u"Failed to connect to: ",
                                       u"Waiting to connect to: "};
    for (auto _ : state) {
        std::vector<std::u16string> titles, bodies;
        std::lock_guard<std::recursive_mutex> hold(client.PlayersLock());
        CQPL_GameData& game = client.CurrentGame();
        for (uint32_t i = 0; i < game.GetPlayerCount(); ++i) {
            const CQPL_PlayerData& p = game.GetPlayerDataByIndex(i);
            std::u16string names[4];
            for (const PlayerConnectionData& c : p.GetConnections()) {
                // The first test that holds wins, so pending comes before connected and connected
                // before failed. In player 1's row, player 2 counts as connected despite
                // NATFailed, players 3 and 8 get " (NAT)", player 4 gets " (Proxied)" and player
                // 5, with no flag set, is waiting.
                const int g = c.IsPending ? 0 : c.IsConnected ? 1 : c.NATFailed ? 2 : 3;
                if (!names[g].empty())
                    names[g] += u", ";
                names[g] += game.GetPlayerDataByID(c.PlayerID, 0).PlayerName;
                if (g == 1 && c.IsConnected == 4)
                    names[g] += u" (Proxied)";
                else if (g == 1 && c.IsConnected == 3)
                    names[g] += u" (NAT)";
            }
            std::u16string body;
            for (int g = 0; g < 4; ++g)
                if (!names[g].empty())
                    body += headers[g] + names[g] + u"\n";
            bodies.push_back(body + u"\n");
            titles.push_back(ConnectionRowTitle(p.PlayerName, p.TotalWins, p.TotalLosses, u"Games", u"Won"));
        }
        benchmark::DoNotOptimize(titles);
        benchmark::DoNotOptimize(bodies);
    }
    state.SetItemsProcessed(state.iterations() * kPlayers);
}
BENCHMARK(BM_RowTextsFromRecords);

} // namespace
