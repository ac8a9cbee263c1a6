// Absent until the client library's connectivity is built: no facilitator answers, no engine
// runs and none can be started; the client's own null paths handle it.
#include "client/multiplayer/CCheckForAvailableConnectionsHelper.h"
#include "client/multiplayer/ConnectionManager.h"

#include "engine/foundation/DebugLog.h"

uint32_t GetAvailableConnections(const std::u16string&, uint32_t)
{
    return 0;
}

int FindServerWithAvailableConnections(const std::vector<std::u16string>&, const std::vector<uint32_t>&, uint32_t,
                                       std::u16string& host, uint32_t&)
{
    host.clear();
    return 0;
}

void SetConnectionManagerFacilitator(const std::string&, uint32_t) {}

bool IsConnectionManagerEngineRunning()
{
    return false;
}

bool ConnectConnectionManagerToFacilitator()
{
    return false;
}

int InitializeMultiplayerClient(int)
{
    return 0;
}
