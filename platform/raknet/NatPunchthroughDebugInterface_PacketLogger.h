// NAT punchthrough's debug lines into a packet logger's output (its file, for a file logger),
// as lines of type "Nat". Bound to no logger, the lines go nowhere.
#pragma once

#include "platform/raknet/NatPunchthroughDebugInterface.h"

namespace RakNet {

class PacketLogger;

class NatPunchthroughDebugInterface_PacketLogger : public NatPunchthroughDebugInterface {
public:
    explicit NatPunchthroughDebugInterface_PacketLogger(PacketLogger* logger = nullptr) : pl(logger) {}
    void OnClientMessage(const char* message) override;

    PacketLogger* pl;   // not owned; must outlive its use here
};

} // namespace RakNet
