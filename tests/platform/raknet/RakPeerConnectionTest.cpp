// Peers connected over loopback: the handshake and its refusals, the table, closing, time-outs on
// the settable clock, sending and broadcasting, time stamps, shut-down and the plugins' hooks.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/raknet/OfflineMessage.h"
#include "platform/raknet/RakPeer.h"
#include "tests/platform/raknet/PeerTestSupport.h"
#include "tests/support/LossySocketLayer.h"

using namespace RakNet;
using raknet_test::CapturingSocketLayer;
using raknet_test::StartOnLoopback;
using raknet_test::WaitForPacket;

namespace {

// The next packet with one of the identifiers (others are freed on the way); null when none came.
Packet* WaitFor(RakPeer& peer, std::initializer_list<unsigned char> ids, int timeoutMs = 5000)
{
    // The deadline runs on the steady clock, so a peer given a manual clock doesn't affect it. It
    // is checked between waits of about 20 ms, and may be overrun by that much.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < end) {
        Packet* p = WaitForPacket(peer, 20);
        if (!p) continue;
        for (unsigned char id : ids)
            if (p->data[0] == id) return p;
        // Packets that don't match are lost to later waits, so a test must name each identifier it
        // still cares about. The packet that is returned belongs to the caller, who frees it
        // through the same peer.
        peer.DeallocatePacket(p);
    }
    return nullptr;
}

// Returns 255 when nothing came, which no test here waits for, so a time-out fails the comparison.
// Identifier and address are copied out before the packet is freed.
unsigned char WaitForId(RakPeer& peer, std::initializer_list<unsigned char> ids, int timeoutMs = 5000,
                        SystemAddress* from = nullptr)
{
    Packet* p = WaitFor(peer, ids, timeoutMs);
    if (!p) return 255;
    const unsigned char id = p->data[0];
    if (from) *from = p->systemAddress;
    peer.DeallocatePacket(p);
    return id;
}

SystemAddress Loopback(uint16_t port) { return SystemAddress("127.0.0.1", port); }

// A UDP socket on loopback that stands in for a peer that speaks only what a test writes.
struct RawSocket {
    int s = socket(AF_INET, SOCK_DGRAM, 0);
    uint16_t port = 0;
    RawSocket()
    {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // The port in the zeroed address is 0, which lets the system pick a free one; getsockname
        // then reads back which it was.
        bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t length = sizeof a;
        getsockname(s, reinterpret_cast<sockaddr*>(&a), &length);
        port = ntohs(a.sin_port);
        // Three seconds at most: a reply that never comes makes Receive return an empty string
        // instead of hanging the test.
        timeval t{3, 0};
        setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &t, sizeof t);
    }
    ~RawSocket() { close(s); }
    std::string Receive(uint16_t* from = nullptr)
    {
        char buffer[2048];
        sockaddr_in a{};
        socklen_t length = sizeof a;
        const ssize_t n = recvfrom(s, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&a), &length);
        if (from) *from = ntohs(a.sin_port);
        return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string();
    }
    // The parameter hides the member of the same name: it is the destination, while the socket's
    // own port is what the receiver sees as the sender.
    void SendTo(uint16_t port, const std::string& data)
    {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        sendto(s, data.data(), data.size(), 0, reinterpret_cast<sockaddr*>(&a), sizeof a);
    }
};

// Builds the identifier, an optional version byte, the marker and sixteen filler bytes. The
// version comes before the marker only in the incompatible-version answer, the same layout that
// the wrong-version test checks in a real reply.
std::string OfflineReply(unsigned char id, bool versionFirst = false)
{
    std::string r(1, static_cast<char>(id));
    if (versionFirst) r.push_back(4);
    r.append(reinterpret_cast<const char*>(OFFLINE_MESSAGE_MARKER), OFFLINE_MARKER_SIZE);
    r.append(16, '\x11');
    return r;
}

// Two started peers; 'b' accepts incoming connections.
struct Pair {
    RakPeer a, b;
    uint16_t portA = 0, portB = 0;
    // Clock and layers are set before the start, so that they serve from the first datagram. They
    // are passed as plain pointers and not freed here; tests declare them before the pair, so that
    // they outlive it.
    explicit Pair(unsigned incoming = 4, RakNet::Clock* clockB = nullptr, SocketLayer* layerA = nullptr,
                  SocketLayer* layerB = nullptr)
    {
        if (clockB) b.SetClock(clockB);
        if (layerA) a.SetSocketLayer(layerA);
        if (layerB) b.SetSocketLayer(layerB);
        portA = StartOnLoopback(a);
        portB = StartOnLoopback(b);
        b.SetMaximumIncomingConnections(incoming);
    }
    // Waits for both sides, because either may finish first. Both packets are consumed, so later
    // waits in a test don't meet them; false also when the attempt couldn't be started.
    bool Connect(const char* password = nullptr, int length = 0)
    {
        if (!a.Connect("127.0.0.1", portB, password, length)) return false;
        return WaitForId(a, {ID_CONNECTION_REQUEST_ACCEPTED}) == ID_CONNECTION_REQUEST_ACCEPTED &&
               WaitForId(b, {ID_NEW_INCOMING_CONNECTION}) == ID_NEW_INCOMING_CONNECTION;
    }
};

// A clock an hour ahead of the system's.
class HourAheadClock : public RakNet::Clock {
public:
    uint64_t Now() const override { return GetTime() + 3600 * 1000; }
};

} // namespace

TEST(RakPeerConnect, HandshakeFillsBothTablesAndTellsEachSideItsExternalAddress)
{
    Pair pair;
    ASSERT_TRUE(pair.a.Connect("127.0.0.1", pair.portB, nullptr, 0));
    // Connecting again while the attempt runs starts nothing.
    EXPECT_FALSE(pair.a.Connect("127.0.0.1", pair.portB, nullptr, 0));
    // With the second argument true an attempt still in progress counts as well, so this holds
    // before the handshake is over.
    EXPECT_TRUE(pair.a.IsConnected(Loopback(pair.portB), true));
    Packet* accepted = WaitFor(pair.a, {ID_CONNECTION_REQUEST_ACCEPTED});
    ASSERT_NE(accepted, nullptr);
    EXPECT_EQ(accepted->systemAddress, Loopback(pair.portB));
    EXPECT_EQ(accepted->guid, pair.b.GetMyGUID());
    EXPECT_NE(accepted->systemIndex, UNASSIGNED_SYSTEM_INDEX);
    pair.a.DeallocatePacket(accepted);
    Packet* incoming = WaitFor(pair.b, {ID_NEW_INCOMING_CONNECTION});
    ASSERT_NE(incoming, nullptr);
    EXPECT_EQ(incoming->systemAddress, Loopback(pair.portA));
    EXPECT_EQ(incoming->guid, pair.a.GetMyGUID());
    pair.b.DeallocatePacket(incoming);

    EXPECT_TRUE(pair.a.IsConnected(Loopback(pair.portB)));
    EXPECT_TRUE(pair.b.IsConnected(Loopback(pair.portA)));
    EXPECT_EQ(pair.a.GetGuidFromSystemAddress(Loopback(pair.portB)), pair.b.GetMyGUID());
    EXPECT_EQ(pair.b.GetSystemAddressFromGuid(pair.a.GetMyGUID()), Loopback(pair.portA));
    // Each side learns the address under which the other sees it. On loopback nothing translates
    // addresses, so it is simply the port the peer is bound to.
    EXPECT_EQ(pair.a.GetExternalID(Loopback(pair.portB)), Loopback(pair.portA));
    EXPECT_EQ(pair.b.GetExternalID(Loopback(pair.portA)), Loopback(pair.portB));
    EXPECT_EQ(pair.a.NumberOfConnections(), 1u);
    // Only the accepting side counts the connection as incoming: one connection on both, but none
    // incoming for the side that asked.
    EXPECT_EQ(pair.a.NumberOfIncomingConnections(), 0u);
    EXPECT_EQ(pair.b.NumberOfIncomingConnections(), 1u);
    const int index = pair.b.GetIndexFromSystemAddress(Loopback(pair.portA));
    ASSERT_GE(index, 0);
    EXPECT_EQ(pair.b.GetSystemAddressFromIndex(static_cast<unsigned>(index)), Loopback(pair.portA));
    SystemAddress list[4];
    // In and out: the room in the list on the way in, the number of entries filled on the way out,
    // here 4 and then 1.
    unsigned short count = 4;
    ASSERT_TRUE(pair.b.GetConnectionList(list, &count));
    ASSERT_EQ(count, 1);
    EXPECT_EQ(list[0], Loopback(pair.portA));
    EXPECT_FALSE(pair.a.Connect("127.0.0.1", pair.portB, nullptr, 0));
}

TEST(RakPeerConnect, RefusalsReachTheApplicationFromTheTarget)
{
    // No free incoming connection: the limit is apart from the table's size.
    Pair pair(1);
    // This takes the only incoming place. The table of b was started with room for four, so the
    // refusal that follows comes from the limit and not from a full table.
    ASSERT_TRUE(pair.Connect());
    RakPeer c;
    ASSERT_NE(StartOnLoopback(c), 0);
    ASSERT_TRUE(c.Connect("127.0.0.1", pair.portB, nullptr, 0));
    SystemAddress from;
    EXPECT_EQ(WaitForId(c, {ID_NO_FREE_INCOMING_CONNECTIONS, ID_CONNECTION_REQUEST_ACCEPTED}, 5000, &from),
              ID_NO_FREE_INCOMING_CONNECTIONS);
    EXPECT_EQ(from, Loopback(pair.portB));
    EXPECT_FALSE(c.IsConnected(Loopback(pair.portB), true));
    // The limit can be raised while the peer runs. That the same target can be tried again also
    // shows that the refusal ended the first attempt completely.
    pair.b.SetMaximumIncomingConnections(2);
    ASSERT_TRUE(c.Connect("127.0.0.1", pair.portB, nullptr, 0));
    EXPECT_EQ(WaitForId(c, {ID_NO_FREE_INCOMING_CONNECTIONS, ID_CONNECTION_REQUEST_ACCEPTED}),
              ID_CONNECTION_REQUEST_ACCEPTED);

    // Answers of a stand-in target end the attempt; its request is the padded one of our version.
    const struct {
        unsigned char id;
        bool versionFirst;
    } answers[] = {{ID_ALREADY_CONNECTED, false},
                   {ID_NO_FREE_INCOMING_CONNECTIONS, false},
                   {ID_INCOMPATIBLE_PROTOCOL_VERSION, true}};
    for (const auto& answer : answers) {
        RawSocket target;
        ASSERT_TRUE(c.Connect("127.0.0.1", target.port, nullptr, 0));
        uint16_t peerPort = 0;
        // The whole datagram is compared, and the port it came from is kept, as the answer must go
        // back there to match the attempt.
        EXPECT_EQ(target.Receive(&peerPort), raknet_test::OpenConnectionRequest());
        target.SendTo(peerPort, OfflineReply(answer.id, answer.versionFirst));
        // ID_CONNECTION_ATTEMPT_FAILED is waited for too, so an ignored answer shows up as the
        // wrong identifier when the attempts run out, not as a silent wait.
        EXPECT_EQ(WaitForId(c, {answer.id, ID_CONNECTION_ATTEMPT_FAILED}, 5000, &from), answer.id);
        EXPECT_EQ(from, Loopback(target.port));
        EXPECT_FALSE(c.IsConnected(Loopback(target.port), true));
    }
}

TEST(RakPeerConnect, AWrongVersionIsAnsweredWithOurs)
{
    RakPeer peer;
    const uint16_t port = StartOnLoopback(peer);
    peer.SetMaximumIncomingConnections(4);
    RawSocket raw;
    // One version below ours, otherwise well formed, so the version alone decides the answer.
    raw.SendTo(port, raknet_test::OpenConnectionRequest(3));
    const std::string reply = raw.Receive();
    // Identifier and version make the 2, then come the marker and sixteen more bytes.
    ASSERT_EQ(reply.size(), 2 + OFFLINE_MARKER_SIZE + 16);
    EXPECT_EQ(static_cast<unsigned char>(reply[0]), ID_INCOMPATIBLE_PROTOCOL_VERSION);
    EXPECT_EQ(reply[1], 4);
    EXPECT_EQ(std::memcmp(reply.data() + 2, OFFLINE_MESSAGE_MARKER, OFFLINE_MARKER_SIZE), 0);
    // A request of another length, or without its marker or padding, is no request.
    const std::string request = raknet_test::OpenConnectionRequest();
    raw.SendTo(port, std::string("\x09\x04", 2));
    raw.SendTo(port, request + '\0');
    raw.SendTo(port, request.substr(0, request.size() - 1));
    std::string unmarked = request;
    // A single flipped bit is enough to spoil the marker, while length and padding stay right.
    unmarked[5] ^= 1;
    raw.SendTo(port, unmarked);
    std::string padded = request;
    padded.back() = 1;
    raw.SendTo(port, padded);
    raw.SendTo(port, request);
    const std::string open = raw.Receive();
    ASSERT_EQ(open.size(), OFFLINE_HEADER_SIZE + 16);
    EXPECT_EQ(static_cast<unsigned char>(open[0]), ID_OPEN_CONNECTION_REPLY);
    // A repeated request from a system still connecting gets the reply again.
    raw.SendTo(port, request);
    EXPECT_EQ(static_cast<unsigned char>(raw.Receive()[0]), ID_OPEN_CONNECTION_REPLY);
}

TEST(RakPeerConnect, PasswordsAttemptsAndCancelling)
{
    Pair pair;
    pair.b.SetIncomingPassword("secret", 6);
    // Only the case of the last letter differs, so a comparison that ignores case or stops early
    // would let it in.
    ASSERT_TRUE(pair.a.Connect("127.0.0.1", pair.portB, "secreT", 6));
    EXPECT_EQ(WaitForId(pair.a, {ID_INVALID_PASSWORD, ID_CONNECTION_REQUEST_ACCEPTED}), ID_INVALID_PASSWORD);
    EXPECT_FALSE(pair.a.IsConnected(Loopback(pair.portB), true));
    // The refusal must have left no entry behind on either side, or this second attempt from the
    // same address would not go through.
    ASSERT_TRUE(pair.Connect("secret", 6));

    // Nobody answers: the last attempt fails from the target's address.
    RakPeer c;
    ASSERT_NE(StartOnLoopback(c), 0);
    RawSocket silent;
    // Three requests, 50 ms apart, keep the whole attempt short enough for a test.
    ASSERT_TRUE(c.Connect("127.0.0.1", silent.port, nullptr, 0, 0, 3, 50));
    SystemAddress from;
    EXPECT_EQ(WaitForId(c, {ID_CONNECTION_ATTEMPT_FAILED}, 5000, &from), ID_CONNECTION_ATTEMPT_FAILED);
    EXPECT_EQ(from, Loopback(silent.port));
    int requests = 0;
    // The requests already wait in the socket's buffer. The shorter time-out, 100 ms in place of 3
    // s, only bounds the last Receive, whose empty string ends the counting loop.
    timeval t{0, 100000};
    setsockopt(silent.s, SOL_SOCKET, SO_RCVTIMEO, &t, sizeof t);
    while (silent.Receive() == raknet_test::OpenConnectionRequest()) ++requests;
    EXPECT_EQ(requests, 3);

    // Cancelled: silence.
    ASSERT_TRUE(c.Connect("127.0.0.1", silent.port, nullptr, 0, 0, 3, 50));
    c.CancelConnectionAttempt(Loopback(silent.port));
    // Three attempts at 50 ms would be over after about 150 ms, so 400 ms is long enough for a
    // failure packet to show if cancelling had not stopped the attempt.
    EXPECT_EQ(WaitForPacket(c, 400), nullptr);
    EXPECT_FALSE(c.Connect("127.0.0.1", silent.port, nullptr, 0, 0, 0, 50));   // no attempts
}

TEST(RakPeerConnect, CloseWithNoticeOrSilenceAndTheTimeOut)
{
    Pair pair;
    ASSERT_TRUE(pair.Connect());
    pair.a.CloseConnection(Loopback(pair.portB), true);
    SystemAddress from;
    EXPECT_EQ(WaitForId(pair.b, {ID_DISCONNECTION_NOTIFICATION, ID_CONNECTION_LOST}, 5000, &from),
              ID_DISCONNECTION_NOTIFICATION);
    EXPECT_EQ(from, Loopback(pair.portA));
    // With both flags set, entries still connecting or closing count too, so false means that
    // nothing of the connection is left.
    EXPECT_FALSE(pair.b.IsConnected(Loopback(pair.portA), true, true));
    // Ours goes once the notice is acknowledged; until then no new attempt starts.
    for (int i = 0; i < 3000 && pair.a.IsConnected(Loopback(pair.portB), true, true); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_FALSE(pair.a.IsConnected(Loopback(pair.portB), true, true));

    ASSERT_TRUE(pair.Connect());
    // A time-out for this one system, short so that the unannounced close below is noticed after
    // 300 ms rather than the default time.
    pair.b.SetTimeoutTime(300, Loopback(pair.portA));
    EXPECT_EQ(pair.b.GetTimeoutTime(Loopback(pair.portA)), 300u);
    pair.a.CloseConnection(Loopback(pair.portB), false);
    // Without a notice there is nothing to wait for: the entry is gone as soon as the call
    // returns, unlike the close with notice above.
    EXPECT_FALSE(pair.a.IsConnected(Loopback(pair.portB), true, true));
    EXPECT_EQ(WaitForId(pair.b, {ID_DISCONNECTION_NOTIFICATION, ID_CONNECTION_LOST}, 5000), ID_CONNECTION_LOST);
    EXPECT_FALSE(pair.b.IsConnected(Loopback(pair.portA), true, true));
}

TEST(RakPeerConnect, ThirtySecondsOfSilenceLoseASystemAndAnIdleOneIsKeptAlive)
{
    // Only b runs on this clock, so for it time passes just when the test advances it; a stays on
    // the system's.
    ManualClock clock(1000);
    bx_test::LossySocketLayer layerA({});
    Pair pair(4, &clock, &layerA);
    ASSERT_TRUE(pair.Connect());
    EXPECT_EQ(pair.b.GetTimeoutTime(), RakPeer::DEFAULT_TIMEOUT_MS);
    // Idle but alive: the peer pings it well within the time-out.
    for (int i = 0; i < 3; ++i) {
        // Each step stays under the 30 s limit, but the three add up to 87 s, so b keeps the
        // connection only if it hears from a in between. The real sleep gives the two peers time
        // for that exchange.
        clock.Advance(29000);
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        EXPECT_TRUE(pair.b.IsConnected(Loopback(pair.portA))) << i;
    }
    EXPECT_EQ(WaitFor(pair.b, {ID_CONNECTION_LOST}, 100), nullptr);
    // Silent: lost once 30 s have passed without a word.
    layerA.SetSilent(true);
    // Nothing has been heard since the clock's last reading, so 29000 ms is still within the
    // limit, and the 1500 more below make 30500, past 30000.
    clock.Advance(29000);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_TRUE(pair.b.IsConnected(Loopback(pair.portA)));
    clock.Advance(1500);
    EXPECT_EQ(WaitForId(pair.b, {ID_CONNECTION_LOST}), ID_CONNECTION_LOST);
    EXPECT_FALSE(pair.b.IsConnected(Loopback(pair.portA), true, true));
}

TEST(RakPeerSend, ToOneOrBroadcastToAllButOne)
{
    RakPeer hub, b, c;
    const uint16_t hubPort = StartOnLoopback(hub);
    hub.SetMaximumIncomingConnections(4);
    const uint16_t portB = StartOnLoopback(b), portC = StartOnLoopback(c);
    for (RakPeer* p : {&b, &c}) {
        ASSERT_TRUE(p->Connect("127.0.0.1", hubPort, nullptr, 0));
        ASSERT_EQ(WaitForId(*p, {ID_CONNECTION_REQUEST_ACCEPTED}), ID_CONNECTION_REQUEST_ACCEPTED);
        // Each client is taken in completely before the next one connects, so neither wait can
        // pick up the other client's packet.
        ASSERT_EQ(WaitForId(hub, {ID_NEW_INCOMING_CONNECTION}), ID_NEW_INCOMING_CONNECTION);
    }
    const char message[] = {char(ID_USER_PACKET_ENUM), 'h', 'i'};
    // With the last argument true the address names the one system to leave out; with false, as
    // further down, it is the only receiver.
    ASSERT_TRUE(hub.Send(message, 3, HIGH_PRIORITY, RELIABLE_ORDERED, 0, Loopback(portB), true));
    Packet* p = WaitFor(c, {ID_USER_PACKET_ENUM});
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(p->data), p->length), std::string(message, 3));
    EXPECT_EQ(p->systemAddress, Loopback(hubPort));
    c.DeallocatePacket(p);
    // c has its copy by now, so 300 ms more is ample for one wrongly sent to b.
    EXPECT_EQ(WaitFor(b, {ID_USER_PACKET_ENUM}, 300), nullptr);

    BitStream stream;
    stream.Write(uint8_t(ID_USER_PACKET_ENUM + 1));
    stream.Write(uint32_t(77));
    ASSERT_TRUE(hub.Send(&stream, MEDIUM_PRIORITY, RELIABLE, 5, Loopback(portB), false));
    p = WaitFor(b, {ID_USER_PACKET_ENUM + 1});
    ASSERT_NE(p, nullptr);
    // One identifier byte and four of the 32-bit number: what arrives has exactly the length that
    // was written, with no header left on it.
    EXPECT_EQ(p->length, 5u);
    b.DeallocatePacket(p);

    // Refused: not connected, the peer's own identifiers, bad channel or reliability, empty.
    const char own[] = {char(ID_CONNECTION_REQUEST), 0};
    EXPECT_FALSE(hub.Send(message, 3, HIGH_PRIORITY, RELIABLE, 0, Loopback(1), false));
    // An identifier of the handshake can't be sent by the application. Not all below the user
    // range are barred: the next test sends ID_TIMESTAMP.
    EXPECT_FALSE(hub.Send(own, 2, HIGH_PRIORITY, RELIABLE, 0, Loopback(portB), false));
    // Ordering channels run from 0 to 31, so 32 is the first one outside.
    EXPECT_FALSE(hub.Send(message, 3, HIGH_PRIORITY, RELIABLE, 32, Loopback(portB), false));
    EXPECT_FALSE(hub.Send(message, 3, HIGH_PRIORITY, static_cast<PacketReliability>(9), 0, Loopback(portB), false));
    EXPECT_FALSE(hub.Send(message, 0, HIGH_PRIORITY, RELIABLE, 0, Loopback(portB), false));
    (void)portC;
}

TEST(RakPeerSend, TimeStampsArriveInTheReceiversClock)
{
    HourAheadClock ahead;
    Pair pair(4, &ahead);
    ASSERT_TRUE(pair.Connect());
    // The difference is the other side's clock minus ours, about 3600000 ms here. It is measured
    // over the network, hence the tolerance of 100 ms.
    const int64_t offset = pair.a.GetClockDifferential(Loopback(pair.portB));
    EXPECT_NEAR(static_cast<double>(offset), 3600.0 * 1000, 100);
    BitStream stream;
    // The time must follow the identifier directly as eight bytes, with the real identifier after
    // it. The receiving side shifts those bytes into its own clock, so the hour should be gone
    // when b compares the stamp with its own time.
    stream.Write(uint8_t(ID_TIMESTAMP));
    stream.Write(uint64_t(pair.a.GetTime()));
    stream.Write(uint8_t(ID_USER_PACKET_ENUM));
    const uint64_t before = pair.b.GetTime();
    ASSERT_TRUE(pair.a.Send(&stream, HIGH_PRIORITY, RELIABLE_ORDERED, 0, Loopback(pair.portB), false));
    Packet* p = WaitFor(pair.b, {ID_TIMESTAMP});
    const uint64_t after = pair.b.GetTime();
    ASSERT_NE(p, nullptr);
    // False makes the stream read the packet's memory in place, so the packet may be freed only
    // after both reads.
    BitStream in(p->data, p->length, false);
    uint8_t id = 0;
    uint64_t stamp = 0;
    ASSERT_TRUE(in.Read(id) && in.Read(stamp));
    pair.b.DeallocatePacket(p);
    // Loopback pings can round to 0, so at least 1 ms is allowed. The measured clock difference
    // can be off by about a round trip, which is why both bounds below are widened by it.
    const int roundTrip = std::max(pair.b.GetAveragePing(Loopback(pair.portA)), 1);
    // The slack is added to the stamp instead of subtracted from the bound, as all these are
    // unsigned and a subtraction could wrap.
    EXPECT_GE(stamp + roundTrip + 5, before);
    EXPECT_LE(stamp, after + roundTrip + 5);
}

TEST(RakPeerShutdown, NoticesAndQueuedMessagesLeaveFirst)
{
    auto pair = std::make_unique<Pair>();
    ASSERT_TRUE(pair->Connect());
    // Far more than one datagram holds and sent at low priority, so much of it is still queued
    // when the shut-down begins.
    std::string big(200000, 'b');
    big[0] = char(ID_USER_PACKET_ENUM);
    ASSERT_TRUE(pair->a.Send(big.data(), static_cast<int>(big.size()), LOW_PRIORITY, RELIABLE, 7,
                             Loopback(pair->portB), false));
    // The 300 ms are the time allowed for the queue to drain and the notice to be delivered; when
    // the call returns, the peer is inactive.
    pair->a.Shutdown(300);
    EXPECT_FALSE(pair->a.IsActive());
    // Both identifiers are accepted, so that a notice overtaking the message would fail the next
    // check instead of being skipped.
    Packet* p = WaitFor(pair->b, {ID_USER_PACKET_ENUM, ID_DISCONNECTION_NOTIFICATION});
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->data[0], ID_USER_PACKET_ENUM);
    EXPECT_EQ(p->length, big.size());
    pair->b.DeallocatePacket(p);
    EXPECT_EQ(WaitForId(pair->b, {ID_DISCONNECTION_NOTIFICATION, ID_CONNECTION_LOST}), ID_DISCONNECTION_NOTIFICATION);

    // Shut-down without a wait still sends its notices once.
    Pair second;
    ASSERT_TRUE(second.Connect());
    second.b.Shutdown(0);
    EXPECT_EQ(WaitForId(second.a, {ID_DISCONNECTION_NOTIFICATION, ID_CONNECTION_LOST}), ID_DISCONNECTION_NOTIFICATION);
    EXPECT_EQ(second.a.NumberOfConnections(), 0u);
}

TEST(RakPeerConnect, AFloodOfOpenRequestsNeverPassesTheTableAndPendingEntriesExpire)
{
    ManualClock clock(1000);
    // Sends are recorded but don't leave, so the replies to 400 made-up ports can be counted
    // without any traffic.
    CapturingSocketLayer layer(false);
    RakPeer peer;
    peer.SetClock(&clock);
    peer.SetSocketLayer(&layer);
    SocketDescriptor descriptor(0, "127.0.0.1");
    ASSERT_EQ(peer.Startup(8, 5, &descriptor, 1), RAKNET_STARTED);
    // More than the eight places given at the start, so that the table and not this limit is what
    // stops the flood.
    peer.SetMaximumIncomingConnections(100);
    const std::string request = raknet_test::OpenConnectionRequest();
    // Each port counts as another system, 400 in all. The datagrams are handed straight to the
    // peer on this thread, so all replies are recorded when the loop ends.
    for (uint16_t port = 1000; port < 1400; ++port)
        ProcessIncomingDatagram(htonl(INADDR_LOOPBACK), port, request.data(), request.size(), &peer, 0);
    unsigned replies = 0, full = 0;
    for (const auto& sent : layer.TakeSent()) {
        replies += static_cast<unsigned char>(sent.data[0]) == ID_OPEN_CONNECTION_REPLY;
        full += static_cast<unsigned char>(sent.data[0]) == ID_NO_FREE_INCOMING_CONNECTIONS;
    }
    // Eight replies and 392 refusals make 400: each request got exactly one answer.
    EXPECT_EQ(replies, 8u);
    EXPECT_EQ(full, 392u);
    // The entries take the indexes 0 to 7. Those from 8 on lie past the table and must give the
    // unassigned address, not an error.
    for (unsigned i = 0; i < 16; ++i)
        EXPECT_EQ(peer.GetSystemAddressFromIndex(i).IsAssigned(), i < 8) << i;
    // Just over ten seconds is enough for entries that never got beyond the open request, much
    // sooner than the 30 s allowed to a connected system.
    clock.Advance(10001);
    // The peer clears the entries in its own time, so the test looks again every 5 ms, for half a
    // second at most.
    for (int i = 0; i < 100 && peer.GetSystemAddressFromIndex(0).IsAssigned(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_FALSE(peer.GetSystemAddressFromIndex(0).IsAssigned());
    // A new address now finds a place, which shows that expired entries are reusable and not
    // merely hidden. Its answer is the last one recorded.
    ProcessIncomingDatagram(htonl(INADDR_LOOPBACK), 2000, request.data(), request.size(), &peer, 0);
    const auto sent = layer.TakeSent();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(static_cast<unsigned char>(sent.back().data[0]), ID_OPEN_CONNECTION_REPLY);
    // Connected traffic from an address without an entry is dropped.
    const char connected[] = {char(0xA0), 0, 0, 0, 0, 0, 0, 1, char(ID_USER_PACKET_ENUM)};
    EXPECT_FALSE(ProcessIncomingDatagram(htonl(INADDR_LOOPBACK), 3000, connected, sizeof connected, &peer, 0));
}

namespace {

// Counts what the peer reports. The counters are atomic, so that a hook may run on one thread
// while the test reads them on another.
class ConnectionHooks : public PluginInterface {
public:
    std::atomic<int> opened{0}, openedIncoming{0}, closed{0}, sent{0}, received{0}, splitParts{0};
    // Starts at -1, which shows that no close has been reported yet and can't be mistaken for a
    // reason numbered 0.
    std::atomic<int> lastReason{-1};
    void OnNewConnection(const SystemAddress&, const RakNetGUID&, bool incoming) override
    {
        ++opened;
        if (incoming) ++openedIncoming;
    }
    void OnClosedConnection(const SystemAddress&, const RakNetGUID&, ConnectionCloseReason reason) override
    {
        ++closed;
        lastReason = static_cast<int>(reason);
    }
    void OnReliabilityMessage(const ReliabilityMessage& message, bool wasSent) override
    {
        // The choice yields the counter itself, not a copy of its value, so the increment reaches
        // the member.
        ++(wasSent ? sent : received);
        // A received part counts only if its index lies within the split count and both addresses
        // are filled in, so the test's check of splitParts covers these fields too.
        if (!wasSent && message.splitPacketCount > 1 && message.splitPacketIndex < message.splitPacketCount &&
            message.remoteAddress.IsAssigned() && message.localAddress.IsAssigned())
            ++splitParts;
    }
};

} // namespace

TEST(RakPeerPlugins, ConnectionHooksFireForNewAndClosedConnectionsAndEachMessage)
{
    // Declared before the pair, so that they are destroyed after the peers that hold pointers to
    // them, even if an ASSERT leaves the test early.
    ConnectionHooks hooksA, hooksB;
    Pair pair;
    pair.a.AttachPlugin(&hooksA);
    pair.b.AttachPlugin(&hooksB);
    ASSERT_TRUE(pair.Connect());
    EXPECT_EQ(hooksA.opened, 1);
    EXPECT_EQ(hooksA.openedIncoming, 0);
    EXPECT_EQ(hooksB.openedIncoming, 1);
    // With at most 1472 bytes of UDP payload per 1500-byte packet, 5000 bytes need at least four
    // parts, the number expected below. The handshake's own messages bring the totals above four.
    std::string big(5000, 'z');
    big[0] = char(ID_USER_PACKET_ENUM);
    ASSERT_TRUE(pair.a.Send(big.data(), static_cast<int>(big.size()), HIGH_PRIORITY, RELIABLE_ORDERED, 2,
                            Loopback(pair.portB), false));
    ASSERT_EQ(WaitForId(pair.b, {ID_USER_PACKET_ENUM}), ID_USER_PACKET_ENUM);
    EXPECT_GE(hooksB.splitParts, 4);
    EXPECT_GT(hooksA.sent, 4);
    EXPECT_GT(hooksB.received, 4);
    pair.a.CloseConnection(Loopback(pair.portB), true);
    // No wait is needed: on the closing side the hook has run by the time CloseConnection returns,
    // though the notice is still on its way.
    EXPECT_EQ(hooksA.closed, 1);
    EXPECT_EQ(hooksA.lastReason, static_cast<int>(ConnectionCloseReason::ClosedByUser));
    ASSERT_EQ(WaitForId(pair.b, {ID_DISCONNECTION_NOTIFICATION}), ID_DISCONNECTION_NOTIFICATION);
    // The other side's hook runs no later than its notice reaches the application, so it is
    // checked only after that packet has been taken.
    EXPECT_EQ(hooksB.closed, 1);
    EXPECT_EQ(hooksB.lastReason, static_cast<int>(ConnectionCloseReason::DisconnectionNotification));
    pair.a.DetachPlugin(&hooksA);
    pair.b.DetachPlugin(&hooksB);
}

TEST(RakPeerConnect, ARepeatedOpenRequestFromAConnectedSystemIsToldItIsConnected)
{
    // The handshake needs real traffic, so sends are passed on as well as recorded.
    CapturingSocketLayer layerB(true);
    Pair pair(4, nullptr, nullptr, &layerB);
    ASSERT_TRUE(pair.Connect());
    // Drops what the handshake sent, so that the search below sees only later datagrams.
    layerB.TakeSent();
    const std::string request = raknet_test::OpenConnectionRequest();
    // Handed to b as if it came from a's port, without a having sent it or started an attempt.
    ASSERT_TRUE(ProcessIncomingDatagram(htonl(INADDR_LOOPBACK), pair.portA, request.data(), request.size(), &pair.b, 0));
    bool told = false;
    // Ordinary traffic of the live connection may be recorded as well, so one matching datagram
    // anywhere in the list is enough.
    for (const auto& sent : layerB.TakeSent())
        told = told || (sent.to == Loopback(pair.portA) && static_cast<unsigned char>(sent.data[0]) == ID_ALREADY_CONNECTED);
    EXPECT_TRUE(told);
    // The requester has no attempt running: the answer changes nothing there.
    EXPECT_EQ(WaitFor(pair.a, {ID_ALREADY_CONNECTED}, 200), nullptr);
    EXPECT_TRUE(pair.a.IsConnected(Loopback(pair.portB)));
    EXPECT_TRUE(pair.b.IsConnected(Loopback(pair.portA)));
}
