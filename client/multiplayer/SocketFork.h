// The socket fork: one UDP port shared by the library's peer and a second user in the process,
// which talks to remote hosts through loopback local proxies of the port.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/win32/WinSock2.h"

namespace RakNet {
class ReceiveEvent;
}

// The peer's read wait handed to OpenLocalProxy: null leaves the wait alone; this value says the
// caller has none, which refuses the fork.
RakNet::ReceiveEvent* const FORK_MISSING_READ_EVENT = reinterpret_cast<RakNet::ReceiveEvent*>(intptr_t(-1));

// Forks 'realSocket' (once) and opens the local proxy of remoteAddress:remotePort (once): the
// second user sends to 'localPort' on the loopback (or binding) address from 'substituteSocket'
// and receives the remote host's datagrams there. False when anything could not be made.
// 'opened' (optional) tells whether this call made the local proxy: a proxy that existed
// already hands back the substitute socket given out before, which its first taker owns.
bool OpenLocalProxy(const char16_t* remoteAddress, int realSocket, RakNet::ReceiveEvent* readEvent,
                    uint16_t remotePort, int* substituteSocket, uint16_t* localPort, bool* opened = nullptr);
// Shuts every fork down (their real sockets are closed) and waits for their listeners.
void ShutdownAllForks();
// The engine's side of every fork closes: datagrams for the engine are dropped from now on,
// local proxies go on.
void CloseForkedSockets();

class SocketFork {
public:
    static constexpr unsigned MAX_FORKS = 100;
    static constexpr unsigned MAX_LOCAL_PROXIES = 100;
    static constexpr size_t SENDER_HEADER_SIZE = 16;
    static constexpr size_t BUFFER_SIZE = 262144;

    // Per-datagram lines ("/logfork"); the others are always written.
    static void SetDatagramLogging(bool on);
    static bool DatagramLogging();
    // Switches them on when "/logfork" is one of the program's arguments (any case): those of
    // 'commandLine' (space-separated), or the process's own when it is null.
    static bool DetectDatagramLogging(const char* commandLine = nullptr);
    // Line sink for tests (null: the time-stamped debug output).
    using LogSink = void (*)(void* context, const std::string& line);
    static void SetLogSink(LogSink sink, void* context);

    // Whether 'realSocket' is forked (so that the peer reads it through the fork).
    static bool IsForked(int realSocket);
    // The fork's auxiliary port (0 without fork or once the engine side is closed).
    static uint16_t AuxiliaryPort(int realSocket);
    static unsigned ForkCount();
    static unsigned LocalProxyCount(int realSocket);
    // Reads one waiting datagram of the fork of 'realSocket' for the engine: only what the fork
    // itself sent (source = auxiliary address) with a valid sender header. 1 with data/sender
    // set, 0 when none waits or there is no fork, -1 for a dropped datagram (read again).
    static int ReceiveForEngine(int realSocket, char* buffer, size_t capacity, size_t& length,
                                uint32_t& senderAddress, uint16_t& senderPort);

    // Reads one datagram from 'realSocket' when no fork holds it, under the forks' lock, so that
    // a fork opened meanwhile (its listener reads the socket, made blocking) cannot come between
    // the check and the read; and only when one waits, so the read never blocks. FORKED when
    // the socket is forked (ReceiveForEngine reads it), NOTHING_WAITING when no datagram waits;
    // else recvfrom's result (-1 with the error in WSAGetLastError).
    static constexpr int FORKED = -2, NOTHING_WAITING = -3;
    static int ReceiveUnforked(int realSocket, char* buffer, int capacity, sockaddr_in& from);

    // The 16-byte sender header: family 2, port and address in network order, 8 zero bytes.
    static void WriteSenderHeader(char* header, uint32_t networkAddress, uint16_t hostPort);
    static bool ReadSenderHeader(const char* data, size_t length, uint32_t& networkAddress, uint16_t& hostPort);
};
