// Winsock calls carried out on POSIX sockets, with errno turned into WSA error numbers.
#include "platform/win32/WinSockPosix.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace bx::winsock {
namespace {

// Windows numbers of the levels and options this subset carries.
constexpr int kSolSocket = 0xffff;
constexpr int kSoReuseAddr = 0x0004, kSoKeepAlive = 0x0008, kSoBroadcast = 0x0020;
// These differ from the platform's own SO_ values, so they must go through MapOption before they
// reach a POSIX call. WSA errors are written as numbers in this file because WinSock2.h redefines
// structures and macros of the POSIX headers.
constexpr int kSoSndBuf = 0x1001, kSoRcvBuf = 0x1002, kSoSndTimeo = 0x1005, kSoRcvTimeo = 0x1006, kSoError = 0x1007;
constexpr int kIpProtoIp = 0, kIpProtoTcp = 6;
constexpr int kTcpNoDelay = 1;
constexpr int kIpMulticastIf = 9, kIpMulticastTtl = 10, kIpMulticastLoop = 11, kIpAddMembership = 12,
              kIpDropMembership = 13;

// Kept per thread so that one thread's failure does not overwrite another's. Successful calls
// leave the old value in place, so it means something only right after a failure.
thread_local int t_lastError = 0;
// Guards g_startups. It is not recursive, so code that holds it must not call Started or Check.
std::mutex g_mutex;
int g_startups = 0;

// Also used by GetOption for the pending error of a socket, not only for errno. Errors without a
// case of their own become 10022 (WSAEINVAL).
int FromErrno(int e)
{
    switch (e) {
    case EINTR: return 10004;
    case EBADF: return 10038;       // WSAENOTSOCK: not a socket of ours
    case EACCES: case EPERM: return 10013;
    case EFAULT: return 10014;
    case EINVAL: return 10022;
    case EMFILE: case ENFILE: return 10024;
    // EWOULDBLOCK has the same value as EAGAIN on Linux, so a case of its own would be a duplicate
    // label.
    case EAGAIN: return 10035;      // EWOULDBLOCK
    case EINPROGRESS: return 10035; // Windows answers a pending connect with WSAEWOULDBLOCK
    case EALREADY: return 10037;
    case ENOTSOCK: return 10038;
    case EDESTADDRREQ: return 10039;
    case EMSGSIZE: return 10040;
    case EPROTOTYPE: return 10041;
    case ENOPROTOOPT: return 10042;
    case EPROTONOSUPPORT: return 10043;
    case EOPNOTSUPP: return 10045;
    case EAFNOSUPPORT: return 10047;
    case EADDRINUSE: return 10048;
    case EADDRNOTAVAIL: return 10049;
    case ENETDOWN: return 10050;
    case ENETUNREACH: return 10051;
    case ECONNABORTED: return 10053;
    // EPIPE reaches this point because Send and SendTo suppress the signal that would otherwise
    // come with it.
    case ECONNRESET: case EPIPE: return 10054;
    case ENOBUFS: case ENOMEM: return 10055;
    case EISCONN: return 10056;
    case ENOTCONN: return 10057;
    case ESHUTDOWN: return 10058;
    case ETIMEDOUT: return 10060;
    case ECONNREFUSED: return 10061;
    case EHOSTUNREACH: return 10065;
    default: return 10022;
    }
}

// Must run straight after the failing call, before another library call can change errno. The -1
// lets callers return its result directly.
int Fail()
{
    t_lastError = FromErrno(errno);
    return -1;
}

// Runs at the head of the socket operations, so before start-up they fail without touching the
// descriptor.
bool Check()
{
    if (!Started()) {
        t_lastError = 10093;   // WSANOTINITIALISED
        return false;
    }
    return true;
}

int Ok(int result)
{
    return result < 0 ? Fail() : result;
}

} // namespace

int LastError() { return t_lastError; }
void SetLastError(int wsaError) { t_lastError = wsaError; }

bool Started()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_startups > 0;
}

int Startup()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    ++g_startups;
    return 0;
}

// The count never drops below zero: a call too many fails with WSANOTINITIALISED. Only the count
// changes here and no socket is closed, so callers should close theirs before the last clean-up,
// because Close itself needs a started state.
int Cleanup()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    if (g_startups == 0) {
        t_lastError = 10093;
        return -1;
    }
    --g_startups;
    return 0;
}

intptr_t Open(int af, int type, int protocol)
{
    if (!Check())
        return -1;
    if (af != AF_INET) {
        t_lastError = 10047;
        return -1;
    }
    // Types 1 and 2 are the Windows numbers for stream and datagram; others pass through for the
    // system to judge. SOCK_CLOEXEC keeps the descriptor from leaking into programs started with
    // exec.
    const int fd = ::socket(AF_INET, (type == 1 ? SOCK_STREAM : type == 2 ? SOCK_DGRAM : type) | SOCK_CLOEXEC, protocol);
    return fd < 0 ? Fail() : fd;
}

int Close(intptr_t fd) { return Check() ? Ok(::close(static_cast<int>(fd))) : -1; }

int Shutdown(intptr_t fd, int how)
{
    if (!Check())
        return -1;
    // 0 ends receiving and 1 ends sending; any other value, 2 included, ends both.
    const int h = how == 0 ? SHUT_RD : how == 1 ? SHUT_WR : SHUT_RDWR;
    return Ok(::shutdown(static_cast<int>(fd), h));
}

int Bind(intptr_t fd, const void* addr, int len)
{
    if (!Check())
        return -1;
    // The address can be passed on unconverted because the Windows sockaddr_in has the same field
    // layout as the Linux one, with port and address already in network order.
    return Ok(::bind(static_cast<int>(fd), static_cast<const sockaddr*>(addr), static_cast<socklen_t>(len)));
}

int Listen(intptr_t fd, int backlog) { return Check() ? Ok(::listen(static_cast<int>(fd), backlog)) : -1; }

intptr_t Accept(intptr_t fd, void* addr, int* len)
{
    if (!Check())
        return -1;
    // The length goes in as the buffer's size and comes out as the address's size. It needs a
    // local because socklen_t is not int. On failure the caller's length stays unchanged.
    socklen_t l = len ? static_cast<socklen_t>(*len) : 0;
    const int r = ::accept4(static_cast<int>(fd), static_cast<sockaddr*>(addr), addr ? &l : nullptr, SOCK_CLOEXEC);
    if (r < 0)
        return Fail();
    if (len)
        *len = static_cast<int>(l);
    return r;
}

int Connect(intptr_t fd, const void* addr, int len)
{
    if (!Check())
        return -1;
    // On a non-blocking socket the first call normally fails with EINPROGRESS, reported as 10035;
    // calling again while the connection is still pending gives EALREADY, reported as 10037.
    return Ok(::connect(static_cast<int>(fd), static_cast<const sockaddr*>(addr), static_cast<socklen_t>(len)));
}

int Send(intptr_t fd, const char* buf, int len, int flags)
{
    if (!Check())
        return -1;
    // Without MSG_NOSIGNAL, sending on a connection the peer has closed would raise SIGPIPE, which
    // ends the process by default. With it the call fails with EPIPE, reported as 10054. The
    // result may be less than len, so callers must send the rest themselves.
    const ssize_t r = ::send(static_cast<int>(fd), buf, static_cast<size_t>(len), (flags & ~0) | MSG_NOSIGNAL);
    return r < 0 ? Fail() : static_cast<int>(r);
}

int Recv(intptr_t fd, char* buf, int len, int flags)
{
    if (!Check())
        return -1;
    const ssize_t r = ::recv(static_cast<int>(fd), buf, static_cast<size_t>(len), flags);
    // 0 is not an error: on a stream it means that the peer has finished sending.
    return r < 0 ? Fail() : static_cast<int>(r);
}

int SendTo(intptr_t fd, const char* buf, int len, int flags, const void* to, int tolen)
{
    if (!Check())
        return -1;
    const ssize_t r = ::sendto(static_cast<int>(fd), buf, static_cast<size_t>(len), flags | MSG_NOSIGNAL,
                               static_cast<const sockaddr*>(to), static_cast<socklen_t>(tolen));
    return r < 0 ? Fail() : static_cast<int>(r);
}

int RecvFrom(intptr_t fd, char* buf, int len, int flags, void* from, int* fromlen)
{
    if (!Check())
        return -1;
    socklen_t l = fromlen ? static_cast<socklen_t>(*fromlen) : 0;
    const ssize_t r = ::recvfrom(static_cast<int>(fd), buf, static_cast<size_t>(len), flags,
                                 static_cast<sockaddr*>(from), from ? &l : nullptr);
    if (r < 0)
        return Fail();
    if (fromlen)
        *fromlen = static_cast<int>(l);
    return static_cast<int>(r);
}

namespace {

// Turns a Windows level and option into the POSIX pair; 0xffff with 0x1006 becomes SOL_SOCKET with
// SO_RCVTIMEO. On false the outputs must not be used, as the level may already be set.
bool MapOption(int level, int name, int& posixLevel, int& posixName)
{
    if (level == kSolSocket) {
        posixLevel = SOL_SOCKET;
        switch (name) {
        case kSoReuseAddr: posixName = SO_REUSEADDR; return true;
        case kSoKeepAlive: posixName = SO_KEEPALIVE; return true;
        case kSoBroadcast: posixName = SO_BROADCAST; return true;
        case kSoSndBuf: posixName = SO_SNDBUF; return true;
        case kSoRcvBuf: posixName = SO_RCVBUF; return true;
        case kSoSndTimeo: posixName = SO_SNDTIMEO; return true;
        case kSoRcvTimeo: posixName = SO_RCVTIMEO; return true;
        case kSoError: posixName = SO_ERROR; return true;
        }
    } else if (level == kIpProtoTcp && name == kTcpNoDelay) {
        posixLevel = IPPROTO_TCP;
        posixName = TCP_NODELAY;
        return true;
    } else if (level == kIpProtoIp) {
        posixLevel = IPPROTO_IP;
        switch (name) {
        case kIpMulticastIf: posixName = IP_MULTICAST_IF; return true;
        case kIpMulticastTtl: posixName = IP_MULTICAST_TTL; return true;
        case kIpMulticastLoop: posixName = IP_MULTICAST_LOOP; return true;
        case kIpAddMembership: posixName = IP_ADD_MEMBERSHIP; return true;
        case kIpDropMembership: posixName = IP_DROP_MEMBERSHIP; return true;
        }
    }
    return false;
}

} // namespace

int SetOption(intptr_t fd, int level, int name, const char* value, int len)
{
    if (!Check())
        return -1;
    int pl = 0, pn = 0;
    if (!MapOption(level, name, pl, pn) || !value || len < 1) {
        // A bad buffer takes precedence: 10014 (WSAEFAULT) is reported even when the option is
        // unknown as well, and 10042 (WSAENOPROTOOPT) only when the buffer is usable.
        t_lastError = !value || len < 1 ? 10014 : 10042;
        return -1;
    }
    // Windows takes a BOOL or DWORD for most options, and accepts a single byte for flags.
    uint32_t number = 0;
    if (len >= 4)
        std::memcpy(&number, value, 4);
    else
        number = static_cast<unsigned char>(value[0]);
    // Windows passes timeouts as milliseconds, POSIX as a timeval: 1500 becomes 1 s and 500000 µs.
    // Zero stays zero, which means no timeout.
    if (pn == SO_SNDTIMEO || pn == SO_RCVTIMEO) {
        timeval tv{};
        tv.tv_sec = number / 1000;
        tv.tv_usec = static_cast<suseconds_t>(number % 1000) * 1000;
        return Ok(::setsockopt(static_cast<int>(fd), pl, pn, &tv, sizeof(tv)));
    }
    // These take address structures, not numbers. A membership request holds two addresses in 8
    // bytes, so the caller's buffer is passed whole instead of the four bytes read above.
    if (pn == IP_ADD_MEMBERSHIP || pn == IP_DROP_MEMBERSHIP || pn == IP_MULTICAST_IF)
        return Ok(::setsockopt(static_cast<int>(fd), pl, pn, value, static_cast<socklen_t>(len)));
    int v = static_cast<int>(number);
    return Ok(::setsockopt(static_cast<int>(fd), pl, pn, &v, sizeof(v)));
}

// The answer is a 4-byte number whatever the option, so the buffer must hold at least 4 bytes and
// *len is set to 4 on success.
int GetOption(intptr_t fd, int level, int name, char* value, int* len)
{
    if (!Check())
        return -1;
    int pl = 0, pn = 0;
    if (!MapOption(level, name, pl, pn) || !value || !len || *len < 4) {
        t_lastError = !value || !len || *len < 4 ? 10014 : 10042;
        return -1;
    }
    uint32_t result = 0;
    if (pn == SO_SNDTIMEO || pn == SO_RCVTIMEO) {
        timeval tv{};
        socklen_t l = sizeof(tv);
        if (::getsockopt(static_cast<int>(fd), pl, pn, &tv, &l) < 0)
            return Fail();
        // Back to milliseconds: 1 s and 500000 µs give 1500.
        result = static_cast<uint32_t>(tv.tv_sec * 1000 + tv.tv_usec / 1000);
    } else {
        int v = 0;
        socklen_t l = sizeof(v);
        if (::getsockopt(static_cast<int>(fd), pl, pn, &v, &l) < 0)
            return Fail();
        // The pending error is an errno value and needs translating, so ECONNREFUSED reads as
        // 10061. Zero must skip the translation, since FromErrno(0) would turn "no error" into
        // 10022.
        result = static_cast<uint32_t>(pn == SO_ERROR && v ? FromErrno(v) : v);
    }
    std::memcpy(value, &result, 4);
    *len = 4;
    return 0;
}

int SockName(intptr_t fd, void* addr, int* len)
{
    if (!Check())
        return -1;
    socklen_t l = len ? static_cast<socklen_t>(*len) : 0;
    if (::getsockname(static_cast<int>(fd), static_cast<sockaddr*>(addr), &l) < 0)
        return Fail();
    if (len)
        *len = static_cast<int>(l);
    return 0;
}

// Fails with 10057 (WSAENOTCONN) while the socket has no peer.
int PeerName(intptr_t fd, void* addr, int* len)
{
    if (!Check())
        return -1;
    socklen_t l = len ? static_cast<socklen_t>(*len) : 0;
    if (::getpeername(static_cast<int>(fd), static_cast<sockaddr*>(addr), &l) < 0)
        return Fail();
    if (len)
        *len = static_cast<int>(l);
    return 0;
}

int SetNonBlocking(intptr_t fd, bool on)
{
    if (!Check())
        return -1;
    // F_SETFL replaces the whole set of status flags, so the current ones are read first and only
    // O_NONBLOCK is changed.
    const int flags = ::fcntl(static_cast<int>(fd), F_GETFL);
    if (flags < 0)
        return Fail();
    return Ok(::fcntl(static_cast<int>(fd), F_SETFL, on ? flags | O_NONBLOCK : flags & ~O_NONBLOCK));
}

int BytesWaiting(intptr_t fd, uint32_t* count)
{
    if (!Check())
        return -1;
    int n = 0;
    // FIONREAD is the system's own request number here, not the Windows one that ioctlsocket
    // compares with. It fills an int, hence the local. On a Linux datagram socket it gives the
    // size of the next datagram, not the total waiting.
    if (::ioctl(static_cast<int>(fd), FIONREAD, &n) < 0)
        return Fail();
    *count = static_cast<uint32_t>(n);
    return 0;
}

} // namespace bx::winsock
