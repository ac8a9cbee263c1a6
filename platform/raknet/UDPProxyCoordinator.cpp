// The UDP proxy's coordinator plugin.
#include "platform/raknet/UDPProxyCoordinator.h"

#include <algorithm>

#include "platform/raknet/RakPeer.h"

namespace RakNet {

namespace {
// Brokers forwardings between clients and the proxy servers that have logged in. OnReceive locks
// m_mutex and hands the message to a handler: a login adds a server, a request is stored and sent
// to one server, and a server's reply either informs both users or moves the request on to the
// next server. OnClosedConnection drops the requests of a lost user and moves those of a lost
// server. The private helpers take no lock themselves and count on their caller holding it. kNone
// marks a request that was not found.
constexpr size_t kNone = static_cast<size_t>(-1);
}

UDPProxyCoordinator::UDPProxyCoordinator() : m_random(std::random_device{}()) {}

void UDPProxyCoordinator::SetRemoteLoginPassword(const std::string& password)
{
    std::lock_guard lock(m_mutex);
    m_password = password;
}

void UDPProxyCoordinator::SetDefaultServerPrefix(const std::string& prefix)
{
    std::lock_guard lock(m_mutex);
    m_prefix = prefix;
}

// Restarts the generator that the constructor seeded from random_device, so the same seed and the
// same calls give the same random server choices.
void UDPProxyCoordinator::SetRandomSeed(uint32_t seed)
{
    std::lock_guard lock(m_mutex);
    m_random.seed(seed);
}

// Returns a copy in login order, so the caller can walk it without the lock.
std::vector<SystemAddress> UDPProxyCoordinator::GetServers() const
{
    std::lock_guard lock(m_mutex);
    return m_servers;
}

size_t UDPProxyCoordinator::GetRequestCount() const
{
    std::lock_guard lock(m_mutex);
    return m_requests.size();
}

void UDPProxyCoordinator::Log(const std::string& line) const
{
    if (m_log) m_log(line);
}

// The result is a position in the list passed in, which may be a request's untried servers and not
// m_servers. Callers replace a position beyond the end with 0.
size_t UDPProxyCoordinator::GetBestServer(const ForwardingRequest&, const std::vector<SystemAddress>& servers)
{
    return GetBestServerDefault(servers);
}

// Takes the first server whose address text contains m_prefix at any position, otherwise a random
// one. The 0 for an empty list is no valid position; the callers here ask only with servers left.
size_t UDPProxyCoordinator::GetBestServerDefault(const std::vector<SystemAddress>& servers)
{
    if (servers.empty()) return 0;
    if (!m_prefix.empty()) {
        for (size_t i = 0; i < servers.size(); ++i) {
            const std::string text = servers[i].ToString(false);
            if (text.find(m_prefix) != std::string::npos) {
                Log(FormatProxyLine("GETBESTSERVER - WARNING - Using default server @ %s", text.c_str()));
                return i;
            }
        }
    }
    Log("GETBESTSERVER - WARNING - Using random server");
    // The remainder keeps the position in range: a draw of 7 with 3 servers gives 1.
    return static_cast<size_t>(m_random() % servers.size());
}

void UDPProxyCoordinator::Send(BitStream& out, const SystemAddress& to)
{
    if (RakPeer* peer = GetPeer())
        peer->Send(&out, UDP_PROXY_PRIORITY, UDP_PROXY_RELIABILITY, UDP_PROXY_CHANNEL, to, false);
}

// Builds the answers that carry no ports, sub-ids 2 to 4, in the layout UDPProxyClient::OnReceive
// reads for them.
void UDPProxyCoordinator::SendPair(uint8_t subId, const SystemAddress& to, const SystemAddress& source,
                                   const SystemAddress& target)
{
    BitStream out;
    BeginUDPProxyMessage(out, subId);
    out.Write(source);
    out.Write(target);
    Send(out, to);
}

// Binary search over m_requests, which must stay sorted by (source, target). The direction counts:
// an entry for (A, B) is not found as (B, A).
size_t UDPProxyCoordinator::FindRequest(const SystemAddress& source, const SystemAddress& target) const
{
    const auto key = std::make_pair(source, target);
    const auto it = std::lower_bound(m_requests.begin(), m_requests.end(), key,
                                     [](const ForwardingRequest& r, const std::pair<SystemAddress, SystemAddress>& k) {
                                         return std::make_pair(r.source, r.target) < k;
                                     });
    // lower_bound gives the first entry not below the key, which may be a different pair, so
    // equality is tested as well.
    if (it != m_requests.end() && it->source == source && it->target == target)
        return static_cast<size_t>(it - m_requests.begin());
    return kNone;
}

// Inserts at the position that keeps the order FindRequest searches by, so both must use the same
// comparison. Duplicates are not tested here; HandleRequest does that first. Later entries shift,
// so positions and references taken earlier no longer hold.
void UDPProxyCoordinator::InsertRequest(ForwardingRequest request)
{
    const auto key = std::make_pair(request.source, request.target);
    const auto it = std::lower_bound(m_requests.begin(), m_requests.end(), key,
                                     [](const ForwardingRequest& r, const std::pair<SystemAddress, SystemAddress>& k) {
                                         return std::make_pair(r.source, r.target) < k;
                                     });
    m_requests.insert(it, std::move(request));
}

// currentServer must be set before the call, as it is the address the message goes to.
void UDPProxyCoordinator::SendToServer(const ForwardingRequest& request)
{
    BitStream out;
    BeginUDPProxyMessage(out, ID_UDP_PROXY_FORWARDING_REQUEST_FROM_COORDINATOR_TO_SERVER);
    out.Write(request.source);
    out.Write(request.target);
    out.Write(request.timeoutMs);
    Send(out, request.currentServer);
}

PluginReceiveResult UDPProxyCoordinator::OnReceive(Packet* packet)
{
    if (!packet || packet->length < 2 || packet->data[0] != ID_UDP_PROXY_GENERAL) return PluginReceiveResult::Continue;
    const uint8_t subId = packet->data[1];
    // Only sub-ids 5, 7 and 8 are meant for a coordinator; the others pass on, so a client plugin
    // on the same peer still gets its answers.
    if (subId != ID_UDP_PROXY_FORWARDING_REQUEST_FROM_CLIENT_TO_COORDINATOR &&
        subId != ID_UDP_PROXY_FORWARDING_REPLY_FROM_SERVER_TO_COORDINATOR &&
        subId != ID_UDP_PROXY_LOGIN_REQUEST_FROM_SERVER_TO_COORDINATOR)
        return PluginReceiveResult::Continue;
    if (!GetPeer() || packet->systemIndex == UNASSIGNED_SYSTEM_INDEX) return PluginReceiveResult::ConsumedAndFree;
    BitStream in(packet->data, packet->length, false);
    in.IgnoreBytes(2);
    // Held for the whole handler, so a position found in m_requests stays right until the handler
    // is done with it.
    std::lock_guard lock(m_mutex);
    if (subId == ID_UDP_PROXY_LOGIN_REQUEST_FROM_SERVER_TO_COORDINATOR) HandleLogin(packet, in);
    else if (subId == ID_UDP_PROXY_FORWARDING_REQUEST_FROM_CLIENT_TO_COORDINATOR) HandleRequest(packet, in);
    else HandleServerReply(packet, in);
    return PluginReceiveResult::ConsumedAndFree;
}

void UDPProxyCoordinator::HandleLogin(const Packet* packet, BitStream& in)
{
    Log("ProxyServer Login to Coordinator recieved");
    std::string password;
    if (!in.ReadString(password)) {
        Log("ProxyCoordinator - malformed login dropped");
        return;
    }
    const SystemAddress server = packet->systemAddress;
    uint8_t reply = ID_UDP_PROXY_LOGIN_SUCCESS_FROM_COORDINATOR_TO_SERVER;
    // The order of the tests decides the answer: with no password set no login succeeds, and a
    // server learns that it is already logged in only after giving the right password.
    if (m_password.empty()) reply = ID_UDP_PROXY_NO_PASSWORD_SET_FROM_COORDINATOR_TO_SERVER;
    else if (password != m_password) reply = ID_UDP_PROXY_WRONG_PASSWORD_FROM_COORDINATOR_TO_SERVER;
    else if (std::find(m_servers.begin(), m_servers.end(), server) != m_servers.end())
        reply = ID_UDP_PROXY_ALREADY_LOGGED_IN_FROM_COORDINATOR_TO_SERVER;
    BitStream out;
    BeginUDPProxyMessage(out, reply);
    out.WriteString(password);
    if (reply == ID_UDP_PROXY_LOGIN_SUCCESS_FROM_COORDINATOR_TO_SERVER) {
        m_servers.push_back(server);
        Send(out, server);
        const std::string host = server.ToString(false);
        Log(FormatProxyLine("Remote ProxyServer has successfully logged on to our Proxy Coordinator (%s:%i) (Lat/Long %f, "
                            "%f)",
                            host.c_str(), server.port, 0.0, 0.0));
        Log(FormatProxyLine("*********WARNING******** Unable to retrieve IP Location of ProxyServer at %s", host.c_str()));
        return;
    }
    Send(out, server);
}

void UDPProxyCoordinator::HandleRequest(const Packet* packet, BitStream& in)
{
    ForwardingRequest request;
    if (!in.Read(request.source) || !in.Read(request.target) || !in.Read(request.timeoutMs)) {
        Log("ProxyCoordinator - malformed forwarding request dropped");
        return;
    }
    // The requester comes from the connection the packet arrived on, not from the message, and the
    // source is compared with it below.
    request.requester = packet->systemAddress;
    if (request.source == UNASSIGNED_SYSTEM_ADDRESS) request.source = request.requester;
    // A client opens forwardings for itself only, and to a system connected here.
    if (request.source != request.requester) {
        Log("ProxyCoordinator - Forwarding request rejected, the source is not the requester.");
        SendPair(ID_UDP_PROXY_ALL_SERVERS_BUSY, request.requester, request.source, request.target);
        return;
    }
    RakPeer* peer = GetPeer();
    // The target has to be connected because it is sent the notification once a server has opened
    // the ports.
    if (request.target == request.requester || !peer->IsConnected(request.target)) {
        Log("ProxyCoordinator - Forwarding request rejected, the target is not connected.");
        SendPair(ID_UDP_PROXY_ALL_SERVERS_BUSY, request.requester, request.source, request.target);
        return;
    }
    // Both directions are looked up because one forwarding serves both users: while (A, B) is
    // stored, B asking for A is told that it is in progress.
    if (FindRequest(request.source, request.target) != kNone || FindRequest(request.target, request.source) != kNone) {
        SendPair(ID_UDP_PROXY_IN_PROGRESS, request.requester, request.source, request.target);
        Log("ProxyCoordinator - Forwarding request rejected, already exists.");
        return;
    }
    if (m_servers.empty()) {
        SendPair(ID_UDP_PROXY_NO_SERVERS_ONLINE, request.requester, request.source, request.target);
        Log("ProxyCoordinator - Forwarding request rejected, no proxyservers logged on.");
        return;
    }
    // With one server untriedServers stays empty, so a failed reply ends the request at once with
    // the all-servers-busy answer.
    if (m_servers.size() == 1) {
        Log("GETBESTSERVER - Only one server present");
        request.currentServer = m_servers[0];
    } else {
        // The request keeps its own copy of the list, less the server chosen: of three servers one
        // is asked and two remain. Servers that log in later are not added to it.
        request.untriedServers = m_servers;
        size_t index = GetBestServer(request, request.untriedServers);
        if (index >= request.untriedServers.size()) index = 0;
        request.currentServer = request.untriedServers[index];
        request.untriedServers.erase(request.untriedServers.begin() + static_cast<std::ptrdiff_t>(index));
    }
    // Sent before the insert, because the move leaves request without dependable contents.
    SendToServer(request);
    InsertRequest(std::move(request));
}

void UDPProxyCoordinator::HandleServerReply(const Packet* packet, BitStream& in)
{
    UDPProxyForwardingReply reply;
    if (!ReadForwardingReply(in, reply)) {
        Log("ProxyCoordinator - malformed forwarding result dropped");
        return;
    }
    const size_t index = FindRequest(reply.source, reply.target);
    // Only the server the request went to answers for it.
    if (index == kNone || m_requests[index].currentServer != packet->systemAddress) return;
    // A success with a port of 0 counts as a failure and goes on to the next server, as the client
    // would drop such an answer.
    if (reply.success && reply.sourceToTargetPort != 0 && reply.targetToSourcePort != 0) {
        Log("OnForwardingReplyFromServerToCoordinator, success");
        const ForwardingRequest& request = m_requests[index];
        UDPProxyForwardingOpened opened;
        opened.source = request.source;
        opened.target = request.target;
        // The server's address is the one this coordinator sees, written without its port; users
        // need the two forwarding ports instead.
        opened.serverAddress = packet->systemAddress.ToString(false);
        opened.sourceToTargetPort = reply.sourceToTargetPort;
        opened.targetToSourcePort = reply.targetToSourcePort;
        BitStream toRequester;
        WriteForwardingOpened(toRequester, ID_UDP_PROXY_FORWARDING_SUCCEEDED, opened);
        Send(toRequester, request.requester);
        BitStream toTarget;
        WriteForwardingOpened(toTarget, ID_UDP_PROXY_FORWARDING_NOTIFICATION, opened);
        Send(toTarget, request.target);
        // The entry stays stored after a success. A repeated request is thus answered as in
        // progress, and the forwarding can be asked of another server if this one disconnects.
        return;
    }
    Log("OnForwardingReplyFromServerToCoordinator, failed");
    TryNextServer(index);
}

// Returns true when no server was left and the entry was erased, so the position now belongs to
// the next entry, and false when another server was asked. Each call takes one server off
// untriedServers, so a request that keeps failing comes to an end.
bool UDPProxyCoordinator::TryNextServer(size_t index)
{
    Log("UDPProxyCoordinator - TryNextServer");
    ForwardingRequest& request = m_requests[index];
    if (request.untriedServers.empty()) {
        // Sent before the erase, since request refers to the element that is about to go.
        SendPair(ID_UDP_PROXY_ALL_SERVERS_BUSY, request.requester, request.source, request.target);
        Log("UDPProxyCoordinator - TryNextServer - NO MORE SERVERS");
        m_requests.erase(m_requests.begin() + static_cast<std::ptrdiff_t>(index));
        return true;
    }
    size_t choice = GetBestServer(request, request.untriedServers);
    if (choice >= request.untriedServers.size()) choice = 0;
    request.currentServer = request.untriedServers[choice];
    request.untriedServers.erase(request.untriedServers.begin() + static_cast<std::ptrdiff_t>(choice));
    SendToServer(request);
    return false;
}

// The address may be a user, a server or both. Requests of a lost user go first, so that none of
// them is sent to another server afterwards.
void UDPProxyCoordinator::OnClosedConnection(const SystemAddress& address, const RakNetGUID&, ConnectionCloseReason)
{
    std::lock_guard lock(m_mutex);
    for (size_t i = 0; i < m_requests.size();) {
        const ForwardingRequest& request = m_requests[i];
        const char* line = nullptr;
        if (request.requester == address) line = "ProxyCoordinator - Removing Proxy Entry. %i entries remain.";
        else if (request.target == address) line = "ProxyCoordinator - Removing Proxy Entry (Reverse). %i entries remain.";
        else if (request.source == address) line = "ProxyCoordinator - Removing Proxy Entry (Backup). %i entries remain.";
        if (!line) {
            ++i;
            continue;
        }
        // The next entry moves into position i, so i is not advanced. The count logged is the one
        // after the removal.
        m_requests.erase(m_requests.begin() + static_cast<std::ptrdiff_t>(i));
        Log(FormatProxyLine(line, static_cast<int>(m_requests.size())));
    }
    const auto server = std::find(m_servers.begin(), m_servers.end(), address);
    if (server == m_servers.end()) return;
    m_servers.erase(server);
    // The lost server must leave the untried lists before TryNextServer runs below, or a request
    // could be sent to it again.
    for (ForwardingRequest& request : m_requests)
        request.untriedServers.erase(std::remove(request.untriedServers.begin(), request.untriedServers.end(), address),
                                     request.untriedServers.end());
    for (size_t i = 0; i < m_requests.size();) {
        // When TryNextServer erases the entry, i already points to the following one; otherwise
        // the entry has a new server and the loop moves on.
        if (m_requests[i].currentServer == address && TryNextServer(i)) continue;
        ++i;
    }
}

// Drops servers and requests without telling anyone; the password and the prefix are kept, but
// servers have to log in again.
void UDPProxyCoordinator::OnShutdown()
{
    std::lock_guard lock(m_mutex);
    m_servers.clear();
    m_requests.clear();
}

} // namespace RakNet
