// The connection after NAT traversal.
#include "game/shell/CBXConnectionProcess.h"

#include <algorithm>

#include <unistd.h>

#include "engine/multiplayer/CMultiplayerEngine.h"
#include "engine/multiplayer/CRakPeerWrapper.h"
#include "engine/foundation/DebugLog.h"
#include "game/campaign/classGame.h"
#include "game/online/CGameSetupWnd.h"

namespace {

CMultiplayerEngine* Engine()
{
    classGame* game = GetGame();
    return game ? game->GetMultiplayerEngine() : nullptr;
}

} // namespace

CBXConnectionProcess::CBXConnectionProcess(const std::string& peer, uint32_t peerPort, uint32_t ownPort,
                                           int32_t role, int32_t natEnabled, int socket)
    : CProcess(kProcessType), m_peer(peer), m_peerPort(peerPort), m_ownPort(ownPort), m_role(role),
      m_natEnabled(natEnabled), m_socket(socket)
{
}

CBXConnectionProcess::~CBXConnectionProcess()
{
    // A substitute nobody took would stay open for the life of the program.
    if (m_socket >= 0) close(m_socket);
}

void CBXConnectionProcess::OnUpdate(unsigned long ms)
{
    CProcess::OnUpdate(ms);
    if (IsDead()) return;
    if (!Engine() || Connect()) {
        Kill();
        return;
    }
    if (!m_refusalLogged) {
        TimeStampedLogLine("Connection to %s:%u refused by the engine; trying again", m_peer.c_str(), m_peerPort);
        m_refusalLogged = true;
        return;
    }
    m_refusedMs += ms;
    if (m_refusedMs >= kGiveUpMs) GiveUp();
}

void CBXConnectionProcess::GiveUp()
{
    TimeStampedLogLine("Connection to %s:%u given up: refused by the engine for %lu ms", m_peer.c_str(), m_peerPort,
                       m_refusedMs);
    CGameSetupWnd* room = FindGameSetupWnd();
    if (room && room->IsShown()) {
        if (m_role == MultiplayerStartupSettings::Server) {
            room->ClearGameRoom();
        } else {
            room->Hide();
            if (classGame* game = GetGame()) game->ReturnToLobby();
        }
    }
    Kill();
}

bool CBXConnectionProcess::Connect()
{
    if (m_peer.empty() || m_peerPort == 0 || m_peerPort > 65535 || m_ownPort > 65535) {
        TimeStampedLogLine("Connection to \"%s\":%u dropped: not an address", m_peer.c_str(), m_peerPort);
        return true;
    }
    return m_role == MultiplayerStartupSettings::Server ? ConnectAsHost() : ConnectAsGuest();
}

uint32_t CBXConnectionProcess::AdoptSubstitute()
{
    CMultiplayerEngine* engine = Engine();
    // The library gives one substitute to every peer behind its port: a handle the engine holds
    // already is the engine's, and closing it here would cut the connection made through it.
    if (m_socket >= 0 && engine->GetPeer()) {
        std::vector<int> held;
        engine->GetPeer()->GetSockets(held);
        if (std::find(held.begin(), held.end(), m_socket) != held.end()) m_socket = -1;
    }
    const std::vector<uint32_t>& ports = engine->GetSettings().ports;
    if (m_socket >= 0 && std::find(ports.begin(), ports.end(), m_ownPort) == ports.end()) {
        engine->AddSocket(m_ownPort, m_socket);
        m_socket = -1;   // the engine's peer owns it now
    }
    const auto at = std::find(ports.begin(), ports.end(), m_ownPort);
    return at == ports.end() ? 0 : static_cast<uint32_t>(at - ports.begin());
}

bool CBXConnectionProcess::ConnectAsHost()
{
    CMultiplayerEngine* engine = Engine();
    // The guest connects to the host: the host listens, on the port the traversal opened when
    // the library kept no substitute for it.
    if (!engine->IsListening()) {
        MultiplayerStartupSettings settings;
        settings.role = MultiplayerStartupSettings::Server;
        settings.natEnabled = m_natEnabled;
        settings.maximumConnections = 2;
        if (m_socket < 0 && m_ownPort != 0) settings.ports.push_back(m_ownPort);
        if (!engine->Startup(&settings)) return false;
    }
    if (m_socket >= 0) {
        AdoptSubstitute();
        return true;
    }
    return m_ownPort == 0 || engine->AddSocket(m_ownPort, -1);
}

bool CBXConnectionProcess::ConnectAsGuest()
{
    CMultiplayerEngine* engine = Engine();
    // A guest whose join already reached the host keeps that connection. One still under way
    // (the address the service listed, often unreachable behind a router) is joined by this
    // one, which the join then waits for.
    if (engine->IsConnectedToServer(FALSE)) return true;
    if (m_socket >= 0) {
        if (!engine->IsStarted() && !engine->StartAsClient("", 0)) return false;
        const uint32_t index = AdoptSubstitute();
        return engine->ConnectToServer(m_peer.c_str(), m_peerPort, index, FALSE) != FALSE;
    }
    MultiplayerStartupSettings settings;
    settings.role = MultiplayerStartupSettings::Client;
    settings.natEnabled = m_natEnabled;
    if (m_ownPort != 0) settings.ports.push_back(m_ownPort);
    if (!engine->Startup(&settings)) return false;
    return engine->ConnectToServer(m_peer.c_str(), m_peerPort, 0, FALSE) != FALSE;
}
