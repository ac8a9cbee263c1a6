// Fuzz target: random packets through the facilitator's reader, from a connected-looking and an
// unknown sender (the first byte chooses), with a started engine so that answers and relays run.
#include <cstddef>
#include <cstdint>

#include "NatFacilitator.h"
#include "engine/foundation/DebugLog.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    static NatFacilitator* facilitator = [] {
        auto* made = new NatFacilitator(u"1.10.33", 8);
        made->Start(0);
        return made;
    }();
    if (size < 1) return 0;
    const RakNet::SystemAddress sender("127.0.0.1", static_cast<uint16_t>(40000 + (bytes[0] & 3)));
    facilitator->HandlePacket(bytes + 1, size - 1, sender);
    return 0;
}
