// The icon manager's main-thread work on a full map: a click picking among n flat icons spread
// over the map (piles included), adding and removing n icons, and the nearest activist in a
// crowded state.
#include <benchmark/benchmark.h>

#include <random>

#include "game/map/CMapIconManager.h"
#include "game/map/MapIconKinds.h"

namespace {

// n icons on a 20 x 10 grid of map points, activists and ads in turn, states 0..49.
CMapIconManager* FilledManager(int32_t n)
{
    auto* icons = new CMapIconManager;
    icons->AddRef();
    for (int32_t i = 0; i < n; ++i) {
        MAP_ICON_DATA icon;
        icon.iconType = i % 2 ? 39 + i % 23 : IT_REP_AD_TV;
        icon.stateIndex = i % 50;
        icon.ownerId = 1000 + i;
        icon.position[0] = static_cast<float>(i % 20) * 3.0f - 30.0f;
        icon.position[1] = static_cast<float>((i / 20) % 10) * 3.0f - 15.0f;
        icon.position[2] = -1.5f;
        icon.iconId = MakeMapIconId(i, icon.stateIndex, icon.iconType);
        icons->AddIcon(icon);
    }
    return icons;
}

void BM_PickIcon(benchmark::State& state)
{
    CMapIconManager* icons = FilledManager(static_cast<int32_t>(state.range(0)));
    std::mt19937 random(7);
    std::uniform_real_distribution<float> x(-32.0f, 32.0f), y(-17.0f, 17.0f);
    const float direction[3] = {0.0f, 0.0f, 1.0f};
    int64_t hits = 0;
    for (auto _ : state) {
        const float origin[3] = {x(random), y(random), -100.0f};
        float hit[3];
        hits += icons->PickIcon(origin, direction, hit) != -1;
    }
    state.counters["hit share"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
    icons->Release();
}
BENCHMARK(BM_PickIcon)->Arg(25)->Arg(200)->Unit(benchmark::kMicrosecond);

void BM_AddAndClearIcons(benchmark::State& state)
{
    for (auto _ : state) {
        CMapIconManager* icons = FilledManager(static_cast<int32_t>(state.range(0)));
        icons->ClearIcons();
        icons->Release();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_AddAndClearIcons)->Arg(200)->Unit(benchmark::kMicrosecond);

void BM_FindNearestActivist(benchmark::State& state)
{
    CMapIconManager* icons = FilledManager(static_cast<int32_t>(state.range(0)));
    int32_t found = 0;
    for (auto _ : state) benchmark::DoNotOptimize(found = icons->FindNearestIcon(1001, -1, 1));
    icons->Release();
}
BENCHMARK(BM_FindNearestActivist)->Arg(200)->Unit(benchmark::kMicrosecond);

}  // namespace
