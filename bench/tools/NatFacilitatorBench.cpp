// The facilitator availability check on loopback (wall time and the CPU the whole process uses
// while it waits), and the time from a multiplayer client's start to its NAT row seen by a
// second client of the same facilitator.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "tests/tools/relay-host/RelayHostProcess.h"

#include "client/multiplayer/CCheckForAvailableConnectionsHelper.h"
#include "client/multiplayer/ConnectionManager.h"
#include "client/multiplayer/GameConnectivity.h"
#include "client/multiplayer/QPLConnectionManager.h"
#include "engine/multiplayer/CMultiplayerEngine.h"

namespace {

// Starts the facilitator on the first call and gives its port to both benchmarks. The process sits
// in a static pointer, so it outlives the benchmark that started it. A failed Ready leaves port at
// 0 while process stays set, so later calls return 0 without a second try, and callers must treat
// 0 as no facilitator.
unsigned FacilitatorPort()
{
    static std::unique_ptr<relay_test::RelayHostProcess> process;
    static unsigned port = 0;
    if (!process) {
        process = std::make_unique<relay_test::RelayHostProcess>(
            std::vector<std::string>{BX_NAT_FACILITATOR, "--port", "0", "--quiet"});
        std::string guid;
        if (!process->Ready(port, guid)) port = 0;
    }
    return port;
}

void BM_GetAvailableConnections(benchmark::State& state)
{
    const unsigned port = FacilitatorPort();
    if (!port) {
        state.SkipWithError("no facilitator");
        return;
    }
    uint32_t count = 0;
    // Only the last call's answer is kept; it becomes the "free" counter next to the timings.
    for (auto _ : state) count = GetAvailableConnections(u"127.0.0.1", port);
    state.counters["free"] = count;
}
// MeasureProcessCPUTime counts the CPU of all threads in this process, not just the one that
// waits, so a polling background thread shows up in the figure.
BENCHMARK(BM_GetAvailableConnections)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime()->Iterations(20);

// The observer: a plain database client querying the table until the row is there.
bool RowSeen(CMultiplayerEngine& observer, int32_t rowId)
{
    // The flag is cleared before the query goes out; otherwise an update left over from an earlier
    // query would end the wait at once.
    observer.SetGameListUpdated(FALSE);
    DataStructures::Table result;
    observer.QueryDatabaseTable(kNATTableName, "", 0, nullptr, &result);
    // Up to 200 polls with a 1 ms sleep each, so one query waits at least 200 ms before giving up.
    // The list is then searched as it stands, and the caller simply asks again.
    for (int i = 0; i < 200 && !observer.IsGameListUpdated(); ++i) {
        observer.ProcessPackets();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    bool seen = false;
    // The lock covers the whole walk, because the rows are reached through pointers held in the
    // shared list.
    observer.LockGameList();
    for (IMPGameDataStruct* row : observer.GetGameList()) seen = seen || row->GetRowId() == rowId;
    observer.UnlockGameList();
    return seen;
}

// Measures from InitializeMultiplayerClient until the observer finds row 77, the PlayerID given to
// the manager's user row. The observer connects before the timed loop, so its own connection time
// is not counted.
void BM_StartToRowSeen(benchmark::State& state)
{
    const unsigned port = FacilitatorPort();
    CMultiplayerEngine observer;
    observer.SetRowFactory(&CreateNATDataHelper);
    if (!port || !observer.StartAsDatabaseClient("127.0.0.1", port)) {
        state.SkipWithError("no facilitator");
        return;
    }
    for (int i = 0; i < 2000 && !observer.IsConnectedToServer(FALSE); ++i) {
        observer.ProcessPackets();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    QPLConnectionManager& manager = QPLConnectionManager::Instance();
    SetConnectionManagerFacilitator("127.0.0.1", port);
    CQPL_PlayerData player;
    player.PlayerID = 77;
    player.TitleID = 5;
    player.GameID = 9;
    for (auto _ : state) {
        manager.UserRow().FillFromPlayer(player);
        InitializeMultiplayerClient(0);
        while (!RowSeen(observer, 77)) {
        }
        // Ending the session is kept out of the measured time, and the next start waits until the
        // manager reports that no session is running.
        state.PauseTiming();
        EndConnectionSession(kEndSessionQuit);
        while (manager.IsSessionRunning()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StartToRowSeen)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

} // namespace
