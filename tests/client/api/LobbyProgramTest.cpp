// Runs the C program that goes through the lobby with libnorvask.so against the HTTPS test
// service (the library's settings come from the environment it is loaded in).
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "support/TempDir.h"
#include "support/WebService.h"

namespace {

// Runs a separate C program against a local HTTPS service and judges it by its exit status and by
// the requests the service logged. The service is first seeded with two accounts and a game hosted
// by the second. Then the test forks; the child puts the service's address into its environment
// and replaces itself with the program. The log is read after waitpid, when the program has ended.
TEST(LobbyProgram, ListsCreatesJoinsAndLeavesThroughTheExports)
{
    for (const char* name : {"https_proxy", "HTTPS_PROXY", "http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY"})
        unsetenv(name);
    bxtest::WebService service;
    ASSERT_TRUE(service.running()) << service.why();
    bxtest::TempDir dir;
    Json::Value player;
    player["PlayerName"] = "Harriet";
    player["DefaultPlayer"] = true;
    Json::Value players(Json::arrayValue);
    players.append(player);
    service.seedAccount("hattie", "s3cret", players);
    Json::Value host = players;
    host[0]["PlayerName"] = "Osgood";
    const int hostID = service.seedAccount("osgood", "pw", host)["players"][0].asInt();
    Json::Value seed, game;
    game["GameName"] = "Seeded";
    game["HostPlayerID"] = hostID;
    game["PlayerIDs"].append(hostID);
    game["GameStateID"] = 1;
    game["MaxPlayers"] = 4;
    game["GameVersion"] = "1.2.3";
    seed["games"].append(game);
    // The service assigns the id, so it is read from the answer and handed to the program as text.
    const std::string gameID = std::to_string(service.control("seed", seed)["games"][0].asInt());

    // Kept as named strings so that the c_str() pointers used in the child stay valid up to execl.
    const std::string port = std::to_string(service.port());
    const std::string ca = service.caFile().string();
    const std::string data = dir.str() + "/data";
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Set after the fork, so the test process keeps its own environment.
        setenv("NORVASK_SERVICE_HOST", "127.0.0.1", 1);
        setenv("NORVASK_SERVICE_PORT", port.c_str(), 1);
        setenv("NORVASK_CA_FILE", ca.c_str(), 1);
        // The path is given twice, as the file to run and as argv[0]; the library thus becomes
        // argv[1] and the data folder argv[2].
        execl(NORVASK_LOBBY_PROGRAM, NORVASK_LOBBY_PROGRAM, NORVASK_LIBRARY, data.c_str(), "hattie", "s3cret",
              gameID.c_str(), static_cast<char*>(nullptr));
        // Reached only if execl fails. _exit skips the exit handlers copied from the test process,
        // and 127 is the shells' status for a command that was not found.
        _exit(127);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // WEXITSTATUS has a meaning only after a normal exit; a child ended by a signal stops the test
    // here.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    std::string operations;
    for (const Json::Value& entry : service.requestLog())
        operations += entry["operation"].asString() + " ";
    // Status 0 says that the calls answered as expected; the log shows that they also reached the
    // service.
    for (const char* op : {"GetAvailableGames", "GetGameInfo", "CreateGame", "UpdateGame", "StartGame",
                           "PostIncompleteGame", "QuitGame", "JoinGame"})
        EXPECT_NE(operations.find(op), std::string::npos) << op << " in " << operations;
    const Json::Value problems = service.takeProblems();
    EXPECT_EQ(problems["violations"].size(), 0u) << problems.toStyledString();
}

} // namespace
