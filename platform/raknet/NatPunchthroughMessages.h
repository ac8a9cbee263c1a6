// The messages of NAT punchthrough between clients and their facilitator, and the punches the
// clients send each other, each with its writer and its checked reader side by side.
//
// Connected messages (after the identifier; integers big-endian, addresses as BitStream writes
// them, address lists as u8 count (at most MAX_INTERNAL_ADDRESSES) and the addresses):
//   ID_NAT_PUNCHTHROUGH_REQUEST        client -> facilitator: target GUID, the client's internal addresses
//   ID_NAT_GET_MOST_RECENT_PORT        facilitator -> target: u32 session
//   ID_NAT_RESPOND_BOUND_ADDRESSES     target -> facilitator: u32 session, the target's internal addresses
//   ID_NAT_CONNECT_AT_TIME             facilitator -> both, behind ID_TIMESTAMP and the u64 start
//                                      time: u32 session, the other's GUID, the other's external
//                                      address, the other's internal addresses, u8 1 for the requester
//   ID_NAT_TARGET_NOT_CONNECTED, ID_NAT_TARGET_UNRESPONSIVE, ID_NAT_CONNECTION_TO_TARGET_LOST,
//   ID_NAT_ALREADY_IN_PROGRESS         facilitator -> requester: the target's GUID
// Offline datagram (identifier, offline marker, then):
//   ID_NAT_PUNCH                       u32 session, the sender's GUID, u8 1 when the sender has
//                                      heard from the receiver at this address
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/raknet/BitStream.h"
#include "platform/raknet/RakNetTypes.h"

namespace RakNet {

constexpr size_t MAX_INTERNAL_ADDRESSES = 8;

struct NatPunchthroughRequest {
    RakNetGUID target;
    std::vector<SystemAddress> internalAddresses;
    void Write(BitStream& out) const;
    bool Read(BitStream& in);              // from behind the identifier
};

struct NatSessionQuery {
    uint32_t session = 0;
    void Write(BitStream& out) const;
    bool Read(BitStream& in);
};

struct NatBoundAddresses {
    uint32_t session = 0;
    std::vector<SystemAddress> internalAddresses;
    void Write(BitStream& out) const;
    bool Read(BitStream& in);
};

struct NatConnectAtTime {
    uint64_t startTime = 0;                // the receiver's clock once it arrives
    uint32_t session = 0;
    RakNetGUID other;
    SystemAddress otherExternal;
    std::vector<SystemAddress> otherInternal;
    bool requester = false;
    void Write(BitStream& out) const;      // ID_TIMESTAMP, time, identifier and fields
    bool Read(BitStream& in);              // from the start of the message
};

struct NatTargetAnswer {
    unsigned char id = 0;
    RakNetGUID target;
    void Write(BitStream& out) const;
    bool Read(BitStream& in);              // from the start of the message
};

struct NatPunch {
    static constexpr size_t SIZE = 1 + 16 + 4 + 16 + 1;
    uint32_t session = 0;
    RakNetGUID sender;
    bool heardYou = false;
    void Write(BitStream& out) const;      // the whole datagram
    bool Read(const unsigned char* data, size_t length);
};

// Whether a punch may go to the address: not 0.0.0.0, broadcast, multicast or port 0.
bool IsPunchableAddress(const SystemAddress& address);

} // namespace RakNet
