// A private game's host admits only a connection that carries the game's password: two engines
// on loopback, a table of passwords a guest may present. A refused guest is never connected and
// its engine stops trying.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

#include "engine/foundation/DebugLog.h"
#include "tests/engine/multiplayer/EngineTestSupport.h"

namespace {

class ConnectionPassword : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved = GetMultiplayerEngineSettings();
        GetMultiplayerEngineSettings().serverPort = mp_test::FreeUdpPort();
        GetMultiplayerEngineSettings().databasePort = mp_test::FreeUdpPort();
        SetDebugLogPath(log.c_str());
    }
    void TearDown() override
    {
        SetDebugLogPath(static_cast<const char*>(nullptr));
        std::filesystem::remove(log);
        GetMultiplayerEngineSettings() = saved;
    }
    // The log's lines that name the text.
    int LinesNaming(const std::string& text) const
    {
        std::ifstream in(log);
        int count = 0;
        for (std::string line; std::getline(in, line);) count += line.find(text) != std::string::npos;
        return count;
    }
    MultiplayerEngineSettings saved;
    const std::string log = (std::filesystem::temp_directory_path() / ("bx-password-" + std::to_string(getpid()) + ".err")).string();
};

TEST_F(ConnectionPassword, TheHostAdmitsOnlyItsOwnPassword)
{
    struct Case {
        const char* name;
        std::string presented;
        bool admitted;
    };
    const std::string secret = "Sw0rdfish!";
    const Case cases[] = {
        {"the game's password", secret, true},
        {"a wrong one", "swordfish!", false},
        {"none", "", false},
        {"a longer one that starts alike", secret + "x", false},
        {"an over-long one", std::string(4000, 'p'), false},
        {"a prefix", secret.substr(0, 4), false},
    };
    CMultiplayerEngine host;
    host.SetIncomingPassword(secret);
    ASSERT_TRUE(host.StartAsDatabaseServer(4));   // the password outlives the start-up
    EXPECT_EQ(host.GetIncomingPassword(), secret);
    const uint32_t port = GetMultiplayerEngineSettings().databasePort;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CMultiplayerEngine guest;
        guest.SetConnectionPassword(c.presented);
        ASSERT_TRUE(guest.ConnectToServer("127.0.0.1", port, 0, FALSE));
        const bool settled = mp_test::WaitFor(
            [&] { return guest.IsConnectedToServer(FALSE) != FALSE || guest.WasPasswordRefused(); },
            [&] {
                guest.ProcessPackets();
                host.ProcessPackets();
            });
        ASSERT_TRUE(settled);
        // Each refusal is one line of the host's log naming the guest's address.
        const std::string guestAddress = "127.0.0.1:" + std::to_string(guest.GetPeer()->GetInternalID().GetPort());
        EXPECT_EQ(LinesNaming("Connection request from " + guestAddress + " refused: wrong password"), c.admitted ? 0 : 1);
        EXPECT_EQ(guest.IsConnectedToServer(FALSE) != FALSE, c.admitted);
        EXPECT_EQ(guest.WasPasswordRefused(), !c.admitted);
        if (!c.admitted) {
            EXPECT_TRUE(guest.HasGivenUp());
            EXPECT_FALSE(guest.ReconnectToServer()) << "a refused password is not tried again";
        }
        guest.Shutdown(TRUE);
        mp_test::WaitFor([&] { return host.GetPeer()->NumberOfConnections() == 0; }, [&] { host.ProcessPackets(); });
    }
    // A public host admits a guest that presents no password (public games take none).
    host.SetIncomingPassword("");
    CMultiplayerEngine guest;
    ASSERT_TRUE(guest.ConnectToServer("127.0.0.1", port, 0, FALSE));
    EXPECT_TRUE(mp_test::WaitFor([&] { return guest.IsConnectedToServer(FALSE) != FALSE; },
                                 [&] {
                                     guest.ProcessPackets();
                                     host.ProcessPackets();
                                 }));
}

}  // namespace
