// The socket test double of the multiplayer engine, and the loopback and peer-process helpers of
// the two-process tests.
#include "tests/game/net/SocketEngine.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

// Carries game packets and control texts over one TCP connection, each in a frame of a kind byte,
// a four-byte size and the body. Received bytes collect in m_inbox, from which ProcessPackets cuts
// whole frames, passing packets to the callback and texts to m_controls. It stops at a control
// until WaitControl takes it, so a test sees a control after the packets sent before it and ahead
// of those sent later. A failed send or a closed connection clears m_open. The free functions open
// the connection, start the peer process and collect its result.
extern char** environ;

namespace {

void PutU32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 3; i >= 0; --i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));   // network byte order
}

// Each byte is widened to unsigned before the shift, so a top byte above 127 does not run into a
// sign bit. The caller must have four bytes available.
uint32_t GetU32(const uint8_t* p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

}  // namespace

// Takes over the socket, which the destructor closes. TCP_NODELAY sends small frames at once
// instead of holding them back to be joined.
SocketEngine::SocketEngine(int socket, bool peerIsHost) : m_socket(socket), m_peerIsHost(peerIsHost)
{
    int on = 1;
    setsockopt(m_socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

SocketEngine::~SocketEngine()
{
    if (m_socket >= 0) close(m_socket);
}

BOOL SocketEngine::IsConnectedToServer(BOOL) { return m_open ? TRUE : FALSE; }

// The packet has its own identifier and length inside the frame, so 3 bytes of data become a
// packet of 8 and a frame of 13. Null, empty or late data is refused before anything is written.
BOOL SocketEngine::SendGameData(const void* data, uint32_t length, int, BOOL, int)
{
    if (!data || length == 0 || !m_open) return FALSE;
    std::vector<uint8_t> packet;
    packet.push_back(kPacketGenericGameData);
    PutU32(packet, length);
    const auto* bytes = static_cast<const uint8_t*>(data);
    packet.insert(packet.end(), bytes, bytes + length);
    return WriteFrame(Frame::Packet, packet.data(), packet.size()) ? TRUE : FALSE;
}

bool SocketEngine::WriteFrame(Frame kind, const uint8_t* data, size_t size)
{
    std::vector<uint8_t> frame;
    frame.push_back(static_cast<uint8_t>(kind));
    PutU32(frame, static_cast<uint32_t>(size));
    frame.insert(frame.end(), data, data + size);
    size_t sent = 0;
    while (sent < frame.size()) {
        // send may take only part of the frame, hence the loop. MSG_NOSIGNAL turns a vanished peer
        // into an error return, where SIGPIPE would end the process.
        const ssize_t n = send(m_socket, frame.data() + sent, frame.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            m_open = false;
            return false;
        }
        sent += static_cast<size_t>(n);
    }
    return true;
}

bool SocketEngine::SendControl(const std::string& text)
{
    return WriteFrame(Frame::Control, reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

// False means either that nothing came within waitMs or that the connection ended; m_open tells
// the two apart.
bool SocketEngine::ReadAvailable(int waitMs)
{
    pollfd p{m_socket, POLLIN, 0};
    if (poll(&p, 1, waitMs) <= 0) return false;
    uint8_t buffer[65536];
    const ssize_t n = recv(m_socket, buffer, sizeof buffer, 0);
    if (n <= 0) {
        m_open = false;
        return false;
    }
    m_inbox.insert(m_inbox.end(), buffer, buffer + n);
    return true;
}

// Calls the callback directly without using the socket. Slot -1 sets such a packet apart from
// received ones, which carry slot 0, and its data pointer is good only during the call.
void SocketEngine::DeliverLocal(const std::vector<uint8_t>& packet)
{
    MultiplayerPacket p;
    p.data = packet.data();
    p.length = static_cast<uint32_t>(packet.size());
    p.systemSlot = -1;
    p.fromHost = false;
    if (m_callback) m_callback(&p);
}

void SocketEngine::ProcessPackets()
{
    while (ReadAvailable(0)) {
    }
    size_t pos = 0;
    // Five bytes are the frame header. With 12 bytes waiting and a first body of 3, one frame of 8
    // is taken and the other 4 stay for the next call.
    while (m_controls.empty() && m_inbox.size() - pos >= 5) {
        const uint32_t size = GetU32(m_inbox.data() + pos + 1);
        if (m_inbox.size() - pos - 5 < size) break;
        const auto kind = static_cast<Frame>(m_inbox[pos]);
        std::vector<uint8_t> body(m_inbox.begin() + static_cast<std::ptrdiff_t>(pos + 5),
                                  m_inbox.begin() + static_cast<std::ptrdiff_t>(pos + 5 + size));
        pos += 5 + size;
        if (kind == Frame::Control) {
            // Later frames wait until the test took this control: it marks a point in the stream.
            m_controls.emplace_back(body.begin(), body.end());
            continue;
        }
        MultiplayerPacket p;
        p.data = body.data();
        p.length = static_cast<uint32_t>(body.size());
        p.systemSlot = 0;
        p.fromHost = m_peerIsHost;
        if (m_callback) m_callback(&p);
    }
    m_inbox.erase(m_inbox.begin(), m_inbox.begin() + static_cast<std::ptrdiff_t>(pos));
}

bool SocketEngine::WaitControl(std::string& text, int boundMs, void (*betweenPolls)())
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(boundMs);
    while (std::chrono::steady_clock::now() < end) {
        ProcessPackets();
        if (betweenPolls) betweenPolls();
        if (!m_controls.empty()) {
            text = m_controls.front();
            m_controls.erase(m_controls.begin());
            return true;
        }
        // Checked after the queue, so a control that arrived just before the peer closed is still
        // delivered.
        if (!m_open) return false;
        ReadAvailable(20);
    }
    return false;
}

int ListenOnLoopback(uint16_t& port)
{
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    if (s < 0) return -1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system choose a free one, which getsockname reads back for the caller to
    // pass on.
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(s, 1) != 0 ||
        getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        close(s);
        return -1;
    }
    port = ntohs(address.sin_port);
    return s;
}

// Gives -1 on timeout or error and leaves the listener open for the caller to close.
int AcceptOne(int listener, int boundMs)
{
    pollfd p{listener, POLLIN, 0};
    if (poll(&p, 1, boundMs) <= 0) return -1;
    return accept(listener, nullptr, nullptr);
}

int ConnectToLoopback(uint16_t port)
{
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    if (s < 0) return -1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    if (connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(s);
        return -1;
    }
    return s;
}

// The filter makes the copy run a single test. Before the exec, /proc/self/exe in the child still
// names this program. The returned process id must later go to PeerEndedCleanly, which reaps it.
int SpawnSelfAsPeer(const char* gtestFilter, const char* portVariable, uint16_t port)
{
    const std::string variable = std::string(portVariable) + "=" + std::to_string(port);
    std::vector<char*> env;
    for (char** e = environ; *e; ++e) env.push_back(*e);
    env.push_back(const_cast<char*>(variable.c_str()));
    env.push_back(nullptr);
    std::string self = "/proc/self/exe";
    std::string filter = std::string("--gtest_filter=") + gtestFilter;
    char* argv[] = {self.data(), filter.data(), nullptr};
    pid_t child = 0;
    if (posix_spawn(&child, self.c_str(), nullptr, nullptr, argv, env.data()) != 0) return -1;
    return child;
}

bool PeerEndedCleanly(int child, int boundMs, std::string& why)
{
    int status = 0;
    pid_t done = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(boundMs);
    while ((done = waitpid(child, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (done == 0) {
        // A peer still running at the deadline is killed and then waited for, so neither a process
        // nor a zombie stays behind.
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
        why = "the peer process did not finish";
        return false;
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        why = "the peer process reported failures";
        return false;
    }
    return true;
}
