// The connection manager's timed tasks and the functions that start and stop them.
#include "client/multiplayer/ConnectionProcesses.h"

#include <string>
#include <vector>

#include "client/multiplayer/ConnectionCallbacks.h"
#include "client/core/QPL_CLIENT.h"
#include "client/multiplayer/ConnectionLadder.h"
#include "client/multiplayer/ConnectionPackets.h"
#include "client/multiplayer/ConnectionMessages.h"
#include "client/multiplayer/LibrarySocketLayer.h"
#include "client/multiplayer/QPLConnectionManager.h"
#include "client/multiplayer/SocketFork.h"
#include "engine/multiplayer/CMultiplayerEngine.h"
#include "engine/multiplayer/CRakPeerWrapper.h"
#include "engine/foundation/CProcessManager.h"
#include "engine/foundation/DebugLog.h"
#include "engine/foundation/StringUtils.h"
#include "platform/win32/WinUser.h"

namespace {

// Left and right Shift as the Windows layer numbers them (VK_LSHIFT, VK_RSHIFT).
constexpr int kLeftShift = 0xA0;
constexpr int kRightShift = 0xA1;

CProcessManager& Processes() { return QPLConnectionManager::Instance().Processes(); }

ProcessList FindOfType(int type)
{
    ProcessList found;
    Processes().FindProcessesOfType(type, found, false, 0);
    return found;
}

bool HasLiveProcessOfType(int type)
{
    for (const SmartPtr<CProcess>& process : FindOfType(type))
        if (process.Get() && !process->IsDead()) return true;
    return false;
}

CMultiplayerEngine* StartedEngine()
{
    CMultiplayerEngine* engine = QPLConnectionManager::Instance().GetEngine();
    return engine && engine->IsStarted() ? engine : nullptr;
}

// Each connected player of the user's list gets a local proxy on the handed-over socket, and the
// game is told where to reach it.
void HandOverConnections(CRakPeerWrapper& peer, int socket)
{
    QPL_CLIENT* client = GetQPLClient();
    if (!client) return;
    client->ConnectPlayers();
    std::vector<PlayerConnectionData> connected;
    for (const PlayerConnectionData& entry : QPLConnectionManager::Instance().UserRow().Player().GetConnections())
        if (entry.HasAddress() && entry.IsConnected != 0) connected.push_back(entry);
    const RakNet::SystemAddress own = peer.GetInternalID(RakNet::UNASSIGNED_SYSTEM_ADDRESS);
    std::u16string ownText;
    Utf8ToWideString(own.ToString(false).c_str(), ownText);
    for (const PlayerConnectionData& entry : connected) {
        int substitute = -1;
        uint16_t localPort = 0;
        bool opened = false;
        if (!OpenLocalProxy(entry.IP.c_str(), socket, &peer.GetReceiveEvent(), static_cast<uint16_t>(entry.Port),
                            &substitute, &localPort, &opened)) {
            TimeStampedDebugMessage("COnNatSuccessProcess: no local proxy for player %ld", static_cast<long>(entry.PlayerID));
            continue;
        }
        // Each side's exchange completes the connection again (both ping, both are answered): a
        // player handed over before keeps its proxy, and the game keeps the socket it took then.
        // Handing that socket out once more would give it a second owner.
        if (!opened) {
            TimeStampedDebugMessage("COnNatSuccessProcess: player %ld was handed over already", static_cast<long>(entry.PlayerID));
            continue;
        }
        // The proxy listens where the library binds its sockets: the loopback unless the machine's
        // several addresses made it bind one of them (a game sending to the loopback then reaches
        // nothing).
        const std::u16string binding = GetBindingAddressW();
        RaiseNATComplete(entry.PlayerID, binding.empty() ? u"127.0.0.1" : binding, localPort, ownText, own.GetPort(),
                         static_cast<uint32_t>(substitute));
    }
}

} // namespace

bool AreBothShiftKeysDown()
{
    return (GetAsyncKeyState(kLeftShift) & 0x8000) != 0 && (GetAsyncKeyState(kRightShift) & 0x8000) != 0;
}

COnNatSuccessProcess::COnNatSuccessProcess() : CProcess(kProcessNatSuccess) {}

void COnNatSuccessProcess::OnUpdate(unsigned long ms)
{
    CProcess::OnUpdate(ms);
    TimeStampedDebugMessage("COnNatSuccessProcess::OnUpdate");
    m_elapsed = m_elapsed == 0 ? 1 : m_elapsed + static_cast<uint32_t>(ms);
    if (CMultiplayerEngine* engine = StartedEngine()) {
        if (m_elapsed < m_delay) return;
        CRakPeerWrapper* peer = engine->GetPeer();
        if (peer && peer->GetSocketCount() > 0 && peer->GetSocket(0) >= 0) {
            peer->SetSocketOwned(0, false);
            HandOverConnections(*peer, peer->GetSocket(0));
            m_done = 1;
        }
    }
    Kill();
}

CReconnectToFacilitatorProcess::CReconnectToFacilitatorProcess(uint32_t delayMs)
    : CProcess(kProcessReconnectToFacilitator), m_delay(delayMs)
{
}

void CReconnectToFacilitatorProcess::OnUpdate(unsigned long ms)
{
    CProcess::OnUpdate(ms);
    m_elapsed += static_cast<uint32_t>(ms);
    if (m_elapsed < m_delay) return;
    // Run by the client thread once this walk of the processes has ended: the walk holds the
    // process list, and the reconnect takes the manager's lock and the engine's game list, which
    // are taken before the process list everywhere else.
    QPLConnectionManager::Instance().RequestFacilitatorReconnect();
    Kill();
}

CCheckForFailedMatchProcess::CCheckForFailedMatchProcess() : CProcess(kProcessCheckForFailedMatch) {}

void CCheckForFailedMatchProcess::OnUpdate(unsigned long ms)
{
    CProcess::OnUpdate(ms);
    if (m_finished.load()) {
        Kill();
        return;
    }
    m_elapsed += static_cast<uint32_t>(ms);
    if (m_elapsed < m_timeout) return;
    m_elapsed = m_timeout;
    // A match whose players never all connected ends at the time-out too, not only one where
    // nobody else came: otherwise it would wait for ever.
    TimeStampedDebugMessage("CCheckForFailedMatchProcess: %lu players after %lu ms",
                            static_cast<unsigned long>(QPLConnectionManager::Instance().GetExpectedPlayerCount()),
                            static_cast<unsigned long>(m_timeout));
    if (!IsNATSuccessPending()) DelayedShutdown(kDisconnectFailedMatch);
    m_finished.store(1);
}

CPingResponseTimeoutProcess::CPingResponseTimeoutProcess(int32_t playerID)
    : CProcess(kProcessPingResponseTimeout), m_playerID(playerID)
{
}

void CPingResponseTimeoutProcess::OnUpdate(unsigned long ms)
{
    CProcess::OnUpdate(ms);
    if (!StartedEngine() || m_shutdown.load()) {
        Kill();
        return;
    }
    m_elapsed += static_cast<uint32_t>(ms);
    CQPL_NATDataHelper& row = QPLConnectionManager::Instance().UserRow();
    PlayerConnectionData& entry = row.Player().FindConnection(m_playerID);
    if (entry.PlayerID != m_playerID || !entry.HasAddress()) {
        Kill();
        return;
    }
    if (m_elapsed >= m_timeout) {
        entry.ReceivedPing = 1;
        PublishUserConnections(true);
        Kill();
        return;
    }
    if (entry.ReceivedPing) {
        Kill();
        return;
    }
    if (m_elapsed >= m_nextFollowUp) {
        m_nextFollowUp += kFollowUpMs;
        if (AreBothShiftKeysDown()) {
            TimeStampedDebugMessage("Skipping followup ping for player %lu (CONNECTION ACTIVITY)",
                                    static_cast<unsigned long>(m_playerID));
        } else {
            TimeStampedDebugMessage("Performing followup ping for player %lu (CONNECTION ACTIVITY)",
                                    static_cast<unsigned long>(m_playerID));
            const PlayerConnectionData copy = entry;
            PingEntryAddresses(copy);
        }
    }
}

void OnNATSuccess()
{
    TimeStampedDebugMessage("OnNATSuccess called");
    TimeStampedDebugMessage("Now fully connected - 'NAT SUCCESS!' (CONNECTION ACTIVITY)");
    if (!HasLiveProcessOfType(kProcessNatSuccess)) {
        TimeStampedDebugMessage("OnNATSuccess - adding new process");
        Processes().Attach(SmartPtr<CProcess>(new COnNatSuccessProcess()));
    } else {
        TimeStampedDebugMessage("OnNATSuccess - process already exists");
    }
    FinishCheckForFailedMatch();
    ShutdownPingResponseTimeoutProcesses();
}

bool IsNATSuccessPending()
{
    return !FindOfType(kProcessNatSuccess).empty();
}

void StartReconnectToFacilitator(uint32_t delayMs)
{
    if (HasLiveProcessOfType(kProcessReconnectToFacilitator)) return;
    Processes().Attach(SmartPtr<CProcess>(new CReconnectToFacilitatorProcess(delayMs)));
}

void StartCheckForFailedMatch()
{
    if (HasLiveProcessOfType(kProcessCheckForFailedMatch)) return;
    Processes().Attach(SmartPtr<CProcess>(new CCheckForFailedMatchProcess()));
}

void FinishCheckForFailedMatch()
{
    for (const SmartPtr<CProcess>& process : FindOfType(kProcessCheckForFailedMatch))
        if (auto* check = dynamic_cast<CCheckForFailedMatchProcess*>(process.Get())) check->Finish();
}

void StartPingResponseTimeout(int32_t playerID)
{
    Processes().Attach(SmartPtr<CProcess>(new CPingResponseTimeoutProcess(playerID)));
}

void ShutdownPingResponseTimeoutProcesses()
{
    const ProcessList found = FindOfType(kProcessPingResponseTimeout);
    TimeStampedDebugMessage("ShutdownPingResponseTimeoutProcesses: %ld processes", static_cast<long>(found.size()));
    for (const SmartPtr<CProcess>& process : found)
        if (auto* timeout = dynamic_cast<CPingResponseTimeoutProcess*>(process.Get())) timeout->Shutdown();
}
