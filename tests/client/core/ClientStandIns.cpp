// Stand-in until its operations are built: the connectivity the facilitator choice asks (answers
// set by the test, questions recorded).
#include "client/core/QPL_CLIENT.h"
#include "client/multiplayer/CCheckForAvailableConnectionsHelper.h"
#include "client/multiplayer/ConnectionManager.h"
#include "ConnectivityStandIn.h"
#include "engine/foundation/StringUtils.h"

namespace clienttest {

FakeConnectivity& Connectivity()
{
    static FakeConnectivity fake;
    return fake;
}

} // namespace clienttest

using clienttest::Connectivity;

uint32_t GetAvailableConnections(const std::u16string& host, uint32_t port)
{
    Connectivity().asked.push_back(ToUtf8(host.c_str()) + ":" + std::to_string(port));
    return Connectivity().count;
}

int FindServerWithAvailableConnections(const std::vector<std::u16string>& hosts, const std::vector<uint32_t>& ports,
                                       uint32_t required, std::u16string& host, uint32_t& port)
{
    for (size_t i = 0; i < hosts.size() && i < ports.size(); ++i)
        if (GetAvailableConnections(hosts[i], ports[i]) >= required) {
            host = hosts[i];
            port = ports[i];
            return 1;
        }
    return 0;
}

void SetConnectionManagerFacilitator(const std::string& address, uint32_t port)
{
    Connectivity().facilitator = address + ":" + std::to_string(port);
}

bool IsConnectionManagerEngineRunning() { return Connectivity().engineRunning; }

bool ConnectConnectionManagerToFacilitator()
{
    ++Connectivity().engineConnects;
    return Connectivity().engineConnectResult;
}

int InitializeMultiplayerClient(int)
{
    ++Connectivity().clientThreadStarts;
    return Connectivity().clientThreadResult ? 1 : 0;
}

void ReportNoNATFacilitator() { ++Connectivity().noFacilitatorReports; }
