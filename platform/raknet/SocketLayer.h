// The pluggable socket layer under the peer: how a socket index creates its bound socket, sends,
// receives and tells the network thread what to wait on. UdpSocketLayer, plain POSIX UDP, is the
// default; a layer set on a peer replaces it for one socket index or for all.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/raknet/RakNetTypes.h"

namespace RakNet {

class RakPeer;

class SocketLayer {
public:
    virtual ~SocketLayer() = default;

    // A UDP socket bound to (hostAddress, port): hostAddress null or empty means every local
    // address, port 0 lets the system choose. -1 on failure, with errno saying why.
    virtual int CreateBoundSocket(uint16_t port, const char* hostAddress) = 0;
    // Sends one datagram to (binaryAddress in network order, port in host order). 0 on success,
    // -1 for socket -1, else the errno of the failed send.
    virtual int SendTo(int socket, const char* data, size_t length, uint32_t binaryAddress, uint16_t port) = 0;
    // Reads at most one waiting datagram of 'socket' and hands it to ProcessIncomingDatagram
    // with (peer, socketIndex). 1 when a datagram was handed on or consumed (more may wait),
    // 0 when none was waiting or the read failed (error then holds the errno, else 0). Never
    // blocks, whatever the socket's mode.
    virtual int Receive(int socket, RakPeer* peer, unsigned socketIndex, int& error) = 0;
    // The descriptor the peer's network thread polls for 'socket' becoming readable.
    virtual int GetWaitDescriptor(int socket) { return socket; }
    // The address the socket is bound to; false for a handle that is no IPv4 datagram socket.
    virtual bool GetBoundAddress(int socket, SystemAddress& address) = 0;
    virtual void CloseSocket(int socket) = 0;
};

// Plain UDP: non-blocking sockets with SO_BROADCAST and 256 KB buffers, close-on-exec.
class UdpSocketLayer : public SocketLayer {
public:
    // Largest datagram a receive takes whole (the largest IPv4 UDP payload fits).
    static constexpr size_t RECEIVE_BUFFER_SIZE = 65536;

    int CreateBoundSocket(uint16_t port, const char* hostAddress) override;
    int SendTo(int socket, const char* data, size_t length, uint32_t binaryAddress, uint16_t port) override;
    int Receive(int socket, RakPeer* peer, unsigned socketIndex, int& error) override;
    bool GetBoundAddress(int socket, SystemAddress& address) override;
    void CloseSocket(int socket) override;
};

} // namespace RakNet
