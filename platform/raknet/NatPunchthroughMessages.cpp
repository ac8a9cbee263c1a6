// NAT punchthrough's messages: writers and checked readers.
#include "platform/raknet/NatPunchthroughMessages.h"

#include <arpa/inet.h>

#include <algorithm>

#include "platform/raknet/MessageIdentifiers.h"
#include "platform/raknet/OfflineMessage.h"

namespace RakNet {

namespace {

// Turns the punchthrough messages into bytes and back, field by field in the same order, so a
// change to a writer needs the same change in its reader. Address lists share one pair of helpers
// that hold them to MAX_INTERNAL_ADDRESSES: of ten addresses, the first eight go out behind a
// count of 8. Readers return false on short or malformed input and may by then have overwritten
// some fields, so the caller must drop the message. The request, query and bound-address readers
// start behind the identifier, the others at the first byte.
void WriteAddresses(BitStream& out, const std::vector<SystemAddress>& addresses)
{
    const size_t count = std::min(addresses.size(), MAX_INTERNAL_ADDRESSES);
    out.Write(static_cast<uint8_t>(count));
    for (size_t i = 0; i < count; ++i) out.Write(addresses[i]);
}

bool ReadAddresses(BitStream& in, std::vector<SystemAddress>& addresses)
{
    uint8_t count;
    // The count is checked before it sizes the vector, so a count byte of 200 is refused without
    // making room for 200 addresses.
    if (!in.Read(count) || count > MAX_INTERNAL_ADDRESSES) return false;
    addresses.assign(count, SystemAddress());
    for (SystemAddress& a : addresses)
        if (!in.Read(a)) return false;
    return true;
}

} // namespace

bool IsPunchableAddress(const SystemAddress& address)
{
    const uint32_t host = ntohl(address.binaryAddress);
    return address.port != 0 && host != 0 && host != 0xFFFFFFFFu && (host >> 28) != 0xE;
}

void NatPunchthroughRequest::Write(BitStream& out) const
{
    out.Write(static_cast<uint8_t>(ID_NAT_PUNCHTHROUGH_REQUEST));
    out.Write(target);
    WriteAddresses(out, internalAddresses);
}

bool NatPunchthroughRequest::Read(BitStream& in) { return in.Read(target) && ReadAddresses(in, internalAddresses); }

void NatSessionQuery::Write(BitStream& out) const
{
    out.Write(static_cast<uint8_t>(ID_NAT_GET_MOST_RECENT_PORT));
    out.Write(session);
}

bool NatSessionQuery::Read(BitStream& in) { return in.Read(session); }

void NatBoundAddresses::Write(BitStream& out) const
{
    out.Write(static_cast<uint8_t>(ID_NAT_RESPOND_BOUND_ADDRESSES));
    out.Write(session);
    WriteAddresses(out, internalAddresses);
}

bool NatBoundAddresses::Read(BitStream& in) { return in.Read(session) && ReadAddresses(in, internalAddresses); }

void NatConnectAtTime::Write(BitStream& out) const
{
    out.Write(static_cast<uint8_t>(ID_TIMESTAMP));
    out.Write(startTime);
    out.Write(static_cast<uint8_t>(ID_NAT_CONNECT_AT_TIME));
    out.Write(session);
    out.Write(other);
    out.Write(otherExternal);
    WriteAddresses(out, otherInternal);
    out.Write(static_cast<uint8_t>(requester ? 1 : 0));
}

bool NatConnectAtTime::Read(BitStream& in)
{
    uint8_t stamp, id, flag;
    if (!in.Read(stamp) || stamp != ID_TIMESTAMP || !in.Read(startTime) || !in.Read(id) ||
        id != ID_NAT_CONNECT_AT_TIME || !in.Read(session) || !in.Read(other) || !in.Read(otherExternal) ||
        !ReadAddresses(in, otherInternal) || !in.Read(flag) || flag > 1)
        return false;
    requester = flag == 1;
    return true;
}

void NatTargetAnswer::Write(BitStream& out) const
{
    out.Write(static_cast<uint8_t>(id));
    out.Write(target);
}

// The identifier is stored as found, whatever its value; telling the answers apart is the caller's
// part.
bool NatTargetAnswer::Read(BitStream& in) { return in.Read(id) && in.Read(target); }

void NatPunch::Write(BitStream& out) const
{
    WriteOfflineHeader(out, ID_NAT_PUNCH);
    out.Write(session);
    out.Write(sender);
    out.Write(static_cast<uint8_t>(heardYou ? 1 : 0));
}

bool NatPunch::Read(const unsigned char* data, size_t length)
{
    // Length is tested first, so data[0] is read only when it exists; the exact match, 38 bytes,
    // also refuses trailing data.
    if (length != SIZE || data[0] != ID_NAT_PUNCH || !IsOfflineDatagram(data, length)) return false;
    BitStream in(data, length, false);
    uint8_t flag;
    in.IgnoreBytes(OFFLINE_HEADER_SIZE);
    if (!in.Read(session) || !in.Read(sender) || !in.Read(flag) || flag > 1) return false;
    heardYou = flag == 1;
    return true;
}

} // namespace RakNet
