// Joins a network game's host: the controller's engine connects as a client and the attempt is
// repeated (each only after the last one ended) until the host accepts or the attempts run out;
// then the game room opens, or the player is told that the connection failed.
#pragma once

#include <cstdint>
#include <string>

#include "engine/foundation/CProcess.h"

class CMultiplayerEngine;

class CJoinGameProcess : public CProcess {
public:
    static constexpr int kProcessType = 15;
    static constexpr uint32_t kMaximumAttempts = 5;

    // Port 0: the game server port of the settings. The password goes with the connection
    // request: a private game's host checks it and refuses any other.
    CJoinGameProcess(const std::string& host, uint32_t port, const std::string& password = std::string());
    ~CJoinGameProcess() override;
    void OnInitialize() override;
    void OnUpdate(unsigned long ms) override;

    // A join with a host is trying to connect: its attempts are its own to count and to report
    // (an engine that gave up on one is started again).
    static bool IsUnderWay();

    const std::string& GetHost() const { return m_host; }
    uint32_t GetPort() const { return m_port; }
    uint32_t GetAttempts() const { return m_attempts; }

private:
    void Connect();
    bool IsOwnServer(const CMultiplayerEngine& engine) const;
    void Fail();
    void Refused();
    void Finish();

    std::string m_host;
    uint32_t m_port = 0;
    uint32_t m_attempts = 0;
    std::string m_password;
    bool m_underWay = false;
};
