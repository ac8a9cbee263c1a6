// The connection manager's module state: one multiplayer client session at a time, its engine
// (a database client of the NAT facilitator), the client thread that drives it, the user's own
// row of the NAT table, and the settings read at each start.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "client/multiplayer/CQPL_NATDataHelper.h"
#include "engine/foundation/CProcessManager.h"
#include "platform/win32/WinTypes.h"

class CMultiplayerEngine;
class CThread;
struct MultiplayerPacket;

// Connection modes.
constexpr int32_t kConnectionModeNormal = 0;
constexpr int32_t kConnectionModeDirectOnly = 1;
constexpr int32_t kConnectionModeNATOnly = 2;
constexpr int32_t kConnectionModeServerProxyOnly = 3;
constexpr int32_t kConnectionModePeerProxyOnly = 4;

// Stop reasons.
constexpr int32_t kStopGameStarted = 0;
constexpr int32_t kStopUserQuit = 1;
constexpr int32_t kStopGameCancelled = 2;
constexpr int32_t kStopNewSession = 3;
constexpr int32_t kStopClientDestroyed = 4;

// Lock: one recursive mutex guards the engine pointer, the thread object, the facilitator and
// the session's identity. It is never held while waiting for the ready event or for the client
// thread, so the thread's end of session (which takes it) can always run. The flags the client
// thread polls are atomics.
// Lock order: this lock, then the engine's game list (CMultiplayerEngine::LockGameList), then the
// session's process list (Processes()); a thread holding a later one never takes an earlier one.
// The start takes the game list under this lock (the engine's start clears it) and the ladder
// attaches processes under the game list; so no process's update, which runs under the process
// list, takes this lock or the game list: what needs them is left to the client thread's loop
// after the walk (the facilitator reconnect).
class QPLConnectionManager {
public:
    static QPLConnectionManager& Instance();

    // Starts (or re-joins) a session; non-zero when the engine started its connection to the
    // facilitator or was already started.
    int InitializeMultiplayerClient(int rejoin);
    // Removes the user's row, tells the facilitator why and ends the session; a second stop
    // before the next start does nothing.
    void StopMultiplayerClient(int32_t reason);

    // Registry "EnableDefaultNATPorts", "DefaultNATPortStart", "DefaultNATPortEnd": every second
    // port of the range, highest first. False when the list is switched off.
    static bool GetDefaultNATPorts(std::vector<uint32_t>& ports);
    // Registry "ConnectionMode" overridden by a switch of the command line (any case); a value
    // outside 0-4 gives 0. The mode's line is logged.
    static int32_t ReadConnectionMode(const std::u16string& commandLine);
    static int32_t ReadSkipNAT(const std::u16string& commandLine);

    void SetFacilitator(const std::string& host, uint32_t port);
    std::string GetFacilitatorHost();
    uint32_t GetFacilitatorPort();
    // True while an engine exists and has started.
    bool IsEngineRunning();
    // Connects the running engine to the facilitator again; false without one.
    bool ConnectToFacilitator();
    // Asks the client thread to start the session again (a re-join) when the facilitator is set
    // and the engine is not connected to it, after its current pass of the processes.
    void RequestFacilitatorReconnect() { m_reconnectDue.store(true); }

    // The session's engine (null when none); use only on the client thread or under Lock().
    CMultiplayerEngine* GetEngine() { return m_engine; }
    std::recursive_mutex& Lock() { return m_lock; }
    CQPL_NATDataHelper& UserRow() { return m_userRow; }
    // The session's timed processes, advanced by the client thread.
    CProcessManager& Processes() { return m_processes; }

    int32_t GetConnectionMode() const { return m_connectionMode.load(); }
    int32_t GetSkipNAT() const { return m_skipNAT.load(); }
    bool IsForkLoggingOn() const { return m_logFork.load(); }
    bool IsPeerProxyLoggingOn() const { return m_logPeerProxy.load(); }
    int32_t GetStopReason() const { return m_stopReason.load(); }
    bool IsStopping() const { return m_stopping.load() != 0; }
    void SetDelayedShutdown() { m_delayedShutdown.store(1); }
    bool IsDelayedShutdown() const { return m_delayedShutdown.load() != 0; }
    bool IsSocketForkResetPending() const { return m_forkResetPending.load() != 0; }
    uint32_t GetExpectedPlayerCount() const { return m_expectedPlayers.load(); }
    void SetExpectedPlayerCount(uint32_t count) { m_expectedPlayers.store(count); }
    // True while a client thread runs (its session has not ended).
    bool IsSessionRunning() const { return m_sessionRunning.load(); }
    // True when the ready event exists (created by the first start, closed by a stop of reason 4).
    bool HasReadyEvent();
    // True on the session's client thread.
    bool IsOnClientThreadNow() const { return IsOnClientThread(); }

    // How long a start waits for the previous session's end (default 20000 ms).
    void SetReadyWaitLimit(DWORD ms) { m_readyWaitMs.store(ms); }
    // The game's OnDisconnectFromFacilitator callback (null: the overlay's message).
    using DisconnectCallback = void (*)();
    void SetOnDisconnectFromFacilitatorCallback(DisconnectCallback callback) { m_onDisconnect.store(callback); }
    // What the client thread runs once per tick instead of UpdateConnections (null: the ladder).
    using PassFunction = void (*)();
    void SetConnectionPass(PassFunction pass) { m_pass.store(pass); }

    QPLConnectionManager(const QPLConnectionManager&) = delete;
    QPLConnectionManager& operator=(const QPLConnectionManager&) = delete;

private:
    QPLConnectionManager();
    ~QPLConnectionManager();

    static unsigned ClientThreadProc(void* data);
    void RunClientThread();
    // The re-join asked for by the facilitator reconnect process; on the client thread only.
    void ReconnectToFacilitator();
    void EndOfSession();
    void ResetSocketForks();
    CMultiplayerEngine* CreateEngine(int32_t titleID, int32_t gameID, const std::u16string& commandLine);
    bool IsOnClientThread() const;

    std::recursive_mutex m_lock;
    CMultiplayerEngine* m_engine = nullptr;
    std::unique_ptr<CThread> m_thread;
    std::atomic<DWORD> m_threadId{0};
    HANDLE m_readyEvent = nullptr;
    std::string m_facilitatorHost;
    uint32_t m_facilitatorPort = 0;
    int32_t m_sessionPlayerID = 0, m_sessionTitleID = 0, m_sessionGameID = 0;

    std::atomic<int32_t> m_connectionMode{0};
    std::atomic<int32_t> m_skipNAT{0};
    std::atomic<bool> m_logFork{false};
    std::atomic<bool> m_logPeerProxy{false};
    std::atomic<int32_t> m_stopReason{1};
    std::atomic<int32_t> m_stopping{0};
    std::atomic<int32_t> m_delayedShutdown{0};
    std::atomic<int32_t> m_forkResetPending{0};
    std::atomic<bool> m_reconnectDue{false};
    std::atomic<uint32_t> m_expectedPlayers{0};
    std::atomic<bool> m_sessionRunning{false};
    std::atomic<DWORD> m_readyWaitMs{20000};
    std::atomic<DisconnectCallback> m_onDisconnect{nullptr};
    std::atomic<PassFunction> m_pass{nullptr};

    CQPL_NATDataHelper m_userRow;
    CProcessManager m_processes;
};

// --- Built with the connection ladder, the packet handler and the processes ---------------
// One pass of the ladder over the NAT table's rows (client thread).
void UpdateConnections();
// The engine's packet callback: every packet the engine does not consume.
int OnMultiplayerPacket(const MultiplayerPacket* packet);
// A failed connection attempt (address without port, port, GUID text).
void OnConnectionAttemptFailed(const std::u16string& address, uint16_t port, const std::u16string& guid);
// Starts the check that ends a matchmaking game whose players never gather (once).
void StartCheckForFailedMatch();
