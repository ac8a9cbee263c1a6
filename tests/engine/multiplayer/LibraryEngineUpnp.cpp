// The library engine tests' UPnP hook: the engine's UPnP object looks for the test gateway.
#include "engine/multiplayer/CMultiplayerEngine.h"
#include "engine/foundation/UPNPNAT.h"

bool PointUpnpAt(CMultiplayerEngine& engine, uint16_t ssdpPort)
{
    UPNPNAT* upnp = engine.GetUPnP();
    if (!upnp) return false;
    upnp->set_discovery_target("127.0.0.1", ssdpPort);
    upnp->set_io_timeout(1000);
    return true;
}
