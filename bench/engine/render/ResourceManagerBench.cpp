// Benchmarks: a cached GetTexture hit and DoMaintenance with 5,000 textures cached, on an
// offscreen device.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/render/CDrawManager.h"
#include "engine/render/CResourceManager.h"
#include "engine/render/CTextureWrapper.h"
#include "engine/render/IGFXTexture.h"
#include "engine/render/IRenderer.h"
#include "platform/d3d9/SdlWindow.h"
#include "tests/support/TempDir.h"

namespace {

constexpr int kTextures = 5000;

// One device, one manager and 5,000 small image files, made once for every benchmark.
struct World {
    World()
    {
        window = bx::d3d9::CreateSdlWindow("resource bench", 64, 48, false);
        manager = new CDrawManager;
        SetDrawManager(manager);
        int32_t windowed = 1, multisample = 0;
        manager->InitializeDevice(window, 64, 48, &windowed, &multisample);
        IRenderer* renderer = manager->GetRenderer();
        const std::filesystem::path gfx = dir.path() / "Gfx" / "Bench";
        std::filesystem::create_directories(gfx);
        IGFXTexture* texture = nullptr;
        renderer->CreateTexture(&texture, 8, 8, 1, 21, 0);
        const std::string first = (gfx / "t0.png").string();
        renderer->SaveTextureToFile(first.c_str(), texture, 3);
        texture->Release();
        renderer->Release();
        for (int i = 1; i < kTextures; ++i)
            std::filesystem::copy_file(first, gfx / ("t" + std::to_string(i) + ".png"));
        CreateResourceManager();
        resources = GetResourceManager();
        SetResourceBaseFolder("gfx");
        AddResourceFolder((dir.path() / "Gfx").string().c_str(), "*.png");
        for (int i = 0; i < kTextures; ++i) {
            names.push_back("Gfx\\Bench\\t" + std::to_string(i) + ".png");
            held.push_back(resources->GetTexture(names.back().c_str(), true, false, false, 1));
        }
    }
    bxtest::TempDir dir;
    HWND window = nullptr;
    CDrawManager* manager = nullptr;
    CResourceManager* resources = nullptr;
    std::vector<std::string> names;
    std::vector<CTextureWrapper*> held;   // one reference each, as windows hold them
};

World& TheWorld()
{
    static World world;
    return world;
}

void BM_GetTextureCachedHit(benchmark::State& state)
{
    World& w = TheWorld();
    size_t i = 0;
    for (auto _ : state) {
        CTextureWrapper* t = w.resources->GetTexture(w.names[i++ % w.names.size()].c_str(), true, false, false, 1);
        benchmark::DoNotOptimize(t);
        t->Release();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GetTextureCachedHit);

// Every texture also held elsewhere: the pass looks at all of them and frees nothing.
void BM_DoMaintenanceAllHeld(benchmark::State& state)
{
    World& w = TheWorld();
    for (auto _ : state) w.resources->DoMaintenance();
    state.SetItemsProcessed(state.iterations() * kTextures);
}
BENCHMARK(BM_DoMaintenanceAllHeld)->Unit(benchmark::kMicrosecond);

// Only the cache holds them: the first pass frees 5,000 device textures, later passes find
// nothing loaded (the steady state between reloads).
void BM_DoMaintenanceCacheOnly(benchmark::State& state)
{
    World& w = TheWorld();
    for (CTextureWrapper*& t : w.held) {
        if (t) t->Release();
        t = nullptr;
    }
    for (auto _ : state) w.resources->DoMaintenance();
    state.SetItemsProcessed(state.iterations() * kTextures);
}
BENCHMARK(BM_DoMaintenanceCacheOnly)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
