// A player's connection list: the state rules, the derived ID lists, the list's XML text and
// the empty entry of failed look-ups.
#include <gtest/gtest.h>

#include <string>

#include "client/core/CQPL_PlayerData.h"

namespace {

// The status is set before the pending flag, because a status above 0 clears that flag.
PlayerConnectionData Entry(int32_t playerID, uint32_t connected = 0, int32_t pending = 0)
{
    PlayerConnectionData e;
    e.PlayerID = playerID;
    e.SetConnectionStatus(connected);
    e.IsPending = pending;
    return e;
}

TEST(PlayerConnections, StatusOnlyGrowsAndConnectedWins)
{
    PlayerConnectionData e;
    e.SetConnectionStatus(5);
    // 3 after 5 is ignored: a lower status does not replace a higher one.
    e.SetConnectionStatus(3);
    EXPECT_EQ(e.IsConnected, 5u);
    e.IsPending = e.NATFailed = 1;
    // Raising the status also clears the pending and failed marks, so an entry cannot be connected
    // and pending at once.
    e.SetConnectionStatus(7);
    EXPECT_EQ(e.IsConnected, 7u);
    EXPECT_EQ(e.IsPending + e.NATFailed, 0);
    e.SetConnectionStatus(0xFFFFFFFFu);   // unsigned comparison
    EXPECT_EQ(e.IsConnected, 0xFFFFFFFFu);
    // 0 is the exception to the growing rule: it takes the entry back to unconnected from any
    // status.
    e.SetConnectionStatus(0);
    EXPECT_EQ(e.IsConnected, 0u);

    PlayerConnectionData a;
    a.SetAddress(u"198.51.100.7", 6112);
    a.SetSystemGUID(u"42");
    // IP, port and GUID are there, but an entry without a player ID does not count as having an
    // address.
    EXPECT_FALSE(a.HasAddress());
    a.PlayerID = 3;
    EXPECT_TRUE(a.HasAddress());
    PlayerConnectionData b = a;
    EXPECT_TRUE(a.SameAddress(b));
    // The GUID is part of the comparison: with the same IP and port, dropping it is enough to make
    // the two differ.
    b.SetSystemGUIDUtf8(nullptr);
    EXPECT_FALSE(a.SameAddress(b));
}

TEST(PlayerConnections, ListOperationsKeepIdListsAndXmlCurrent)
{
    CQPL_PlayerData p(1);
    // A player is not connected to itself, so an entry with the record's own ID is not stored.
    p.AddOrUpdateConnection(Entry(1, 2));   // the record's own id
    EXPECT_EQ(p.GetConnectionCount(), 0u);
    EXPECT_TRUE(p.GetConnectionDataXml().empty());   // an empty list writes no document

    p.AddOrUpdateConnection(Entry(12, 2));
    p.AddOrUpdateConnection(Entry(7, 4));
    p.AddOrUpdateConnection(Entry(40, 0, 1));
    // The IDs follow the order of insertion, not numeric order, and any status above 0 counts as
    // connected.
    EXPECT_EQ(p.GetConnectedPlayerIDs(), u"12,7");
    EXPECT_EQ(p.GetPendingPlayerIDs(), u"40");
    EXPECT_EQ(p.CountConnectedPlayers(), 2u);
    EXPECT_TRUE(p.IsPlayerConnected(7));
    EXPECT_TRUE(p.IsPlayerPending(40));
    EXPECT_FALSE(p.IsPlayerConnected(99));

    // The ID is printed as an unsigned 32-bit number: 4294967296 - 5 gives 4294967291. The entry
    // is still found and removed under -5.
    p.AddOrUpdateConnection(Entry(-5, 1));   // "%lu" of a negative id
    EXPECT_EQ(p.GetConnectedPlayerIDs(), u"12,7,4294967291");
    p.RemoveConnection(-5);

    p.SetConnectionState(12, 1);   // does not shrink
    EXPECT_EQ(p.FindConnection(12).IsConnected, 2u);
    // 0 takes 12 out of the ID list at once, but the entry itself stays, now idle, until the idle
    // ones are removed.
    p.SetConnectionState(12, 0);
    EXPECT_EQ(p.GetConnectedPlayerIDs(), u"7");

    p.AddOrUpdateConnection(Entry(50));   // idle
    p.RemoveIdleConnections();
    ASSERT_EQ(p.GetConnectionCount(), 2u);   // 12 and 50 were idle; pending 40 stays
    EXPECT_EQ(p.GetConnectionAt(0).PlayerID, 7);
    EXPECT_EQ(p.GetConnectionAt(1).PlayerID, 40);

    // 40 was the one pending entry, so 7 alone remains.
    p.RemovePendingConnections();
    EXPECT_EQ(p.GetPendingPlayerIDs(), u"");
    ASSERT_EQ(p.GetConnectionCount(), 1u);
    p.ClearConnections();
    EXPECT_TRUE(p.GetConnectedPlayerIDs().empty() && p.GetConnectionDataXml().empty());
}

TEST(PlayerConnections, FailedLookupsAnswerAFreshEmptyEntry)
{
    CQPL_PlayerData p(1);
    p.AddOrUpdateConnection(Entry(12, 2));
    // The result is a reference the caller can write to, so the look-ups after the writes must not
    // show them: a shared empty entry that kept its values would answer with "scribbled".
    PlayerConnectionData& missing = p.FindConnection(99);
    EXPECT_EQ(missing.PlayerID, 0);
    EXPECT_EQ(missing.IsConnected, 0u);
    missing.PlayerID = 99;   // a careless caller
    missing.IP = u"scribbled";
    EXPECT_EQ(p.GetConnectionAt(5).PlayerID, 0);
    EXPECT_EQ(p.FindConnectionByAddress(u"scribbled", 0).IP, u"");
    EXPECT_EQ(p.FindConnectionBySystemGUID(u"nope").PlayerID, 0);
    // A found entry is the stored one itself, so the change shows up through the index as well.
    p.FindConnection(12).IP = u"10.0.0.2";   // found entries change in place
    EXPECT_EQ(p.GetConnectionAt(0).IP, u"10.0.0.2");
}

TEST(PlayerConnections, XmlTextRoundTripsAndLoadsByPosition)
{
    CQPL_PlayerData p(1);
    PlayerConnectionData e = Entry(12, 3);
    e.SetAddress(u"203.0.113.9", 7000);
    e.SetLocalAddress(u"192.168.1.9", 7001);
    e.SetSystemGUID(u"123456789");
    e.HasTriedNAT = 1;
    e.SentPing = 1;
    p.AddOrUpdateConnection(e);
    p.AddOrUpdateConnection(Entry(40, 0, 1));
    const std::u16string xml = p.GetConnectionDataXml();
    // rfind with position 0 tests whether the text begins with the declaration. Narrowing
    // character by character is enough for the message, as the text here is ASCII.
    EXPECT_EQ(xml.rfind(u"<?xml version=\"1.0\" encoding=\"utf-8\"?>", 0), 0u) << std::string(xml.begin(), xml.end());
    EXPECT_NE(xml.find(u"<Port>7000</Port>"), std::u16string::npos);
    EXPECT_NE(xml.find(u"<LocalPort>7001</LocalPort>"), std::u16string::npos);
    EXPECT_LT(xml.find(u"<PlayerID>"), xml.find(u"<IsConnected>"));
    EXPECT_LT(xml.find(u"<SystemGUID>"), xml.find(u"<SentPing>"));

    CQPL_PlayerData q(2);
    // Three entries with other IDs, so that two entries afterwards prove the old list was replaced
    // and not added to.
    for (int id : {90, 91, 92}) q.AddOrUpdateConnection(Entry(id, 4));
    q.SetConnectionDataXmlUtf8(std::string(xml.begin(), xml.end()).c_str());   // replaces
    ASSERT_EQ(q.GetConnectionCount(), 2u);
    const PlayerConnectionData& r = q.GetConnectionAt(0);
    EXPECT_EQ(r.PlayerID, 12);
    EXPECT_EQ(r.IsConnected, 3u);
    EXPECT_EQ(r.IP, u"203.0.113.9");
    EXPECT_EQ(r.LocalIP, u"192.168.1.9");
    EXPECT_EQ(r.LocalPort, 7001);
    EXPECT_EQ(r.SystemGUID, u"123456789");
    EXPECT_EQ(r.HasTriedNAT + r.SentPing, 2);
    EXPECT_EQ(q.GetConnectedPlayerIDs(), u"12");
    EXPECT_EQ(q.GetPendingPlayerIDs(), u"40");
    // Writing the loaded list again gives the same text, so nothing was lost or reordered on the
    // way.
    EXPECT_EQ(q.GetConnectionDataXml(), xml);   // kept as read

    // Loading reads position by position into the entries there, whatever their PlayerID;
    // a stored higher status survives a lower one.
    CQPL_PlayerData s(1);
    s.AddOrUpdateConnection(Entry(70, 2));
    s.AddOrUpdateConnection(Entry(71, 2));
    // Writing through the reference bypasses the methods that renew the text. Loading therefore
    // puts 70 back over 99, as the first element goes to the first entry.
    s.GetConnectionAt(0).PlayerID = 99;        // changed in place: the text still says 70
    // The text still says 2 here. Loading offers 2 to an entry that has 4, and the lower status is
    // ignored.
    s.GetConnectionAt(1).SetConnectionStatus(4);
    s.LoadConnectionDataXml();
    EXPECT_EQ(s.GetConnectionAt(0).PlayerID, 70);
    EXPECT_EQ(s.GetConnectionAt(1).IsConnected, 4u);
    s.SetConnectionDataXmlUtf8(nullptr);
    EXPECT_EQ(s.GetConnectionCount(), 0u);

    // The second entry sits inside another element and is still found. Its text gives pending
    // before connected, yet it ends pending with status 0, so the outcome does not follow the
    // order of the text.
    const std::u16string two = u"<L><PlayerConnectionData><PlayerID>12</PlayerID><IsConnected>2</IsConnected></PlayerConnectionData>"
                               u"<x><PlayerConnectionData><PlayerID>13</PlayerID><IsPending>true</IsPending>"
                               u"<IsConnected>2</IsConnected></PlayerConnectionData></x></L>";
    CQPL_PlayerData carrier(1);
    carrier.SetConnectionDataXmlUtf8(std::string(two.begin(), two.end()).c_str());
    ASSERT_EQ(carrier.GetConnectionCount(), 2u);
    EXPECT_EQ(carrier.GetConnectionAt(1).IsConnected, 0u);   // pending read after connected
    EXPECT_EQ(carrier.GetConnectionAt(1).IsPending, 1);
}

TEST(PlayerConnections, BadConnectionTextLeavesNothingBehind)
{
    const char* const texts[] = {
        "<PlayerConnectionDataList><PlayerConnectionData><PlayerID>5</PlayerID>",   // cut
        "not xml at all", "<Other/>", "\xff\xfe<bad utf8",
        "<L><PlayerConnectionData><PlayerID>99999999999</PlayerID><IsConnected>-1</IsConnected>"
        "<IP>\x01\x02</IP></PlayerConnectionData></L>",
    };
    for (const char* text : texts) {
        CQPL_PlayerData p(1);
        // An entry is there beforehand, so the check also catches bad text being added on top of
        // the old list.
        p.AddOrUpdateConnection(Entry(12, 2));
        p.SetConnectionDataXmlUtf8(text);
        EXPECT_LE(p.GetConnectionCount(), 1u) << text;
    }
    CQPL_PlayerData p(1);
    p.SetConnectionDataXmlUtf8("<L><PlayerConnectionData><PlayerID>99999999999</PlayerID>"
                               "<IsConnected>-1</IsConnected></PlayerConnectionData></L>");
    ASSERT_EQ(p.GetConnectionCount(), 1u);
    // A number that is too large stops at the highest signed value, 2147483647, instead of
    // wrapping to some other player's ID. The status is unsigned, so -1 is read as 4294967295.
    EXPECT_EQ(p.GetConnectionAt(0).PlayerID, INT32_MAX);
    EXPECT_EQ(p.GetConnectionAt(0).IsConnected, 0xFFFFFFFFu);

    // Thousands of entries are cut at the cap.
    std::string many = "<L>";
    for (int i = 0; i < 3000; ++i) many += "<PlayerConnectionData><PlayerID>" + std::to_string(i) + "</PlayerID></PlayerConnectionData>";
    many += "</L>";
    p.SetConnectionDataXmlUtf8(many.c_str());
    // Of 3000 elements 256 are kept, so the length of the text does not decide how long the list
    // grows.
    EXPECT_EQ(p.GetConnectionCount(), 256u);
}

} // namespace
