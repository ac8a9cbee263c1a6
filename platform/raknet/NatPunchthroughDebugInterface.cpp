// NAT punchthrough's debug lines to standard output.
#include "platform/raknet/NatPunchthroughDebugInterface.h"

#include <cstdio>

namespace RakNet {

void NatPunchthroughDebugInterface_Printf::OnClientMessage(const char* message) { std::printf("%s\n", message); }

} // namespace RakNet
