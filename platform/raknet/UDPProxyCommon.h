// What the UDP proxy client, coordinator and server share: the sub-identifiers of message 102,
// the protocol's message fields, its send mode, and formatted log lines.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/raknet/BitStream.h"
#include "platform/raknet/MessageIdentifiers.h"
#include "platform/raknet/PacketPriority.h"
#include "platform/raknet/RakNetTypes.h"

namespace RakNet {

// Second byte of a message 102.
enum UDPProxyMessage : uint8_t {
    ID_UDP_PROXY_FORWARDING_SUCCEEDED = 0,
    ID_UDP_PROXY_FORWARDING_NOTIFICATION = 1,
    ID_UDP_PROXY_NO_SERVERS_ONLINE = 2,
    ID_UDP_PROXY_ALL_SERVERS_BUSY = 3,
    ID_UDP_PROXY_IN_PROGRESS = 4,
    ID_UDP_PROXY_FORWARDING_REQUEST_FROM_CLIENT_TO_COORDINATOR = 5,
    ID_UDP_PROXY_FORWARDING_REQUEST_FROM_COORDINATOR_TO_SERVER = 6,
    ID_UDP_PROXY_FORWARDING_REPLY_FROM_SERVER_TO_COORDINATOR = 7,
    ID_UDP_PROXY_LOGIN_REQUEST_FROM_SERVER_TO_COORDINATOR = 8,
    ID_UDP_PROXY_LOGIN_SUCCESS_FROM_COORDINATOR_TO_SERVER = 9,
    ID_UDP_PROXY_ALREADY_LOGGED_IN_FROM_COORDINATOR_TO_SERVER = 10,
    ID_UDP_PROXY_NO_PASSWORD_SET_FROM_COORDINATOR_TO_SERVER = 11,
    ID_UDP_PROXY_WRONG_PASSWORD_FROM_COORDINATOR_TO_SERVER = 12,
};

// Every message of the protocol goes to one system this way.
constexpr PacketPriority UDP_PROXY_PRIORITY = MEDIUM_PRIORITY;
constexpr PacketReliability UDP_PROXY_RELIABILITY = RELIABLE_ORDERED;
constexpr char UDP_PROXY_CHANNEL = 0;
static_assert(int(UDP_PROXY_PRIORITY) == 2 && int(UDP_PROXY_RELIABILITY) == 3);

// The no-data time-out a client asks for.
constexpr uint64_t UDP_PROXY_CLIENT_TIMEOUT_MS = 35000;

// Starts a message: 102 and the sub-identifier.
inline void BeginUDPProxyMessage(BitStream& stream, uint8_t subId)
{
    stream.Write(static_cast<uint8_t>(ID_UDP_PROXY_GENERAL));
    stream.Write(subId);
}

// The fields of sub-ids 0 and 1.
struct UDPProxyForwardingOpened {
    SystemAddress source;
    SystemAddress target;
    std::string serverAddress;   // dotted IPv4, no port
    uint16_t sourceToTargetPort = 0;
    uint16_t targetToSourcePort = 0;
};
void WriteForwardingOpened(BitStream& stream, uint8_t subId, const UDPProxyForwardingOpened& fields);
// Reads after the two identifier bytes; false for a message cut short.
bool ReadForwardingOpened(BitStream& stream, UDPProxyForwardingOpened& fields);

// The fields of sub-id 7.
struct UDPProxyForwardingReply {
    SystemAddress source;
    SystemAddress target;
    bool success = false;
    uint16_t sourceToTargetPort = 0;
    uint16_t targetToSourcePort = 0;
};
void WriteForwardingReply(BitStream& stream, const UDPProxyForwardingReply& fields);
bool ReadForwardingReply(BitStream& stream, UDPProxyForwardingReply& fields);

// A dotted IPv4 text (no host names, no port) to its network-order address.
bool ParseDottedIPv4(const std::string& text, uint32_t& networkOrderAddress);

// printf-style text for the protocol's log lines.
std::string FormatProxyLine(const char* format, ...) __attribute__((format(printf, 1, 2)));

// A plugin's line sink: null writes nothing.
using UDPProxyLog = std::function<void(const std::string&)>;

} // namespace RakNet
