// The library's answer to the UDP proxy client's results.
#include "client/multiplayer/CDefaultUDPProxyClientResultHandler.h"

#include "client/multiplayer/ProxyRegistry.h"
#include "client/multiplayer/CMultiplayerEngineLibrary.h"
#include "engine/foundation/DebugLog.h"
#include "platform/raknet/RakPeer.h"
#include "platform/raknet/UDPProxyCommon.h"

using RakNet::SystemAddress;

// Turns the UDP proxy client's results into connections, log lines and failure reports. An opened
// forwarding arrives at OnForwardingSuccess on the side named as source and at
// OnForwardingNotification on the side named as target; both go through ConnectThroughProxy, which
// records whom the proxy port stands for and connects the peer to it, and then call OnSuccess. The
// two refusals end in OnFailure, which hands the target to the failure callback. A forwarding
// already in progress is only logged.
void CDefaultUDPProxyClientResultHandler::ConnectThroughProxy(const char* proxyAddress, uint16_t port,
                                                              const SystemAddress& standsFor)
{
    uint32_t binary = 0;
    // Only a dotted IPv4 text is taken, since the record needs the binary address; a null pointer
    // or a host name ends here with nothing recorded and no connection attempt.
    if (!proxyAddress || !RakNet::ParseDottedIPv4(proxyAddress, binary)) return;
    // Recorded before Connect, so the pair of player and proxy port is already known when the
    // outcome of the attempt comes in.
    RecordProxiedAddress(standsFor, SystemAddress(binary, port));
    // Up to 7 connection requests, 500 ms apart, which is about 3.5 seconds of trying.
    if (m_peer) m_peer->Connect(proxyAddress, port, nullptr, 0, 0, 7, 500);
}

// The source's side uses sourceToTargetPort and records it as standing for the target. With ports
// 61000 and 61001 in parameter order, this side connects to the proxy at 61000, while the other
// side, in OnForwardingNotification, connects to 61001.
void CDefaultUDPProxyClientResultHandler::OnForwardingSuccess(const char* proxyAddress, uint16_t sourceToTargetPort,
                                                              uint16_t targetToSourcePort, SystemAddress coordinator,
                                                              SystemAddress source, SystemAddress target,
                                                              RakNet::UDPProxyClient* plugin)
{
    const std::u16string targetText = SystemAddressToTextW(target, true);
    TimeStampedDebugMessage(u"Datagram proxy successfully opened via proxy %S:%i to target %s. Traffic comes back through "
                            u"%S:%i to us at %s. (CONNECTION ACTIVITY)",
                            proxyAddress, int(sourceToTargetPort), targetText.c_str(), proxyAddress,
                            int(targetToSourcePort), SystemAddressToTextW(source, true).c_str());
    TimeStampedDebugMessage(u"ProxyClient - Attempting to open proxied connection to %s via %S:%i. (CONNECTION ACTIVITY)",
                            targetText.c_str(), proxyAddress, int(sourceToTargetPort));
    ConnectThroughProxy(proxyAddress, sourceToTargetPort, target);
    OnSuccess(proxyAddress, sourceToTargetPort, targetToSourcePort, coordinator, source, target, plugin);
}

// The mirror image of OnForwardingSuccess: this side is the target, so it connects to
// targetToSourcePort and the proxy port stands for the source. Both sides must use different
// ports, because each port carries one direction.
void CDefaultUDPProxyClientResultHandler::OnForwardingNotification(const char* proxyAddress, uint16_t sourceToTargetPort,
                                                                   uint16_t targetToSourcePort, SystemAddress coordinator,
                                                                   SystemAddress source, SystemAddress target,
                                                                   RakNet::UDPProxyClient* plugin)
{
    const std::u16string sourceText = SystemAddressToTextW(source, true);
    TimeStampedDebugMessage(u"NOTIFICATION: Datagram proxy successfully opened via proxy %S:%i to target %s. Traffic comes "
                            u"back through %S:%i to us at %s. (CONNECTION ACTIVITY)",
                            proxyAddress, int(targetToSourcePort), sourceText.c_str(), proxyAddress,
                            int(sourceToTargetPort), SystemAddressToTextW(target, true).c_str());
    TimeStampedDebugMessage(
        u"ProxyClient - Attempting to open (corresponding) proxied connection to %s via %S:%i. (CONNECTION ACTIVITY)",
        sourceText.c_str(), proxyAddress, int(targetToSourcePort));
    ConnectThroughProxy(proxyAddress, targetToSourcePort, source);
    // The ports and addresses are passed on in their original order, not swapped as in the log
    // lines, so an override of OnSuccess sees source and target with the same meaning on both
    // sides.
    OnSuccess(proxyAddress, sourceToTargetPort, targetToSourcePort, coordinator, source, target, plugin);
}

void CDefaultUDPProxyClientResultHandler::OnNoServersOnline(SystemAddress coordinator, SystemAddress source,
                                                            SystemAddress target, RakNet::UDPProxyClient* plugin)
{
    TimeStampedDebugMessage(u"UDPProxyClient - Failure: No servers logged into coordinator. (CONNECTION ACTIVITY)");
    OnFailure(coordinator, source, target, plugin);
}

void CDefaultUDPProxyClientResultHandler::OnAllServersBusy(SystemAddress coordinator, SystemAddress source,
                                                           SystemAddress target, RakNet::UDPProxyClient* plugin)
{
    TimeStampedDebugMessage(u"UDPProxyClient - Failure: No servers have available forwarding ports. (CONNECTION ACTIVITY)");
    OnFailure(coordinator, source, target, plugin);
}

// Calls neither OnSuccess nor OnFailure, so the failure callback is not told of a request that is
// still under way. The plugin pointer only selects the wording.
void CDefaultUDPProxyClientResultHandler::OnForwardingInProgress(SystemAddress, SystemAddress, SystemAddress,
                                                                 RakNet::UDPProxyClient* plugin)
{
    if (plugin)
        TimeStampedDebugMessage(u"UDPProxyClient - Notification: Forwarding already in progress. (CONNECTION ACTIVITY)");
    else
        TimeStampedDebugMessage(u"UDPProxyClient - Notification: Forwarding already in progress. (No client plugin) "
                                u"(CONNECTION ACTIVITY)");
}

void CDefaultUDPProxyClientResultHandler::OnSuccess(const char*, uint16_t, uint16_t, SystemAddress, SystemAddress,
                                                    SystemAddress, RakNet::UDPProxyClient*)
{
    TimeStampedDebugMessage(u"UDPProxyClient - SUCCESS! (CONNECTION ACTIVITY)");
}

void CDefaultUDPProxyClientResultHandler::OnFailure(SystemAddress, SystemAddress, SystemAddress target,
                                                    RakNet::UDPProxyClient*)
{
    // The callback is loaded once, so the pointer tested is the pointer called even if
    // SetFailureCallback changes it meanwhile. It runs on the calling thread, before the log line,
    // and a null callback leaves only that line.
    if (ProxyConnectionFailureCallback callback = m_failure.load())
        callback(SystemAddressToTextW(target, false), target.GetPort(), std::u16string());
    TimeStampedDebugMessage(u"UDPProxyClient - FAILURE (CONNECTION ACTIVITY)");
}
