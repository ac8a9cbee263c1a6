// Text forms of addresses and GUIDs, host-name resolution and the forced "localhost".
#include "platform/raknet/RakNetTypes.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <strings.h>
#include <sys/socket.h>

#include <cstdio>
#include <cstring>
#include <mutex>

namespace RakNet {

namespace {

// Converts addresses and GUIDs to and from text. FromString and SetBinaryAddress both go through
// ResolveHost, which tries a dotted address, then "localhost", then the system's resolver, which
// may block the calling thread. Results are built in locals and stored after the last check, so a
// failed parse leaves the object as it was. The forced local address is shared by all threads and
// guarded by g_localhostMutex.
std::mutex g_localhostMutex;
std::string g_localhost;   // this copy's forced "localhost" address, empty when none

// Parses a decimal port of 1-5 digits up to 65535; false for anything else.
bool ParsePort(const char* text, uint16_t& port)
{
    // A delimiter with nothing after it ends here, as malformed text rather than as a missing
    // port.
    if (!*text) return false;
    unsigned value = 0;
    size_t digits = 0;
    for (const char* p = text; *p; ++p) {
        // The digit limit keeps value at 99999 or less, so it cannot overflow. Leading zeros count
        // as digits: "000080" is refused.
        if (*p < '0' || *p > '9' || ++digits > 5) return false;
        value = value * 10 + unsigned(*p - '0');
    }
    if (value > 65535) return false;
    port = static_cast<uint16_t>(value);
    return true;
}

bool ParseDotted(const char* text, uint32_t& address)
{
    in_addr parsed;
    if (inet_pton(AF_INET, text, &parsed) != 1) return false;
    address = parsed.s_addr;
    return true;
}

// A dotted IPv4 address, "localhost" or a host name resolved to its first IPv4 address.
bool ResolveHost(const char* host, uint32_t& address)
{
    const size_t length = std::strlen(host);
    if (length == 0 || length > MAX_HOST_NAME_LENGTH) return false;
    if (ParseDotted(host, address)) return true;
    if (strcasecmp(host, "localhost") == 0) {
        const std::string forced = GetForcedLocalhostAddress();
        if (!forced.empty() && ParseDotted(forced.c_str(), address)) return true;
        // Reached without a forced address, or with one that is not dotted IPv4 text, since
        // SetForcedLocalhostAddress stores its text unchecked.
        address = htonl(INADDR_LOOPBACK);
        return true;
    }
    // Numbers and dots that are not a full dotted address ("1.2.3") are no host name either.
    if (std::strspn(host, "0123456789.") == length) return false;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    // Naming one socket type keeps the resolver from listing each address once per type.
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host, nullptr, &hints, &found) != 0 || !found) return false;
    bool ok = false;
    for (addrinfo* a = found; a; a = a->ai_next) {
        if (a->ai_family == AF_INET && a->ai_addrlen >= sizeof(sockaddr_in)) {
            address = reinterpret_cast<const sockaddr_in*>(a->ai_addr)->sin_addr.s_addr;
            ok = true;
            break;
        }
    }
    freeaddrinfo(found);
    return ok;
}

} // namespace

void SetForcedLocalhostAddress(const char* dottedAddress)
{
    std::lock_guard<std::mutex> guard(g_localhostMutex);
    g_localhost = dottedAddress ? dottedAddress : "";
}

std::string GetForcedLocalhostAddress()
{
    std::lock_guard<std::mutex> guard(g_localhostMutex);
    return g_localhost;
}

SystemAddress::SystemAddress(const char* text, uint16_t hostOrderPort)
{
    // The temporary starts with the given port, which a port in the text replaces: "localhost:80"
    // with 90 gives port 80.
    SystemAddress parsed(0u, hostOrderPort);
    if (text && parsed.FromString(text)) *this = parsed;
}

std::string SystemAddress::ToString(bool writePort) const
{
    // The longest result is the 25-character name of the unassigned address; an address with port
    // needs at most 21.
    char text[32];
    ToString(writePort, text, sizeof text);
    return text;
}

void SystemAddress::ToString(bool writePort, char* out, size_t size) const
{
    if (!out || size == 0) return;
    if (*this == UNASSIGNED_SYSTEM_ADDRESS) {
        std::snprintf(out, size, "%s", "UNASSIGNED_SYSTEM_ADDRESS");
        return;
    }
    // The address is in network byte order, so its first byte in memory is the first number on any
    // host.
    const unsigned char* b = reinterpret_cast<const unsigned char*>(&binaryAddress);
    if (writePort) std::snprintf(out, size, "%u.%u.%u.%u:%u", b[0], b[1], b[2], b[3], unsigned(port));
    else std::snprintf(out, size, "%u.%u.%u.%u", b[0], b[1], b[2], b[3]);
}

bool SystemAddress::FromString(const char* text, char portDelimiter)
{
    if (!text || !*text) return false;
    const size_t length = std::strlen(text);
    // The extra 6 characters are the delimiter and five port digits. The longest accepted text,
    // 259 characters, fits the 261-byte buffer with its terminator.
    if (length > MAX_HOST_NAME_LENGTH + 6) return false;
    char host[MAX_HOST_NAME_LENGTH + 8];
    std::memcpy(host, text, length + 1);
    uint16_t parsedPort = port;
    if (char* delimiter = std::strchr(host, portDelimiter)) {
        *delimiter = 0;
        if (!ParsePort(delimiter + 1, parsedPort)) return false;
    }
    uint32_t address;
    if (!ResolveHost(host, address)) return false;
    binaryAddress = address;
    port = parsedPort;
    return true;
}

bool SystemAddress::SetBinaryAddress(const char* host)
{
    uint32_t address;
    if (!host || !ResolveHost(host, address)) return false;
    binaryAddress = address;
    return true;
}

bool SystemAddress::IsAssigned() const { return *this != UNASSIGNED_SYSTEM_ADDRESS; }

// Every address whose first number is 127 counts, not just 127.0.0.1.
bool SystemAddress::IsLoopback() const { return (ntohl(binaryAddress) >> 24) == 127; }

std::string RakNetGUID::ToString() const
{
    char text[48];
    std::snprintf(text, sizeof text, "%u.%u.%u.%u", g[0], g[1], g[2], g[3]);
    return text;
}

bool RakNetGUID::FromString(const char* text)
{
    if (!text) return false;
    uint32_t words[4];
    const char* p = text;
    for (int i = 0; i < 4; ++i) {
        if (*p < '0' || *p > '9') return false;
        uint64_t value = 0;
        while (*p >= '0' && *p <= '9') {
            value = value * 10 + uint64_t(*p - '0');
            // Tested after each digit, so the 64-bit value cannot wrap however long the text is;
            // 4294967296 is the first number refused.
            if (value > 0xFFFFFFFFu) return false;
            ++p;
        }
        words[i] = static_cast<uint32_t>(value);
        // Steps over the dot as it checks it. After the fourth word the text has to end, so
        // "1.2.3.4.5" fails below.
        if (i < 3 && *p++ != '.') return false;
    }
    if (*p) return false;
    std::memcpy(g, words, sizeof g);
    return true;
}

bool RakNetGUID::operator<(const RakNetGUID& other) const
{
    for (int i = 0; i < 4; ++i)
        if (g[i] != other.g[i]) return g[i] < other.g[i];
    return false;
}

SocketDescriptor::SocketDescriptor(uint16_t hostOrderPort, const char* host) : port(hostOrderPort)
{
    // A host text longer than 31 characters is cut, and the terminator is still written.
    if (host) std::snprintf(hostAddress, sizeof hostAddress, "%s", host);
}

} // namespace RakNet
