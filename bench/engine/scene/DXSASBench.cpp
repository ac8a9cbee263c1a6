// Benchmarks: one frame of an offscreen scene drawn directly, through the inverting post-process
// and through a chain of three effects; and the CPU cost of the engine's script run a frame.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/render/CDrawManager.h"
#include "engine/render/CEffectWrapper.h"
#include "engine/render/CResourceManager.h"
#include "engine/render/DXSASManager.h"
#include "engine/scene/DXSASFactories.h"
#include "engine/scene/CDXSASDrawManagerNode.h"
#include "engine/scene/CDXSASEngine.h"
#include "engine/scene/CScene.h"
#include "platform/d3d9/SdlWindow.h"
#include "tests/support/TestPaths.h"

namespace {

// Draws a scene through engines holding no effect, one effect and three, so that the differences
// between results show what post-processing adds to a frame. A World built on first use sets up
// the device and the resource manager, then makes three chains, each an engine and a scene joined
// by a draw node. The frame benchmarks go through Frame, which draws the node inside a device
// scene and presents. The script benchmark calls the engine's Execute itself and presents only now
// and then, outside the timing.
struct Chain {
    CDXSASEngine* engine = nullptr;
    CScene* scene = nullptr;
    CDXSASDrawManagerNode* node = nullptr;
};

// The order matters: the device comes first, then the resource manager and its effect folder,
// because Make asks that manager for effects by name. Nothing is torn down here, so one device
// serves all the benchmarks until the program exits.
struct World {
    World()
    {
        window = bx::d3d9::CreateSdlWindow("dxsas bench", 640, 480, false);
        manager = new CDrawManager;
        SetDrawManager(manager);
        int32_t windowed = 1, multisample = 0;
        manager->InitializeDevice(window, 640, 480, &windowed, &multisample);
        CreateResourceManager();
        SetResourceBaseFolder("dxsas");
        AddResourceFolder(bxtest::fixture("engine/scene/fixtures/dxsas").string().c_str(), "*.fx");
        // An empty list gives an engine without effects, the baseline for the other two.
        direct = Make({});
        invert = Make({{"invert.fx", "Invert"}});
        chain = Make({{"chain_a.fx", "A"}, {"chain_b.fx", "B"}, {"chain_c.fx", "C"}});
    }
    Chain Make(std::initializer_list<std::pair<const char*, const char*>> effects)
    {
        Chain c;
        c.engine = CreateDXSASEngine();
        c.engine->Init();
        for (const auto& [file, name] : effects) {
            CEffectWrapper* wrapper = GetResourceManager()->GetEffect((std::string("dxsas/") + file).c_str(), true, false);
            c.engine->AddEffect(wrapper, name, 1);
            // Drops the reference taken by GetEffect once the engine has been given the effect. A
            // null wrapper still goes to AddEffect; only the release is guarded.
            if (wrapper) wrapper->Release();
        }
        c.scene = CreateScene();
        c.scene->SetFlags(1);
        c.scene->SetClearColor(0.2f, 0.4f, 0.6f, 1.0f);
        c.node = CreateDXSASDrawManagerNode(c.scene, c.engine);
        // Holds the node for the life of the World, since Frame draws the same node again and
        // again.
        c.node->AddRef();
        return c;
    }
    // A frame presented, so that the device's work is done before the next.
    void Frame(Chain& c)
    {
        IDirect3DDevice9* device = manager->GetNativeDevice();
        device->BeginScene();
        c.node->Draw(nullptr);
        device->EndScene();
        device->Present(nullptr, nullptr, nullptr, nullptr);
    }
    HWND window = nullptr;
    CDrawManager* manager = nullptr;
    Chain direct, invert, chain;
};

World& TheWorld()
{
    static World world;
    return world;
}

void BM_FrameDirect(benchmark::State& state)
{
    World& w = TheWorld();
    for (auto _ : state) w.Frame(w.direct);
}
BENCHMARK(BM_FrameDirect)->Unit(benchmark::kMicrosecond);

void BM_FrameInvertingPostProcess(benchmark::State& state)
{
    World& w = TheWorld();
    for (auto _ : state) w.Frame(w.invert);
}
BENCHMARK(BM_FrameInvertingPostProcess)->Unit(benchmark::kMicrosecond);

void BM_FrameThreeEffectChain(benchmark::State& state)
{
    World& w = TheWorld();
    for (auto _ : state) w.Frame(w.chain);
}
BENCHMARK(BM_FrameThreeEffectChain)->Unit(benchmark::kMicrosecond);

// The engine's Execute alone (the interpreter's RunScript and the device calls it makes, not
// waiting for the device to finish them).
void BM_RunScriptThreeEffectChain(benchmark::State& state)
{
    World& w = TheWorld();
    IDirect3DDevice9* device = w.manager->GetNativeDevice();
    int frames = 0;
    for (auto _ : state) {
        device->BeginScene();
        benchmark::DoNotOptimize(w.chain.engine->Execute(w.chain.node, w.chain.scene));
        device->EndScene();
        // Presents after frames 64, 128 and so on, to keep unfinished device work from piling up.
        // The timer is stopped meanwhile, and doing this rarely keeps the cost of pausing it
        // small.
        if (++frames % 64 == 0) {
            state.PauseTiming();
            device->Present(nullptr, nullptr, nullptr, nullptr);
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_RunScriptThreeEffectChain)->Unit(benchmark::kMicrosecond);

} // namespace
