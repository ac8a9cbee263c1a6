// The engine's packet log lines.
#include "engine/multiplayer/MPEnginePacketLogger.h"

#include <cstdio>

// Logs a time-stamped custom message under its custom name and hands every other message to the
// base logger.
void MPEnginePacketLogger::OnReliabilityLayerPacket(const RakNet::ReliabilityMessage& message, bool sent)
{
    const size_t bytes = message.bitLength / 8;
    const int64_t custom = GetCustomMessageIdentifier(message.data, bytes);
    // A time-stamped custom message needs 9 + 1 + 4 = 14 bytes; a shorter one yields -1 here and
    // takes the base class's path.
    if (!message.data || bytes <= kEngineTimestampSize || message.data[0] != 25 || custom < 0) {
        PacketFileLogger::OnReliabilityLayerPacket(message, sent);
        return;
    }
    const std::string name = GetCustomMessageName(static_cast<uint32_t>(custom));
    Write(FormatLine(sent ? "Snd" : "Rcv", "Tms", message, name.c_str()));
}

const char* MPEnginePacketLogger::UserIDTOString(unsigned char id)
{
    // The text is kept in a member because the caller gets a bare pointer into it; the next call
    // overwrites it, so a caller must copy what it wants to keep.
    m_name = CMultiplayerEngine::GetMessageName(id);
    if (m_name.empty() || m_name[0] != 'M') m_name = "MP_MSG_CUSTOM_MSG";
    return m_name.c_str();
}

std::string MPEnginePacketLogger::GetCustomMessageName(uint32_t customIdentifier) const
{
    if (m_callback) {
        std::string name;
        m_callback(customIdentifier, name);
        return name;
    }
    char text[16];
    std::snprintf(text, sizeof text, "%lu", static_cast<unsigned long>(customIdentifier));
    return text;
}
