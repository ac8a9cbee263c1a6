// Session upkeep (Disconnect, ConnectionKeepAlive, LogError, the server list and the NAT
// facilitator) and the session's token refresh, log-off and state.
#include "client/core/QPL_CLIENT.h"

#include "client/core/ClientConnectivity.h"
#include "client/core/ClientErrors.h"
#include "client/core/RequestDocument.h"
#include "client/core/ServiceEndpoints.h"
#include "client/core/ServiceReplies.h"
#include "engine/foundation/CThread.h"
#include "engine/foundation/DebugLog.h"
#include "engine/foundation/StringUtils.h"

namespace {

constexpr int kMissingSettings = 7;
constexpr int kMissingLogin = 24;
// Builders that read ResponseCode themselves refuse a reply without one (a proxy's page).
constexpr int kNoResponseCode = 15;

using SF = QPL_CLIENT::SessionField;

// The mapped ResponseCode of a reply that reached the builder; 15 without one.
int MapHeader(const ReplyHeader& header)
{
    return header.hasCode ? MapServerResponseCode(header.code) : kNoResponseCode;
}

} // namespace

// A farewell whose outcome is not reported: a request that cannot be built or sent is dropped, and
// the local token is left in place.
void QPL_CLIENT::Disconnect()
{
    const std::u16string token = GetToken();
    // The keep-alive thread is stopped before the request goes out, so it cannot follow the
    // Disconnect with another keep-alive.
    StopAndDelete(TakeThreadSlot(kKeepAliveSlot));

    RequestDocument doc(u"Disconnect");
    doc.Text(u"TidewellReactorVersion", kTidewellReactorVersion);
    AddSessionFields(doc, {SF::Demo, SF::InstalledVersion, SF::TitleID, SF::Token, SF::Version, SF::InstalledVersion, SF::ID},
                     token);
    std::u16string request, reply;
    if (!doc.Serialize(request))
        return;
    if (sendRequest(request, reply, doc.ResponseName(), kOperationKeepAlive, u"") == 0)
        ReadReplyHeader(reply);
}

// Tells the service the client is still there and takes over the connection ID and interval it
// sends back. Returns 0, the mapped code, 15 without a code, the exchange's error, or -1 when
// nothing could be sent.
int QPL_CLIENT::ConnectionKeepAlive()
{
    const std::u16string token = GetToken();
    RequestDocument doc(u"ConnectionKeepAlive");
    doc.Text(u"TidewellReactorVersion", kTidewellReactorVersion);
    AddSessionFields(doc, {SF::Demo, SF::TitleID, SF::Token, SF::Version, SF::InstalledVersion, SF::PlayerID, SF::ID}, token);
    std::u16string request, reply;
    // Stays -1 if the request cannot be serialized. There is no early return, because the interval
    // below has to be settled on failure too.
    int result = -1;
    if (doc.Serialize(request))
        result = sendRequest(request, reply, doc.ResponseName(), kOperationKeepAlive, u"");
    if (result == 0) {
        const KeepAliveReply read = ReadKeepAliveReply(reply);
        result = MapHeader(read.header);
        if (result == 0) {
            // The stored value is rewritten only when it changes: a registry write costs more
            // than the whole exchange.
            if (!read.id.empty() && read.id != GetConnectionGUID()) {
                SetConnectionGUID(read.id);
                WriteRegistryGUID(read.id);
            }
            // A reply without a frequency keeps the interval in use. The lock ends with this
            // block, which matters because m_stateLock is not recursive and is taken again below.
            if (read.hasFrequency) {
                std::lock_guard<std::mutex> hold(m_stateLock);
                m_keepAliveInterval = read.frequencyMs;
            }
        }
    }
    std::lock_guard<std::mutex> hold(m_stateLock);
    // Covers both an interval not set so far and a frequency of 0 stored just above, so the
    // interval is nonzero when this call sets it free again.
    if (m_keepAliveInterval == 0)
        m_keepAliveInterval = kDefaultKeepAliveMs;
    return result;
}

// Sends an error report, with fileID and dumpURL pointing to its dump. Returns 0 when the service
// accepted it.
int QPL_CLIENT::LogError(uint32_t fileID, const std::u16string& dumpURL, const ExceptionDataRecord& record)
{
    const std::u16string token = GetToken();
    RequestDocument doc(u"LogError");
    doc.Text(u"TidewellReactorVersion", kTidewellReactorVersion);
    AddSessionFields(doc, {SF::Demo, SF::InstalledVersion, SF::ID, SF::Token, SF::TitleID, SF::PlayerID}, token);
    doc.Long(u"FileID", static_cast<int32_t>(fileID));
    doc.Text(u"ErrorDumpURL", dumpURL);
    pug::xml_node data = doc.Group(u"ExceptionData");
    // What the record leaves open is filled in from the client: a build number of 0 here, and
    // likewise an empty email or version below.
    doc.Long(u"BuildNumber", static_cast<int32_t>(record.BuildNumber ? record.BuildNumber : m_appData.BuildNumber), data);
    doc.Text(u"ExceptionMessage", record.ExceptionMessage, data);
    doc.Text(u"ExceptionType", record.ExceptionType, data);
    doc.Text(u"Misc", record.Misc, data);
    doc.Text(u"ModuleName", record.ModuleName, data);
    doc.Text(u"OS", record.OS, data);
    doc.Text(u"SubExceptionMessage", record.SubExceptionMessage, data);
    doc.Text(u"SubExceptionType", record.SubExceptionType, data);
    doc.Text(u"UserEmail", record.UserEmail.empty() ? GetAccountEmail() : record.UserEmail, data);
    doc.Text(u"UserMessage", record.UserMessage, data);
    doc.Text(u"Version", record.Version.empty() ? m_appData.Version : record.Version, data);

    std::u16string request, reply;
    if (!doc.Serialize(request))
        return -1;
    DumpXml(doc.RequestName(), request);
    const int result = sendRequest(request, reply, doc.ResponseName(), 24, u"");
    if (result != 0)
        return result;
    DumpXml(doc.ResponseName(), reply);
    return MapHeader(ReadReplyHeader(reply));
}

// Appends the service's servers to the caller's vectors without clearing them. An address and its
// port share an index, so both vectors should have the same length on entry. On failure neither is
// changed.
int QPL_CLIENT::GetServerList(std::vector<std::u16string>& addresses, std::vector<uint32_t>& ports, uint32_t defaultPort)
{
    const std::u16string token = GetToken();
    RequestDocument doc(u"GetServerList");
    doc.Text(u"TidewellReactorVersion", kTidewellReactorVersion);
    AddSessionFields(doc, {SF::Demo, SF::InstalledVersion, SF::ID, SF::Token, SF::TitleID}, token);
    std::u16string request, reply;
    if (!doc.Serialize(request))
        return -1;
    DumpXml(doc.RequestName(), request);
    const int result = sendRequest(request, reply, doc.ResponseName(), 24, u"");
    if (result != 0)
        return result;
    DumpXml(doc.ResponseName(), reply);
    const ServerListReply read = ReadServerListReply(reply, defaultPort);
    const int mapped = MapHeader(read.header);
    if (mapped != 0)
        return mapped;
    addresses.insert(addresses.end(), read.addresses.begin(), read.addresses.end());
    ports.insert(ports.end(), read.ports.begin(), read.ports.end());
    return 0;
}

// Returns 1 when the server has at least the needed connections free, so 10 free for 10 needed is
// enough. An empty address gives 0 without asking, and a port of 0 means the default one.
int QPL_CLIENT::CheckFacilitatorCapacity(const std::u16string& address, uint32_t port, uint32_t needed)
{
    if (address.empty())
        return 0;
    return GetClientConnectivity().GetAvailableConnections(address, port ? port : kDefaultFacilitatorPort) >= needed ? 1 : 0;
}

// Picks a facilitator with enough free connections. Returns 1 with its address, or 0 with an empty
// address after raising the unavailable event, so callers need not raise it themselves.
int QPL_CLIENT::SelectNATFacilitator(std::u16string& address, uint32_t* port, uint32_t needed)
{
    address.clear();
    const uint32_t chosenPort = m_appData.NATServerPort ? m_appData.NATServerPort : kDefaultFacilitatorPort;
    // The port is written before any server is tried, so it holds a usable number even when the
    // result is 0.
    if (port)
        *port = chosenPort;
    int result = 0;
    // With TestServer set only the configured NATServer is considered and the service is not asked
    // for its list.
    if (m_appData.TestServer) {
        if (!m_appData.NATServer.empty() && CheckFacilitatorCapacity(m_appData.NATServer, chosenPort, needed)) {
            address = m_appData.NATServer;
            result = 1;
        }
    } else {
        std::vector<std::u16string> addresses;
        std::vector<uint32_t> ports;
        // The result is not needed: a failed request and an empty list both leave addresses empty,
        // and the host from the service settings is tried instead.
        GetServerList(addresses, ports, chosenPort);
        if (addresses.empty()) {
            address = GetServiceSettings().natFacilitatorHost;
            result = CheckFacilitatorCapacity(address, chosenPort, needed);
        } else {
            std::u16string chosen;
            uint32_t chosenServerPort = chosenPort;
            // The choice is made in local variables, so the caller's address and port change
            // together and only when a server was found.
            if (GetClientConnectivity().FindServerWithAvailableConnections(addresses, ports, needed, chosen, chosenServerPort) && !chosen.empty()) {
                address = chosen;
                if (port)
                    *port = chosenServerPort;
                result = 1;
            }
        }
    }
    if (result == 0) {
        // The settings' host may have been put here and then failed the capacity check, so it is
        // removed again.
        address.clear();
        GetClientConnectivity().RaiseFacilitatorUnavailable();
    }
    return result;
}

// Remembers the facilitator and passes it to the connectivity object. An empty address clears the
// stored one, but the connectivity object is not told of it.
void QPL_CLIENT::SetNATFacilitator(const std::u16string& address, uint32_t port)
{
    std::string narrow = ToUtf8(address.c_str());
    const uint32_t stored = port ? port : kDefaultFacilitatorPort;
    {
        std::lock_guard<std::mutex> hold(m_stateLock);
        m_natAddress = narrow;
        m_natPort = stored;
    }
    // Done after m_stateLock is released, so no call into the connectivity object runs under it.
    if (!narrow.empty())
        GetClientConnectivity().SetFacilitator(narrow, stored);
}

std::string QPL_CLIENT::GetNATFacilitatorAddress() const
{
    // The address is returned as a copy made under the lock, so the caller can use it while
    // another thread sets a new one.
    std::lock_guard<std::mutex> hold(m_stateLock);
    return m_natAddress;
}

uint32_t QPL_CLIENT::GetNATFacilitatorPort() const
{
    std::lock_guard<std::mutex> hold(m_stateLock);
    return m_natPort;
}

// Needs an address stored by SetNATFacilitator and returns 0 without one. A running engine is
// tried first; if it is not running or cannot connect, the multiplayer client is initialized with
// the flag.
int QPL_CLIENT::ConnectToNATFacilitator(int flag)
{
    if (GetNATFacilitatorAddress().empty())
        return 0;
    if (GetClientConnectivity().IsEngineRunning() && GetClientConnectivity().ConnectToFacilitator())
        return 1;
    return GetClientConnectivity().InitializeMultiplayerClient(flag) ? 1 : 0;
}

// --- Token refresh and log-off ------------------------------------------------------------

int QPL_CLIENT::RefreshLogonToken()
{
    // Settings and login are checked before anything is sent, so an unconfigured client gets 7 and
    // one without a login 24 with no exchange at all.
    if (m_appData.ApplicationID.empty() || m_appData.ServiceURL.empty() || m_appData.ClientName.empty() ||
        m_appData.Version.empty())
        return kMissingSettings;
    // A TitleID of 0 or 0xFFFFFFFF counts as not set, and the call then goes on only with an
    // AlternateTitleID.
    if ((m_appData.TitleID == 0 || m_appData.TitleID == 0xFFFFFFFFu) && m_appData.AlternateTitleID == 0)
        return kMissingSettings;
    const QPLLoginCredentials login = GetLogin();
    if (login.LoginID.empty() || login.Password.empty())
        return kMissingLogin;

    const std::u16string token = GetToken();
    RequestDocument doc(u"RefreshLogonToken");
    doc.Text(u"TidewellReactorVersion", kTidewellReactorVersion);
    AddSessionFields(doc, {SF::Demo, SF::ID, SF::TitleID, SF::Token, SF::LoginID, SF::Password, SF::Client, SF::Version,
                           SF::InstalledVersion, SF::PlayerID},
                     token);
    std::u16string request, reply;
    if (!doc.Serialize(request))
        return -1;
    DumpXml(doc.RequestName(), request);
    int result = sendRequest(request, reply, doc.ResponseName(), kOperationSession, u"");
    // A failed refresh restarts the interval too, so that a service that is down is not asked
    // again at once.
    ResetTimeSinceLastExchange();
    if (result != 0)
        return result;
    DumpXml(doc.ResponseName(), reply);
    const TokenReply read = ReadTokenReply(reply);
    result = MapHeader(read.header);
    // The token is replaced only by an accepted reply that carries one; in the other cases the
    // session keeps its current token.
    if (result == 0 && !read.token.empty())
        SetToken(read.token);
    return result;
}

// Without a token there is no session to end, and that counts as success.
int QPL_CLIENT::LogoffPlayer()
{
    const std::u16string token = GetToken();
    if (token.empty())
        return 0;
    RequestDocument doc(u"LogoffPlayer");
    doc.Text(u"TidewellReactorVersion", kTidewellReactorVersion);
    AddSessionFields(doc, {SF::Demo, SF::ID, SF::TitleID, SF::Token, SF::LoginID, SF::Password, SF::Client, SF::Version,
                           SF::InstalledVersion, SF::PlayerID},
                     token);
    std::u16string request, reply;
    if (!doc.Serialize(request))
        return -1;
    DumpXml(doc.RequestName(), request);
    const int result = sendRequest(request, reply, doc.RequestName(), kOperationSession, u"");
    // Only a delivered log-off clears the session and stops the token refresh thread. After an
    // error both stay, so the call can be repeated.
    if (result == 0) {
        ResetSession();
        StopAndDelete(TakeThreadSlot(kTokenRefreshSlot));
    }
    return result;
}

// Being logged in takes both a complete login and a token: after ResetSession or before the first
// token, stored credentials alone are not enough.
int QPL_CLIENT::IsLoggedIn() const
{
    {
        // The lock covers only the two login fields and is released before GetToken is called, so
        // the two steps do not hold it together with other locks.
        std::lock_guard<std::mutex> hold(m_loginLock);
        if (m_login.LoginID.empty() || m_login.Password.empty())
            return 0;
    }
    return GetToken().empty() ? 0 : 1;
}

void QPL_CLIENT::ResetSession()
{
    ClearSession();
}
