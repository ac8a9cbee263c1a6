// TCP connections on POSIX sockets: non-blocking sockets polled by one thread per interface,
// which writes queued bytes, reads chunks into packets and notices closed connections.
#include "platform/raknet/TCPInterface.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace RakNet {

namespace {

// IPv4 address of host in network order; false when it does not resolve.
bool ResolveIPv4(const char* host, uint32_t& address)
{
    in_addr parsed{};
    // A dotted address is used as it is, without a resolver lookup.
    if (inet_pton(AF_INET, host, &parsed) == 1) {
        address = parsed.s_addr;
        return true;
    }
    addrinfo hints{};
    // Asking for AF_INET alone is what makes the cast to sockaddr_in below valid. Only the first
    // address found is used.
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host, nullptr, &hints, &found) != 0 || !found)
        return false;
    address = reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr.s_addr;
    freeaddrinfo(found);
    return true;
}

// A connected non-blocking socket, or -1 when the connection fails or takes longer than
// timeoutMs.
int ConnectWithin(uint32_t address, uint16_t port, unsigned timeoutMs)
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return -1;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = address;
    to.sin_port = htons(port);
    if (connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
        if (errno != EINPROGRESS) {
            close(fd);
            return -1;
        }
        // A non-blocking connect normally reports EINPROGRESS and finishes in the background; the
        // socket turns writable once it has ended, well or badly.
        pollfd waiting{fd, POLLOUT, 0};
        int ready;
        do {
            ready = poll(&waiting, 1, static_cast<int>(timeoutMs));
        } while (ready < 0 && errno == EINTR);
        int error = 0;
        socklen_t size = sizeof error;
        // Writable does not mean connected: SO_ERROR tells a finished connect (0) from a failed
        // one such as ECONNREFUSED. A ready of 0 means the time ran out.
        if (ready != 1 || getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0 || error != 0) {
            close(fd);
            return -1;
        }
    }
    const int on = 1;
    // Turns off Nagle's algorithm, so small writes are not delayed to be merged.
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    return fd;
}

} // namespace

TCPInterface::TCPInterface() = default;

TCPInterface::~TCPInterface()
{
    Stop();
}

// Supports outgoing connections only: a listening port or a non-zero incoming limit is refused.
// Calling it while already running changes nothing and returns true.
bool TCPInterface::Start(uint16_t port, unsigned short maxIncomingConnections, int)
{
    if (port != 0 || maxIncomingConnections != 0)
        return false;
    std::lock_guard<std::mutex> hold(m_lock);
    if (m_running)
        return true;
    int pipeEnds[2];
    // Both pipe ends are non-blocking: the thread's drain loop ends when the pipe is empty, and a
    // caller in Wake is never held up by a full one.
    if (pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0)
        return false;
    m_wakeRead = pipeEnds[0];
    m_wakeWrite = pipeEnds[1];
    m_stopRequested = false;
    m_running = true;
    m_thread = std::thread(&TCPInterface::ThreadMain, this);
    return true;
}

// Ends the thread, then frees what it left: connections, packets not yet fetched, lost notices and
// the pipe. Packets already returned by Receive still belong to the caller.
void TCPInterface::Stop()
{
    std::thread ending;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        if (!m_running)
            return;
        m_stopRequested = true;
        // The thread is moved out so that it can be joined without m_lock; it needs that lock to
        // see m_stopRequested, so joining while holding it would deadlock.
        ending = std::move(m_thread);
    }
    Wake();
    if (ending.joinable())
        ending.join();
    std::lock_guard<std::mutex> hold(m_lock);
    while (!m_connections.empty())
        DropConnectionLocked(m_connections.size() - 1, false);
    for (Packet* packet : m_received) {
        delete[] packet->data;
        delete packet;
    }
    m_received.clear();
    m_receivedBytes = 0;
    m_lost.clear();
    // The pipe is closed only after the join, because the thread polls and drains m_wakeRead until
    // it returns.
    close(m_wakeRead);
    close(m_wakeWrite);
    m_wakeRead = m_wakeWrite = -1;
    m_running = false;
}

bool TCPInterface::IsStarted() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_running;
}

void TCPInterface::SetConnectTimeout(unsigned ms)
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_connectTimeoutMs = ms ? ms : 1;
}

// Blocks the caller while resolving and connecting, but without m_lock, so the thread and other
// callers carry on meanwhile.
SystemAddress TCPInterface::Connect(const char* host, uint16_t port, bool)
{
    unsigned timeoutMs;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        if (!m_running || m_stopRequested)
            return UNASSIGNED_SYSTEM_ADDRESS;
        timeoutMs = m_connectTimeoutMs;
    }
    uint32_t address = 0;
    if (!host || !*host || port == 0 || !ResolveIPv4(host, address))
        return UNASSIGNED_SYSTEM_ADDRESS;
    const int fd = ConnectWithin(address, port, timeoutMs);
    if (fd < 0)
        return UNASSIGNED_SYSTEM_ADDRESS;
    auto connection = std::make_unique<Connection>();
    connection->socket = fd;
    connection->address = SystemAddress(address, port);
    // Copied before the connection is moved into the list, where another thread may drop it as
    // soon as the lock is released.
    const SystemAddress result = connection->address;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        // Stop may have run while the lock was free. The socket is not in m_connections yet, so it
        // has to be closed here.
        if (!m_running || m_stopRequested) {
            close(fd);
            return UNASSIGNED_SYSTEM_ADDRESS;
        }
        m_connections.push_back(std::move(connection));
    }
    // The thread may be inside poll with a set that lacks the new socket; waking it makes it
    // rebuild the set.
    Wake();
    return result;
}

// Only queues the bytes; the thread writes them. Bytes for an address that has no connection are
// dropped without notice.
void TCPInterface::Send(const char* data, unsigned length, const SystemAddress& to)
{
    if (!data || length == 0)
        return;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        for (size_t i = 0; i < m_connections.size(); ++i) {
            Connection& c = *m_connections[i];
            if (c.address != to)
                continue;
            // Size minus offset is what is still unsent: 1000 bytes stored with 400 already
            // written leave 600. A peer that reads too slowly and would pass the limit is dropped
            // and reported as lost.
            if (c.outgoing.size() - c.outgoingOffset + length > kMaxQueuedSendBytes) {
                DropConnectionLocked(i, true);
                return;
            }
            c.outgoing.insert(c.outgoing.end(), data, data + length);
            break;
        }
    }
    Wake();
}

// Hands over the oldest packet, or null when there is none. The caller owns it and gives it back
// through DeallocatePacket.
Packet* TCPInterface::Receive()
{
    Packet* packet = nullptr;
    bool resume = false;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        if (m_received.empty())
            return nullptr;
        packet = m_received.front();
        m_received.pop_front();
        // Tested before the subtraction: at or over the limit the thread polls without POLLIN, so
        // it must be woken to start reading again once bytes are taken out.
        resume = m_receivedBytes >= kMaxQueuedReceiveBytes;
        m_receivedBytes -= packet->length;
    }
    if (resume)
        Wake();
    return packet;
}

void TCPInterface::DeallocatePacket(Packet* packet)
{
    if (!packet)
        return;
    delete[] packet->data;
    delete packet;
}

// Reports each lost connection once, oldest first, one per call. Connections ended by
// CloseConnection or Stop do not appear here.
SystemAddress TCPInterface::HasLostConnection()
{
    std::lock_guard<std::mutex> hold(m_lock);
    if (m_lost.empty())
        return UNASSIGNED_SYSTEM_ADDRESS;
    const SystemAddress address = m_lost.front();
    m_lost.pop_front();
    return address;
}

void TCPInterface::CloseConnection(const SystemAddress& address)
{
    {
        std::lock_guard<std::mutex> hold(m_lock);
        for (size_t i = 0; i < m_connections.size(); ++i) {
            if (m_connections[i]->address == address) {
                DropConnectionLocked(i, false);
                break;
            }
        }
    }
    // The thread may still be polling the closed descriptor; waking it makes it build a new set.
    // Packets already received from this address stay in the queue.
    Wake();
}

unsigned TCPInterface::GetConnectionCount() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    return static_cast<unsigned>(m_connections.size());
}

// Interrupts the thread's poll by writing to the pipe. It takes m_lock itself, so callers must
// have released it first.
void TCPInterface::Wake()
{
    int fd;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        fd = m_wakeWrite;
    }
    if (fd >= 0) {
        const char byte = 1;
        [[maybe_unused]] ssize_t written = write(fd, &byte, 1);   // a full pipe already wakes
    }
}

// Needs m_lock held. Erasing destroys the connection and shifts later ones down, so references and
// indexes held by the caller no longer apply afterwards.
void TCPInterface::DropConnectionLocked(size_t index, bool reportLost)
{
    Connection& c = *m_connections[index];
    if (c.socket >= 0)
        close(c.socket);
    if (reportLost)
        m_lost.push_back(c.address);
    m_connections.erase(m_connections.begin() + static_cast<std::ptrdiff_t>(index));
}

// Each round builds the poll set under the lock, waits without it, then takes it again to write
// and read. Callers can therefore queue, connect and close during the wait.
void TCPInterface::ThreadMain()
{
    std::vector<pollfd> waits;
    std::vector<Connection*> polled;
    std::vector<char> buffer(kReceiveChunkBytes);
    for (;;) {
        waits.clear();
        polled.clear();
        {
            std::lock_guard<std::mutex> hold(m_lock);
            if (m_stopRequested)
                return;
            // The pipe is always entry 0, so the connection behind waits[w] is polled[w - 1].
            waits.push_back({m_wakeRead, POLLIN, 0});
            // Once unread packets reach the limit, POLLIN is no longer asked for, and TCP flow
            // control then slows the senders down.
            const bool reading = m_receivedBytes < kMaxQueuedReceiveBytes;
            for (auto& c : m_connections) {
                short events = reading ? POLLIN : 0;
                // POLLOUT is asked for only while bytes are waiting. An idle socket is nearly
                // always writable and would make poll return at once, over and over.
                if (c->outgoing.size() > c->outgoingOffset)
                    events |= POLLOUT;
                waits.push_back({c->socket, events, 0});
                polled.push_back(c.get());
            }
        }
        if (poll(waits.data(), waits.size(), 1000) < 0 && errno != EINTR)
            continue;
        if (waits[0].revents & POLLIN) {
            char drain[64];
            // Emptied completely, so several wakes cost a single round; a leftover byte would end
            // the next poll immediately.
            while (read(m_wakeRead, drain, sizeof drain) > 0) {
            }
        }
        std::lock_guard<std::mutex> hold(m_lock);
        if (m_stopRequested)
            return;
        for (size_t w = 1; w < waits.size(); ++w) {
            if (!waits[w].revents)
                continue;
            // The connection may have been closed by a caller since the poll began.
            size_t index = 0;
            // The saved pointer is only compared, not followed, until it is found in the list,
            // since its connection may already be destroyed.
            while (index < m_connections.size() && m_connections[index].get() != polled[w - 1])
                ++index;
            if (index == m_connections.size())
                continue;
            Connection& c = *m_connections[index];
            bool lost = false;
            if (waits[w].revents & POLLOUT) {
                while (c.outgoing.size() > c.outgoingOffset) {
                    const ssize_t n = send(c.socket, c.outgoing.data() + c.outgoingOffset,
                                           c.outgoing.size() - c.outgoingOffset, MSG_NOSIGNAL);
                    if (n > 0) {
                        c.outgoingOffset += static_cast<size_t>(n);
                        continue;
                    }
                    // The kernel's buffer is full or the call was interrupted. The rest stays
                    // queued past outgoingOffset, so the next round asks for POLLOUT again.
                    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
                        break;
                    lost = true;
                    break;
                }
                // Written bytes are skipped by the offset and released only when all are out,
                // which avoids shifting the buffer after every partial send.
                if (c.outgoingOffset == c.outgoing.size()) {
                    c.outgoing.clear();
                    c.outgoingOffset = 0;
                }
            }
            // poll reports POLLHUP and POLLERR even when not asked for. Reading on them delivers
            // bytes that came before the close; the end itself shows as recv returning 0 or an
            // error.
            if (!lost && (waits[w].revents & (POLLIN | POLLHUP | POLLERR))) {
                // One chunk per connection and round, so a busy sender does not starve the others;
                // what remains makes the next poll return at once.
                const ssize_t n = recv(c.socket, buffer.data(), buffer.size(), 0);
                if (n > 0) {
                    auto* packet = new Packet;
                    packet->systemAddress = c.address;
                    packet->length = static_cast<uint32_t>(n);
                    // Length counts bytes and bitSize bits: a read of 1500 bytes gives 12000.
                    packet->bitSize = static_cast<BitSize_t>(n) * 8;
                    packet->data = new unsigned char[static_cast<size_t>(n)];
                    std::memcpy(packet->data, buffer.data(), static_cast<size_t>(n));
                    m_received.push_back(packet);
                    m_receivedBytes += static_cast<size_t>(n);
                } else if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
                    lost = true;
                }
            }
            if (lost)
                DropConnectionLocked(index, true);
        }
    }
}

} // namespace RakNet
