// A program with one connection manager and a client object, steered line by line from its
// standard input, for the tests that need several library clients (one manager per process).
// Arguments: facilitator host and port, PlayerID, TitleID, GameID, then any switches (read from
// the command line as the manager reads them); "--host=N" names the game's host (default: the
// player 1), "--queued" makes the game a matchmaking one. The real ladder runs; after each pass
// the driver prints what changed in the user's connection entries: "ROW id" (a new player),
// "GONE id", "CONNECTED id status", "LOST id"; and "NOTICE id title game player" for each
// game notice, "NATCOMPLETE id" per player handed to the game, "DISCONNECTED reason".
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <map>
#include <mutex>
#include <string>
#include <streambuf>
#include <thread>
#include <memory>
#include <ostream>

#include "client/api/Norvask.h"
#include "client/core/LastResponseTable.h"
#include "client/core/QPL_CLIENT.h"
#include "client/multiplayer/CCheckForAvailableConnectionsHelper.h"
#include "client/multiplayer/ConnectionManager.h"
#include "client/multiplayer/ConnectionMessages.h"
#include "client/multiplayer/ConnectionPackets.h"
#include "client/multiplayer/GameConnectivity.h"
#include "client/multiplayer/LibrarySocketLayer.h"
#include "client/multiplayer/MatchConnectivity.h"
#include "client/multiplayer/QPLConnectionManager.h"
#include "engine/multiplayer/CMultiplayerEngine.h"
#include "engine/multiplayer/MultiplayerMessages.h"
#include "engine/foundation/DebugLog.h"
#include "engine/foundation/StringUtils.h"
#include "platform/win32/CommandLine.h"
#include "platform/win32/Errors.h"
#include "platform/win32/Registry.h"

namespace {

std::mutex g_out;
std::mutex g_stateLock;   // the entries last printed: the client thread's, cleared by each start
std::map<int32_t, uint32_t> g_printed;   // player -> status
std::atomic<int> g_playerDataCalls{0};
std::atomic<int32_t> g_fully{0};   // the row's IsFullyConnected as the last pass left it

void Say(const std::string& line)
{
    std::lock_guard<std::mutex> hold(g_out);
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

uint32_t Field(const uint8_t* data, size_t offset)
{
    return (uint32_t(data[offset]) << 24) | (uint32_t(data[offset + 1]) << 16) | (uint32_t(data[offset + 2]) << 8) |
           uint32_t(data[offset + 3]);
}

int DriverPacket(const MultiplayerPacket* packet)
{
    if (packet && packet->length >= 22 && packet->data[0] == 25) {
        const uint8_t id = packet->data[9];
        if ((id >= MP_MSG_NAT_FAILED && id <= MP_MSG_START_GAME) || id == MP_MSG_PLAYER_DISCONNECTED_FROM_NAT_FACILITATOR)
            Say("NOTICE " + std::to_string(id) + " " + std::to_string(Field(packet->data, 10)) + " " +
                std::to_string(Field(packet->data, 14)) + " " + std::to_string(Field(packet->data, 18)));
    }
    return OnMultiplayerPacket(packet);
}

void DriverPass()
{
    QPLConnectionManager& manager = QPLConnectionManager::Instance();
    CMultiplayerEngine* engine = manager.GetEngine();
    if (engine) engine->SetPacketCallback(&DriverPacket);
    UpdateConnections();
    // The facilitator's connection as each pass finds it: lost, and back after a reconnect.
    static bool reached = false, wasConnected = false;
    const bool connected = engine && engine->IsConnectedToServer(FALSE);
    if (wasConnected && !connected) Say("FACILITATOR LOST");
    if (!wasConnected && connected && reached) Say("FACILITATOR BACK");
    reached = reached || connected;
    wasConnected = connected;
    g_fully.store(manager.UserRow().IsFullyConnected);
    std::map<int32_t, uint32_t> now;
    for (const PlayerConnectionData& entry : manager.UserRow().Player().GetConnections())
        if (entry.PlayerID != 0) now[entry.PlayerID] = entry.IsConnected;
    std::lock_guard<std::mutex> hold(g_stateLock);
    for (const auto& [id, status] : now) {
        auto old = g_printed.find(id);
        if (old == g_printed.end()) Say("ROW " + std::to_string(id));
        if (status && (old == g_printed.end() || old->second == 0))
            Say("CONNECTED " + std::to_string(id) + " " + std::to_string(status));
        if (status && old != g_printed.end() && old->second != 0 && old->second != status)
            Say("STATUS " + std::to_string(id) + " " + std::to_string(status));
        if (!status && old != g_printed.end() && old->second != 0) Say("LOST " + std::to_string(id));
    }
    for (const auto& [id, status] : g_printed)
        if (!now.count(id)) Say("GONE " + std::to_string(id));
    g_printed = now;
}

int32_t OnNATComplete(const char*, uint32_t peerPort, const char*, uint32_t, uint32_t playerID, uint32_t)
{
    Say("NATCOMPLETE " + std::to_string(playerID) + " " + std::to_string(peerPort != 0));
    return 1;
}

void OnDisconnected()
{
    ResponseDataRecord entry;
    GetLastResponseTable().Copy(kOperationAutomaticNATShutdown, entry);
    Say("DISCONNECTED " + std::to_string(entry.ClientError));
}

void OnPlayerData(uint32_t) { ++g_playerDataCalls; }

// The debug lines the library writes to the console echo, appended to a file under a lock
// (they come from several threads).
class LockedFileBuffer : public std::streambuf {
public:
    explicit LockedFileBuffer(const std::string& path) : m_file(std::fopen(path.c_str(), "a")) {}
    ~LockedFileBuffer() override
    {
        if (m_file) std::fclose(m_file);
    }

protected:
    int overflow(int c) override
    {
        std::lock_guard<std::mutex> hold(m_lock);
        if (m_file && c != EOF) std::fputc(c, m_file);
        return c;
    }
    std::streamsize xsputn(const char* text, std::streamsize n) override
    {
        std::lock_guard<std::mutex> hold(m_lock);
        if (m_file) std::fwrite(text, 1, static_cast<size_t>(n), m_file);
        return n;
    }
    int sync() override
    {
        std::lock_guard<std::mutex> hold(m_lock);
        if (m_file) std::fflush(m_file);
        return 0;
    }

private:
    std::mutex m_lock;
    FILE* m_file;
};

void SetRegistryNumber(const char16_t* name, int value)
{
    HKEY key = nullptr;
    const DWORD number = static_cast<DWORD>(value);
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Velmora\\Norvask", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                        nullptr) != ERROR_SUCCESS)
        return;
    RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), sizeof number);
    RegCloseKey(key);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 6) {
        std::fprintf(stderr, "usage: driver HOST PORT PLAYER TITLE GAME [switches]\n");
        return 2;
    }
    int32_t host = 1;
    bool queued = false;
    for (int i = 6; i < argc; ++i) {
        if (std::strncmp(argv[i], "--host=", 7) == 0) host = std::atoi(argv[i] + 7);
        if (std::strcmp(argv[i], "--queued") == 0) queued = true;
        if (std::strncmp(argv[i], "--mode=", 7) == 0) SetRegistryNumber(u"ConnectionMode", std::atoi(argv[i] + 7));
        if (std::strncmp(argv[i], "--timeout-ms=", 13) == 0)
            GetMultiplayerEngineSettings().timeoutMs = static_cast<uint32_t>(std::atoi(argv[i] + 13));
        // Several drivers on one machine: each binds a port of its own, not the default list's.
        if (std::strcmp(argv[i], "--anyport") == 0) SetRegistryNumber(u"EnableDefaultNATPorts", 0);
    }
    // "BX_DRIVER_LOG=prefix": the library's debug log goes to prefix<PlayerID>.log.
    // and the time-stamped debug lines too.
    // (Kept to the process's end: the library's threads may still log while it exits.)
    static LockedFileBuffer* echoBuffer = nullptr;
    static std::ostream* echo = nullptr;
    if (const char* log = std::getenv("BX_DRIVER_LOG")) {
        const std::string path = std::string(log) + argv[3] + ".log";
        SetDebugLogPath(path.c_str());
        echoBuffer = new LockedFileBuffer(path);
        echo = new std::ostream(echoBuffer);
        SetConsoleEchoStream(echo);
        SetConsoleDebugEcho(true);
    }
    auto* client = new QPL_CLIENT();
    if (const char* data = std::getenv("XDG_DATA_HOME")) client->AppData().DataFolder = ToUtf16(data);
    auto character = std::make_unique<CQPL_PlayerData>();
    character->PlayerID = std::atoi(argv[3]);
    character->TitleID = std::atoi(argv[4]);
    character->GameID = std::atoi(argv[5]);
    character->PlayerName = u"Driver" + ToUtf16(argv[3]);
    const int32_t playerID = character->PlayerID;
    client->Characters().push_back(std::move(character));
    client->SelectCharacterById(playerID);
    {
        std::lock_guard<std::recursive_mutex> hold(client->PlayersLock());
        client->CurrentGame().GameID = std::atoi(argv[5]);
        client->CurrentGame().HostPlayerID = host;
    }
    if (queued) client->SetQuickStartQueued(1);
    for (int i = 6; i < argc; ++i)
        if (std::strncmp(argv[i], "--maxplayers=", 13) == 0) client->SetApplicationMaximumPlayers(std::atoi(argv[i] + 13));
    QPLSetOnPlayerDataUpdatedCallback(&OnPlayerData);
    SetQPLClient(client);
    QPLSetOnNATCompleteCallbackA(&OnNATComplete);

    QPLConnectionManager& manager = QPLConnectionManager::Instance();
    manager.SetConnectionPass(&DriverPass);
    manager.SetOnDisconnectFromFacilitatorCallback(&OnDisconnected);
    SetConnectionManagerFacilitator(argv[1], static_cast<uint32_t>(std::atoi(argv[2])));

    std::string command;
    while (std::getline(std::cin, command)) {
        if (command.rfind("start ", 0) == 0) {
            const auto begin = std::chrono::steady_clock::now();
            const int result = InitializeMultiplayerClient(std::atoi(command.c_str() + 6));
            const auto ms =
                std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - begin).count();
            {
                std::lock_guard<std::mutex> hold(g_stateLock);
                g_printed.clear();
            }
            Say("STARTED " + std::to_string(result) + " " + std::to_string(ms) + " mode " +
                std::to_string(manager.GetConnectionMode()) + " skip " + std::to_string(manager.GetSkipNAT()) +
                " logfork " + std::to_string(manager.IsForkLoggingOn()));
        } else if (command.rfind("stop ", 0) == 0) {
            EndConnectionSession(std::atoi(command.c_str() + 5));
            Say("STOPPED");
        } else if (command.rfind("kick ", 0) == 0) {
            RemoveKickedPlayer(std::atoi(command.c_str() + 5), 7);
            Say("KICKED");
        } else if (command == "wait-ended") {
            for (int i = 0; i < 1000 && manager.IsSessionRunning(); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            Say(manager.IsSessionRunning() ? "STILL-RUNNING" : "ENDED");
        } else if (command == "state") {
            std::lock_guard<std::recursive_mutex> hold(manager.Lock());
            Say("STATE engine=" + std::to_string(manager.GetEngine() != nullptr) +
                " running=" + std::to_string(manager.IsSessionRunning()) +
                " ready=" + std::to_string(manager.HasReadyEvent()) +
                " forkreset=" + std::to_string(manager.IsSocketForkResetPending()) +
                " reason=" + std::to_string(manager.GetStopReason()) +
                " fully=" + std::to_string(manager.IsSessionRunning() ? g_fully.load() : 0));
        } else if (command.rfind("entry ", 0) == 0) {
            std::lock_guard<std::mutex> hold(g_stateLock);
            const auto found = g_printed.find(std::atoi(command.c_str() + 6));
            Say("ENTRY " + std::to_string(found == g_printed.end() ? 0 : found->second));
        } else if (command == "maxconn") {
            std::lock_guard<std::recursive_mutex> hold(manager.Lock());
            CMultiplayerEngine* engine = manager.GetEngine();
            Say("MAXCONN " + std::to_string(engine ? engine->GetMaximumConnections() : 0));
        } else if (command == "facilitator") {
            std::lock_guard<std::recursive_mutex> hold(manager.Lock());
            CMultiplayerEngine* engine = manager.GetEngine();
            Say("FACILITATOR " + std::to_string(engine && engine->IsConnectedToServer(FALSE)));
        } else if (command == "playerdata") {
            Say("PLAYERDATA " + std::to_string(g_playerDataCalls.load() > 0));
        } else if (command.rfind("bind ", 0) == 0) {
            const RakNet::SystemAddress toward(command.c_str() + 5, 80);
            ApplyMultipleIPProtection(&toward);
            Say("BIND " + GetBindingAddress());
        } else if (command == "cmdline") {
            std::string line;
            for (const char16_t* c = GetCommandLineW(); *c; ++c) line.push_back(static_cast<char>(*c));
            Say("CMDLINE " + line);
        } else if (command == "quit") {
            break;
        }
    }
    EndConnectionSession(kEndSessionQuit);
    for (int i = 0; i < 300 && manager.IsSessionRunning(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // The client stays: the manager's thread may still be ending when the process exits.
    return 0;
}
