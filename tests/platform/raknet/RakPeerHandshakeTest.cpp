// The open-connection handshake's edges: requests that cross, the connection throttle of the
// client library's peers and the line logged for each decision.
#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/raknet/OfflineMessage.h"
#include "platform/raknet/RakPeer.h"
#include "tests/platform/raknet/PeerTestSupport.h"

using namespace RakNet;
using raknet_test::CapturingSocketLayer;
using raknet_test::WaitForPacket;

namespace {

// Plain UDP whose sends are held while the gate is shut, and leave at once when it opens.
class GatedSocketLayer : public UdpSocketLayer {
public:
    int SendTo(int socket, const char* data, size_t length, uint32_t binaryAddress, uint16_t port) override
    {
        {
            std::lock_guard<std::mutex> guard(m_mutex);
            if (m_shut) {
                m_held.push_back(Held{socket, std::string(data, length), binaryAddress, port});
                return 0;
            }
        }
        return UdpSocketLayer::SendTo(socket, data, length, binaryAddress, port);
    }
    size_t HeldCount()
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        return m_held.size();
    }
    void Open()
    {
        std::vector<Held> held;
        {
            std::lock_guard<std::mutex> guard(m_mutex);
            m_shut = false;
            held.swap(m_held);
        }
        for (const Held& h : held) UdpSocketLayer::SendTo(h.socket, h.data.data(), h.data.size(), h.address, h.port);
    }

private:
    struct Held {
        int socket;
        std::string data;
        uint32_t address;
        uint16_t port;
    };
    std::mutex m_mutex;
    bool m_shut = true;
    std::vector<Held> m_held;
};

class ManualClock : public RakNet::Clock {
public:
    uint64_t Now() const override { return m_now.load(); }
    void Advance(uint64_t ms) { m_now += ms; }

private:
    std::atomic<uint64_t> m_now{1000000};
};

uint16_t StartOn(RakPeer& peer, const char* address, unsigned incoming = 4)
{
    SocketDescriptor descriptor(0, address);
    if (peer.Startup(4, 5, &descriptor, 1) != RAKNET_STARTED) return 0;
    peer.SetMaximumIncomingConnections(incoming);
    return peer.GetBoundAddress(0).port;
}

// The identifiers of the packets that reach 'peer' within 'ms'.
std::vector<unsigned char> Drain(RakPeer& peer, int ms)
{
    std::vector<unsigned char> ids;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
        if (Packet* p = WaitForPacket(peer, 10)) {
            ids.push_back(p->data[0]);
            peer.DeallocatePacket(p);
        }
    }
    return ids;
}

bool Has(const std::vector<unsigned char>& ids, unsigned char id)
{
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

} // namespace

// Two peers that Connect to each other at the same moment (as after a NAT punch on both sides)
// end with one connection: one side accepted as requester, the other saw it arrive.
TEST(RakPeerHandshake, CrossingRequestsEndInOneConnection)
{
    struct Case {
        const char* name;
        int gapMs;   // how long A's datagrams travel alone before B's follow
    };
    for (const Case& c : {Case{"both requests in flight", 0}, Case{"A's request answered first", 30}}) {
        SCOPED_TRACE(c.name);
        GatedSocketLayer gateA, gateB;
        RakPeer a, b;
        a.SetSocketLayer(&gateA);
        b.SetSocketLayer(&gateB);
        const uint16_t portA = StartOn(a, "127.0.0.1"), portB = StartOn(b, "127.0.0.1");
        ASSERT_NE(portA, 0);
        ASSERT_NE(portB, 0);
        a.SetIncomingPassword("pw", 2);
        b.SetIncomingPassword("pw", 2);
        ASSERT_TRUE(a.Connect("127.0.0.1", portB, "pw", 2));
        ASSERT_TRUE(b.Connect("127.0.0.1", portA, "pw", 2));
        while (gateA.HeldCount() == 0 || gateB.HeldCount() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        gateA.Open();
        std::this_thread::sleep_for(std::chrono::milliseconds(c.gapMs));
        gateB.Open();
        const std::vector<unsigned char> idsA = Drain(a, 1500), idsB = Drain(b, 300);
        for (unsigned char failure : {ID_CONNECTION_ATTEMPT_FAILED, ID_NO_FREE_INCOMING_CONNECTIONS,
                                      ID_ALREADY_CONNECTED, ID_INVALID_PASSWORD}) {
            EXPECT_FALSE(Has(idsA, failure)) << int(failure);
            EXPECT_FALSE(Has(idsB, failure)) << int(failure);
        }
        // Exactly one side requested, the other accepted.
        const bool aRequested = Has(idsA, ID_CONNECTION_REQUEST_ACCEPTED);
        EXPECT_NE(aRequested, Has(idsA, ID_NEW_INCOMING_CONNECTION));
        EXPECT_EQ(Has(idsB, ID_NEW_INCOMING_CONNECTION), aRequested);
        EXPECT_EQ(Has(idsB, ID_CONNECTION_REQUEST_ACCEPTED), !aRequested);
        EXPECT_EQ(a.NumberOfConnections(), 1u);
        EXPECT_EQ(b.NumberOfConnections(), 1u);
        // And it carries messages both ways.
        const char hello[] = {char(ID_USER_PACKET_ENUM), 'h'};
        ASSERT_TRUE(a.Send(hello, 2, HIGH_PRIORITY, RELIABLE_ORDERED, 0, SystemAddress("127.0.0.1", portB), false));
        ASSERT_TRUE(b.Send(hello, 2, HIGH_PRIORITY, RELIABLE_ORDERED, 0, SystemAddress("127.0.0.1", portA), false));
        EXPECT_TRUE(Has(Drain(a, 300), ID_USER_PACKET_ENUM));
        EXPECT_TRUE(Has(Drain(b, 100), ID_USER_PACKET_ENUM));
        a.Shutdown(0);
        b.Shutdown(0);
    }
}

// Requesters without a free incoming slot cannot give way: both attempts still end reported.
TEST(RakPeerHandshake, CrossingRequestsWithoutIncomingSlotsFailOnBothSides)
{
    GatedSocketLayer gateA, gateB;
    RakPeer a, b;
    a.SetSocketLayer(&gateA);
    b.SetSocketLayer(&gateB);
    const uint16_t portA = StartOn(a, "127.0.0.1", 0), portB = StartOn(b, "127.0.0.1", 0);
    ASSERT_TRUE(a.Connect("127.0.0.1", portB, nullptr, 0, 0, 2, 100, 500));
    ASSERT_TRUE(b.Connect("127.0.0.1", portA, nullptr, 0, 0, 2, 100, 500));
    while (gateA.HeldCount() == 0 || gateB.HeldCount() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    gateA.Open();
    gateB.Open();
    const std::vector<unsigned char> idsA = Drain(a, 2000), idsB = Drain(b, 200);
    EXPECT_TRUE(Has(idsA, ID_NO_FREE_INCOMING_CONNECTIONS) || Has(idsA, ID_CONNECTION_ATTEMPT_FAILED));
    EXPECT_TRUE(Has(idsB, ID_NO_FREE_INCOMING_CONNECTIONS) || Has(idsB, ID_CONNECTION_ATTEMPT_FAILED));
    EXPECT_EQ(a.NumberOfConnections(), 0u);
    EXPECT_EQ(b.NumberOfConnections(), 0u);
}

namespace {

// A throttling peer on 127.0.0.1 whose answers are recorded (not sent) and whose lines are kept.
struct ThrottledPeer {
    ManualClock clock;
    CapturingSocketLayer layer;
    RakPeer peer;
    std::mutex mutex;
    std::vector<std::string> lines;
    ThrottledPeer()
    {
        peer.SetClock(&clock);
        peer.SetSocketLayer(&layer);
        peer.SetConnectionThrottle(RakPeer::LIBRARY_THROTTLE_MS);
        peer.SetConnectionLog([this](const std::string& line) {
            std::lock_guard<std::mutex> guard(mutex);
            lines.push_back(line);
        });
        StartOn(peer, "127.0.0.1");
    }
    ~ThrottledPeer() { peer.Shutdown(0); }
    // The identifier answered to host:port for an open-connection request of 'version' (0: none).
    unsigned char Request(const char* host, uint16_t port, unsigned char version = RakPeer::PROTOCOL_VERSION)
    {
        layer.TakeSent();
        const std::string request = raknet_test::OpenConnectionRequest(version);
        ProcessIncomingDatagram(inet_addr(host), port, request.data(), request.size(), &peer, 0);
        for (const auto& sent : layer.TakeSent())
            if (sent.to == SystemAddress(host, port)) return static_cast<unsigned char>(sent.data[0]);
        return 0;
    }
    bool Logged(const std::string& line)
    {
        std::lock_guard<std::mutex> guard(mutex);
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
};

} // namespace

TEST(RakPeerThrottle, OneAddressMayBeginOneConnectionPerWindow)
{
    ThrottledPeer t;
    EXPECT_EQ(t.Request("127.0.0.2", 5000), ID_OPEN_CONNECTION_REPLY);
    EXPECT_TRUE(t.Logged("ID_OPEN_CONNECTION_REQUEST - opening slot for user at 127.0.0.2:5000"));
    // The same system again while connecting: the reply is repeated.
    EXPECT_EQ(t.Request("127.0.0.2", 5000), ID_OPEN_CONNECTION_REPLY);
    EXPECT_TRUE(t.Logged("WARNING - ID_OPEN_CONNECTION_REQUEST - Sending repeat ID_OPEN_CONNECTION_REPLY to 127.0.0.2:5000"));
    // Another port of that address within the window: no answer at all.
    t.clock.Advance(99);
    EXPECT_EQ(t.Request("127.0.0.2", 5001), 0);
    EXPECT_TRUE(t.Logged("WARNING - Ignoring too-frequent request from 127.0.0.2:5001"));
    EXPECT_TRUE(t.Logged("WARNING - ID_OPEN_CONNECTION_REQUEST - NOT Sending repeat ID_OPEN_CONNECTION_REPLY to "
                         "127.0.0.2:5001, due to overuse"));
    // Another address is its own.
    EXPECT_EQ(t.Request("127.0.0.3", 5001), ID_OPEN_CONNECTION_REPLY);
    // The window over, the port is served.
    t.clock.Advance(1);
    EXPECT_EQ(t.Request("127.0.0.2", 5001), ID_OPEN_CONNECTION_REPLY);
    EXPECT_EQ(t.Request("127.0.0.9", 5000, 3), ID_INCOMPATIBLE_PROTOCOL_VERSION);
}

TEST(RakPeerThrottle, OffByDefault)
{
    CapturingSocketLayer layer;
    RakPeer peer;
    peer.SetSocketLayer(&layer);
    StartOn(peer, "127.0.0.1");
    EXPECT_EQ(peer.GetConnectionThrottle(), 0u);
    const std::string request = raknet_test::OpenConnectionRequest();
    for (uint16_t port : {5000, 5001})
        ProcessIncomingDatagram(inet_addr("127.0.0.2"), port, request.data(), request.size(), &peer, 0);
    unsigned replies = 0;
    for (const auto& sent : layer.TakeSent()) replies += static_cast<unsigned char>(sent.data[0]) == ID_OPEN_CONNECTION_REPLY;
    EXPECT_EQ(replies, 2u);
    peer.Shutdown(0);
}

TEST(RakPeerThrottle, AReplyWithoutARequestIsDroppedAndLogged)
{
    ThrottledPeer t;
    std::string reply(1, char(ID_OPEN_CONNECTION_REPLY));
    reply.append(reinterpret_cast<const char*>(OFFLINE_MESSAGE_MARKER), OFFLINE_MARKER_SIZE);
    reply.append(16, '\x22');
    EXPECT_FALSE(ProcessIncomingDatagram(inet_addr("127.0.0.4"), 6000, reply.data(), reply.size(), &t.peer, 0));
    EXPECT_TRUE(t.Logged("Recieved ID_OPEN_CONNECTION_REPLY from 127.0.0.4:6000, but we have no record of an request to them"));
    EXPECT_EQ(t.peer.GetIndexFromSystemAddress(SystemAddress("127.0.0.4", 6000)), -1);
}

// A throttling peer that connects to two ports of one host at once: the second reply falls in
// the window, and the attempt goes on until a later reply is served.
TEST(RakPeerThrottle, ASecondConnectionToOneHostIsDelayedNotLost)
{
    RakPeer a, b1, b2;
    a.SetConnectionThrottle(RakPeer::LIBRARY_THROTTLE_MS);
    StartOn(a, "127.0.0.1");
    const uint16_t p1 = StartOn(b1, "127.0.0.1"), p2 = StartOn(b2, "127.0.0.1");
    ASSERT_TRUE(a.Connect("127.0.0.1", p1, nullptr, 0, 0, 7, 150));
    ASSERT_TRUE(a.Connect("127.0.0.1", p2, nullptr, 0, 0, 7, 150));
    unsigned accepted = 0;
    for (unsigned char id : Drain(a, 1500)) {
        EXPECT_NE(id, ID_CONNECTION_ATTEMPT_FAILED);
        accepted += id == ID_CONNECTION_REQUEST_ACCEPTED;
    }
    EXPECT_EQ(accepted, 2u);
    a.Shutdown(0);
    b1.Shutdown(0);
    b2.Shutdown(0);
}
