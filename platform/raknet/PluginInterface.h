// The base of the peer's plugins: hooks the peer calls while a plugin is attached. Every hook runs
// with the peer's plugin lock held, so the hooks of all plugins of one peer never run at the same
// time; the network thread calls Update, OnReceive and OnOfflineDatagram (and whoever hands a
// datagram to ProcessIncomingDatagram), the caller of Startup, Shutdown, AttachPlugin and
// DetachPlugin the others. A hook must not call the peer's Shutdown.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/raknet/RakNetTypes.h"

namespace RakNet {

class RakPeer;

// What a plugin did with a received packet.
enum class PluginReceiveResult {
    Continue,           // not the plugin's: the next plugin, then the application, gets it
    ConsumedAndFree,    // handled: the peer deallocates it
    ConsumedAndKept,    // handled and kept: the plugin deallocates it through the peer later
};

// Why a connection ended (fired by the connection layer).
enum class ConnectionCloseReason {
    ClosedByUser,
    DisconnectionNotification,
    ConnectionLost,
};

// One message of the reliability layer, sent or received: what a packet logger writes.
struct ReliabilityMessage {
    uint32_t packetNumber = 0;          // the message's number within its connection
    uint32_t frameNumber = 0;           // the datagram that carried it
    const unsigned char* data = nullptr;
    BitSize_t bitLength = 0;
    Time time = 0;                      // the peer's clock
    SystemAddress localAddress;
    SystemAddress remoteAddress;
    uint32_t splitPacketId = 0;
    uint32_t splitPacketIndex = 0;
    uint32_t splitPacketCount = 0;      // 0: not split
    uint32_t orderingIndex = 0;
    uint8_t orderingChannel = 0;
    uint8_t reliability = 0;
};

class PluginInterface {
public:
    virtual ~PluginInterface() = default;

    virtual void OnAttach() {}
    virtual void OnDetach() {}
    // After the peer's sockets are open, before its network thread starts.
    virtual void OnStartup() {}
    // After the network thread has stopped, while the sockets are still open.
    virtual void OnShutdown() {}
    // Every pass of the network thread (at least every sleep interval of the start-up).
    virtual void Update(Time /*now*/) {}
    // Each packet the peer is about to queue for the application.
    virtual PluginReceiveResult OnReceive(Packet* /*packet*/) { return PluginReceiveResult::Continue; }
    // Each datagram carrying the offline marker, before the peer's own handling; true consumes
    // it. 'data' holds 'length' bytes, the identifier first and the marker after it.
    virtual bool OnOfflineDatagram(const unsigned char* /*data*/, size_t /*length*/,
                                   const SystemAddress& /*sender*/, unsigned /*socketIndex*/)
    {
        return false;
    }
    virtual void OnNewConnection(const SystemAddress& /*address*/, const RakNetGUID& /*guid*/, bool /*incoming*/) {}
    virtual void OnClosedConnection(const SystemAddress& /*address*/, const RakNetGUID& /*guid*/,
                                    ConnectionCloseReason /*reason*/) {}
    // Each message of the reliability layer: 'sent' true for a send, false for a receipt.
    virtual void OnReliabilityMessage(const ReliabilityMessage& /*message*/, bool /*sent*/) {}

    // The peer this plugin is attached to, or null.
    RakPeer* GetPeer() const { return m_peer; }

private:
    friend class RakPeer;
    RakPeer* m_peer = nullptr;
};

} // namespace RakNet
