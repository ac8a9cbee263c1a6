// The peer proxy: its tables and their limits, the routing header written and read, relaying
// between real sockets on loopback, and datagrams that claim another player's name.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "client/multiplayer/PeerProxy.h"

namespace {

using Address = PeerProxy::Address;

struct Proxy {
    PeerProxy proxy;
    std::vector<std::string> lines;
    Proxy()
    {
        proxy.SetLogSink([](void* self, const std::string& line) { static_cast<Proxy*>(self)->lines.push_back(line); },
                         this);
    }
    bool Logged(const std::string& line) const { return std::find(lines.begin(), lines.end(), line) != lines.end(); }
};

// A UDP socket of the Windows layer on 127.0.0.1 that can wait for one datagram.
struct Socket {
    SOCKET s = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    Address address;
    Socket()
    {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
        int length = sizeof a;
        getsockname(s, reinterpret_cast<sockaddr*>(&a), &length);
        address = Address{a.sin_addr.s_addr, ntohs(a.sin_port)};
        DWORD timeout = 500;
        setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&timeout), sizeof timeout);
    }
    ~Socket() { closesocket(s); }
    std::string Receive()
    {
        char buffer[2048];
        sockaddr_in from{};
        int length = sizeof from;
        const int n = recvfrom(s, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &length);
        return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string();
    }
};

std::string Header(uint8_t kind, uint32_t source, uint32_t destination)
{
    std::string h(12, '\0');
    h[0] = static_cast<char>(kind);
    for (int i = 0; i < 4; ++i) {
        h[4 + i] = static_cast<char>(source >> (8 * i));
        h[8 + i] = static_cast<char>(destination >> (8 * i));
    }
    return h;
}

struct Inbound {
    std::string data;
    Address sender;
    bool consumed = false;
    uint8_t kind = 255;
};

Inbound Inspect(PeerProxy& proxy, const std::string& datagram, Address sender, SOCKET socket = INVALID_SOCKET)
{
    const char* data = datagram.data();
    size_t length = datagram.size();
    Inbound in;
    in.sender = sender;
    proxy.InspectInbound(data, length, socket, in.sender, in.consumed, in.kind);
    in.data.assign(data, length);
    return in;
}

// The Windows layer's sockets need the library started once.
const bool g_winsock = [] {
    WSADATA data;
    return WSAStartup(MAKEWORD(2, 2), &data) == 0;
}();

const Address A = PeerProxy::MakeAddress("10.0.0.1", 4000);
const Address B = PeerProxy::MakeAddress("10.0.0.2", 4000);
const Address C = PeerProxy::MakeAddress("10.0.0.3", 4000);

} // namespace

TEST(PeerProxy, DatagramsWithoutARouteCarryAZeroHeaderAndLoseIt)
{
    Proxy p;
    Address to = C;
    const std::vector<char> out = p.proxy.PrepareOutbound("abc", 3, to, PeerProxy::KIND_GAME);
    EXPECT_EQ(std::string(out.begin(), out.end()), Header(1, 0, 0) + "abc");
    EXPECT_EQ(to, C);
    struct Case {
        std::string datagram, data;
        uint8_t kind;
    };
    for (const Case& c : {Case{std::string(12, '\0'), "", 0}, Case{std::string(11, '\x07'), std::string(11, '\x07'), 0},
                          Case{Header(1, 0, 0) + "game", "game", 1}, Case{Header(9, 0, 0) + "x", "x", 9}, Case{"", "", 0}}) {
        const Inbound in = Inspect(p.proxy, c.datagram, A);
        EXPECT_FALSE(in.consumed);
        EXPECT_EQ(in.data, c.data);
        EXPECT_EQ(in.kind, c.kind);
        EXPECT_EQ(in.sender, A);
    }
}

TEST(PeerProxy, TablesHoldFiftyPlayersAndPlayersTenLinks)
{
    Proxy p;
    for (uint32_t id = 1; id <= 50; ++id) ASSERT_TRUE(p.proxy.RegisterPlayer(std::string("10.1.0.1"), u_short(id), id));
    EXPECT_FALSE(p.proxy.RegisterPlayer(std::string("10.1.0.1"), 51, 51));
    EXPECT_TRUE(p.Logged("Proxying-Via-Peer: (REGISTERING PROXY) ERROR - Unable to create routing entry for player 51 - "
                         "routing table full."));
    // A known id moves to its new address.
    EXPECT_TRUE(p.proxy.RegisterPlayer(u"10.1.0.9", 7, 7));
    EXPECT_TRUE(p.Logged("Proxying-Via-Peer: (REGISTERING PLAYER) Re-Registering player # 7 at 10.1.0.9:7"));
    Address seen;
    ASSERT_TRUE(p.proxy.FindPlayerById(PeerProxy::Table::Players, 7, &seen));
    EXPECT_EQ(seen, PeerProxy::MakeAddress("10.1.0.9", 7));

    // Eleven relays for player 1: the eleventh is not stored but the call succeeds.
    for (uint32_t relay = 100; relay < 111; ++relay) {
        ASSERT_TRUE(p.proxy.RegisterConnectedPlayer(std::string("10.2.0.1"), u_short(relay), relay));
        EXPECT_TRUE(p.proxy.RegisterLink(1, relay));
    }
    // The first relay stays the designated one.
    ASSERT_TRUE(p.proxy.ActivateLink(1));
    EXPECT_TRUE(p.Logged("Proxying-Via-Peer: (ACTIVATING LINK) Routing now enabled for player 1"));
    Address relay;
    uint32_t id = 0;
    ASSERT_TRUE(p.proxy.FindRoute(PeerProxy::MakeAddress("10.1.0.1", 1), relay, id));
    EXPECT_EQ(relay, PeerProxy::MakeAddress("10.2.0.1", 100));
    // The eleventh relay is no link: a datagram in player 1's name through it is refused.
    const Inbound in = Inspect(p.proxy, Header(0, 1, 0) + "x", PeerProxy::MakeAddress("10.2.0.1", 110));
    EXPECT_TRUE(in.consumed);

    p.proxy.Clear();
    EXPECT_FALSE(p.proxy.FindPlayerById(PeerProxy::Table::Players, 1));
    EXPECT_FALSE(p.proxy.FindPlayerById(PeerProxy::Table::ConnectedPlayers, 100));
}

TEST(PeerProxy, LinksNeedAHostAConnectedRelayAndAKnownTarget)
{
    Proxy p;
    EXPECT_FALSE(p.proxy.RegisterLink(0, 5));
    EXPECT_FALSE(p.proxy.RegisterLink(3, -1));
    EXPECT_TRUE(p.Logged("Proxying-Via-Peer: (REGISTERING LINK) ERROR - No host player specified, cannot create link with "
                         "host to player 3"));
    p.proxy.SetHostPlayerId(2);
    EXPECT_FALSE(p.proxy.RegisterLink(3, -1));
    EXPECT_TRUE(p.Logged("Proxying-Via-Peer: (REGISTERING LINK) ERROR - Not connected to player 2, cannot link to player 3 "
                         "using them."));
    p.proxy.RegisterConnectedPlayer(std::string("10.0.0.2"), 4000, 2);
    EXPECT_FALSE(p.proxy.RegisterLink(3, -1));
    EXPECT_TRUE(p.Logged("Proxying-Via-Peer: (REGISTERING LINK) Could not find listing for player id 3, therefore cannot "
                         "build a link to them."));
    EXPECT_FALSE(p.proxy.RegisterLink(2, 2));   // connected directly
    // Routing enabled without a relay: straight to the player, zero header.
    p.proxy.RegisterPlayer(std::string("10.0.0.3"), 4000, 3);
    EXPECT_TRUE(p.proxy.ActivateLink(3));
    EXPECT_TRUE(p.Logged("Proxying-Via-Peer: (ACTIVATING LINK) Routing now enabled for player 3, however we do not yet "
                         "have a proxy designated for them"));
    Address to = C;
    std::vector<char> out = p.proxy.PrepareOutbound("z", 1, to, 0);
    EXPECT_EQ(std::string(out.begin(), out.end()), Header(0, 0, 0) + "z");
    EXPECT_EQ(to, C);
    // A player reached through a relay is not taken as directly connected.
    EXPECT_FALSE(p.proxy.RegisterConnectedPlayer(std::string("10.0.0.3"), 4000, 3));
    // With the host as its relay the datagram goes to the host, with both ids.
    EXPECT_TRUE(p.proxy.RegisterLink(3, -1));
    p.proxy.SetOurPlayerId(1);
    to = C;
    out = p.proxy.PrepareOutbound("z", 1, to, 0);
    EXPECT_EQ(std::string(out.begin(), out.end()), Header(0, 1, 3) + "z");
    EXPECT_EQ(to, B);
    // In place: the caller's room in front of the data.
    std::string room = std::string(12, '\x55') + "zz";
    to = C;
    p.proxy.PrepareOutbound(room.data(), room.size(), to, 1);
    EXPECT_EQ(room, Header(1, 1, 3) + "zz");
}

// A, B and C where only B reaches both: B relays what A sends C, and C sees it as A's.
TEST(PeerProxy, ARelayForwardsForItsSourceOnlyAndTheReceiverSeesTheOrigin)
{
    Socket a, c, bSocket;
    Proxy b;
    b.proxy.RegisterConnectedPlayer(PeerProxy::ToText(a.address), a.address.port, 1);
    b.proxy.RegisterConnectedPlayer(PeerProxy::ToText(c.address), c.address.port, 3);
    const std::string payload = "reliable bytes";
    Inbound in = Inspect(b.proxy, Header(0, 1, 3) + payload, a.address, bSocket.s);
    EXPECT_TRUE(in.consumed);
    EXPECT_EQ(c.Receive(), Header(0, 1, 0) + payload);
    // A datagram that names player 1 as its source but comes from elsewhere is not relayed.
    in = Inspect(b.proxy, Header(0, 1, 3) + payload, c.address, bSocket.s);
    EXPECT_TRUE(in.consumed);
    // Nor one for an unknown player.
    in = Inspect(b.proxy, Header(0, 1, 77) + payload, a.address, bSocket.s);
    EXPECT_TRUE(in.consumed);
    EXPECT_EQ(c.Receive(), "");

    // C: A is known, B is connected and A's link.
    Proxy cp;
    cp.proxy.RegisterPlayer(std::string("10.0.0.1"), 4000, 1);
    cp.proxy.RegisterConnectedPlayer(std::string("10.0.0.2"), 4000, 2);
    ASSERT_TRUE(cp.proxy.RegisterLink(1, 2));
    in = Inspect(cp.proxy, Header(0, 1, 0) + payload, B);
    EXPECT_FALSE(in.consumed);
    EXPECT_EQ(in.data, payload);
    EXPECT_EQ(in.sender, A);
    EXPECT_TRUE(cp.Logged("Proxying-Via-Peer: (ADDING PROXY) Reciprocating proxy to player 1 at 10.0.0.1:4000, via player "
                          "2 at 10.0.0.2:4000."));
    // C now answers A through B.
    Address to = A, relay;
    uint32_t id = 0;
    EXPECT_TRUE(cp.proxy.FindRoute(to, relay, id));
    EXPECT_EQ(relay, B);
    // A third party that is connected to C but no link of A cannot speak for A.
    cp.proxy.RegisterConnectedPlayer(std::string("10.0.0.4"), 4000, 4);
    in = Inspect(cp.proxy, Header(0, 1, 0) + payload, PeerProxy::MakeAddress("10.0.0.4", 4000));
    EXPECT_TRUE(in.consumed);
    // A source we have no record of: delivered under its real sender.
    in = Inspect(cp.proxy, Header(0, 99, 0) + payload, C);
    EXPECT_FALSE(in.consumed);
    EXPECT_EQ(in.data, payload);
    EXPECT_EQ(in.sender, C);
    EXPECT_TRUE(cp.Logged("Proxying-Via-Peer: ERROR - Packet recieved from player id 99, but we have no record of them"));
}
