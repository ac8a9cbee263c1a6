// A plugin that logs the reliability layer's messages, one comma-separated line each.
#include "platform/raknet/PacketLogger.h"

#include <cstdio>

#include "platform/raknet/MessageIdentifiers.h"
#include "platform/raknet/RakPeer.h"

namespace RakNet {

namespace {

// Turns each message of the reliability layer into one comma-separated line. OnReliabilityMessage
// hands the message to the virtual OnReliabilityLayerPacket, which picks type and name and lets
// FormatLine build the text. Write then counts the line and passes it to WriteLog under m_mutex;
// the header and WriteMiscellaneous take the same way out.
std::string CleanField(const char* text)
{
    std::string field = text ? text : "";
    for (char& c : field)
        if (c == ',' || c == '\n' || c == '\r') c = ' ';
    return field;
}

} // namespace

const char* PacketLogger::GetHeader()
{
    return "Dir,Type,Msg#,Dgram#,Name,Bits,Time,Local,Remote,SplitId,SplitIndex,SplitCount,OrderIndex";
}

void PacketLogger::LogHeader() { Write(GetHeader()); }

void PacketLogger::OnReliabilityMessage(const ReliabilityMessage& message, bool sent)
{
    OnReliabilityLayerPacket(message, sent);
}

void PacketLogger::OnReliabilityLayerPacket(const ReliabilityMessage& message, bool sent)
{
    const size_t bytes = message.bitLength / 8;
    const char* type = "Msg";
    // A message of fewer than 8 bits has no identifier to read, so 255 is used for its name.
    unsigned char id = bytes ? message.data[0] : 255;
    // A time stamp, then the message it stamps.
    if (bytes >= 10 && message.data[0] == ID_TIMESTAMP) {
        type = "Tms";
        // Byte 0 is the time-stamp identifier and bytes 1 to 8 hold the time, so the stamped
        // message starts at byte 9. That is why at least 10 bytes are required.
        id = message.data[9];
    }
    Write(FormatLine(sent ? "Snd" : "Rcv", type, message, IDTOString(id)));
}

const char* PacketLogger::IDTOString(unsigned char id)
{
    const char* name = GetMessageIdentifierName(id);
    return name ? name : UserIDTOString(id);
}

const char* PacketLogger::UserIDTOString(unsigned char id)
{
    m_userName = "ID_USER_" + std::to_string(id);
    return m_userName.c_str();
}

std::string PacketLogger::FormatLine(const char* direction, const char* type, const ReliabilityMessage& message,
                                     const char* name) const
{
    std::string line;
    line.reserve(160);
    line += CleanField(direction);
    line += ',';
    line += CleanField(type);
    line += ',' + std::to_string(message.packetNumber) + ',' + std::to_string(message.frameNumber) + ',';
    line += CleanField(name);
    line += ',' + std::to_string(message.bitLength) + ',' + std::to_string(message.time) + ',';
    line += message.localAddress.ToString(true) + ',' + message.remoteAddress.ToString(true) + ',';
    line += std::to_string(message.splitPacketId) + ',' + std::to_string(message.splitPacketIndex) + ',' +
            std::to_string(message.splitPacketCount) + ',' + std::to_string(message.orderingIndex);
    return line;
}

void PacketLogger::WriteMiscellaneous(const char* type, const char* text)
{
    const RakPeer* peer = GetPeer();
    const std::string time = peer ? std::to_string(peer->GetTime()) : std::string();
    // Twelve commas keep the header's 13 columns: the text lands in column 5 and the time in
    // column 7, which stays empty without a peer.
    Write("Lcl," + CleanField(type) + ",,," + CleanField(text) + ",," + time + ",,,,,,");
}

void PacketLogger::WriteLog(const char* line) { std::printf("%s\n", line); }

void PacketLogger::Write(const std::string& line)
{
    std::lock_guard<std::mutex> guard(m_mutex);
    // Counted before WriteLog runs, so a line that an override drops still counts. An override
    // must not call Write or GetLineCount, which would lock the non-recursive mutex a second time.
    ++m_lines;
    WriteLog(line.c_str());
}

unsigned long PacketLogger::GetLineCount() const
{
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_lines;
}

} // namespace RakNet
