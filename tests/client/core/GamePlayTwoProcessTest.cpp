// Two processes play the service's side of a match on loopback: the host creates the game, a
// guest (a copy of this program) joins; match ready, the start, both sides' results and
// achievements, and both leave. The service's record of the game matches what each sent.
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "HttpPosterSupport.h"
#include "SessionFixture.h"
#include "client/core/AchievementRecord.h"
#include "client/core/CHttpPoster.h"
#include "client/core/ServiceEndpoints.h"

// Plays one match between two processes, with the host side owning the test service. The host test
// seeds two accounts, creates a game and starts this same program again as the guest, which gets
// port, game id, CA file and folder through an environment variable. That variable also decides
// the roles: the guest test skips without it, the host test with it. Each side polls the service
// to wait for the other, then both post results and achievements. The host quits after the guest
// has exited, then compares the service's record with what was sent.
extern char** environ;

using namespace clienttest;

namespace {

constexpr const char* kGuestVariable = "BX_GAME_PLAY_GUEST";   // "port game-id ca-file folder"

pid_t SpawnGuest(const std::string& value)
{
    const std::string variable = std::string(kGuestVariable) + "=" + value;
    std::vector<char*> env;
    for (char** e = environ; *e; ++e)
        env.push_back(*e);
    // The array holds pointers into variable, which must therefore live until posix_spawn returns;
    // the cast is needed because the call takes char* entries.
    env.push_back(const_cast<char*>(variable.c_str()));
    env.push_back(nullptr);
    std::string self = "/proc/self/exe";
    std::string filter = "--gtest_filter=GamePlayTwoProcesses.Guest";
    char* argv[] = {self.data(), filter.data(), nullptr};
    pid_t child = 0;
    // posix_spawn returns an error number rather than -1, so a nonzero value means there is no
    // child to wait for.
    if (posix_spawn(&child, self.c_str(), nullptr, nullptr, argv, env.data()) != 0)
        return -1;
    return child;
}

// Refreshes the game until the condition holds (the other process moves at its own pace).
template <class Condition>
bool WaitForGame(QPL_CLIENT& client, int32_t gameID, Condition condition)
{
    // 400 tries with 50 ms between them give the other process about 20 seconds, plus the time of
    // the requests.
    for (int i = 0; i < 400; ++i) {
        // A failed request counts as not yet and is tried again; the condition sees the game only
        // after a successful refresh.
        if (client.GetGameInfo(static_cast<uint32_t>(gameID), client.CurrentGame()) == 0 && condition(client.CurrentGame()))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

void SetTeams(QPL_CLIENT& client, int32_t ownTeam, int32_t winningTeam)
{
    std::lock_guard<std::recursive_mutex> hold(client.PlayersLock());
    CQPL_GameData& game = client.CurrentGame();
    game.WinningTeamID = winningTeam;
    for (uint32_t i = 0; i < game.GetPlayerCount(); ++i) {
        CQPL_PlayerData& p = game.GetPlayerDataByIndex(i);
        // 3 - ownTeam turns team 1 into 2 and 2 into 1, so ownTeam must be 1 or 2.
        p.TeamID = p.PlayerID == client.GetPlayerID() ? ownTeam : 3 - ownTeam;
        p.VictoryStatusID = 0;
    }
}

AchievementRecord Earned(int32_t id, const char16_t* data)
{
    AchievementRecord a(id);
    a.AchievementName = u"Swing state";
    a.AchievementData = data;
    a.AchievementEarned = 1;
    return a;
}

} // namespace

TEST(GamePlayTwoProcesses, Guest)
{
    const char* given = std::getenv(kGuestVariable);
    if (!given)
        GTEST_SKIP() << "runs only as the guest of HostAndGuestPlayAMatch";
    int port = 0, gameID = 0;
    char ca[4096] = {}, folder[4096] = {};
    // %s stops at a blank, so neither path may hold one; the width 4095 leaves room for the
    // terminating null.
    ASSERT_EQ(std::sscanf(given, "%d %d %4095s %4095s", &port, &gameID, ca, folder), 4);
    httptest::WithoutProxies();
    ServiceSettings settings = DefaultServiceSettings();
    settings.host = "127.0.0.1";
    settings.port = port;
    settings.caFile = ca;
    // Settings made in the host process don't reach this one, so the guest sets its own.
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
    client.SetConnectionGUID(u"0C5A7E21-3B44-4F1D-9E0A-7A1B2C3D4E5F");
    client.SetLogin(u"guest", u"pw");
    ASSERT_EQ(client.Login(), 0);
    ASSERT_EQ(client.JoinGame(static_cast<uint32_t>(gameID), u"", 2, 0, 0), 0);
    EXPECT_EQ(client.OnMatchReady(), 0);   // a guest tells the service nothing
    // The guest can run ahead of the host here, so it waits until the service reports state 3
    // before it starts and posts.
    ASSERT_TRUE(WaitForGame(client, gameID, [](const CQPL_GameData& g) { return g.GameStateID == 3; }));
    EXPECT_EQ(client.StartGame(), 0);
    // The guest plays for team 2 while team 1 wins, so its row should end with status 1 and the
    // host's with 3.
    SetTeams(client, 2, 1);
    ASSERT_EQ(client.PostGameResults(1), 0);
    ASSERT_EQ(client.PostPlayerAchievements({Earned(12, u"guest & <co>")}), 0);
    EXPECT_EQ(client.QuitGame(), 0);
}

TEST(GamePlayTwoProcesses, HostAndGuestPlayAMatch)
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
    const int32_t hostID = service.seedAccount("host", "pw", hostPlayers)["players"][0].asInt();
    const int32_t guestID = service.seedAccount("guest", "pw", guestPlayers)["players"][0].asInt();

    std::unique_ptr<QPL_CLIENT> host = MakeClient(service, hostDir);
    host->SetConnectionGUID(u"6F9619FF-8B86-D011-B42D-00C04FC964FF");
    host->SetLogin(u"host", u"pw");
    ASSERT_EQ(host->Login(), 0);
    CQPL_GameData game;
    game.GameName = u"Election night";
    game.HostPlayerID = hostID;
    game.HostPlayerName = u"Harriet";
    game.MaxPlayers = 2;
    ASSERT_EQ(host->CreateGame(game), 0);
    // CreateGame has written the new game's id into the record passed to it.
    const int32_t gameID = game.GameID;
    ASSERT_NE(gameID, 0);

    const pid_t child = SpawnGuest(std::to_string(service.port()) + " " + std::to_string(gameID) + " " +
                                   service.caFile().string() + " " + guestDir.str());
    ASSERT_GT(child, 0);
    // Checked with EXPECT, not ASSERT: if the guest never joins, the test must still reach
    // waitpid, or the child would be left behind.
    const bool joined = WaitForGame(*host, gameID, [](const CQPL_GameData& g) { return g.GetPlayerCount() == 2; });
    EXPECT_TRUE(joined);
    if (joined) {
        EXPECT_EQ(host->OnMatchReady(), 0);
        EXPECT_EQ(host->StartGame(), 0);
        SetTeams(*host, 1, 1);
        EXPECT_EQ(host->PostGameResults(1), 0);
        EXPECT_EQ(host->PostPlayerAchievements({Earned(11, u"host")}), 0);
    }
    int status = 0;
    // Waiting here puts the guest's quit before the host's. A guest ended by a signal fails
    // WIFEXITED; a failed check in it gives a nonzero exit code.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(host->QuitGame(), 0);

    const Json::Value state = service.control("state");
    Json::Value held;
    for (const Json::Value& each : state["games"])
        if (each["GameID"].asInt() == gameID)
            held = each;
    ASSERT_FALSE(held.isNull());
    // Both players have left, yet the game stays in the service's record in state 3, with their
    // ids under QuitPlayerIDs.
    EXPECT_EQ(held["GameStateID"].asInt(), 3);
    EXPECT_EQ(held["PlayerIDs"].size(), 0u);
    EXPECT_EQ(held["QuitPlayerIDs"].size(), 2u);
    EXPECT_GE(held["Updates"].asInt(), 1);
    // Each side's results as it sent them: team 1 won, the host's VictoryStatusID 3, the guest's 1.
    for (const auto& [sender, won] : {std::pair{hostID, true}, std::pair{guestID, false}}) {
        // Results are kept per sender, under the player id as text, so each side's copy is checked
        // by itself and both must give a player the same status.
        const Json::Value& results = held["Results"][std::to_string(sender)];
        ASSERT_TRUE(results["Completed"].asBool()) << sender;
        for (const Json::Value& p : results["Players"]) {
            const bool hostRow = p["PlayerID"].asString() == std::to_string(hostID);
            EXPECT_EQ(p["VictoryStatusID"].asString(), hostRow ? "3" : "1") << sender << " " << won;
        }
    }
    EXPECT_EQ(state["player_achievements"][std::to_string(hostID)][0]["AchievementID"].asString(), "11");
    EXPECT_EQ(state["player_achievements"][std::to_string(guestID)][0]["AchievementData"].asString(), "guest & <co>");
    EXPECT_EQ(state["player_achievements"][std::to_string(guestID)][0]["GameID"].asInt(), gameID);
}
