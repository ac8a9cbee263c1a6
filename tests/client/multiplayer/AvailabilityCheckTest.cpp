// The availability check's readers of the answers (version pongs, the peer's pong, refusals) for
// one server and for a list, and the default port.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/multiplayer/CCheckForAvailableConnectionsHelper.h"
#include "engine/multiplayer/MultiplayerMessages.h"
#include "platform/raknet/BitStream.h"

namespace {

// Hands built packets straight to HandlePacket and reads back whether the check is done, the free
// connections it holds and the port it names, so no server has to run. Bytes makes an identifier
// followed by plain characters; Pong makes an identifier, a time and, if given, an engine string.
// A check of one server ends with the first count or refusal, while a check of a list goes on
// until a server has enough.
const RakNet::SystemAddress kSender("127.0.0.1", 6123);

std::vector<uint8_t> Bytes(uint8_t identifier, const std::string& text)
{
    std::vector<uint8_t> bytes = {identifier};
    for (char c : text) bytes.push_back(static_cast<uint8_t>(c));
    return bytes;
}

std::vector<uint8_t> Pong(const std::string* response)
{
    RakNet::BitStream stream;
    stream.Write(static_cast<uint8_t>(26));
    stream.Write(static_cast<uint64_t>(123456));
    // Without a response the packet ends after the time, and the check must still finish, with a
    // count of 0.
    if (response) WriteEngineString(stream, response->c_str(), response->size());
    return std::vector<uint8_t>(stream.GetData(), stream.GetData() + stream.GetNumberOfBytesUsed());
}

TEST(AvailabilityCheck, PortZeroAsksTheDatabasePort)
{
    CCheckForAvailableConnectionsHelper check(u"127.0.0.1", 0);
    EXPECT_EQ(check.GetPort(), 6000u);
    CCheckForAvailableConnectionsHelper other(u"127.0.0.1", 7001);
    EXPECT_EQ(other.GetPort(), 7001u);
}

TEST(AvailabilityCheck, OneServerReadsEveryAnswer)
{
    const std::string seven = "7", letters = "abc";
    // A time stamp in front: 25, eight bytes of time, then the real identifier 123 at index 9 and
    // its text "5".
    std::vector<uint8_t> stamped = {25, 0, 0, 0, 0, 0, 0, 0, 1, 123, '5'};
    struct Case {
        std::vector<uint8_t> packet;
        // Handled and done are separate: 14 is taken but leaves the check waiting, while 118 and a
        // packet cut off inside its time stamp are not taken at all.
        bool handled, done;
        uint32_t count;
    } cases[] = {
        {Bytes(123, "12"), true, true, 12},
        {Bytes(123, "12abc"), true, true, 12},
        {Bytes(123, ""), true, true, 0},
        {Bytes(123, "x1"), true, true, 0},
        {Bytes(123, "99999999999"), true, true, 0xFFFFFFFFu},
        {stamped, true, true, 5},
        {Pong(&seven), true, true, 7},
        {Pong(&letters), true, true, 0},
        {Pong(nullptr), true, true, 0},
        {Bytes(121, ""), true, true, 0},
        {Bytes(15, ""), true, true, 0},
        {Bytes(95, ""), true, true, 0},
        {Bytes(14, ""), true, false, 0},
        {Bytes(118, "1"), false, false, 0},
        {{25, 0, 0}, false, false, 0},
    };
    for (const Case& c : cases) {
        // A new check for each row, because an answer leaves its count and done state behind.
        CCheckForAvailableConnectionsHelper check(u"127.0.0.1", 6000);
        EXPECT_EQ(check.HandlePacket(c.packet.data(), c.packet.size(), kSender), c.handled) << int(c.packet[0]);
        EXPECT_EQ(check.IsDone(), c.done) << int(c.packet[0]);
        EXPECT_EQ(check.GetFreeConnections(), c.count) << int(c.packet[0]);
    }
    CCheckForAvailableConnectionsHelper check(u"127.0.0.1", 6000);
    const std::vector<uint8_t> pong = Bytes(123, "3");
    check.HandlePacket(pong.data(), pong.size(), kSender);
    EXPECT_EQ(check.GetPort(), 6123u);   // the server that answered
}

TEST(AvailabilityCheck, ListTakesTheFirstServerWithEnough)
{
    // 13 connections are wanted, so the answer of 12 must not end the check.
    CCheckForAvailableConnectionsHelper check({u"127.0.0.1", u"127.0.0.1"}, {6001, 6002}, 13);
    const std::vector<uint8_t> twelve = Bytes(123, "12"), twenty = Bytes(123, "20"), thirty = Bytes(123, "30");
    const std::vector<uint8_t> refused = Bytes(121, "");
    check.HandlePacket(twelve.data(), twelve.size(), RakNet::SystemAddress("127.0.0.1", 6001));
    // A refusal ends a check of one server, but here the other servers may still answer.
    check.HandlePacket(refused.data(), refused.size(), RakNet::SystemAddress("127.0.0.1", 6003));
    EXPECT_FALSE(check.IsDone());
    EXPECT_EQ(check.GetFreeConnections(), 0u);
    check.HandlePacket(twenty.data(), twenty.size(), RakNet::SystemAddress("127.0.0.1", 6002));
    // Arrives after the choice is made: the larger count must replace neither the 20 nor port
    // 6002.
    check.HandlePacket(thirty.data(), thirty.size(), RakNet::SystemAddress("127.0.0.1", 6004));
    EXPECT_TRUE(check.IsDone());
    EXPECT_EQ(check.GetFreeConnections(), 20u);
    EXPECT_EQ(check.GetPort(), 6002u);
}

} // namespace
