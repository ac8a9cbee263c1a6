// NAT punchthrough: on loopback, the facilitator's answers (target not connected, unresponsive,
// lost, already in progress), messages from systems that are no facilitator and stray punches;
// then in network namespaces behind real NATs of every kind, one table of pairs that punch,
// connect and exchange a message, and pairs that fail within the configured time.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <initializer_list>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/raknet/NatPunchthroughClient.h"
#include "platform/raknet/NatPunchthroughDebugInterface_PacketLogger.h"
#include "platform/raknet/NatPunchthroughServer.h"
#include "platform/raknet/OfflineMessage.h"
#include "platform/raknet/PacketFileLogger.h"
#include "platform/raknet/RakPeer.h"
#include "tests/platform/raknet/PeerTestSupport.h"
#include "tests/support/NatLab.h"
#include "tests/support/TempDir.h"

using namespace RakNet;
using bx_test::NatLab;
using bx_test::NetworkLab;

namespace {

using Steady = std::chrono::steady_clock;

struct Received {
    unsigned char id = 0;
    std::string data;
    SystemAddress address;
    RakNetGUID guid;
    explicit operator bool() const { return !data.empty(); }
    RakNetGUID GuidInData() const
    {
        RakNetGUID g;
        BitStream in(reinterpret_cast<const unsigned char*>(data.data()), data.size(), false);
        in.IgnoreBytes(1);
        in.Read(g);
        return g;
    }
};

// The next packet of 'peer' with one of 'ids' (others dropped); empty on time-out.
Received WaitFor(RakPeer& peer, std::initializer_list<unsigned char> ids, int timeoutMs)
{
    const auto end = Steady::now() + std::chrono::milliseconds(timeoutMs);
    while (Steady::now() < end) {
        Packet* p = peer.Receive();
        if (!p) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            continue;
        }
        Received r;
        r.id = p->data[0];
        r.data.assign(reinterpret_cast<char*>(p->data), p->length);
        r.address = p->systemAddress;
        r.guid = p->guid;
        peer.DeallocatePacket(p);
        if (std::find(ids.begin(), ids.end(), r.id) != ids.end()) return r;
    }
    return {};
}

struct Failure {
    std::string address;
    unsigned short port;
    std::string guid;
};

// A peer with the NAT client (or none), its failures recorded.
struct Player {
    NatPunchthroughClient nat;   // before the peer, which detaches it when it goes
    RakPeer peer;
    std::mutex mutex;
    std::vector<Failure> failures;
    explicit Player(bool withPlugin = true)
    {
        if (withPlugin) peer.AttachPlugin(&nat);
        nat.GetPunchthroughConfiguration()->retryOnFailure = false;
        nat.SetFailureCallback([this](const char* address, unsigned short port, const char* guid) {
            std::lock_guard<std::mutex> lock(mutex);
            failures.push_back(Failure{address, port, guid});
        });
    }
    bool Start(const char* address)
    {
        SocketDescriptor d(0, address);
        if (peer.Startup(8, 5, &d, 1) != RAKNET_STARTED) return false;
        peer.SetMaximumIncomingConnections(4);
        return true;
    }
    bool ConnectTo(const SystemAddress& to)
    {
        if (!peer.Connect(to.ToString(false).c_str(), to.port, nullptr, 0, 0, 20, 100)) return false;
        return bool(WaitFor(peer, {ID_CONNECTION_REQUEST_ACCEPTED}, 10000));
    }
    std::vector<Failure> Failures()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return failures;
    }
};

struct Facilitator {
    NatPunchthroughServer nat;
    RakPeer peer;
    uint16_t port = 0;
    Facilitator() { peer.AttachPlugin(&nat); }
    bool Start(const char* address)
    {
        SocketDescriptor d(0, address);
        if (peer.Startup(16, 5, &d, 1) != RAKNET_STARTED) return false;
        peer.SetMaximumIncomingConnections(16);
        port = peer.GetBoundAddress(0).port;
        return true;
    }
    SystemAddress Address(const char* host) const { return SystemAddress(host, port); }
};

// A facilitator and players on loopback, all connected to it.
struct LoopbackSetup {
    Facilitator facilitator;
    Player a, b;
    Player plain{false};
    bool ok = false;
    LoopbackSetup()
    {
        ok = facilitator.Start("127.0.0.1") && a.Start("127.0.0.1") && b.Start("127.0.0.1") &&
             plain.Start("127.0.0.1") && a.ConnectTo(FacilitatorAddress()) && b.ConnectTo(FacilitatorAddress()) &&
             plain.ConnectTo(FacilitatorAddress());
        // The facilitator counts a system once its confirmation arrived, after our acceptance.
        for (int i = 0; i < 5000 && facilitator.peer.NumberOfConnections() < 3; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    SystemAddress FacilitatorAddress() const { return facilitator.Address("127.0.0.1"); }
};

} // namespace

TEST(NatPunchthrough, OnLoopbackPunchesAndTheDebugLinesGoToTheLog)
{
    bxtest::TempDir dir;
    PacketFileLogger logger;
    NatPunchthroughDebugInterface_PacketLogger debug(&logger);
    LoopbackSetup s;
    ASSERT_TRUE(s.ok);
    s.a.peer.AttachPlugin(&logger);
    ASSERT_TRUE(logger.StartLog((dir / "nat").c_str()));
    s.a.nat.SetDebugInterface(&debug);
    ASSERT_TRUE(s.a.nat.OpenNAT(s.b.peer.GetMyGUID(), s.FacilitatorAddress()));
    // A second request while the first runs: 70 at once, from the plugin.
    EXPECT_FALSE(s.a.nat.OpenNAT(s.b.peer.GetMyGUID(), s.FacilitatorAddress()));
    const Received already = WaitFor(s.a.peer, {ID_NAT_ALREADY_IN_PROGRESS}, 2000);
    ASSERT_TRUE(already);
    EXPECT_EQ(already.GuidInData(), s.b.peer.GetMyGUID());
    const Received done = WaitFor(s.a.peer, {ID_NAT_PUNCHTHROUGH_SUCCEEDED, ID_NAT_PUNCHTHROUGH_FAILED}, 10000);
    ASSERT_TRUE(done);
    ASSERT_EQ(done.id, ID_NAT_PUNCHTHROUGH_SUCCEEDED);
    EXPECT_EQ(done.address, s.b.peer.GetBoundAddress(0));
    EXPECT_EQ(done.guid, s.b.peer.GetMyGUID());
    EXPECT_EQ(done.GuidInData(), s.b.peer.GetMyGUID());
    // Only the requester hears of it.
    EXPECT_FALSE(WaitFor(s.b.peer, {ID_NAT_PUNCHTHROUGH_SUCCEEDED}, 200));
    EXPECT_TRUE(s.a.Failures().empty());
    s.a.peer.DetachPlugin(&logger);
    const std::string log = bxtest::readFile(logger.GetFileName());
    EXPECT_NE(log.find("Lcl,Nat,,,OpenNAT to " + s.b.peer.GetMyGUID().ToString()), std::string::npos) << log;
    EXPECT_NE(log.find("succeeded at " + done.address.ToString()), std::string::npos) << log;
}

TEST(NatPunchthrough, FacilitatorAnswersForTargetsItCannotReach)
{
    LoopbackSetup s;
    ASSERT_TRUE(s.ok);
    const RakNetGUID unknown(1, 2, 3, 4);
    ASSERT_TRUE(s.a.nat.OpenNAT(unknown, s.FacilitatorAddress()));
    Received r = WaitFor(s.a.peer, {ID_NAT_TARGET_NOT_CONNECTED}, 3000);
    ASSERT_TRUE(r);
    EXPECT_EQ(r.GuidInData(), unknown);
    ASSERT_EQ(s.a.Failures().size(), 1u);
    EXPECT_EQ(s.a.Failures()[0].guid, unknown.ToString());

    // A target without the plugin never answers: unresponsive once the facilitator's wait ends.
    const auto start = Steady::now();
    ASSERT_TRUE(s.a.nat.OpenNAT(s.plain.peer.GetMyGUID(), s.FacilitatorAddress()));
    for (int i = 0; i < 3000 && s.facilitator.nat.GetSessionCount() == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Meanwhile the same pair the other way round is already in progress at the facilitator.
    BitStream request;
    request.Write(uint8_t(ID_NAT_PUNCHTHROUGH_REQUEST));
    request.Write(s.a.peer.GetMyGUID());
    request.Write(uint8_t(0));
    ASSERT_TRUE(s.plain.peer.Send(&request, HIGH_PRIORITY, RELIABLE_ORDERED, 0, s.FacilitatorAddress(), false));
    r = WaitFor(s.plain.peer, {ID_NAT_ALREADY_IN_PROGRESS}, 3000);
    ASSERT_TRUE(r);
    EXPECT_EQ(r.GuidInData(), s.a.peer.GetMyGUID());
    // B answers in the target's place for every session the facilitator may hold: not heard.
    for (uint32_t session = 0; session < 4; ++session) {
        NatBoundAddresses forged;
        forged.session = session;
        forged.internalAddresses = {SystemAddress("127.0.0.1", 9)};
        BitStream m;
        forged.Write(m);
        ASSERT_TRUE(s.b.peer.Send(&m, HIGH_PRIORITY, RELIABLE_ORDERED, 0, s.FacilitatorAddress(), false));
    }
    r = WaitFor(s.a.peer, {ID_NAT_TARGET_UNRESPONSIVE}, 8000);
    ASSERT_TRUE(r);
    EXPECT_EQ(r.GuidInData(), s.plain.peer.GetMyGUID());
    EXPECT_GE(Steady::now() - start, std::chrono::milliseconds(NatPunchthroughServer::TARGET_ANSWER_TIMEOUT - 100));
    EXPECT_EQ(s.a.Failures().size(), 2u);

    // The target leaves while the facilitator waits for it: connection to target lost.
    ASSERT_TRUE(s.a.nat.OpenNAT(s.plain.peer.GetMyGUID(), s.FacilitatorAddress()));
    for (int i = 0; i < 3000 && s.facilitator.nat.GetSessionCount() == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_GT(s.facilitator.nat.GetSessionCount(), 0u);
    s.plain.peer.Shutdown(300);
    r = WaitFor(s.a.peer, {ID_NAT_CONNECTION_TO_TARGET_LOST}, 5000);
    ASSERT_TRUE(r);
    EXPECT_EQ(r.GuidInData(), s.plain.peer.GetMyGUID());
    EXPECT_EQ(s.a.Failures().size(), 3u);
    EXPECT_EQ(s.facilitator.nat.GetSessionCount(), 0u);
}

TEST(NatPunchthrough, IgnoresFacilitatorMessagesFromOthersAndStrayPunches)
{
    LoopbackSetup s;
    ASSERT_TRUE(s.ok);
    // 'plain' connects to A: to A it is an incoming system, no facilitator.
    ASSERT_TRUE(s.plain.ConnectTo(s.a.peer.GetBoundAddress(0)));
    NatConnectAtTime start;
    start.startTime = s.plain.peer.GetTime();
    start.session = 77;
    start.other = s.b.peer.GetMyGUID();
    start.otherExternal = s.b.peer.GetBoundAddress(0);
    start.requester = false;
    BitStream out;
    start.Write(out);
    ASSERT_TRUE(s.plain.peer.Send(&out, HIGH_PRIORITY, RELIABLE_ORDERED, 0, s.a.peer.GetBoundAddress(0), false));
    // Answers of a facilitator, and results only the plugin makes, from the same system.
    for (unsigned char id : {ID_NAT_TARGET_NOT_CONNECTED, ID_NAT_PUNCHTHROUGH_SUCCEEDED, ID_NAT_GET_MOST_RECENT_PORT}) {
        BitStream m;
        m.Write(uint8_t(id));
        m.Write(s.b.peer.GetMyGUID());
        ASSERT_TRUE(s.plain.peer.Send(&m, HIGH_PRIORITY, RELIABLE_ORDERED, 0, s.a.peer.GetBoundAddress(0), false));
    }
    // A stray punch, and a broken one, straight at A's socket.
    NatPunch punch;
    punch.session = 77;
    punch.sender = s.b.peer.GetMyGUID();
    BitStream p;
    punch.Write(p);
    ASSERT_TRUE(s.plain.peer.SendRawDatagram(reinterpret_cast<const char*>(p.GetData()), p.GetNumberOfBytesUsed(),
                                             s.a.peer.GetBoundAddress(0), 0));
    ASSERT_TRUE(s.plain.peer.SendRawDatagram(reinterpret_cast<const char*>(p.GetData()), p.GetNumberOfBytesUsed() - 1,
                                             s.a.peer.GetBoundAddress(0), 0));
    // A marker message so that we know the others have been handled.
    BitStream last;
    last.Write(uint8_t(ID_USER_PACKET_ENUM));
    ASSERT_TRUE(s.plain.peer.Send(&last, HIGH_PRIORITY, RELIABLE_ORDERED, 0, s.a.peer.GetBoundAddress(0), false));
    const auto end = Steady::now() + std::chrono::seconds(3);
    bool sawLast = false;
    while (!sawLast && Steady::now() < end) {
        Packet* packet = s.a.peer.Receive();
        if (!packet) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            continue;
        }
        const unsigned char id = packet->data[0];
        EXPECT_TRUE(id == ID_USER_PACKET_ENUM || id == ID_NEW_INCOMING_CONNECTION) << int(id);
        sawLast = id == ID_USER_PACKET_ENUM;
        s.a.peer.DeallocatePacket(packet);
    }
    EXPECT_TRUE(sawLast);
    EXPECT_EQ(s.a.nat.GetAttemptCount(), 0u);
    // B, which no punch was meant for, saw nothing either.
    EXPECT_FALSE(WaitFor(s.b.peer, {ID_NAT_PUNCHTHROUGH_SUCCEEDED, ID_NAT_PUNCHTHROUGH_FAILED}, 300));
}

namespace {

// Plain UDP that swallows the punches this peer sends: a player no punch ever comes back from.
class SilentPunchLayer : public UdpSocketLayer {
public:
    int SendTo(int socket, const char* data, size_t length, uint32_t address, uint16_t port) override
    {
        if (length && static_cast<unsigned char>(data[0]) == ID_NAT_PUNCH) return 0;
        return UdpSocketLayer::SendTo(socket, data, length, address, port);
    }
};

class CollectingDebug : public NatPunchthroughDebugInterface {
public:
    void OnClientMessage(const char* message) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        lines.emplace_back(message);
    }
    size_t Count(const std::string& part)
    {
        std::lock_guard<std::mutex> lock(mutex);
        return static_cast<size_t>(std::count_if(lines.begin(), lines.end(),
                                                 [&](const std::string& l) { return l.find(part) != std::string::npos; }));
    }
    std::mutex mutex;
    std::vector<std::string> lines;
};

} // namespace

TEST(NatPunchthrough, AFailedScheduleIsRetriedOnceThenReported)
{
    SilentPunchLayer silent;
    CollectingDebug debug;
    Facilitator facilitator;
    Player a, b;
    b.peer.SetSocketLayer(&silent);
    PunchthroughConfiguration& c = *a.nat.GetPunchthroughConfiguration();
    c.retryOnFailure = true;
    c.TIME_BETWEEN_PUNCH_ATTEMPTS_EXTERNAL = 20;
    c.UDP_SENDS_PER_PORT = 2;
    c.MAX_PREDICTIVE_PORT_RANGE = 1;
    c.EXTERNAL_IP_WAIT_BETWEEN_PORTS = 50;
    c.EXTERNAL_IP_WAIT_AFTER_ALL_ATTEMPTS = 100;
    a.nat.SetDebugInterface(&debug);
    ASSERT_TRUE(facilitator.Start("127.0.0.1") && a.Start("127.0.0.1") && b.Start("127.0.0.1"));
    const SystemAddress f = facilitator.Address("127.0.0.1");
    ASSERT_TRUE(a.ConnectTo(f) && b.ConnectTo(f));
    for (int i = 0; i < 5000 && facilitator.peer.NumberOfConnections() < 2; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const auto begin = Steady::now();
    ASSERT_TRUE(a.nat.OpenNAT(b.peer.GetMyGUID(), f));
    const Received r = WaitFor(a.peer, {ID_NAT_PUNCHTHROUGH_SUCCEEDED, ID_NAT_PUNCHTHROUGH_FAILED}, 10000);
    ASSERT_TRUE(r);
    EXPECT_EQ(r.id, ID_NAT_PUNCHTHROUGH_FAILED);
    EXPECT_EQ(r.address, b.peer.GetBoundAddress(0));
    // Two schedules ran (loopback has no internal address to try), the second after a new request.
    EXPECT_EQ(debug.Count("failed; asking again"), 1u);
    EXPECT_EQ(debug.Count("Punching "), 2u);
    EXPECT_GE(Steady::now() - begin, std::chrono::milliseconds(2 * NatPunchthroughClient::ScheduleLength(c, 0)));
    const auto failures = a.Failures();
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].address, "127.0.0.1");
    EXPECT_EQ(failures[0].port, b.peer.GetBoundAddress(0).port);
    EXPECT_EQ(failures[0].guid, b.peer.GetMyGUID().ToString());
    EXPECT_EQ(a.nat.GetAttemptCount(), 0u);
}

// ---- behind real NATs ----

namespace {

struct PairCase {
    NatLab::Kind a, b;
    bool sameRouter;     // both behind router 0 (of kind a)
    enum Outcome {
        Punches,         // then connect and exchange a message through the punched address
        Fails,           // 71 and the callback within the schedule
        UnknownTarget,   // an OpenNAT to a GUID the facilitator does not know: 67
        SecondRequest,   // a second OpenNAT while the first runs: 70, then the first punches
    } outcome;
};

const char* Describe(const PairCase& c)
{
    static thread_local std::string text;
    text = std::string(NatLab::KindName(c.a)) + (c.sameRouter ? " (both behind it)" : std::string(" - ") + NatLab::KindName(c.b));
    if (c.outcome == PairCase::UnknownTarget) text += ", unknown target";
    if (c.outcome == PairCase::SecondRequest) text += ", second request";
    return text.c_str();
}

// Runs one pair; returns the time to punch (ms), or -1 after a failure.
long RunPair(const PairCase& c)
{
    std::vector<NatLab::Router> routers;
    if (c.sameRouter) routers = {{c.a, 2}};
    else routers = {{c.a, 1}, {c.b, 1}};
    NatLab lab(routers);
    EXPECT_TRUE(lab.Ok()) << Describe(c);
    if (!lab.Ok()) return -1;
    Facilitator facilitator;
    Player a, b;
    bool started = false;
    lab.RunInFacilitator([&] { started = facilitator.Start(NatLab::FACILITATOR_ADDRESS); });
    const unsigned bRouter = c.sameRouter ? 0 : 1, bHost = c.sameRouter ? 1 : 0;
    lab.RunInHost(0, 0, [&] { started = started && a.Start(NatLab::HostAddress(0, 0).c_str()); });
    lab.RunInHost(bRouter, bHost, [&] { started = started && b.Start(NatLab::HostAddress(bRouter, bHost).c_str()); });
    EXPECT_TRUE(started) << Describe(c);
    const SystemAddress f = facilitator.Address(NatLab::FACILITATOR_ADDRESS);
    if (!started || !a.ConnectTo(f) || !b.ConnectTo(f)) {
        ADD_FAILURE() << Describe(c) << ": players cannot reach the facilitator";
        return -1;
    }
    // The facilitator must have both players as connected systems before it can pair them.
    for (int i = 0; i < 5000 && facilitator.peer.NumberOfConnections() < 2; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const auto begin = Steady::now();
    if (c.outcome == PairCase::UnknownTarget) {
        const RakNetGUID unknown(7, 7, 7, 7);
        EXPECT_TRUE(a.nat.OpenNAT(unknown, f)) << Describe(c);
        const Received r = WaitFor(a.peer, {ID_NAT_TARGET_NOT_CONNECTED}, 5000);
        EXPECT_TRUE(r) << Describe(c);
        if (r) {
            EXPECT_EQ(r.GuidInData(), unknown) << Describe(c);
        }
        const auto failures = a.Failures();
        EXPECT_EQ(failures.size(), 1u) << Describe(c);
        if (!failures.empty()) {
            EXPECT_EQ(failures[0].guid, unknown.ToString());
        }
        return -1;
    }
    EXPECT_TRUE(a.nat.OpenNAT(b.peer.GetMyGUID(), f)) << Describe(c);
    if (c.outcome == PairCase::SecondRequest) {
        EXPECT_FALSE(a.nat.OpenNAT(b.peer.GetMyGUID(), f)) << Describe(c);
        const Received r = WaitFor(a.peer, {ID_NAT_ALREADY_IN_PROGRESS}, 2000);
        EXPECT_TRUE(r) << Describe(c);
        if (r) {
            EXPECT_EQ(r.GuidInData(), b.peer.GetMyGUID()) << Describe(c);
        }
    }
    const PunchthroughConfiguration& config = *a.nat.GetPunchthroughConfiguration();
    const Time allowed = NatPunchthroughClient::ScheduleLength(config, 1) + 2000;
    const Received r = WaitFor(a.peer,
                               {ID_NAT_PUNCHTHROUGH_SUCCEEDED, ID_NAT_PUNCHTHROUGH_FAILED, ID_NAT_TARGET_NOT_CONNECTED,
                                ID_NAT_TARGET_UNRESPONSIVE, ID_NAT_CONNECTION_TO_TARGET_LOST, ID_NAT_ALREADY_IN_PROGRESS},
                               static_cast<int>(allowed));
    const long elapsed = static_cast<long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(Steady::now() - begin).count());
    if (!r) {
        ADD_FAILURE() << Describe(c) << ": no result within " << allowed << " ms";
        return -1;
    }
    if (r.id != ID_NAT_PUNCHTHROUGH_SUCCEEDED && r.id != ID_NAT_PUNCHTHROUGH_FAILED) {
        ADD_FAILURE() << Describe(c) << ": the facilitator answered " << GetMessageIdentifierName(r.id);
        return -1;
    }
    EXPECT_EQ(r.guid, b.peer.GetMyGUID()) << Describe(c);
    if (c.outcome == PairCase::Fails) {
        EXPECT_EQ(r.id, ID_NAT_PUNCHTHROUGH_FAILED) << Describe(c) << " punched at " << r.address.ToString();
        // The callback: the target's external address as the facilitator saw it, and its GUID.
        const auto failures = a.Failures();
        EXPECT_EQ(failures.size(), 1u) << Describe(c);
        if (!failures.empty()) {
            EXPECT_EQ(failures[0].guid, b.peer.GetMyGUID().ToString());
            EXPECT_EQ(failures[0].address, NatLab::RouterWanAddress(1));
        }
        return -1;
    }
    EXPECT_EQ(r.id, ID_NAT_PUNCHTHROUGH_SUCCEEDED) << Describe(c);
    if (r.id != ID_NAT_PUNCHTHROUGH_SUCCEEDED) return -1;
    // Behind one router the internal address is the way; otherwise B's router's.
    EXPECT_EQ(r.address.ToString(false), c.sameRouter ? NatLab::HostAddress(0, 1) : NatLab::RouterWanAddress(1))
        << Describe(c);
    EXPECT_TRUE(a.ConnectTo(r.address)) << Describe(c);
    BitStream message;
    message.Write(uint8_t(ID_USER_PACKET_ENUM));
    message.Write(uint32_t(0xC0FFEE));
    EXPECT_TRUE(a.peer.Send(&message, HIGH_PRIORITY, RELIABLE_ORDERED, 0, r.address, false));
    const Received got = WaitFor(b.peer, {ID_USER_PACKET_ENUM}, 5000);
    EXPECT_TRUE(got) << Describe(c) << ": no message through the punched path";
    if (got) {
        EXPECT_EQ(got.data.size(), 5u);
    }
    EXPECT_TRUE(a.Failures().empty());
    return elapsed;
}

} // namespace

TEST(NatPunchthroughLab, PairsBehindRealNats)
{
    std::string why;
    if (!NetworkLab::Available(why)) GTEST_SKIP() << why;
    using K = NatLab::Kind;
    using P = PairCase;
    const PairCase cases[] = {
        {K::FullCone, K::FullCone, false, P::Punches},
        {K::FullCone, K::PortRestricted, false, P::Punches},
        {K::PortRestricted, K::FullCone, false, P::Punches},
        {K::PortRestricted, K::PortRestricted, false, P::Punches},
        {K::FullCone, K::Symmetric, false, P::Punches},
        {K::Symmetric, K::FullCone, false, P::Punches},
        {K::PortRestricted, K::Symmetric, false, P::Fails},
        {K::Symmetric, K::PortRestricted, false, P::Fails},
        {K::Symmetric, K::Symmetric, false, P::Fails},
        {K::PortRestricted, K::PortRestricted, true, P::Punches},
        {K::Symmetric, K::Symmetric, true, P::Punches},
        {K::PortRestricted, K::PortRestricted, false, P::UnknownTarget},
        {K::PortRestricted, K::PortRestricted, false, P::SecondRequest},
    };
    // Pairs run side by side, each in its own namespaces.
    std::vector<std::thread> runs;
    for (const PairCase& c : cases) runs.emplace_back([c] { RunPair(c); });
    for (std::thread& t : runs) t.join();
}
