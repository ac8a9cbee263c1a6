// The multiplayer engine's message identifiers, their names for logs, and the small readers and
// writers of its wire formats (time-stamped header, text fields, network-order numbers).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/raknet/BitStream.h"
#include "platform/raknet/RakNetTypes.h"

// Identifiers 0-102 are the peer's; 103-134 the engine's; 135 and above the game's.
enum MultiplayerMessageId : uint8_t {
    MP_MSG_REQUEST_AVERAGE_PING = 103,
    MP_MSG_RETURN_AVERAGE_PING = 104,
    MP_MSG_DATABASE_UPDATED = 105,
    MP_MSG_CLIENT_TO_CLIENT = 106,
    MP_MSG_JOIN_GAME_REQUEST = 107,
    MP_MSG_JOINED_GAME_REQUEST_DATA = 108,
    MP_MSG_GENERIC_GAMEDATA_MSG = 109,
    MP_MSG_GENERIC_LOBBY_MSG = 110,
    MP_MSG_LOBBY_CHAT_MSG = 111,
    MP_MSG_GAME_CHAT = 112,
    MP_MSG_PLAYER_READY = 113,
    MP_MSG_LAN_SERVER_DATA = 114,
    MP_MSG_NAT_COMPLETE = 115,
    MP_MSG_NAT_FAILED = 116,
    MP_MSG_PLAYER_KICKED = 117,
    MP_MSG_PLAYER_QUIT = 118,
    MP_MSG_GAME_CANCELLED = 119,
    MP_MSG_START_GAME = 120,
    MP_MSG_INCOMPATIBLE_VERSION = 121,
    MP_MSG_VERSION_PING = 122,
    MP_MSG_VERSION_PONG = 123,
    MP_MSG_NAT_PLAYER_ID_PING = 124,
    MP_MSG_NAT_PLAYER_ID_PONG = 125,
    MP_MSG_NAT_PLAYER_ID_COMPLETE = 126,
    MP_MSG_PLAYER_DISCONNECTED_FROM_NAT_FACILITATOR = 127,
    MP_MSG_OTHER_PLAYERS_CONNECTED = 128,
    MP_MSG_PLAYER_DATA = 129,
    MP_MSG_PLAYER_RECONNECTED = 130,
    MP_MSG_PLAYER_LOST_CONNECTION = 131,
    MP_MSG_REQUEST_HOST_TOKEN = 132,
    MP_MSG_RESPOND_HOST_TOKEN = 133,
    MP_MSG_REQUEST_REHOST = 134,
    MP_MSG_FIRST_GAME_MESSAGE = 135,
    MP_MSG_CUSTOM = 255,      // a u32 custom identifier follows
};

// The engine's messages between systems without a connection (version and average-ping probes,
// the host-token exchange): the only identifiers the engine's peer takes out of band.
inline constexpr uint8_t kOutOfBandMessages[] = {MP_MSG_REQUEST_AVERAGE_PING, MP_MSG_RETURN_AVERAGE_PING,
                                                 MP_MSG_INCOMPATIBLE_VERSION, MP_MSG_VERSION_PING,
                                                 MP_MSG_VERSION_PONG,         MP_MSG_REQUEST_HOST_TOKEN,
                                                 MP_MSG_RESPOND_HOST_TOKEN};

// Size of the time-stamped header: u8 25, u64 time; the identifier follows at this offset.
constexpr size_t kEngineTimestampSize = 9;

// The message name for logs: the peer's name below 103, "MP_MSG_..." for 103-134, else
// "Game Specific Message with ID <n>".
std::string GetMultiplayerMessageName(uint8_t identifier);

// The identifier of a message: byte 9 after a time stamp, else byte 0; 0xFF.. never read past
// the end (a short message yields its first byte and no time stamp). 'timestamped' reports a
// readable time-stamped header.
uint8_t GetMessageIdentifier(const uint8_t* data, size_t length, bool* timestamped);
// The u32 after an identifier of 255 (after the time stamp when present); -1 otherwise or when
// the message is too short.
int64_t GetCustomMessageIdentifier(const uint8_t* data, size_t length);

// Text field: u32 byte count, u32 character count, the bytes. Equal counts are 8-bit text;
// a byte count of twice the character count is UTF-16LE, read back as UTF-8. Any other pair,
// or counts past the end, fail with the stream unmoved.
void WriteEngineString(RakNet::BitStream& out, const char* text, size_t length);
void WriteEngineStringUtf16(RakNet::BitStream& out, const char16_t* text, size_t length);
bool ReadEngineStringField(RakNet::BitStream& in, std::string& text);
// Raw form of the field for relays: the bytes as they stand and the character count.
bool ReadEngineStringRaw(RakNet::BitStream& in, std::string& bytes, uint32_t& characters);

// The next u32, or -1 (all bits) when the stream holds no more.
uint32_t ReadNetworkU32(RakNet::BitStream& in);
// The next u8 when 'byte' is set, else the next u32; 0 when the stream holds no more.
uint32_t ReadByteOrU32(RakNet::BitStream& in, bool byte);

// "host" or "host:port"; the port is the text's when not 0, else the default. False for a null
// or empty text, a host that does not resolve or a port above 65535.
bool ParseSystemAddress(RakNet::SystemAddress& address, const char* text, uint16_t defaultPort);
std::string SystemAddressToText(const RakNet::SystemAddress& address, bool withPort);
std::string SystemAddressToText(const RakNet::SystemAddress& address, uint16_t& port);
std::string GuidToText(const RakNet::RakNetGUID& guid);

// MP_MSG_CLIENT_TO_CLIENT as a listening engine reads it (after the optional time stamp).
struct ClientToClientMessage {
    bool timestamped = false;
    uint64_t time = 0;
    uint32_t innerIdentifier = 0;
    std::string firstBlock;
    std::string target;       // "host" or "host:port"
    std::string secondBlock;
    uint32_t priority = 0;
    uint32_t orderingChannel = 0;
};
// False for any other identifier, a count past the end or a missing field.
bool ReadClientToClient(const uint8_t* data, size_t length, ClientToClientMessage& message);
