// Connects the controller's engine to a peer the online service's NAT traversal made reachable.
// The library hands over the peer's address (its local proxy when it forked its port), the own
// external port and, with a forked port, the substitute socket that reaches the peer through
// it. The host listens (the substitute becomes one of its sockets); a guest connects through
// the substitute, or from the own port without one. Made by the bridge's callback on a library
// thread; all engine work happens here, on the main thread.
#pragma once

#include <cstdint>
#include <string>

#include "engine/foundation/CProcess.h"

class CBXConnectionProcess : public CProcess {
public:
    static constexpr int kProcessType = 16;
    // How long refusals are tried again (the engine's own wait for a silent peer): a peer that
    // never becomes reachable would otherwise keep the process for the rest of the program.
    static constexpr unsigned long kGiveUpMs = 30000;

    // role: the engine's start-up role (0 host, 2 guest); natEnabled: its NAT setting; socket:
    // the substitute socket (the process owns it), -1 for none.
    CBXConnectionProcess(const std::string& peer, uint32_t peerPort, uint32_t ownPort, int32_t role,
                         int32_t natEnabled, int socket);
    ~CBXConnectionProcess() override;
    void OnUpdate(unsigned long ms) override;

    const std::string& GetPeer() const { return m_peer; }
    uint32_t GetPeerPort() const { return m_peerPort; }
    uint32_t GetOwnPort() const { return m_ownPort; }

private:
    // False when the engine refused (the next update tries again).
    bool Connect();
    bool ConnectAsHost();
    bool ConnectAsGuest();
    // The substitute socket's place among the engine's sockets once it took it, else 0.
    uint32_t AdoptSubstitute();
    // Out of time: what a failed traversal does (the host's room waits for the next guest, a
    // guest goes back to the lobby).
    void GiveUp();

    std::string m_peer;
    uint32_t m_peerPort = 0;
    uint32_t m_ownPort = 0;
    int32_t m_role = 2;
    int32_t m_natEnabled = 0;
    int m_socket = -1;   // until the engine takes it
    bool m_refusalLogged = false;
    unsigned long m_refusedMs = 0;   // since the first refusal
};
