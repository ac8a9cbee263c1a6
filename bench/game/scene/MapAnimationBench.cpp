// The frame cost of 100 strip animations on the offscreen device, each one quad of the animation
// manager's batch: "update_ms" the 100 frame clocks' tick, "draw_ms" the manager's pass until the
// device has finished, "draws" the draw calls per frame.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>

#include "engine/render/CDrawManager.h"
#include "engine/render/CDrawManagerNode.h"
#include "engine/render/CRenderStateManager.h"
#include "engine/render/CResourceManager.h"
#include "engine/scene/CCamera.h"
#include "engine/scene/CScene.h"
#include "game/scene/CAnimManager.h"
#include "game/scene/CBitStripAnimation.h"
#include "platform/d3d9/DeviceHooks.h"
#include "platform/d3d9/SdlWindow.h"
#include "tests/engine/scene/ParticleDrawSupport.h"
#include "tests/game/scene/MapEffectStandIns.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestPaths.h"

namespace {

using Clock = std::chrono::steady_clock;
// The strips stand in a grid of ten columns, so 100 of them fill ten rows.
constexpr int kStrips = 100;

double Since(Clock::time_point start) { return std::chrono::duration<double, std::milli>(Clock::now() - start).count(); }

// Builds the window, device, scene and strips, measures the frames and takes everything down
// again. The library may call this more than once to settle its iteration count, so a run must
// leave no global manager behind for the next.
void BM_StripFrame(benchmark::State& state)
{
    // The final 0 keeps a value already set in the environment, so another video driver or thread
    // count can be chosen from outside.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    // With no worker threads, llvmpipe rasterises on the calling thread, which keeps the draw time
    // steadier.
    setenv("LP_NUM_THREADS", "0", 0);
    namespace fs = std::filesystem;
    bxtest::TempDir dir;
    const fs::path test = dir.path() / "Gfx" / "map_data" / "test";
    fs::create_directories(test);
    // The pictures are copied under Gfx/map_data/test so that the names given to SetFrames below
    // match the folder registered for *.png.
    for (const char* name : {"Strip_1.png", "Strip_2.png"})
        fs::copy_file(bxtest::fixture((std::string("game/scene/fixtures/anim/") + name).c_str()), test / name);
    HWND window = bx::d3d9::CreateSdlWindow("strip bench", 320, 240, false);
    auto* manager = new CDrawManager;
    SetDrawManager(manager);
    int32_t windowed = 1, multisample = 0;
    // The window is tested first, so InitializeDevice is not called without one.
    if (!window || manager->InitializeDevice(window, 320, 240, &windowed, &multisample) != S_OK) {
        state.SkipWithError("no device");
        delete manager;
        return;
    }
    CreateResourceManager();
    SetResourceBaseFolder("gfx");
    AddResourceFolder((bxtest::contentDir() / "Gfx").string().c_str(), "*.fx");
    AddResourceFolder((dir.path() / "Gfx").string().c_str(), "*.png");
    CScene* scene = CreateScene();
    scene->SetFlags(1);
    CCamera* camera = scene->GetCamera();
    camera->SetViewport(D3DVIEWPORT9{0, 0, 320, 240, 1.0f, 1000.0f});
    camera->SetYUp(false);
    camera->SetDistanceLimits(200.0f, 200.0f);
    camera->SetDistance(200.0f, true);
    camera->SetRotation(0.8f, 0.0f);
    camera->Update(0.0f);
    auto* anims = new CAnimManager;
    scene->AddNode(anims);
    SetAnimManager(anims);
    {
        // The inner scope ends the renderer's life before the scene and the device are taken down.
        bxtest::StandInIconRenderer renderer;
        // 32 frames, then the held final frame for good: every strip draws in every frame.
        std::vector<CBitStripAnimation*> strips;
        for (int i = 0; i < kStrips; ++i) {
            auto* strip = new CBitStripAnimation(6.25f, 6.25f, 32, 20, 1 << 30, 5);
            strip->SetFrames({"Gfx/map_data/test/Strip_1.png", "Gfx/map_data/test/Strip_2.png"}, 64, 64);
            strip->Load();
            // Spreads the strips ten units apart around the origin: strip 0 lies at (-45, -45),
            // strip 37 at (25, -15) and strip 99 at (45, 45).
            strip->SetPosition(D3DXVECTOR3(static_cast<float>(i % 10) * 10 - 45, static_cast<float>(i / 10) * 10 - 45, 0));
            anims->AddAnimation(strip);
            strips.push_back(strip);
        }
        IDirect3DDevice9* native = manager->GetNativeDevice();
        // Draws one frame from a fresh draw tree. The scene is updated with a step of zero, so the
        // strips' clocks move only in the timed Update calls. The top node is held by one
        // reference for the frame and let go at its end.
        auto drawFrame = [&] {
            scene->Update(0.0f);
            scene->UpdateFrustum();
            CDrawManagerNode* top = CreateDrawManagerNode(nullptr);
            top->AddRef();
            top->SetScene(scene);
            BuildDrawTree(scene->GetRootNode(), top->GetDeferredList(), top, scene, scene->GetFrustum());
            top->Draw(nullptr);
            top->Release();
        };
        // Three frames outside the measurement take the costs that only the first drawing has.
        for (int i = 0; i < 3; ++i) drawFrame();
        double update = 0, draw = 0;
        uint64_t draws = 0;
        for (auto _ : state) {
            Clock::time_point start = Clock::now();
            // Only the strips' own clocks are timed here; building the tree and drawing fall into
            // the draw time.
            for (CBitStripAnimation* strip : strips) strip->Update(16);
            update += Since(start);
            // The counter is read before and after the frame, and the difference leaves out the
            // draws of earlier frames.
            const uint64_t before = bx::d3d9::GetDrawCallCount();
            start = Clock::now();
            drawFrame();
            benchmark::DoNotOptimize(bxtest::ReadFrame(native).pixels.size());   // waits for the device
            draw += Since(start);
            draws += bx::d3d9::GetDrawCallCount() - before;
        }
        // The sums run over the whole loop, and kAvgIterations divides them by the iteration count
        // to give a figure per frame.
        state.counters["update_ms"] = benchmark::Counter(update, benchmark::Counter::kAvgIterations);
        state.counters["draw_ms"] = benchmark::Counter(draw, benchmark::Counter::kAvgIterations);
        state.counters["draws"] = benchmark::Counter(static_cast<double>(draws), benchmark::Counter::kAvgIterations);
        // Each strip leaves the manager before it is destroyed, so the manager holds no pointer to
        // a dead strip.
        for (CBitStripAnimation* strip : strips) {
            anims->RemoveAnimation(strip);
            strip->Destroy();
        }
    }
    // Teardown runs against the setup: first the global pointer and the scene, then waiting tasks,
    // resources and render states, then the device they were used with, and the window last.
    SetAnimManager(nullptr);
    scene->Destroy();
    manager->ReleaseAllTasks();
    // Releases until the count reaches zero, so references still held elsewhere do not carry the
    // manager over into the next run.
    if (CResourceManager* resources = GetResourceManager())
        while (resources->Release() > 0) {
        }
    DestroyRenderStateManager();
    delete manager;
    bx::d3d9::DestroySdlWindow(window);
}
BENCHMARK(BM_StripFrame)->Unit(benchmark::kMillisecond);

} // namespace
