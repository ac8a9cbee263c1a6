// The UDP proxy's server plugin: logs in to coordinators with their password and, for a logged-in
// coordinator's request, opens a forwarding pair with its UDP forwarder.
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "platform/raknet/PluginInterface.h"
#include "platform/raknet/UDPForwarder.h"
#include "platform/raknet/UDPProxyCommon.h"

namespace RakNet {

class UDPProxyServer;

// What a server hears of its logins; 'password' is the one it presented.
class UDPProxyServerResultHandler {
public:
    virtual ~UDPProxyServerResultHandler() = default;
    virtual void OnLoginSuccess(const std::string& password, UDPProxyServer* plugin) = 0;
    virtual void OnAlreadyLoggedIn(const std::string& password, UDPProxyServer* plugin) = 0;
    virtual void OnNoPasswordSet(const std::string& password, UDPProxyServer* plugin) = 0;
    virtual void OnWrongPassword(const std::string& password, UDPProxyServer* plugin) = 0;
};

class UDPProxyServer : public PluginInterface {
public:
    UDPProxyServer() = default;
    UDPProxyServer(const UDPProxyServer&) = delete;
    UDPProxyServer& operator=(const UDPProxyServer&) = delete;

    void SetResultHandler(UDPProxyServerResultHandler* handler) { m_handler.store(handler); }
    UDPProxyServerResultHandler* GetResultHandler() const { return m_handler.load(); }

    // Sends the login; false while a login to that coordinator waits or it is logged in already.
    bool LoginToCoordinator(const std::string& password, const SystemAddress& coordinator);
    bool IsLoggedIn(const SystemAddress& coordinator) const;
    bool IsLoggingIn(const SystemAddress& coordinator) const;

    UDPForwarder& GetForwarder() { return m_forwarder; }
    // Lines of the plugin and of its forwarder.
    void SetLog(UDPProxyLog log);

    void OnAttach() override;
    void OnDetach() override;
    void OnStartup() override;
    void OnShutdown() override;
    void Update(Time now) override;
    PluginReceiveResult OnReceive(Packet* packet) override;
    void OnClosedConnection(const SystemAddress& address, const RakNetGUID& guid, ConnectionCloseReason reason) override;

    // Whether the program's command line holds /logforwarding (any case).
    static bool CommandLineAsksForForwardingLog();

private:
    void HandleForwardingRequest(const Packet* packet, BitStream& in);
    void Log(const std::string& line) const;

    mutable std::mutex m_mutex;
    std::vector<SystemAddress> m_loggingIn;
    std::vector<SystemAddress> m_loggedIn;
    std::atomic<UDPProxyServerResultHandler*> m_handler{nullptr};
    UDPForwarder m_forwarder;
    UDPProxyLog m_log;
};

} // namespace RakNet
