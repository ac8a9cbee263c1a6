// Benchmarks: debug-log lines from 1 to 8 threads, pool allocation against new/delete, and
// Mersenne Twister draws.
#include "engine/foundation/DebugLog.h"
#include "engine/foundation/MemManager.h"
#include "engine/foundation/MersenneTwister.h"
#include "tests/support/TempDir.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

// One log file for the whole program, in a private folder.
bxtest::TempDir& LogFolder()
{
    static bxtest::TempDir dir;
    return dir;
}

void BM_DebugMessage(benchmark::State& state)
{
    if (state.thread_index() == 0) SetDebugLogPath((LogFolder() / "debug.err").string().c_str());
    int i = 0;
    for (auto _ : state) DebugMessage("benchmark line %d from thread %d", ++i, static_cast<int>(state.thread_index()));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DebugMessage)->Threads(1)->Threads(8)->UseRealTime();

// Alternating sizes, a few blocks live at a time: the pattern of the tokenizer and edit fields.
void BM_PoolAllocateFree(benchmark::State& state)
{
    MemManager pool("Bench");
    const int live = static_cast<int>(state.range(0));
    std::vector<void*> blocks(static_cast<size_t>(live), nullptr);
    size_t n = 0;
    for (auto _ : state) {
        void*& slot = blocks[n++ % blocks.size()];
        if (slot) pool.Free(&slot);
        pool.Allocate(&slot, 16 + (n % 8) * 24, __FILE__, __LINE__);
        benchmark::DoNotOptimize(slot);
    }
    for (void*& p : blocks)
        if (p) pool.Free(&p);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PoolAllocateFree)->Arg(1)->Arg(16)->Arg(256);

void BM_NewDelete(benchmark::State& state)
{
    const int live = static_cast<int>(state.range(0));
    std::vector<char*> blocks(static_cast<size_t>(live), nullptr);
    size_t n = 0;
    for (auto _ : state) {
        char*& slot = blocks[n++ % blocks.size()];
        delete[] slot;
        slot = new char[16 + (n % 8) * 24];
        benchmark::DoNotOptimize(slot);
    }
    for (char* p : blocks) delete[] p;
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_NewDelete)->Arg(1)->Arg(16)->Arg(256);

void BM_MersenneTwister(benchmark::State& state)
{
    MersenneTwister mt;
    mt.Seed(4357);
    for (auto _ : state) benchmark::DoNotOptimize(mt.RandomBelow(1000));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MersenneTwister);

} // namespace
