// The UDP proxy protocol between peers on loopback: a coordinator, proxy servers (real ones and
// raw peers that answer as a failing server would) and clients.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/raknet/RakPeer.h"
#include "platform/raknet/UDPProxyClient.h"
#include "platform/raknet/UDPProxyCoordinator.h"
#include "platform/raknet/UDPProxyServer.h"
#include "tests/platform/raknet/PeerTestSupport.h"

using namespace RakNet;
using raknet_test::StartOnLoopback;

namespace {

// Polls every 2 ms in real time until the condition holds or the limit passes. The condition is
// tested first, so it runs at least once even with a limit of 0.
template <typename F> bool Eventually(F condition, int ms = 4000)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

struct Lines {
    std::mutex mutex;
    std::vector<std::string> lines;
    // The returned function keeps a pointer to this object, so the object must outlive every
    // plugin that was given the sink. The fixture declares its Lines first for that reason.
    UDPProxyLog Sink()
    {
        return [this](const std::string& line) {
            std::lock_guard lock(mutex);
            lines.push_back(line);
        };
    }
    bool Has(const std::string& part)
    {
        std::lock_guard lock(mutex);
        return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(part) != std::string::npos; });
    }
};

// Records what the client plugin reports. The tests wait on Has without calling Receive on the
// client, so the callbacks come from another thread, and the mutex guards the list and the fields.
struct ClientResults : UDPProxyClientResultHandler {
    std::mutex mutex;
    std::vector<std::string> events;
    std::string server;
    uint16_t toTarget = 0, toSource = 0;
    SystemAddress source, target;
    // Atomic because the test thread sets it while a callback may read it outside the mutex. It
    // must be set before the request is sent, or the callback finds null and does not connect.
    std::atomic<RakPeer*> connectWith{nullptr};   // connects through the proxy when set

    void Add(const std::string& e)
    {
        std::lock_guard lock(mutex);
        events.push_back(e);
    }
    bool Has(const std::string& e)
    {
        std::lock_guard lock(mutex);
        return std::find(events.begin(), events.end(), e) != events.end();
    }
    size_t Count()
    {
        std::lock_guard lock(mutex);
        return events.size();
    }
    // The event is added last, after the fields are stored and the connection attempt is made. A
    // test that has seen "success" or "notification" can therefore read the ports and addresses,
    // which do not change until another forwarding is reported.
    void Opened(const char* s, uint16_t a, uint16_t b, SystemAddress src, SystemAddress tgt, const char* what, uint16_t port)
    {
        {
            std::lock_guard lock(mutex);
            server = s;
            toTarget = a;
            toSource = b;
            source = src;
            target = tgt;
        }
        // Runs after the inner block has released the mutex, so the peer is not called with the
        // lock held.
        if (RakPeer* peer = connectWith.load()) peer->Connect(s, port, nullptr, 0, 0, 7, 500);
        Add(what);
    }
    void OnForwardingSuccess(const char* s, uint16_t a, uint16_t b, SystemAddress, SystemAddress src, SystemAddress tgt,
                             UDPProxyClient*) override
    {
        // The requester connects to the first port, which leads to the target. For example, with
        // ports 5000 and 5001 it uses 5000.
        Opened(s, a, b, src, tgt, "success", a);
    }
    void OnForwardingNotification(const char* s, uint16_t a, uint16_t b, SystemAddress, SystemAddress src,
                                  SystemAddress tgt, UDPProxyClient*) override
    {
        // The target hears of the same two ports but connects to the second, which leads back to
        // the source.
        Opened(s, a, b, src, tgt, "notification", b);
    }
    void OnNoServersOnline(SystemAddress, SystemAddress, SystemAddress, UDPProxyClient*) override { Add("no servers"); }
    void OnAllServersBusy(SystemAddress, SystemAddress, SystemAddress, UDPProxyClient*) override { Add("busy"); }
    void OnForwardingInProgress(SystemAddress, SystemAddress, SystemAddress, UDPProxyClient*) override
    {
        Add("in progress");
    }
};

// Each event carries the password the callback was given, so a test can check both the outcome and
// that the right text came back with it.
struct ServerResults : UDPProxyServerResultHandler {
    std::mutex mutex;
    std::vector<std::string> events;
    void Add(const std::string& e)
    {
        std::lock_guard lock(mutex);
        events.push_back(e);
    }
    bool Has(const std::string& e)
    {
        std::lock_guard lock(mutex);
        return std::find(events.begin(), events.end(), e) != events.end();
    }
    void OnLoginSuccess(const std::string& p, UDPProxyServer*) override { Add("success " + p); }
    void OnAlreadyLoggedIn(const std::string& p, UDPProxyServer*) override { Add("already " + p); }
    void OnNoPasswordSet(const std::string& p, UDPProxyServer*) override { Add("no password " + p); }
    void OnWrongPassword(const std::string& p, UDPProxyServer*) override { Add("wrong " + p); }
};

// Chooses the candidate at a fixed position (a raw failing server first).
class ChoosingCoordinator : public UDPProxyCoordinator {
public:
    SystemAddress preferred;
    // The result is an index into the candidates handed in, not into the coordinator's full list.
    // If the preferred server is unset or not among them, the first is taken, so the index is
    // valid as long as the list is not empty.
    size_t GetBestServer(const ForwardingRequest&, const std::vector<SystemAddress>& servers) override
    {
        const auto it = std::find(servers.begin(), servers.end(), preferred);
        return it == servers.end() ? 0 : static_cast<size_t>(it - servers.begin());
    }
};

SystemAddress Loopback(uint16_t port) { return SystemAddress("127.0.0.1", port); }

// Connected on both sides: the coordinator must know a target before a request names it.
bool ConnectAndWait(RakPeer& from, RakPeer& to, uint16_t port)
{
    // False here means that the attempt could not even be started. A refused or slow connection
    // shows up as a false from the wait below.
    if (!from.Connect("127.0.0.1", port, nullptr, 0)) return false;
    // The other side sees this peer under its bound port on loopback, so that is the address to
    // look for there.
    const SystemAddress seen = Loopback(from.GetBoundAddress(0).port);
    return Eventually([&] { return from.IsConnected(Loopback(port)) && to.IsConnected(seen); });
}

// The next packet of the peer whose first bytes are 102 and the sub-id.
std::string WaitProxyMessage(RakPeer& peer, uint8_t subId, int ms = 3000)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
        // Packets that do not match are consumed and dropped, such as connection notices or
        // another sub-id. Callers must therefore wait for messages in the order in which they
        // arrive.
        if (Packet* p = peer.Receive()) {
            // The bytes are copied before the packet is given back, since its data may not be used
            // after that.
            std::string bytes(reinterpret_cast<char*>(p->data), p->length);
            peer.DeallocatePacket(p);
            if (bytes.size() >= 2 && uint8_t(bytes[0]) == ID_UDP_PROXY_GENERAL && uint8_t(bytes[1]) == subId) return bytes;
        } else {
            // Sleeps only when the queue is empty, so waiting packets are read without delay.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    return {};
}

// Sends with the protocol's own priority, reliability and channel, so a raw peer's messages travel
// as those of a plugin would.
void SendRaw(RakPeer& peer, const BitStream& out, uint16_t port)
{
    peer.Send(&out, UDP_PROXY_PRIORITY, UDP_PROXY_RELIABILITY, UDP_PROXY_CHANNEL, Loopback(port), false);
}

class UDPProxyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        coordinator.SetLog(lines.Sink());
        coordinator.SetRemoteLoginPassword("secret");
        coordinatorPeer.AttachPlugin(&coordinator);
        coordinatorPort = StartOnLoopback(coordinatorPeer, 16);
        ASSERT_NE(coordinatorPort, 0);
        // Servers and clients all connect to this peer, so it must accept incoming connections
        // before ConnectAndWait is called.
        coordinatorPeer.SetMaximumIncomingConnections(16);
    }

    // A real proxy server logged in to the coordinator. The peer, declared last, goes first:
    // it detaches the plugin, which the handler outlives.
    struct Server {
        ServerResults results;
        UDPProxyServer plugin;
        RakPeer peer;
        uint16_t port = 0;
    };
    // Returns once the login has been sent, not when it has been answered. Tests that need the
    // server listed wait for ServerCount or for a result event.
    std::unique_ptr<Server> AddServer(const std::string& password)
    {
        // The object lives on the heap because its parts point at one another: the plugin at the
        // results, the peer at the plugin. Returning the unique_ptr moves none of them.
        auto server = std::make_unique<Server>();
        server->plugin.SetResultHandler(&server->results);
        server->plugin.SetLog(lines.Sink());
        server->peer.AttachPlugin(&server->plugin);
        server->port = StartOnLoopback(server->peer);
        EXPECT_TRUE(ConnectAndWait(server->peer, coordinatorPeer, coordinatorPort));
        // True means only that the request went out. It also holds for a wrong password, which is
        // reported later through the handler.
        EXPECT_TRUE(server->plugin.LoginToCoordinator(password, Loopback(coordinatorPort)));
        return server;
    }

    // Same order as in Server: the peer goes first, then the plugin, then the handler the plugin
    // points to.
    struct Client {
        ClientResults results;
        UDPProxyClient plugin;
        RakPeer peer;
        uint16_t port = 0;
    };
    std::unique_ptr<Client> AddClient()
    {
        auto client = std::make_unique<Client>();
        client->plugin.SetResultHandler(&client->results);
        client->peer.AttachPlugin(&client->plugin);
        client->port = StartOnLoopback(client->peer);
        // Players reach each other through the forwarding ports, so a client has to accept
        // connections as well as make them.
        client->peer.SetMaximumIncomingConnections(4);
        EXPECT_TRUE(ConnectAndWait(client->peer, coordinatorPeer, coordinatorPort));
        return client;
    }

    // A raw peer logged in as a server: it answers every forwarding request with a failure
    // when 'answer' is set, and never otherwise.
    std::unique_ptr<RakPeer> AddRawServer()
    {
        auto raw = std::make_unique<RakPeer>();
        EXPECT_NE(StartOnLoopback(*raw), 0);
        EXPECT_TRUE(ConnectAndWait(*raw, coordinatorPeer, coordinatorPort));
        BitStream login;
        BeginUDPProxyMessage(login, ID_UDP_PROXY_LOGIN_REQUEST_FROM_SERVER_TO_COORDINATOR);
        login.WriteString("secret");
        SendRaw(*raw, login, coordinatorPort);
        // Waits for the answer, unlike AddServer. The server is then surely listed, and the login
        // reply no longer sits in the queue ahead of a forwarding request.
        EXPECT_FALSE(WaitProxyMessage(*raw, ID_UDP_PROXY_LOGIN_SUCCESS_FROM_COORDINATOR_TO_SERVER).empty());
        return raw;
    }
    static void FailNextRequest(RakPeer& raw, uint16_t coordinatorPort)
    {
        const std::string request = WaitProxyMessage(raw, ID_UDP_PROXY_FORWARDING_REQUEST_FROM_COORDINATOR_TO_SERVER);
        ASSERT_FALSE(request.empty());
        BitStream in(reinterpret_cast<const unsigned char*>(request.data()), request.size(), true);
        // Skips the message id and the sub-id, which come before the two addresses.
        in.IgnoreBytes(2);
        UDPProxyForwardingReply reply;
        // The reply repeats the source and target of the request, which name the pair it answers.
        ASSERT_TRUE(in.Read(reply.source) && in.Read(reply.target));
        reply.success = false;
        BitStream out;
        WriteForwardingReply(out, reply);
        SendRaw(raw, out, coordinatorPort);
    }

    size_t ServerCount() { return coordinator.GetServers().size(); }

    // Destroyed in reverse order: the peer first, then the coordinator plugin attached to it, then
    // the lines its log writes to.
    Lines lines;
    ChoosingCoordinator coordinator;
    RakPeer coordinatorPeer;
    uint16_t coordinatorPort = 0;
};

} // namespace

TEST_F(UDPProxyTest, LoginsByPassword)
{
    auto good = AddServer("secret");
    ASSERT_TRUE(Eventually([&] { return good->results.Has("success secret"); }));
    EXPECT_TRUE(good->plugin.IsLoggedIn(Loopback(coordinatorPort)));
    // A second login to the same coordinator is refused by the plugin itself, before anything is
    // sent.
    EXPECT_FALSE(good->plugin.LoginToCoordinator("secret", Loopback(coordinatorPort)));
    EXPECT_TRUE(lines.Has("Remote ProxyServer has successfully logged on to our Proxy Coordinator (127.0.0.1:"));
    auto bad = AddServer("guess");
    ASSERT_TRUE(Eventually([&] { return bad->results.Has("wrong guess"); }));
    EXPECT_FALSE(bad->plugin.IsLoggedIn(Loopback(coordinatorPort)));
    // The refused server is connected but not listed, so the count stays at the one good login.
    EXPECT_EQ(ServerCount(), 1u);
    // The password is never written to a line.
    EXPECT_FALSE(lines.Has("secret"));
}

TEST_F(UDPProxyTest, TheRightPasswordTwiceGetsNineThenTen)
{
    // A raw peer is needed because the real plugin returns false for a second login and would not
    // send it.
    RakPeer raw;
    ASSERT_NE(StartOnLoopback(raw), 0);
    ASSERT_TRUE(ConnectAndWait(raw, coordinatorPeer, coordinatorPort));
    BitStream login;
    BeginUDPProxyMessage(login, ID_UDP_PROXY_LOGIN_REQUEST_FROM_SERVER_TO_COORDINATOR);
    login.WriteString("secret");
    SendRaw(raw, login, coordinatorPort);
    const std::string first = WaitProxyMessage(raw, ID_UDP_PROXY_LOGIN_SUCCESS_FROM_COORDINATOR_TO_SERVER);
    // 102, 9, a 16-bit length and the echoed password.
    EXPECT_EQ(first, std::string("\x66\x09\x00\x06secret", 10));
    // The same stream is sent again unchanged. The coordinator answers with a different sub-id and
    // does not list the server twice.
    SendRaw(raw, login, coordinatorPort);
    EXPECT_FALSE(WaitProxyMessage(raw, ID_UDP_PROXY_ALREADY_LOGGED_IN_FROM_COORDINATOR_TO_SERVER).empty());
    EXPECT_EQ(ServerCount(), 1u);
}

TEST_F(UDPProxyTest, ACoordinatorWithoutPasswordRefusesEveryLogin)
{
    coordinator.SetRemoteLoginPassword("");
    auto server = AddServer("anything");
    // The answer is told apart from a wrong password, and the server is not listed.
    ASSERT_TRUE(Eventually([&] { return server->results.Has("no password anything"); }));
    EXPECT_EQ(ServerCount(), 0u);
}

TEST_F(UDPProxyTest, NoServerMeansTwo)
{
    auto a = AddClient();
    // This client only has to be connected: a target unknown to the coordinator would be refused
    // for another reason.
    auto b = AddClient();
    ASSERT_TRUE(a->plugin.RequestForwarding(Loopback(coordinatorPort), UNASSIGNED_SYSTEM_ADDRESS, Loopback(b->port)));
    ASSERT_TRUE(Eventually([&] { return a->results.Has("no servers"); }));
    EXPECT_TRUE(lines.Has("ProxyCoordinator - Forwarding request rejected, no proxyservers logged on."));
}

TEST_F(UDPProxyTest, ARequestIsRefusedLocallyWithoutCoordinatorOrHandler)
{
    auto a = AddClient();
    // There is no connection to port 1, so the call fails at once and no event follows.
    EXPECT_FALSE(a->plugin.RequestForwarding(Loopback(1), UNASSIGNED_SYSTEM_ADDRESS, Loopback(2)));
    // With the coordinator connected, the missing handler alone makes the request fail, as there
    // would be nobody to report its outcome to.
    a->plugin.SetResultHandler(nullptr);
    EXPECT_FALSE(a->plugin.RequestForwarding(Loopback(coordinatorPort), UNASSIGNED_SYSTEM_ADDRESS, Loopback(2)));
}

TEST_F(UDPProxyTest, AForwardingConnectsBothPlayersThroughTheServerAndAPairIsOpenedOnce)
{
    auto server = AddServer("secret");
    // AddServer does not wait for the login. A request sent too early would be answered with "no
    // servers".
    ASSERT_TRUE(Eventually([&] { return ServerCount() == 1; }));
    auto a = AddClient();
    auto b = AddClient();
    // Set before the request, since the callbacks read it when the ports arrive and connect at
    // once.
    a->results.connectWith = &a->peer;
    b->results.connectWith = &b->peer;
    ASSERT_TRUE(a->plugin.RequestForwarding(Loopback(coordinatorPort), UNASSIGNED_SYSTEM_ADDRESS, Loopback(b->port)));
    ASSERT_TRUE(Eventually([&] { return a->results.Has("success") && b->results.Has("notification"); }));
    // The unassigned source stood for the requester.
    EXPECT_EQ(a->results.source, Loopback(a->port));
    EXPECT_EQ(a->results.target, Loopback(b->port));
    EXPECT_EQ(a->results.server, "127.0.0.1");
    // Both players are told the same ports in the same roles, and only the one they connect to
    // differs.
    EXPECT_EQ(b->results.toTarget, a->results.toTarget);
    // One pair is two forwardings on the server, one for each direction.
    EXPECT_EQ(server->plugin.GetForwarder().GetForwardingCount(), 2u);

    // Both connect through the forwarding ports and exchange a reliable message.
    const SystemAddress viaA = Loopback(a->results.toTarget);
    const SystemAddress viaB = Loopback(b->results.toSource);
    ASSERT_TRUE(Eventually([&] { return a->peer.IsConnected(viaA) && b->peer.IsConnected(viaB); }, 8000));
    const char hello[] = {char(ID_USER_PACKET_ENUM + 40), 'h', 'i'};
    ASSERT_TRUE(a->peer.Send(hello, 3, HIGH_PRIORITY, RELIABLE_ORDERED, 0, viaA, false));
    bool arrived = Eventually([&] {
        // Other packets, such as connection notices, may come first. Each is given back whether it
        // matches or not, and the sender must be the forwarding port, not a's own address.
        while (Packet* p = b->peer.Receive()) {
            const bool match = p->length == 3 && std::memcmp(p->data, hello, 3) == 0 && p->systemAddress == viaB;
            b->peer.DeallocatePacket(p);
            if (match) return true;
        }
        return false;
    });
    EXPECT_TRUE(arrived);

    // The pair exists: a second request, in either order, is answered 4.
    ASSERT_TRUE(b->plugin.RequestForwarding(Loopback(coordinatorPort), UNASSIGNED_SYSTEM_ADDRESS, Loopback(a->port)));
    ASSERT_TRUE(Eventually([&] { return b->results.Has("in progress"); }));
    EXPECT_TRUE(lines.Has("ProxyCoordinator - Forwarding request rejected, already exists."));
}

TEST_F(UDPProxyTest, OneFailingServerEndsAtOnceWithThree)
{
    auto raw = AddRawServer();
    auto a = AddClient();
    auto b = AddClient();
    ASSERT_TRUE(a->plugin.RequestForwarding(Loopback(coordinatorPort), UNASSIGNED_SYSTEM_ADDRESS, Loopback(b->port)));
    // The only server answers with a failure, so there is none left to try and the requester hears
    // "busy" without waiting for a time-out.
    FailNextRequest(*raw, coordinatorPort);
    ASSERT_TRUE(Eventually([&] { return a->results.Has("busy"); }));
    EXPECT_TRUE(lines.Has("GETBESTSERVER - Only one server present"));
    EXPECT_TRUE(lines.Has("UDPProxyCoordinator - TryNextServer - NO MORE SERVERS"));
    // The request is forgotten once it has been answered, so the same pair could be asked for
    // again.
    EXPECT_EQ(coordinator.GetRequestCount(), 0u);
}

TEST_F(UDPProxyTest, WithTwoServersTheOtherIsTriedAfterAFailure)
{
    auto raw = AddRawServer();
    auto server = AddServer("secret");
    ASSERT_TRUE(Eventually([&] { return ServerCount() == 2; }));
    // The raw server logged in first and is taken from the head of the list. It has to be asked
    // first: if the real one were chosen, FailNextRequest would wait for a request that does not
    // come.
    coordinator.preferred = coordinator.GetServers()[0];
    auto a = AddClient();
    auto b = AddClient();
    ASSERT_TRUE(a->plugin.RequestForwarding(Loopback(coordinatorPort), UNASSIGNED_SYSTEM_ADDRESS, Loopback(b->port)));
    FailNextRequest(*raw, coordinatorPort);
    // The failure is not passed on to the requester. Both clients hear only of the server that
    // worked.
    ASSERT_TRUE(Eventually([&] { return a->results.Has("success") && b->results.Has("notification"); }));
    EXPECT_TRUE(lines.Has("OnForwardingReplyFromServerToCoordinator, failed"));
    EXPECT_TRUE(lines.Has("OnForwardingReplyFromServerToCoordinator, success"));
}

TEST_F(UDPProxyTest, AServerThatLeavesMovesItsRequestsOn)
{
    auto raw = AddRawServer();
    auto server = AddServer("secret");
    ASSERT_TRUE(Eventually([&] { return ServerCount() == 2; }));
    coordinator.preferred = coordinator.GetServers()[0];
    auto a = AddClient();
    auto b = AddClient();
    ASSERT_TRUE(a->plugin.RequestForwarding(Loopback(coordinatorPort), UNASSIGNED_SYSTEM_ADDRESS, Loopback(b->port)));
    // The request is read but not answered, so it is still pending with this server when it
    // leaves.
    ASSERT_FALSE(WaitProxyMessage(*raw, ID_UDP_PROXY_FORWARDING_REQUEST_FROM_COORDINATOR_TO_SERVER).empty());
    // Closing the peer drops its connection. The coordinator takes it off the list and hands the
    // pending request to the remaining server, which opens the pair.
    raw->Shutdown(300);
    ASSERT_TRUE(Eventually([&] { return a->results.Has("success"); }));
    EXPECT_EQ(ServerCount(), 1u);
}

TEST_F(UDPProxyTest, RequestsForOthersOrUnconnectedTargetsAreRefused)
{
    auto server = AddServer("secret");
    ASSERT_TRUE(Eventually([&] { return ServerCount() == 1; }));
    auto a = AddClient();
    auto b = AddClient();
    auto c = AddClient();
    // a asks for a forwarding between b and c.
    ASSERT_TRUE(a->plugin.RequestForwarding(Loopback(coordinatorPort), Loopback(b->port), Loopback(c->port)));
    ASSERT_TRUE(Eventually([&] { return a->results.Has("busy"); }));
    // Neither of the two named clients may hear of a forwarding they did not ask for.
    EXPECT_FALSE(b->results.Has("success"));
    EXPECT_FALSE(c->results.Has("notification"));
    // A target the coordinator does not know.
    ASSERT_TRUE(a->plugin.RequestForwarding(Loopback(coordinatorPort), UNASSIGNED_SYSTEM_ADDRESS, Loopback(9)));
    // One "busy" is already recorded, so a second event of that kind could not be told apart by
    // Has. The count going from 1 to 2 shows that this request was answered too.
    ASSERT_TRUE(Eventually([&] { return a->results.Count() == 2; }));
    EXPECT_EQ(server->plugin.GetForwarder().GetForwardingCount(), 0u);
    EXPECT_EQ(coordinator.GetRequestCount(), 0u);
}

TEST_F(UDPProxyTest, AServerIgnoresRequestsFromAnUnknownCoordinator)
{
    // Built by hand and not with AddServer, because it must not be logged in to any coordinator.
    Server server;
    server.plugin.SetLog(lines.Sink());
    server.peer.AttachPlugin(&server.plugin);
    server.port = StartOnLoopback(server.peer);
    // Here the raw peer connects to the server, the reverse of the usual direction, so the server
    // has to accept connections.
    server.peer.SetMaximumIncomingConnections(2);
    RakPeer raw;
    ASSERT_NE(StartOnLoopback(raw), 0);
    ASSERT_TRUE(ConnectAndWait(raw, server.peer, server.port));
    BitStream request;
    BeginUDPProxyMessage(request, ID_UDP_PROXY_FORWARDING_REQUEST_FROM_COORDINATOR_TO_SERVER);
    // The request is complete, with source, target and a 64-bit number. The refusal therefore
    // comes from who sent it and not from its contents.
    request.Write(Loopback(1000));
    request.Write(Loopback(1001));
    request.Write(uint64_t(35000));
    SendRaw(raw, request, server.port);
    ASSERT_TRUE(Eventually([&] { return lines.Has("ProxyServer - ERROR - Forwarding request came from unknown coordinator"); }));
    EXPECT_EQ(server.plugin.GetForwarder().GetForwardingCount(), 0u);
}

TEST(UDPProxyMessages, LayoutsOfTheResultAndOpenedMessages)
{
    UDPProxyForwardingReply failed;
    failed.source = SystemAddress("1.2.3.4", 5);
    failed.target = SystemAddress("6.7.8.9", 10);
    BitStream out;
    WriteForwardingReply(out, failed);
    // Two identifier bytes, two addresses of six bytes and one bit.
    EXPECT_EQ(out.GetNumberOfBitsUsed(), 16u + 48u + 48u + 1u);
    EXPECT_EQ(uint8_t(out.GetData()[2]), uint8_t(~1));   // the address bits inverted
    UDPProxyForwardingReply read;
    // Built with false, so this stream reads the bytes of the other one in place, and that one has
    // to stay alive and unchanged meanwhile.
    BitStream in(out.GetData(), out.GetNumberOfBytesUsed(), false);
    in.IgnoreBytes(2);
    ASSERT_TRUE(ReadForwardingReply(in, read));
    EXPECT_FALSE(read.success);

    UDPProxyForwardingReply ok = failed;
    ok.success = true;
    ok.sourceToTargetPort = 0x1234;
    ok.targetToSourcePort = 0x5678;
    BitStream good;
    WriteForwardingReply(good, ok);
    // Success adds two ports of 16 bits each, which makes 145 bits.
    EXPECT_EQ(good.GetNumberOfBitsUsed(), 16u + 96u + 1u + 32u);
    // 145 bits take 19 bytes. Without the last byte 144 bits are left, one too few for the second
    // port, so the read has to fail at the very end.
    BitStream cut(good.GetData(), good.GetNumberOfBytesUsed() - 1, false);
    cut.IgnoreBytes(2);
    EXPECT_FALSE(ReadForwardingReply(cut, read));

    UDPProxyForwardingOpened opened;
    opened.serverAddress = "10.0.0.1";
    BitStream message;
    WriteForwardingOpened(message, ID_UDP_PROXY_FORWARDING_SUCCEEDED, opened);
    EXPECT_EQ(message.GetNumberOfBytesUsed(), 2u + 12u + 2u + 8u + 4u);
    // The string length sits at bytes 14 and 15, after 2 + 12 bytes, with the high byte first: 0
    // and then 8.
    EXPECT_EQ(uint8_t(message.GetData()[14]), 0);
    EXPECT_EQ(uint8_t(message.GetData()[15]), 8);
    // A string longer than the message fails the read.
    std::string bytes(reinterpret_cast<const char*>(message.GetData()), message.GetNumberOfBytesUsed());
    // The length now claims 200 characters where 28 - 16 = 12 bytes follow. The reader has to
    // check it against what is left and not read past the end.
    bytes[15] = char(200);
    BitStream lying(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), false);
    lying.IgnoreBytes(2);
    EXPECT_FALSE(ReadForwardingOpened(lying, opened));
}

TEST(UDPProxyMessages, BestServerByPrefixElseRandom)
{
    UDPProxyCoordinator coordinator;
    Lines lines;
    coordinator.SetLog(lines.Sink());
    const std::vector<SystemAddress> servers = {SystemAddress("192.168.1.5", 1), SystemAddress("10.20.30.40", 2),
                                                SystemAddress("10.20.31.1", 3)};
    coordinator.SetDefaultServerPrefix("20.30.");
    EXPECT_EQ(coordinator.GetBestServerDefault(servers), 1u);
    EXPECT_TRUE(lines.Has("GETBESTSERVER - WARNING - Using default server @ 10.20.30.40"));
    // No server's address contains this text, so the choice falls back to a random one.
    coordinator.SetDefaultServerPrefix("172.16.0.");
    std::vector<int> seen(3, 0);
    // If the choice is even, the chance that a given server is missed in 300 draws is (2/3)^300,
    // about 10^-53, so the checks below do not fail by bad luck.
    for (int i = 0; i < 300; ++i) {
        const size_t index = coordinator.GetBestServerDefault(servers);
        // Fatal, because the index is used on the next line to reach into the counts.
        ASSERT_LT(index, servers.size());
        ++seen[index];
    }
    EXPECT_GT(seen[0], 0);
    EXPECT_GT(seen[1], 0);
    EXPECT_GT(seen[2], 0);
    EXPECT_TRUE(lines.Has("GETBESTSERVER - WARNING - Using random server"));
}
