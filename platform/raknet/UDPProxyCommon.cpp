// The UDP proxy protocol's shared message fields and log formatting.
#include "platform/raknet/UDPProxyCommon.h"

#include <arpa/inet.h>

#include <cstdio>
#include <vector>

namespace RakNet {

// Writes and reads the protocol's messages that carry ports, checks proxy addresses and formats
// log lines. Each writer begins with the two identifier bytes, whereas its reader expects the
// caller to have skipped them, and both must keep the same field order because nothing in the
// stream names a field.
void WriteForwardingOpened(BitStream& stream, uint8_t subId, const UDPProxyForwardingOpened& fields)
{
    BeginUDPProxyMessage(stream, subId);
    stream.Write(fields.source);
    stream.Write(fields.target);
    stream.WriteString(fields.serverAddress);
    stream.Write(fields.sourceToTargetPort);
    stream.Write(fields.targetToSourcePort);
}

bool ReadForwardingOpened(BitStream& stream, UDPProxyForwardingOpened& fields)
{
    // Reading stops at the first field that fails, leaving the earlier ones already filled, so
    // callers must drop the whole struct on false.
    return stream.Read(fields.source) && stream.Read(fields.target) && stream.ReadString(fields.serverAddress) &&
           stream.Read(fields.sourceToTargetPort) && stream.Read(fields.targetToSourcePort);
}

void WriteForwardingReply(BitStream& stream, const UDPProxyForwardingReply& fields)
{
    BeginUDPProxyMessage(stream, ID_UDP_PROXY_FORWARDING_REPLY_FROM_SERVER_TO_COORDINATOR);
    stream.Write(fields.source);
    stream.Write(fields.target);
    stream.WriteBit(fields.success);
    // Ports follow only a success; ReadForwardingReply stops after the same bit, and its ports
    // keep their previous values, 0 in a fresh struct.
    if (fields.success) {
        stream.Write(fields.sourceToTargetPort);
        stream.Write(fields.targetToSourcePort);
    }
}

bool ReadForwardingReply(BitStream& stream, UDPProxyForwardingReply& fields)
{
    if (!stream.Read(fields.source) || !stream.Read(fields.target) || !stream.ReadBit(fields.success)) return false;
    if (!fields.success) return true;
    return stream.Read(fields.sourceToTargetPort) && stream.Read(fields.targetToSourcePort);
}

bool ParseDottedIPv4(const std::string& text, uint32_t& networkOrderAddress)
{
    in_addr parsed{};
    if (text.empty() || text.size() > 15 || text.find('\0') != std::string::npos) return false;
    if (::inet_pton(AF_INET, text.c_str(), &parsed) != 1) return false;
    networkOrderAddress = parsed.s_addr;
    return true;
}

std::string FormatProxyLine(const char* format, ...)
{
    char small[512];
    va_list args;
    va_start(args, format);
    // The first vsnprintf uses up args, so a second pass for a long line needs its own copy.
    va_list copy;
    va_copy(copy, args);
    const int needed = std::vsnprintf(small, sizeof small, format, args);
    va_end(args);
    std::string line;
    if (needed < 0) {
        va_end(copy);
        return line;
    }
    // The count leaves out the terminator: 511 characters still fit in small, while 512 need the
    // second pass with 513 bytes.
    if (static_cast<size_t>(needed) < sizeof small) {
        line.assign(small, static_cast<size_t>(needed));
    } else {
        std::vector<char> large(static_cast<size_t>(needed) + 1);
        std::vsnprintf(large.data(), large.size(), format, copy);
        line.assign(large.data(), static_cast<size_t>(needed));
    }
    va_end(copy);
    return line;
}

} // namespace RakNet
