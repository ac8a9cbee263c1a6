// A module with its own copy of the peer library and hidden symbols, as the client library
// carries one: a small C interface drives one peer inside it.
#include <cstdint>
#include <cstring>

#include "platform/raknet/RakPeer.h"
#include "tests/platform/raknet/PeerTestSupport.h"

#define MODULE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {
RakNet::RakPeer* g_peer = nullptr;
}

// Starts the module's peer on loopback; its port, 0 on failure.
MODULE_EXPORT uint16_t module_start(const char* pingResponse)
{
    if (!g_peer) g_peer = new RakNet::RakPeer;
    g_peer->SetOfflinePingResponse(pingResponse, static_cast<unsigned>(std::strlen(pingResponse)));
    return raknet_test::StartOnLoopback(*g_peer);
}

MODULE_EXPORT int module_ping(uint16_t port) { return g_peer && g_peer->Ping("127.0.0.1", port, false); }

MODULE_EXPORT int module_send(uint16_t port, unsigned char identifier, const char* data, unsigned length)
{
    return g_peer && g_peer->SendOutOfBand("127.0.0.1", port, identifier, data, length);
}

// Waits for the next packet: its bytes (cut to 'capacity') and sender's port; 0 when none came.
MODULE_EXPORT unsigned module_wait(unsigned char* out, unsigned capacity, uint16_t* fromPort)
{
    RakNet::Packet* packet = g_peer ? raknet_test::WaitForPacket(*g_peer) : nullptr;
    if (!packet) return 0;
    const unsigned length = packet->length < capacity ? packet->length : capacity;
    std::memcpy(out, packet->data, length);
    *fromPort = packet->systemAddress.port;
    g_peer->DeallocatePacket(packet);
    return length;
}

// What "localhost" means to this copy of the library.
MODULE_EXPORT void module_localhost(char* out, unsigned size)
{
    RakNet::SystemAddress address;
    address.FromString("localhost:1");
    address.ToString(false, out, size);
}

MODULE_EXPORT void module_stop()
{
    delete g_peer;
    g_peer = nullptr;
}
