// A plain TCP stream endpoint beside the UDP peer: outgoing connections with a bounded connect,
// one receive thread per interface, queued sends, received data as packets, lost connections.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/raknet/RakNetTypes.h"

namespace RakNet {

class TCPInterface {
public:
    // Largest chunk one receive hands out as a packet.
    static constexpr size_t kReceiveChunkBytes = 65536;
    // Received bytes waiting for Receive, over all connections; above it reading pauses until
    // the caller drains the queue.
    static constexpr size_t kMaxQueuedReceiveBytes = 16u << 20;
    // Bytes waiting to be sent on one connection; a Send that would pass it closes the
    // connection (reported as lost) instead of growing without bound.
    static constexpr size_t kMaxQueuedSendBytes = 8u << 20;

    TCPInterface();
    // Stops the thread and closes every connection.
    ~TCPInterface();
    TCPInterface(const TCPInterface&) = delete;
    TCPInterface& operator=(const TCPInterface&) = delete;

    // Starts the receive thread. Only outgoing connections are supported: port and
    // maxIncomingConnections must be 0 (false otherwise). True when running (also when it
    // already ran).
    bool Start(uint16_t port, unsigned short maxIncomingConnections, int threadPriority = 0);
    // Closes every connection, ends the thread and drops what was queued. Start may follow.
    void Stop();
    bool IsStarted() const;

    // Connects to host (dotted IPv4 or a name resolved to IPv4) and port, waiting at most the
    // connect time-out. The connection's address, or UNASSIGNED_SYSTEM_ADDRESS when the
    // interface is not started or no connection could be made.
    SystemAddress Connect(const char* host, uint16_t port, bool block = true);
    // Milliseconds a Connect may wait (default 5000; at least 1).
    void SetConnectTimeout(unsigned ms);

    // Queues the bytes for the connection to 'to'; nothing for an unknown address, a null or
    // empty buffer.
    void Send(const char* data, unsigned length, const SystemAddress& to);
    // The next received chunk (data, length, systemAddress), or null. Release it with
    // DeallocatePacket.
    Packet* Receive();
    void DeallocatePacket(Packet* packet);
    // The address of a connection that closed or failed since the last call (one per call), or
    // UNASSIGNED_SYSTEM_ADDRESS.
    SystemAddress HasLostConnection();
    // Closes the connection to the address (not reported as lost).
    void CloseConnection(const SystemAddress& address);
    // Number of open connections.
    unsigned GetConnectionCount() const;

private:
    struct Connection {
        int socket = -1;
        SystemAddress address;
        std::vector<char> outgoing;     // bytes not yet written
        size_t outgoingOffset = 0;      // bytes of 'outgoing' already written
    };

    void ThreadMain();
    void Wake();
    // Under m_lock: closes the socket, removes the connection, optionally records it as lost.
    void DropConnectionLocked(size_t index, bool reportLost);

    mutable std::mutex m_lock;
    std::vector<std::unique_ptr<Connection>> m_connections;
    std::deque<Packet*> m_received;
    size_t m_receivedBytes = 0;
    std::deque<SystemAddress> m_lost;
    std::thread m_thread;
    bool m_running = false;
    bool m_stopRequested = false;
    int m_wakeRead = -1;
    int m_wakeWrite = -1;
    unsigned m_connectTimeoutMs = 5000;
};

} // namespace RakNet
