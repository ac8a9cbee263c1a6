// NAT punchthrough's facilitator: a plugin on a peer that players behind NATs are connected to.
// For a request (NatPunchthroughMessages.h) it asks the target for its internal addresses, then
// sends both sides each other's external address (as the facilitator sees it), internal
// addresses and a common start. It answers ID_NAT_TARGET_NOT_CONNECTED for a target it does
// not know, ID_NAT_TARGET_UNRESPONSIVE when the target does not answer in time,
// ID_NAT_CONNECTION_TO_TARGET_LOST when the target goes meanwhile, ID_NAT_ALREADY_IN_PROGRESS
// while the pair has a session here. Only connected systems are heard, and a target's answer only
// from that target.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <vector>

#include "platform/raknet/NatPunchthroughMessages.h"
#include "platform/raknet/PluginInterface.h"

namespace RakNet {

class NatPunchthroughServer : public PluginInterface {
public:
    // How long a target may take to answer with its addresses.
    static constexpr Time TARGET_ANSWER_TIMEOUT = 5000;
    // How far ahead of the slower side's ping the common start lies.
    static constexpr Time START_MARGIN = 100;
    // Most sessions at once; a request past it is answered as already in progress.
    static constexpr size_t MAX_SESSIONS = 1024;

    NatPunchthroughServer() = default;
    NatPunchthroughServer(const NatPunchthroughServer&) = delete;
    NatPunchthroughServer& operator=(const NatPunchthroughServer&) = delete;

    size_t GetSessionCount() const;

    void Update(Time now) override;
    PluginReceiveResult OnReceive(Packet* packet) override;
    void OnClosedConnection(const SystemAddress& address, const RakNetGUID& guid, ConnectionCloseReason reason) override;
    void OnShutdown() override;

private:
    struct Session {
        SystemAddress requester;
        RakNetGUID requesterGuid;
        std::vector<SystemAddress> requesterInternal;
        SystemAddress target;
        RakNetGUID targetGuid;
        Time deadline = 0;
    };

    void Answer(unsigned char id, const SystemAddress& to, const RakNetGUID& target);
    void HandleRequest(const Packet* packet, BitStream& in, Time now);
    void HandleBoundAddresses(const Packet* packet, BitStream& in, Time now);

    mutable std::mutex m_mutex;
    std::map<uint32_t, Session> m_sessions;
    uint32_t m_nextSession = 1;
};

} // namespace RakNet
