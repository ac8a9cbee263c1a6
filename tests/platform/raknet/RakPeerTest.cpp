// The peer: start-up and shut-down with sockets at indices, offline messages between two peers,
// bad datagrams, the receive wait, the packet queue, the clock and the plugins' hooks.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "platform/raknet/OfflineMessage.h"
#include "platform/raknet/RakPeer.h"
#include "tests/platform/raknet/PeerTestSupport.h"

using namespace RakNet;
using raknet_test::CapturingSocketLayer;
using raknet_test::StartOnLoopback;
using raknet_test::WaitForPacket;

namespace {

// Returns a UDP socket bound to loopback, which the caller must close, or -1 with nothing left
// open. Port 0 lets the system pick a free port, which PortOf then reads back.
int BoundUdpSocket(uint16_t port = 0)
{
    const int s = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The short circuit keeps bind from being called on a failed socket, and the inner check
    // closes the descriptor only when it was opened and the bind failed.
    if (s < 0 || bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        if (s >= 0) close(s);
        return -1;
    }
    return s;
}

// Asks the system for the bound port, so a socket bound to port 0 gives the number really
// assigned, in host byte order. If getsockname fails, the zeroed structure makes the result 0.
uint16_t PortOf(int s)
{
    sockaddr_in a{};
    socklen_t length = sizeof a;
    getsockname(s, reinterpret_cast<sockaddr*>(&a), &length);
    return ntohs(a.sin_port);
}

// F_GETFD fails on a closed descriptor. Descriptor numbers are reused, so true says only that
// something holds this number now.
bool IsOpen(int descriptor) { return fcntl(descriptor, F_GETFD) != -1; }

// The length is passed along because packets may hold zero bytes, which would end a plain C string
// early.
std::string PacketBytes(const Packet* p) { return std::string(reinterpret_cast<const char*>(p->data), p->length); }

// Builds the pong as the receiving peer should hand it over: one byte of identifier, eight of
// time, then the response. That is 9 bytes before any response, the length checked further down
// for a server with none set.
std::string Pong(uint64_t time, const std::string& response)
{
    BitStream s;
    s.Write(uint8_t(ID_PONG));
    s.Write(time);
    s.Write(response.data(), response.size());
    return std::string(reinterpret_cast<const char*>(s.GetData()), s.GetNumberOfBytesUsed());
}

} // namespace

// A descriptor marked as an empty place still takes up its index, so sockets keep the positions of
// their descriptors and the gap reads as -1 with an unassigned address.
TEST(RakPeerStartup, BindsReadsBackPortsAndDrawsAGuidEachTime)
{
    RakPeer peer;
    SocketDescriptor descriptors[3];
    std::strcpy(descriptors[0].hostAddress, "127.0.0.1");
    // The gap sits in the middle so that a start-up that closed it up would show: there would be
    // two sockets, not three places.
    descriptors[1].kind = SocketDescriptor::EMPTY_PLACE;
    std::strcpy(descriptors[2].hostAddress, "127.0.0.1");
    ASSERT_EQ(peer.Startup(4, 30, descriptors, 3), RAKNET_STARTED);
    EXPECT_TRUE(peer.IsActive());
    // A second start-up on a running peer is refused with its own code; the checks after it show
    // the first one's sockets still in place.
    EXPECT_EQ(peer.Startup(4, 30, descriptors, 3), RAKNET_ALREADY_STARTED);
    std::vector<int> sockets;
    peer.GetSockets(sockets);
    ASSERT_EQ(sockets.size(), 3u);
    EXPECT_GE(sockets[0], 0);
    EXPECT_EQ(sockets[1], -1);
    EXPECT_GE(sockets[2], 0);
    // The descriptor asked for no particular port, so the peer's record is compared with what the
    // system reports for the same socket.
    EXPECT_EQ(PortOf(sockets[0]), peer.GetBoundAddress(0).port);
    EXPECT_NE(peer.GetBoundAddress(0).port, 0);
    EXPECT_EQ(peer.GetBoundAddress(1), UNASSIGNED_SYSTEM_ADDRESS);
    EXPECT_EQ(peer.GetInternalID().ToString(), "127.0.0.1:" + std::to_string(peer.GetBoundAddress(0).port));
    // The unassigned address stands for the peer itself in this lookup.
    EXPECT_EQ(peer.GetGuidFromSystemAddress(UNASSIGNED_SYSTEM_ADDRESS), peer.GetMyGUID());
    EXPECT_EQ(peer.GetMaximumNumberOfPeers(), 4u);

    // Copied before the shut-down, because the next start-up draws a new GUID to compare it with.
    const RakNetGUID first = peer.GetMyGUID();
    EXPECT_NE(first, UNASSIGNED_RAKNET_GUID);
    peer.Shutdown(0);
    EXPECT_FALSE(peer.IsActive());
    EXPECT_EQ(peer.GetSocketCount(), 0u);
    EXPECT_EQ(peer.GetInternalID(), UNASSIGNED_SYSTEM_ADDRESS);
    // Only the first descriptor is used this time; a stopped peer can be started again with a
    // different number of sockets.
    ASSERT_EQ(peer.Startup(4, 30, descriptors, 1), RAKNET_STARTED);
    EXPECT_NE(peer.GetMyGUID(), first);
}

TEST(RakPeerStartup, RefusedStartupsLeaveNothingRunning)
{
    // Stays open until the end of the test, so that its port remains in use for the second
    // descriptor.
    const int taken = BoundUdpSocket();
    ASSERT_GE(taken, 0);
    const int probe = BoundUdpSocket();
    // The port must be read before the close, since a closed descriptor no longer has one. After
    // the close the number is free for the peer to bind.
    const uint16_t freePort = PortOf(probe);
    close(probe);
    RakPeer peer;
    // The first socket binds, the second cannot: the first is closed again.
    SocketDescriptor descriptors[2] = {SocketDescriptor(freePort, "127.0.0.1"), SocketDescriptor(PortOf(taken), "127.0.0.1")};
    EXPECT_EQ(peer.Startup(4, 30, descriptors, 2), RAKNET_SOCKET_PORT_IN_USE);
    EXPECT_FALSE(peer.IsActive());
    EXPECT_EQ(peer.GetSocketCount(), 0u);
    // Binding the same port again works only if the failed start-up closed its first socket.
    const int again = BoundUdpSocket(freePort);
    EXPECT_GE(again, 0);
    if (again >= 0) close(again);
    // A peer that is not running has no socket to send from, so the ping is refused at the call.
    EXPECT_FALSE(peer.Ping("127.0.0.1", PortOf(taken), false));

    SocketDescriptor empty;
    empty.kind = SocketDescriptor::EMPTY_PLACE;
    SocketDescriptor unknownKind;
    unknownKind.kind = 1;
    SocketDescriptor badHost(0, "not-an-address");
    // This descriptor names the port that is free again, so the zero connection count is the
    // reason for the refusal.
    EXPECT_EQ(peer.Startup(0, 30, descriptors, 1), RAKNET_INVALID_MAX_CONNECTIONS);
    EXPECT_EQ(peer.Startup(4, 30, nullptr, 1), RAKNET_INVALID_SOCKET_DESCRIPTORS);
    // Empty places alone give the peer nothing to bind, so a list of only those counts as invalid,
    // unlike the mixed list that starts well in the test above.
    EXPECT_EQ(peer.Startup(4, 30, &empty, 1), RAKNET_INVALID_SOCKET_DESCRIPTORS);
    EXPECT_EQ(peer.Startup(4, 30, &unknownKind, 1), RAKNET_INVALID_SOCKET_DESCRIPTORS);
    // A host that is no address is reported as a failed bind and not as an invalid descriptor.
    EXPECT_EQ(peer.Startup(4, 30, &badHost, 1), RAKNET_SOCKET_FAILED_TO_BIND);
    EXPECT_FALSE(peer.IsActive());
    close(taken);
}

// Sockets can be added to a running peer at chosen indices, either adopted from outside or bound
// by the peer. Ownership decides which of them Shutdown closes.
TEST(RakPeerSockets, AdoptAndBindAtIndicesAndKeepSocketsNotOwned)
{
    RakPeer peer;
    ASSERT_NE(StartOnLoopback(peer), 0);
    const int adopted = BoundUdpSocket();
    ASSERT_GE(adopted, 0);
    // The last argument hands ownership to the peer, so Shutdown will close this descriptor. Index
    // 3 lies past the end: the count grows from 1 to 4 and the places between read as -1.
    EXPECT_TRUE(peer.AdoptSocket(3, adopted, true));
    EXPECT_EQ(peer.GetSocketCount(), 4u);
    EXPECT_EQ(peer.GetSocket(1), -1);
    EXPECT_EQ(peer.GetSocket(3), adopted);
    EXPECT_FALSE(peer.AdoptSocket(3, adopted));            // the place is taken
    EXPECT_FALSE(peer.AdoptSocket(5, adopted));            // held at another index
    CapturingSocketLayer lateLayer;
    EXPECT_FALSE(peer.SetSocketLayer(&lateLayer));         // running: sockets keep their layers
    EXPECT_FALSE(peer.SetSocketLayer(0, &lateLayer));
    EXPECT_EQ(peer.GetSocketCount(), 4u);
    EXPECT_FALSE(peer.AdoptSocket(1, -1));
    // A pipe end is an open descriptor but no socket, so this tells the check of the kind of
    // descriptor apart from the check for -1 above.
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    EXPECT_FALSE(peer.AdoptSocket(1, ends[0]));            // no datagram socket
    close(ends[0]);
    close(ends[1]);
    // Index 1 was left empty by the adoption at index 3 and by the refused calls, so it can still
    // be filled.
    EXPECT_TRUE(peer.BindSocket(1, SocketDescriptor(0, "127.0.0.1")));
    EXPECT_NE(peer.GetBoundAddress(1).port, 0);
    SocketDescriptor empty;
    empty.kind = SocketDescriptor::EMPTY_PLACE;
    EXPECT_FALSE(peer.BindSocket(2, empty));

    // A ping from another peer to the adopted socket is answered from that socket.
    RakPeer other;
    ASSERT_NE(StartOnLoopback(other), 0);
    ASSERT_TRUE(other.Ping("127.0.0.1", PortOf(adopted), false));
    Packet* pong = WaitForPacket(other);
    ASSERT_NE(pong, nullptr);
    // The sender's port shows which socket the answer left from: one sent through the socket at
    // index 0 would carry another port.
    EXPECT_EQ(pong->systemAddress.port, PortOf(adopted));
    other.DeallocatePacket(pong);

    // The first socket, no longer owned, outlives the shut-down and stays readable; the others close.
    const int first = peer.GetSocket(0);
    // Socket and port are read now because Shutdown empties the list of sockets and their
    // addresses.
    const uint16_t firstPort = peer.GetBoundAddress(0).port;
    // Gives the descriptor back to the test, which must then close it itself.
    EXPECT_TRUE(peer.SetSocketOwned(0, false));
    EXPECT_FALSE(peer.IsSocketOwned(0));
    peer.Shutdown(0);
    EXPECT_FALSE(peer.AdoptSocket(0, first));              // not running
    // The peer has stopped, but the socket is still bound, so the system keeps queueing datagrams
    // for it. The other peer is still running and can send one.
    ASSERT_TRUE(other.SendOutOfBand("127.0.0.1", firstPort, 200, "x", 1));
    pollfd readable{first, POLLIN, 0};
    ASSERT_EQ(poll(&readable, 1, 3000), 1);
    char buffer[128];
    // The raw datagram is read here, not a packet: the out-of-band header, then one byte of
    // identifier and one of data, hence the 2.
    EXPECT_EQ(recv(first, buffer, sizeof buffer, 0), ssize_t(OUT_OF_BAND_HEADER_SIZE + 2));
    close(first);
    // Adopted as owned and not released since, so the shut-down closed it.
    EXPECT_FALSE(IsOpen(adopted));
}

// The client's manual clock gives a known time to send. The server must return it unchanged,
// followed by its own response, which may be absent or cut to a limit.
TEST(RakPeerOffline, PingsArePongedWithTheTimeAndTheResponse)
{
    ManualClock clientClock(123456789012ull);   // outlives the peers that read it
    RakPeer server, client;
    client.SetClock(&clientClock);
    const uint16_t serverPort = StartOnLoopback(server);
    ASSERT_NE(serverPort, 0);
    ASSERT_NE(StartOnLoopback(client), 0);
    // The length is given because the response holds zero bytes: eight bytes and two digits make
    // 10. The literal is split so that the digits are not read as part of the hex escape.
    server.SetOfflinePingResponse("\0\0\0\x02\0\0\0\x02" "42", 10);

    ASSERT_TRUE(client.Ping("127.0.0.1", serverPort, false));
    Packet* pong = WaitForPacket(client);
    ASSERT_NE(pong, nullptr);
    // The time is the client's own, sent in the ping and echoed, so a server that wrote its own
    // clock's time would fail here.
    EXPECT_EQ(PacketBytes(pong), Pong(123456789012ull, std::string("\0\0\0\x02\0\0\0\x02" "42", 10)));
    EXPECT_EQ(pong->bitSize, pong->length * 8);
    EXPECT_EQ(pong->systemIndex, UNASSIGNED_SYSTEM_INDEX);
    EXPECT_EQ(pong->systemAddress.ToString(), "127.0.0.1:" + std::to_string(serverPort));
    EXPECT_EQ(pong->guid, server.GetMyGUID());
    client.DeallocatePacket(pong);

    // Without a response the pong is the identifier and the time alone; the response is capped.
    server.SetOfflinePingResponse(nullptr, 0);
    // A host name is accepted as well as a dotted address.
    ASSERT_TRUE(client.Ping("localhost", serverPort, false));
    pong = WaitForPacket(client);
    ASSERT_NE(pong, nullptr);
    EXPECT_EQ(pong->length, 9u);
    client.DeallocatePacket(pong);
    const std::string huge(5000, 'r');
    server.SetOfflinePingResponse(huge.data(), static_cast<unsigned>(huge.size()));
    // A response of 5000 bytes is not refused; it is cut to the limit when it is set, so what is
    // stored is already what will be sent.
    EXPECT_EQ(server.GetOfflinePingResponse().size(), MAX_OFFLINE_PING_RESPONSE);
    ASSERT_TRUE(client.Ping("127.0.0.1", serverPort, false));
    pong = WaitForPacket(client);
    ASSERT_NE(pong, nullptr);
    EXPECT_EQ(pong->length, 9u + MAX_OFFLINE_PING_RESPONSE);
    client.DeallocatePacket(pong);

    // Names under .invalid are reserved and do not resolve, so the call fails before anything is
    // sent.
    EXPECT_FALSE(client.Ping("no-such-host.invalid", serverPort, false));
    // The last argument picks the socket to send from, and this client has none at index 7.
    EXPECT_FALSE(client.Ping("127.0.0.1", serverPort, false, 7));
}

// The third argument of Ping asks for an answer only from a peer that takes connections. A fresh
// server has no incoming slots and stays silent until it is given some.
TEST(RakPeerOffline, OnlyIfAcceptingPingsNeedFreeIncomingSlots)
{
    RakPeer server, client;
    const uint16_t serverPort = StartOnLoopback(server);
    ASSERT_NE(StartOnLoopback(client), 0);
    // True means only that the ping was sent; whether an answer comes shows in the wait below.
    ASSERT_TRUE(client.Ping("127.0.0.1", serverPort, true));
    // Silence can be shown only by waiting, so a short limit of 300 keeps the test quick.
    EXPECT_EQ(WaitForPacket(client, 300), nullptr);
    server.SetMaximumIncomingConnections(2);
    ASSERT_TRUE(client.Ping("127.0.0.1", serverPort, true));
    Packet* pong = WaitForPacket(client);
    ASSERT_NE(pong, nullptr);
    EXPECT_EQ(pong->data[0], ID_PONG);
    client.DeallocatePacket(pong);
}

// What arrives is the identifier as the first byte and then the data; the marker and the sender's
// GUID are stripped, and the GUID is put in the packet's own field.
TEST(RakPeerOffline, OutOfBandMessagesArriveAsTheirIdentifierAndData)
{
    RakPeer a, b;
    const uint16_t portA = StartOnLoopback(a);
    const uint16_t portB = StartOnLoopback(b);
    ASSERT_TRUE(a.SendOutOfBand("127.0.0.1", portB, 122, "1.10.33", 7));
    Packet* p = WaitForPacket(b);
    ASSERT_NE(p, nullptr);
    // 122 is 0x7A. The literal is split because the digit 1 after it would otherwise be read as
    // part of the hex escape.
    EXPECT_EQ(PacketBytes(p), std::string("\x7A" "1.10.33"));
    EXPECT_EQ(p->systemAddress.ToString(), "127.0.0.1:" + std::to_string(portA));
    EXPECT_EQ(p->systemIndex, UNASSIGNED_SYSTEM_INDEX);
    EXPECT_EQ(p->guid, a.GetMyGUID());
    b.DeallocatePacket(p);

    // The identifier alone, and the largest data; the peer's own identifiers and longer data are refused.
    ASSERT_TRUE(b.SendOutOfBand(SystemAddress("127.0.0.1", portA), 103, nullptr, 0));
    p = WaitForPacket(a);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(PacketBytes(p), std::string("\x67"));
    a.DeallocatePacket(p);
    const std::string largest(MAX_OUT_OF_BAND_DATA, 'd');
    ASSERT_TRUE(b.SendOutOfBand("127.0.0.1", portA, 135, largest.data(), static_cast<unsigned>(largest.size())));
    p = WaitForPacket(a);
    ASSERT_NE(p, nullptr);
    // One more than the data, for the identifier in front of it.
    EXPECT_EQ(p->length, MAX_OUT_OF_BAND_DATA + 1);
    a.DeallocatePacket(p);
    // One byte over the limit is refused as a whole, not cut as an overlong ping response is.
    EXPECT_FALSE(b.SendOutOfBand("127.0.0.1", portA, 135, largest.data(), static_cast<unsigned>(largest.size() + 1)));
    EXPECT_FALSE(b.SendOutOfBand("127.0.0.1", portA, ID_CONNECTION_REQUEST, "x", 1));
    EXPECT_FALSE(b.SendOutOfBand("127.0.0.1", portA, ID_DISCONNECTION_NOTIFICATION, nullptr, 0));
    EXPECT_FALSE(b.SendOutOfBand("", portA, 135, "x", 1));
}

TEST(RakPeerOffline, BadDatagramsAreDroppedWithoutAnswer)
{
    // Records what the peer sends, so that a missing answer can be checked directly and without a
    // wait.
    CapturingSocketLayer layer;
    RakPeer peer;
    // Must come before the start-up, since a running peer refuses a change of layer.
    peer.SetSocketLayer(&layer);
    ASSERT_NE(StartOnLoopback(peer), 0);
    peer.SetMaximumIncomingConnections(1);
    std::vector<std::string> refusals;
    peer.SetRefusalLog([&](const std::string& line) { refusals.push_back(line); });
    const std::string marker(reinterpret_cast<const char*>(OFFLINE_MESSAGE_MARKER), OFFLINE_MARKER_SIZE);
    std::string wrongMarker = marker;
    // Flips one bit in the last byte of the marker, so a check that compares only part of it would
    // let the datagram through.
    wrongMarker[15] ^= 1;
    const std::string time8(8, '\1'), guid16(16, '\2');
    // Each entry breaks one rule of the offline layouts: length, marker, an unasked pong, a
    // reserved identifier or an unknown first byte. They are fed in order, and the log lines
    // checked below depend on that order.
    const std::string cases[] = {
        std::string(),
        std::string(1, ID_UNCONNECTED_PING),
        std::string(1, ID_UNCONNECTED_PING) + wrongMarker + time8 + guid16,     // wrong marker
        std::string(1, ID_UNCONNECTED_PING) + marker + time8 + guid16.substr(1),  // one byte short
        std::string(1, ID_UNCONNECTED_PONG_INTERNAL) + marker + time8,            // cut short
        std::string(1, ID_UNCONNECTED_PONG_INTERNAL) + marker + time8 + guid16 + "x",  // no ping sent
        std::string(1, ID_OUT_OF_BAND_INTERNAL) + marker + guid16,                // no identifier
        std::string(1, ID_OUT_OF_BAND_INTERNAL) + marker + guid16 + '\x04',       // the peer's own id
        // the peer's own notices, posing as a connection gone, come, accepted or refused
        std::string(1, ID_OUT_OF_BAND_INTERNAL) + marker + guid16 + char(ID_DISCONNECTION_NOTIFICATION),
        std::string(1, ID_OUT_OF_BAND_INTERNAL) + marker + guid16 + char(ID_NEW_INCOMING_CONNECTION),
        std::string(1, ID_OUT_OF_BAND_INTERNAL) + marker + guid16 + char(ID_CONNECTION_REQUEST_ACCEPTED) + "x",
        std::string(1, ID_OUT_OF_BAND_INTERNAL) + marker + guid16 + char(ID_INVALID_PASSWORD),
        std::string(1, ID_OPEN_CONNECTION_REPLY) + marker,                        // not offline here
        std::string(1, '\xC0') + marker + "???",                                  // unknown
        std::string(65535, '\x01'),
    };
    for (const std::string& datagram : cases) {
        // The datagrams are handed straight to the peer's entry point, as if they came from port
        // 9, so the result is known on return. The size is printed to tell which entry failed.
        EXPECT_FALSE(ProcessIncomingDatagram(htonl(INADDR_LOOPBACK), 9, datagram.data(), datagram.size(), &peer, 0))
            << datagram.size();
    }
    // A null buffer with a length, and then a null peer, must also be turned down without being
    // read.
    EXPECT_FALSE(ProcessIncomingDatagram(htonl(INADDR_LOOPBACK), 9, nullptr, 5, &peer, 0));
    EXPECT_FALSE(ProcessIncomingDatagram(htonl(INADDR_LOOPBACK), 9, "x", 1, nullptr, 0));
    EXPECT_EQ(peer.Receive(), nullptr);
    EXPECT_TRUE(layer.TakeSent().empty());
    // Each message posing as the peer's own is one line naming its sender.
    ASSERT_EQ(refusals.size(), 5u);
    // The entry with identifier 4 is logged first, so index 1 is the disconnection notice after
    // it. The message without any identifier is dropped too, but adds no line.
    EXPECT_EQ(refusals[1], "Out-of-band message 19 from 127.0.0.1:9 dropped: it poses as the peer's own notice");

    // The shortest valid ones: a ping is answered to its sender, a one-byte out-of-band message delivered.
    const std::string ping = std::string(1, ID_UNCONNECTED_PING) + marker + time8 + guid16;
    EXPECT_TRUE(ProcessIncomingDatagram(htonl(INADDR_LOOPBACK), 9, ping.data(), ping.size(), &peer, 0));
    const auto sent = layer.TakeSent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].to.ToString(), "127.0.0.1:9");
    EXPECT_EQ(sent[0].data.size(), UNCONNECTED_PONG_HEADER_SIZE);
    // The time follows one byte of identifier and sixteen of marker, hence offset 17, and comes
    // back byte for byte.
    EXPECT_EQ(sent[0].data.substr(17, 8), time8);
    const std::string oneByte = std::string(1, ID_OUT_OF_BAND_INTERNAL) + marker + guid16 + '\x67';
    EXPECT_TRUE(ProcessIncomingDatagram(htonl(INADDR_LOOPBACK), 9, oneByte.data(), oneByte.size(), &peer, 0));
    Packet* p = peer.Receive();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(PacketBytes(p), "\x67");
    // Sixteen bytes of value 2 read as four 32-bit words of 0x02020202.
    EXPECT_EQ(p->guid, RakNetGUID(0x02020202, 0x02020202, 0x02020202, 0x02020202));
    peer.DeallocatePacket(p);
}

// Any datagram from a system without a connection may carry a forged sender: the peer's answer to
// it is never more than twice its length, so that the peer is no amplifier aimed at a third party.
TEST(RakPeerOffline, NoAnswerToAnUnconnectedDatagramIsLongerThanTwiceIt)
{
    CapturingSocketLayer layer;
    RakPeer peer;
    peer.SetSocketLayer(&layer);
    ASSERT_NE(StartOnLoopback(peer), 0);
    peer.SetMaximumIncomingConnections(1);
    const std::string longest(5000, 'r');
    // Sets a response far over the limit, so that the pong is as long as the peer will make it and
    // the bound is tested at its hardest.
    peer.SetOfflinePingResponse(longest.data(), static_cast<unsigned>(longest.size()));
    const std::string marker(reinterpret_cast<const char*>(OFFLINE_MESSAGE_MARKER), OFFLINE_MARKER_SIZE);
    const std::string time8(8, '\1'), guid16(16, '\2');
    const std::string request = raknet_test::OpenConnectionRequest();
    // The entries share one peer and run in order: port 2 takes the only slot, its repeat must
    // still be answered, and port 3 then finds none free.
    const struct {
        const char* kind;
        std::string datagram;
        uint16_t port;   // the sender's; the first open-connection request takes the one free slot
        bool answered;
    } cases[] = {
        {"ping", std::string(1, ID_UNCONNECTED_PING) + marker + time8 + guid16, 1, true},
        {"ping with free slots", std::string(1, ID_UNCONNECTED_PING_OPEN_CONNECTIONS) + marker + time8 + guid16, 1, true},
        {"pong", std::string(1, ID_UNCONNECTED_PONG_INTERNAL) + marker + time8 + guid16 + "x", 1, false},
        {"out of band", std::string(1, ID_OUT_OF_BAND_INTERNAL) + marker + guid16 + "\x8C", 1, false},
        {"open-connection request", request, 2, true},
        {"open-connection request repeated", request, 2, true},
        {"open-connection request, no free slot", request, 3, true},
        {"open-connection request of another version", raknet_test::OpenConnectionRequest(3), 4, true},
        {"unpadded open-connection request", std::string("\x09\x04", 2), 5, false},
        {"open-connection reply", std::string(1, ID_OPEN_CONNECTION_REPLY) + marker + guid16, 6, false},
        {"already connected", std::string(1, ID_ALREADY_CONNECTED) + marker + guid16, 6, false},
        {"no free incoming connections", std::string(1, ID_NO_FREE_INCOMING_CONNECTIONS) + marker + guid16, 6, false},
        {"incompatible version", std::string(1, ID_INCOMPATIBLE_PROTOCOL_VERSION) + "\x03" + marker + guid16, 6, false},
    };
    for (const auto& c : cases) {
        // Throws away whatever was recorded before, so that the sum below belongs to this datagram
        // alone.
        layer.TakeSent();
        ProcessIncomingDatagram(htonl(INADDR_LOOPBACK), c.port, c.datagram.data(), c.datagram.size(), &peer, 0);
        size_t answered = 0;
        // Adds up everything sent, since several short answers to one datagram would amplify as
        // much as one long one.
        for (const auto& sent : layer.TakeSent()) answered += sent.data.size();
        // A ping here is 1 + 16 + 8 + 16 = 41 bytes, so with a factor of two its pong may take at
        // most 82, however long a response was set.
        EXPECT_LE(answered, c.datagram.size() * MAX_OFFLINE_ANSWER_FACTOR)
            << c.kind << ": " << answered << " bytes out for " << c.datagram.size() << " in";
        // No answer at all would also meet the bound, so each entry states whether one is due.
        // This keeps the test from passing on a peer that has gone silent.
        EXPECT_EQ(answered != 0, c.answered) << c.kind;
    }
    while (Packet* p = peer.Receive()) peer.DeallocatePacket(p);
}

// Out of band only the owner's identifiers arrive, and of those only the ones it names; each
// other one is dropped with one line naming its sender, and never sent.
TEST(RakPeerOffline, OutOfBandOnlyTheIdentifiersOfTheTableArrive)
{
    RakPeer peer;
    ASSERT_NE(StartOnLoopback(peer), 0);
    std::vector<std::string> refusals;
    std::mutex refusalsMutex;
    peer.SetRefusalLog([&](const std::string& line) {
        // The running peer has a thread of its own that may call the log, so the lines are
        // appended under a lock.
        std::lock_guard<std::mutex> hold(refusalsMutex);
        refusals.push_back(line);
    });
    const std::string marker(reinterpret_cast<const char*>(OFFLINE_MESSAGE_MARKER), OFFLINE_MARKER_SIZE);
    const std::string guid16(16, '\2');
    // Feeds one message with the given identifier and tells whether it came out as a packet. The
    // packet is freed here, so the queue is empty again before the next call.
    const auto feed = [&](unsigned identifier) {
        const std::string datagram = std::string(1, ID_OUT_OF_BAND_INTERNAL) + marker + guid16 + char(identifier) + "data";
        ProcessIncomingDatagram(htonl(INADDR_LOOPBACK), 9, datagram.data(), datagram.size(), &peer, 0);
        Packet* p = peer.Receive();
        const bool arrived = p != nullptr;
        if (p) peer.DeallocatePacket(p);
        return arrived;
    };
    // Until the owner names its own, all of them arrive; none of the peer's or its plugins'.
    for (unsigned id = 0; id < 256; ++id) EXPECT_EQ(feed(id), id >= ID_USER_PACKET_ENUM) << id;
    // Each refused identifier adds one line, and they are fed upwards from 0, so the line for
    // identifier n stands at index n. The lookups below rely on this.
    ASSERT_EQ(refusals.size(), size_t(ID_USER_PACKET_ENUM));
    EXPECT_EQ(refusals[ID_NAT_PUNCHTHROUGH_SUCCEEDED],
              "Out-of-band message 72 from 127.0.0.1:9 dropped: NAT punchthrough speaks on its facilitator's connection");
    EXPECT_EQ(refusals[ID_DATABASE_QUERY_REPLY],
              "Out-of-band message 76 from 127.0.0.1:9 dropped: the database speaks on its server's connection");
    EXPECT_EQ(refusals[ID_TIMESTAMP],
              "Out-of-band message 25 from 127.0.0.1:9 dropped: a time stamp hides the identifier behind it");

    // From here on only these two identifiers are taken, and the same list also limits what this
    // peer may send.
    peer.SetOutOfBandIdentifiers({122, 133});
    // Starts the count again, so that an index once more equals the identifier for those below the
    // first accepted one, 122.
    refusals.clear();
    for (unsigned id = 0; id < 256; ++id) EXPECT_EQ(feed(id), id == 122 || id == 133) << id;
    // All 256 values less the two that are named.
    EXPECT_EQ(refusals.size(), 254u);
    // No identifier below 109 is accepted, so its line is still at index 109; past 122 the indices
    // would lag behind by one.
    EXPECT_EQ(refusals[109],
              "Out-of-band message 109 from 127.0.0.1:9 dropped: its owner takes it on a connection only");

    // The sender refuses what no receiver takes.
    RakPeer other;
    const uint16_t port = StartOnLoopback(other);
    EXPECT_FALSE(peer.SendOutOfBand("127.0.0.1", port, ID_NAT_PUNCHTHROUGH_SUCCEEDED, "x", 1));
    EXPECT_FALSE(peer.SendOutOfBand("127.0.0.1", port, ID_DATABASE_QUERY_REPLY, "x", 1));
    // 109 lies in the owner's range and would have been sent before the list was set; now the
    // sender's own list refuses it.
    EXPECT_FALSE(peer.SendOutOfBand("127.0.0.1", port, 109, "x", 1));
    EXPECT_TRUE(peer.SendOutOfBand("127.0.0.1", port, 133, "x", 1));
    Packet* p = WaitForPacket(other);
    ASSERT_NE(p, nullptr);
    // 133 is 0x85, and the x of the data is no hex digit, so it ends the escape.
    EXPECT_EQ(PacketBytes(p), "\x85x");
    other.DeallocatePacket(p);
}

// A pong counts only if it comes from the address that was pinged and no later than 30000 after
// the ping, by the client's own clock. The test holds the pong back and moves the clock by hand.
TEST(RakPeerOffline, PongsCountOnlyWithinTheAnswerWindowOfThePeersClock)
{
    ManualClock clock(1000);
    CapturingSocketLayer capture;               // outlives the peer that uses it
    RakPeer server, client;
    client.SetClock(&clock);
    const uint16_t serverPort = StartOnLoopback(server);
    ASSERT_NE(StartOnLoopback(client), 0);

    // Capture the pong on the way, deliver it late by hand.
    server.Shutdown(0);
    // The layer can be changed only while the server is stopped. The restart uses the same port,
    // so that later pings and the addresses given by hand still match.
    server.SetSocketLayer(&capture);
    SocketDescriptor d(serverPort, "127.0.0.1");
    ASSERT_EQ(server.Startup(2, 5, &d, 1), RAKNET_STARTED);
    ASSERT_TRUE(client.Ping("127.0.0.1", serverPort, false));
    std::vector<CapturingSocketLayer::Sent> sent;
    // The server answers on its own thread, so the recorder is polled for up to 300 times 10 ms,
    // about three seconds. The recorded pong does not reach the client by itself.
    for (int i = 0; i < 300 && sent.empty(); ++i) {
        sent = capture.TakeSent();
        usleep(10000);
    }
    ASSERT_EQ(sent.size(), 1u);
    // The clock goes from 1000 to 31001, which makes the ping 30001 old, one past the limit.
    clock.Advance(30001);
    EXPECT_FALSE(ProcessIncomingDatagram(htonl(INADDR_LOOPBACK), serverPort, sent[0].data.data(), sent[0].data.size(),
                                         &client, 0) && client.Receive());
    EXPECT_EQ(client.Receive(), nullptr);

    // A new ping at 31001 opens a new window, because the first one can no longer be answered.
    ASSERT_TRUE(client.Ping("127.0.0.1", serverPort, false));
    for (int i = 0; i < 300 && (sent = capture.TakeSent()).empty(); ++i) usleep(10000);
    ASSERT_EQ(sent.size(), 1u);
    // The clock is now 61001 and the ping exactly 30000 old, the last moment at which the pong
    // still counts.
    clock.Advance(30000);
    // From another address the pong is no answer to this ping.
    ProcessIncomingDatagram(inet_addr("127.0.0.2"), serverPort, sent[0].data.data(), sent[0].data.size(), &client, 0);
    EXPECT_EQ(client.Receive(), nullptr);
    // The same bytes from the right address are still accepted, so the try from the wrong one did
    // not use up the ping.
    ProcessIncomingDatagram(htonl(INADDR_LOOPBACK), serverPort, sent[0].data.data(), sent[0].data.size(), &client, 0);
    Packet* pong = client.Receive();
    ASSERT_NE(pong, nullptr);
    EXPECT_EQ(pong->data[0], ID_PONG);
    client.DeallocatePacket(pong);
}

// WaitOn makes the network thread watch another descriptor in place of the socket, and Restore
// undoes it. Datagrams that arrive meanwhile stay in the system's queue and are not lost.
TEST(RakPeerReceiveEvent, TheWaitForASocketMovesToAnotherDescriptorAndBack)
{
    RakPeer server, client;
    const uint16_t serverPort = StartOnLoopback(server);
    ASSERT_NE(StartOnLoopback(client), 0);
    int signal[2];
    ASSERT_EQ(pipe(signal), 0);
    const int serverSocket = server.GetSocket(0);
    ASSERT_TRUE(server.GetReceiveEvent().WaitOn(serverSocket, signal[0]));
    EXPECT_EQ(server.GetReceiveEvent().GetRedirect(serverSocket), signal[0]);
    usleep(50000);   // the network thread now waits on the pipe

    // The ping waits unread on the socket until the other descriptor becomes readable.
    ASSERT_TRUE(client.Ping("127.0.0.1", serverPort, false));
    EXPECT_EQ(WaitForPacket(client, 300), nullptr);
    // One byte makes the pipe readable and wakes the thread, which then reads the waiting ping
    // from the socket.
    ASSERT_EQ(write(signal[1], "!", 1), 1);
    Packet* pong = WaitForPacket(client);
    ASSERT_NE(pong, nullptr);
    client.DeallocatePacket(pong);
    char byte;
    // The pong has come, so the byte has done its work; it is taken out so that the pipe is no
    // longer readable.
    ASSERT_EQ(read(signal[0], &byte, 1), 1);

    // Comes before the pipe is closed, so the thread is not left waiting on a closed descriptor.
    server.GetReceiveEvent().Restore(serverSocket);
    EXPECT_EQ(server.GetReceiveEvent().GetRedirect(serverSocket), -1);
    ASSERT_TRUE(client.Ping("127.0.0.1", serverPort, false));
    pong = WaitForPacket(client);
    ASSERT_NE(pong, nullptr);
    client.DeallocatePacket(pong);
    EXPECT_FALSE(server.GetReceiveEvent().WaitOn(-1, signal[0]));
    close(signal[0]);
    close(signal[1]);
}

// Packets can be allocated, queued and received on a peer that was never started. The flag puts a
// packet at the head when true and at the tail when false.
TEST(RakPeerPackets, PushedPacketsQueueAtTheHeadOrTheTail)
{
    RakPeer peer;
    Packet* packets[3];
    for (int i = 0; i < 3; ++i) {
        packets[i] = peer.AllocatePacket(1);
        packets[i]->data[0] = static_cast<unsigned char>(200 + i);
        EXPECT_EQ(packets[i]->systemIndex, UNASSIGNED_SYSTEM_INDEX);
        EXPECT_EQ(packets[i]->bitSize, 8u);
    }
    peer.PushBackPacket(packets[0], false);
    peer.PushBackPacket(packets[1], false);
    peer.PushBackPacket(packets[2], true);
    // 200 and 201 go to the tail in turn and 202 then to the head, which gives 202, 200, 201.
    for (int expected : {202, 200, 201}) {
        Packet* p = peer.Receive();
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->data[0], expected);
        peer.DeallocatePacket(p);
    }
    EXPECT_EQ(peer.Receive(), nullptr);
    // Queued packets do not outlive a shut-down.
    ASSERT_NE(StartOnLoopback(peer), 0);
    // A packet without data, left in the queue for Shutdown to clear.
    peer.PushBackPacket(peer.AllocatePacket(0), false);
    peer.Shutdown(0);
    EXPECT_EQ(peer.Receive(), nullptr);
}

TEST(RakPeerAddresses, LocalAddressesEndWithLoopback)
{
    RakPeer peer;   // not started: the addresses are known at once
    ASSERT_GE(peer.GetNumberOfAddresses(), 1u);
    std::vector<bool> loopback;
    for (unsigned i = 0; i < peer.GetNumberOfAddresses(); ++i) {
        SystemAddress a;
        // Each entry must parse as a numeric address; this also fills the address for the loopback
        // check.
        ASSERT_TRUE(a.SetBinaryAddress(peer.GetLocalIP(i).c_str())) << peer.GetLocalIP(i);
        loopback.push_back(a.IsLoopback());
    }
    EXPECT_TRUE(loopback.back());
    // False sorts before true, so a sorted list has the loopback addresses together at the end:
    // false, false, true passes, while true, false, true fails.
    EXPECT_TRUE(std::is_sorted(loopback.begin(), loopback.end())) << "a loopback address before another";
    // The index just past the last one may be asked for and gives an empty text.
    EXPECT_EQ(peer.GetLocalIP(peer.GetNumberOfAddresses()), "");
    // Bound to every address, the internal address is the first local one.
    SocketDescriptor any;
    ASSERT_EQ(peer.Startup(2, 30, &any, 1), RAKNET_STARTED);
    // The argument false leaves out the port, which is compared on its own below.
    EXPECT_EQ(peer.GetInternalID().ToString(false), peer.GetLocalIP(0));
    EXPECT_EQ(peer.GetInternalID().port, peer.GetBoundAddress(0).port);
}

// Peers that talk only to each other would agree even on a wrong layout. A plain socket with fixed
// bytes pins the order and width of the fields on the wire, in both directions.
TEST(RakPeerOffline, APlainUdpSenderSpeaksTheOfflineLayouts)
{
    // A sender that is no peer at all, with datagrams built byte by byte.
    RakPeer peer;
    peer.SetOfflinePingResponse("resp", 4);
    const uint16_t port = StartOnLoopback(peer);
    const int raw = BoundUdpSocket();
    ASSERT_GE(raw, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const std::string marker(reinterpret_cast<const char*>(OFFLINE_MESSAGE_MARKER), OFFLINE_MARKER_SIZE);
    // The eight bytes all differ after the leading zeros, so a change in byte order would show in
    // the echo. The length is needed because of those zeros.
    const std::string time("\x00\x00\x01\x02\x03\x04\x05\x06", 8);
    const std::string guid("\x00\x00\x00\x01\x00\x00\x00\x02\x00\x00\x00\x03\x00\x00\x00\x04", 16);

    const std::string ping = std::string(1, '\x01') + marker + time + guid;
    ASSERT_EQ(sendto(raw, ping.data(), ping.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to), ssize_t(ping.size()));
    pollfd readable{raw, POLLIN, 0};
    ASSERT_EQ(poll(&readable, 1, 3000), 1);
    char buffer[256];
    const ssize_t n = recv(raw, buffer, sizeof buffer, 0);
    // The answer is the identifier, the marker, the echoed time, the peer's own GUID in place of
    // the sender's, and then the response.
    BitStream expected;
    expected.Write(uint8_t(ID_UNCONNECTED_PONG_INTERNAL));
    expected.Write(marker.data(), marker.size());
    expected.Write(time.data(), time.size());
    expected.Write(peer.GetMyGUID());
    expected.Write("resp", 4);
    EXPECT_EQ(std::string(buffer, size_t(n)),
              std::string(reinterpret_cast<const char*>(expected.GetData()), expected.GetNumberOfBytesUsed()));

    const std::string message = std::string(1, '\x05') + marker + guid + "\x8Cpayload";
    ASSERT_GT(sendto(raw, message.data(), message.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to), 0);
    Packet* p = WaitForPacket(peer);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(PacketBytes(p), "\x8Cpayload");
    // Each of the four words is sent with its highest byte first, so 00 00 00 01 reads as 1.
    EXPECT_EQ(p->guid, RakNetGUID(1, 2, 3, 4));
    // The packet names the raw socket's real port, so the receiver could answer it.
    EXPECT_EQ(p->systemAddress.port, PortOf(raw));
    peer.DeallocatePacket(p);
    close(raw);
}

// The sleep between passes bounds only how often the thread runs when nothing happens; an arriving
// datagram or a stop must wake it at once.
TEST(RakPeerStartup, DatagramsAreHandledOnArrivalAndAStopNeverWaitsForTheSleep)
{
    RakPeer server, client;
    SocketDescriptor descriptor(0, "127.0.0.1");
    ASSERT_EQ(server.Startup(2, 600000, &descriptor, 1), RAKNET_STARTED);   // passes ten minutes apart
    ASSERT_NE(StartOnLoopback(client), 0);
    usleep(20000);   // the server's thread is in its long wait
    ASSERT_TRUE(client.Ping("127.0.0.1", server.GetBoundAddress(0).port, false));
    Packet* pong = WaitForPacket(client);
    ASSERT_NE(pong, nullptr);
    client.DeallocatePacket(pong);
    const Time before = GetTime();
    server.Shutdown(0);
    // A stop that slept to the end would take close to 600000, about ten times this bound, so a
    // slow machine does not fail the test by chance.
    EXPECT_LT(GetTime() - before, 60000u) << "the stop waited for the thread's sleep";
    EXPECT_FALSE(server.IsActive());
}

// A layer set for one index wins over the peer-wide one, and the others share the common layer.
TEST(RakPeerSockets, EachIndexUsesItsOwnLayer)
{
    // Both recorders are declared before the peers and so are destroyed after them. The one made
    // with true also passes the datagrams on; the other only records.
    CapturingSocketLayer captureAll, captureOne(true);
    RakPeer peer, other;
    const uint16_t otherPort = StartOnLoopback(other);
    ASSERT_TRUE(peer.SetSocketLayer(1, &captureOne));
    EXPECT_EQ(peer.GetSocketLayer(0), peer.GetSocketLayer(2));
    EXPECT_EQ(peer.GetSocketLayer(1), &captureOne);
    SocketDescriptor descriptors[2] = {SocketDescriptor(0, "127.0.0.1"), SocketDescriptor(0, "127.0.0.1")};
    ASSERT_EQ(peer.Startup(2, 30, descriptors, 2), RAKNET_STARTED);

    // Index 0 sends through the plain layer, index 1 through its own (which records and sends).
    ASSERT_TRUE(peer.SendOutOfBand("127.0.0.1", otherPort, 140, "0", 1, 0));
    ASSERT_TRUE(peer.SendOutOfBand("127.0.0.1", otherPort, 141, "1", 1, 1));
    const auto sent = captureOne.TakeSent();
    ASSERT_EQ(sent.size(), 1u);
    // The last byte is the data, so this shows that the message sent from index 1 was recorded and
    // not the one from index 0.
    EXPECT_EQ(sent[0].data.back(), '1');
    std::vector<uint16_t> fromPorts;
    for (int i = 0; i < 2; ++i) {
        Packet* p = WaitForPacket(other);
        ASSERT_NE(p, nullptr);
        fromPorts.push_back(p->systemAddress.port);
        other.DeallocatePacket(p);
    }
    // Datagrams from two sockets may arrive in either order, so both lists are sorted before they
    // are compared.
    std::sort(fromPorts.begin(), fromPorts.end());
    std::vector<uint16_t> bound = {peer.GetBoundAddress(0).port, peer.GetBoundAddress(1).port};
    std::sort(bound.begin(), bound.end());
    EXPECT_EQ(fromPorts, bound);

    // The peer-wide layer applies to indices without their own, once the peer is stopped.
    peer.Shutdown(0);
    ASSERT_TRUE(peer.SetSocketLayer(&captureAll));
    ASSERT_EQ(peer.Startup(2, 30, descriptors, 2), RAKNET_STARTED);
    ASSERT_TRUE(peer.SendOutOfBand("127.0.0.1", otherPort, 140, "0", 1, 0));
    EXPECT_EQ(captureAll.TakeSent().size(), 1u);
    // Index 1 keeps its own layer over the restart, and nothing was sent from it this time.
    EXPECT_TRUE(captureOne.TakeSent().empty());
    peer.Shutdown(0);
}
