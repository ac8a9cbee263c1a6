// The reliable-UDP peer: its sockets at indices (each behind a socket layer), its network thread,
// its identity, offline messages (unconnected pings and out-of-band messages), connections to
// other peers (each with its reliability layer), the queue of received packets, its plugins and
// its clock. Every peer is self-contained: two copies of this
// library in one process, or two peers in one copy, share nothing.
#pragma once

#include <atomic>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/raknet/BitStream.h"
#include "platform/raknet/MessageIdentifiers.h"
#include "platform/raknet/PacketPriority.h"
#include "platform/raknet/PluginInterface.h"
#include "platform/raknet/RakClock.h"
#include "platform/raknet/RakNetTypes.h"
#include "platform/raknet/ReceiveEvent.h"
#include "platform/raknet/RemoteSystem.h"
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
    // Sends every connected system ID_DISCONNECTION_NOTIFICATION on 'orderingChannel' once what
    // was queued for it before has been acknowledged, waits up to 'blockDurationMs' for that
    // (0: the notices go out once, at once), then stops the network thread, closes every socket
    // the peer owns and frees queued packets. A peer that is not active does nothing, nor does a
    // call from the peer's own network thread (a plugin hook).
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

    // Connections. The protocol version both sides of a connection must speak.
    static constexpr unsigned char PROTOCOL_VERSION = 4;
    static constexpr Time DEFAULT_TIMEOUT_MS = 30000;
    unsigned GetMaximumNumberOfPeers() const { return m_maximumConnections; }
    // Incoming connections allowed at once (0 at start-up), apart from the table's size.
    void SetMaximumIncomingConnections(unsigned count) { m_maximumIncoming.store(count); }
    unsigned GetMaximumIncomingConnections() const { return m_maximumIncoming.load(); }
    // Systems connected (of which connected to us).
    unsigned NumberOfConnections() const;
    unsigned NumberOfIncomingConnections() const;
    // Starts connecting to host:port from a socket index: ID_OPEN_CONNECTION_REQUEST up to
    // 'attempts' times, 'intervalMs' apart, then the connection request with the password. The
    // outcome arrives as a packet from the target: ID_CONNECTION_REQUEST_ACCEPTED,
    // ID_CONNECTION_ATTEMPT_FAILED, ID_ALREADY_CONNECTED, ID_NO_FREE_INCOMING_CONNECTIONS,
    // ID_INCOMPATIBLE_PROTOCOL_VERSION or ID_INVALID_PASSWORD. False (nothing started) when not
    // running, the host does not resolve, the index holds no socket, attempts is 0, or the target
    // is connected or being connected to. timeoutMs 0 takes the peer's time-out.
    bool Connect(const char* host, uint16_t port, const char* password, int passwordLength,
                 unsigned socketIndex = 0, unsigned attempts = 7, unsigned intervalMs = 500, Time timeoutMs = 0);
    // Ends an attempt of Connect silently (before the target answered).
    void CancelConnectionAttempt(const SystemAddress& target);
    // Ends a connection. With 'notify' the system gets ID_DISCONNECTION_NOTIFICATION on
    // 'orderingChannel' after what was queued for it; without, it notices only by its time-out.
    // A pending attempt to the address is cancelled too.
    void CloseConnection(const SystemAddress& target, bool notify, unsigned char orderingChannel = 0,
                         PacketPriority priority = LOW_PRIORITY);
    // Whether the address is connected; with 'includeInProgress' also while connecting, with
    // 'includeDisconnecting' also while our disconnection notice waits to be acknowledged.
    bool IsConnected(const SystemAddress& address, bool includeInProgress = false,
                     bool includeDisconnecting = false) const;
    // The address of the table's entry at 'index'; unassigned for an unused one.
    SystemAddress GetSystemAddressFromIndex(unsigned index) const;
    int GetIndexFromSystemAddress(const SystemAddress& address) const;   // -1: none
    SystemAddress GetSystemAddressFromGuid(const RakNetGUID& guid) const;
    // The connected systems' addresses: 'count' holds the room on entry, the number on return.
    bool GetConnectionList(SystemAddress* systems, unsigned short* count) const;
    // Our address as 'target' sees it (the first connected system for the unassigned address);
    // unassigned when not known.
    SystemAddress GetExternalID(const SystemAddress& target) const;
    // A system silent for this long is lost (ID_CONNECTION_LOST); idle ones are pinged well
    // before. The unassigned address sets every system's and every later connection's.
    void SetTimeoutTime(Time timeoutMs, const SystemAddress& target);
    Time GetTimeoutTime(const SystemAddress& target = UNASSIGNED_SYSTEM_ADDRESS) const;
    // The password a connection request must carry (empty: none).
    void SetIncomingPassword(const char* password, int length);
    std::string GetIncomingPassword() const;
    // The connection throttle: a new entry for an IPv4 address (any port) whose latest entry
    // began less than 'windowMs' ago is refused, and its open-connection request goes unanswered.
    // 0, the default, turns it off; the client library's peers turn it on.
    static constexpr Time LIBRARY_THROTTLE_MS = 100;
    void SetConnectionThrottle(Time windowMs);
    Time GetConnectionThrottle() const;
    // Receives one line for each decision of the open-connection handshake (null: none, the
    // default). Called on the network thread with the connection table locked: it must not call
    // back into the peer.
    void SetConnectionLog(std::function<void(const std::string&)> log);
    // Receives one line for each connection request this peer refuses (a wrong password, no
    // free incoming slot, too frequent) and for each out-of-band message posing as one of its
    // own notices, naming the sender (null: none, the default). Called as the connection log is.
    void SetRefusalLog(std::function<void(const std::string&)> log);

    // Round trips in ms to a connected system: average of the last few, last, lowest; -1 unknown.
    int GetAveragePing(const SystemAddress& address) const;
    int GetLastPing(const SystemAddress& address) const;
    int GetLowestPing(const SystemAddress& address) const;
    // The estimated difference of a connected system's clock and ours (theirs minus ours).
    int64_t GetClockDifferential(const SystemAddress& address) const;

    // Sends a message to a connected system, or with 'broadcast' to every connected system but
    // 'address'. A message that begins with ID_TIMESTAMP and a u64 time of our clock reaches
    // the receiver with that time in its clock. False when nothing was queued: not running, an
    // empty message, one longer than ReliabilityLayer::MAX_MESSAGE_SIZE, one of the peer's own
    // identifiers (0-12), a bad priority, reliability or channel, or (not broadcasting) no
    // connected system at the address.
    bool Send(const char* data, int length, PacketPriority priority, PacketReliability reliability,
              char orderingChannel, const SystemAddress& address, bool broadcast);
    bool Send(const BitStream* bitStream, PacketPriority priority, PacketReliability reliability,
              char orderingChannel, const SystemAddress& address, bool broadcast);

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
    // of those bytes from our address, system index 65535. Identifiers that may not arrive out
    // of band (OutOfBandRefusal) and data longer than MAX_OUT_OF_BAND_DATA are refused (false).
    // Received, every identifier the table refuses, and every one of ID_USER_PACKET_ENUM and
    // above that the owner did not name here, is dropped with one refusal-log line naming the
    // sender. Until called, every identifier of the owner may arrive.
    void SetOutOfBandIdentifiers(const std::vector<MessageID>& identifiers);
    // Why a message of 'identifier' may not come or go out of band (the refusal log's reason);
    // null when it may.
    const char* OutOfBandDropReason(MessageID identifier) const;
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

protected:
    // The table's first free entry for a new system (the connection begins now), or null when
    // the table is full or the throttle refuses the address ('connectedRecently' then set).
    virtual RemoteSystem* AssignRemoteSystem(const SystemAddress& address, RemoteSystem::ConnectMode mode,
                                             unsigned socketIndex, bool& connectedRecently);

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
    bool HandleOpenConnectionRequest(const SystemAddress& sender, unsigned char version, size_t length,
                                     unsigned socketIndex);
    bool HandleOpenConnectionReply(const SystemAddress& sender, const unsigned char* data, size_t length);
    bool HandleConnectionRefusal(const SystemAddress& sender, unsigned char id, const RakNetGUID& guid);
    bool HandleConnectedDatagram(const SystemAddress& sender, const unsigned char* data, size_t length);
    // Refused (nothing sent) when longer than the request of 'requestLength' bytes allows.
    void SendOfflineReply(unsigned char id, const SystemAddress& target, size_t requestLength, unsigned socketIndex);
    // Writes a handshake line: 'format' holds one %s for the address and one %i for the port.
    void LogConnection(const char* format, const SystemAddress& address);
    void LogRefusal(const SystemAddress& address, const char* why);
    // Sends ID_CONNECTION_REQUEST for an entry that now asks as the requester.
    void SendConnectionRequest(RemoteSystem& remote, const std::string& password);

    // The connection layer; every function below runs with m_remoteMutex held.
    struct RequestedConnection {
        SystemAddress address;
        std::string password;
        unsigned socketIndex = 0;
        unsigned attempts = 0;
        unsigned sent = 0;
        Time interval = 0;
        Time nextAttempt = 0;
        Time timeout = 0;
    };
    // What the connection layer hands to the application and the plugins once the lock is left.
    struct Output {
        enum Kind { PacketOut, NewConnection, ClosedConnection, Reliability } kind = PacketOut;
        Packet* packet = nullptr;
        SystemAddress address;
        RakNetGUID guid;
        bool incoming = false;
        ConnectionCloseReason reason = ConnectionCloseReason::ClosedByUser;
        unsigned socketIndex = 0;
        ReliabilityRecord record;
    };
    int FindRemote(const SystemAddress& address) const;
    unsigned IncomingInUse() const;
    void HandleConnectedMessage(unsigned index, std::string&& message, Time now);
    bool SendToRemote(RemoteSystem& remote, const unsigned char* data, size_t length, PacketPriority priority,
                      PacketReliability reliability, unsigned channel);
    void FlushRemote(unsigned index, Time now);
    void CloseRemote(unsigned index, bool report, ConnectionCloseReason reason);
    void BeginDisconnect(unsigned index, unsigned char channel, PacketPriority priority);
    // Queues and sends at once the disconnection notices still waiting (shut-down).
    void SendPendingNotices();
    void QueuePacket(const RemoteSystem* remote, unsigned index, const SystemAddress& from, const std::string& bytes);
    void QueuePacket(const SystemAddress& from, const RakNetGUID& guid, unsigned char id);
    void QueueRecords(const RemoteSystem& remote, std::vector<ReliabilityRecord>& records);
    void RecordPing(RemoteSystem& remote, Time roundTrip, uint64_t remoteTime, Time now);
    // One pass over the connections; returns the time of the earliest resend due.
    Time UpdateConnections(Time now);
    // Hands the queued output to the application and the plugins (with the plugin lock).
    void FlushOutput();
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
    std::bitset<256> m_outOfBandIdentifiers;   // of ID_USER_PACKET_ENUM and above
    std::deque<PendingPing> m_pendingPings;
    unsigned m_maximumConnections = 0;
    std::atomic<unsigned> m_maximumIncoming{0};

    std::mutex m_packetMutex;
    std::deque<Packet*> m_packets;

    std::recursive_mutex m_pluginMutex;
    std::vector<PluginInterface*> m_plugins;
    std::atomic<bool> m_hasPlugins{false};

    mutable std::mutex m_remoteMutex;                 // the connection layer
    std::vector<RemoteSystem> m_remoteSystems;
    std::unordered_map<SystemAddress, unsigned> m_remoteIndex;
    std::deque<RequestedConnection> m_requestedConnections;
    std::string m_incomingPassword;
    Time m_throttleMs = 0;
    std::function<void(const std::string&)> m_connectionLog;
    std::function<void(const std::string&)> m_refusalLog;
    Time m_defaultTimeout = DEFAULT_TIMEOUT_MS;
    std::vector<Output> m_output;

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
