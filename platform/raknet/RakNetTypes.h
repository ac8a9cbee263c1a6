// The peer's value types: IPv4 system addresses, 128-bit GUIDs, received packets and socket
// descriptors, with their text forms.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace RakNet {

using MessageID = unsigned char;
using BitSize_t = uint32_t;
using SystemIndex = uint16_t;
using Time = uint64_t;                 // milliseconds

// No connected system: the system index of a packet from an unconnected sender.
constexpr SystemIndex UNASSIGNED_SYSTEM_INDEX = 65535;

// Longest host name a text may carry (a resolver's limit).
constexpr size_t MAX_HOST_NAME_LENGTH = 253;

// An IPv4 address and port.
struct SystemAddress {
    uint32_t binaryAddress = 0xFFFFFFFFu;   // network byte order
    uint16_t port = 0xFFFF;                 // host byte order

    SystemAddress() = default;
    SystemAddress(uint32_t networkOrderAddress, uint16_t hostOrderPort)
        : binaryAddress(networkOrderAddress), port(hostOrderPort) {}
    // Parses like FromString; an unparsable text leaves the unassigned address.
    SystemAddress(const char* text, uint16_t port);

    // "a.b.c.d" or "a.b.c.d:port"; "UNASSIGNED_SYSTEM_ADDRESS" for the unassigned address.
    std::string ToString(bool writePort = true) const;
    // The same into 'out' (at least 22 bytes; cut to size otherwise).
    void ToString(bool writePort, char* out, size_t size) const;
    // "host" or "host<delimiter>port": a dotted IPv4 address or a host name; "localhost" is the
    // forced local address when one is set, else 127.0.0.1. A text without port keeps the port.
    // False, and nothing changed, for an empty, malformed or unresolvable text or a port above
    // 65535.
    bool FromString(const char* text, char portDelimiter = ':');
    // The host alone (no port part), and then the given port.
    bool SetBinaryAddress(const char* host);
    void SetPort(uint16_t hostOrderPort) { port = hostOrderPort; }
    uint16_t GetPort() const { return port; }

    bool IsAssigned() const;
    bool IsLoopback() const;

    bool operator==(const SystemAddress& other) const
    {
        return binaryAddress == other.binaryAddress && port == other.port;
    }
    bool operator!=(const SystemAddress& other) const { return !(*this == other); }
    bool operator<(const SystemAddress& other) const
    {
        return binaryAddress < other.binaryAddress ||
               (binaryAddress == other.binaryAddress && port < other.port);
    }
};

// All address bits set, port 65535.
inline const SystemAddress UNASSIGNED_SYSTEM_ADDRESS{0xFFFFFFFFu, 0xFFFF};

// A peer's identity for one run: 128 random bits, drawn at each start-up.
struct RakNetGUID {
    uint32_t g[4] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};

    RakNetGUID() = default;
    RakNetGUID(uint32_t a, uint32_t b, uint32_t c, uint32_t d) : g{a, b, c, d} {}

    // "%u.%u.%u.%u"
    std::string ToString() const;
    // The four decimal words separated by dots; false, unchanged, for anything else.
    bool FromString(const char* text);

    bool operator==(const RakNetGUID& other) const
    {
        return g[0] == other.g[0] && g[1] == other.g[1] && g[2] == other.g[2] && g[3] == other.g[3];
    }
    bool operator!=(const RakNetGUID& other) const { return !(*this == other); }
    bool operator<(const RakNetGUID& other) const;
};

inline const RakNetGUID UNASSIGNED_RAKNET_GUID{};

// A received message. The peer allocates and frees packets (AllocatePacket, DeallocatePacket).
struct Packet {
    SystemIndex systemIndex = UNASSIGNED_SYSTEM_INDEX;   // 65535: not from a connected system
    SystemAddress systemAddress;
    RakNetGUID guid;
    uint32_t length = 0;            // bytes
    BitSize_t bitSize = 0;          // bits
    unsigned char* data = nullptr;  // 'length' bytes, owned with the packet
    bool deleteData = true;         // the peer frees data with the packet
};

// One socket of a start-up, or an empty place at its index.
struct SocketDescriptor {
    enum Kind : uint32_t {
        BOUND_SOCKET = 0,   // a socket bound to (hostAddress, port)
        EMPTY_PLACE = 2,    // no socket opens at this index
    };

    uint16_t port = 0;          // 0: the system picks one
    char hostAddress[32] = {};  // dotted IPv4 text; empty: every local address
    uint32_t kind = BOUND_SOCKET;

    SocketDescriptor() = default;
    SocketDescriptor(uint16_t port, const char* hostAddress);
};

// "localhost" resolves to this dotted address while it is set (null or empty clears it). Each
// copy of the peer library has its own; the engine's forced local address feeds it.
void SetForcedLocalhostAddress(const char* dottedAddress);
std::string GetForcedLocalhostAddress();

} // namespace RakNet

template <> struct std::hash<RakNet::SystemAddress> {
    size_t operator()(const RakNet::SystemAddress& a) const noexcept
    {
        return std::hash<uint64_t>()((uint64_t(a.binaryAddress) << 16) | a.port);
    }
};
