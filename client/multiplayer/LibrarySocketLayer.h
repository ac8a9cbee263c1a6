// The socket layer under the library's reliable-UDP peer: sockets on the chosen binding address,
// every datagram through the peer proxy both ways, on the Windows layer's sockets.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/raknet/RakPeer.h"
#include "platform/raknet/SocketLayer.h"

// The binding address (dotted IPv4, empty by default): it replaces every host address the
// library's sockets are bound to. Shared with the socket fork.
void SetBindingAddress(const std::string& address);
void SetBindingAddress(const std::u16string& address);
std::string GetBindingAddress();
std::u16string GetBindingAddressW();

// A UDP socket with the peer's options bound to (host or the binding address, port); an address
// in use is tried once more after 100 ms. -1 on failure (the reason on the standard output).
int CreateBoundUdpSocket(uint16_t port, const char* hostAddress);
// Reads one datagram (at most 1492 bytes; longer ones are dropped) and hands it, its routing
// header read, to the peer. 1 when one was handed on or consumed, else 0 (error set).
int ReceiveOnPeerSocket(int socket, RakNet::RakPeer* peer, unsigned socketIndex, bool skip, int& error);
// What the receive does with a datagram read from 'socket': the part behind the socket.
int HandleReceivedDatagram(const char* data, size_t length, uint32_t binaryAddress, uint16_t port, int socket,
                           RakNet::RakPeer* peer, unsigned socketIndex);
// Sends with the routing header (perhaps to a relay). 0, -1 for socket -1, or the socket error.
int SendFromPeerSocket(const char* data, int socket, size_t length, uint32_t binaryAddress, uint16_t port, bool skip);

class LibrarySocketLayer : public RakNet::SocketLayer {
public:
    static constexpr size_t MAX_DATAGRAM = 1492;

    LibrarySocketLayer();
    ~LibrarySocketLayer() override;

    int CreateBoundSocket(uint16_t port, const char* hostAddress) override;
    int SendTo(int socket, const char* data, size_t length, uint32_t binaryAddress, uint16_t port) override;
    int Receive(int socket, RakNet::RakPeer* peer, unsigned socketIndex, int& error) override;
    bool GetBoundAddress(int socket, RakNet::SystemAddress& address) override;
    void CloseSocket(int socket) override;
};

// The library's peers: this layer under every socket index, the connection throttle and the
// handshake's lines in the time-stamped debug output. Before Startup.
bool ConfigureLibraryPeer(RakNet::RakPeer& peer, LibrarySocketLayer& layer);
