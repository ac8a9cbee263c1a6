// Fuzz target: received datagrams through the peer proxy's reader, with players, links and an
// active route registered so that every branch can be reached.
#include <cstddef>
#include <cstdint>

#include "client/multiplayer/PeerProxy.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    static PeerProxy* proxy = [] {
        auto* p = new PeerProxy();
        p->SetLogSink([](void*, const std::string&) {}, nullptr);
        p->SetDatagramLogging(true);
        p->RegisterPlayer(std::string("127.0.0.1"), 9, 1);
        p->RegisterPlayer(std::string("127.0.0.1"), 10, 5);
        p->RegisterConnectedPlayer(std::string("127.0.0.1"), 9, 2);
        p->RegisterConnectedPlayer(std::string("127.0.0.1"), 9, 3);
        p->RegisterLink(1, 2);
        return p;
    }();
    if (size < 1) return 0;
    // The first byte picks the sender among the registered addresses and others.
    PeerProxy::Address sender = PeerProxy::MakeAddress("127.0.0.1", static_cast<u_short>(8 + bytes[0] % 4));
    const char* data = reinterpret_cast<const char*>(bytes + 1);
    size_t length = size - 1;
    bool consumed = false;
    uint8_t kind = 0;
    proxy->InspectInbound(data, length, INVALID_SOCKET, sender, consumed, kind);
    if (!consumed && length > size) __builtin_trap();
    return 0;
}
