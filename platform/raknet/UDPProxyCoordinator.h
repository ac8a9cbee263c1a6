// The UDP proxy's coordinator plugin: proxy servers log in to it with a password; a client's
// forwarding request goes to one of them, the next one after a failure, and both players hear
// of the opened ports.
#pragma once

#include <cstdint>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "platform/raknet/PluginInterface.h"
#include "platform/raknet/UDPProxyCommon.h"

namespace RakNet {

class UDPProxyCoordinator : public PluginInterface {
public:
    struct ForwardingRequest {
        SystemAddress source;
        SystemAddress target;
        SystemAddress requester;
        SystemAddress currentServer;
        std::vector<SystemAddress> untriedServers;
        uint64_t timeoutMs = 0;
    };

    UDPProxyCoordinator();
    ~UDPProxyCoordinator() override = default;
    UDPProxyCoordinator(const UDPProxyCoordinator&) = delete;
    UDPProxyCoordinator& operator=(const UDPProxyCoordinator&) = delete;

    // The password servers must present; empty: every login is refused.
    void SetRemoteLoginPassword(const std::string& password);
    // Servers whose dotted address contains this text are preferred (empty: none is).
    void SetDefaultServerPrefix(const std::string& prefix);
    void SetRandomSeed(uint32_t seed);

    // The choice among candidate servers for a request; an index beyond the list means 0.
    virtual size_t GetBestServer(const ForwardingRequest& request, const std::vector<SystemAddress>& servers);
    size_t GetBestServerDefault(const std::vector<SystemAddress>& servers);

    std::vector<SystemAddress> GetServers() const;
    size_t GetRequestCount() const;

    PluginReceiveResult OnReceive(Packet* packet) override;
    void OnClosedConnection(const SystemAddress& address, const RakNetGUID& guid, ConnectionCloseReason reason) override;
    void OnShutdown() override;

    void SetLog(UDPProxyLog log) { m_log = std::move(log); }

private:
    void HandleLogin(const Packet* packet, BitStream& in);
    void HandleRequest(const Packet* packet, BitStream& in);
    void HandleServerReply(const Packet* packet, BitStream& in);
    // Sends the request to its next untried server, or fails it (3) and deletes it. The
    // request at 'index' may be gone afterwards: true when it was deleted.
    bool TryNextServer(size_t index);
    size_t FindRequest(const SystemAddress& source, const SystemAddress& target) const;   // npos: none
    void InsertRequest(ForwardingRequest request);
    void SendToServer(const ForwardingRequest& request);
    void SendPair(uint8_t subId, const SystemAddress& to, const SystemAddress& source, const SystemAddress& target);
    void Send(BitStream& out, const SystemAddress& to);
    void Log(const std::string& line) const;

    mutable std::recursive_mutex m_mutex;
    std::string m_password;
    std::string m_prefix;
    std::vector<SystemAddress> m_servers;
    std::vector<ForwardingRequest> m_requests;   // sorted by (source, target)
    std::mt19937 m_random;
    UDPProxyLog m_log;
};

} // namespace RakNet
