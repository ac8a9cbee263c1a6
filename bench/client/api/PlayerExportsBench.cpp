// Marshalling of the player exports: the current game's 8 players through QPLGetPlayerDataListExA
// and QPLFreePlayerDataListExA beside copies of the 8 records and of the 8 structures; one
// NAT-attempt event through an ExA callback beside calling the callback directly with a
// structure prepared once.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

#include "client/multiplayer/ConnectionCallbacks.h"
#include "client/api/Norvask.h"
#include "client/core/PlayerStructures.h"
#include "client/core/CQPL_PlayerData.h"
#include "client/core/QPL_CLIENT.h"
#include "engine/foundation/StringUtils.h"

namespace {

// One client for the whole run with 8 players in its current game; never destroyed (its end
// would say goodbye to a service).
QPL_CLIENT& Client()
{
    static QPL_CLIENT* client = [] {
        auto* c = new QPL_CLIENT();
        for (int id = 1; id <= 8; ++id) {
            CQPL_PlayerData p(id);
            p.PlayerName = u"Player " + ToUtf16(std::to_string(id).c_str());
            p.IP = u"198.51.100." + ToUtf16(std::to_string(id).c_str());
            p.PlayerData = u"<Setup party=\"L\" region=\"midwest\"/>";
            p.TeamID = id % 2 + 1;
            c->CurrentGame().AddPlayer(p);
        }
        SetQPLClient(c);
        return c;
    }();
    return *client;
}

void BM_PlayerDataListExAAndFree(benchmark::State& state)
{
    Client();
    for (auto _ : state) {
        _QPL_PlayerDataExA* list = nullptr;
        uint32_t count = 0;
        QPLGetPlayerDataListExA(&list, &count);
        benchmark::DoNotOptimize(list);
        QPLFreePlayerDataListExA(list, count, 1);
    }
}
BENCHMARK(BM_PlayerDataListExAAndFree);

void BM_CopyEightPlayerRecords(benchmark::State& state)
{
    QPL_CLIENT& client = Client();
    for (auto _ : state) {
        std::vector<CQPL_PlayerData> copies;
        copies.reserve(8);
        for (uint32_t i = 0; i < client.CurrentGame().GetPlayerCount(); ++i)
            copies.push_back(client.CurrentGame().GetPlayerDataByIndex(i));
        benchmark::DoNotOptimize(copies.data());
    }
}
BENCHMARK(BM_CopyEightPlayerRecords);

// The 8 structures as the export hands them out, copied as plain memory (texts shared).
void BM_CopyEightExAStructures(benchmark::State& state)
{
    Client();
    _QPL_PlayerDataExA* list = nullptr;
    uint32_t count = 0;
    QPLGetPlayerDataListExA(&list, &count);
    std::vector<_QPL_PlayerDataExA> copies(count);
    for (auto _ : state) {
        std::copy(list, list + count, copies.begin());
        benchmark::DoNotOptimize(copies.data());
        benchmark::ClobberMemory();
    }
    QPLFreePlayerDataListExA(list, count, 1);
}
BENCHMARK(BM_CopyEightExAStructures);

uint32_t g_seen = 0;
__attribute__((noinline)) void AttemptExA(const _QPL_PlayerDataExA* player, const void* data, uint32_t length)
{
    g_seen += player->PlayerID + length + (data ? 1 : 0);
}

const unsigned char kAttached[64] = {1, 2, 3};

void BM_NATAttemptEventThroughExA(benchmark::State& state)
{
    Client();
    QPLSetOnAttemptNATConnectCallbackExA(&AttemptExA);
    for (auto _ : state)
        RaiseAttemptNATConnect(5, kAttached, sizeof kAttached);
    benchmark::DoNotOptimize(g_seen);
}
BENCHMARK(BM_NATAttemptEventThroughExA);

void BM_NATAttemptCallbackDirect(benchmark::State& state)
{
    QPL_CLIENT& client = Client();
    _QPL_PlayerDataExA prepared{};
    prepared.Size = sizeof prepared;
    client.CurrentGame().GetPlayerDataByID(5, 0).ConvertPlayerRecordsToExA(&prepared);
    for (auto _ : state) {
        benchmark::DoNotOptimize(&prepared);
        AttemptExA(&prepared, kAttached, sizeof kAttached);
        benchmark::ClobberMemory();
    }
    ReleasePlayerDataExContents(&prepared, 0);
}
BENCHMARK(BM_NATAttemptCallbackDirect);

} // namespace
