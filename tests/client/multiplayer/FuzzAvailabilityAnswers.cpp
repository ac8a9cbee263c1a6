// Fuzz target: random packets through the availability check's reader, for a one-server check
// and a list check (the first byte chooses).
#include <cstddef>
#include <cstdint>

#include "client/multiplayer/CCheckForAvailableConnectionsHelper.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    // Made once: each owns an engine.
    static CCheckForAvailableConnectionsHelper* one = new CCheckForAvailableConnectionsHelper(u"127.0.0.1", 0);
    static CCheckForAvailableConnectionsHelper* list =
        new CCheckForAvailableConnectionsHelper({u"127.0.0.1", u"127.0.0.2"}, {6000, 6001}, 10);
    if (size < 1) return 0;
    CCheckForAvailableConnectionsHelper* check = (bytes[0] & 1) ? list : one;
    check->HandlePacket(bytes + 1, size - 1, RakNet::SystemAddress("127.0.0.1", 6000));
    return 0;
}
