// The UDP proxy's server plugin.
#include "platform/raknet/UDPProxyServer.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>

#include "platform/raknet/RakPeer.h"

namespace RakNet {

namespace {

bool Contains(const std::vector<SystemAddress>& list, const SystemAddress& address)
{
    return std::find(list.begin(), list.end(), address) != list.end();
}

void Remove(std::vector<SystemAddress>& list, const SystemAddress& address)
{
    list.erase(std::remove(list.begin(), list.end(), address), list.end());
}

} // namespace

void UDPProxyServer::SetLog(UDPProxyLog log)
{
    m_log = log;
    m_forwarder.SetLog(std::move(log));
}

void UDPProxyServer::Log(const std::string& line) const
{
    if (m_log) m_log(line);
}

bool UDPProxyServer::CommandLineAsksForForwardingLog()
{
    std::ifstream file("/proc/self/cmdline", std::ios::binary);
    std::string line((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::replace(line.begin(), line.end(), '\0', ' ');
    std::transform(line.begin(), line.end(), line.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return line.find("/logforwarding") != std::string::npos;
}

void UDPProxyServer::OnAttach()
{
    if (RakPeer* peer = GetPeer()) m_forwarder.SetClock(&peer->GetClock());
}

void UDPProxyServer::OnDetach()
{
    // The forwarder's threads read the peer's clock: they end before the peer may go.
    m_forwarder.ClearForwardings();
    m_forwarder.SetClock(nullptr);
    std::lock_guard lock(m_mutex);
    m_loggingIn.clear();
    m_loggedIn.clear();
}

void UDPProxyServer::OnStartup()
{
    if (RakPeer* peer = GetPeer()) m_forwarder.SetClock(&peer->GetClock());
    m_forwarder.SetVerbose(CommandLineAsksForForwardingLog());
}

void UDPProxyServer::OnShutdown()
{
    m_forwarder.ClearForwardings();
    std::lock_guard lock(m_mutex);
    m_loggingIn.clear();
    m_loggedIn.clear();
}

void UDPProxyServer::Update(Time) { m_forwarder.RemoveEndedForwardings(); }

bool UDPProxyServer::IsLoggedIn(const SystemAddress& coordinator) const
{
    std::lock_guard lock(m_mutex);
    return Contains(m_loggedIn, coordinator);
}

bool UDPProxyServer::IsLoggingIn(const SystemAddress& coordinator) const
{
    std::lock_guard lock(m_mutex);
    return Contains(m_loggingIn, coordinator);
}

bool UDPProxyServer::LoginToCoordinator(const std::string& password, const SystemAddress& coordinator)
{
    std::lock_guard lock(m_mutex);
    Log("LoginToCoordinator - A");
    if (Contains(m_loggingIn, coordinator)) return false;
    Log("LoginToCoordinator - B");
    if (Contains(m_loggedIn, coordinator)) return false;
    Log("LoginToCoordinator - C");
    BitStream out;
    BeginUDPProxyMessage(out, ID_UDP_PROXY_LOGIN_REQUEST_FROM_SERVER_TO_COORDINATOR);
    out.WriteString(password);
    RakPeer* peer = GetPeer();
    const bool sent =
        peer && peer->Send(&out, UDP_PROXY_PRIORITY, UDP_PROXY_RELIABILITY, UDP_PROXY_CHANNEL, coordinator, false);
    Log(FormatProxyLine("LoginToCoordinator - D result:%i", sent ? 1 : 0));
    m_loggingIn.push_back(coordinator);
    return true;
}

PluginReceiveResult UDPProxyServer::OnReceive(Packet* packet)
{
    if (!packet || packet->length < 2 || packet->data[0] != ID_UDP_PROXY_GENERAL) return PluginReceiveResult::Continue;
    const uint8_t subId = packet->data[1];
    const bool loginReply = subId >= ID_UDP_PROXY_LOGIN_SUCCESS_FROM_COORDINATOR_TO_SERVER &&
                            subId <= ID_UDP_PROXY_WRONG_PASSWORD_FROM_COORDINATOR_TO_SERVER;
    if (!loginReply && subId != ID_UDP_PROXY_FORWARDING_REQUEST_FROM_COORDINATOR_TO_SERVER)
        return PluginReceiveResult::Continue;
    if (!GetPeer() || packet->systemIndex == UNASSIGNED_SYSTEM_INDEX) return PluginReceiveResult::ConsumedAndFree;
    BitStream in(packet->data, packet->length, false);
    in.IgnoreBytes(2);
    if (subId == ID_UDP_PROXY_FORWARDING_REQUEST_FROM_COORDINATOR_TO_SERVER) {
        HandleForwardingRequest(packet, in);
        return PluginReceiveResult::ConsumedAndFree;
    }
    std::string password;
    {
        std::lock_guard lock(m_mutex);
        if (!Contains(m_loggingIn, packet->systemAddress)) return PluginReceiveResult::ConsumedAndFree;
        Remove(m_loggingIn, packet->systemAddress);
        // A reply cut short still ends the login; the password is only echoed back.
        in.ReadString(password);
        if (subId == ID_UDP_PROXY_LOGIN_SUCCESS_FROM_COORDINATOR_TO_SERVER && !Contains(m_loggedIn, packet->systemAddress))
            m_loggedIn.push_back(packet->systemAddress);
    }
    UDPProxyServerResultHandler* handler = m_handler.load();
    if (!handler) return PluginReceiveResult::ConsumedAndFree;
    switch (subId) {
    case ID_UDP_PROXY_LOGIN_SUCCESS_FROM_COORDINATOR_TO_SERVER: handler->OnLoginSuccess(password, this); break;
    case ID_UDP_PROXY_ALREADY_LOGGED_IN_FROM_COORDINATOR_TO_SERVER: handler->OnAlreadyLoggedIn(password, this); break;
    case ID_UDP_PROXY_NO_PASSWORD_SET_FROM_COORDINATOR_TO_SERVER: handler->OnNoPasswordSet(password, this); break;
    default: handler->OnWrongPassword(password, this); break;
    }
    return PluginReceiveResult::ConsumedAndFree;
}

void UDPProxyServer::HandleForwardingRequest(const Packet* packet, BitStream& in)
{
    Log("ProxyServer - ID_UDP_PROXY_FORWARDING_REQUEST_FROM_COORDINATOR_TO_SERVER Recieved");
    if (!IsLoggedIn(packet->systemAddress)) {
        Log("ProxyServer - ERROR - Forwarding request came from unknown coordinator");
        return;
    }
    UDPProxyForwardingReply reply;
    uint64_t timeout = 0;
    if (!in.Read(reply.source) || !in.Read(reply.target) || !in.Read(timeout)) {
        Log("ProxyServer - malformed forwarding request dropped");
        return;
    }
    reply.success = m_forwarder.StartForwarding(timeout, reply.sourceToTargetPort, reply.targetToSourcePort,
                                                reply.source, reply.target);
    BitStream out;
    WriteForwardingReply(out, reply);
    GetPeer()->Send(&out, UDP_PROXY_PRIORITY, UDP_PROXY_RELIABILITY, UDP_PROXY_CHANNEL, packet->systemAddress, false);
}

void UDPProxyServer::OnClosedConnection(const SystemAddress& address, const RakNetGUID&, ConnectionCloseReason)
{
    std::lock_guard lock(m_mutex);
    Remove(m_loggingIn, address);
    Remove(m_loggedIn, address);
}

} // namespace RakNet
