// The Winsock 2 subset on POSIX sockets: IPv4 TCP and UDP sockets, options, non-blocking mode,
// and the address helpers (select, fd_set and timeval are left out: the C++ library already
// declares the POSIX ones). Structures have the Windows layouts; errors are the WSA
// numbers, read with WSAGetLastError.
#pragma once

#include "platform/win32/WinTypes.h"

using SOCKET = UINT_PTR;
using u_char = unsigned char;
using u_short = unsigned short;
using u_int = unsigned int;
// The C library's own u_long is 64-bit; Windows' is 32. Fields and results that are a
// Windows u_long use ULONG (32-bit); u_long itself is the C library's, for callers' variables.
using u_long = unsigned long;

#define INVALID_SOCKET (static_cast<SOCKET>(~0))
#define SOCKET_ERROR (-1)

#define AF_UNSPEC 0
#define AF_INET 2
#define PF_INET AF_INET
#define SOCK_STREAM 1
#define SOCK_DGRAM 2
#define IPPROTO_IP 0
#define IPPROTO_TCP 6
#define IPPROTO_UDP 17

#define SOL_SOCKET 0xffff
#define SO_REUSEADDR 0x0004
#define SO_KEEPALIVE 0x0008
#define SO_BROADCAST 0x0020
#define SO_SNDBUF 0x1001
#define SO_RCVBUF 0x1002
#define SO_SNDTIMEO 0x1005   // a DWORD of milliseconds
#define SO_RCVTIMEO 0x1006   // a DWORD of milliseconds
#define SO_ERROR 0x1007
#define TCP_NODELAY 0x0001
#define IP_MULTICAST_IF 9
#define IP_MULTICAST_TTL 10
#define IP_MULTICAST_LOOP 11
#define IP_ADD_MEMBERSHIP 12
#define IP_DROP_MEMBERSHIP 13

#define FIONBIO static_cast<LONG>(0x8004667Eu)
#define FIONREAD static_cast<LONG>(0x4004667Fu)

#define SD_RECEIVE 0
#define SD_SEND 1
#define SD_BOTH 2

#define INADDR_ANY static_cast<ULONG>(0x00000000)
#define INADDR_LOOPBACK static_cast<ULONG>(0x7f000001)
#define INADDR_BROADCAST static_cast<ULONG>(0xffffffff)
#define INADDR_NONE 0xffffffffu

#define WSABASEERR 10000
#define WSAEINTR 10004
#define WSAEBADF 10009
#define WSAEACCES 10013
#define WSAEFAULT 10014
#define WSAEINVAL 10022
#define WSAEMFILE 10024
#define WSAEWOULDBLOCK 10035
#define WSAEINPROGRESS 10036
#define WSAEALREADY 10037
#define WSAENOTSOCK 10038
#define WSAEDESTADDRREQ 10039
#define WSAEMSGSIZE 10040
#define WSAEPROTOTYPE 10041
#define WSAENOPROTOOPT 10042
#define WSAEPROTONOSUPPORT 10043
#define WSAEOPNOTSUPP 10045
#define WSAEAFNOSUPPORT 10047
#define WSAEADDRINUSE 10048
#define WSAEADDRNOTAVAIL 10049
#define WSAENETDOWN 10050
#define WSAENETUNREACH 10051
#define WSAECONNABORTED 10053
#define WSAECONNRESET 10054
#define WSAENOBUFS 10055
#define WSAEISCONN 10056
#define WSAENOTCONN 10057
#define WSAESHUTDOWN 10058
#define WSAETIMEDOUT 10060
#define WSAECONNREFUSED 10061
#define WSAEHOSTUNREACH 10065
#define WSASYSNOTREADY 10091
#define WSAVERNOTSUPPORTED 10092
#define WSANOTINITIALISED 10093

#define WSADESCRIPTION_LEN 256
#define WSASYS_STATUS_LEN 128

struct WSADATA {
    WORD wVersion;
    WORD wHighVersion;
    unsigned short iMaxSockets;
    unsigned short iMaxUdpDg;
    char* lpVendorInfo;
    char szDescription[WSADESCRIPTION_LEN + 1];
    char szSystemStatus[WSASYS_STATUS_LEN + 1];
};
using LPWSADATA = WSADATA*;

struct in_addr {
    union {
        struct {
            u_char s_b1, s_b2, s_b3, s_b4;
        } S_un_b;
        struct {
            u_short s_w1, s_w2;
        } S_un_w;
        ULONG S_addr;
    } S_un;
};
#define s_addr S_un.S_addr

struct sockaddr {
    u_short sa_family;
    char sa_data[14];
};

struct sockaddr_in {
    short sin_family;
    u_short sin_port;        // network byte order
    struct in_addr sin_addr; // network byte order
    char sin_zero[8];
};

struct ip_mreq {
    struct in_addr imr_multiaddr;
    struct in_addr imr_interface;
};

using SOCKADDR = sockaddr;
using SOCKADDR_IN = sockaddr_in;
using PSOCKADDR = sockaddr*;
using LPSOCKADDR = sockaddr*;

// Start-up and clean-up are counted; every other call fails with WSANOTINITIALISED before
// the first WSAStartup. Versions 1.1 to 2.2 are accepted.
int WSAStartup(WORD versionRequested, LPWSADATA data);
int WSACleanup();
int WSAGetLastError();
void WSASetLastError(int error);

SOCKET socket(int af, int type, int protocol);
int closesocket(SOCKET s);
int shutdown(SOCKET s, int how);
int bind(SOCKET s, const sockaddr* name, int namelen);
int listen(SOCKET s, int backlog);
SOCKET accept(SOCKET s, sockaddr* addr, int* addrlen);
// A non-blocking socket answers WSAEWOULDBLOCK while the connection is under way.
int connect(SOCKET s, const sockaddr* name, int namelen);
int send(SOCKET s, const char* buf, int len, int flags);
int recv(SOCKET s, char* buf, int len, int flags);
int sendto(SOCKET s, const char* buf, int len, int flags, const sockaddr* to, int tolen);
int recvfrom(SOCKET s, char* buf, int len, int flags, sockaddr* from, int* fromlen);
int setsockopt(SOCKET s, int level, int optname, const char* optval, int optlen);
int getsockopt(SOCKET s, int level, int optname, char* optval, int* optlen);
int getsockname(SOCKET s, sockaddr* name, int* namelen);
int getpeername(SOCKET s, sockaddr* name, int* namelen);
// FIONBIO (non-zero: non-blocking) and FIONREAD (bytes waiting).
int ioctlsocket(SOCKET s, LONG cmd, ULONG* argp);
int ioctlsocket(SOCKET s, LONG cmd, unsigned long* argp);

u_short htons(u_short v);
u_short ntohs(u_short v);
ULONG htonl(ULONG v);
ULONG ntohl(ULONG v);
// A dotted IPv4 text to an address in network order; INADDR_NONE when it is not one.
unsigned long inet_addr(const char* text);
// The dotted text of an address (a buffer of the calling thread, valid until the next call).
char* inet_ntoa(in_addr address);
