// The frame cost of 255 live coin bursts (3,825 billboards, one draw per particle and pass) on
// the offscreen device: "update_ms" the manager's tick, "draw_ms" the drawing node's pass until
// the device has finished, "draws" the draw calls that reached the driver per frame.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>

#include "engine/foundation/MersenneTwister.h"
#include "engine/render/CDrawManager.h"
#include "engine/render/CDrawManagerNode.h"
#include "engine/render/CRenderStateManager.h"
#include "engine/render/CResourceManager.h"
#include "engine/scene/CCamera.h"
#include "engine/scene/CDrawParticlesNode.h"
#include "engine/scene/CParticleEffectManager.h"
#include "engine/scene/CScene.h"
#include "platform/d3d9/DeviceHooks.h"
#include "platform/d3d9/SdlWindow.h"
#include "tests/engine/scene/ParticleDrawSupport.h"
#include "tests/engine/scene/ParticleSettings.h"
#include "tests/support/TestPaths.h"

namespace {

using Clock = std::chrono::steady_clock;
// Advances a full set of coin bursts and draws them, timing the two halves of the frame
// separately. Each measured frame ticks the particle manager by kTick; drawFrame then updates the
// scene, builds a new draw tree and draws it, and reading the pixels back ends the draw time. When
// the bursts grow old they are replaced with the benchmark's timer paused, which keeps the load
// comparable from frame to frame. The device, scene and managers are built once per run and
// destroyed at its end.
constexpr float kTick = 1.0f / 60.0f;

// 255 bursts over a 17 x 15 grid of map points, ticked until every coin is in the air.
void StartBursts(CParticleEffectManager* particles)
{
    // The new grid asks for kMaxEffects bursts, the whole limit, so the old set has to be gone
    // first. The update that follows the stop passes no time.
    particles->StopAllEffects();
    particles->Update(0.0f);
    const ParticleEffectSettings coins = bxtest::Effect("GainMoneyEffect", {bxtest::CoinBurstEmitter()});
    // Spacing of 8 centres the grid on the origin: burst 0 is at (-64, -56) and burst 254, in
    // column 16 and row 14, at (64, 56).
    for (int i = 0; i < CParticleEffectManager::kMaxEffects; ++i)
        particles->CreateEffect(coins, D3DXVECTOR3(static_cast<float>(i % 17) * 8 - 64, static_cast<float>(i / 17) * 8 - 56, 0),
                                nullptr, nullptr);
    // About 24 ticks of the same length as the measured ones.
    for (float t = 0; t < 0.4f; t += kTick) particles->Update(kTick);
}

double Since(Clock::time_point start) { return std::chrono::duration<double, std::milli>(Clock::now() - start).count(); }

void BM_ParticleFrame(benchmark::State& state)
{
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("LP_NUM_THREADS", "0", 0);
    HWND window = bx::d3d9::CreateSdlWindow("particle bench", 320, 240, false);
    auto* manager = new CDrawManager;
    SetDrawManager(manager);
    int32_t windowed = 1, multisample = 0;
    // Without a window the device is not attempted; either failure skips the benchmark before any
    // other manager exists.
    if (!window || manager->InitializeDevice(window, 320, 240, &windowed, &multisample) != S_OK) {
        state.SkipWithError("no device");
        delete manager;
        return;
    }
    CreateResourceManager();
    SetResourceBaseFolder("gfx");
    for (const char* pattern : {"*.fx", "*.png"}) AddResourceFolder((bxtest::contentDir() / "Gfx").string().c_str(), pattern);
    // A fixed seed makes this generator give the same sequence on every run, so that runs can be
    // compared.
    CosmeticMersenneTwister().Seed(1);
    CScene* scene = CreateScene();
    scene->SetFlags(1);
    CCamera* camera = scene->GetCamera();
    camera->SetViewport(D3DVIEWPORT9{0, 0, 320, 240, 1.0f, 1000.0f});
    camera->SetYUp(false);
    // Equal limits leave 200 as the only distance allowed, so the view stays fixed.
    camera->SetDistanceLimits(200.0f, 200.0f);
    camera->SetDistance(200.0f, true);
    camera->SetRotation(0.8f, 0.0f);
    camera->Update(0.0f);
    scene->AddNode(new CDrawParticlesNode);
    CreateParticleEffectManager();
    CParticleEffectManager* particles = GetParticleEffectManager();
    StartBursts(particles);
    IDirect3DDevice9* native = manager->GetNativeDevice();
    auto drawFrame = [&] {
        // Passes no time: the particles move only in the separately timed update. The frustum is
        // refreshed next because BuildDrawTree is given it below.
        scene->Update(0.0f);
        scene->UpdateFrustum();
        // The top node lives for one frame. It is created, filled and released on each call, so
        // building the tree is part of draw_ms.
        CDrawManagerNode* top = CreateDrawManagerNode(nullptr);
        top->AddRef();
        top->SetScene(scene);
        BuildDrawTree(scene->GetRootNode(), top->GetDeferredList(), top, scene, scene->GetFrustum());
        top->Draw(nullptr);
        top->Release();
    };
    for (int i = 0; i < 3; ++i) drawFrame();   // the effect, the coin and the buffers load

    double update = 0, draw = 0, live = 0;
    uint64_t draws = 0;
    float age = 0.0f;
    for (auto _ : state) {
        // The age counts from the end of StartBursts, which has already run 0.4 seconds, so the
        // coins are about 1.9 seconds old when replaced. At 60 ticks a second that is roughly
        // every 90 frames.
        if (age > 1.5f) {   // before the coins fade: a fresh set, outside the measure
            state.PauseTiming();
            StartBursts(particles);
            age = 0.0f;
            state.ResumeTiming();
        }
        Clock::time_point start = Clock::now();
        particles->Update(kTick);
        update += Since(start);
        age += kTick;
        const uint64_t before = bx::d3d9::GetDrawCallCount();
        start = Clock::now();
        drawFrame();
        benchmark::DoNotOptimize(bxtest::ReadFrame(native).pixels.size());   // waits for the device
        draw += Since(start);
        draws += bx::d3d9::GetDrawCallCount() - before;
        // Summed per frame and averaged below, this shows how many particles the timings stand
        // for.
        live += particles->GetParticlesDrawn();
    }
    state.counters["update_ms"] = benchmark::Counter(update, benchmark::Counter::kAvgIterations);
    state.counters["draw_ms"] = benchmark::Counter(draw, benchmark::Counter::kAvgIterations);
    state.counters["draws"] = benchmark::Counter(static_cast<double>(draws), benchmark::Counter::kAvgIterations);
    state.counters["particles"] = benchmark::Counter(live, benchmark::Counter::kAvgIterations);
    // The users of the device go first: particles, scene, pending tasks and cached resources, then
    // the manager that owns the device, and the window last.
    DestroyParticleEffectManager();
    scene->Destroy();
    manager->ReleaseAllTasks();
    if (CResourceManager* resources = GetResourceManager())
        while (resources->Release() > 0) {
        }
    DestroyRenderStateManager();
    delete manager;
    bx::d3d9::DestroySdlWindow(window);
}
BENCHMARK(BM_ParticleFrame)->Unit(benchmark::kMillisecond);

} // namespace
