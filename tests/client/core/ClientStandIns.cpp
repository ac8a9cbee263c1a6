// Stand-ins until their operations are built: the login the exchange's re-login calls (one Login
// request with the client's login, the reply's Token kept), and the connectivity the facilitator
// choice asks (answers set by the test, questions recorded).
#include "client/core/ClientErrors.h"
#include "client/core/QPL_CLIENT.h"
#include "client/core/RequestDocument.h"
#include "client/core/ServiceReplies.h"
#include "client/multiplayer/CCheckForAvailableConnectionsHelper.h"
#include "client/multiplayer/ConnectionManager.h"
#include "ConnectivityStandIn.h"
#include "engine/foundation/StringUtils.h"

int QPL_CLIENT::Login()
{
    using SF = SessionField;
    RequestDocument doc(u"Login");
    doc.Text(u"TidewellReactorVersion", kTidewellReactorVersion);
    AddSessionFields(doc, {SF::Demo, SF::ID, SF::TitleID, SF::Token, SF::LoginID, SF::Password, SF::Client}, GetToken());
    doc.Long(u"SecurityMode", 0);
    doc.Text(u"Version", AppData().Version);
    doc.Text(u"InstalledVersion", AppData().InstalledVersion);
    doc.Bool(u"AutoCreateDefaultPlayer", false);
    doc.Long(u"DirectConnectListenerPort", 0);
    std::u16string request, reply;
    if (!doc.Serialize(request))
        return -1;
    const int result = sendRequest(request, reply, doc.ResponseName(), kOperationSession, u"");
    if (result != 0)
        return result;
    const TokenReply read = ReadTokenReply(reply);
    const int mapped = read.header.hasCode ? MapServerResponseCode(read.header.code) : 15;
    if (mapped == 0 && !read.token.empty())
        SetToken(read.token);
    return mapped;
}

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
