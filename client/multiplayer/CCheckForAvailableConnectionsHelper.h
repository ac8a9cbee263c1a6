// The availability check of NAT facilitators: how many more connections a server takes, asked
// with an out-of-band version ping from a short-lived engine of its own; and the library's
// choice of the local address its sockets bind.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/multiplayer/CMultiplayerEngine.h"

// Free connections of the server at host and port (6000 for 0); 0 on failure or time-out.
uint32_t GetAvailableConnections(const std::u16string& host, uint32_t port);
// 1 and the chosen server when one of the listed servers (hosts and ports matched by position)
// answered with at least the required count, else 0.
int FindServerWithAvailableConnections(const std::vector<std::u16string>& hosts, const std::vector<uint32_t>& ports,
                                       uint32_t required, std::u16string& host, uint32_t& port);

// The start-up's local-connection check (when games connect through a facilitator): finds the
// local address through which this host reaches the internet and makes the connection layer
// use it.
void SelectLocalConnection();
// "Multiple IP protection": the local address of the route toward the probe (the engine
// settings' probe, else the given address) becomes the library's binding address; none found
// clears it. Within 2000 ms of the last successful choice it only logs the current one.
void ApplyMultipleIPProtection(const RakNet::SystemAddress* toward = nullptr);

class CCheckForAvailableConnectionsHelper : public IMPPacketHelper {
public:
    static constexpr uint32_t kDefaultPort = 6000;
    static constexpr uint32_t kTimeoutMs = 5000;
    static constexpr uint32_t kPollsPerSecond = 30;

    // One server (a port of 0 asks port 6000).
    CCheckForAvailableConnectionsHelper(const std::u16string& host, uint32_t port);
    // A list of servers, hosts and ports matched by position; the first to answer with at least
    // the required count is chosen.
    CCheckForAvailableConnectionsHelper(const std::vector<std::u16string>& hosts, const std::vector<uint32_t>& ports,
                                        uint32_t required);
    ~CCheckForAvailableConnectionsHelper() override;
    CCheckForAvailableConnectionsHelper(const CCheckForAvailableConnectionsHelper&) = delete;
    CCheckForAvailableConnectionsHelper& operator=(const CCheckForAvailableConnectionsHelper&) = delete;

    // Pings, then waits (at most the time-out) for the answer; the free connections.
    uint32_t Check();
    void HandleEnginePacket(RakNet::Packet* packet) override;
    // The reader behind HandleEnginePacket: true when the packet was one of the check's.
    bool HandlePacket(const uint8_t* data, size_t length, const RakNet::SystemAddress& sender);

    uint32_t GetFreeConnections() const { return m_freeConnections; }
    const std::u16string& GetHost() const { return m_host; }
    uint32_t GetPort() const { return m_port; }
    bool IsDone() const { return m_done != 0; }
    bool WasAnswered() const { return m_answered != 0; }
    bool HasEngine() const { return m_engine != nullptr; }
    // The time-out of the wait (tests shorten it).
    void SetTimeoutMs(uint32_t ms) { m_timeoutMs = ms; }

private:
    void CreateEngine();
    void SetServer(const std::u16string& host, uint32_t port);
    bool Ping(const std::u16string& host, uint32_t port);
    void TakeAnswer(uint32_t count, const RakNet::SystemAddress& sender);

    uint32_t m_freeConnections = 0;
    std::u16string m_host;
    std::string m_hostUtf8;
    uint32_t m_port = 0;
    std::unique_ptr<CMultiplayerEngine> m_engine;
    int32_t m_done = 0;
    int32_t m_answered = 0;
    std::vector<std::u16string> m_hosts;
    std::vector<uint32_t> m_ports;
    uint32_t m_required = 0;
    bool m_list = false;
    uint32_t m_timeoutMs = kTimeoutMs;
};
