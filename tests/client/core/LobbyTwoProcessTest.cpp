// Two processes on loopback: a host creates a game on the HTTPS test service, a guest (a copy of
// this program) lists and joins it, and both current games list both players as the service
// holds them.
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "GameConnectivityStandIn.h"
#include "HttpPosterSupport.h"
#include "SessionFixture.h"
#include "client/core/CHttpPoster.h"
#include "client/core/ServiceEndpoints.h"

// POSIX leaves this declaration to the program. SpawnGuest copies the list so that the child keeps
// the parent's whole environment and gains one entry.
extern char** environ;

using namespace clienttest;

namespace {

// The variable also decides the role: Guest skips when it is absent, and the host test skips when
// it is present. Guest splits the value at white space, so neither path may contain a blank.
constexpr const char* kGuestVariable = "BX_LOBBY_GUEST";   // "port game-id ca-file folder"

// A set makes the comparison independent of the order in which players are listed. It also hides a
// player listed twice.
std::set<int32_t> PlayerIDs(const CQPL_GameData& game)
{
    std::set<int32_t> ids;
    for (uint32_t i = 0; i < game.GetPlayerCount(); ++i)
        ids.insert(game.GetPlayerDataByIndex(i).PlayerID);
    return ids;
}

// Starts this same program as the guest and returns its process id without waiting, or -1 when the
// start fails. The caller has to collect the child with waitpid.
pid_t SpawnGuest(const std::string& value)
{
    const std::string variable = std::string(kGuestVariable) + "=" + value;
    // The vector only borrows pointers, from environ and from variable, so both must stay
    // unchanged until posix_spawn has returned.
    std::vector<char*> env;
    for (char** e = environ; *e; ++e)
        env.push_back(*e);
    env.push_back(const_cast<char*>(variable.c_str()));
    // The list carries no count; the null pointer marks its end, as in argv below.
    env.push_back(nullptr);
    // Linux resolves this link to the running executable, so no path to the test program has to be
    // known.
    std::string self = "/proc/self/exe";
    // Without the filter the child would run every test in the program instead of the guest's part
    // alone.
    std::string filter = "--gtest_filter=LobbyTwoProcesses.Guest";
    char* argv[] = {self.data(), filter.data(), nullptr};
    pid_t child = 0;
    // posix_spawn returns an error number instead of setting errno, so any nonzero result means
    // that it failed.
    if (posix_spawn(&child, self.c_str(), nullptr, nullptr, argv, env.data()) != 0)
        return -1;
    return child;
}

} // namespace

// The spawned side: logs in as the guest, finds the game in the list and joins it.
TEST(LobbyTwoProcesses, Guest)
{
    const char* given = std::getenv(kGuestVariable);
    if (!given)
        GTEST_SKIP() << "runs only as the guest of HostCreatesGuestListsAndJoins";
    int port = 0, gameID = 0;
    char ca[4096] = {}, folder[4096] = {};
    // The width 4095 leaves room for the closing zero in each 4096 byte buffer. A result of 4
    // means that every field was read; a value such as "6209 12 /tmp/ca.pem" would give 3 and stop
    // here.
    ASSERT_EQ(std::sscanf(given, "%d %d %4095s %4095s", &port, &gameID, ca, folder), 4);
    httptest::WithoutProxies();
    // A spawned program starts with fresh memory, so the settings made by the host have to be made
    // again here, before the client logs in.
    ServiceSettings settings = DefaultServiceSettings();
    settings.host = "127.0.0.1";
    settings.port = port;
    settings.caFile = ca;
    SetServiceSettings(settings);
    CHttpPoster::SetCaFile(ca);
    QPL_CLIENT client;
    ClientAppData& a = client.AppData();
    a.ApplicationName = u"BXTEST0001";
    a.ServiceURL = Wide("https://127.0.0.1:" + std::to_string(port) + "/production/2011-11-09/service.ashx");
    a.ClientName = u"Ballotrix";
    a.Version = u"1.2.3";
    a.InstalledVersion = u"1.2.0";
    a.TitleID = 77;
    a.DataFolder = Wide(folder);
    client.SetLogin(u"guest", u"pw");
    ASSERT_EQ(client.Login(), 0);
    ASSERT_EQ(client.GetAvailableGames(1), 0);
    bool listed = false;
    // The or keeps an earlier match when later games in the list have other ids.
    for (const CQPL_GameData& g : client.CopyGameList())
        listed = listed || g.GameID == gameID;
    ASSERT_TRUE(listed);
    ASSERT_EQ(client.JoinGame(static_cast<uint32_t>(gameID), u"", 2, 0, 0), 0);
    EXPECT_EQ(client.CurrentGame().GameID, gameID);
    // The host has been in the game since it was created, so the guest is the second player.
    EXPECT_EQ(client.CurrentGame().GetPlayerCount(), 2u);
    EXPECT_TRUE(client.FindGamePlayer(client.GetPlayerID()).HasIdentity());
}

TEST(LobbyTwoProcesses, HostCreatesGuestListsAndJoins)
{
    if (std::getenv(kGuestVariable))
        GTEST_SKIP();
    httptest::WithoutProxies();
    bxtest::WebService service;
    ASSERT_TRUE(service.running()) << service.why();
    bxtest::TempDir hostDir, guestDir;
    ServiceSettings settings = DefaultServiceSettings();
    settings.host = "127.0.0.1";
    settings.port = service.port();
    settings.caFile = service.caFile().string();
    SetServiceSettings(settings);
    Json::Value hostPlayers(Json::arrayValue), guestPlayers(Json::arrayValue);
    Json::Value h, g;
    h["PlayerName"] = "Harriet";
    h["DefaultPlayer"] = true;
    g["PlayerName"] = "Osgood";
    g["DefaultPlayer"] = true;
    hostPlayers.append(h);
    guestPlayers.append(g);
    // Each account is seeded with a single player, so index 0 is the id that the game should list
    // later.
    const int32_t hostID = service.seedAccount("host", "pw", hostPlayers)["players"][0].asInt();
    const int32_t guestID = service.seedAccount("guest", "pw", guestPlayers)["players"][0].asInt();

    std::unique_ptr<QPL_CLIENT> host = MakeClient(service, hostDir);
    host->SetLogin(u"host", u"pw");
    ASSERT_EQ(host->Login(), 0);
    CQPL_GameData game;
    game.GameName = u"Two processes";
    game.HostPlayerID = hostID;
    game.HostPlayerName = u"Harriet";
    game.MaxPlayers = 2;
    ASSERT_EQ(host->CreateGame(game), 0);
    // CreateGame writes the new id into the game passed to it, and the guest needs that id to find
    // the game.
    ASSERT_NE(game.GameID, 0);

    const pid_t child = SpawnGuest(std::to_string(service.port()) + " " + std::to_string(game.GameID) + " " +
                                   service.caFile().string() + " " + guestDir.str());
    // This must come before waitpid: a failed start gives -1, which waitpid would take as a
    // request to wait for any child.
    ASSERT_GT(child, 0);
    int status = 0;
    // Blocks until the guest has ended, so the refresh below sees the game after the join and not
    // during it.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // The exit code means something only if the child exited by itself; after a signal WEXITSTATUS
    // would be meaningless.
    ASSERT_TRUE(WIFEXITED(status));
    // Failed assertions in the guest reach this process only through the exit code. A skipped
    // guest would also give 0, so the player lists below are what prove the join.
    EXPECT_EQ(WEXITSTATUS(status), 0);

    // The host refreshes its game: both players, as the service holds them.
    ASSERT_EQ(host->GetGameInfo(static_cast<uint32_t>(game.GameID), host->CurrentGame()), 0);
    EXPECT_EQ(PlayerIDs(host->CurrentGame()), (std::set<int32_t>{hostID, guestID}));
    // Asks the service directly, so the expected players are confirmed without relying on the
    // client's own parsing.
    const Json::Value state = service.control("state");
    std::set<int32_t> held;
    for (const Json::Value& g2 : state["games"])
        if (g2["GameID"].asInt() == game.GameID)
            for (const Json::Value& id : g2["PlayerIDs"])
                held.insert(id.asInt());
    EXPECT_EQ(held, (std::set<int32_t>{hostID, guestID}));
}
