// The map display's per-frame and per-click work without a device: building the frame's map
// draw nodes over a scene like the map's (background, map graphic with its animation node, and
// the placed objects), and picking the state under a point over the USA map.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>
#include <vector>

#include "engine/scene/CSceneNode.h"
#include "game/content/CStateMap.h"
#include "game/content/MapFileXML.h"
#include "game/map/CMapDisplayDrawManagerNode.h"
#include "game/map/MapPicking.h"
#include "tests/support/TestPaths.h"

namespace {

ISceneNode* Node(ISceneNode* parent)
{
    auto* node = new CSceneNode;
    node->AddRef();
    if (parent) {
        parent->AddChild(node);
        node->Release();
    }
    return node;
}

void BM_BuildMapDrawNodes(benchmark::State& state)
{
    ISceneNode* root = Node(nullptr);
    Node(root);                        // the background
    ISceneNode* map = Node(root);      // the map graphic
    Node(map);                         // the animation manager
    for (int i = 0; i < state.range(0); ++i) Node(map);   // the placed objects
    int32_t made = 0;
    for (auto _ : state) {
        CMapDisplayDrawManagerNode* top = AcquireMapDrawNode(nullptr, nullptr, -1);
        made = BuildMapDrawNodes(root, top->GetDeferredList(), top, nullptr, nullptr);
        top->Release();
    }
    state.SetItemsProcessed(state.iterations() * made);
    root->Release();
}
BENCHMARK(BM_BuildMapDrawNodes)->Arg(0)->Arg(200)->Unit(benchmark::kMicrosecond);

void BM_PickStateOverTheUsaMap(benchmark::State& state)
{
    std::filesystem::current_path(bxtest::contentDir());
    CStateMap* map = LoadMap("USA", true);
    if (!map) {
        state.SkipWithError("no map");
        return;
    }
    std::mt19937 random(7);
    std::uniform_real_distribution<float> x(-60.0f, 60.0f), y(-60.0f, 10.0f);
    std::vector<std::pair<float, float>> points(1024);
    for (auto& p : points) p = {x(random), y(random)};
    size_t i = 0;
    int32_t hits = 0;
    for (auto _ : state) {
        const auto& p = points[i++ & 1023];
        hits += PickMapState(map, p.first, p.second, nullptr) >= 0 ? 1 : 0;
    }
    benchmark::DoNotOptimize(hits);
    map->Release();
}
BENCHMARK(BM_PickStateOverTheUsaMap)->Unit(benchmark::kMicrosecond);

} // namespace
