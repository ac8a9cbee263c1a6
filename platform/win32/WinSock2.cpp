// The Winsock 2 subset: Windows signatures and results over the POSIX side.
#include "platform/win32/WinSock2.h"
#include "platform/win32/WinSockPosix.h"

#include <cstdio>
#include <cstring>

namespace ws = bx::winsock;

// Exposes the Winsock calls by global name and forwards the socket work to the bx::winsock
// functions, which run the POSIX calls and keep the last error. Handles go through Fd on the way
// down, and new descriptors come back through ToSocket. Negative results become SOCKET_ERROR,
// except that the send and receive calls hand back their -1 as it is, since it already equals that
// value. WSAStartup must succeed before sockets are used. The address helpers are plain arithmetic
// that needs no start-up, but their shifts hold only for little-endian memory, hence this check.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the byte-order helpers assume a little-endian machine");

namespace {

intptr_t Fd(SOCKET s)
{
    // INVALID_SOCKET becomes -1, which the POSIX calls reject with EBADF, so the caller reads
    // WSAENOTSOCK.
    return s == INVALID_SOCKET ? -1 : static_cast<intptr_t>(s);
}

SOCKET ToSocket(intptr_t fd)
{
    // SOCKET is unsigned, so a failed call's -1 has to be replaced before a caller can compare it
    // with INVALID_SOCKET.
    return fd < 0 ? INVALID_SOCKET : static_cast<SOCKET>(fd);
}

} // namespace

// Errors are returned directly and not stored for WSAGetLastError. The start-up count rises only
// after both checks pass, so a failed call needs no matching WSACleanup.
int WSAStartup(WORD versionRequested, LPWSADATA data)
{
    // The major version is in the low byte: 0x0102 asks for 2.1, not 1.2.
    const int major = LOBYTE(versionRequested), minor = HIBYTE(versionRequested);
    if (major < 1 || (major == 1 && minor < 1))
        return WSAVERNOTSUPPORTED;
    if (!data)
        return WSAEFAULT;
    std::memset(data, 0, sizeof(*data));
    // A request above 2.2 is granted as 2.2, so 3.0 gives 0x0202; lower accepted versions are
    // echoed, so 1.1 stays 0x0101.
    data->wVersion = major > 2 || (major == 2 && minor > 2) ? MAKEWORD(2, 2) : versionRequested;
    data->wHighVersion = MAKEWORD(2, 2);
    std::snprintf(data->szDescription, sizeof(data->szDescription), "WinSock 2.0 on POSIX sockets");
    std::snprintf(data->szSystemStatus, sizeof(data->szSystemStatus), "Running");
    ws::Startup();
    return 0;
}

int WSACleanup() { return ws::Cleanup() < 0 ? SOCKET_ERROR : 0; }
int WSAGetLastError() { return ws::LastError(); }
void WSASetLastError(int error) { ws::SetLastError(error); }

SOCKET socket(int af, int type, int protocol) { return ToSocket(ws::Open(af, type, protocol)); }
int closesocket(SOCKET s) { return ws::Close(Fd(s)) < 0 ? SOCKET_ERROR : 0; }
int shutdown(SOCKET s, int how) { return ws::Shutdown(Fd(s), how) < 0 ? SOCKET_ERROR : 0; }
int bind(SOCKET s, const sockaddr* name, int namelen) { return ws::Bind(Fd(s), name, namelen) < 0 ? SOCKET_ERROR : 0; }
int listen(SOCKET s, int backlog) { return ws::Listen(Fd(s), backlog) < 0 ? SOCKET_ERROR : 0; }
SOCKET accept(SOCKET s, sockaddr* addr, int* addrlen) { return ToSocket(ws::Accept(Fd(s), addr, addrlen)); }
int connect(SOCKET s, const sockaddr* name, int namelen)
{
    return ws::Connect(Fd(s), name, namelen) < 0 ? SOCKET_ERROR : 0;
}
int send(SOCKET s, const char* buf, int len, int flags) { return ws::Send(Fd(s), buf, len, flags); }
int recv(SOCKET s, char* buf, int len, int flags) { return ws::Recv(Fd(s), buf, len, flags); }
int sendto(SOCKET s, const char* buf, int len, int flags, const sockaddr* to, int tolen)
{
    return ws::SendTo(Fd(s), buf, len, flags, to, tolen);
}
int recvfrom(SOCKET s, char* buf, int len, int flags, sockaddr* from, int* fromlen)
{
    return ws::RecvFrom(Fd(s), buf, len, flags, from, fromlen);
}
int setsockopt(SOCKET s, int level, int optname, const char* optval, int optlen)
{
    return ws::SetOption(Fd(s), level, optname, optval, optlen) < 0 ? SOCKET_ERROR : 0;
}
int getsockopt(SOCKET s, int level, int optname, char* optval, int* optlen)
{
    return ws::GetOption(Fd(s), level, optname, optval, optlen) < 0 ? SOCKET_ERROR : 0;
}
int getsockname(SOCKET s, sockaddr* name, int* namelen)
{
    return ws::SockName(Fd(s), name, namelen) < 0 ? SOCKET_ERROR : 0;
}
int getpeername(SOCKET s, sockaddr* name, int* namelen)
{
    return ws::PeerName(Fd(s), name, namelen) < 0 ? SOCKET_ERROR : 0;
}

int ioctlsocket(SOCKET s, LONG cmd, ULONG* argp)
{
    if (!argp) {
        ws::SetLastError(WSAEFAULT);
        return SOCKET_ERROR;
    }
    // Any non-zero value turns non-blocking mode on; the caller's value is only read.
    if (cmd == FIONBIO)
        return ws::SetNonBlocking(Fd(s), *argp != 0) < 0 ? SOCKET_ERROR : 0;
    if (cmd == FIONREAD) {
        uint32_t n = 0;
        if (ws::BytesWaiting(Fd(s), &n) < 0)
            return SOCKET_ERROR;
        *argp = n;
        return 0;
    }
    ws::SetLastError(WSAEINVAL);
    return SOCKET_ERROR;
}

// Swapping two bytes is its own inverse, so ntohs can reuse it: port 80 (0x0050) becomes 0x5000
// and back.
u_short htons(u_short v) { return static_cast<u_short>(((v & 0xff) << 8) | (v >> 8)); }
u_short ntohs(u_short v) { return htons(v); }
int ioctlsocket(SOCKET s, LONG cmd, unsigned long* argp)
{
    if (!argp)
        return ioctlsocket(s, cmd, static_cast<ULONG*>(nullptr));
    // unsigned long is 64 bits wide here and ULONG 32, so the call works on a local copy; writing
    // through a cast pointer would fill only half of the caller's variable.
    ULONG v = static_cast<ULONG>(*argp);
    const int r = ioctlsocket(s, cmd, &v);
    if (r == 0)
        *argp = v;
    return r;
}

ULONG htonl(ULONG v)
{
    return ((v & 0xffu) << 24) | ((v & 0xff00u) << 8) | ((v >> 8) & 0xff00u) | (v >> 24);
}
ULONG ntohl(ULONG v) { return htonl(v); }

unsigned long inet_addr(const char* text)
{
    if (!text)
        return INADDR_NONE;
    // Four decimal parts 0..255, separated by dots, nothing else.
    unsigned parts[4] = {0, 0, 0, 0};
    int part = 0, digits = 0;
    for (const char* p = text;; ++p) {
        if (*p >= '0' && *p <= '9') {
            parts[part] = parts[part] * 10 + static_cast<unsigned>(*p - '0');
            // Checking after each digit keeps the sum small, so it cannot overflow. Leading zeros
            // count as digits: "010" is 10, while "0001" fails.
            if (++digits > 3 || parts[part] > 255)
                return INADDR_NONE;
        } else if (*p == '.' && digits > 0 && part < 3) {
            ++part;
            digits = 0;
        } else if (*p == 0 && digits > 0 && part == 3) {
            break;
        } else {
            return INADDR_NONE;
        }
    }
    // Network order: the first part in the lowest byte in memory.
    return parts[0] | (parts[1] << 8) | (parts[2] << 16) | (static_cast<unsigned long>(parts[3]) << 24);
}

char* inet_ntoa(in_addr address)
{
    static thread_local char text[16];
    const ULONG a = address.S_un.S_addr;
    std::snprintf(text, sizeof(text), "%u.%u.%u.%u", static_cast<unsigned>(a & 0xff), static_cast<unsigned>((a >> 8) & 0xff),
                  static_cast<unsigned>((a >> 16) & 0xff), static_cast<unsigned>((a >> 24) & 0xff));
    return text;
}
