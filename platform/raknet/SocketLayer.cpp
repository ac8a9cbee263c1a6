// Plain POSIX UDP sockets for the peer.
#include "platform/raknet/SocketLayer.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>

#include "platform/raknet/RakPeer.h"

namespace RakNet {

// Creates, tunes and binds an IPv4 socket that never blocks. The setsockopt results are ignored,
// so a refused option still leaves a usable socket; only creating, parsing the address or binding
// can fail the call.
int UdpSocketLayer::CreateBoundSocket(uint16_t port, const char* hostAddress)
{
    const int s = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_UDP);
    if (s < 0) return -1;
    const int on = 1;
    const int bufferSize = 256 * 1024;
    setsockopt(s, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
    setsockopt(s, SOL_SOCKET, SO_RCVBUF, &bufferSize, sizeof bufferSize);
    setsockopt(s, SOL_SOCKET, SO_SNDBUF, &bufferSize, sizeof bufferSize);

    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    // A null or empty host keeps INADDR_ANY. inet_pton takes dotted addresses only and returns 0
    // without setting errno for any other text, such as a host name, so EINVAL is set by hand.
    if (hostAddress && *hostAddress && inet_pton(AF_INET, hostAddress, &address.sin_addr) != 1) {
        close(s);
        errno = EINVAL;
        return -1;
    }
    if (bind(s, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        // close may overwrite errno, and callers read the reason for the failed bind from it.
        const int error = errno;
        close(s);
        errno = error;
        return -1;
    }
    return s;
}

int UdpSocketLayer::SendTo(int socket, const char* data, size_t length, uint32_t binaryAddress, uint16_t port)
{
    if (socket < 0) return -1;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    // The address is already in network order and is stored unswapped; only the port needs htons.
    to.sin_addr.s_addr = binaryAddress;
    ssize_t sent;
    do {
        sent = sendto(socket, data, length, MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&to), sizeof to);
    } while (sent < 0 && errno == EINTR);
    // Since the socket is non-blocking, a full send buffer comes back here as EAGAIN instead of
    // making the caller wait.
    return sent < 0 ? errno : 0;
}

int UdpSocketLayer::Receive(int socket, RakPeer* peer, unsigned socketIndex, int& error)
{
    error = 0;
    // One buffer per calling thread: the network thread reads one datagram at a time.
    thread_local std::unique_ptr<char[]> buffer(new char[RECEIVE_BUFFER_SIZE]);
    sockaddr_in from{};
    socklen_t fromLength = sizeof from;
    // MSG_TRUNC makes recvfrom return the real datagram length even when it exceeds the buffer,
    // which is what lets the size check below notice a cut one. MSG_DONTWAIT covers descriptors
    // left in blocking mode.
    const ssize_t received = recvfrom(socket, buffer.get(), RECEIVE_BUFFER_SIZE, MSG_DONTWAIT | MSG_TRUNC,
                                      reinterpret_cast<sockaddr*>(&from), &fromLength);
    if (received < 0) {
        // An ICMP error of an earlier send surfaces here; the datagrams behind it still wait.
        if (errno == ECONNREFUSED || errno == EHOSTUNREACH || errno == ENETUNREACH || errno == EINTR) return 1;
        if (errno != EAGAIN && errno != EWOULDBLOCK) error = errno;
        return 0;
    }
    // A datagram longer than the buffer (impossible for IPv4 UDP) is dropped, never cut.
    if (static_cast<size_t>(received) > RECEIVE_BUFFER_SIZE || from.sin_family != AF_INET) return 1;
    // The bytes lie in this thread's buffer and are overwritten by its next Receive.
    ProcessIncomingDatagram(from.sin_addr.s_addr, ntohs(from.sin_port), buffer.get(), static_cast<size_t>(received),
                            peer, socketIndex);
    return 1;
}

bool UdpSocketLayer::GetBoundAddress(int socket, SystemAddress& address)
{
    sockaddr_in bound{};
    socklen_t length = sizeof bound;
    int type = 0;
    socklen_t typeLength = sizeof type;
    // SO_TYPE fails for a descriptor that is no socket and differs for a TCP one, so both are
    // turned away before the address is asked for.
    if (socket < 0 || getsockopt(socket, SOL_SOCKET, SO_TYPE, &type, &typeLength) != 0 || type != SOCK_DGRAM)
        return false;
    // After a bind to port 0, getsockname is what reveals the port the system chose.
    if (getsockname(socket, reinterpret_cast<sockaddr*>(&bound), &length) != 0 || bound.sin_family != AF_INET)
        return false;
    address = SystemAddress(bound.sin_addr.s_addr, ntohs(bound.sin_port));
    return true;
}

void UdpSocketLayer::CloseSocket(int socket)
{
    if (socket >= 0) close(socket);
}

} // namespace RakNet
