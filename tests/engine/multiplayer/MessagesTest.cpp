// The engine's wire formats: identifiers and names, the time-stamped header, text fields in
// 8-bit and UTF-16, numbers, addresses and their text forms, and the relay message's reader.
#include <gtest/gtest.h>

#include <arpa/inet.h>

#include "engine/multiplayer/CJoinGameDataHelper.h"
#include "engine/multiplayer/MultiplayerMessages.h"

using RakNet::BitStream;

namespace {

// Checks the wire format functions against byte arrays written out by hand; no engine or socket
// takes part. Bytes turns a written stream into a vector for comparison, and ClientToClient builds
// relay messages whose counts may be false. Numbers in the streams have their high byte first.
// Readers are also given short or contradictory input, which they must refuse or answer with a
// fallback. The last test covers the row of game data and its columns.
std::vector<uint8_t> Bytes(const BitStream& s) { return std::vector<uint8_t>(s.GetData(), s.GetData() + s.GetNumberOfBytesUsed()); }

TEST(MultiplayerMessages, NamesCoverThePeersTheEnginesAndTheGamesIdentifiers)
{
    EXPECT_EQ(GetMultiplayerMessageName(20), "ID_CONNECTION_LOST");
    EXPECT_EQ(GetMultiplayerMessageName(103), "MP_MSG_REQUEST_AVERAGE_PING");
    EXPECT_EQ(GetMultiplayerMessageName(127), "MP_MSG_PLAYER_DISCONNECTED_FROM_NAT_FACILITATOR");
    // The upper edge of the named range: 134 still has an engine name, while 135 is the first to
    // get the general text with its number.
    EXPECT_EQ(GetMultiplayerMessageName(134), "MP_MSG_REQUEST_REHOST");
    EXPECT_EQ(GetMultiplayerMessageName(135), "Game Specific Message with ID 135");
    EXPECT_EQ(GetMultiplayerMessageName(255), "Game Specific Message with ID 255");
}

TEST(MultiplayerMessages, IdentifierFollowsTheTimeStampOnlyWhenOneIsThere)
{
    struct Case {
        std::vector<uint8_t> bytes;
        uint8_t identifier;
        bool stamped;
    } cases[] = {
        {{25, 0, 0, 0, 0, 0, 0, 0, 7, 109, 1}, 109, true},
        {{109}, 109, false},
        {{25, 1, 2}, 25, false},        // too short for a header: its first byte
        {{}, 0xFF, false},
    };
    for (const Case& c : cases) {
        // Starts as true, so a false result must have been written by the function.
        bool stamped = true;
        // In the first row, byte 25 is followed by eight bytes of time, so the identifier is at
        // index 9: 109. Without any bytes the answer is 0xFF.
        EXPECT_EQ(GetMessageIdentifier(c.bytes.data(), c.bytes.size(), &stamped), c.identifier);
        EXPECT_EQ(stamped, c.stamped);
    }
    // Identifier 255 is followed by a four-byte number: 0, 0, 0, 7 gives 7. One byte less leaves
    // the number incomplete and gives -1. The plain message below has 0, 0, 1, 0, which is 256.
    const std::vector<uint8_t> custom = {25, 0, 0, 0, 0, 0, 0, 0, 0, 255, 0, 0, 0, 7};
    EXPECT_EQ(GetCustomMessageIdentifier(custom.data(), custom.size()), 7);
    EXPECT_EQ(GetCustomMessageIdentifier(custom.data(), custom.size() - 1), -1);
    const std::vector<uint8_t> plain = {255, 0, 0, 1, 0};
    EXPECT_EQ(GetCustomMessageIdentifier(plain.data(), plain.size()), 256);
    EXPECT_EQ(GetCustomMessageIdentifier(custom.data() + 10, 1), -1);
}

TEST(MultiplayerMessages, TextFieldsIn8BitAndUtf16)
{
    BitStream narrow;
    // A text field is a byte count, a character count and then the text. Here both counts are 2.
    WriteEngineString(narrow, "hi", 0);
    EXPECT_EQ(Bytes(narrow), (std::vector<uint8_t>{0, 0, 0, 2, 0, 0, 0, 2, 'h', 'i'}));
    BitStream wide;
    // Two characters in four bytes. The counts have their high byte first, but the UTF-16 units
    // have their low byte first.
    WriteEngineStringUtf16(wide, u"h\u00e9", 2);
    EXPECT_EQ(Bytes(wide), (std::vector<uint8_t>{0, 0, 0, 4, 0, 0, 0, 2, 'h', 0, 0xE9, 0}));

    std::string text;
    EXPECT_TRUE(ReadEngineStringField(narrow, text));
    EXPECT_EQ(text, "hi");
    // Twice as many bytes as characters marks UTF-16, and the reader returns it as UTF-8: the
    // single unit E9 becomes C3 A9.
    EXPECT_TRUE(ReadEngineStringField(wide, text));
    EXPECT_EQ(text, "h\xC3\xA9");
    BitStream empty;
    // A null text is written as an empty field, so reading it back succeeds.
    WriteEngineString(empty, nullptr, 0);
    EXPECT_TRUE(ReadEngineStringField(empty, text));
    EXPECT_EQ(text, "");
}

TEST(MultiplayerMessages, TextFieldsWithBadCountsAreRefusedAndLeaveTheStreamUnmoved)
{
    const std::vector<std::vector<uint8_t>> bad = {
        {0, 0, 0, 5, 0, 0, 0, 5, 'a', 'b'},             // bytes past the end
        {0, 0, 0, 3, 0, 0, 0, 2, 'a', 'b', 'c'},        // neither 8-bit nor UTF-16
        {0, 0, 0, 4, 0, 0, 0, 1, 'a', 'b', 'c', 'd'},
        {0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 0xFF, 0xFF, 0xFF},
        {0, 0, 0},
    };
    for (const auto& bytes : bad) {
        BitStream in(bytes.data(), bytes.size(), false);
        std::string text = "x";
        EXPECT_FALSE(ReadEngineStringField(in, text));
        // Even where both counts could be read before the refusal, the position is back at the
        // start, so a caller can try something else.
        EXPECT_EQ(in.GetReadOffset(), 0u);
    }
}

TEST(MultiplayerMessages, NumbersReadWithTheirFallbacks)
{
    // The first four bytes make 258 and leave the 9. The four-byte read that follows fails with 0
    // without using it up, so the one-byte read still gets 9. At the end of the stream the
    // fallbacks differ: 0 from ReadByteOrU32, 0xFFFFFFFF from ReadNetworkU32.
    const uint8_t bytes[] = {0, 0, 1, 2, 9};
    BitStream in(bytes, sizeof bytes, false);
    EXPECT_EQ(ReadNetworkU32(in), 258u);
    EXPECT_EQ(ReadByteOrU32(in, false), 0u);   // one byte left: too short for a u32
    EXPECT_EQ(ReadByteOrU32(in, true), 9u);
    EXPECT_EQ(ReadByteOrU32(in, true), 0u);
    EXPECT_EQ(ReadNetworkU32(in), 0xFFFFFFFFu);
}

TEST(MultiplayerMessages, AddressesParseWithTheirDefaultPortsAndPrintInTheirTextForms)
{
    struct Case {
        const char* text;
        uint16_t defaultPort;
        bool ok;
        const char* printed;
    } cases[] = {
        {"10.0.0.5:7000", 6112, true, "10.0.0.5:7000"},
        {"10.0.0.5", 6112, true, "10.0.0.5:6112"},
        {"10.0.0.5:0", 6112, true, "10.0.0.5:6112"},
        {"", 6112, false, nullptr},
        {nullptr, 6112, false, nullptr},
        {"10.0.0.5:70000", 6112, false, nullptr},
        {"10.0.0.5:x", 6112, false, nullptr},
        {":7000", 6112, false, nullptr},
        {"10.0.0.256", 6112, false, nullptr},
    };
    for (const Case& c : cases) {
        RakNet::SystemAddress address;
        // A port of 0 in the text counts as none and takes the default, 6112. A port of 70000 is
        // refused, not wrapped to 4464.
        EXPECT_EQ(ParseSystemAddress(address, c.text, c.defaultPort), c.ok) << (c.text ? c.text : "(null)");
        if (c.ok) EXPECT_EQ(SystemAddressToText(address, true), c.printed);
    }
    uint16_t port = 0;
    // The address is passed in network order, hence htonl. This overload returns the port through
    // its second argument and leaves it out of the text.
    EXPECT_EQ(SystemAddressToText(RakNet::SystemAddress(htonl(0x0A000005), 7000), port), "10.0.0.5");
    EXPECT_EQ(port, 7000);
    EXPECT_EQ(SystemAddressToText(RakNet::UNASSIGNED_SYSTEM_ADDRESS, false), "UNASSIGNED_SYSTEM_ADDRESS");
    // The largest 32-bit value shows that the parts print as unsigned; a signed one would appear
    // as -1.
    EXPECT_EQ(GuidToText(RakNet::RakNetGUID(1, 2, 3, 4294967295u)), "1.2.3.4294967295");
}

// Needs three counts, one for each block. A count is written as given, but no more bytes follow
// than the block has, so a large count claims bytes that are not there.
std::vector<uint8_t> ClientToClient(bool stamped, std::vector<uint32_t> counts, uint32_t priority = 1, uint32_t channel = 2)
{
    BitStream s;
    if (stamped) {
        s.Write(uint8_t(25));
        s.Write(uint64_t(1234));
    }
    s.Write(uint8_t(106));
    s.Write(uint32_t(300));
    const char* blocks[] = {"ab", "127.0.0.1:7000", "xyz"};
    for (int i = 0; i < 3; ++i) {
        s.Write(counts[i]);
        s.Write(blocks[i], std::min<size_t>(counts[i], strlen(blocks[i])));
    }
    s.Write(priority);
    s.Write(channel);
    return Bytes(s);
}

TEST(MultiplayerMessages, ClientToClientIsReadWithEveryCountChecked)
{
    ClientToClientMessage message;
    const auto good = ClientToClient(true, {2, 14, 3});
    ASSERT_TRUE(ReadClientToClient(good.data(), good.size(), message));
    EXPECT_TRUE(message.timestamped);
    EXPECT_EQ(message.time, 1234u);
    EXPECT_EQ(message.innerIdentifier, 300u);
    EXPECT_EQ(message.firstBlock, "ab");
    EXPECT_EQ(message.target, "127.0.0.1:7000");
    EXPECT_EQ(message.secondBlock, "xyz");
    EXPECT_EQ(message.priority, 1u);
    EXPECT_EQ(message.orderingChannel, 2u);

    const auto unstamped = ClientToClient(false, {2, 14, 3});
    EXPECT_TRUE(ReadClientToClient(unstamped.data(), unstamped.size(), message));
    EXPECT_FALSE(message.timestamped);
    // The last block claims 0xFFFFFF00 bytes but has three. Added to the read position in 32 bits,
    // such a length could wrap round and seem to fit.
    const auto past = ClientToClient(true, {2, 14, 0xFFFFFF00u});
    EXPECT_FALSE(ReadClientToClient(past.data(), past.size(), message));
    // The good message is 53 bytes long, and each shorter beginning of it, from 0 to 52 bytes,
    // must be refused.
    for (size_t cut = 0; cut < good.size(); ++cut) EXPECT_FALSE(ReadClientToClient(good.data(), cut, message)) << cut;
    const std::vector<uint8_t> other = {105, 0, 0, 0, 1};
    EXPECT_FALSE(ReadClientToClient(other.data(), other.size(), message));
}

TEST(JoinGameRow, ColumnsByNameAndIndex)
{
    CJoinGameDataHelper row;
    EXPECT_EQ(row.GetColumnCount(), 16u);
    // Asking for a column by the wrong type gives the same kind of answer as an index out of
    // range: -1 for a number, null for a text.
    EXPECT_EQ(row.GetNumericByName("GameName"), -1);
    EXPECT_EQ(row.GetStringByName("PingTime"), nullptr);
    EXPECT_EQ(row.GetColumnType(16), -1);
    EXPECT_EQ(row.GetColumnName(16), nullptr);
    EXPECT_STREQ(row.GetColumnName(15), "GamePassword");
    EXPECT_EQ(row.GetColumnType(13), 0);
    row.SetNumericByName("NumTurns", 41);
    row.SetNumericByName("GameName", 5);      // a text column takes no number
    // Text that is too long is cut, not refused: of 300 letters 259 remain.
    row.SetStringByName("GameName", std::string(300, 'g').c_str());
    row.SetStringByName("NoSuchColumn", "x");
    // Names are compared with their case, so this call finds no column and the letters set above
    // stay.
    row.SetStringByName("gamename", "case matters");
    EXPECT_EQ(row.GetNumeric(9), 41);
    EXPECT_EQ(std::string(row.GetStringByName("GameName")), std::string(259, 'g'));
    EXPECT_EQ(row.GetData().header, 260u);
    // The base behaviour: every cell changed, priority 1.
    EXPECT_TRUE(row.IsCellChanged(15));
    EXPECT_FALSE(row.IsCellChanged(16));
    EXPECT_EQ(row.GetChangedCellCount(), 16u);
    EXPECT_EQ(row.GetUpdatePriority(), 1u);
    CJoinGameDataHelper second;
    // The map from names to columns is shared by the class: the second object does not fill it
    // again.
    EXPECT_EQ(CJoinGameDataHelper::NameMapFills(), 1u);
}

} // namespace
