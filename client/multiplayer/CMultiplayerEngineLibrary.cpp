// The client library's parts of the multiplayer engine: its socket layer, and the UDP proxy roles
// of a client (a proxy client) and of a server (a coordinator, and a proxy server that logs in to
// the coordinators of "Setup" and keeps trying them from its watchdog and reconnect threads).
#include "client/multiplayer/CMultiplayerEngineLibrary.h"

#include <algorithm>
#include <atomic>
#include <mutex>

#include "client/multiplayer/CDefaultUDPProxyClientResultHandler.h"
#include "client/multiplayer/CDefaultUDPProxyServerResultHandler.h"
#include "client/multiplayer/LibrarySocketLayer.h"
#include "client/multiplayer/SocketFork.h"
#include "engine/multiplayer/CMultiplayerEngine.h"
#include "engine/multiplayer/CRakPeerWrapper.h"
#include "engine/foundation/CThread.h"
#include "engine/foundation/DebugLog.h"
#include "engine/foundation/PrefsFile.h"
#include "platform/raknet/LightweightDatabaseClient.h"
#include "platform/raknet/LightweightDatabaseServer.h"
#include "platform/raknet/UDPProxyClient.h"
#include "platform/raknet/UDPProxyCoordinator.h"
#include "platform/raknet/UDPProxyServer.h"

using RakNet::SystemAddress;

// Gives the engine its socket layer and its UDP proxy roles. SetupUDPProxy makes a proxy client
// or, if the settings ask for it, a coordinator; SetupUDPProxyServer reads the coordinator list,
// attaches the proxy server and connects to each coordinator. The login follows later, when
// HandleProxyConnectionEvent sees the connection accepted, and a lost connection starts the
// reconnect thread there. The watchdog repeats the set-up at intervals. m_proxyLock guards the
// roles and the list, m_proxyThreadLock the two thread objects, and m_proxySetupRunning lets one
// set-up run at a time.
static_assert(BX_WIDE, "the library's engine is built with UTF-16 texts");

namespace {

constexpr char kDefaultCoordinatorPassword[] = "tralvek";
constexpr unsigned kCoordinatorConnectAttempts = 7;
constexpr unsigned kCoordinatorConnectIntervalMs = 500;
// Bounds the numbered keys at two digits, so the longest, ProxyCoordinatorPort99, takes 23
// characters with its terminator and fits the 32-character key buffers.
constexpr int kMaxCoordinators = 99;

// A plain pointer that is not owned here, so the file object must outlive its use by the engines.
// While it is null the built-in password applies and neither the coordinator nor the proxy server
// is set up.
std::atomic<PrefsFile*> g_settingsFile{nullptr};
// Shared by all engines of the process. SetupUDPProxyServer sets it once a coordinator is known,
// and until then HandleProxyConnectionEvent ignores every packet.
std::atomic<bool> g_proxyServerEnabled{false};

// The proxy roles' log lines go to the time-stamped debug output.
void ProxyLine(const std::string& line) { TimeStampedDebugMessage("%s", line.c_str()); }

// A read of "Setup" straight from the file: no cache, nothing written back.
struct DirectSetupReader {
    explicit DirectSetupReader(PrefsFile& file) : direct(file.GetPath().c_str(), true) {}
    PrefsFile direct;
};

} // namespace

// --- Settings ------------------------------------------------------------------------------

void SetLibrarySettingsFile(PrefsFile* file) { g_settingsFile.store(file); }
PrefsFile* GetLibrarySettingsFile() { return g_settingsFile.load(); }

// Reads the file again on each call, so a changed password is used from the next login or
// coordinator set-up on. A missing or empty entry gives the built-in default.
std::string GetCoordinatorPassword()
{
    PrefsFile* file = GetLibrarySettingsFile();
    if (!file) return kDefaultCoordinatorPassword;
    DirectSetupReader reader(*file);
    const std::u16string password = reader.direct.ReadString(u"Setup", u"ProxyCoordinatorPassword", u"");
    return password.empty() ? std::string(kDefaultCoordinatorPassword) : EngineTextToUtf8(password);
}

bool IsProxyServerEnabled() { return g_proxyServerEnabled.load(); }

ProxyServerTimings& GetProxyServerTimings()
{
    // One instance for the whole process, handed out by reference, so a change reaches every
    // engine's threads the next time they read it.
    static ProxyServerTimings timings;
    return timings;
}

// --- The library's peer --------------------------------------------------------------------

void CMultiplayerEngine::SetUpLibraryPeer()
{
    // A socket layer already set on the engine takes precedence; the peer then gets only the
    // throttle and the log, and no LibrarySocketLayer is made.
    if (m_socketLayer) {
        m_peer->SetSocketLayer(m_socketLayer);
        m_peer->SetConnectionThrottle(RakNet::RakPeer::LIBRARY_THROTTLE_MS);
        m_peer->SetConnectionLog(ProxyLine);
        return;
    }
    // Made once and kept, so a later set-up of the peer reuses the same layer. The cast below
    // relies on the member holding the type created here.
    if (!m_librarySocketLayer) m_librarySocketLayer = std::make_unique<LibrarySocketLayer>();
    ConfigureLibraryPeer(*m_peer, static_cast<LibrarySocketLayer&>(*m_librarySocketLayer));
}

void CMultiplayerEngine::ReleaseLibrarySockets() { CloseForkedSockets(); }

// --- Proxy roles ---------------------------------------------------------------------------

bool CMultiplayerEngine::AttachProxyServer()
{
    if (m_proxyServer || !m_peer) return false;
    m_proxyServerHandler = std::make_unique<CDefaultUDPProxyServerResultHandler>();
    m_proxyServer = std::make_unique<RakNet::UDPProxyServer>();
    m_proxyServer->SetLog(ProxyLine);
    m_proxyServer->SetResultHandler(m_proxyServerHandler.get());
    m_peer->AttachPlugin(m_proxyServer.get());
    return true;
}

CDefaultUDPProxyClientResultHandler* CMultiplayerEngine::GetProxyClientResultHandler() const
{
    // The only client handler an engine makes is the library's default one.
    return static_cast<CDefaultUDPProxyClientResultHandler*>(m_proxyClientHandler.get());
}

// The role decides the branch: client, database client and peer get a proxy client, made on the
// first call and kept; all other roles can become a coordinator if Setup asks for it. The result
// is TRUE in both branches, also when no coordinator is wanted.
BOOL CMultiplayerEngine::SetupUDPProxy()
{
    const int32_t role = m_settings.role;
    if (role == MultiplayerStartupSettings::Client || role == MultiplayerStartupSettings::DatabaseClient ||
        role == MultiplayerStartupSettings::Peer) {
        std::lock_guard lock(m_proxyLock);
        if (!m_proxyClient) {
            m_proxyClient = std::make_unique<RakNet::UDPProxyClient>();
            m_proxyClient->SetLog(ProxyLine);
            m_peer->AttachPlugin(m_proxyClient.get());
            m_proxyClientHandler = std::make_unique<CDefaultUDPProxyClientResultHandler>(m_peer.get());
            m_proxyClient->SetResultHandler(m_proxyClientHandler.get());
        }
        return TRUE;
    }
    PrefsFile* file = GetLibrarySettingsFile();
    if (file && file->ReadInt(u"Setup", u"IsProxyCoordinator", 0) != 0) {
        TimeStampedDebugMessage("%s: UDP Proxy Coordinator is enabled [Server].", m_logName.c_str());
        std::lock_guard lock(m_proxyLock);
        if (!m_proxyCoordinator) {
            m_proxyCoordinator = std::make_unique<RakNet::UDPProxyCoordinator>();
            m_proxyCoordinator->SetLog(ProxyLine);
            // The prefix is read only when the coordinator is made, whereas the password below is
            // refreshed on every call.
            DirectSetupReader reader(*file);
            m_proxyCoordinator->SetDefaultServerPrefix(
                EngineTextToUtf8(reader.direct.ReadString(u"Setup", u"ProxyDefaultServerPrefix", u"")));
            m_peer->AttachPlugin(m_proxyCoordinator.get());
        }
        m_proxyCoordinator->SetRemoteLoginPassword(GetCoordinatorPassword());
    } else {
        TimeStampedDebugMessage("%s: Not running as UDP Proxy Coordinator.", m_logName.c_str());
    }
    return TRUE;
}

// Can be called again at any time, and the watchdog does so: the list is kept once filled, the
// server is attached once, and only coordinators without a connection are contacted.
void CMultiplayerEngine::SetupUDPProxyServer()
{
    if (m_settings.role != MultiplayerStartupSettings::DatabaseServer) return;
    PrefsFile* file = GetLibrarySettingsFile();
    if (!file) return;
    std::vector<SystemAddress> coordinators;
    {
        std::lock_guard lock(m_proxyLock);
        // The file is read only while the list is empty, so once a coordinator is known, later
        // edits of the list are not picked up.
        if (m_coordinators.empty()) {
            DirectSetupReader reader(*file);
            for (int i = 1; i <= kMaxCoordinators; ++i) {
                char16_t ipKey[32];
                char16_t portKey[32];
                // The first entry has no number: ProxyCoordinatorIP, then ProxyCoordinatorIP2,
                // ProxyCoordinatorIP3 and so on.
                const std::u16string suffix = i == 1 ? u"" : EngineTextFromUtf8(std::to_string(i));
                const std::u16string ip = u"ProxyCoordinatorIP" + suffix;
                const std::u16string portName = u"ProxyCoordinatorPort" + suffix;
                std::copy(ip.c_str(), ip.c_str() + ip.size() + 1, ipKey);
                std::copy(portName.c_str(), portName.c_str() + portName.size() + 1, portKey);
                const std::string host = EngineTextToUtf8(reader.direct.ReadString(u"Setup", ipKey, u""));
                const int32_t port = reader.direct.ReadInt(u"Setup", portKey, 0);
                // The first entry with neither host nor port ends the list; a half-filled or
                // faulty one is only skipped. With entries 1, 2 and 4 present, reading stops at 3
                // and entry 4 is not seen.
                if (host.empty() && port < 1) break;
                if (port < 1 || port > 65535) {
                    TimeStampedDebugMessage("%s: coordinator %i skipped: port %ld out of range", m_logName.c_str(), i,
                                            static_cast<long>(port));
                    continue;
                }
                SystemAddress address;
                if (host.empty() || !address.SetBinaryAddress(host.c_str())) {
                    TimeStampedDebugMessage("%s: coordinator %i skipped: \"%s\" does not resolve", m_logName.c_str(), i,
                                            host.c_str());
                    continue;
                }
                if (address.binaryAddress == 0 || address.binaryAddress == 0xFFFFFFFFu) continue;
                address.SetPort(static_cast<uint16_t>(port));
                // Compared after resolving, so two names for the same address and port give one
                // coordinator.
                if (std::find(m_coordinators.begin(), m_coordinators.end(), address) == m_coordinators.end())
                    m_coordinators.push_back(address);
            }
        }
        // Works on a copy from here on, so the lock is not held while connecting.
        coordinators = m_coordinators;
    }
    if (coordinators.empty()) {
        TimeStampedDebugMessage("%s: UDP ProxyServer is not enabled from this server [Server].", m_logName.c_str());
        return;
    }
    g_proxyServerEnabled.store(true);
    // The exchange lets one thread through; a second caller leaves at once, since the running
    // set-up does the same work. Every path after this line must reach the store of 0 at the end,
    // or no later set-up would run.
    if (m_proxySetupRunning.exchange(1) != 0) return;
    {
        std::lock_guard lock(m_proxyLock);
        if (AttachProxyServer()) {
            for (const SystemAddress& coordinator : coordinators) {
                const std::string text = coordinator.ToString(true);
                TimeStampedDebugMessage("UDP ProxyServer is ENABLED from this server [Server] using coordinator %s.",
                                        text.c_str());
                TimeStampedLogLine("UDP ProxyServer is ENABLED from this server [Server] using coordinator %s.",
                                   text.c_str());
            }
        }
    }
    for (const SystemAddress& coordinator : coordinators) {
        // Skipping live connections is what makes the repeated calls cheap and keeps them from
        // disturbing a coordinator already in use.
        if (!m_peer || m_peer->IsConnected(coordinator)) continue;
        const std::string text = coordinator.ToString(true);
        TimeStampedDebugMessage("UDP ProxyServer is atempting to connect to coordinator at %s.", text.c_str());
        TimeStampedLogLine("UDP ProxyServer is atempting to connect to coordinator at %s.", text.c_str());
        const std::string host = coordinator.ToString(false);
        // Only starts the attempt; the login waits for the accepted connection in
        // HandleProxyConnectionEvent.
        m_peer->Connect(host.c_str(), coordinator.GetPort(), nullptr, 0, 0, kCoordinatorConnectAttempts,
                        kCoordinatorConnectIntervalMs);
    }
    m_proxySetupRunning.store(0);
}

bool CMultiplayerEngine::IsCoordinatorAddress(const SystemAddress& address) const
{
    std::lock_guard lock(m_proxyLock);
    return std::find(m_coordinators.begin(), m_coordinators.end(), address) != m_coordinators.end();
}

std::vector<SystemAddress> CMultiplayerEngine::GetCoordinators() const
{
    std::lock_guard lock(m_proxyLock);
    return m_coordinators;
}

// Sleeps on the thread's stop event instead of a plain Sleep, so a stop request ends the wait
// early. True means that the thread has to end.
bool CMultiplayerEngine::ProxyThreadSleep(CThread* thread, uint32_t ms)
{
    return thread->isStopEventSignaled(ms) != 0;
}

void CMultiplayerEngine::StartProxyServerWatch()
{
    SetupUDPProxyServer();
    // Without coordinators there is nothing to watch, and no thread is made.
    if (GetCoordinators().empty()) return;
    std::lock_guard lock(m_proxyThreadLock);
    if (m_watchdog) return;
    // Made suspended, so that the thread finds its object when it starts.
    m_watchdog = std::make_unique<CThread>(&CMultiplayerEngine::ProxyServerWatchProc, this, 0, 1);
    m_watchdog->SetName("ProxyServerWatch");
    m_watchdog->Resume();
}

unsigned CMultiplayerEngine::ProxyServerWatchProc(void* data)
{
    auto* engine = static_cast<CMultiplayerEngine*>(data);
    CThread* self = nullptr;
    {
        std::lock_guard lock(engine->m_proxyThreadLock);
        self = engine->m_watchdog.get();
    }
    // Null when StopProxyThreads took the thread object before this procedure got to read it.
    if (!self) return 0;
    for (;;) {
        if (self->isStopEventSignaled(0)) break;
        // The wait comes first, because StartProxyServerWatch has just done a set-up itself.
        if (engine->ProxyThreadSleep(self, GetProxyServerTimings().watchdogIntervalMs)) break;
        engine->SetupUDPProxyServer();
        if (self->isStopEventSignaled(0) || engine->GetCoordinators().empty()) break;
    }
    return 0;
}

// Starts at most one reconnect thread. Several coordinators lost in quick succession need no more,
// since one set-up goes through the whole list.
void CMultiplayerEngine::ReconnectToCoordinators()
{
    if (m_reconnectRunning.load() != 0) return;
    std::lock_guard lock(m_proxyThreadLock);
    if (m_reconnectThread) {
        // A thread still running is left to do the work; a finished one is replaced, as its object
        // stays behind after the procedure returns.
        if (m_reconnectThread->getExitCode() == kThreadStillActive) return;
        m_reconnectThread.reset();
    }
    m_reconnectThread = std::make_unique<CThread>(&CMultiplayerEngine::ReconnectProc, this, 0, 1);
    m_reconnectThread->SetName("ProxyServerReconnect");
    m_reconnectThread->Resume();
}

unsigned CMultiplayerEngine::ReconnectProc(void* data)
{
    auto* engine = static_cast<CMultiplayerEngine*>(data);
    CThread* self = nullptr;
    {
        std::lock_guard lock(engine->m_proxyThreadLock);
        self = engine->m_reconnectThread.get();
    }
    if (!self || engine->m_reconnectRunning.exchange(1) != 0) return 0;
    const ProxyServerTimings& timings = GetProxyServerTimings();
    bool stopped = false;
    // A set-up in progress is given up to two waits to finish. If it still runs after both, the
    // call below returns at its own m_proxySetupRunning test.
    if (engine->m_proxySetupRunning.load() != 0) {
        stopped = engine->ProxyThreadSleep(self, timings.reconnectWaitMs);
        if (!stopped && engine->m_proxySetupRunning.load() != 0)
            stopped = engine->ProxyThreadSleep(self, timings.reconnectSecondWaitMs);
    }
    // Cleared before the set-up, so the flag covers the waiting only; during the set-up itself the
    // exit code test in ReconnectToCoordinators holds back a second thread.
    engine->m_reconnectRunning.store(0);
    if (!stopped && !self->isStopEventSignaled(0)) engine->SetupUDPProxyServer();
    return 0;
}

void CMultiplayerEngine::StopProxyThreads()
{
    std::unique_ptr<CThread> watchdog;
    std::unique_ptr<CThread> reconnect;
    {
        // The thread objects are moved out under the lock and stopped without it: both procedures
        // take this lock as they start, so holding it during Stop could keep a thread from ending.
        std::lock_guard lock(m_proxyThreadLock);
        watchdog = std::move(m_watchdog);
        reconnect = std::move(m_reconnectThread);
    }
    // A thread that does not end in time is asked again and kept: it may still run.
    for (std::unique_ptr<CThread>* thread : {&watchdog, &reconnect}) {
        if (!*thread) continue;
        if (!(*thread)->Stop(1)) {
            TimeStampedDebugMessage("%s: a proxy server thread did not end in time", m_logName.c_str());
            (*thread)->Stop(0);
            // Gives up the object without destroying it, because the procedure still uses its raw
            // pointer to it for the stop event.
            thread->release();
        }
    }
}

// The plugins go before the result handlers, to which they were given raw pointers. The proxy
// threads should be stopped first, since a watchdog pass after this would attach a new proxy
// server.
void CMultiplayerEngine::ReleaseProxyRoles()
{
    std::lock_guard lock(m_proxyLock);
    m_proxyCoordinator.reset();
    m_proxyServer.reset();
    m_proxyClient.reset();
    m_proxyClientHandler.reset();
    m_proxyServerHandler.reset();
}

// Handles connection events that come from a listed coordinator and returns true for those;
// everything else, including other packets from a coordinator, is left to the caller. The length
// test guards the read of the first byte.
bool CMultiplayerEngine::HandleProxyConnectionEvent(RakNet::Packet* packet)
{
    if (!packet || packet->length == 0 || !IsProxyServerEnabled() || !IsCoordinatorAddress(packet->systemAddress))
        return false;
    switch (packet->data[0]) {
    case RakNet::ID_CONNECTION_REQUEST_ACCEPTED:
    // A connection opened by the coordinator leads to a login just like one this server asked for.
    case RakNet::ID_NEW_INCOMING_CONNECTION: {
        const std::string host = packet->systemAddress.ToString(false);
        TimeStampedDebugMessage("%s: UDP ProxyServer is atempting to log into coordinator %s:%i", m_logName.c_str(),
                                host.c_str(), int(packet->systemAddress.GetPort()));
        RakNet::UDPProxyServer* server = nullptr;
        {
            std::lock_guard lock(m_proxyLock);
            server = m_proxyServer.get();
        }
        // With no proxy server attached the login is left out, but the event still counts as
        // handled.
        if (server) server->LoginToCoordinator(GetCoordinatorPassword(), packet->systemAddress);
        return true;
    }
    case RakNet::ID_DISCONNECTION_NOTIFICATION:
        TimeStampedDebugMessage("Disconnected from proxy coordinator. Attempting to reconnect.");
        ReconnectToCoordinators();
        return true;
    case RakNet::ID_CONNECTION_LOST:
    case RakNet::ID_REMOTE_CONNECTION_LOST:
        TimeStampedDebugMessage("Lost connection to proxy coordinator. Attempting to reconnect.");
        ReconnectToCoordinators();
        return true;
    default:
        return false;
    }
}

// A database client sends the removal to its server and then reports an update; an engine with the
// database server removes the row from its own table, where the password plays no part. With
// neither, only the log line is written.
void CMultiplayerEngine::RemoveDatabaseRecord(const char* tableName, const char* password, uint32_t rowId)
{
    TimeStampedDebugMessage("RemoveDatabaseRecord with row ID %lu", static_cast<unsigned long>(rowId));
    if (m_databaseClient) {
        m_databaseClient->RemoveRow(tableName, password, rowId, GetServerAddress(), false);
        SendDatabaseUpdated(1);
        return;
    }
    if (!m_databaseServer || !tableName) return;
    // The table is looked up and changed under one lock, so the pointer from GetTable is used only
    // while the tables are held.
    m_databaseServer->LockTables();
    DataStructures::Table* table = m_databaseServer->GetTable(tableName);
    // An unknown table or the row ID 0xFFFFFFFF removes nothing, and the tables are unlocked all
    // the same.
    if (table && rowId != 0xFFFFFFFFu) table->RemoveRow(rowId);
    m_databaseServer->UnlockTables();
}
