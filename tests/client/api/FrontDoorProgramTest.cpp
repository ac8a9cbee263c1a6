// Runs the C program that goes through a whole session with libnorvask.so against the HTTPS
// test service (the program names the service in its environment after loading the library).
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include "support/TempDir.h"
#include "support/WebService.h"

namespace {

TEST(FrontDoorProgram, LoadsInitialisesLogsInAndOutAndShutsDown)
{
    // The library and the service's control client reach loopback directly.
    for (const char* name : {"https_proxy", "HTTPS_PROXY", "http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY"})
        unsetenv(name);
    bxtest::WebService service;
    ASSERT_TRUE(service.running()) << service.why();
    bxtest::TempDir dir;
    Json::Value spec;
    Json::Value account;
    account["login"] = "hattie";
    account["password"] = "s3cret";
    account["email"] = "harriet@example.org";
    account["username"] = "hattie";
    Json::Value player;
    player["PlayerName"] = "Hattie";
    player["DefaultPlayer"] = true;
    account["players"].append(player);
    spec["accounts"].append(account);
    service.control("seed", spec);
    service.fault("CheckUserName", "empty_200");

    const std::string port = std::to_string(service.port());
    const std::string ca = service.caFile().string();
    const std::string data = dir.str() + "/data";
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // What the library sees when it loads is a closed port and no authority; the program
        // names the service only after loading it.
        setenv("NORVASK_SERVICE_HOST", "127.0.0.1", 1);
        setenv("NORVASK_SERVICE_PORT", "9", 1);
        unsetenv("NORVASK_CA_FILE");
        execl(NORVASK_FRONT_DOOR_PROGRAM, NORVASK_FRONT_DOOR_PROGRAM, NORVASK_LIBRARY, data.c_str(), "hattie", "s3cret",
              "127.0.0.1", port.c_str(), ca.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    int logins = 0;
    for (const Json::Value& entry : service.requestLog())
        logins += entry["operation"].asString() == "Login";
    EXPECT_EQ(logins, 2);
    // Shutting down aborts a keep-alive exchange in flight: the only thing the service may record.
    const Json::Value problems = service.takeProblems();
    EXPECT_EQ(problems["violations"].size(), 0u) << problems.toStyledString();
    for (const Json::Value& error : problems["errors"])
        EXPECT_NE(error.asString().find("SSLEOFError"), std::string::npos) << error.asString();
}

} // namespace
