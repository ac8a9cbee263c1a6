// The client library's build of the multiplayer engine: its UTF-16 texts, and the library's
// operations on the current engine against a second engine (the facilitator) on loopback.
#include <gtest/gtest.h>

#include "tests/engine/multiplayer/EngineTestSupport.h"
#include "tests/engine/multiplayer/LockedLogCapture.h"

#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "client/multiplayer/CurrentEngineOperations.h"
#include "engine/multiplayer/CMultiplayerEngine.h"
#include "client/multiplayer/CMultiplayerEngineLibrary.h"
#include "engine/multiplayer/CRakPeerWrapper.h"
#include "engine/foundation/StringUtils.h"
#include "platform/raknet/LightweightDatabaseServer.h"
#include "platform/raknet/MessageIdentifiers.h"
#include "tools/upnp-gateway/UpnpGateway.h"

using LogCapture = mp_test::LockedLogCapture;
using mp_test::WaitFor;
using RakNet::SystemAddress;

// Points the engine's UPnP object at a gateway on loopback (apart: the platform's socket header
// and the POSIX ones do not meet).
bool PointUpnpAt(CMultiplayerEngine& engine, uint16_t ssdpPort);

namespace {

// Every packet an engine delivers to its owner.
class Recorder : public IMPPacketHelper {
public:
    // Holds its own copy of the bytes, so an entry does not depend on how long the engine keeps
    // the packet.
    struct Received {
        std::string bytes;
        SystemAddress from;
    };
    void HandleEnginePacket(RakNet::Packet* packet) override
    {
        // Find takes the same mutex, so a packet recorded from another thread cannot move the
        // vector's storage during a search.
        std::lock_guard lock(m_mutex);
        // The length is passed explicitly because packet bytes may contain zeros, which would end
        // a plain C string early.
        m_packets.push_back({std::string(reinterpret_cast<char*>(packet->data), packet->length), packet->systemAddress});
    }
    // The first packet whose first byte is 'identifier' (its bytes), or nothing.
    bool Find(uint8_t identifier, Received& out)
    {
        // Packets are never removed, so repeated calls with one identifier return the same oldest
        // match. Only the first byte is compared: a time-stamped message is found under 25, not
        // under the identifier that follows its time. On a miss 'out' keeps its old value.
        std::lock_guard lock(m_mutex);
        for (const Received& r : m_packets)
            if (!r.bytes.empty() && uint8_t(r.bytes[0]) == identifier) {
                out = r;
                return true;
            }
        return false;
    }

private:
    std::mutex m_mutex;
    std::vector<Received> m_packets;
};

// The port is in host order, as it appears in the address text.
SystemAddress Loopback(uint16_t port) { return SystemAddress("127.0.0.1", port); }

// Two engines in one process talk over loopback: 'facilitator' is the database server and 'client'
// the engine the CurrentEngine operations act on. The client is left unstarted, so each test calls
// StartClient itself.
class LibraryEngine : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The settings are one object shared by the engines in this process, so they are copied
        // here and put back in TearDown. The ports must be set before the facilitator starts, as
        // its start call takes only a connection count.
        saved = GetMultiplayerEngineSettings();
        GetMultiplayerEngineSettings().databasePort = mp_test::FreeUdpPort();
        GetMultiplayerEngineSettings().serverPort = mp_test::FreeUdpPort();
        facilitator.SetName(u"Facilitator");
        facilitator.SetPacketHandler(&facilitatorPackets);
        // If this fails, gtest skips the test body but still runs TearDown.
        ASSERT_TRUE(facilitator.StartAsDatabaseServer(8));
        port = GetMultiplayerEngineSettings().databasePort;
        client.SetName(u"QPLMultiplayerEngine");
        client.SetPacketHandler(&clientPackets);
        CurrentEngine::Set(&client);
    }
    void TearDown() override
    {
        // The current engine points at a member of this fixture, so it is cleared before the
        // engines stop and are destroyed; later tests would otherwise find a dangling pointer.
        CurrentEngine::Set(nullptr);
        client.Shutdown(FALSE);
        facilitator.Shutdown(FALSE);
        GetMultiplayerEngineSettings() = saved;
    }
    // Handles waiting packets of both ends on the test's thread. A wait for an answer has to drive
    // both, since one engine handles the request and the other the reply.
    void Pump()
    {
        facilitator.ProcessPackets();
        client.ProcessPackets();
    }
    // Succeeds once the client itself counts as connected, within WaitFor's default 5000 ms. The
    // facilitator's side of the handshake may still be unfinished then, so tests that depend on
    // its view must wait for that separately.
    bool StartClient()
    {
        const std::string text = "127.0.0.1:" + std::to_string(port);
        return CurrentEngine::StartAsDatabaseClient(text.c_str()) &&
               WaitFor([&] { return CurrentEngine::IsConnectedToServer(false); }, [&] { Pump(); });
    }

    MultiplayerEngineSettings saved;
    CMultiplayerEngine facilitator;
    CMultiplayerEngine client;
    // Members are destroyed in reverse order, so the recorders go before the engines that were
    // given pointers to them. TearDown therefore has to shut the engines down first.
    Recorder facilitatorPackets;
    Recorder clientPackets;
    uint16_t port = 0;
};

} // namespace

TEST(LibraryEngineTexts, NameGuidVersionAndLogFolderAreUtf16)
{
    // Must exist before Startup, because it has to catch the line written there.
    LogCapture log;
    const MultiplayerEngineSettings saved = GetMultiplayerEngineSettings();
    GetMultiplayerEngineSettings().serverPort = mp_test::FreeUdpPort();
    CMultiplayerEngine engine;
    engine.SetName(u"Moteur é");
    engine.SetVersion(u"1.10.33");
    EXPECT_EQ(std::u16string(engine.GetName()), u"Moteur é");
    // The log name is the narrow form of the UTF-16 name; the startup line checked below begins
    // with it.
    EXPECT_EQ(std::string(engine.GetLogName()), "Moteur é");
    EXPECT_EQ(std::u16string(engine.GetVersion()), u"1.10.33");
    MultiplayerStartupSettings settings;
    settings.role = MultiplayerStartupSettings::Server;
    ASSERT_TRUE(engine.Startup(&settings));
    const std::u16string guid = engine.GetOwnGuidText();
    EXPECT_EQ(guid, GuidToTextW(engine.GetPeer()->GetMyGUID()));
    EXPECT_TRUE(log.Has("Moteur é Startup in Server mode.")) << log.Text();
    engine.Shutdown(FALSE);
    GetMultiplayerEngineSettings() = saved;
}

TEST(LibraryEngineTexts, TextFieldsAddressesAndGuidsInUtf16)
{
    RakNet::BitStream out;
    // The length passed is 0, yet all five characters are written: the writer finds the end of the
    // text itself.
    WriteEngineString(out, u"h\u00e9llo", 0);
    // Two 32-bit counts take 8 bytes, and five UTF-16 characters take 10.
    ASSERT_EQ(out.GetNumberOfBytesUsed(), 8u + 10u);
    // The last argument, false, makes the stream read the given memory without copying it, so
    // 'out' must outlive this view and those below.
    RakNet::BitStream counts(out.GetData(), 8, false);
    uint32_t bytes = 0, characters = 0;
    counts.Read(bytes);
    counts.Read(characters);
    EXPECT_EQ(bytes, 10u);   // twice the characters
    EXPECT_EQ(characters, 5u);

    std::u16string wide;
    RakNet::BitStream in(out.GetData(), out.GetNumberOfBytesUsed(), false);
    ASSERT_TRUE(ReadEngineString(in, wide));
    EXPECT_EQ(wide, u"h\u00e9llo");
    std::string narrow;
    RakNet::BitStream again(out.GetData(), out.GetNumberOfBytesUsed(), false);
    ASSERT_TRUE(ReadEngineString(again, narrow));
    // The two bytes of é in UTF-8 make this six bytes long, although the field counts five
    // characters.
    EXPECT_EQ(narrow, "h\xc3\xa9llo");
    // An 8-bit field read into a UTF-16 text.
    RakNet::BitStream eight;
    WriteEngineString(eight, "abc", 3);
    RakNet::BitStream eightIn(eight.GetData(), eight.GetNumberOfBytesUsed(), false);
    // 'wide' still holds the earlier text, so the check also shows that reading replaces the old
    // content and does not append to it.
    ASSERT_TRUE(ReadEngineString(eightIn, wide));
    EXPECT_EQ(wide, u"abc");
    // Counts past the end leave the stream where it was.
    RakNet::BitStream cut(out.GetData(), out.GetNumberOfBytesUsed() - 1, false);
    // One byte is missing: the counts announce 10 bytes of text and only 9 follow. The offset is
    // back at 0 even though the counts themselves were readable, so a caller can retry from the
    // start of the field.
    EXPECT_FALSE(ReadEngineString(cut, wide));
    EXPECT_EQ(cut.GetReadOffset(), 0u);

    SystemAddress address;
    EXPECT_TRUE(ParseSystemAddress(address, u"127.0.0.1:6500"));
    EXPECT_EQ(address, Loopback(6500));
    // In order: no port, an empty port, a port above 65535, an empty text and an octet above 255.
    for (const char16_t* bad : {u"127.0.0.1", u"127.0.0.1:", u"127.0.0.1:70000", u"", u"999.1.1.1:5"})
        EXPECT_FALSE(ParseSystemAddress(address, bad)) << ToUtf8(bad);
    // A failed parse leaves the address from the last successful one untouched.
    EXPECT_EQ(address, Loopback(6500));
    EXPECT_EQ(SystemAddressToTextW(Loopback(6500), true), u"127.0.0.1:6500");
    EXPECT_EQ(SystemAddressToTextW(Loopback(6500), false), u"127.0.0.1");
    // An unassigned address gives its name, with no port appended even though one was asked for.
    EXPECT_EQ(SystemAddressToTextW(RakNet::UNASSIGNED_SYSTEM_ADDRESS, true), u"UNASSIGNED_SYSTEM_ADDRESS");
    EXPECT_EQ(GuidToTextW(RakNet::RakNetGUID(1, 2, 3, 4)), u"1.2.3.4");
}

TEST(LibraryEngineOperations, WithoutACurrentEngineNothingHappens)
{
    LogCapture log;
    // The current engine is process-wide state, so the test clears it and does not rely on what
    // ran before.
    CurrentEngine::Set(nullptr);
    EXPECT_FALSE(CurrentEngine::RequestProxyForwarding(Loopback(5000)));
    EXPECT_TRUE(log.Has("Can not request forwarding, proxyclient not initalized"));
    EXPECT_FALSE(CurrentEngine::IsConnectedToAddressText(u"127.0.0.1:5000"));
    // The guid text is well formed, so the refusal comes from the absent engine and not from
    // parsing.
    EXPECT_FALSE(CurrentEngine::OpenNATToGuidText("1.2.3.4"));
    EXPECT_FALSE(CurrentEngine::PingHost(u"127.0.0.1", 5000));
    EXPECT_EQ(CurrentEngine::GetInternalAddress(), RakNet::UNASSIGNED_SYSTEM_ADDRESS);
    EXPECT_EQ(CurrentEngine::GetExternalAddress(), RakNet::UNASSIGNED_SYSTEM_ADDRESS);
    EXPECT_EQ(CurrentEngine::GetFirstLocalAddress(), nullptr);
    EXPECT_FALSE(CurrentEngine::SendVersionPing("127.0.0.1:5000", "1"));
    // Returns nothing to check; the test only needs the call to come back.
    CurrentEngine::RemoveDatabaseRecord("T", "", 1);
}

TEST_F(LibraryEngine, ConnectionStateAddressesAndGuids)
{
    ASSERT_TRUE(StartClient());
    EXPECT_NE(client.GetUDPProxyClient(), nullptr);
    const std::u16string server = u"127.0.0.1:" + ToUtf16(std::to_string(port).c_str());
    EXPECT_TRUE(CurrentEngine::IsConnectedToAddressText(server.c_str()));
    // The host is the connected one, but without a port the text names no system.
    EXPECT_FALSE(CurrentEngine::IsConnectedToAddressText(u"127.0.0.1"));
    EXPECT_FALSE(CurrentEngine::IsConnectedToAddressText(u"127.0.0.1:1"));

    const SystemAddress internal = CurrentEngine::GetInternalAddress();
    const SystemAddress external = CurrentEngine::GetExternalAddress();
    EXPECT_TRUE(internal.IsAssigned());
    // Loopback has no address translation, so the port seen from outside equals the one the
    // client's socket is bound to.
    EXPECT_EQ(external.GetPort(), client.GetPeer()->GetBoundAddress(0).GetPort());
    // The facilitator sees us at the external address (once its side of the handshake is done).
    EXPECT_TRUE(WaitFor([&] { return facilitator.GetPeer()->IsConnected(external); }, [&] { Pump(); }))
        << external.ToString() << " " << internal.ToString();

    std::u16string guid;
    ASSERT_TRUE(CurrentEngine::GetGuidTextOf(Loopback(port), guid));
    EXPECT_EQ(guid, facilitator.GetOwnGuidText());
    // 'guid' still holds the facilitator's text here; a failed lookup has to empty it so that no
    // stale guid is used.
    EXPECT_FALSE(CurrentEngine::GetGuidTextOf(Loopback(1), guid));
    EXPECT_TRUE(guid.empty());
    ASSERT_NE(CurrentEngine::GetFirstLocalAddress(), nullptr);
    EXPECT_EQ(std::string(CurrentEngine::GetFirstLocalAddress()), client.GetLocalAddress(0));
}

TEST_F(LibraryEngine, ConnectToAndCancelAConnectionAttempt)
{
    ASSERT_TRUE(StartClient());
    // Nobody answers on this port: the attempt stays in progress until it is cancelled.
    const uint16_t silent = mp_test::FreeUdpPort();
    ASSERT_TRUE(CurrentEngine::ConnectTo(u"127.0.0.1", silent));
    const std::u16string text = u"127.0.0.1:" + ToUtf16(std::to_string(silent).c_str());
    // An attempt in progress already counts as connected here: nothing has been pumped and nobody
    // has answered.
    EXPECT_TRUE(CurrentEngine::IsConnectedToAddressText(text.c_str()));
    CurrentEngine::CancelConnectionAttempt(Loopback(silent));
    // Cancelling takes effect at once, with no packets handled in between.
    EXPECT_FALSE(CurrentEngine::IsConnectedToAddressText(text.c_str()));
    EXPECT_FALSE(CurrentEngine::ConnectTo(nullptr, silent));
}

TEST_F(LibraryEngine, OfflinePingResponseCarriesTheTextAsAnEngineTextField)
{
    ASSERT_TRUE(StartClient());
    // The operations act on whichever engine is current, so the facilitator is made current just
    // to set its response, and the client again before it pings.
    CurrentEngine::Set(&facilitator);
    CurrentEngine::SetOfflinePingResponse("Norvask relay");
    CurrentEngine::Set(&client);
    ASSERT_TRUE(CurrentEngine::PingHost(u"127.0.0.1", port));
    Recorder::Received pong;
    ASSERT_TRUE(WaitFor([&] { return clientPackets.Find(RakNet::ID_PONG, pong); }, [&] { Pump(); }));
    // The identifier, the time, then the field: byte count, character count, the text.
    RakNet::BitStream field;
    // The time in front of the field varies from run to run, so only the tail of the pong is
    // compared: 8 bytes of counts plus 13 of text, 21 in all.
    WriteEngineString(field, "Norvask relay", 13);
    const std::string expected(reinterpret_cast<const char*>(field.GetData()), field.GetNumberOfBytesUsed());
    // Guards the subtraction below: with a shorter pong the unsigned difference would wrap and
    // substr would throw.
    ASSERT_GE(pong.bytes.size(), expected.size());
    EXPECT_EQ(pong.bytes.substr(pong.bytes.size() - expected.size()), expected);
}

TEST_F(LibraryEngine, VersionPingArrivesAs122WithoutTerminator)
{
    ASSERT_TRUE(StartClient());
    const std::u16string target = u"127.0.0.1:" + ToUtf16(std::to_string(port).c_str());
    ASSERT_TRUE(CurrentEngine::SendVersionPing(target.c_str(), u"1.10.33"));
    EXPECT_FALSE(CurrentEngine::SendVersionPing(u"127.0.0.1", u"1.10.33"));
    Recorder::Received ping;
    ASSERT_TRUE(WaitFor([&] { return facilitatorPackets.Find(MP_MSG_VERSION_PING, ping); }, [&] { Pump(); }));
    // 0x7a is 122. The literal is split because a hex escape takes in all following hex digits, so
    // "\x7a1" would be read as one escape. The message is 8 bytes: the identifier and seven
    // characters.
    EXPECT_EQ(ping.bytes, std::string("\x7a") + "1.10.33");
    // The ping leaves through the client's own bound socket, so the receiver sees that port.
    EXPECT_EQ(ping.from.GetPort(), client.GetPeer()->GetBoundAddress(0).GetPort());
}

TEST_F(LibraryEngine, ALocalPacketArrivesFromOurOwnAddressWithoutBeingSent)
{
    ASSERT_TRUE(StartClient());
    RakNet::BitStream stream;
    stream.Write(uint8_t(200));
    // The stream writes integers in network order, so 77 becomes 00 00 00 4D.
    stream.Write(uint32_t(77));
    ASSERT_TRUE(CurrentEngine::PushLocalPacket(stream));
    Recorder::Received local;
    ASSERT_TRUE(WaitFor([&] { return clientPackets.Find(200, local); }, [&] { Pump(); }));
    // The explicit length 5 keeps the zero bytes; without it the string would end after the first
    // byte.
    EXPECT_EQ(local.bytes, std::string("\xc8\x00\x00\x00\x4d", 5));
    EXPECT_EQ(local.from, client.GetInternalAddress());
    Recorder::Received none;
    // Absence can only be checked after giving a wrongly sent packet some rounds in which to
    // arrive.
    for (int i = 0; i < 20; ++i) Pump();
    EXPECT_FALSE(facilitatorPackets.Find(200, none));
}

TEST_F(LibraryEngine, RemoveDatabaseRecordInBothRoles)
{
    ASSERT_TRUE(StartClient());
    RakNet::LightweightDatabaseServer* database = facilitator.GetDatabaseServer();
    ASSERT_NE(database, nullptr);
    // The third true permits removal by remote systems, which the client's request below needs.
    // The last false turns off generated row ids, so the rows are added with ids chosen here.
    DataStructures::Table* table =
        database->AddTable("Rows", true, true, true, "", "", "", false, false, false, false, false);
    ASSERT_NE(table, nullptr);
    table->AddColumn("Name", DataStructures::Table::STRING);
    table->AddRow(5);
    table->AddRow(6);

    // The database server itself: -1 removes nothing, a row id removes that row.
    CurrentEngine::Set(&facilitator);
    // 0xFFFFFFFF is -1 as an unsigned row id.
    CurrentEngine::RemoveDatabaseRecord("Rows", "", 0xFFFFFFFFu);
    EXPECT_EQ(table->GetRowCount(), 2u);
    CurrentEngine::RemoveDatabaseRecord("Rows", "", 5);
    EXPECT_EQ(table->GetRowCount(), 1u);
    // An unknown table name has to be tolerated; there is no result to check.
    CurrentEngine::RemoveDatabaseRecord("Missing", "", 6);

    // A database client sends the removal to its server.
    LogCapture log;
    CurrentEngine::Set(&client);
    CurrentEngine::RemoveDatabaseRecord("Rows", "", 6);
    // The line is logged when the request is made; the row itself goes only once the facilitator
    // has handled the message, hence the wait.
    EXPECT_TRUE(log.Has("RemoveDatabaseRecord with row ID 6"));
    EXPECT_TRUE(WaitFor(
        [&] {
            // The count is read under the table lock, which must be released before the lambda
            // returns, or the next round could not change the table.
            database->LockTables();
            const unsigned rows = database->GetTable("Rows")->GetRowCount();
            database->UnlockTables();
            return rows == 0;
        },
        [&] { Pump(); }));
}

TEST_F(LibraryEngine, OpenNATToGuidTextThroughTheFacilitator)
{
    LogCapture log;
    ASSERT_TRUE(StartClient());
    // A third engine outside the fixture, so the test has to pump it and shut it down itself.
    CMultiplayerEngine other;
    other.SetName(u"Other");
    ASSERT_TRUE(other.StartAsDatabaseClient("127.0.0.1", port));
    // The facilitator pairs only systems it holds as connected.
    ASSERT_TRUE(WaitFor([&] { return facilitator.GetPeer()->NumberOfConnections() == 2; },
                        [&] { Pump(); other.ProcessPackets(); }));
    // Text that does not parse as a guid is refused.
    EXPECT_FALSE(CurrentEngine::OpenNATToGuidText("not a guid"));
    const std::u16string guid = other.GetOwnGuidText();
    ASSERT_TRUE(CurrentEngine::OpenNATToGuidText(guid.c_str()));
    RakNet::RakNetGUID otherGuid;
    ASSERT_TRUE(otherGuid.FromString(ToUtf8(guid.c_str()).c_str()));
    // The punchthrough succeeds (at any of the other's addresses) and the engine connects to it.
    EXPECT_TRUE(WaitFor(
        [&] {
            // Looked up by guid because it is not known beforehand which address the punchthrough
            // will reach. The result is unassigned until the client's peer knows that system.
            const SystemAddress at = client.GetPeer()->GetSystemAddressFromGuid(otherGuid);
            return at.IsAssigned() && client.GetPeer()->IsConnected(at);
        },
        [&] {
            // All three engines must keep running: the facilitator coordinates while both ends try
            // to reach each other.
            Pump();
            other.ProcessPackets();
        },
        15000));
    other.Shutdown(FALSE);
}

TEST_F(LibraryEngine, MapPortWithUPnPAsksTheGateway)
{
    ASSERT_TRUE(StartClient());
    bxtools::UpnpGateway gateway;
    ASSERT_TRUE(gateway.Ok()) << gateway.Error();
    ASSERT_TRUE(PointUpnpAt(client, gateway.SsdpPort()));
    // The two ports differ so that swapping external and internal would be noticed. The text
    // "ignored" must not be what the gateway receives; the request carries the fixed word
    // "Description".
    ASSERT_TRUE(CurrentEngine::MapPortWithUPnP(u"127.0.0.1", u"ignored", 7001, 7002));
    // All the fields must appear in the same request, so parts spread over several requests do not
    // count. The list is read straight after the call without pumping, which relies on the
    // exchange being over when the call returns.
    bool asked = false;
    for (const std::string& request : gateway.HttpRequests())
        asked = asked || (request.find("AddPortMapping") != std::string::npos &&
                          request.find("<NewPortMappingDescription>Description<") != std::string::npos &&
                          request.find("<NewProtocol>UDP<") != std::string::npos &&
                          request.find("<NewExternalPort>7001<") != std::string::npos &&
                          request.find("<NewInternalPort>7002<") != std::string::npos &&
                          request.find("<NewInternalClient>127.0.0.1<") != std::string::npos);
    EXPECT_TRUE(asked);
    // A facilitator has no UPnP object.
    CurrentEngine::Set(&facilitator);
    EXPECT_FALSE(CurrentEngine::MapPortWithUPnP(u"127.0.0.1", u"", 7001, 7002));
}

TEST_F(LibraryEngine, RequestProxyForwardingAsksTheRecordedServer)
{
    LogCapture log;
    ASSERT_TRUE(StartClient());
    // The facilitator is no coordinator: the request leaves, and nothing answers it.
    EXPECT_TRUE(CurrentEngine::RequestProxyForwarding(Loopback(4444)));
    EXPECT_TRUE(log.Has("Requesting UDP Proxy Forwarding to 127.0.0.1:4444"));
    CurrentEngine::Set(&facilitator);
    // The database server has no proxy client, so it is refused with the same log line as when no
    // engine is current.
    EXPECT_FALSE(CurrentEngine::RequestProxyForwarding(Loopback(4444)));
    EXPECT_TRUE(log.Has("Can not request forwarding, proxyclient not initalized"));
}
