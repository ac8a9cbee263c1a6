// The reliable-UDP peer: its sockets at indices (each behind a socket layer), its network thread,
// its identity, offline messages (unconnected pings and out-of-band messages), the queue of
// received packets, its plugins and its clock. Every peer is self-contained: two copies of this
// library in one process, or two peers in one copy, share nothing.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/raknet/BitStream.h"
#include "platform/raknet/MessageIdentifiers.h"
#include "platform/raknet/PluginInterface.h"
#include "platform/raknet/RakClock.h"
#include "platform/raknet/RakNetTypes.h"
#include "platform/raknet/ReceiveEvent.h"
#include "platform/raknet/SocketLayer.h"

namespace RakNet {

enum StartupResult {
    RAKNET_STARTED = 0,
    RAKNET_ALREADY_STARTED,
    RAKNET_INVALID_SOCKET_DESCRIPTORS,   // none given, an unknown kind, or no socket at all
    RAKNET_INVALID_MAX_CONNECTIONS,      // 0
    RAKNET_SOCKET_PORT_IN_USE,
    RAKNET_SOCKET_FAILED_TO_BIND,        // any other failure to make a socket
    RAKNET_THREAD_FAILED,
};

class RakPeer {
public:
    RakPeer();
    RakPeer(const RakPeer&) = delete;
    RakPeer& operator=(const RakPeer&) = delete;
    // Shuts down and detaches every plugin.
    virtual ~RakPeer();

    // Opens a socket at each index from the descriptors (an empty place opens none), reads back
    // ports the system chose, draws a new GUID and starts the network thread, which waits at most
    // 'threadSleepMs' between passes. Any failure closes what was opened and leaves the peer as
    // it was.
    virtual StartupResult Startup(unsigned maxConnections, int threadSleepMs, const SocketDescriptor* descriptors,
                                  unsigned descriptorCount);
    bool IsActive() const { return m_active.load(std::memory_order_acquire); }
    // Stops the network thread, closes every socket the peer owns, frees queued packets. A
    // peer that is not active does nothing, nor does a call from the peer's own network thread
    // (a plugin hook). blockDurationMs and orderingChannel are for the disconnection notices of
    // connected systems.
    virtual void Shutdown(unsigned blockDurationMs, unsigned char orderingChannel = 0);

    // Sockets at indices (running peer only). An index beyond the current ones extends the list
    // with empty places. Both fail (false) when the place holds a socket already, and adopting
    // fails for a handle the peer holds at another index.
    // Adopts an open IPv4 datagram socket; the peer closes it at shut-down when 'owned'.
    bool AdoptSocket(unsigned index, int socketHandle, bool owned = true);
    // Opens a socket from 'descriptor' (kind BOUND_SOCKET) at the index.
    bool BindSocket(unsigned index, const SocketDescriptor& descriptor);
    unsigned GetSocketCount() const;
    int GetSocket(unsigned index) const;                // -1: empty place or no such index
    void GetSockets(std::vector<int>& sockets) const;   // every index, -1 for empty places
    // The address a socket is bound to (port read back); unassigned for an empty place.
    SystemAddress GetBoundAddress(unsigned index) const;
    // A socket not owned stays open (and readable by whoever holds it) after shut-down.
    bool SetSocketOwned(unsigned index, bool owned);
    bool IsSocketOwned(unsigned index) const;
    // The network thread's wait, which callers may redirect per socket.
    ReceiveEvent& GetReceiveEvent() { return m_receiveEvent; }

    // Socket layers: one for every index without its own, or one for an index. Null restores
    // the plain UDP layer. The layer must outlive the peer's use of it. A socket keeps the layer
    // that opened it: false, nothing changed, while the peer is running (for every index) or
    // while the index holds a socket.
    bool SetSocketLayer(SocketLayer* layer);
    bool SetSocketLayer(unsigned index, SocketLayer* layer);
    SocketLayer* GetSocketLayer(unsigned index) const;

    // Identity and addresses.
    RakNetGUID GetMyGUID() const;
    // Our own GUID for the unassigned address; a connected system's GUID otherwise (unassigned
    // when unknown).
    RakNetGUID GetGuidFromSystemAddress(const SystemAddress& address) const;
    // Our own address for the unassigned target: the first socket's bound address, with the
    // first local address in place of "any". Unassigned while not started.
    SystemAddress GetInternalID(const SystemAddress& target = UNASSIGNED_SYSTEM_ADDRESS) const;
    // The machine's IPv4 addresses: those of the interfaces that are up, in the system's
    // interface order, loopback addresses last; at least 127.0.0.1. Read when the peer is made
    // and at each start-up.
    unsigned GetNumberOfAddresses() const;
    std::string GetLocalIP(unsigned index) const;       // empty beyond the count

    // Connections (the connection layer fills these in).
    unsigned GetMaximumNumberOfPeers() const { return m_maximumConnections; }
    void SetMaximumIncomingConnections(unsigned count) { m_maximumIncoming.store(count); }
    unsigned GetMaximumIncomingConnections() const { return m_maximumIncoming.load(); }
    unsigned NumberOfConnections() const { return 0; }
    unsigned NumberOfIncomingConnections() const { return 0; }

    // Offline messages (see OfflineMessage.h for their layouts).
    // Sends an unconnected ping; any peer answers with ID_PONG, or, with
    // 'onlyReplyOnAcceptingConnections', only a peer with free incoming slots. False when not
    // started, the host does not resolve or the index holds no socket.
    bool Ping(const char* host, uint16_t port, bool onlyReplyOnAcceptingConnections, unsigned socketIndex = 0);
    bool Ping(const SystemAddress& target, bool onlyReplyOnAcceptingConnections, unsigned socketIndex = 0);
    // The bytes our pongs carry; cut at MAX_OFFLINE_PING_RESPONSE. Null or 0 clears them.
    void SetOfflinePingResponse(const char* data, unsigned length);
    std::string GetOfflinePingResponse() const;
    // Sends 'identifier' and 'data' to a system without a connection; the receiver gets a packet
    // of those bytes from our address, system index 65535. Identifiers 0-12 and data longer
    // than MAX_OUT_OF_BAND_DATA are refused (false).
    bool SendOutOfBand(const char* host, uint16_t port, MessageID identifier, const char* data, unsigned length,
                       unsigned socketIndex = 0);
    bool SendOutOfBand(const SystemAddress& target, MessageID identifier, const char* data, unsigned length,
                       unsigned socketIndex = 0);
    // Sends a finished datagram from a socket index (plugins' own offline messages start with
    // WriteOfflineHeader). False when the index holds no socket or the send fails.
    bool SendRawDatagram(const char* data, size_t length, const SystemAddress& target, unsigned socketIndex);

    // Received packets; safe from any thread.
    Packet* Receive();
    void DeallocatePacket(Packet* packet);
    // A packet with room for 'dataSize' bytes, system index 65535, freed by DeallocatePacket.
    Packet* AllocatePacket(unsigned dataSize);
    // Queues a packet for Receive, at the head or the tail; the peer owns it from then on.
    void PushBackPacket(Packet* packet, bool pushAtHead);

    // Time: every interval and time-out of the peer and its plugins reads this clock. Null
    // restores the system clock; a clock set must outlive the peer.
    void SetClock(Clock* clock);
    const Clock& GetClock() const { return *m_clock.load(std::memory_order_acquire); }
    Time GetTime() const { return GetClock().Now(); }

    // Plugins: a plugin belongs to at most one peer; the caller owns it.
    void AttachPlugin(PluginInterface* plugin);
    void DetachPlugin(PluginInterface* plugin);

private:
    friend bool ProcessIncomingDatagram(uint32_t, uint16_t, const char*, size_t, RakPeer*, unsigned);

    struct SocketPlace {
        int handle = -1;
        bool owned = true;
        SystemAddress bound;
    };
    struct PendingPing {
        Time sendTime;
        SystemAddress target;
    };

    bool HandleIncomingDatagram(const SystemAddress& sender, const unsigned char* data, size_t length,
                                unsigned socketIndex);
    bool HandleUnconnectedPing(const SystemAddress& sender, const unsigned char* data, size_t length,
                               unsigned socketIndex);
    bool HandleUnconnectedPong(const SystemAddress& sender, const unsigned char* data, size_t length);
    bool HandleOutOfBand(const SystemAddress& sender, const unsigned char* data, size_t length);
    // Runs the plugins' OnReceive, then queues the packet at the tail unless a plugin took it.
    void DeliverFromNetwork(Packet* packet);
    SocketLayer* LayerFor(unsigned index) const;      // with m_socketMutex held
    bool PlaceSocket(unsigned index, int handle, bool owned, SocketLayer* layer);
    void CloseSockets();
    void ReadLocalAddresses();
    void NetworkThread(int threadSleepMs);
    void Wake();
    std::vector<PluginInterface*> PluginSnapshot();

    std::atomic<bool> m_active{false};
    std::mutex m_lifecycleMutex;                      // start-up and shut-down
    std::thread m_thread;
    std::atomic<bool> m_stopThread{false};
    std::mutex m_wakeMutex;                           // the wake-up descriptor's life
    int m_wakeDescriptor = -1;                        // eventfd that ends the thread's poll

    mutable std::shared_mutex m_socketMutex;          // sockets and layers
    std::vector<SocketPlace> m_sockets;
    std::vector<SocketLayer*> m_indexLayers;          // null: the peer-wide layer
    SocketLayer* m_layer = nullptr;                   // null: m_udpLayer
    std::unique_ptr<UdpSocketLayer> m_udpLayer;
    ReceiveEvent m_receiveEvent;

    mutable std::mutex m_stateMutex;                  // identity, addresses, offline state
    RakNetGUID m_guid;
    std::vector<std::string> m_localAddresses;
    std::string m_pingResponse;
    std::deque<PendingPing> m_pendingPings;
    unsigned m_maximumConnections = 0;
    std::atomic<unsigned> m_maximumIncoming{0};

    std::mutex m_packetMutex;
    std::deque<Packet*> m_packets;

    std::recursive_mutex m_pluginMutex;
    std::vector<PluginInterface*> m_plugins;

    SystemClock m_systemClock;
    std::atomic<Clock*> m_clock;
};

// Handed every datagram a socket layer receives for a peer's socket index: offline messages are
// answered or delivered here. True when the datagram was used, false when it was dropped.
bool ProcessIncomingDatagram(uint32_t binaryAddress, uint16_t port, const char* data, size_t length, RakPeer* peer,
                             unsigned socketIndex);

// The engine's name for the peer interface.
using RakPeerInterface = RakPeer;

} // namespace RakNet
