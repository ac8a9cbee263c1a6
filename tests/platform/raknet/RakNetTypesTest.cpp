// Addresses and GUIDs: text forms both ways, the unassigned values, "localhost" and bad texts.
#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <string>

#include "platform/raknet/MessageIdentifiers.h"
#include "platform/raknet/RakNetTypes.h"

using namespace RakNet;

TEST(SystemAddress, TextFormsAndTheUnassignedAddress)
{
    // Both values together mark the unassigned address; the broadcast check below shows that the
    // address part alone doesn't.
    EXPECT_EQ(UNASSIGNED_SYSTEM_ADDRESS.binaryAddress, 0xFFFFFFFFu);
    EXPECT_EQ(UNASSIGNED_SYSTEM_ADDRESS.port, 65535);
    EXPECT_EQ(UNASSIGNED_SYSTEM_ADDRESS.ToString(), "UNASSIGNED_SYSTEM_ADDRESS");
    EXPECT_EQ(UNASSIGNED_SYSTEM_ADDRESS.ToString(false), "UNASSIGNED_SYSTEM_ADDRESS");
    EXPECT_FALSE(SystemAddress().IsAssigned());

    SystemAddress a;
    ASSERT_TRUE(a.FromString("192.168.1.20:6112"));
    // The address is kept in network byte order, as inet_addr returns it, while the port is an
    // ordinary host-order number.
    EXPECT_EQ(a.binaryAddress, inet_addr("192.168.1.20"));
    EXPECT_EQ(a.port, 6112);
    EXPECT_EQ(a.ToString(), "192.168.1.20:6112");
    EXPECT_EQ(a.ToString(false), "192.168.1.20");
    // 255.255.255.255 with another port is an address like any other.
    SystemAddress broadcast(0xFFFFFFFFu, 80);
    EXPECT_EQ(broadcast.ToString(), "255.255.255.255:80");

    // Without a port the port is kept.
    SystemAddress b(0u, 7000);
    ASSERT_TRUE(b.FromString("10.0.0.5"));
    EXPECT_EQ(b.ToString(), "10.0.0.5:7000");
    char small[8];
    b.ToString(true, small, sizeof small);
    EXPECT_STREQ(small, "10.0.0.");
}

TEST(SystemAddress, BadTextsFailAndChangeNothing)
{
    const std::string longName(300, 'a');
    // Each text fails for its own reason: a port above 65535, an empty or half-numeric port, an
    // empty host, an unknown name. "1.2.3" is there because inet_aton would read it as 1.2.0.3.
    const char* const bad[] = {"", ":", "1.2.3.4:99999", "1.2.3.4:", "1.2.3.4:12a", ":80",
                               "1.2.3", "no-such-host.invalid", "no-such-host.invalid:80"};
    for (const char* text : bad) {
        SystemAddress a(0x01020304, 9);
        EXPECT_FALSE(a.FromString(text)) << text;
        EXPECT_EQ(a, SystemAddress(0x01020304, 9)) << text;
    }
    SystemAddress a(0x01020304, 9);
    EXPECT_FALSE(a.FromString(longName.c_str()));
    EXPECT_FALSE(a.FromString((longName + ":80").c_str()));
    EXPECT_FALSE(a.FromString(nullptr));
    EXPECT_EQ(a, SystemAddress(0x01020304, 9));
}

TEST(SystemAddress, LocalhostIsTheForcedAddressWhenSet)
{
    SystemAddress a;
    ASSERT_TRUE(a.FromString("localhost:5"));
    EXPECT_EQ(a.ToString(), "127.0.0.1:5");
    // The setting isn't tied to an address object but holds for every later parse until it is
    // changed. The next line also shows that the name is matched without regard to case.
    SetForcedLocalhostAddress("192.168.7.9");
    ASSERT_TRUE(a.FromString("LocalHost:6"));
    EXPECT_EQ(a.ToString(), "192.168.7.9:6");
    // Other names and dotted texts are not affected.
    ASSERT_TRUE(a.FromString("127.0.0.1:7"));
    EXPECT_EQ(a.ToString(), "127.0.0.1:7");
    SetForcedLocalhostAddress(nullptr);
    ASSERT_TRUE(a.FromString("localhost"));
    // Port 7 is left from the parse before, since a text without a port keeps the old one.
    EXPECT_EQ(a.ToString(), "127.0.0.1:7");
}

TEST(RakNetGUID, TextRoundTripAndBadTexts)
{
    // 4294967295 is the largest 32-bit value, so a part printed or read as signed would not
    // survive the round trip.
    const RakNetGUID g(0, 1, 4294967295u, 123456789);
    EXPECT_EQ(g.ToString(), "0.1.4294967295.123456789");
    RakNetGUID back;
    ASSERT_TRUE(back.FromString(g.ToString().c_str()));
    EXPECT_EQ(back, g);
    EXPECT_EQ(UNASSIGNED_RAKNET_GUID.ToString(), "4294967295.4294967295.4294967295.4294967295");
    // 4294967296 is one past the 32-bit range. The sign and the trailing blank are cases that
    // strtoul-style parsing lets through, so the parser has to reject them itself.
    for (const char* text : {"", "1.2.3", "1.2.3.4.5", "1.2.3.4294967296", "1..2.3", "a.b.c.d",
                             "1.2.3.4 ", "-1.2.3.4"}) {
        RakNetGUID kept(9, 9, 9, 9);
        EXPECT_FALSE(kept.FromString(text)) << text;
        EXPECT_EQ(kept, RakNetGUID(9, 9, 9, 9));
    }
}

TEST(MessageIdentifiers, FixedNumbersAndNames)
{
    // The numbers are written out instead of using the enum, so that inserting an identifier in
    // the middle fails here. Peers exchange these bytes, and a shifted value would mean another
    // message to the other side.
    struct { unsigned char id; const char* name; } const fixed[] = {
        {4, "ID_CONNECTION_REQUEST"}, {9, "ID_OPEN_CONNECTION_REQUEST"}, {10, "ID_OPEN_CONNECTION_REPLY"},
        {14, "ID_CONNECTION_REQUEST_ACCEPTED"}, {15, "ID_CONNECTION_ATTEMPT_FAILED"},
        {16, "ID_ALREADY_CONNECTED"}, {17, "ID_NEW_INCOMING_CONNECTION"},
        {18, "ID_NO_FREE_INCOMING_CONNECTIONS"}, {19, "ID_DISCONNECTION_NOTIFICATION"},
        {20, "ID_CONNECTION_LOST"}, {22, "ID_CONNECTION_BANNED"}, {24, "ID_MODIFIED_PACKET"},
        {25, "ID_TIMESTAMP"}, {26, "ID_PONG"}, {29, "ID_REMOTE_CONNECTION_LOST"},
        {30, "ID_REMOTE_NEW_INCOMING_CONNECTION"}, {66, "ID_NAT_CLIENT_READY"},
        {67, "ID_NAT_TARGET_NOT_CONNECTED"}, {68, "ID_NAT_TARGET_UNRESPONSIVE"},
        {69, "ID_NAT_CONNECTION_TO_TARGET_LOST"}, {70, "ID_NAT_ALREADY_IN_PROGRESS"},
        {71, "ID_NAT_PUNCHTHROUGH_FAILED"}, {72, "ID_NAT_PUNCHTHROUGH_SUCCEEDED"},
        {76, "ID_DATABASE_QUERY_REPLY"}, {95, "ID_INCOMPATIBLE_PROTOCOL_VERSION"},
        {102, "ID_UDP_PROXY_GENERAL"}};
    for (const auto& entry : fixed) EXPECT_STREQ(GetMessageIdentifierName(entry.id), entry.name);
    // Every number below the user range must have a name, including those not in the table above;
    // 103 is the first without one, as the application's own identifiers begin there.
    for (int id = 0; id < 103; ++id) {
        ASSERT_NE(GetMessageIdentifierName(static_cast<unsigned char>(id)), nullptr) << id;
        EXPECT_EQ(std::string(GetMessageIdentifierName(static_cast<unsigned char>(id))).rfind("ID_", 0), 0u);
    }
    EXPECT_EQ(GetMessageIdentifierName(103), nullptr);
    EXPECT_EQ(ID_USER_PACKET_ENUM, 103);
}
