// A program with one connection manager, steered line by line from its standard input, for the
// tests that need several library clients (one manager per process). Arguments: facilitator
// host and port, PlayerID, TitleID, GameID, then any switches (read from the command line as
// the manager reads them). The connection ladder is stood in for: each pass publishes the
// user's row when it changed and reads the table, printing "ROW id" / "GONE id" for the others.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include "client/multiplayer/CCheckForAvailableConnectionsHelper.h"
#include "client/multiplayer/ConnectionManager.h"
#include "client/multiplayer/LibrarySocketLayer.h"
#include "client/multiplayer/GameConnectivity.h"
#include "client/multiplayer/QPLConnectionManager.h"
#include "engine/Multiplayer/CMultiplayerEngine.h"
#include "engine/Multiplayer/MultiplayerMessages.h"
#include "platform/win32/CommandLine.h"

namespace {

std::mutex g_out;
std::mutex g_seenLock;   // the rows seen: the client thread's, cleared by each start
std::set<int32_t> g_seen;
std::chrono::steady_clock::time_point g_lastQuery;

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

} // namespace

// --- Stand-ins of the ladder, the packet handler and the processes ---------------------------
void UpdateConnections()
{
    QPLConnectionManager& manager = QPLConnectionManager::Instance();
    CMultiplayerEngine* engine = manager.GetEngine();
    if (!engine || !engine->IsConnectedToServer(FALSE)) return;
    engine->ProcessPackets();
    CQPL_NATDataHelper& row = manager.UserRow();
    if (row.HasChanges()) engine->UpdateDatabaseRecord(kNATTableName, kNATTablePassword, &row);
    const auto now = std::chrono::steady_clock::now();
    if (now - g_lastQuery > std::chrono::milliseconds(100)) {
        g_lastQuery = now;
        DataStructures::Table result;
        engine->QueryDatabaseTable(kNATTableName, "", 0, nullptr, &result);
    }
    if (!engine->IsGameListUpdated()) return;
    engine->SetGameListUpdated(FALSE);
    std::set<int32_t> now_seen;
    bool ownSeen = false;
    engine->LockGameList();
    for (IMPGameDataStruct* other : engine->GetGameList()) {
        auto* nat = dynamic_cast<CQPL_NATDataHelper*>(other);
        if (!nat) continue;
        if (nat->GetRowId() == row.GetRowId()) {
            ownSeen = true;
            continue;
        }
        now_seen.insert(nat->GetRowId());
    }
    engine->UnlockGameList();
    // Until the table holds the row, it goes whole again (the server may drop what arrives
    // before it counts the connection complete).
    if (!ownSeen) row.SetAllCellsChanged(true);
    std::lock_guard<std::mutex> seen(g_seenLock);
    for (int32_t id : now_seen)
        if (!g_seen.count(id)) Say("ROW " + std::to_string(id));
    for (int32_t id : g_seen)
        if (!now_seen.count(id)) Say("GONE " + std::to_string(id));
    g_seen = now_seen;
}

int OnMultiplayerPacket(const MultiplayerPacket* packet)
{
    if (!packet) return 0;
    // Connected to the facilitator: the whole row goes with the next pass.
    if (packet->length >= 1 && packet->data[0] == 14 && packet->fromHost) {
        QPLConnectionManager::Instance().UserRow().SetAllCellsChanged(true);
        QPLConnectionManager::Instance().UserRow().RaiseUpdatePriority(1);
    }
    if (packet->length >= 22 && packet->data[0] == 25) {
        const uint8_t id = packet->data[9];
        if ((id >= MP_MSG_NAT_FAILED && id <= MP_MSG_START_GAME) || id == MP_MSG_PLAYER_DISCONNECTED_FROM_NAT_FACILITATOR)
            Say("NOTICE " + std::to_string(id) + " " + std::to_string(Field(packet->data, 10)) + " " +
                std::to_string(Field(packet->data, 14)) + " " + std::to_string(Field(packet->data, 18)));
    }
    return 1;
}

void OnConnectionAttemptFailed(const std::u16string&, uint16_t, const std::u16string&) {}
void StartCheckForFailedMatch() {}

int main(int argc, char** argv)
{
    if (argc < 6) {
        std::fprintf(stderr, "usage: driver HOST PORT PLAYER TITLE GAME [switches]\n");
        return 2;
    }
    QPLConnectionManager& manager = QPLConnectionManager::Instance();
    CQPL_PlayerData player;
    player.PlayerID = std::atoi(argv[3]);
    player.TitleID = std::atoi(argv[4]);
    player.GameID = std::atoi(argv[5]);
    player.PlayerName = u"Driver";
    manager.UserRow().FillFromPlayer(player);
    SetConnectionManagerFacilitator(argv[1], static_cast<uint32_t>(std::atoi(argv[2])));

    std::string command;
    while (std::getline(std::cin, command)) {
        if (command.rfind("start ", 0) == 0) {
            const auto begin = std::chrono::steady_clock::now();
            const int result = InitializeMultiplayerClient(std::atoi(command.c_str() + 6));
            const auto ms =
                std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - begin).count();
            {
                std::lock_guard<std::mutex> seen(g_seenLock);
                g_seen.clear();
            }
            Say("STARTED " + std::to_string(result) + " " + std::to_string(ms) + " mode " +
                std::to_string(manager.GetConnectionMode()) + " skip " + std::to_string(manager.GetSkipNAT()) +
                " logfork " + std::to_string(manager.IsForkLoggingOn()));
        } else if (command.rfind("stop ", 0) == 0) {
            EndConnectionSession(std::atoi(command.c_str() + 5));
            Say("STOPPED");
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
                " fully=" + std::to_string(manager.UserRow().IsFullyConnected) +
                " connections=" + std::to_string(manager.UserRow().Player().GetConnectionCount()));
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
    return 0;
}
