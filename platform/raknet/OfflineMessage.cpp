// The offline marker: recognising and writing the start of an offline datagram.
#include "platform/raknet/OfflineMessage.h"

#include <cstring>

#include "platform/raknet/BitStream.h"
#include "platform/raknet/MessageIdentifiers.h"

namespace RakNet {

bool IsOfflineDatagram(const unsigned char* data, size_t length)
{
    return data && length >= OFFLINE_HEADER_SIZE &&
           std::memcmp(data + 1, OFFLINE_MESSAGE_MARKER, OFFLINE_MARKER_SIZE) == 0;
}

void WriteOfflineHeader(BitStream& stream, unsigned char identifier)
{
    stream.Write(static_cast<uint8_t>(identifier));
    stream.Write(OFFLINE_MESSAGE_MARKER, OFFLINE_MARKER_SIZE);
}

namespace {

// Which identifiers may arrive out of band, from anyone, without a connection. Everything below
// ID_USER_PACKET_ENUM is the peer's or a plugin's and comes only on a connection (or is made by
// the peer itself), so a stranger sending one out of band would pose as a system this peer
// chose to talk to: a punchthrough "succeeded" that connects us to it, a database reply that
// fills our tables.
struct OutOfBandRule {
    unsigned char first, last;
    const char* refusal;   // null: may arrive out of band
};
constexpr OutOfBandRule OUT_OF_BAND_TABLE[] = {
    {ID_CONNECTED_PING, ID_UNCONNECTED_PONG_INTERNAL, "it poses as the peer's own notice"},
    {ID_ADVERTISE_SYSTEM, ID_ADVERTISE_SYSTEM, "the peer never advertises itself"},
    {ID_CONNECTION_REQUEST_ACCEPTED, ID_INVALID_PASSWORD, "it poses as the peer's own notice"},
    {ID_CONNECTION_BANNED, ID_MODIFIED_PACKET, "it poses as the peer's own notice"},
    {ID_TIMESTAMP, ID_TIMESTAMP, "a time stamp hides the identifier behind it"},
    {ID_PONG, ID_PONG, "the peer makes it from an answer to its own ping"},
    {ID_DOWNLOAD_PROGRESS, ID_RESERVED_59, "it is sent on a connection only"},
    {ID_NAT_PUNCHTHROUGH_REQUEST, ID_NAT_PUNCHTHROUGH_SUCCEEDED, "NAT punchthrough speaks on its facilitator's connection"},
    {ID_DATABASE_QUERY_REQUEST, ID_DATABASE_NOT_ALLOWED, "the database speaks on its server's connection"},
    {ID_RESERVED_83, ID_RESERVED_101, "it is sent on a connection only"},
    {ID_UDP_PROXY_GENERAL, ID_UDP_PROXY_GENERAL, "the proxy speaks on its coordinator's connection"},
    {ID_USER_PACKET_ENUM, 255, nullptr},
};

} // namespace

const char* OutOfBandRefusal(unsigned char identifier)
{
    for (const OutOfBandRule& rule : OUT_OF_BAND_TABLE)
        if (identifier >= rule.first && identifier <= rule.last) return rule.refusal;
    return "it is sent on a connection only";
}

void WriteOpenConnectionRequest(BitStream& stream, unsigned char version)
{
    stream.Write(static_cast<uint8_t>(ID_OPEN_CONNECTION_REQUEST));
    stream.Write(static_cast<uint8_t>(version));
    stream.Write(OFFLINE_MESSAGE_MARKER, OFFLINE_MARKER_SIZE);
    const unsigned char padding[OPEN_CONNECTION_REQUEST_SIZE - 2 - OFFLINE_MARKER_SIZE] = {};
    stream.Write(padding, sizeof padding);
}

bool IsOpenConnectionRequest(const unsigned char* data, size_t length)
{
    if (!data || length != OPEN_CONNECTION_REQUEST_SIZE || data[0] != ID_OPEN_CONNECTION_REQUEST ||
        std::memcmp(data + 2, OFFLINE_MESSAGE_MARKER, OFFLINE_MARKER_SIZE) != 0)
        return false;
    for (size_t i = 2 + OFFLINE_MARKER_SIZE; i < length; ++i)
        if (data[i] != 0) return false;
    return true;
}

} // namespace RakNet
