// The game's engine and the client library's build of it in one process: the library's lives in
// a module with hidden symbols (as in libnorvask.so); neither sees the other's state, and the
// two talk over loopback.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <mutex>
#include <string>
#include <vector>

#include "engine/multiplayer/CMultiplayerEngine.h"
#include "engine/multiplayer/CRakPeerWrapper.h"
#include "tests/engine/multiplayer/EngineTestSupport.h"

namespace {

// Kept loaded, as a library is for the life of its program: its process-wide objects stay
// reachable.
struct Module {
    void* handle = dlopen(BX_LIBRARY_ENGINE_MODULE, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    template <typename F> F* Get(const char* name) { return reinterpret_cast<F*>(dlsym(handle, name)); }
};

class Received : public IMPPacketHelper {
public:
    void HandleEnginePacket(RakNet::Packet* packet) override
    {
        std::lock_guard lock(mutex);
        packets.emplace_back(reinterpret_cast<char*>(packet->data), packet->length);
    }
    bool HasGameData(const std::string& payload)
    {
        std::lock_guard lock(mutex);
        for (const std::string& p : packets)
            if (p.size() >= 14 && uint8_t(p[9]) == MP_MSG_GENERIC_GAMEDATA_MSG && p.substr(14) == payload) return true;
        return false;
    }
    std::mutex mutex;
    std::vector<std::string> packets;
};

} // namespace

TEST(EngineCoexistence, TheGamesEngineAndTheLibrarysBuildTalkInOneProcess)
{
    Module module;
    ASSERT_NE(module.handle, nullptr) << dlerror();
    auto start = module.Get<unsigned()>("library_engine_start");
    auto portSetting = module.Get<unsigned()>("library_engine_server_port_setting");
    auto name = module.Get<unsigned(char16_t*, unsigned)>("library_engine_name");
    auto poll = module.Get<unsigned(char*, unsigned)>("library_engine_poll");
    auto send = module.Get<int(const char*, unsigned)>("library_engine_send");
    auto stop = module.Get<void()>("library_engine_stop");
    ASSERT_TRUE(start && portSetting && name && poll && send && stop);
    // Nothing of the module's engine, peer or foundation is visible.
    EXPECT_EQ(dlsym(module.handle, "_ZN18CMultiplayerEngineC1Ev"), nullptr);
    EXPECT_EQ(dlsym(module.handle, "_Z27GetMultiplayerEngineSettingsv"), nullptr);
    EXPECT_EQ(dlsym(module.handle, "_ZN6RakNet7RakPeerC1Ev"), nullptr);

    const MultiplayerEngineSettings saved = GetMultiplayerEngineSettings();
    GetMultiplayerEngineSettings().serverPort = 6112;
    const unsigned port = start();
    ASSERT_NE(port, 0u);
    // Each copy keeps its own engine-wide settings.
    EXPECT_EQ(portSetting(), 0u);
    EXPECT_EQ(GetMultiplayerEngineSettings().serverPort, 6112u);
    char16_t text[64];
    EXPECT_EQ(std::u16string(text, name(text, 64)), u"QPLMultiplayerEngine");

    CMultiplayerEngine game;
    game.SetName("BXMultiplayerEngine");
    Received received;
    game.SetPacketHandler(&received);
    ASSERT_TRUE(game.StartAsClient("127.0.0.1", port));
    char payload[64];
    ASSERT_TRUE(mp_test::WaitFor([&] { return game.IsConnectedToServer(FALSE) != FALSE; }, [&] {
        game.ProcessPackets();
        poll(payload, sizeof payload);
    }));
    ASSERT_TRUE(game.SendGameData("from the game", 13, 0, FALSE, RakNet::HIGH_PRIORITY));
    unsigned got = 0;
    ASSERT_TRUE(mp_test::WaitFor([&] { return (got = poll(payload, sizeof payload)) != 0; }, [&] { game.ProcessPackets(); }));
    EXPECT_EQ(std::string(payload, got), "from the game");
    ASSERT_TRUE(send("from the library", 16));
    EXPECT_TRUE(mp_test::WaitFor([&] { return received.HasGameData("from the library"); }, [&] {
        game.ProcessPackets();
        poll(payload, sizeof payload);
    }));
    game.Shutdown(TRUE);
    stop();
    GetMultiplayerEngineSettings() = saved;
}
