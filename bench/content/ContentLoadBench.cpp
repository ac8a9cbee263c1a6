// How long the game takes to read its whole default content set at start and at campaign
// set-up: candidates and other data definitions, the USA map with its states, issues and
// traits, and the scenarios with their endorsements and forum questions. Goal: under 100 ms.
#include <benchmark/benchmark.h>

#include "game/content/CStateMap.h"
#include "tests/content/DefaultContent.h"
#include "tests/support/TempDir.h"

namespace {

void BM_LoadDefaultContent(benchmark::State& state)
{
    bxtest::TempDir user;
    for (auto _ : state) {
        contentdata::DefaultContent content(user.str());
        if (!content.LoadAll()) {
            state.SkipWithError("the default content did not load");
            break;
        }
        benchmark::DoNotOptimize(content.Map()->GetStateCount());
    }
}
BENCHMARK(BM_LoadDefaultContent)->Unit(benchmark::kMillisecond);

void BM_LoadUsaMapOnly(benchmark::State& state)
{
    bxtest::TempDir user;
    for (auto _ : state) {
        contentdata::DefaultContent content(user.str());
        benchmark::DoNotOptimize(content.LoadUsaMap());
    }
}
BENCHMARK(BM_LoadUsaMapOnly)->Unit(benchmark::kMillisecond);

} // namespace
