// The connection manager's timed tasks: the hand-over of a fully connected game, the reconnection
// to the facilitator, the end of a matchmaking game that never gathers and the time-out of a ping
// to a player. They live in the manager's process list, advanced by its client thread.
#pragma once

#include <cstdint>

#include "engine/foundation/CProcess.h"

enum ConnectionProcessType : int {
    kProcessNatSuccess = 9,
    kProcessReconnectToFacilitator = 10,
    kProcessCheckForFailedMatch = 13,
    kProcessPingResponseTimeout = 15,
};

// Acts on its first update: the peer's socket is handed to the game's connections.
class COnNatSuccessProcess : public CProcess {
public:
    COnNatSuccessProcess();
    void OnUpdate(unsigned long ms) override;
    bool IsDone() const { return m_done != 0; }

private:
    uint32_t m_elapsed = 0, m_delay = 0, m_done = 0;
};

// Re-joins the session once its delay has passed, unless the facilitator is back by then.
class CReconnectToFacilitatorProcess : public CProcess {
public:
    explicit CReconnectToFacilitatorProcess(uint32_t delayMs);
    void OnUpdate(unsigned long ms) override;

private:
    uint32_t m_delay, m_elapsed = 0;
};

// Ends a matchmaking game whose players never connected, at its time-out.
class CCheckForFailedMatchProcess : public CProcess {
public:
    CCheckForFailedMatchProcess();
    void OnUpdate(unsigned long ms) override;
    void Finish() { m_finished.store(1); }
    static constexpr uint32_t kTimeoutMs = 30000;

private:
    uint32_t m_timeout = kTimeoutMs, m_elapsed = 0;
    std::atomic<uint32_t> m_finished{0};
};

// Follows a ping to a player up once, and treats the player as answered at its time-out.
class CPingResponseTimeoutProcess : public CProcess {
public:
    explicit CPingResponseTimeoutProcess(int32_t playerID);
    void OnUpdate(unsigned long ms) override;
    void Shutdown() { m_shutdown.store(1); }
    int32_t GetPlayerID() const { return m_playerID; }
    static constexpr uint32_t kTimeoutMs = 2000;
    static constexpr uint32_t kFollowUpMs = 1000;

private:
    uint32_t m_timeout = kTimeoutMs, m_elapsed = 0, m_nextFollowUp = kFollowUpMs;
    int32_t m_playerID;
    std::atomic<uint32_t> m_shutdown{0};
};

// The game is completely connected: one hand-over process, the other checks end.
void OnNATSuccess();
bool IsNATSuccessPending();
// A reconnect process unless one waits already.
void StartReconnectToFacilitator(uint32_t delayMs);
void FinishCheckForFailedMatch();
void StartPingResponseTimeout(int32_t playerID);
void ShutdownPingResponseTimeoutProcesses();
// Both Shift keys held down together: pings are skipped (a tester's way to force the time-out).
bool AreBothShiftKeysDown();
