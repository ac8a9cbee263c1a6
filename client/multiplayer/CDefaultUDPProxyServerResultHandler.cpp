// The library's proxy-server login lines.
#include "client/multiplayer/CDefaultUDPProxyServerResultHandler.h"

#include "engine/foundation/DebugLog.h"

// Writes one debug line for each login result a proxy server gets from a coordinator; the handler
// keeps no state and starts no retry, so a refused login has no further effect here.
void CDefaultUDPProxyServerResultHandler::OnLoginSuccess(const std::string&, RakNet::UDPProxyServer*)
{
    TimeStampedDebugMessage(u"ProxyServer - Server login success.\nClients can requesting forwarding from the coordinator. "
                            u"(CONNECTION ACTIVITY)");
}

void CDefaultUDPProxyServerResultHandler::OnAlreadyLoggedIn(const std::string&, RakNet::UDPProxyServer*)
{
    TimeStampedDebugMessage(u"ProxyServer - Notification: Already logged in. (CONNECTION ACTIVITY)");
}

void CDefaultUDPProxyServerResultHandler::OnNoPasswordSet(const std::string&, RakNet::UDPProxyServer*)
{
    TimeStampedDebugMessage(
        u"ProxyServer - Failure: No password was set on the coordinator, so all logins rejected. (CONNECTION ACTIVITY)");
}

// The password parameter stays unnamed and out of the line, so a rejected password does not reach
// the log.
void CDefaultUDPProxyServerResultHandler::OnWrongPassword(const std::string&, RakNet::UDPProxyServer*)
{
    TimeStampedDebugMessage(u"ProxyServer - Failure: Bad login password. (CONNECTION ACTIVITY)");
}
