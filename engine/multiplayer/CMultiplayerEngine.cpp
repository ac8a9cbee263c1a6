// The multiplayer engine's object, its roles, start-up, connections and shut-down, its NAT
// punchthrough set-up and its choice of the local address.
#include "engine/multiplayer/CMultiplayerEngine.h"

#include <unistd.h>

#include <algorithm>
#include <new>

#include "engine/multiplayer/CRakPeerWrapper.h"
#include "engine/multiplayer/IMPGameDataStruct.h"
#include "engine/multiplayer/MPEnginePacketLogger.h"
#include "engine/foundation/CThread.h"
#include "engine/foundation/DebugLog.h"
#include "engine/foundation/UPNPNAT.h"
#include "platform/raknet/LightweightDatabaseClient.h"
#include "platform/raknet/LightweightDatabaseServer.h"
#include "platform/raknet/NatPunchthroughClient.h"
#include "platform/raknet/NatPunchthroughDebugInterface_PacketLogger.h"
#include "platform/raknet/NatPunchthroughServer.h"
#if BX_WIDE
#include "platform/raknet/SocketLayer.h"
#include "platform/raknet/UDPProxyClient.h"
#include "platform/raknet/UDPProxyCoordinator.h"
#include "platform/raknet/UDPProxyServer.h"
#endif
#include "engine/foundation/StringUtils.h"

using RakNet::SystemAddress;

namespace {

// These two go into every Connect call here: up to 7 requests, 500 ms apart, so one call keeps
// trying for about 3.5 seconds before the peer reports a failed attempt.
constexpr unsigned kConnectAttempts = 7;
constexpr unsigned kConnectIntervalMs = 500;


} // namespace

#if !BX_WIDE
std::string EngineTextToUtf8(const BXString& text) { return text; }
BXString EngineTextFromUtf8(const std::string& text) { return text; }
#endif

// The object is made on the first call and shared by all engines. Callers get a reference, so a
// changed value is seen the next time an engine reads it: Startup reads the ports and the timeout,
// Shutdown the blocking time.
MultiplayerEngineSettings& GetMultiplayerEngineSettings()
{
    static MultiplayerEngineSettings settings;
    return settings;
}

// Keeps serverCount equal to servers.size(), which Startup relies on when it tests the count and
// then walks the vector. For a repeated address the first entry wins, and its socket index is not
// replaced.
void MultiplayerStartupSettings::AddServer(const SystemAddress& address, uint32_t socketIndex)
{
    if (!address.IsAssigned()) return;
    for (const MultiplayerServerEntry& entry : servers)
        if (entry.address == address) return;
    servers.push_back({address, socketIndex});
    ++serverCount;
}

void MultiplayerStartupSettings::AddServer(const char* text, uint16_t defaultPort, uint32_t socketIndex)
{
    SystemAddress address;
    if (!ParseSystemAddress(address, text, defaultPort) || address.GetPort() == 0) return;
    AddServer(address, socketIndex);
}

CMultiplayerEngine::CMultiplayerEngine() = default;

// Shutdown returns at once for an engine that never started or whose start-up failed, so
// ReleasePeer is called here as well to free a peer left in that state. Virtual calls made from
// here reach this class's own versions, since a derived part is already gone.
CMultiplayerEngine::~CMultiplayerEngine()
{
    // A thread of either mode is ended before the peer it reads goes away.
    if (m_threadEnabled) {
        if (m_thread) {
            m_thread->Stop(1);
            m_thread.reset();
        }
        m_threadCreated = false;
    }
    Shutdown(TRUE);
    DeallocateLists();
    ReleasePeer();
}

void CMultiplayerEngine::SetName(const BXCHAR* name)
{
    m_name = name ? name : BXTEXT("");
    m_logName = EngineTextToUtf8(m_name);
}

// Takes effect at the next Startup, which creates the logger; a running peer is left as it is.
// Switching logging off keeps the last folder, and an empty folder makes Startup use the working
// directory.
void CMultiplayerEngine::SetPacketLogging(BOOL enable, const BXCHAR* folder)
{
    m_packetLogging = enable;
    if (enable) m_logFolder = folder ? folder : BXTEXT("");
}

void CMultiplayerEngine::SetDefaultNATPorts(const std::vector<uint32_t>& ports, BOOL use)
{
    m_defaultNatPorts = ports;
    m_useDefaultNatPorts = use;
}

// Fills the socket list for Startup, which passes only the first `used` entries to the peer. With
// ports {6112, 6113} and a minimum of 4, four descriptors are made, two are bound and `used` is 2.
// It returns false only when the vector can't be allocated.
bool CMultiplayerEngine::BuildSocketDescriptors(std::vector<RakNet::SocketDescriptor>& descriptors, unsigned& used)
{
    const size_t made = std::max<size_t>(m_settings.ports.size(), m_settings.minimumSocketDescriptors);
    try {
        descriptors.assign(std::max<size_t>(made, 1), RakNet::SocketDescriptor());
    } catch (const std::bad_alloc&) {
        return false;
    }
    // Place 0 keeps its default kind, so there is one usable socket even when no port is given;
    // the later places stay empty until a listed port claims them.
    for (size_t i = 1; i < descriptors.size(); ++i) descriptors[i].kind = RakNet::SocketDescriptor::EMPTY_PLACE;
    used = 1;
    if (!m_settings.ports.empty()) {
        unsigned given = 0;
        // Ports outside 1 to 65535 are skipped before the cast to 16 bits, which would otherwise
        // turn 65537 into port 1. If none remains, `used` falls back to 1 and the default
        // descriptor is bound.
        for (uint32_t port : m_settings.ports) {
            if (port == 0 || port > 65535) continue;
            TimeStampedDebugMessage("Adding socket descriptor to server for port %lu", static_cast<unsigned long>(port));
            descriptors[given].port = static_cast<uint16_t>(port);
            descriptors[given].kind = RakNet::SocketDescriptor::BOUND_SOCKET;
            ++given;
        }
        used = given ? given : 1;
    } else if (!m_defaultNatPorts.empty()) {
        // The port is taken off the list, so each start-up that gets here uses another one: with
        // {7001, 7002} the first binds 7002 and the next 7001.
        descriptors[0].port = static_cast<uint16_t>(m_defaultNatPorts.back());
        m_defaultNatPorts.pop_back();
    }
    return true;
}

// Builds a fresh peer, attaches the plugins the role needs, opens the sockets, dials the listed
// servers and starts the network thread. A null argument means m_settings as it stands, which is
// how the StartAs methods and a restart use it. The returns with FALSE come before m_started is
// set, so Shutdown then does nothing and the next Startup clears what was left.
BOOL CMultiplayerEngine::Startup(const MultiplayerStartupSettings* settings)
{
    const MultiplayerEngineSettings& global = GetMultiplayerEngineSettings();
    {
        std::lock_guard<std::mutex> hold(m_serverLock);
        m_serverAddress = RakNet::UNASSIGNED_SYSTEM_ADDRESS;
        m_serverSocketIndex = 0;
    }
    // The settings are copied before the old session is shut down, so the caller's object is not
    // needed afterwards. The pointer test skips copying m_settings onto itself.
    if (settings && settings != &m_settings) m_settings = *settings;
    if (m_peer || m_started) Shutdown(TRUE);
    // A peer left by a failed start-up goes with its plugins.
    ReleasePeer();
    m_listening = FALSE;

    m_peer.reset(CreateRakPeerWrapper(__FILE__, __LINE__));
    if (!m_peer) return FALSE;
#if BX_WIDE
    SetUpLibraryPeer();
#else
    if (m_socketLayer) m_peer->SetSocketLayer(m_socketLayer);
#endif
    // Whoever the peer turns away is named in the log, whatever else the peer logs.
    m_peer->SetRefusalLog([](const std::string& line) { DebugMessage("%s", line.c_str()); });
    m_peer->SetOutOfBandIdentifiers(std::vector<RakNet::MessageID>(std::begin(kOutOfBandMessages), std::end(kOutOfBandMessages)));
    m_peer->SetTimeoutTime(global.timeoutMs, RakNet::UNASSIGNED_SYSTEM_ADDRESS);
    TimeStampedDebugMessage("Timeout time set to %lu", static_cast<unsigned long>(global.timeoutMs));
    m_ownGuid = EngineTextFromUtf8(m_peer->GetGuidFromSystemAddress(RakNet::UNASSIGNED_SYSTEM_ADDRESS).ToString());

    // The logger has to exist before SetupNATPunchthrough runs, because the NAT debug logger is
    // given its pointer there. A log that can't be created costs only a log line; start-up goes
    // on. Folder "/tmp/logs" and name "Host" give the prefix "/tmp/logs/Host".
    if (m_packetLogging) {
        std::string folder = EngineTextToUtf8(m_logFolder);
        if (folder.empty()) {
            char cwd[4096];
            folder = getcwd(cwd, sizeof cwd) ? cwd : ".";
        }
        m_packetLogger = std::make_unique<MPEnginePacketLogger>(m_customNameCallback);
        m_peer->AttachPlugin(m_packetLogger.get());
        const std::string prefix = folder + "/" + m_logName;
        if (!m_packetLogger->StartLog(prefix.c_str()))
            TimeStampedDebugMessage("%s: packet log \"%s\" could not be created", m_logName.c_str(), prefix.c_str());
    }

#if BX_WIDE
    SetupUDPProxy();
#endif
    ApplyMultipleIPProtection();

    const int32_t role = m_settings.role;
    if (role == MultiplayerStartupSettings::DatabaseServer || role == MultiplayerStartupSettings::DatabaseClient ||
        m_settings.natEnabled) {
        TimeStampedDebugMessage("%s: NAT punchthrough is enabled.", m_logName.c_str());
        SetupNATPunchthrough();
    }

    m_maximumConnections = m_settings.maximumConnections;
    // The raised value is written back to the settings too, so GetSettings and a restart agree
    // with the member. The floor of 2 also leaves a database client at least one incoming place
    // after the subtraction below.
    if (m_maximumConnections < 2) m_settings.maximumConnections = m_maximumConnections = 2;

    std::vector<RakNet::SocketDescriptor> descriptors;
    unsigned used = 1;
    unsigned peerConnections = m_maximumConnections;
    // Stays -1 for the plain client role, which tells the code after start-up to leave the peer's
    // incoming limit alone.
    int incoming = -1;
    const int sleep = static_cast<int>(global.peerThreadSleepMs);
    switch (role) {
    case MultiplayerStartupSettings::Server:
        TimeStampedDebugMessage("%s Startup in Server mode.", m_logName.c_str());
        if (!m_settings.ports.empty()) {
            if (!BuildSocketDescriptors(descriptors, used)) return FALSE;
            TimeStampedDebugMessage("Server starting with %lu socket descriptors.", static_cast<unsigned long>(used));
        } else {
            TimeStampedDebugMessage("Server starting with default socket descriptor for port %lu.",
                                    static_cast<unsigned long>(global.serverPort));
            descriptors.assign(1, RakNet::SocketDescriptor(static_cast<uint16_t>(global.serverPort), nullptr));
        }
        incoming = static_cast<int>(m_maximumConnections);
        m_listening = TRUE;
        break;
    case MultiplayerStartupSettings::DatabaseServer:
        TimeStampedDebugMessage("%s starting as database server with port %lu.  Max Number of connnections: %lu",
                                m_logName.c_str(), static_cast<unsigned long>(global.databasePort),
                                static_cast<unsigned long>(m_maximumConnections));
        // A database server binds the single shared database port; ports listed in the settings
        // are not used for this role.
        descriptors.assign(1, RakNet::SocketDescriptor(static_cast<uint16_t>(global.databasePort), nullptr));
        incoming = static_cast<int>(m_maximumConnections);
        m_databaseServer = std::make_unique<RakNet::LightweightDatabaseServer>();
        m_peer->AttachPlugin(m_databaseServer.get());
        m_listening = TRUE;
        break;
    case MultiplayerStartupSettings::Client:
    case MultiplayerStartupSettings::DatabaseClient:
        TimeStampedDebugMessage(role == MultiplayerStartupSettings::Client ? "%s starting as client"
                                                                            : "%s starting as database client",
                                m_logName.c_str());
        if (BuildSocketDescriptors(descriptors, used)) {
            TimeStampedDebugMessage("client starting with %lu socket descriptors.", static_cast<unsigned long>(used));
        } else {
            descriptors.assign(1, RakNet::SocketDescriptor());
            used = 1;
        }
        if (role == MultiplayerStartupSettings::Client) {
            // A plain client needs room for its server only, so the peer is started with one
            // connection, while m_maximumConnections keeps the larger configured number.
            peerConnections = 1;
        } else {
            // One place is held back for this engine's own connection to its server: with 50
            // connections, 49 may come in.
            incoming = static_cast<int>(m_maximumConnections) - 1;
            m_databaseClient = std::make_unique<RakNet::LightweightDatabaseClient>();
            m_peer->AttachPlugin(m_databaseClient.get());
        }
        break;
    case MultiplayerStartupSettings::Peer:
        TimeStampedDebugMessage("%s starting as peer", m_logName.c_str());
        if (BuildSocketDescriptors(descriptors, used)) {
            TimeStampedDebugMessage("Server starting with %lu socket descriptors.", static_cast<unsigned long>(used));
        } else {
            descriptors.assign(1, RakNet::SocketDescriptor());
            used = 1;
        }
        incoming = static_cast<int>(m_maximumConnections);
        break;
    default:
        return FALSE;
    }
    // The peer reads `used` entries from the array, so the count must not pass its end.
    if (descriptors.size() < used) used = static_cast<unsigned>(descriptors.size());
#if BX_WIDE
    if (role == MultiplayerStartupSettings::Server || role == MultiplayerStartupSettings::DatabaseServer) {
        std::lock_guard lock(m_proxyLock);
        AttachProxyServer();
    }
#endif
    const RakNet::StartupResult result = m_peer->Startup(peerConnections, sleep, descriptors.data(), used);
    if (result != RakNet::RAKNET_STARTED) {
        // A start-up that opened no socket is a failure the owner must hear of.
        TimeStampedDebugMessage("%s: the peer did not start (result %d)", m_logName.c_str(), static_cast<int>(result));
        m_listening = FALSE;
        return FALSE;
    }
    // Set only after the sockets are open. The incoming password follows for the same new peer,
    // because it is stored in the engine and a fresh peer doesn't have it.
    if (incoming >= 0) m_peer->SetMaximumIncomingConnections(static_cast<unsigned>(incoming));
    ApplyIncomingPassword();
    m_ownGuid = EngineTextFromUtf8(m_peer->GetGuidFromSystemAddress(RakNet::UNASSIGNED_SYSTEM_ADDRESS).ToString());
    // Drops the cached list so that GetLocalAddress collects it again from the new peer. Pointers
    // it handed out earlier end here.
    m_localAddresses.clear();

    // A listening role doesn't dial its list. For the others the first entry goes through
    // ConnectToServer and so becomes the recorded server; later entries, and all entries of the
    // Peer role, are connected without being recorded. A refused Connect is not reported: Startup
    // still returns TRUE, and the outcome arrives later as a packet.
    if (m_settings.serverCount != 0 && !m_listening) {
        for (size_t i = 0; i < m_settings.servers.size(); ++i) {
            const MultiplayerServerEntry& entry = m_settings.servers[i];
            const std::string host = entry.address.ToString(false);
            TimeStampedDebugMessage("%s attempting to connect to %s:%lu", m_logName.c_str(), host.c_str(),
                                    static_cast<unsigned long>(entry.address.GetPort()));
            // The FALSE keeps the server list from being added to while `entry` refers into it.
            if (i == 0 && role != MultiplayerStartupSettings::Peer)
                ConnectToServer(host.c_str(), entry.address.GetPort(), entry.socketIndex, FALSE);
            else if (m_peer)
                m_peer->Connect(host.c_str(), entry.address.GetPort(), PasswordData(), PasswordLength(), entry.socketIndex, kConnectAttempts,
                                kConnectIntervalMs);
        }
    }
    m_gaveUp = FALSE;
    m_passwordRefused = false;
    m_attemptCount = 0;
    m_started = true;
#if BX_WIDE
    if (role == MultiplayerStartupSettings::Server || role == MultiplayerStartupSettings::DatabaseServer)
        StartProxyServerWatch();
#endif
    StartNetworkThread();
    return TRUE;
}

// Reset drops the servers, ports and NAT flag of an earlier session before the role is set, so
// nothing of them leaks into this one. Startup(nullptr) then works from m_settings directly.
BOOL CMultiplayerEngine::StartAsDatabaseServer(uint32_t maximumConnections)
{
    m_settings.Reset();
    m_settings.role = MultiplayerStartupSettings::DatabaseServer;
    m_settings.maximumConnections = maximumConnections;
    return Startup(nullptr);
}

// Port 0 stands for the shared server port, 6112 unless changed. A host text that AddServer does
// not accept leaves the list empty, and the engine then starts without dialling anyone.
BOOL CMultiplayerEngine::StartAsClient(const char* host, uint32_t port)
{
    m_settings.Reset();
    m_settings.role = MultiplayerStartupSettings::Client;
    if (port == 0) port = GetMultiplayerEngineSettings().serverPort;
    m_settings.AddServer(host, static_cast<uint16_t>(port), 0);
    return Startup(nullptr);
}

BOOL CMultiplayerEngine::StartAsDatabaseClient(const char* host, uint32_t port)
{
    m_settings.Reset();
    m_settings.role = MultiplayerStartupSettings::DatabaseClient;
    if (port == 0) port = GetMultiplayerEngineSettings().databasePort;
    m_settings.AddServer(host, static_cast<uint16_t>(port), 0);
    return Startup(nullptr);
}

// Parsing is done before the lock is taken, so the lock covers only the assignments. A nonzero
// port argument overrides one written in the host text. The text is kept even when it doesn't
// parse, as ReconnectToServer dials by text.
void CMultiplayerEngine::RecordServer(const char* host, uint32_t port, uint32_t socketIndex)
{
    SystemAddress address;
    const bool parsed = ParseSystemAddress(address, host, static_cast<uint16_t>(port));
    if (parsed && port != 0) address.SetPort(static_cast<uint16_t>(port));
    std::lock_guard<std::mutex> hold(m_serverLock);
    m_serverSocketIndex = socketIndex;
    if (parsed) m_serverAddress = address;
    m_serverHost = host ? host : "";
}

// Returns one consistent copy of all three values. ReconnectToServer can then call into the peer
// without holding the lock, and never pairs one server's address with another's host.
CMultiplayerEngine::ServerRecord CMultiplayerEngine::Server() const
{
    std::lock_guard<std::mutex> hold(m_serverLock);
    return ServerRecord{m_serverAddress, m_serverHost, m_serverSocketIndex};
}

SystemAddress CMultiplayerEngine::GetServerAddress() const
{
    std::lock_guard<std::mutex> hold(m_serverLock);
    return m_serverAddress;
}

std::string CMultiplayerEngine::GetServerHost() const
{
    std::lock_guard<std::mutex> hold(m_serverLock);
    return m_serverHost;
}

// Without a peer this turns into a client start-up: the address is listed whatever addToList says,
// because Startup dials from the list, and Startup calls back here for the first entry. With a
// peer, the server is recorded even if Connect fails, so that a later reconnect has a target.
BOOL CMultiplayerEngine::ConnectToServer(const char* host, uint32_t port, uint32_t socketIndex, BOOL addToList)
{
    if (!m_peer) {
        m_settings.role = MultiplayerStartupSettings::Client;
        if (port != 0) m_settings.AddServer(host, static_cast<uint16_t>(port), socketIndex);
        return Startup(nullptr);
    }
    if (port > 65535) return FALSE;
    const bool ok = host && m_peer->Connect(host, static_cast<uint16_t>(port), PasswordData(), PasswordLength(), socketIndex, kConnectAttempts,
                                            kConnectIntervalMs);
    if (ok && addToList) m_settings.AddServer(host, static_cast<uint16_t>(port), socketIndex);
    RecordServer(host, port, socketIndex);
    return ok;
}

BOOL CMultiplayerEngine::ConnectTo(const char* host, uint32_t port, uint32_t socketIndex, BOOL addToList)
{
    if (!m_peer || !host || port > 65535) return FALSE;
    const bool ok = m_peer->Connect(host, static_cast<uint16_t>(port), PasswordData(), PasswordLength(), socketIndex, kConnectAttempts,
                                    kConnectIntervalMs);
    if (ok && addToList) m_settings.AddServer(host, static_cast<uint16_t>(port), socketIndex);
    return ok;
}

namespace {
// Turns a port into its position in the list: with {6112, 6113}, port 6113 gives 1. Zero, a
// negative value or an unlisted port gives 0, the first socket.
uint32_t SocketIndexOf(const std::vector<uint32_t>& ports, int32_t portOfInterest)
{
    if (portOfInterest <= 0) return 0;
    const auto found = std::find(ports.begin(), ports.end(), static_cast<uint32_t>(portOfInterest));
    return found == ports.end() ? 0 : static_cast<uint32_t>(found - ports.begin());
}
} // namespace

BOOL CMultiplayerEngine::ConnectTo(const SystemAddress& address, int32_t portOfInterest, BOOL addToList)
{
    const std::string host = address.ToString(false);
    return ConnectTo(host.c_str(), address.GetPort(), SocketIndexOf(m_settings.ports, portOfInterest), addToList);
}

BOOL CMultiplayerEngine::ConnectToServer(const SystemAddress& address, int32_t portOfInterest, BOOL addToList)
{
    const std::string host = address.ToString(false);
    return ConnectToServer(host.c_str(), address.GetPort(), SocketIndexOf(m_settings.ports, portOfInterest), addToList);
}

// FALSE covers several cases: not started, already connected, no recorded host, or the attempt
// limit reached. The attempt count is only read here. When the host text never gave an address,
// the shared server port is used.
BOOL CMultiplayerEngine::ReconnectToServer()
{
    if (!m_peer || !m_started) return FALSE;
    const ServerRecord server = Server();
    if (server.address.IsAssigned() && m_peer->IsConnected(server.address)) return FALSE;
    if (server.host.empty() || m_attemptCount >= m_attemptLimit) return FALSE;
    m_gaveUp = FALSE;
    const uint16_t port = server.address.IsAssigned() ? server.address.GetPort()
                                                      : static_cast<uint16_t>(GetMultiplayerEngineSettings().serverPort);
    return m_peer->Connect(server.host.c_str(), port, PasswordData(), PasswordLength(), server.socketIndex, kConnectAttempts,
                           kConnectIntervalMs);
}

BOOL CMultiplayerEngine::IsConnectedToServer(BOOL includeInProgress)
{
    if (!m_peer || !m_started) return FALSE;
    const SystemAddress server = GetServerAddress();
    return server.IsAssigned() && m_peer->IsConnected(server, includeInProgress != FALSE);
}

// The second test serves a host, which may have connected guests but no recorded server of its
// own.
BOOL CMultiplayerEngine::HasConnectedSystem()
{
    if (IsConnectedToServer(FALSE)) return TRUE;
    return m_peer && m_started && m_peer->NumberOfConnections() > 0;
}

void CMultiplayerEngine::DisconnectAll(BOOL sendNotification)
{
    if (!m_peer) return;
    for (uint32_t i = 0; i < m_maximumConnections; ++i) {
        const SystemAddress address = m_peer->GetSystemAddressFromIndex(i);
        if (address.IsAssigned() && m_peer->IsConnected(address))
            m_peer->CloseConnection(address, sendNotification != FALSE, 0);
    }
}

// Only sets flags and touches neither peer nor thread, so it can be called from a packet handler
// while the peer is still in use. Shutdown clears the request and notify flags but leaves the
// restart flag as set.
void CMultiplayerEngine::RequestShutdown(BOOL restart, BOOL notify)
{
    m_requestedShutdown = TRUE;
    m_restartAfterShutdown = restart;
    m_notifyOnShutdown = notify;
}

// The order matters: connections are closed while the peer still runs, the network thread is
// stopped before the peer it reads is destroyed, and the peer gets its blocking time before
// release. Returns FALSE when there was nothing to shut down.
BOOL CMultiplayerEngine::Shutdown(BOOL sendNotification)
{
    if (!m_peer || !m_started) return FALSE;
    TimeStampedDebugMessage("CMultiplayerEngine::Shutdown for %s. Send Disconnect notification: %lu, Restart: %lu",
                            m_logName.c_str(), static_cast<unsigned long>(sendNotification),
                            static_cast<unsigned long>(m_restartAfterShutdown));
    DisconnectAll(sendNotification);
    StopNetworkThread(true);
    // With notices the peer may block, 300 ms by default, so that the queued disconnect messages
    // still go out; without them it ends at once.
    m_peer->Shutdown(sendNotification ? GetMultiplayerEngineSettings().shutdownBlockMs : 0, 0);
    m_requestedShutdown = FALSE;
    m_notifyOnShutdown = FALSE;
    ReleasePeer();
    m_started = false;
    {
        std::lock_guard<std::mutex> hold(m_serverLock);
        m_serverAddress = RakNet::UNASSIGNED_SYSTEM_ADDRESS;
    }
    m_listening = FALSE;
    m_gaveUp = FALSE;
    m_attemptCount = 0;
    if (!m_restartAfterShutdown) {
        m_defaultNatPorts.clear();
        m_useDefaultNatPorts = FALSE;
    }
    m_ownGuid.clear();
#if BX_WIDE
    ReleaseLibrarySockets();
#endif
    return TRUE;
}

// Can be called repeatedly and on a half-built engine, since resetting an empty pointer does
// nothing. Startup, Shutdown and the destructor all depend on that.
void CMultiplayerEngine::ReleasePeer()
{
#if BX_WIDE
    // The proxy server's threads use the peer: they end before it goes.
    StopProxyThreads();
#endif
    // The peer goes first: it detaches the plugins, which may then go.
    m_peer.reset();
    m_natDebugLogger.reset();
    m_packetLogger.reset();
    m_natServer.reset();
    m_natClient.reset();
    m_upnp.reset();
    ClearGameList();
    m_databaseServer.reset();
    m_databaseClient.reset();
#if BX_WIDE
    ReleaseProxyRoles();
#endif
}

// The new port's position in the list becomes its socket index. After a start-up without listed
// ports that bound 6112, adding 7000 gives {6112, 7000}, and 7000 is bound at index 1. A port
// already listed returns TRUE without a second bind.
BOOL CMultiplayerEngine::AddSocket(uint32_t port, int socketHandle)
{
    if (!m_peer || port > 65535) return FALSE;
    if (std::find(m_settings.ports.begin(), m_settings.ports.end(), port) != m_settings.ports.end()) return TRUE;
    // A start-up without listed ports holds its socket at index 0: list its port first, so that
    // a port's position stays its socket index.
    if (m_settings.ports.empty() && m_peer->GetSocket(0) != -1) {
        m_settings.ports.push_back(m_peer->GetBoundAddress(0).GetPort());
        if (m_settings.ports.back() == port) return TRUE;
    }
    const unsigned index = static_cast<unsigned>(m_settings.ports.size());
    m_settings.ports.push_back(port);
    if (socketHandle != -1) {
        m_peer->AdoptSocket(index, socketHandle);
        return FALSE;
    }
    return m_peer->BindSocket(index, RakNet::SocketDescriptor(static_cast<uint16_t>(port), nullptr)) ? TRUE : FALSE;
}

SystemAddress CMultiplayerEngine::GetInternalAddress() const
{
    if (!m_peer) return RakNet::UNASSIGNED_SYSTEM_ADDRESS;
    const SystemAddress server = GetServerAddress();
    if (server.IsAssigned() && m_peer->IsConnected(server)) {
        const SystemAddress seen = m_peer->GetExternalID(server);
        if (seen.IsAssigned()) return seen;
    }
    return m_peer->GetInternalID(RakNet::UNASSIGNED_SYSTEM_ADDRESS);
}

// Before a start-up, a temporary peer is made just to ask for the addresses and is destroyed on
// return; the texts are copied into the vector, so they outlive it.
bool CMultiplayerEngine::CollectLocalAddresses(std::vector<std::string>& addresses)
{
    addresses.clear();
    std::unique_ptr<CRakPeerWrapper> temporary;
    RakNet::RakPeer* peer = m_peer.get();
    if (!peer) {
        temporary.reset(CreateRakPeerWrapper(__FILE__, __LINE__));
        if (!temporary) return false;
        peer = temporary.get();
    }
    for (unsigned i = 0; i < peer->GetNumberOfAddresses(); ++i) addresses.push_back(peer->GetLocalIP(i));
    return !addresses.empty();
}

// The pointer belongs to the cached list and lasts until that list is cleared, which Startup does.
// An index past the end gives null, so a caller can count up from 0 until it gets null.
const char* CMultiplayerEngine::GetLocalAddress(uint32_t index)
{
    if (m_localAddresses.empty()) CollectLocalAddresses(m_localAddresses);
    return index < m_localAddresses.size() ? m_localAddresses[index].c_str() : nullptr;
}

// The role picks the side: server roles get the server plugin, every other role, Peer included,
// the client plugin. A second call on the same peer returns TRUE and changes nothing; ReleasePeer
// drops both plugins, so a new peer is set up afresh.
BOOL CMultiplayerEngine::SetupNATPunchthrough()
{
    TimeStampedDebugMessage("%s::SetupNATPunchthrough()", m_logName.c_str());
    if (m_natClient || m_natServer) {
        TimeStampedDebugMessage("%s: NAT Punchthrough already setup", m_logName.c_str());
        return TRUE;
    }
    if (!m_peer) return FALSE;
    if (m_settings.role == MultiplayerStartupSettings::Server || m_settings.role == MultiplayerStartupSettings::DatabaseServer) {
        TimeStampedDebugMessage("%s: setting up NAT Punchthrough Server", m_logName.c_str());
        m_natServer.reset(new (std::nothrow) RakNet::NatPunchthroughServer());
        if (!m_natServer) return FALSE;
        TimeStampedDebugMessage("%s: Attaching NAT Punchthrough plugin", m_logName.c_str());
        m_peer->AttachPlugin(m_natServer.get());
        return TRUE;
    }
    m_upnp = std::make_unique<UPNPNAT>();
    m_upnp->init(1, 100);
    TimeStampedDebugMessage("%s: setting up NAT Punchthrough Client", m_logName.c_str());
    m_natClient.reset(new (std::nothrow) RakNet::NatPunchthroughClient());
    if (!m_natClient) return FALSE;
    // The packet logger pointer is null when packet logging is off.
    m_natDebugLogger = std::make_unique<RakNet::NatPunchthroughDebugInterface_PacketLogger>(m_packetLogger.get());
    m_natClient->SetDebugInterface(m_natDebugLogger.get());
    // The timing is changed before the plugin is attached, so no punch attempt runs with the
    // defaults. The two 800 values are milliseconds.
    RakNet::PunchthroughConfiguration* timing = m_natClient->GetPunchthroughConfiguration();
    timing->TIME_BETWEEN_PUNCH_ATTEMPTS_EXTERNAL = 800;
    timing->MAX_PREDICTIVE_PORT_RANGE = 3;
    timing->EXTERNAL_IP_WAIT_BETWEEN_PORTS = 800;
    timing->retryOnFailure = false;
    TimeStampedDebugMessage("%s: Attaching NAT Punchthrough plugin", m_logName.c_str());
    m_peer->AttachPlugin(m_natClient.get());
    return TRUE;
}

// May be called before there is a peer: the text is stored, and Startup applies it once the peer
// runs. On a live peer it takes effect at once.
void CMultiplayerEngine::SetIncomingPassword(const std::string& password)
{
    m_incomingPassword = password;
    ApplyIncomingPassword();
}

void CMultiplayerEngine::ApplyIncomingPassword()
{
    if (!m_peer) return;
    // A null pointer with length 0 tells the peer to ask for no password. Otherwise the length is
    // passed along, so the password may hold zero bytes.
    if (m_incomingPassword.empty())
        m_peer->SetIncomingPassword(nullptr, 0);
    else
        m_peer->SetIncomingPassword(m_incomingPassword.data(), static_cast<int>(m_incomingPassword.size()));
}
