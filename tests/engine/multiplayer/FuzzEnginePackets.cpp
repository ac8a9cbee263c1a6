// The engine's packet handling over any bytes: the first byte picks an engine of one role
// (server, database server, client, database client, peer) or the LAN engine's data callback,
// the second whether the sender counts as connected; the rest is the packet. Nothing may crash
// and nothing may be read past the packet.
#include <arpa/inet.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/multiplayer/CJoinGameDataHelper.h"
#include "engine/multiplayer/CMultiplayerEngine.h"
#include "engine/multiplayer/LANMultiplayerEngineHolder.h"

namespace {

int CountingCallback(const MultiplayerPacket* packet) { return packet ? 1 : 0; }

struct Engines {
    std::unique_ptr<LANMultiplayerEngineHolder> lan;
    std::unique_ptr<CMultiplayerEngine> engines[5];

    Engines()
    {
        GetMultiplayerEngineSettings().databasePort = 0;
        GetMultiplayerEngineSettings().serverPort = 0;
        lan = std::make_unique<LANMultiplayerEngineHolder>();
        for (int role = 0; role < 5; ++role) {
            auto engine = std::make_unique<CMultiplayerEngine>();
            MultiplayerStartupSettings settings;
            settings.role = role;
            settings.maximumConnections = 4;
            engine->Startup(&settings);
            engine->SetRowFactory(&CreateJoinGameDataHelper);
            engine->SetAttemptLimit(1000000);
            if (role == 2) engine->SetPacketCallback(&CountingCallback);
            engines[role] = std::move(engine);
        }
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Engines engines;
    if (size < 2) return 0;
    const unsigned pick = data[0] % 6;
    const bool connected = data[1] & 1;
    // An exact-size copy, so that any read past the packet is caught.
    std::vector<uint8_t> bytes(data + 2, data + size);
    std::unique_ptr<uint8_t[]> exact(new uint8_t[bytes.size() ? bytes.size() : 1]);
    if (!bytes.empty()) std::memcpy(exact.get(), bytes.data(), bytes.size());
    if (pick == 5) {
        bool stamped = false;
        const uint8_t id = GetMessageIdentifier(exact.get(), bytes.size(), &stamped);
        OnLANEngineData(0, stamped, id, exact.get(), static_cast<uint32_t>(bytes.size()));
        return 0;
    }
    RakNet::Packet packet;
    packet.data = exact.get();
    packet.length = static_cast<uint32_t>(bytes.size());
    packet.bitSize = packet.length * 8;
    packet.systemAddress = RakNet::SystemAddress(htonl(0x7F000001), 9);
    packet.systemIndex = connected ? 0 : RakNet::UNASSIGNED_SYSTEM_INDEX;
    packet.deleteData = false;
    engines.engines[pick]->HandlePacket(&packet);
    return 0;
}
