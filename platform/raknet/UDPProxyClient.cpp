// The UDP proxy's client plugin.
#include "platform/raknet/UDPProxyClient.h"

#include "platform/raknet/RakPeer.h"

namespace RakNet {

// Asks a coordinator for a forwarding and turns its answers into calls on the result handler.
// RequestForwarding sends the pair of addresses with the fixed time-out and returns at once; the
// outcome arrives later through OnReceive. There sub-ids 0 and 1 bring a proxy address with two
// ports, which is pinged before the handler hears of it, while 2 to 4 bring just the pair.
bool UDPProxyClient::RequestForwarding(const SystemAddress& coordinator, const SystemAddress& source,
                                       const SystemAddress& target)
{
    RakPeer* peer = GetPeer();
    if (!peer || !m_handler.load() || !peer->IsConnected(coordinator)) return false;
    BitStream out;
    BeginUDPProxyMessage(out, ID_UDP_PROXY_FORWARDING_REQUEST_FROM_CLIENT_TO_COORDINATOR);
    out.Write(source);
    out.Write(target);
    out.Write(static_cast<uint64_t>(UDP_PROXY_CLIENT_TIMEOUT_MS));
    return peer->Send(&out, UDP_PROXY_PRIORITY, UDP_PROXY_RELIABILITY, UDP_PROXY_CHANNEL, coordinator, false);
}

PluginReceiveResult UDPProxyClient::OnReceive(Packet* packet)
{
    // The length is tested first because data[1] is read here. Sub-ids from 5 up are messages to a
    // coordinator or a server, so they pass on to other plugins of the same peer.
    if (!packet || packet->length < 2 || packet->data[0] != ID_UDP_PROXY_GENERAL ||
        packet->data[1] >= ID_UDP_PROXY_FORWARDING_REQUEST_FROM_CLIENT_TO_COORDINATOR)
        return PluginReceiveResult::Continue;
    RakPeer* peer = GetPeer();
    // Only a connected coordinator speaks this protocol.
    if (!peer || packet->systemIndex == UNASSIGNED_SYSTEM_INDEX) return PluginReceiveResult::ConsumedAndFree;
    const uint8_t subId = packet->data[1];
    BitStream in(packet->data, packet->length, false);
    in.IgnoreBytes(2);
    const SystemAddress coordinator = packet->systemAddress;
    // Loaded once, so the null tests and the calls below use the same pointer even if
    // SetResultHandler runs meanwhile.
    UDPProxyClientResultHandler* handler = m_handler.load();
    if (subId == ID_UDP_PROXY_FORWARDING_SUCCEEDED || subId == ID_UDP_PROXY_FORWARDING_NOTIFICATION) {
        UDPProxyForwardingOpened fields;
        uint32_t server = 0;
        if (!ReadForwardingOpened(in, fields) || !ParseDottedIPv4(fields.serverAddress, server) ||
            fields.sourceToTargetPort == 0 || fields.targetToSourcePort == 0) {
            if (m_log) m_log("UDPProxyClient - malformed forwarding reply dropped");
            return PluginReceiveResult::ConsumedAndFree;
        }
        // The requester gets sub-id 0 and the target sub-id 1, so each picks the port it sends to:
        // with ports 5001 and 5002 the requester pings 5001 and the target 5002.
        const uint16_t port =
            subId == ID_UDP_PROXY_FORWARDING_SUCCEEDED ? fields.sourceToTargetPort : fields.targetToSourcePort;
        // Pings open our side of the proxy's port before the connection attempt.
        for (int i = 0; i < 3; ++i) peer->Ping(fields.serverAddress.c_str(), port, false, 0);
        if (handler) {
            if (subId == ID_UDP_PROXY_FORWARDING_SUCCEEDED)
                handler->OnForwardingSuccess(fields.serverAddress.c_str(), fields.sourceToTargetPort,
                                             fields.targetToSourcePort, coordinator, fields.source, fields.target, this);
            else
                handler->OnForwardingNotification(fields.serverAddress.c_str(), fields.sourceToTargetPort,
                                                  fields.targetToSourcePort, coordinator, fields.source, fields.target,
                                                  this);
        }
        return PluginReceiveResult::ConsumedAndFree;
    }
    SystemAddress source;
    SystemAddress target;
    if (!in.Read(source) || !in.Read(target)) {
        if (m_log) m_log("UDPProxyClient - malformed coordinator answer dropped");
        return PluginReceiveResult::ConsumedAndFree;
    }
    if (!handler) return PluginReceiveResult::ConsumedAndFree;
    // Sub-ids 0 and 1 have returned above and 5 and up never get here, so the last branch is
    // sub-id 4.
    if (subId == ID_UDP_PROXY_NO_SERVERS_ONLINE) handler->OnNoServersOnline(coordinator, source, target, this);
    else if (subId == ID_UDP_PROXY_ALL_SERVERS_BUSY) handler->OnAllServersBusy(coordinator, source, target, this);
    else handler->OnForwardingInProgress(coordinator, source, target, this);
    return PluginReceiveResult::ConsumedAndFree;
}

} // namespace RakNet
