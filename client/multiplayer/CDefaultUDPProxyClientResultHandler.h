// The library's answer to the UDP proxy client's results: an opened forwarding connects the
// engine's peer to the proxy port and records which player that port stands for; a refusal
// reaches the connection manager's failure callback.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "platform/raknet/UDPProxyClient.h"

namespace RakNet {
class RakPeer;
}

// (target address text without port, target port, an empty text).
using ProxyConnectionFailureCallback = void (*)(const std::u16string& address, uint32_t port,
                                                const std::u16string& text);

class CDefaultUDPProxyClientResultHandler : public RakNet::UDPProxyClientResultHandler {
public:
    explicit CDefaultUDPProxyClientResultHandler(RakNet::RakPeer* peer) : m_peer(peer) {}

    void SetFailureCallback(ProxyConnectionFailureCallback callback) { m_failure.store(callback); }
    ProxyConnectionFailureCallback GetFailureCallback() const { return m_failure.load(); }

    void OnForwardingSuccess(const char* proxyAddress, uint16_t sourceToTargetPort, uint16_t targetToSourcePort,
                             RakNet::SystemAddress coordinator, RakNet::SystemAddress source,
                             RakNet::SystemAddress target, RakNet::UDPProxyClient* plugin) override;
    void OnForwardingNotification(const char* proxyAddress, uint16_t sourceToTargetPort, uint16_t targetToSourcePort,
                                  RakNet::SystemAddress coordinator, RakNet::SystemAddress source,
                                  RakNet::SystemAddress target, RakNet::UDPProxyClient* plugin) override;
    void OnNoServersOnline(RakNet::SystemAddress coordinator, RakNet::SystemAddress source,
                           RakNet::SystemAddress target, RakNet::UDPProxyClient* plugin) override;
    void OnAllServersBusy(RakNet::SystemAddress coordinator, RakNet::SystemAddress source,
                          RakNet::SystemAddress target, RakNet::UDPProxyClient* plugin) override;
    void OnForwardingInProgress(RakNet::SystemAddress coordinator, RakNet::SystemAddress source,
                                RakNet::SystemAddress target, RakNet::UDPProxyClient* plugin) override;
    virtual void OnSuccess(const char* proxyAddress, uint16_t sourceToTargetPort, uint16_t targetToSourcePort,
                           RakNet::SystemAddress coordinator, RakNet::SystemAddress source,
                           RakNet::SystemAddress target, RakNet::UDPProxyClient* plugin);
    virtual void OnFailure(RakNet::SystemAddress coordinator, RakNet::SystemAddress source,
                           RakNet::SystemAddress target, RakNet::UDPProxyClient* plugin);

private:
    // Records target -> (proxy, port) and connects the peer to the proxy port.
    void ConnectThroughProxy(const char* proxyAddress, uint16_t port, const RakNet::SystemAddress& standsFor);

    RakNet::RakPeer* m_peer;
    std::atomic<ProxyConnectionFailureCallback> m_failure{nullptr};
};
