// The engine's peer and its socket copy.
#include "engine/multiplayer/CRakPeerWrapper.h"

#include <new>

// Starts the base peer and refreshes the socket copy, emptied first so that any result but
// RAKNET_STARTED leaves no handles from an earlier run.
RakNet::StartupResult CRakPeerWrapper::Startup(unsigned maxConnections, int threadSleepMs,
                                               const RakNet::SocketDescriptor* descriptors, unsigned descriptorCount)
{
    m_sockets.clear();
    const RakNet::StartupResult result = RakPeer::Startup(maxConnections, threadSleepMs, descriptors, descriptorCount);
    if (result == RakNet::RAKNET_STARTED) GetSockets(m_sockets);
    return result;
}

// Both arguments are ignored; the caller owns the new peer.
CRakPeerWrapper* CreateRakPeerWrapper(const char* /*file*/, int /*line*/) { return new (std::nothrow) CRakPeerWrapper(); }
