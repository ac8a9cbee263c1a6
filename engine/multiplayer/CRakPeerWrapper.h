// The engine's peer: the reliable-UDP peer that keeps a copy of its socket handles after each
// start-up.
#pragma once

#include <vector>

#include "platform/raknet/RakPeer.h"

class CRakPeerWrapper : public RakNet::RakPeer {
public:
    CRakPeerWrapper() = default;
    ~CRakPeerWrapper() override = default;

    RakNet::StartupResult Startup(unsigned maxConnections, int threadSleepMs, const RakNet::SocketDescriptor* descriptors,
                                  unsigned descriptorCount) override;
    // The handles of the last successful start-up, -1 for empty places.
    const std::vector<int>& GetSocketCopy() const { return m_sockets; }

private:
    std::vector<int> m_sockets;
};

// 'file' and 'line' only name the caller (for logs); null when the peer cannot be made.
CRakPeerWrapper* CreateRakPeerWrapper(const char* file, int line);
