// The socket fork: listeners on forked ports and local proxies, one guarded process-wide table.
#include "client/multiplayer/SocketFork.h"

#include <atomic>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <strings.h>
#include <ctime>
#include <poll.h>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "client/multiplayer/LibrarySocketLayer.h"
#include "client/multiplayer/PeerProxy.h"
#include "engine/foundation/DebugLog.h"
#include "platform/raknet/ReceiveEvent.h"
#include "platform/win32/Threads.h"

namespace {

// Not among the Windows layer's names: a network reset on a datagram socket.
constexpr int NETWORK_RESET = 10052;

// A local wall-clock time split into fields for the closing log lines. A default one is all zeros,
// so a proxy that never saw a message logs 00/00/0000 00:00:00.000.
struct Stamp {
    int month = 0, day = 0, year = 0, hour = 0, minute = 0, second = 0, millisecond = 0;
    static Stamp Now()
    {
        const auto now = std::chrono::system_clock::now();
        const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
        std::tm local{};
        localtime_r(&seconds, &local);
        Stamp s;
        s.month = local.tm_mon + 1;
        s.day = local.tm_mday;
        s.year = local.tm_year + 1900;
        s.hour = local.tm_hour;
        s.minute = local.tm_min;
        s.second = local.tm_sec;
        s.millisecond = static_cast<int>(
            std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000);
        return s;
    }
};

struct Fork;

// Stands in for one remote host on one fork. The caller of OpenLocalProxy holds the substitute
// socket and sends to the own port; ListenToProxy reads that on the own socket and sends it out
// through the fork's real socket. In the other direction ListenToRemote sends from the own socket
// to the substitute address, so the own port looks like the remote host. The addresses and ports
// are valid only while inUse is set.
struct LocalProxy {
    std::atomic<bool> inUse{false};
    Fork* fork = nullptr;
    sockaddr_in remote{};
    SOCKET own = INVALID_SOCKET;
    SOCKET substitute = INVALID_SOCKET;
    u_short ownPort = 0, substitutePort = 0, remotePort = 0;
    sockaddr_in ownAddress{}, substituteAddress{};
    std::thread listener;
    Stamp lastOutgoing, lastIncoming;
    uint32_t sent = 0, received = 0;
};

// Takes over the reading of one real socket. Its listener sorts incoming datagrams by kind: engine
// ones go to the auxiliary socket, where ReceiveForEngine collects them, and game ones go to the
// local proxy of their sender. Once opened, the fork owns the real socket, and shutting the fork
// down closes that socket too.
struct Fork {
    std::atomic<bool> inUse{false};
    SOCKET real = INVALID_SOCKET;
    std::thread listener;
    u_short realPort = 0;
    SOCKET auxiliary = INVALID_SOCKET;
    u_short auxiliaryPort = 0;
    sockaddr_in auxiliaryAddress{};
    unsigned proxyCount = 0;
    LocalProxy proxies[SocketFork::MAX_LOCAL_PROXIES];
};

// Everything below is guarded by g_mutex, except the in-use flags, which listeners read while
// they wait. Sockets are closed only after the listeners that use them have been joined, so a
// listener never reads a descriptor that was reused meanwhile.
std::mutex g_mutex;
// Never destroyed: a game may leave its forks running when it exits (they serve it to the end),
// and destroying a record whose listener still runs would end the process at its exit.
Fork* g_forks = nullptr;
// Tells whether the socket library is held for the forks. It goes false in ShutdownAllForks while
// the table stays allocated, so a later open starts the library again and reuses the table.
bool g_initialised = false;
unsigned g_forkCount = 0;
std::atomic<bool> g_logDatagrams{false};
// Lines come from every thread; the sink is called under its own lock (never taken before g_mutex).
std::mutex g_logMutex;
SocketFork::LogSink g_sink = nullptr;
void* g_sinkContext = nullptr;

void Log(const char* format, ...) __attribute__((format(printf, 1, 2)));
void Log(const char* format, ...)
{
    // Longer lines are cut at 1023 characters.
    char line[1024];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(line, sizeof line, format, arguments);
    va_end(arguments);
    // The sink runs with this non-recursive lock held, so it must neither log through the fork nor
    // call SetLogSink.
    std::lock_guard<std::mutex> lock(g_logMutex);
    if (g_sink)
        g_sink(g_sinkContext, line);
    else
        TimeStampedDebugMessage("%s", line);
}

std::string Dotted(ULONG networkAddress)
{
    in_addr a{};
    a.s_addr = networkAddress;
    return inet_ntoa(a);
}

// The loopback address, or the binding address when one is set.
ULONG LocalHostAddress()
{
    const std::string binding = GetBindingAddress();
    // A binding text that does not parse as a dotted address is passed over, and loopback is used.
    if (!binding.empty()) {
        const ULONG a = static_cast<ULONG>(inet_addr(binding.c_str()));
        if (a != INADDR_NONE) return a;
    }
    return htonl(INADDR_LOOPBACK);
}

sockaddr_in MakeSockaddr(ULONG networkAddress, u_short hostPort)
{
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = networkAddress;
    a.sin_port = htons(hostPort);
    return a;
}

bool SameAddress(const sockaddr_in& a, const sockaddr_in& b)
{
    return a.sin_addr.s_addr == b.sin_addr.s_addr && a.sin_port == b.sin_port;
}

bool LocalPort(SOCKET s, u_short& port)
{
    sockaddr_in a{};
    int length = sizeof a;
    if (getsockname(s, reinterpret_cast<sockaddr*>(&a), &length) != 0) return false;
    port = ntohs(a.sin_port);
    return true;
}

void SetBlocking(SOCKET s, bool blocking)
{
    ULONG nonBlocking = blocking ? 0 : 1;
    ioctlsocket(s, FIONBIO, &nonBlocking);
}

int SendDatagram(SOCKET s, const char* data, int length, const sockaddr_in& destination)
{
    if (sendto(s, data, length, 0, reinterpret_cast<const sockaddr*>(&destination), sizeof destination) >= 0) return 0;
    const int error = WSAGetLastError();
    if (g_logDatagrams.load())
        Log("Error %i while writing to host at port %i (connection activity)", error, ntohs(destination.sin_port));
    return error;
}

// After a failed receive: a pause before the listener reads again, except after a reset.
void AfterReceiveError(int error, const std::atomic<bool>& inUse, u_short errorPort, u_short disconnectPort)
{
    // An empty queue pauses silently and a reset returns at once. The disconnect group logs
    // disconnectPort and other errors log errorPort; ListenToProxy passes different ports for the
    // two. Both log only while the record is in use, so the errors of a closing socket stay quiet.
    switch (error) {
    case WSAEWOULDBLOCK:
        break;
    case WSAECONNRESET:
        return;
    case WSAECONNABORTED:
    case NETWORK_RESET:
    case WSAEINVAL:
    case WSAESHUTDOWN:
        if (inUse.load()) Log("Disconnect error %i while reading from port %i (connection activity)", error, disconnectPort);
        break;
    default:
        // Unlisted errors pause too, so that a lasting one cannot spin a core.
        if (inUse.load()) Log("Error %i while reading from port %i (connection activity)", error, errorPort);
        break;
    }
    Sleep(10);
}

// Call with g_mutex held. The table is allocated once and kept; the library start is repeated
// after a ShutdownAllForks, which ends it.
void EnsureForkTable()
{
    if (!g_forks) g_forks = new Fork[SocketFork::MAX_FORKS];
    // The forks keep the socket library up of their own: the peer that lent its socket may
    // end (and release the library) before the forks are shut down.
    if (!g_initialised) {
        WSADATA data;
        WSAStartup(MAKEWORD(2, 2), &data);
    }
    g_initialised = true;
}

// Call with g_mutex held. GetOrOpenFork looks here before it opens a fork, so a real socket has at
// most one. A negative socket or a table not yet made gives null.
Fork* FindForkLocked(int realSocket)
{
    if (!g_forks || realSocket < 0) return nullptr;
    Fork* found = nullptr;
    for (unsigned i = 0; i < SocketFork::MAX_FORKS; ++i)
        if (g_forks[i].inUse.load() && g_forks[i].real == static_cast<SOCKET>(realSocket)) found = &g_forks[i];
    return found;
}

// Address and port must both match: two hosts behind one public address on ports 5000 and 5001
// have separate proxies.
LocalProxy* FindLocalProxyByAddress(Fork& fork, const sockaddr_in& remote)
{
    for (LocalProxy& p : fork.proxies)
        if (p.inUse.load() && SameAddress(p.remote, remote)) return &p;
    return nullptr;
}

// Listener thread of a fork. It gets the real socket and port as copies, because shutting the fork
// down resets fork->real while this thread may still be in recvfrom; the descriptor itself is
// closed only after the join.
void ListenToRemote(Fork* fork, SOCKET real, u_short realPort)
{
    Log("SocketFork: -ListenToRemote Thread Starting (ThreadID %i) for port %i", static_cast<int>(GetCurrentThreadId()),
        realPort);
    std::vector<char> buffer(SocketFork::SENDER_HEADER_SIZE + SocketFork::BUFFER_SIZE);
    // Data is received behind a gap of SENDER_HEADER_SIZE bytes, left free for the header of
    // engine datagrams.
    char* const room = buffer.data() + SocketFork::SENDER_HEADER_SIZE;
    while (fork->inUse.load()) {
        sockaddr_in from{};
        int fromLength = sizeof from;
        const int received = recvfrom(real, room, static_cast<int>(SocketFork::BUFFER_SIZE), 0,
                                      reinterpret_cast<sockaddr*>(&from), &fromLength);
        if (received < 0) {
            AfterReceiveError(WSAGetLastError(), fork->inUse, realPort, realPort);
            continue;
        }
        // A shutdown also ends the wait, with a length of 0, so the flag is read again before
        // anything is handled.
        if (received == 0 || !fork->inUse.load()) continue;
        const char* data = room;
        size_t length = static_cast<size_t>(received);
        PeerProxy::Address sender{from.sin_addr.s_addr, ntohs(from.sin_port)};
        bool consumed = false;
        uint8_t kind = 0;
        // From here on data, length and sender are used as this call leaves them, not as recvfrom
        // gave them. It runs without g_mutex.
        PeerProxy::Instance().InspectInbound(data, length, real, sender, consumed, kind);
        if (consumed) continue;
        // Taken only after the blocking read, so a quiet socket never holds up other threads. It
        // keeps the auxiliary socket and the proxies from being closed during the send.
        std::lock_guard<std::mutex> lock(g_mutex);
        if (kind == PeerProxy::KIND_ENGINE) {
            // After CloseForkedSockets engine datagrams are dropped here, while game datagrams
            // still go on to their proxies.
            if (fork->auxiliary == INVALID_SOCKET) continue;
            // The header goes into the room in front of the data: nothing is copied.
            char* header = const_cast<char*>(data) - SocketFork::SENDER_HEADER_SIZE;
            SocketFork::WriteSenderHeader(header, sender.address, sender.port);
            SendDatagram(fork->auxiliary, header, static_cast<int>(length + SocketFork::SENDER_HEADER_SIZE),
                         fork->auxiliaryAddress);
        } else if (kind == PeerProxy::KIND_GAME) {
            const sockaddr_in senderAddress = MakeSockaddr(sender.address, sender.port);
            LocalProxy* proxy = FindLocalProxyByAddress(*fork, senderAddress);
            if (!proxy) {
                if (g_logDatagrams.load()) {
                    if (fork->auxiliary != INVALID_SOCKET)
                        Log("%i bytes of data read from %s:%i on port %i, destination is QPL-Only at/via fork port %i",
                            static_cast<int>(length), Dotted(sender.address).c_str(), sender.port, realPort,
                            fork->auxiliaryPort);
                    else
                        Log("%i bytes of data read from %s:%i on port %i, destination is NOONE, as QPL-Listener has been "
                            "closed",
                            static_cast<int>(length), Dotted(sender.address).c_str(), sender.port, realPort);
                }
                continue;
            }
            proxy->received += static_cast<uint32_t>(length);
            proxy->lastIncoming = Stamp::Now();
            // Sent from the own socket, so the receiver sees the own port as the sender and its
            // answer comes back to ListenToProxy.
            SendDatagram(proxy->own, data, static_cast<int>(length), proxy->substituteAddress);
            if (g_logDatagrams.load())
                Log("%i bytes of data read from %s:%i on port %i, sending to QPL at/via fork port %i and to Skarnhold fork "
                    "at %s:%i via 127.0.0.1:%i",
                    static_cast<int>(length), Dotted(sender.address).c_str(), sender.port, realPort, fork->auxiliaryPort,
                    Dotted(proxy->substituteAddress.sin_addr.s_addr).c_str(), proxy->substitutePort, proxy->ownPort);
        }
    }
    Log("SocketFork: -ListenToRemote Thread Exiting (ThreadID %i) for port %i", static_cast<int>(GetCurrentThreadId()),
        realPort);
}

// Listener thread of a local proxy: carries outgoing datagrams from the own socket to the real
// one. The sockets, ports and addresses are passed by value, because closing the proxy clears them
// in the record; through the pointer the thread only reads the in-use flag and updates the
// outgoing counter and time.
void ListenToProxy(LocalProxy* proxy, SOCKET own, SOCKET real, u_short ownPort, u_short realPort,
                   sockaddr_in substituteAddress, sockaddr_in remote)
{
    Log("SocketFork: -ListenToProxy Thread Starting (ThreadID %i) for local-proxy %i using outgoing port %i",
        static_cast<int>(GetCurrentThreadId()), ownPort, realPort);
    std::vector<char> buffer(PeerProxy::HEADER_SIZE + SocketFork::BUFFER_SIZE);
    char* const room = buffer.data() + PeerProxy::HEADER_SIZE;
    const std::string remoteText = Dotted(remote.sin_addr.s_addr);
    while (proxy->inUse.load()) {
        sockaddr_in from{};
        int fromLength = sizeof from;
        const int received = recvfrom(own, room, static_cast<int>(SocketFork::BUFFER_SIZE), 0,
                                      reinterpret_cast<sockaddr*>(&from), &fromLength);
        if (received < 0) {
            AfterReceiveError(WSAGetLastError(), proxy->inUse, ownPort, realPort);
            continue;
        }
        // Only the substitute socket speaks through this proxy: another local program cannot
        // send under the remote host's connection.
        if (received == 0 || !proxy->inUse.load() || !SameAddress(from, substituteAddress)) continue;
        if (g_logDatagrams.load())
            Log("%i PROXIED bytes of data read from %s:%i on port %i, sending to %s:%i via 127.0.0.1:%i", received,
                Dotted(from.sin_addr.s_addr).c_str(), ntohs(from.sin_port), ownPort, remoteText.c_str(),
                ntohs(remote.sin_port), realPort);
        {
            // Only the counter and the time need the lock. The send below runs without it: the
            // real socket is closed only after this thread has been joined.
            std::lock_guard<std::mutex> lock(g_mutex);
            proxy->sent += static_cast<uint32_t>(received);
            proxy->lastOutgoing = Stamp::Now();
        }
        PeerProxy::Address destination{remote.sin_addr.s_addr, ntohs(remote.sin_port)};
        const size_t total = PeerProxy::HEADER_SIZE + static_cast<size_t>(received);
        PeerProxy::Instance().PrepareOutbound(buffer.data(), total, destination, PeerProxy::KIND_GAME);
        SendDatagram(real, buffer.data(), static_cast<int>(total), MakeSockaddr(destination.address, destination.port));
        if (g_logDatagrams.load())
            Log("Sending %i PEER-PROXIED bytes of data to %s:%i through 127.0.0.1:%i", static_cast<int>(total),
                Dotted(destination.address).c_str(), ntohs(remote.sin_port), realPort);
    }
    Log("SocketFork: -ListenToProxy Thread Exiting (ThreadID %i) for local-proxy %i using outgoing port %i",
        static_cast<int>(GetCurrentThreadId()), ownPort, realPort);
}

// Sockets and threads a closing record leaves to be ended outside the lock: shut down (which
// wakes their blocked listeners), joined, then closed.
struct Leftovers {
    std::vector<SOCKET> shutDown;
    std::vector<SOCKET> close;
    std::vector<std::thread> threads;
    // Run without g_mutex: a listener may need it to finish its current datagram, and joining with
    // it held would deadlock.
    void Finish()
    {
        for (SOCKET s : shutDown) shutdown(s, SD_RECEIVE);
        for (std::thread& t : threads)
            if (t.joinable()) t.join();
        for (SOCKET s : close) closesocket(s);
    }
};

// Call with g_mutex held; the caller runs Finish on the leftovers after releasing it. A record
// that is already closed is left alone, so a second close does nothing.
void CloseLocalProxyLocked(LocalProxy& proxy, Leftovers& leftovers)
{
    if (!proxy.inUse.load() || !proxy.fork) return;
    Fork& fork = *proxy.fork;
    // Cleared before anything else, so the listener's loop ends when the shutdown wakes it.
    proxy.inUse.store(false);
    Log("SocketFork: Closing localproxy.");
    const std::string remoteText = Dotted(proxy.remote.sin_addr.s_addr);
    const Stamp& in = proxy.lastIncoming;
    const Stamp& out = proxy.lastOutgoing;
    Log("SocketFork: -Ending routing incoming data recieved on port %i sent from %s:%i to local-port %i via local-port "
        "%i.   (%i total bytes recieved from this remote-host ; last incoming message @ %02i/%02i/%04i "
        "%02i:%02i:%02i.%03i)",
        fork.realPort, remoteText.c_str(), proxy.remotePort, proxy.substitutePort, proxy.ownPort,
        static_cast<int>(proxy.received), in.month, in.day, in.year, in.hour, in.minute, in.second, in.millisecond);
    Log("SocketFork: -Ending routing outgoing data recieved on local-port %i (sent from local-port %i) to %s:%i via port "
        "%i. (%i total bytes sent to this remote-host ; last outgoing message @ %02i/%02i/%04i %02i:%02i:%02i.%03i)",
        proxy.ownPort, proxy.substitutePort, remoteText.c_str(), proxy.remotePort, fork.realPort,
        static_cast<int>(proxy.sent), out.month, out.day, out.year, out.hour, out.minute, out.second, out.millisecond);
    // The substitute socket belongs to whoever received it: forgotten, never closed.
    proxy.substitute = INVALID_SOCKET;
    if (proxy.own != INVALID_SOCKET) {
        leftovers.shutDown.push_back(proxy.own);
        leftovers.close.push_back(proxy.own);
    }
    proxy.own = INVALID_SOCKET;
    if (proxy.listener.joinable()) leftovers.threads.push_back(std::move(proxy.listener));
    proxy.remote = sockaddr_in{};
    proxy.ownAddress = proxy.substituteAddress = sockaddr_in{};
    proxy.ownPort = proxy.substitutePort = proxy.remotePort = 0;
    proxy.lastIncoming = proxy.lastOutgoing = Stamp{};
    proxy.sent = proxy.received = 0;
    if (fork.proxyCount > 0) --fork.proxyCount;
}

// Call with g_mutex held. Closes the fork with its real socket, auxiliary socket and proxies by
// moving them into the leftovers. The proxies' listeners also send on the real socket, so it may
// be closed only when Finish has joined them.
void ShutdownForkLocked(Fork& fork, Leftovers& leftovers)
{
    if (!fork.inUse.load()) return;
    fork.inUse.store(false);
    Log("SocketFork: Shutting down fork for port %i", fork.realPort);
    if (fork.real != INVALID_SOCKET) {
        leftovers.shutDown.push_back(fork.real);
        leftovers.close.push_back(fork.real);
    }
    // No listener waits on this socket, so it needs no shutdown before the close.
    if (fork.auxiliary != INVALID_SOCKET) leftovers.close.push_back(fork.auxiliary);
    fork.real = fork.auxiliary = INVALID_SOCKET;
    for (LocalProxy& proxy : fork.proxies) CloseLocalProxyLocked(proxy, leftovers);
    if (fork.listener.joinable()) leftovers.threads.push_back(std::move(fork.listener));
    if (g_forkCount > 0) --g_forkCount;
}

// Undoes what a fork that failed to open made; the caller's socket stays as it was.
void AbandonForkLocked(Fork& fork)
{
    // Closed directly: the listener is started only after the last step that can fail, so no
    // thread uses it yet.
    if (fork.auxiliary != INVALID_SOCKET) closesocket(fork.auxiliary);
    fork.auxiliary = INVALID_SOCKET;
    fork.real = INVALID_SOCKET;
    fork.inUse.store(false);
    if (g_forkCount > 0) --g_forkCount;
}

// Call with g_mutex held. Returns the fork that has this real socket, or fills a free slot; an
// existing one is returned without looking at readEvent. Each failure after the slot is taken goes
// through AbandonForkLocked, which gives the slot and the count back.
Fork* GetOrOpenFork(int realSocket, RakNet::ReceiveEvent* readEvent)
{
    if (realSocket < 0) return nullptr;
    if (Fork* existing = FindForkLocked(realSocket)) return existing;
    Fork* fork = nullptr;
    // Free means that the flag is off and no thread is left in the slot: assigning a new thread
    // over a joinable one ends the program.
    for (unsigned i = 0; i < SocketFork::MAX_FORKS && !fork; ++i)
        if (!g_forks[i].inUse.load() && !g_forks[i].listener.joinable()) fork = &g_forks[i];
    if (!fork) {
        Log("SOCKETFILTER ERROR: Out of slots of for socket filtering - aborting filter creation");
        return nullptr;
    }
    ++g_forkCount;
    fork->inUse.store(true);
    fork->real = static_cast<SOCKET>(realSocket);
    fork->proxyCount = 0;
    const int auxiliary = CreateBoundUdpSocket(0, nullptr);
    if (auxiliary < 0) {
        Log("SOCKETFILTER ERROR: Failed creating new socket (error:%i) - aborting filter creation", WSAGetLastError());
        AbandonForkLocked(*fork);
        return nullptr;
    }
    fork->auxiliary = static_cast<SOCKET>(auxiliary);
    u_short auxiliaryPort = 0, realPort = 0;
    if (!LocalPort(fork->auxiliary, auxiliaryPort) || !LocalPort(fork->real, realPort)) {
        Log("SOCKETFILTER ERROR: Failed getting name of socket (error:%i) - aborting filter creation", WSAGetLastError());
        AbandonForkLocked(*fork);
        return nullptr;
    }
    // The fork sends engine datagrams from the auxiliary socket to this very address, its own.
    // ReceiveForEngine recognises them by that sender.
    fork->auxiliaryAddress = MakeSockaddr(LocalHostAddress(), auxiliaryPort);
    fork->auxiliaryPort = auxiliaryPort;
    fork->realPort = realPort;
    // The marker value is refused, while a null event means there is no wait to redirect and the
    // fork opens without one.
    if (readEvent == FORK_MISSING_READ_EVENT) {
        Log("SOCKETFILTER ERROR: Associated read event from RakNet required - aborting filter creation");
        AbandonForkLocked(*fork);
        return nullptr;
    }
    // The peer's wait for the real socket watches the auxiliary socket from now on.
    if (readEvent && !readEvent->WaitOn(realSocket, auxiliary)) {
        Log("SOCKETFILTER ERROR: Failed resetting read event for s_remote (error:%i) - aborting filter creation",
            WSAEINVAL);
        AbandonForkLocked(*fork);
        return nullptr;
    }
    // The listener waits inside recvfrom; a non-blocking socket would send it through
    // WSAEWOULDBLOCK and the 10 ms pause again and again.
    SetBlocking(fork->real, true);
    fork->listener = std::thread(ListenToRemote, fork, fork->real, realPort);
    Log("SocketFork: Opening fork for port %i", realPort);
    Log("SocketFork: -Forked output now going to aux port %i", auxiliaryPort);
    return fork;
}

// Call with g_mutex held. opened tells a new proxy from one found for the same remote address. On
// failure the sockets made here are closed or left in leftovers, and null is returned.
LocalProxy* GetOrOpenLocalProxy(Fork* fork, const sockaddr_in& remote, Leftovers& leftovers, bool& opened)
{
    opened = false;
    if (!fork) return nullptr;
    if (LocalProxy* existing = FindLocalProxyByAddress(*fork, remote)) return existing;
    LocalProxy* proxy = nullptr;
    for (LocalProxy& p : fork->proxies)
        if (!p.inUse.load() && !p.listener.joinable()) {
            proxy = &p;
            break;
        }
    if (!proxy) {
        Log("SOCKETFILTER ERROR: Out of slots of for local proxies - aborting localproxy creation");
        return nullptr;
    }
    proxy->fork = fork;
    proxy->remote = remote;
    proxy->lastIncoming = proxy->lastOutgoing = Stamp{};
    proxy->sent = proxy->received = 0;
    proxy->inUse.store(true);
    ++fork->proxyCount;
    const ULONG host = LocalHostAddress();
    LocalProxy& first = fork->proxies[0];
    bool madeSubstitute = false;
    // A proxy in a later slot shares the substitute socket of slot 0, so the game can reach
    // several hosts over one socket and tell them apart by own port: a datagram for host A goes to
    // A's own port, one for B to B's. A proxy placed in slot 0 gets a new socket.
    if (&first != proxy && first.inUse.load() && first.substitute != INVALID_SOCKET) {
        proxy->substitute = first.substitute;
        proxy->substitutePort = first.substitutePort;
    } else {
        const int s = CreateBoundUdpSocket(0, nullptr);
        proxy->substitute = s < 0 ? INVALID_SOCKET : static_cast<SOCKET>(s);
        madeSubstitute = s >= 0;
    }
    const int own = proxy->substitute == INVALID_SOCKET ? -1 : CreateBoundUdpSocket(0, nullptr);
    proxy->own = own < 0 ? INVALID_SOCKET : static_cast<SOCKET>(own);
    const auto fail = [&](const char* line) {
        // Logged first, because the closing calls may replace the last error.
        Log(line, WSAGetLastError());
        // A substitute socket nobody has received yet would otherwise stay open for nobody.
        if (madeSubstitute) closesocket(proxy->substitute);
        CloseLocalProxyLocked(*proxy, leftovers);
        return nullptr;
    };
    if (proxy->substitute == INVALID_SOCKET || proxy->own == INVALID_SOCKET)
        return fail("SOCKETFILTER ERROR: Failed creating new socket (error:%i) - aborting localproxy creation");
    u_short substitutePort = 0, ownPort = 0;
    if (!LocalPort(proxy->substitute, substitutePort) || !LocalPort(proxy->own, ownPort))
        return fail("SOCKETFILTER ERROR: Failed getting name of socket (error:%i) - aborting localproxy creation");
    // The substitute goes to the caller and does not block it; the own socket must block, as its
    // listener waits in recvfrom.
    SetBlocking(proxy->substitute, false);
    SetBlocking(proxy->own, true);
    proxy->substitutePort = substitutePort;
    proxy->ownPort = ownPort;
    proxy->remotePort = ntohs(remote.sin_port);
    proxy->substituteAddress = MakeSockaddr(host, substitutePort);
    proxy->ownAddress = MakeSockaddr(host, ownPort);
    proxy->listener = std::thread(ListenToProxy, proxy, proxy->own, fork->real, ownPort, fork->realPort,
                                  proxy->substituteAddress, remote);
    const std::string remoteText = Dotted(remote.sin_addr.s_addr);
    Log("SocketFork: Opening localproxy.");
    Log("SocketFork: -Routing incoming data recieved on port %i sent from %s:%i to local-port %i via local-port %i.",
        fork->realPort, remoteText.c_str(), proxy->remotePort, substitutePort, ownPort);
    Log("SocketFork: -Routing outgoing data recieved on local-port %i (sent from local-port %i) to %s:%i via port %i.",
        ownPort, substitutePort, remoteText.c_str(), proxy->remotePort, fork->realPort);
    opened = true;
    return proxy;
}

} // namespace

bool OpenLocalProxy(const char16_t* remoteAddress, int realSocket, RakNet::ReceiveEvent* readEvent, uint16_t remotePort,
                    int* substituteSocket, uint16_t* localPort, bool* opened)
{
    Leftovers leftovers;
    bool found = false, made = false;
    if (opened) *opened = false;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        EnsureForkTable();
        if (realSocket < 0 || !substituteSocket || !localPort || !remoteAddress) return false;
        std::string narrow;
        // A character outside ASCII becomes a question mark, which inet_addr rejects, so it cannot
        // turn into a digit by being cut to eight bits.
        for (const char16_t* c = remoteAddress; *c; ++c) narrow.push_back(*c < 0x80 ? static_cast<char>(*c) : '?');
        const ULONG address = static_cast<ULONG>(inet_addr(narrow.c_str()));
        if (address == INADDR_NONE) return false;
        Fork* fork = GetOrOpenFork(realSocket, readEvent);
        // A null fork gives a null proxy. A fork opened for a proxy that then fails stays open and
        // is found by the next call for the same socket.
        LocalProxy* proxy = GetOrOpenLocalProxy(fork, MakeSockaddr(address, remotePort), leftovers, made);
        if (proxy) {
            *substituteSocket = static_cast<int>(proxy->substitute);
            *localPort = proxy->ownPort;
            found = true;
            if (opened) *opened = made;
        }
    }
    leftovers.Finish();
    return found;
}

// Ends the listeners and closes their sockets, the forked real sockets included; a second call
// does nothing until a new open. Must not be called on a listener thread, which would have to join
// itself.
void ShutdownAllForks()
{
    Leftovers leftovers;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        if (!g_initialised) return;
        g_initialised = false;
        for (unsigned i = 0; i < SocketFork::MAX_FORKS; ++i) ShutdownForkLocked(g_forks[i], leftovers);
        g_forkCount = 0;
    }
    leftovers.Finish();
    // Balances the WSAStartup of EnsureForkTable, and comes after the sockets have been closed.
    WSACleanup();
}

// Cuts the engine off while the forks go on serving the game: listeners, real sockets and proxies
// stay. AuxiliaryPort then gives 0 and ReceiveForEngine finds nothing.
void CloseForkedSockets()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    if (!g_initialised) return;
    for (unsigned i = 0; i < SocketFork::MAX_FORKS; ++i) {
        Fork& fork = g_forks[i];
        if (!fork.inUse.load() || fork.auxiliary == INVALID_SOCKET) continue;
        Log("SocketFork: Closing RakNet auxillary socket-fork (on local-port %i) for incoming port %i", fork.auxiliaryPort,
            fork.realPort);
        // The listener sends to it only under the lock, so it can close at once.
        closesocket(fork.auxiliary);
        fork.auxiliary = INVALID_SOCKET;
    }
}

void SocketFork::SetDatagramLogging(bool on) { g_logDatagrams.store(on); }
bool SocketFork::DatagramLogging() { return g_logDatagrams.load(); }

bool SocketFork::DetectDatagramLogging(const char* commandLine)
{
    std::string arguments;
    char separator = ' ';
    if (commandLine) {
        arguments = commandLine;
    } else {
        // The process's arguments, each ended by a zero byte.
        if (FILE* file = std::fopen("/proc/self/cmdline", "rb")) {
            char chunk[4096];
            size_t n = 0;
            while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0) arguments.append(chunk, n);
            std::fclose(file);
        }
        separator = '\0';
    }
    bool found = false;
    size_t start = 0;
    while (start <= arguments.size() && !found) {
        size_t end = arguments.find(separator, start);
        if (end == std::string::npos) end = arguments.size();
        const std::string word = arguments.substr(start, end - start);
        // The whole word must match, in any letter case: /LogFork is found, /logforks is not.
        found = word.size() == 8 && strncasecmp(word.c_str(), "/logfork", 8) == 0;
        start = end + 1;
    }
    if (found) g_logDatagrams.store(true);
    return found;
}

void SocketFork::SetLogSink(LogSink sink, void* context)
{
    std::lock_guard<std::mutex> lock(g_logMutex);
    g_sink = sink;
    g_sinkContext = context;
}

bool SocketFork::IsForked(int realSocket)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_forkCount > 0 && FindForkLocked(realSocket) != nullptr;
}

uint16_t SocketFork::AuxiliaryPort(int realSocket)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    const Fork* fork = FindForkLocked(realSocket);
    return fork && fork->auxiliary != INVALID_SOCKET ? fork->auxiliaryPort : 0;
}

unsigned SocketFork::ForkCount()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_forkCount;
}

unsigned SocketFork::LocalProxyCount(int realSocket)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    const Fork* fork = FindForkLocked(realSocket);
    return fork ? fork->proxyCount : 0;
}

// Reads a socket that has no fork, or returns FORKED when a listener owns the reading. The test
// and the read share one lock, so no fork can open between them.
int SocketFork::ReceiveUnforked(int realSocket, char* buffer, int capacity, sockaddr_in& from)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    if (g_forkCount > 0 && FindForkLocked(realSocket) != nullptr) return FORKED;
    // No listener of a fork reads this socket while the lock is held: what poll finds waiting
    // is still there for the read.
    pollfd wait{realSocket, POLLIN, 0};
    // A wait of 0 ms only asks, so the lock is not held while waiting for data. POLLERR goes on to
    // recvfrom as well, which collects the pending error.
    if (poll(&wait, 1, 0) <= 0 || !(wait.revents & (POLLIN | POLLERR))) return NOTHING_WAITING;
    int fromLength = sizeof from;
    return recvfrom(static_cast<SOCKET>(realSocket), buffer, capacity, 0, reinterpret_cast<sockaddr*>(&from),
                    &fromLength);
}

// Collects one engine datagram from the auxiliary socket: 1 for a usable one, 0 when there is no
// open auxiliary socket or nothing was read, -1 when a datagram was taken but must be dropped. The
// outputs are to be used only after a 1.
int SocketFork::ReceiveForEngine(int realSocket, char* buffer, size_t capacity, size_t& length, uint32_t& senderAddress,
                                 uint16_t& senderPort)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    const Fork* fork = FindForkLocked(realSocket);
    if (!fork || fork->auxiliary == INVALID_SOCKET) return 0;
    sockaddr_in from{};
    int fromLength = sizeof from;
    const int received = recvfrom(fork->auxiliary, buffer, static_cast<int>(capacity), 0,
                                  reinterpret_cast<sockaddr*>(&from), &fromLength);
    if (received < 0) return WSAGetLastError() == WSAEMSGSIZE ? -1 : 0;
    // Only the fork's own datagrams carry a sender the engine may believe.
    if (!SameAddress(from, fork->auxiliaryAddress)) return -1;
    // A datagram that fills the buffer may have been cut: with a capacity of 100, a read of 100
    // bytes is dropped and one of 99 goes on.
    if (static_cast<size_t>(received) >= capacity) return -1;
    if (!ReadSenderHeader(buffer, static_cast<size_t>(received), senderAddress, senderPort)) return -1;
    // Counts the sender header too; the payload starts SENDER_HEADER_SIZE bytes into the buffer.
    length = static_cast<size_t>(received);
    return 1;
}

// Layout: family in host order at 0, port in network order at 2, address in network order at 4.
// Port 1234 (0x04D2) is stored as the bytes 04 D2.
void SocketFork::WriteSenderHeader(char* header, uint32_t networkAddress, uint16_t hostPort)
{
    // The unused tail must be zero, since ReadSenderHeader rejects a header with another value
    // there.
    std::memset(header, 0, SENDER_HEADER_SIZE);
    const uint16_t family = AF_INET;
    const uint16_t port = htons(hostPort);
    std::memcpy(header, &family, 2);
    std::memcpy(header + 2, &port, 2);
    std::memcpy(header + 4, &networkAddress, 4);
}

bool SocketFork::ReadSenderHeader(const char* data, size_t length, uint32_t& networkAddress, uint16_t& hostPort)
{
    if (!data || length < SENDER_HEADER_SIZE) return false;
    uint16_t family = 0, port = 0;
    std::memcpy(&family, data, 2);
    std::memcpy(&port, data + 2, 2);
    if (family != AF_INET) return false;
    for (size_t i = 8; i < SENDER_HEADER_SIZE; ++i)
        if (data[i] != 0) return false;
    // The outputs are written only after the checks, so a rejected header leaves them unchanged.
    std::memcpy(&networkAddress, data + 4, 4);
    hostPort = ntohs(port);
    return true;
}
