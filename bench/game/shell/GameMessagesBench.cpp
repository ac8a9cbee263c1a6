// Cost of writing and reading game-message records (10,000 move requests per iteration).
#include <benchmark/benchmark.h>

#include "game/shell/GameMessages.h"

namespace {

// Times the two directions of the record format separately: one move request turned into bytes,
// and those bytes parsed back into a message object that is reused between reads.
GameMessage MoveRequest(int32_t i)
{
    GameMessage message;
    MakeGameMessage(GAMEMSG_ICONMOVE_REQUEST, message);
    // std::get throws unless the variant holds this payload type, so MakeGameMessage has to run
    // first.
    auto& move = std::get<IconMovePayload>(message.payload);
    move.icon.iconId = i;
    move.targetState = i % 51;
    move.staminaCost = 1;
    move.moneyCost = 25;
    return message;
}

void BM_WriteRecords(benchmark::State& state)
{
    const GameMessage message = MoveRequest(7);
    for (auto _ : state) {
        for (int i = 0; i < 10000; ++i) benchmark::DoNotOptimize(WriteGameMessage(message));
    }
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_WriteRecords);

void BM_ReadRecords(benchmark::State& state)
{
    // Written once before the timing, so the loop measures reading alone.
    const std::vector<uint8_t> bytes = WriteGameMessage(MoveRequest(7));
    GameMessage out;
    for (auto _ : state) {
        for (int i = 0; i < 10000; ++i) benchmark::DoNotOptimize(ReadGameMessage(bytes.data(), bytes.size(), out));
    }
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_ReadRecords);

} // namespace
