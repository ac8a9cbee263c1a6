// The UDP proxy's client plugin: asks a coordinator for a forwarding between itself (or another
// system) and a target, and hands the coordinator's answers to its result handler.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/raknet/PluginInterface.h"
#include "platform/raknet/UDPProxyCommon.h"

namespace RakNet {

class UDPProxyClient;

// What a client hears of its requests (and of other players' requests naming it).
class UDPProxyClientResultHandler {
public:
    virtual ~UDPProxyClientResultHandler() = default;
    // Our request succeeded: send to proxyAddress:sourceToTargetPort to reach the target.
    virtual void OnForwardingSuccess(const char* proxyAddress, uint16_t sourceToTargetPort, uint16_t targetToSourcePort,
                                     SystemAddress coordinator, SystemAddress source, SystemAddress target,
                                     UDPProxyClient* plugin) = 0;
    // Another system's request named us as target: send to proxyAddress:targetToSourcePort.
    virtual void OnForwardingNotification(const char* proxyAddress, uint16_t sourceToTargetPort,
                                          uint16_t targetToSourcePort, SystemAddress coordinator, SystemAddress source,
                                          SystemAddress target, UDPProxyClient* plugin) = 0;
    virtual void OnNoServersOnline(SystemAddress coordinator, SystemAddress source, SystemAddress target,
                                   UDPProxyClient* plugin) = 0;
    virtual void OnAllServersBusy(SystemAddress coordinator, SystemAddress source, SystemAddress target,
                                  UDPProxyClient* plugin) = 0;
    virtual void OnForwardingInProgress(SystemAddress coordinator, SystemAddress source, SystemAddress target,
                                        UDPProxyClient* plugin) = 0;
};

class UDPProxyClient : public PluginInterface {
public:
    UDPProxyClient() = default;
    UDPProxyClient(const UDPProxyClient&) = delete;
    UDPProxyClient& operator=(const UDPProxyClient&) = delete;

    // The handler must outlive its use; null: answers are dropped and requests refused.
    void SetResultHandler(UDPProxyClientResultHandler* handler) { m_handler.store(handler); }
    UDPProxyClientResultHandler* GetResultHandler() const { return m_handler.load(); }

    // Asks the coordinator for a forwarding from source (the unassigned address: ourselves) to
    // target. False when the coordinator is not connected or no result handler is set.
    bool RequestForwarding(const SystemAddress& coordinator, const SystemAddress& source, const SystemAddress& target);

    PluginReceiveResult OnReceive(Packet* packet) override;

    void SetLog(UDPProxyLog log) { m_log = std::move(log); }

private:
    std::atomic<UDPProxyClientResultHandler*> m_handler{nullptr};
    UDPProxyLog m_log;
};

} // namespace RakNet
