// The connection manager's start, client thread, end of session and stop.
#include "client/multiplayer/QPLConnectionManager.h"

#include <algorithm>
#include <filesystem>
#include <new>

#include "client/core/CQPL_GameData.h"
#include "client/core/HighResTimer.h"
#include "client/core/QPL_CLIENT.h"
#include "client/multiplayer/CCheckForAvailableConnectionsHelper.h"
#include "client/multiplayer/CDefaultUDPProxyClientResultHandler.h"
#include "client/multiplayer/ConnectionPackets.h"
#include "client/multiplayer/CurrentEngineOperations.h"
#include "client/multiplayer/ConnectionCallbacks.h"
#include "client/multiplayer/LibrarySettingsFile.h"
#include "client/multiplayer/OverlayStatusWindows.h"
#include "client/multiplayer/PeerProxy.h"
#include "client/multiplayer/ProxyRegistry.h"
#include "client/multiplayer/SocketFork.h"
#include "engine/multiplayer/CMultiplayerEngine.h"
#include "client/multiplayer/CMultiplayerEngineLibrary.h"
#include "engine/foundation/CThread.h"
#include "engine/foundation/DebugLog.h"
#include "engine/foundation/StringUtils.h"
#include "engine/foundation/TickCounter.h"
#include "platform/raknet/NatPunchthroughClient.h"
#include "platform/raknet/RakClock.h"
#include "platform/win32/CommandLine.h"
#include "platform/win32/Registry.h"
#include "platform/win32/Synch.h"
#include "platform/win32/Errors.h"
#include "platform/win32/Handles.h"
#include "platform/win32/Threads.h"
#include "platform/win32/Time.h"

// The connection messages' disconnect message, referenced weakly: a program that links the
// manager without the messages (the client core's tests) only logs the disconnection.
void ShowDisconnectMessage() __attribute__((weak));

namespace {

// Runs one multiplayer client session at a time. A start creates the engine and a client thread,
// the thread makes passes until it is told to stop, and its end of session shuts the engine down
// and deletes it. A ready event links the sessions: a start waits for it and resets it, and the
// end of session sets it again. The engine pointer, thread object, event and user row change under
// m_lock, while atomics carry the flags between threads. The end of session takes m_lock itself,
// so waiting for the thread has to happen with the lock released.
constexpr const char16_t* kReadyEventName = u"ReadyToInitializeMultiplayerClientEvent";
constexpr const char16_t* kRegistryKey = u"Software\\Velmora\\Norvask";
constexpr uint32_t kDefaultMaximumPlayers = 10;
constexpr uint32_t kAttemptLimit = 4;
constexpr uint32_t kShutdownBlockMs = 300;
constexpr uint8_t kNoticeChannel = 2;

// The output is written only when the value exists as a four-byte REG_DWORD. Callers therefore
// preset their default and may ignore the result: with the key missing, EnableDefaultNATPorts
// stays 1 and SkipNAT stays 0.
bool ReadRegistryDword(const char16_t* name, DWORD& value)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kRegistryKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    DWORD read = 0, size = sizeof read, type = 0;
    const bool found = RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&read), &size) ==
                           ERROR_SUCCESS &&
                       type == REG_DWORD && size == sizeof read;
    RegCloseKey(key);
    if (found) value = read;
    return found;
}

// Only the letters A to Z change, which is enough for the switches looked for here; other
// characters pass through as they are.
std::u16string Lowered(const std::u16string& text)
{
    std::u16string out = text;
    for (char16_t& c : out)
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    return out;
}

// The switch is found anywhere in the line, also as part of a longer word. A new switch whose text
// contains an existing one would therefore turn on both. Both arguments must already be in lower
// case.
bool HasSwitch(const std::u16string& loweredCommandLine, const char16_t* lowered)
{
    return loweredCommandLine.find(lowered) != std::u16string::npos;
}

std::u16string ProcessCommandLine()
{
    const char16_t* line = GetCommandLineW();
    return line ? std::u16string(line) : std::u16string();
}

// A punchthrough failure reaches the ladder once, as the packet the plugin also delivers on the
// client thread; the plugin's own report comes from the peer's thread and is only logged.
void OnPunchthroughFailed(const char* address, unsigned short port, const char* guid)
{
    TimeStampedDebugMessage("NAT punchthrough to %s (%s:%u) failed (CONNECTION ACTIVITY)", guid ? guid : "",
                            address ? address : "", static_cast<unsigned>(port));
}

// The proxy client's failures come from the network thread: the ladder takes them at its next pass.
void OnProxyFailed(const std::u16string& address, uint32_t port, const std::u16string& text)
{
    OnConnectionAttemptFailed(address, static_cast<uint16_t>(port), text);
}

} // namespace

QPLConnectionManager& QPLConnectionManager::Instance()
{
    // Lives until the library is unloaded; never destroyed while a client thread could run.
    static QPLConnectionManager* manager = new QPLConnectionManager();
    return *manager;
}

QPLConnectionManager::QPLConnectionManager() = default;
QPLConnectionManager::~QPLConnectionManager() = default;

// The stored id is 0 until the client thread has written its own and again after its end of
// session, so the answer is false in both spans. The start and the stop ask this so that the
// client thread does not wait for itself.
bool QPLConnectionManager::IsOnClientThread() const
{
    const DWORD id = m_threadId.load();
    return id != 0 && id == GetCurrentThreadId();
}

bool QPLConnectionManager::HasReadyEvent()
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    return m_readyEvent != nullptr;
}

// The new address is used by the next start or connect call; a connection already made is not
// touched. With an empty host a start still creates the engine and the thread, but connects to
// nothing and returns 0.
void QPLConnectionManager::SetFacilitator(const std::string& host, uint32_t port)
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    m_facilitatorHost = host;
    m_facilitatorPort = port;
}

std::string QPLConnectionManager::GetFacilitatorHost()
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    return m_facilitatorHost;
}

uint32_t QPLConnectionManager::GetFacilitatorPort()
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    return m_facilitatorPort;
}

bool QPLConnectionManager::IsEngineRunning()
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    return m_engine && m_engine->IsStarted();
}

bool QPLConnectionManager::ConnectToFacilitator()
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    if (!m_engine || !m_engine->IsStarted() || m_facilitatorHost.empty()) return false;
    return m_engine->ConnectToServer(m_facilitatorHost.c_str(), m_facilitatorPort, 0, FALSE) != FALSE;
}

// Called from the client thread's loop. The start it calls finds the engine present, so it creates
// neither engine nor thread and only tidies the connections and connects again. On another thread
// that start would wait for the ready event, which stays reset while the session runs.
void QPLConnectionManager::ReconnectToFacilitator()
{
    if (GetFacilitatorHost().empty()) return;
    CMultiplayerEngine* engine = nullptr;
    {
        std::lock_guard<std::recursive_mutex> hold(m_lock);
        engine = m_engine;
    }
    // The engine lives until this thread's session ends, so it is read here without the lock.
    if (engine && engine->IsConnectedToServer(TRUE)) return;
    TimeStampedDebugMessage("Reconnecting to the NAT facilitator (CONNECTION ACTIVITY)");
    InitializeMultiplayerClient(1);
}

// False means the registry turned the default ports off. True can still come with an empty list,
// so the caller tests for that too. With no registry values the range is 6112 to 6200 in steps of
// two, which gives 45 ports, sorted from 6200 down to 6112.
bool QPLConnectionManager::GetDefaultNATPorts(std::vector<uint32_t>& ports)
{
    DWORD enabled = 1;
    ReadRegistryDword(u"EnableDefaultNATPorts", enabled);
    if (enabled != 1) return false;
    DWORD start = 6112, end = 6200;
    ReadRegistryDword(u"DefaultNATPortStart", start);
    ReadRegistryDword(u"DefaultNATPortEnd", end);
    // Ports are 16-bit: a range reaching past 65535 is cut there.
    if (start > 65535 || end > 65535) {
        TimeStampedDebugMessage("QPL: default NAT ports %lu-%lu reach past 65535; the range ends at 65535",
                                static_cast<unsigned long>(start), static_cast<unsigned long>(end));
        // The cut also keeps the loop's counter far from the DWORD limit, where adding 2 could
        // wrap round and never pass the end. A start beyond 65535 is left alone: 70000-80000
        // becomes 70000-65535 and falls into the empty branch below.
        end = std::min<DWORD>(end, 65535);
    }
    // The end must lie above the start, so a range such as 6112-6112 counts as empty and is logged
    // as such.
    if (end > start && start > 0) {
        ports.reserve(std::max<size_t>((end - start) / 2, 10));
        for (DWORD port = start; port <= end; port += 2) ports.push_back(port);
        std::sort(ports.begin(), ports.end(), [](uint32_t a, uint32_t b) { return a > b; });
    } else if (start >= end) {
        TimeStampedDebugMessage("QPL: default NAT port range %lu-%lu is empty; no default ports",
                                static_cast<unsigned long>(start), static_cast<unsigned long>(end));
    }
    return true;
}

int32_t QPLConnectionManager::ReadConnectionMode(const std::u16string& commandLine)
{
    DWORD registry = 0;
    ReadRegistryDword(u"ConnectionMode", registry);
    // Held in 64 bits so that a registry value such as 4294967295 stays positive and reaches the
    // default case, which turns unknown values into the normal mode.
    int64_t mode = registry;
    const std::u16string lowered = Lowered(commandLine);
    // The mode is the index plus one, so "/natonly" gives 2, and reordering this array would
    // change what each switch selects. A switch overrides the registry value. If several are
    // given, the one that stands first here wins, whatever their order on the command line.
    static const char16_t* const kSwitches[] = {u"/directconnectonly", u"/natonly", u"/serverproxyonly",
                                                u"/peerproxyonly"};
    for (size_t i = 0; i < std::size(kSwitches); ++i)
        if (HasSwitch(lowered, kSwitches[i])) {
            mode = static_cast<int64_t>(i + 1);
            break;
        }
    switch (mode) {
    case kConnectionModeNormal: TimeStampedDebugMessage("QPL: Connection mode is NORMAL (CONNECTION ACTIVITY)"); break;
    case kConnectionModeDirectOnly:
        TimeStampedDebugMessage("QPL: Connection mode is USE DIRECTCONNECT ONLY (CONNECTION ACTIVITY)");
        break;
    case kConnectionModeNATOnly: TimeStampedDebugMessage("QPL: Connection mode is USE NAT ONLY (CONNECTION ACTIVITY)"); break;
    case kConnectionModeServerProxyOnly:
        TimeStampedDebugMessage("QPL: Connection mode is USE SERVERPROXY ONLY (CONNECTION ACTIVITY)");
        break;
    case kConnectionModePeerProxyOnly:
        TimeStampedDebugMessage(
            "QPL: Connection mode is USE DIRECTCONNECT (to host) / PEERPROXY (to others) ONLY (CONNECTION ACTIVITY)");
        break;
    default:
        TimeStampedDebugMessage("QPL: Connection mode is UNKNOWN. Defaulting to USE ALL.");
        mode = kConnectionModeNormal;
        break;
    }
    return static_cast<int32_t>(mode);
}

// The switch can only turn skipping on; nothing on the command line undoes a registry value. Any
// nonzero registry value is returned as 1.
int32_t QPLConnectionManager::ReadSkipNAT(const std::u16string& commandLine)
{
    DWORD skip = 0;
    ReadRegistryDword(u"SkipNAT", skip);
    if (HasSwitch(Lowered(commandLine), u"/skipnat")) skip = 1;
    return skip ? 1 : 0;
}

// Both callers hold m_lock. The forks, the peer proxy's players and links and the recorded proxy
// addresses are dropped together, because a route or address left from one session would otherwise
// be applied to the players of the next.
void QPLConnectionManager::ResetSocketForks()
{
    ShutdownAllForks();
    PeerProxy::Instance().Clear();
    ClearProxyRegistry();
}

namespace {

// Deletes the engine's own earlier packet logs ("QPLMultiplayerEngine_*.csv", any letter case)
// from the folder; nothing else of the folder is touched.
void DeleteEnginePacketLogs(const std::u16string& folder)
{
    if (folder.empty()) return;
    std::error_code error;
    const std::filesystem::path path(ToUtf8(folder.c_str()));
    // A folder that cannot be opened, or a step that fails, sets the error code and ends the walk
    // without a report.
    for (std::filesystem::directory_iterator it(path, error), end; !error && it != end; it.increment(error)) {
        std::string name = it->path().filename().string();
        for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        const std::string prefix = "qplmultiplayerengine_";
        // The prefix has 21 characters and the ending 4, so a name needs at least 26.
        // "QPLMultiplayerEngine_1.csv" is deleted, while "QPLMultiplayerEngine_.csv", with nothing
        // between the two parts, is kept.
        if (name.size() > prefix.size() + 4 && name.compare(0, prefix.size(), prefix) == 0 &&
            name.compare(name.size() - 4, 4, ".csv") == 0 && it->is_regular_file(error)) {
            std::error_code ignored;
            std::filesystem::remove(it->path(), ignored);
        }
    }
}

} // namespace

// Builds and configures an engine but does not start it; the caller does that through Startup once
// a facilitator is set. The registry and the command line are read here, so a changed setting
// takes effect with the next engine and not on a reconnect. The result is null when memory runs
// out; otherwise the manager keeps it until EndOfSession deletes it.
CMultiplayerEngine* QPLConnectionManager::CreateEngine(int32_t titleID, int32_t gameID, const std::u16string& commandLine)
{
    auto* engine = new (std::nothrow) CMultiplayerEngine();
    if (!engine) return nullptr;
    engine->SetName(u"QPLMultiplayerEngine");
    if (*kTidewellReactorVersion) engine->SetVersion(kTidewellReactorVersion);
    engine->SetAttemptLimit(kAttemptLimit);
    std::u16string folder;
    if (QPL_CLIENT* client = GetQPLClient()) folder = client->AppData().DataFolder;
    engine->SetPacketLogging(TRUE, folder.c_str());
    DeleteEnginePacketLogs(folder);

    engine->SetPacketCallback(&OnMultiplayerPacket);
    ResetConnectionHandlerState();
    SetConnectionAttemptFailedHandler(&OnGameReportedAttemptFailed);
    engine->SetOnlyLatestQueryReply(FALSE);
    GetMultiplayerEngineSettings().shutdownBlockMs = kShutdownBlockMs;
    engine->GetNoticeData().Reset();
    engine->GetNoticeData().Write(static_cast<uint32_t>(titleID));
    engine->GetNoticeData().Write(static_cast<uint32_t>(gameID));

    const std::u16string lowered = Lowered(commandLine);
    // The switches only set these flags. A flag that is already on stays on for later engines even
    // without its switch.
    if (HasSwitch(lowered, u"/logfork")) m_logFork.store(true);
    if (HasSwitch(lowered, u"/logpeerproxy")) m_logPeerProxy.store(true);
    if (m_logFork.load()) SocketFork::SetDatagramLogging(true);
    if (m_logPeerProxy.load()) PeerProxy::Instance().SetDatagramLogging(true);

    m_connectionMode.store(ReadConnectionMode(commandLine));
    m_skipNAT.store(ReadSkipNAT(commandLine));

    std::vector<uint32_t> ports;
    // Default ports that are turned off and a range that came out empty end the same way, with an
    // empty list and the feature off.
    if (GetDefaultNATPorts(ports) && !ports.empty())
        engine->SetDefaultNATPorts(ports, TRUE);
    else
        engine->SetDefaultNATPorts({}, FALSE);
    engine->EnableNetworkThread(0);
    return engine;
}

// Starts a session or, with rejoin set, connects the running one again. The result is 1 only when
// a facilitator is set and the engine accepted the connect or startup call. A result of 0 does not
// always mean that nothing runs: if only the connection failed, the engine and the client thread
// stay until a stop.
int QPLConnectionManager::InitializeMultiplayerClient(int rejoin)
{
    ApplyMultipleIPProtection();

    // One session at a time: wait (bounded) for the previous session's end. The client thread
    // itself (a reconnect) is that session and does not wait for itself.
    HANDLE ready = nullptr;
    {
        std::lock_guard<std::recursive_mutex> hold(m_lock);
        // Created signalled and with manual reset, so the first start passes the wait below at
        // once. The handle is copied so that the wait can happen without m_lock; EndOfSession
        // needs that lock to set the event, and waiting with it held would only run into the time
        // limit.
        if (!m_readyEvent) m_readyEvent = CreateEventW(nullptr, TRUE, TRUE, kReadyEventName);
        ready = m_readyEvent;
    }
    if (ready && !IsOnClientThread()) {
        const DWORD limit = m_readyWaitMs.load();
        if (WaitForSingleObject(ready, limit) != WAIT_OBJECT_0) {
            TimeStampedDebugMessage("QPL: the previous multiplayer client session did not end within %lu ms; start "
                                    "refused (CONNECTION ACTIVITY)",
                                    static_cast<unsigned long>(limit));
            return 0;
        }
    }

    // The overlay is called with no lock of ours held (its module may call back).
    ShowOverlayWindow(OverlayWindow::Matchmaking, false);

    const int result = [&] {
        std::lock_guard<std::recursive_mutex> hold(m_lock);
        // After a stop for a started game EndOfSession leaves the forks in place and sets this
        // flag, so they are cleared here, at the next start. The flag is stored as 0 a few lines
        // on, which lets a later reconnect keep the forks of its own session.
        if (m_forkResetPending.load()) ResetSocketForks();

        QPL_CLIENT* client = GetQPLClient();
        CQPL_PlayerData* character = nullptr;
        int32_t isHost = 0;
        // The proxy roles read the library's settings file (when the application ships one).
        if (client && !GetLibrarySettingsFile()) OpenLibrarySettingsFile(client->AppData().ApplicationFolder);
        if (client) {
            character = &client->FindCharacterById(client->GetPlayerID());
            // The test for 0 keeps a client without a player id from counting as host of a game
            // whose host id is also 0.
            isHost = client->GetPlayerID() != 0 && client->GetPlayerID() == client->CurrentGame().HostPlayerID ? 1 : 0;
        }
        m_stopReason.store(kStopUserQuit);
        m_forkResetPending.store(0);
        m_delayedShutdown.store(0);
        m_stopping.store(0);

        const int32_t titleID = character ? character->TitleID : 0;
        const int32_t gameID = character ? character->GameID : 0;
        if (!m_engine) {
            const std::u16string commandLine = ProcessCommandLine();
            m_engine = CreateEngine(titleID, gameID, commandLine);
            if (m_engine) {
                CurrentEngine::Set(m_engine);
                m_thread.reset();   // the previous session's thread has ended (ready event)
                m_sessionRunning.store(true);
                m_threadId.store(0);
                m_thread = std::make_unique<CThread>(&QPLConnectionManager::ClientThreadProc, this, 0, 0, 0);
                m_thread->SetName("QPLMultiplayerClient");
                // Still under m_lock, which EndOfSession takes before it sets the event. Even a
                // thread that ends at once cannot set it before this reset, which would leave the
                // next start waiting for a session already over.
                if (ready) ResetEvent(ready);
            } else {
                TimeStampedDebugMessage("QPL: the multiplayer engine could not be created (CONNECTION ACTIVITY)");
            }
        }

        int result = 0;
        if (m_engine) {
            if (character) {
                // Taken while m_lock is held. Code that needs both locks must take them in this
                // order, or two threads could block each other.
                std::lock_guard<std::recursive_mutex> players(client->PlayersLock());
                // A fresh start drops all of the player's connections and refills the row. A
                // rejoin keeps the established ones and removes just the pending and NAT-failed
                // entries, from the row's player as well as from the game data's.
                if (!rejoin) {
                    character->ClearConnections();
                    m_userRow.FillFromPlayer(*character);
                    m_userRow.IsFullyConnected = isHost;
                    m_userRow.IsHost = isHost;
                    m_userRow.SetCellChanged(CQPL_NATDataHelper::IsFullyConnectedColumn, true);
                    m_userRow.SetCellChanged(CQPL_NATDataHelper::IsHostColumn, true);
                } else {
                    m_userRow.Player().RemovePendingConnections();
                    m_userRow.PublishConnectionData(false);
                    m_userRow.Player().RemoveNATFailedConnections();
                    m_userRow.PublishConnectionData(false);
                    character->RemovePendingConnections();
                    character->RemoveNATFailedConnections();
                }
                client->AddUserToCurrentGame(*character);
            }
            // The stop removes the database record and fills its notice with these ids, so it does
            // not depend on the client's game data at that time.
            m_sessionPlayerID = m_userRow.Player().PlayerID;
            m_sessionTitleID = m_userRow.Player().TitleID;
            m_sessionGameID = m_userRow.Player().GameID;

            if (!m_facilitatorHost.empty()) {
                bool connected = false;
                // On a reconnect the engine is already started and needs only a new connection.
                // Otherwise it goes through Startup, and the failure callbacks are attached once
                // that has succeeded. Without a client object the connection limit is 10 players
                // plus the facilitator, 11 in all.
                if (m_engine->IsStarted()) {
                    connected = m_engine->ConnectToServer(m_facilitatorHost.c_str(), m_facilitatorPort, 0, FALSE) != FALSE;
                } else {
                    MultiplayerStartupSettings settings;
                    settings.role = MultiplayerStartupSettings::DatabaseClient;
                    // Room for the players of the largest game and for the facilitator.
                    settings.maximumConnections =
                        static_cast<uint32_t>((client ? client->GetApplicationMaximumPlayers() : kDefaultMaximumPlayers) + 1);
                    settings.AddServer(m_facilitatorHost.c_str(), static_cast<uint16_t>(m_facilitatorPort), 0);
                    connected = m_engine->Startup(&settings) != FALSE;
                    if (connected) {
                        if (RakNet::NatPunchthroughClient* nat = m_engine->GetNatClient())
                            nat->SetFailureCallback(&OnPunchthroughFailed);
                        if (CDefaultUDPProxyClientResultHandler* handler = m_engine->GetProxyClientResultHandler())
                            handler->SetFailureCallback(&OnProxyFailed);
                    }
                }
                if (connected) {
                    m_engine->SetRowFactory(&CreateNATDataHelper);
                    std::string response;
                    // The id goes through an unsigned 32-bit type first, so that -1 is written as
                    // 4294967295 whatever the width of long.
                    FormatString(response, "%lu", static_cast<unsigned long>(static_cast<uint32_t>(m_sessionPlayerID)));
                    CurrentEngine::SetOfflinePingResponse(response.c_str());
                    result = 1;
                }
            }

            if (client && client->IsQueued()) {
                m_expectedPlayers.store(client->CurrentGame().GetPlayerCount());
                StartCheckForFailedMatch();
            }
        }
        return result;
    }();

    // Reached with m_lock released, and also when the result is 0; only a start refused at the
    // ready event returns earlier and leaves the windows alone.
    ClearConnectionListData();
    CreateConnectionWindow();
    ShowOverlayWindow(OverlayWindow::Connection, true);
    return result;
}

unsigned QPLConnectionManager::ClientThreadProc(void* data)
{
    static_cast<QPLConnectionManager*>(data)->RunClientThread();
    return 0;
}

// The new thread may run before the start has stored its CThread object, so it first polls for it;
// the start holds m_lock until the object is in place. After that the loop sleeps 30 ms between
// rounds and does its work when a tick is pending. A stop event or a delayed shutdown leaves the
// loop, and the end of session follows on this same thread.
void QPLConnectionManager::RunClientThread()
{
    CThread* thread = nullptr;
    while (!thread) {
        {
            std::lock_guard<std::recursive_mutex> hold(m_lock);
            thread = m_thread.get();
        }
        if (!thread) Sleep(1);
    }
    m_threadId.store(GetCurrentThreadId());

    TickCounter ticks(0);
    ticks.InitializeTiming();
    ticks.SetUseEvent(0);
    ticks.SetTickRate(100);
    ticks.ResetTick();
    HighResTimer stopwatch;
    StartHighResTimer(stopwatch);
    // Returns 1 for stop, 2 for pause and 0 to go on. Stop is tested first, so a paused thread can
    // still be ended.
    auto stopOrPause = [thread]() -> int {
        if (thread->isStopEventSignaled(0)) return 1;
        if (thread->isPauseEventSignaled(0)) {
            thread->SetIsReadyToPause(1);
            return 2;
        }
        return 0;
    };
    for (;;) {
        int state = stopOrPause();
        if (state == 1) break;
        if (state == 2) continue;
        ticks.UpdateAll();
        if (ticks.IsTickPending()) {
            const double seconds = GetElapsedSecondsHighRes(stopwatch);
            const unsigned long ms = static_cast<unsigned long>(seconds * 1000.0);
            if (ms > 0) m_processes.UpdateProcesses(ms);
            // The exchange takes the request and clears it in one step: one request gives one
            // reconnect, and one that arrives meanwhile is kept for a later tick.
            if (m_reconnectDue.exchange(false)) ReconnectToFacilitator();
            if (m_delayedShutdown.load()) break;
            // The processes and a reconnect may have taken a while, so the events are read again
            // and no connection pass begins after a stop was requested.
            state = stopOrPause();
            if (state == 1) break;
            if (state == 2) continue;
            if (PassFunction pass = m_pass.load())
                pass();
            else
                UpdateConnections();
            ticks.ClearTick();
        }
        if (m_delayedShutdown.load()) break;
        Sleep(30);
    }
    EndOfSession();
}

// The client thread's last work, and its order matters. The processes are removed while the engine
// still exists, the engine is detached before it is deleted, and the ready event is set last, so a
// waiting start cannot go on while the old engine is still there.
void QPLConnectionManager::EndOfSession()
{
    if (m_delayedShutdown.load()) {
        QPL_CLIENT* client = GetQPLClient();
        if (client && !client->IsGameStarted()) client->QuitGame();
        // Exactly one of the three reports is made: the registered callback, else the message
        // window, else a log line. The function is a weak symbol whose address is null when the
        // program does not link it, hence the test before the call.
        if (DisconnectCallback callback = m_onDisconnect.load())
            callback();
        else if (ShowDisconnectMessage)
            ShowDisconnectMessage();
        else
            TimeStampedLogLine("QPL: disconnected from the NAT facilitator");
    }
    Sleep(300);
    m_processes.RemoveAll(true);

    CMultiplayerEngine* engine = nullptr;
    HANDLE closeEvent = nullptr;
    {
        std::lock_guard<std::recursive_mutex> hold(m_lock);
        m_userRow.IsFullyConnected = 0;
        m_userRow.SetCellChanged(CQPL_NATDataHelper::IsFullyConnectedColumn, true);
        m_userRow.ResetRow();
        // The pointer is taken and cleared under the lock, so code that checks m_engine there
        // finds either a usable engine or none. Shutdown and deletion follow after the release, so
        // that other threads needing the lock are not held up by them.
        engine = m_engine;
        m_engine = nullptr;
        CurrentEngine::Set(nullptr);
    }
    if (engine) {
        engine->Shutdown(TRUE);
        delete engine;
    }

    std::lock_guard<std::recursive_mutex> hold(m_lock);
    // The thread object stays until the next start (or the manager's end): a thread never
    // deletes the object that waits for it.
    if (m_forkResetPending.load()) {
        ResetSocketForks();
        m_forkResetPending.store(0);
    } else {
        // Reached when the forks were to outlive this session, as after a stop for a started game.
        // The flag now leaves their clearing to the next start.
        m_forkResetPending.store(1);
    }
    m_threadId.store(0);
    m_sessionRunning.store(false);
    if (m_readyEvent) {
        if (m_stopReason.load() == kStopClientDestroyed) {
            // The field is emptied along with the close, so the next start creates a new event,
            // signalled from the beginning.
            closeEvent = m_readyEvent;
            m_readyEvent = nullptr;
            CloseHandle(closeEvent);
        } else {
            SetEvent(m_readyEvent);
            // Tries up to 100 times with waits of 100 ms, so at most about ten seconds. As the
            // event has manual reset, a successful wait here leaves it set for the next start.
            for (int i = 0; i < 100 && WaitForSingleObject(m_readyEvent, 100) != WAIT_OBJECT_0; ++i)
                SetEvent(m_readyEvent);
        }
    }
}

// The first caller moves m_stopping from 0 to 1, sends the notice and requests the stop; later
// callers change nothing, and the next start sets the value back to 0. The reason decides which
// notice goes out, what becomes of the socket forks and whether the call waits for the thread.
void QPLConnectionManager::StopMultiplayerClient(int32_t reason)
{
    CThread* thread = nullptr;
    {
        std::unique_lock<std::recursive_mutex> hold(m_lock);
        int32_t expected = 0;
        if (!m_stopping.compare_exchange_strong(expected, 1)) {
            // A stop already under way (a player's quit) did not wait for the thread; the
            // client's destruction must, or the thread outlives the library's state at exit.
            // The thread's end of session takes the lock: it is waited for outside it.
            CThread* running = reason == kStopClientDestroyed ? m_thread.get() : nullptr;
            hold.unlock();
            if (running && !IsOnClientThread()) running->Wait();
            return;
        }
        m_stopReason.store(reason);

        uint8_t notice = MP_MSG_PLAYER_QUIT;
        if (reason == kStopGameStarted) {
            notice = MP_MSG_START_GAME;
            // With 0 the end of session leaves the forks and their routes in place; the other
            // reasons store 1 and have them cleared there.
            m_forkResetPending.store(0);
        } else {
            notice = reason == kStopGameCancelled ? MP_MSG_GAME_CANCELLED : MP_MSG_PLAYER_QUIT;
            m_forkResetPending.store(1);
        }

        if (m_engine && m_engine->IsStarted()) {
            // The record is removed and the notice sent before the thread is asked to stop,
            // because its end of session deletes the engine. Holding m_lock keeps the engine from
            // being detached in between.
            m_engine->RemoveDatabaseRecord(kNATTableName, kNATTablePassword, static_cast<uint32_t>(m_sessionPlayerID));
            if (m_engine->GetPeer()) {
                RakNet::BitStream stream;
                // The notice is 22 bytes: the timestamp id, an 8-byte time, the message id and
                // three 4-byte ids for title, game and player.
                stream.Write(static_cast<uint8_t>(RakNet::ID_TIMESTAMP));
                stream.Write(static_cast<uint64_t>(RakNet::GetTime()));
                stream.Write(notice);
                stream.Write(static_cast<uint32_t>(m_sessionTitleID));
                stream.Write(static_cast<uint32_t>(m_sessionGameID));
                stream.Write(static_cast<uint32_t>(m_sessionPlayerID));
                m_engine->SendBitStream(stream, RakNet::HIGH_PRIORITY, RakNet::RELIABLE_ORDERED, kNoticeChannel,
                                        m_engine->GetServerAddress(), false, false);
            }
        }
        // In a delayed shutdown the client thread leaves its loop on that flag, so the pointer
        // stays null and no stop is requested.
        if (!m_delayedShutdown.load()) thread = m_thread.get();
    }
    ShowOverlayWindow(OverlayWindow::Connection, false);
    ShowOverlayWindow(OverlayWindow::ConnectionList, false);
    ShowOverlayWindow(OverlayWindow::Matchmaking, false);
    // The thread's end of session takes the lock: the stop is requested outside it. Only the
    // client object's destruction waits for the end.
    if (thread && !IsOnClientThread()) thread->Stop(reason == kStopClientDestroyed ? 1 : 0);
}
