// The engine's packet log: one CSV line per reliability-layer message, named with the engine's
// message names and, for custom messages, the owner's names.
#pragma once

#include <string>

#include "engine/multiplayer/CMultiplayerEngine.h"
#include "platform/raknet/PacketFileLogger.h"

class MPEnginePacketLogger : public RakNet::PacketFileLogger {
public:
    explicit MPEnginePacketLogger(MultiplayerCustomNameCallback callback = nullptr) : m_callback(callback) {}
    ~MPEnginePacketLogger() override = default;

    void OnReliabilityLayerPacket(const RakNet::ReliabilityMessage& message, bool sent) override;
    // Engine identifiers by their names; others "MP_MSG_CUSTOM_MSG".
    const char* UserIDTOString(unsigned char id) override;
    // The callback's name, else the identifier in decimal.
    std::string GetCustomMessageName(uint32_t customIdentifier) const;

private:
    std::string m_name;
    MultiplayerCustomNameCallback m_callback;
};
