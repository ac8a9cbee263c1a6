// The launch data's host address, login and test server setters.
#include <gtest/gtest.h>

#include "game/online/CTidewellLaunchData.h"

namespace {

// Each setter of CTidewellLaunchData is driven with usable, missing and malformed input, and the
// getters are then read to see what was kept and which defaults stand. HostCase rows pair one
// address text with the host, port and multiplayer flag expected from it; the login and test
// server cases call their setters directly.
struct HostCase {
    const char* text;
    const char* host;
    int32_t port;
    int32_t multiplayer;
};

TEST(LaunchData, HostAddressTakesItsPortAfterTheFirstColon)
{
    const HostCase cases[] = {
        {"192.0.2.7:7000", "192.0.2.7", 7000, 1},
        {"192.0.2.7", "192.0.2.7", 6112, 1},
        {"host.example:1:2", "host.example", 6112, 1},   // "1:2" is no port: the default stays
        {"host.example:", "host.example", 6112, 1},
        {"host.example:99999999999", "host.example", 6112, 1},
        {"host.example:-5", "host.example", 6112, 1},
        {"", "", 6112, 0},
        {nullptr, "", 6112, 0},
    };
    for (const HostCase& c : cases) {
        // A new object for each row, so a port or flag left by an earlier row cannot pass for this
        // row's result.
        CTidewellLaunchData launch;
        launch.SetHostAddress(c.text);
        EXPECT_EQ(launch.GetHostAddress(), c.host) << (c.text ? c.text : "(null)");
        EXPECT_EQ(launch.GetPort(), c.port) << (c.text ? c.text : "(null)");
        EXPECT_EQ(launch.GetMultiplayer(), c.multiplayer) << (c.text ? c.text : "(null)");
        EXPECT_EQ(launch.HasHostAddress(), c.host[0] != '\0');
    }
}

TEST(LaunchData, LoginNeedsBothTextsAndNullClears)
{
    CTidewellLaunchData launch;
    launch.SetLoginAndHost("harriet", "s3cret", "10.0.0.1:6200");
    EXPECT_TRUE(launch.HasCredentials());
    EXPECT_EQ(launch.GetPassword(), "s3cret");
    EXPECT_EQ(launch.GetPort(), 6200);
    // The first login is still stored here, so a null password has to erase the old text, not
    // leave it.
    launch.SetLoginAndHost("harriet", nullptr, nullptr);
    EXPECT_FALSE(launch.HasCredentials());
    EXPECT_EQ(launch.GetPassword(), "");
    launch.SetGamePassword("");
    EXPECT_EQ(launch.GetGamePassword(), "");
}

TEST(LaunchData, TestServerPortFallsBackToTheEnginesServerPort)
{
    CTidewellLaunchData launch;
    launch.SetTestServer("127.0.0.1", 0);
    EXPECT_EQ(launch.GetTestServerPort(), 6112);
    launch.SetTestServer("127.0.0.1", 7100);
    EXPECT_EQ(launch.GetTestServerPort(), 7100);
    CTidewellLaunchData none;
    none.SetTestServer("", 7100);
    // Without an address the given 7100 is not reported, and neither is the 6112 default.
    EXPECT_EQ(none.GetTestServerPort(), 0);
    EXPECT_EQ(GetTidewellLaunchData(), GetTidewellLaunchData());
}

} // namespace
