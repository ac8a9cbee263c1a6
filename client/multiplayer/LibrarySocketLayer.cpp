// The library's socket layer: binding, the peer proxy's header on every datagram, receive errors.
#include "client/multiplayer/LibrarySocketLayer.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "client/multiplayer/PeerProxy.h"
#include "client/multiplayer/SocketFork.h"
#include "engine/foundation/DebugLog.h"
#include "platform/win32/Debug.h"
#include "platform/win32/Threads.h"
#include "platform/win32/WinSock2.h"

namespace {

// Gives the library's reliable-UDP peer its sockets: creates and binds them, and passes datagrams
// between them and the peer by way of the peer proxy. An incoming datagram goes from
// ReceiveOnPeerSocket to HandleReceivedDatagram and on to the peer, unless a socket fork reads the
// socket, in which case it takes a shorter path. The free functions do the work, and
// LibrarySocketLayer is the thin adapter the peer calls. The binding address is the state shared
// here, and each access to it takes this mutex. ConfigureLibraryPeer attaches the layer and must
// run before the peer starts.
std::mutex g_bindingMutex;
std::string g_bindingAddress;

SOCKET NewUdpSocket()
{
    const SOCKET s = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    if (s == INVALID_SOCKET) return s;
    const BOOL on = TRUE;
    const int bufferSize = 256 * 1024;
    // Non-blocking mode makes an empty socket answer WSAEWOULDBLOCK, which the receive path treats
    // as nothing to read, instead of stalling the calling thread.
    ULONG nonBlocking = 1;
    setsockopt(s, SOL_SOCKET, SO_BROADCAST, reinterpret_cast<const char*>(&on), sizeof on);
    setsockopt(s, SOL_SOCKET, SO_RCVBUF, reinterpret_cast<const char*>(&bufferSize), sizeof bufferSize);
    setsockopt(s, SOL_SOCKET, SO_SNDBUF, reinterpret_cast<const char*>(&bufferSize), sizeof bufferSize);
    ioctlsocket(s, FIONBIO, &nonBlocking);
    return s;
}

// The Windows code of a failed bind and the system's text of it (from errno, which the layer
// leaves as the failed call set it).
void ReportBindFailure(int error, int systemError)
{
    std::printf("bind(...) failed:Error code - %d\n%s\n", error, std::strerror(systemError));
    std::fflush(stdout);
    // Printing may itself change errno, so the saved value is put back for the caller.
    errno = systemError;
}

} // namespace

void SetBindingAddress(const std::string& address)
{
    std::lock_guard<std::mutex> lock(g_bindingMutex);
    g_bindingAddress = address;
}

void SetBindingAddress(const std::u16string& address)
{
    std::string narrow;
    // Each UTF-16 unit outside ASCII becomes '?', so text that is no dotted address stays visibly
    // wrong and is refused by inet_addr when a socket is created.
    for (char16_t c : address) narrow.push_back(c < 0x80 ? static_cast<char>(c) : '?');
    SetBindingAddress(narrow);
}

std::string GetBindingAddress()
{
    // Returns a copy made under the lock, so a later SetBindingAddress cannot change the text a
    // caller is still using.
    std::lock_guard<std::mutex> lock(g_bindingMutex);
    return g_bindingAddress;
}

std::u16string GetBindingAddressW()
{
    const std::string narrow = GetBindingAddress();
    return std::u16string(narrow.begin(), narrow.end());
}

int CreateBoundUdpSocket(uint16_t port, const char* hostAddress)
{
    const std::string binding = GetBindingAddress();
    // A binding address that is set wins over the caller's host. With neither, the socket binds to
    // all local interfaces.
    const std::string host = !binding.empty() ? binding : (hostAddress ? hostAddress : "");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    if (!host.empty()) {
        // inet_addr already answers in network byte order, so no htonl is applied here. Text it
        // cannot parse gives INADDR_NONE, and the call ends before any socket is made.
        address.sin_addr.s_addr = static_cast<ULONG>(inet_addr(host.c_str()));
        if (address.sin_addr.s_addr == INADDR_NONE) {
            ReportBindFailure(WSAEADDRNOTAVAIL, EADDRNOTAVAIL);
            return -1;
        }
    }
    SOCKET s = NewUdpSocket();
    if (s == INVALID_SOCKET) return -1;
    if (bind(s, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) return static_cast<int>(s);
    // Both codes are read at once, because the Sleep and closesocket below could overwrite them.
    int error = WSAGetLastError();
    int systemError = errno;
    if (error == WSAEADDRINUSE) {
        // Another user of the port may be closing it right now.
        Sleep(100);
        // The second attempt uses a fresh socket with the same options. Its own codes replace the
        // first ones, so the report describes the last failure.
        closesocket(s);
        s = NewUdpSocket();
        if (s == INVALID_SOCKET) return -1;
        if (bind(s, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) return static_cast<int>(s);
        error = WSAGetLastError();
        systemError = errno;
    }
    closesocket(s);
    ReportBindFailure(error, systemError);
    return -1;
}

int HandleReceivedDatagram(const char* data, size_t length, uint32_t binaryAddress, uint16_t port, int socket,
                           RakNet::RakPeer* peer, unsigned socketIndex)
{
    if (length == 0) return 0;
    PeerProxy::Address sender{binaryAddress, port};
    bool consumed = false;
    uint8_t kind = 0;
    // The proxy reports through consumed and kind. A consumed datagram still returns 1, since
    // something was read.
    PeerProxy::Instance().InspectInbound(data, length, static_cast<SOCKET>(socket), sender, consumed, kind);
    // Game traffic (kind 1) arrives only through a socket fork; without one it has nowhere to go.
    if (consumed || kind != PeerProxy::KIND_ENGINE) return 1;
    // The length was not zero on entry, so it can be zero here only if the inspection cut it down.
    // Such a datagram counts as read, but the peer gets nothing.
    if (length > 0) RakNet::ProcessIncomingDatagram(sender.address, sender.port, data, length, peer, socketIndex);
    return 1;
}

int ReceiveOnPeerSocket(int socket, RakNet::RakPeer* peer, unsigned socketIndex, bool skip, int& error)
{
    error = 0;
    if (skip || socket < 0) return 0;
    // One byte more than the largest datagram tells an oversized one, which is dropped whole.
    char buffer[LibrarySocketLayer::MAX_DATAGRAM + 1];
    sockaddr_in from{};
    const int received = SocketFork::ReceiveUnforked(socket, buffer, sizeof buffer, from);
    // The two special results are tested before the sign test below, so neither can be mistaken
    // for a socket error.
    if (received == SocketFork::NOTHING_WAITING) return 0;
    if (received == SocketFork::FORKED) {
        // The fork's listener reads the real socket and has offered every datagram to the peer
        // proxy already; the engine's share waits on the auxiliary socket behind the sender header.
        char forked[SocketFork::SENDER_HEADER_SIZE + LibrarySocketLayer::MAX_DATAGRAM + 1];
        size_t length = 0;
        uint32_t address = 0;
        uint16_t port = 0;
        const int got = SocketFork::ReceiveForEngine(socket, forked, sizeof forked, length, address, port);
        if (got <= 0) return got < 0 ? 1 : 0;
        // A length below the header size wraps round to a huge unsigned value, which the upper
        // limit on the next line rejects along with oversized data.
        const size_t dataLength = length - SocketFork::SENDER_HEADER_SIZE;
        if (dataLength == 0 || dataLength > LibrarySocketLayer::MAX_DATAGRAM) return 1;
        RakNet::ProcessIncomingDatagram(address, port, forked + SocketFork::SENDER_HEADER_SIZE, dataLength, peer,
                                        socketIndex);
        return 1;
    }
    if (received < 0) {
        const int code = WSAGetLastError();
        // Neither code means a broken socket: one says nothing is waiting, the other that an
        // earlier datagram reached a closed port. Error stays 0 for both.
        if (code == WSAEWOULDBLOCK || code == WSAECONNRESET) return 0;
        if (code == WSAEMSGSIZE) return 1;
        error = code;
        TimeStampedDebugMessage("Error while QPL tried reading from non-forked socket %i", code);
        return 0;
    }
    // A buffer of 1493 bytes that comes back full means a datagram over 1492. It is dropped but
    // returns 1, because it was taken off the socket.
    if (static_cast<size_t>(received) > LibrarySocketLayer::MAX_DATAGRAM) return 1;
    // The address stays in network byte order while the port is turned to host order.
    // SendFromPeerSocket expects the same mix.
    return HandleReceivedDatagram(buffer, static_cast<size_t>(received), from.sin_addr.s_addr, ntohs(from.sin_port),
                                  socket, peer, socketIndex);
}

int SendFromPeerSocket(const char* data, int socket, size_t length, uint32_t binaryAddress, uint16_t port, bool skip)
{
    // The socket is tested before skip, so a negative socket answers -1 even when the send is to
    // be skipped.
    if (socket < 0) return -1;
    if (skip) return 0;
    PeerProxy::Address destination{binaryAddress, port};
    const std::vector<char> datagram = PeerProxy::Instance().PrepareOutbound(data, length, destination, PeerProxy::KIND_ENGINE);
    // Filled only after PrepareOutbound, which may have redirected the destination to a relay.
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(destination.port);
    to.sin_addr.s_addr = destination.address;
    int sent = 0;
    // A send that takes nothing is tried again, a few times.
    for (int attempt = 0; attempt < 8 && sent == 0; ++attempt)
        sent = sendto(static_cast<SOCKET>(socket), datagram.data(), static_cast<int>(datagram.size()), 0,
                      reinterpret_cast<const sockaddr*>(&to), sizeof to);
    // A negative result ends the loop at once and gives the socket's error. Eight sends that each
    // took nothing are reported as WSAEWOULDBLOCK.
    if (sent < 0) return WSAGetLastError();
    return sent == 0 ? WSAEWOULDBLOCK : 0;
}

LibrarySocketLayer::LibrarySocketLayer()
{
    // Winsock counts its startups, so each layer object pairs this call with the WSACleanup in its
    // destructor. The layer should outlive the sockets made through it.
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
}

LibrarySocketLayer::~LibrarySocketLayer() { WSACleanup(); }

int LibrarySocketLayer::CreateBoundSocket(uint16_t port, const char* hostAddress)
{
    return CreateBoundUdpSocket(port, hostAddress);
}

int LibrarySocketLayer::SendTo(int socket, const char* data, size_t length, uint32_t binaryAddress, uint16_t port)
{
    return SendFromPeerSocket(data, socket, length, binaryAddress, port, false);
}

int LibrarySocketLayer::Receive(int socket, RakNet::RakPeer* peer, unsigned socketIndex, int& error)
{
    return ReceiveOnPeerSocket(socket, peer, socketIndex, false, error);
}

bool LibrarySocketLayer::GetBoundAddress(int socket, RakNet::SystemAddress& address)
{
    sockaddr_in bound{};
    int length = sizeof bound;
    // The caller's address is written only on success. For a socket bound to port 0 this is how
    // the port picked by the system is learned.
    if (socket < 0 || getsockname(static_cast<SOCKET>(socket), reinterpret_cast<sockaddr*>(&bound), &length) != 0 ||
        bound.sin_family != AF_INET)
        return false;
    address = RakNet::SystemAddress(bound.sin_addr.s_addr, ntohs(bound.sin_port));
    return true;
}

void LibrarySocketLayer::CloseSocket(int socket)
{
    if (socket >= 0) closesocket(static_cast<SOCKET>(socket));
}

bool ConfigureLibraryPeer(RakNet::RakPeer& peer, LibrarySocketLayer& layer)
{
    // If the peer refuses the layer, the throttle and the log are left untouched.
    if (!peer.SetSocketLayer(&layer)) return false;
    peer.SetConnectionThrottle(RakNet::RakPeer::LIBRARY_THROTTLE_MS);
    // The line is passed as an argument of "%s", so a percent sign in it is not read as a format.
    peer.SetConnectionLog([](const std::string& line) { TimeStampedDebugMessage("%s", line.c_str()); });
    return true;
}
