// Saving and loading a late-campaign game: 51 states, week 38 of 41, 24 issues, 60 ads, both
// players with stances in every state.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <sstream>
#include <unistd.h>

#include "game/campaign/SavedCampaign.h"
#include "game/campaign/classWorld.h"
#include "tests/game/saves/SaveTestWorld.h"

namespace {

void BuildLateCampaign()
{
    static bool built = false;
    if (built) return;
    savetest::CampaignShape shape;
    shape.states = 51;
    shape.week = 38;
    shape.ads = 120;
    shape.operatives = 20;
    shape.issues = 24;
    savetest::BuildCampaign(shape);
    built = true;
}

void BM_SaveToMemory(benchmark::State& state)
{
    BuildLateCampaign();
    size_t bytes = 0;
    for (auto _ : state) {
        std::ostringstream out(std::ios::binary);
        GetWorld()->WriteSaveGame(out);
        bytes = out.str().size();
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["file_bytes"] = static_cast<double>(bytes);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_SaveToMemory)->Unit(benchmark::kMicrosecond);

// The whole save as the game does it: the image, the file, its flush to the disk.
void BM_SaveToFile(benchmark::State& state)
{
    BuildLateCampaign();
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("bench_saves_" + std::to_string(::getpid()) + ".BX3Save")).string();
    for (auto _ : state) benchmark::DoNotOptimize(GetWorld()->SaveGame(path.c_str()));
    std::filesystem::remove(path);
}
BENCHMARK(BM_SaveToFile)->Unit(benchmark::kMicrosecond);

// The first pass alone: reading and checking every record.
void BM_ParseOnly(benchmark::State& state)
{
    BuildLateCampaign();
    const std::string bytes = savetest::SaveToBytes();
    for (auto _ : state) {
        auto parsed = GetWorld()->ParseSaveGame(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
        benchmark::DoNotOptimize(parsed.get());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_ParseOnly)->Unit(benchmark::kMicrosecond);

// A whole load: both passes, the running game ended and the world filled.
void BM_Load(benchmark::State& state)
{
    BuildLateCampaign();
    const std::string bytes = savetest::SaveToBytes();
    for (auto _ : state)
        benchmark::DoNotOptimize(
            GetWorld()->LoadSaveGameBytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_Load)->Unit(benchmark::kMicrosecond);

}  // namespace
