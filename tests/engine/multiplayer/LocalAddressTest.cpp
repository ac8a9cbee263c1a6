// The local-address choice on a machine with two interfaces (the lab's router namespace): the
// interface routed towards the probe address wins, a second choice within 2 s keeps it, and
// without a route there is none and "localhost" means 127.0.0.1.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/multiplayer/CMultiplayerEngine.h"
#include "engine/foundation/SystemInfo.h"
#include "tests/engine/multiplayer/EngineTestSupport.h"
#include "tests/support/NetworkLab.h"

namespace {

TEST(LocalAddressChoice, RoutedInterfaceWinsAndNoRouteMeansNone)
{
    std::string why;
    if (!bx_test::NetworkLab::Available(why)) GTEST_SKIP() << why;
    bx_test::NetworkLab lab;
    ASSERT_TRUE(lab.Ok());
    MultiplayerEngineSettings& settings = GetMultiplayerEngineSettings();
    const std::string saved = settings.localAddressProbe;
    std::string first, gated, none, localhost;
    mp_test::LogCapture log;
    ASSERT_TRUE(lab.RunIn(bx_test::NetworkLab::Router, [&] {
        CMultiplayerEngine engine;
        settings.localAddressProbe = bx_test::NetworkLab::WAN_ADDRESS;
        engine.ApplyMultipleIPProtection();
        first = GetForcedLocalAddress() ? GetForcedLocalAddress() : "";
        settings.localAddressProbe = "10.77.1.2";
        engine.ApplyMultipleIPProtection();   // within 2 s of a success: kept
        gated = GetForcedLocalAddress() ? GetForcedLocalAddress() : "";
        std::this_thread::sleep_for(std::chrono::milliseconds(2100));
        settings.localAddressProbe = "192.0.2.1";   // no route from the router
        engine.ApplyMultipleIPProtection();
        none = GetForcedLocalAddress() ? GetForcedLocalAddress() : "";
        RakNet::SystemAddress address;
        if (ParseSystemAddress(address, "localhost", 1)) localhost = address.ToString(false);
    }));
    settings.localAddressProbe = saved;
    EXPECT_EQ(first, bx_test::NetworkLab::ROUTER_WAN_ADDRESS);
    EXPECT_EQ(gated, bx_test::NetworkLab::ROUTER_WAN_ADDRESS);
    EXPECT_EQ(log.Count("Multiple IP protection: Forcing to local ip 10.77.2.1 (CONNECTION ACTIVITY)"), 2u);
    EXPECT_EQ(none, "");
    EXPECT_TRUE(log.Has("Multiple IP protection: No local ip to force to could be found (CONNECTION ACTIVITY)"));
    EXPECT_EQ(localhost, "127.0.0.1");
}

} // namespace
