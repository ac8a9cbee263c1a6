// A module holding the client library's build of the engine (with its own hidden copy of the
// peer and the foundation), as libnorvask.so holds it: the coexistence test loads it beside the
// game's engine. Only the "library_engine_" functions leave it.
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/multiplayer/CMultiplayerEngine.h"
#include "engine/multiplayer/CRakPeerWrapper.h"
#include "platform/raknet/SocketLayer.h"

#define MODULE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

class Received : public IMPPacketHelper {
public:
    void HandleEnginePacket(RakNet::Packet* packet) override
    {
        std::lock_guard lock(mutex);
        packets.emplace_back(reinterpret_cast<char*>(packet->data), packet->length);
    }
    std::mutex mutex;
    std::vector<std::string> packets;
};

// Plain UDP under the library's peer: the game's peer speaks no routing header.
RakNet::UdpSocketLayer g_layer;
Received g_received;
std::unique_ptr<CMultiplayerEngine> g_engine;

} // namespace

// Starts a library engine as a server on a port the system picks; returns that port or 0.
MODULE_EXPORT unsigned library_engine_start()
{
    GetMultiplayerEngineSettings().serverPort = 0;
    g_engine = std::make_unique<CMultiplayerEngine>();
    g_engine->SetName(u"QPLMultiplayerEngine");
    g_engine->SetSocketLayer(&g_layer);
    g_engine->SetPacketHandler(&g_received);
    MultiplayerStartupSettings settings;
    settings.role = MultiplayerStartupSettings::Server;
    if (!g_engine->Startup(&settings)) return 0;
    return g_engine->GetPeer()->GetBoundAddress(0).GetPort();
}

// The module's copy of the engine-wide server port.
MODULE_EXPORT unsigned library_engine_server_port_setting() { return GetMultiplayerEngineSettings().serverPort; }

// The engine's name, UTF-16, into 'out' (characters); the count.
MODULE_EXPORT unsigned library_engine_name(char16_t* out, unsigned room)
{
    if (!g_engine) return 0;
    const std::u16string name = g_engine->GetName();
    const unsigned count = static_cast<unsigned>(std::min<size_t>(name.size(), room));
    std::memcpy(out, name.data(), count * sizeof(char16_t));
    return count;
}

// Handles waiting packets; returns the bytes of the first game-data message's payload, if any.
MODULE_EXPORT unsigned library_engine_poll(char* out, unsigned room)
{
    if (!g_engine) return 0;
    g_engine->ProcessPackets();
    std::lock_guard lock(g_received.mutex);
    for (const std::string& p : g_received.packets) {
        // 25, eight time bytes, 109, the u32 length, the payload.
        if (p.size() >= 14 && uint8_t(p[0]) == 25 && uint8_t(p[9]) == MP_MSG_GENERIC_GAMEDATA_MSG) {
            const unsigned count = static_cast<unsigned>(std::min<size_t>(p.size() - 14, room));
            std::memcpy(out, p.data() + 14, count);
            return count;
        }
    }
    return 0;
}

MODULE_EXPORT int library_engine_send(const char* data, unsigned length)
{
    return g_engine && g_engine->SendGameData(data, length, 0, FALSE, RakNet::HIGH_PRIORITY);
}

MODULE_EXPORT void library_engine_stop() { g_engine.reset(); }
