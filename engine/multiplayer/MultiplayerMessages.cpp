// The engine's message names and its wire-format readers and writers.
#include "engine/multiplayer/MultiplayerMessages.h"

#include <cstdio>
#include <cstring>

#include "engine/foundation/UtfConvert.h"
#include "platform/raknet/MessageIdentifiers.h"

namespace {

// Turns message identifiers into log names and converts the engine's fields, addresses and relay
// messages to and from their wire or text form. Text fields pass one check of their two counts,
// ReadCounts; the raw reader calls it and the UTF-8 reader builds on the raw one, so both accept
// the same fields. Announced counts are compared with the bytes left before a buffer is sized, so
// a false count cannot cause a huge allocation. The array below is indexed by identifier minus
// 103, so its order must follow the enum.
const char* const kEngineNames[] = {
    "MP_MSG_REQUEST_AVERAGE_PING", "MP_MSG_RETURN_AVERAGE_PING", "MP_MSG_DATABASE_UPDATED",
    "MP_MSG_CLIENT_TO_CLIENT", "MP_MSG_JOIN_GAME_REQUEST", "MP_MSG_JOINED_GAME_REQUEST_DATA",
    "MP_MSG_GENERIC_GAMEDATA_MSG", "MP_MSG_GENERIC_LOBBY_MSG", "MP_MSG_LOBBY_CHAT_MSG", "MP_MSG_GAME_CHAT",
    "MP_MSG_PLAYER_READY", "MP_MSG_LAN_SERVER_DATA", "MP_MSG_NAT_COMPLETE", "MP_MSG_NAT_FAILED",
    "MP_MSG_PLAYER_KICKED", "MP_MSG_PLAYER_QUIT", "MP_MSG_GAME_CANCELLED", "MP_MSG_START_GAME",
    "MP_MSG_INCOMPATIBLE_VERSION", "MP_MSG_VERSION_PING", "MP_MSG_VERSION_PONG", "MP_MSG_NAT_PLAYER_ID_PING",
    "MP_MSG_NAT_PLAYER_ID_PONG", "MP_MSG_NAT_PLAYER_ID_COMPLETE", "MP_MSG_PLAYER_DISCONNECTED_FROM_NAT_FACILITATOR",
    "MP_MSG_OTHER_PLAYERS_CONNECTED", "MP_MSG_PLAYER_DATA", "MP_MSG_PLAYER_RECONNECTED",
    "MP_MSG_PLAYER_LOST_CONNECTION", "MP_MSG_REQUEST_HOST_TOKEN", "MP_MSG_RESPOND_HOST_TOKEN",
    "MP_MSG_REQUEST_REHOST",
};
// Checks the number of names, 134 - 103 + 1 = 32, but not their order: two swapped names would
// still compile.
static_assert(sizeof kEngineNames / sizeof kEngineNames[0] == MP_MSG_REQUEST_REHOST - MP_MSG_REQUEST_AVERAGE_PING + 1);

// Reads the two counts and checks that the bytes are there; the stream is left after the counts.
bool ReadCounts(RakNet::BitStream& in, uint32_t& bytes, uint32_t& characters)
{
    const size_t start = in.GetReadOffset();
    if (!in.Read(bytes) || !in.Read(characters) || bytes > in.GetNumberOfUnreadBits() / 8) {
        in.SetReadOffset(start);
        return false;
    }
    // The product is taken in 64 bits: in 32 bits a character count of 0x80000000 would double to
    // 0 and match a byte count of 0.
    if (bytes != characters && bytes != uint64_t(characters) * 2) {
        in.SetReadOffset(start);
        return false;
    }
    return true;
}

} // namespace

std::string GetMultiplayerMessageName(uint8_t identifier)
{
    if (identifier < MP_MSG_REQUEST_AVERAGE_PING) {
        const char* name = RakNet::GetMessageIdentifierName(identifier);
        // A std::string must not be built from null, so an identifier without a name gives an
        // empty text.
        return name ? name : "";
    }
    if (identifier <= MP_MSG_REQUEST_REHOST) return kEngineNames[identifier - MP_MSG_REQUEST_AVERAGE_PING];
    char text[64];
    std::snprintf(text, sizeof text, "Game Specific Message with ID %lu", static_cast<unsigned long>(identifier));
    return text;
}

uint8_t GetMessageIdentifier(const uint8_t* data, size_t length, bool* timestamped)
{
    if (timestamped) *timestamped = false;
    if (!data || length == 0) return 0xFF;
    // The header counts only when a byte follows it: a 9-byte message that starts with
    // ID_TIMESTAMP yields that first byte and no time stamp.
    if (data[0] == RakNet::ID_TIMESTAMP && length > kEngineTimestampSize) {
        if (timestamped) *timestamped = true;
        return data[kEngineTimestampSize];
    }
    return data[0];
}

int64_t GetCustomMessageIdentifier(const uint8_t* data, size_t length)
{
    bool timestamped = false;
    if (GetMessageIdentifier(data, length, &timestamped) != MP_MSG_CUSTOM) return -1;
    const size_t at = timestamped ? kEngineTimestampSize + 1 : 1;
    if (length < at + 4) return -1;
    // Built from the high byte down, so the host's byte order does not matter. The 64-bit result
    // keeps -1 apart from real values: FF FF FF FF gives 4294967295.
    return (uint32_t(data[at]) << 24) | (uint32_t(data[at + 1]) << 16) | (uint32_t(data[at + 2]) << 8) | data[at + 3];
}

void WriteEngineString(RakNet::BitStream& out, const char* text, size_t length)
{
    // A length of 0 means "measure up to the terminator", so even a text meant to be empty must be
    // terminated when its pointer is not null.
    if (text && length == 0) length = std::strlen(text);
    if (!text) length = 0;
    out.Write(static_cast<uint32_t>(length));
    // The same number is written twice on purpose: equal counts mark the field as 8-bit text.
    out.Write(static_cast<uint32_t>(length));
    if (length) out.Write(text, length);
}

void WriteEngineStringUtf16(RakNet::BitStream& out, const char16_t* text, size_t length)
{
    if (text && length == 0)
        while (text[length]) ++length;
    if (!text) length = 0;
    // Five characters announce 10 bytes and then 5 characters; readers recognise UTF-16 by this
    // ratio.
    out.Write(static_cast<uint32_t>(length * 2));
    out.Write(static_cast<uint32_t>(length));
    for (size_t i = 0; i < length; ++i) {
        // Each unit is split by hand, low byte first, so the wire stays UTF-16LE on any host.
        const unsigned char unit[2] = {static_cast<unsigned char>(text[i] & 0xFF), static_cast<unsigned char>(text[i] >> 8)};
        out.Write(unit, 2);
    }
}

bool ReadEngineStringRaw(RakNet::BitStream& in, std::string& bytes, uint32_t& characters)
{
    uint32_t count = 0;
    if (!ReadCounts(in, count, characters)) return false;
    bytes.resize(count);
    // ReadCounts has already made sure that the bytes are there; an empty field succeeds without a
    // further read.
    return count == 0 || in.Read(bytes.data(), count);
}

bool ReadEngineStringField(RakNet::BitStream& in, std::string& text)
{
    std::string bytes;
    uint32_t characters = 0;
    text.clear();
    if (!ReadEngineStringRaw(in, bytes, characters)) return false;
    // An empty field, with both counts 0, also takes this 8-bit path.
    if (bytes.size() == characters) {
        text = std::move(bytes);
        return true;
    }
    std::u16string units(characters, u'\0');
    for (uint32_t i = 0; i < characters; ++i)
        units[i] = static_cast<char16_t>(uint8_t(bytes[2 * i]) | (uint8_t(bytes[2 * i + 1]) << 8));
    // When the conversion fails the field has already been consumed, so a caller that needs the
    // old position must save it, as the UTF-16 ReadEngineString does.
    return TranscodeUtf16ToUtf8(units.data(), units.size(), text);
}

uint32_t ReadNetworkU32(RakNet::BitStream& in)
{
    uint32_t value = 0;
    // A real value of 0xFFFFFFFF looks the same as the end of the stream to the caller.
    return in.Read(value) ? value : 0xFFFFFFFFu;
}

uint32_t ReadByteOrU32(RakNet::BitStream& in, bool byte)
{
    if (byte) {
        uint8_t value = 0;
        return in.Read(value) ? value : 0;
    }
    uint32_t value = 0;
    return in.Read(value) ? value : 0;
}

bool ParseSystemAddress(RakNet::SystemAddress& address, const char* text, uint16_t defaultPort)
{
    if (!text || !*text) return false;
    std::string host = text;
    unsigned long port = 0;
    const size_t colon = host.find(':');
    if (colon != std::string::npos) {
        const std::string portText = host.substr(colon + 1);
        host.resize(colon);
        // With one to five digits guaranteed, std::stoul cannot throw and gives at most 99999;
        // "70000" passes here and fails the range check below.
        if (portText.empty() || portText.size() > 5 || portText.find_first_not_of("0123456789") != std::string::npos)
            return false;
        port = std::stoul(portText);
        if (port > 65535) return false;
    }
    // Parsing into a local leaves the caller's address unchanged on failure.
    RakNet::SystemAddress parsed;
    if (host.empty() || !parsed.SetBinaryAddress(host.c_str())) return false;
    parsed.SetPort(static_cast<uint16_t>(port != 0 ? port : defaultPort));
    address = parsed;
    return true;
}

std::string SystemAddressToText(const RakNet::SystemAddress& address, bool withPort)
{
    return address.ToString(withPort);
}

std::string SystemAddressToText(const RakNet::SystemAddress& address, uint16_t& port)
{
    port = address.GetPort();
    return address.ToString(false);
}

std::string GuidToText(const RakNet::RakNetGUID& guid) { return guid.ToString(); }

bool ReadClientToClient(const uint8_t* data, size_t length, ClientToClientMessage& message)
{
    // The reset keeps values of an earlier message out; after a failure the fields read up to that
    // point stay filled, so use them only on true.
    message = ClientToClientMessage();
    if (!data || length == 0) return false;
    RakNet::BitStream in(data, length, false);
    uint8_t identifier = 0;
    if (!in.Read(identifier)) return false;
    if (identifier == 25) {
        // The second read replaces the 25 with the identifier that follows the 8-byte time.
        if (!in.Read(message.time) || !in.Read(identifier)) return false;
        message.timestamped = true;
    }
    if (identifier != MP_MSG_CLIENT_TO_CLIENT) return false;
    // A block has a single u32 byte count before its bytes, unlike the text fields with their two
    // counts.
    auto block = [&in](std::string& out) {
        uint32_t count = 0;
        if (!in.Read(count) || count > in.GetNumberOfUnreadBits() / 8) return false;
        out.resize(count);
        return count == 0 || in.Read(out.data(), count);
    };
    // The operands stand in wire order and && stops at the first missing field, so they must not
    // be rearranged. Bytes left over after the last field are accepted.
    return in.Read(message.innerIdentifier) && block(message.firstBlock) && block(message.target) &&
           block(message.secondBlock) && in.Read(message.priority) && in.Read(message.orderingChannel);
}
