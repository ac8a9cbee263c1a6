// NAT punchthrough's debug lines into a packet logger.
#include "platform/raknet/NatPunchthroughDebugInterface_PacketLogger.h"

#include "platform/raknet/PacketLogger.h"

namespace RakNet {

void NatPunchthroughDebugInterface_PacketLogger::OnClientMessage(const char* message)
{
    if (pl) pl->WriteMiscellaneous("Nat", message);
}

} // namespace RakNet
