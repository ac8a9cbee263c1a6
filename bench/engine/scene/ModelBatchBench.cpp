// The frame cost of 2,000 copies of one model with one effect on the offscreen device, drawn by
// a hardware-instanced batch, by a shader-instanced batch (the device made to report shader
// model 2), and one draw per copy through the same batch emptied after every copy: "frame_ms"
// until the device has finished, "draws" the draw calls that reached the driver per frame.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>

#include "engine/render/CDrawManager.h"
#include "engine/render/CRenderStateManager.h"
#include "engine/render/CResourceManager.h"
#include "engine/scene/CModelBatch.h"
#include "engine/scene/CScene.h"
#include "engine/scene/IAnimationManager.h"
#include "engine/scene/ISkinnedModel.h"
#include "platform/d3d9/DeviceHooks.h"
#include "platform/d3d9/SdlWindow.h"
#include "tests/engine/scene/SkinnedModelDrawSupport.h"
#include "tests/support/TempDir.h"

namespace {

using Clock = std::chrono::steady_clock;
// Draws the same grid of copies in three ways chosen by the benchmark's argument, and reports the
// time to a finished frame and the draw calls it took. Every run builds its own device, resources,
// scene and batch and tears them down again, because the simulated shader model is switched on
// only while the device is created. Before timing, the technique is made ready and the batch is
// filled several times, so that set-up work stays out of the figures. Each refill goes through
// Unlock, Reset and AddInstance in that order.
constexpr int kCopies = 2000;

// These values are the benchmark's arguments. The last way uses the same unaltered device as the
// first and differs only in how the frame loop fills and renders the batch.
enum Way { kHardware = 0, kShader = 1, kOneDrawEach = 2 };

void BM_ModelBatchFrame(benchmark::State& state)
{
    // The final 0 keeps a value already present in the environment, so both settings can be
    // overridden from outside. With LP_NUM_THREADS at 0, Mesa's llvmpipe rasterises without worker
    // threads.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("LP_NUM_THREADS", "0", 0);
    const auto way = static_cast<Way>(state.range(0));
    bx::d3d9::SimulateShaderModel2(way == kShader);
    HWND window = bx::d3d9::CreateSdlWindow("model batch bench", 320, 240, false);
    auto* manager = new CDrawManager;
    SetDrawManager(manager);
    int32_t windowed = 1, multisample = 0;
    bxtest::TempDir dir;
    const bool device = window && manager->InitializeDevice(window, 320, 240, &windowed, &multisample) == S_OK;
    // Taken back right after the device is created and before the failure exit, so no run leaves
    // the simulation on for the next.
    bx::d3d9::SimulateShaderModel2(false);
    if (!device) {
        state.SkipWithError("no device");
        delete manager;
        return;
    }
    namespace fs = std::filesystem;
    const fs::path gfx = dir.path() / "Gfx";
    fs::create_directories(gfx / "Models");
    fs::create_directories(gfx / "fx");
    fs::copy_file(bxtest::fixture("engine/scene/fixtures/models/two_meshes.x"), gfx / "Models" / "two_meshes.x");
    fs::copy_file(bxtest::fixture("engine/scene/fixtures/fx/Batch.fx"), gfx / "fx" / "Batch.fx");
    bxtest::RegisterGameMaterials();
    CreateResourceManager();
    SetResourceBaseFolder("gfx");
    for (const char* pattern : {"*.x", "*.fx"}) AddResourceFolder(gfx.string().c_str(), pattern);
    InitializeAnimationManager();
    IAnimationManager* animation = GetResourceManager()->GetAnimationManager();
    ISkinnedModel* model = animation->FindOrCreateSkinnedModel("Gfx\\Models\\two_meshes.x", true);
    // Only the animation manager's reference is dropped here; the model's own is kept until the
    // clean-up.
    animation->Release();
    CScene* scene = CreateScene();
    scene->SetFlags(1);
    bxtest::LookAtFigure(scene->GetCamera(), 320, 240);
    CModelBatch* batch = CreateModelBatch("Gfx\\fx\\Batch.fx");
    batch->SetModel(model);
    scene->AddBatch(batch);
    batch->Initialize(scene);
    // The technique is made ready by tasks, so passes are run until it reports ready, ten at most.
    for (int i = 0; i < 10 && !batch->IsTechniqueReady(); ++i) manager->ExecuteTaskPass();
    D3DXMATRIX places[kCopies];
    // Lays the copies out in 50 columns and 40 rows: copy 0 stands at (-10, -4) and copy 1999, in
    // column 49 and row 39, at (9.6, 3.8).
    for (int i = 0; i < kCopies; ++i)
        D3DXMatrixTranslation(&places[i], static_cast<float>(i % 50) * 0.4f - 10, static_cast<float>(i / 50) * 0.2f - 4, 0);
    // Lets the overflow chain (four batches for 2,000 copies) finish its set-up.
    for (int frame = 0; frame < 10; ++frame) {
        batch->Unlock();
        batch->Reset();
        // Running the pass before refilling lets tasks queued by the previous fill finish first.
        manager->ExecuteTaskPass();
        for (const D3DXMATRIX& place : places) batch->AddInstance(&place, 1);
    }
    IDirect3DDevice9* native = manager->GetNativeDevice();
    double total = 0;
    uint64_t draws = 0;
    for (auto _ : state) {
        // The driver's count runs on across frames, so each frame adds only the difference.
        const uint64_t before = bx::d3d9::GetDrawCallCount();
        const Clock::time_point start = Clock::now();
        scene->BeginRender();
        if (way == kOneDrawEach) {
            for (const D3DXMATRIX& place : places) {
                // The batch is emptied for each copy and so holds one instance at a time. This
                // path calls Update and Render itself, where the other leaves the drawing to
                // RenderBatches.
                batch->Unlock();
                batch->Reset();
                batch->AddInstance(&place, 1);
                batch->Update();
                batch->Render(scene);
            }
        } else {
            batch->Unlock();
            batch->Reset();
            for (const D3DXMATRIX& place : places) batch->AddInstance(&place, 1);
            scene->RenderBatches();
        }
        scene->EndRender();
        benchmark::DoNotOptimize(bxtest::Frame(native).At(0, 0));   // waits for the device
        total += std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        draws += bx::d3d9::GetDrawCallCount() - before;
    }
    // kAvgIterations divides the sum by the iteration count: 50 ms over 10 frames is reported as
    // 5.
    state.counters["frame_ms"] = benchmark::Counter(total, benchmark::Counter::kAvgIterations);
    state.counters["draws"] = benchmark::Counter(static_cast<double>(draws), benchmark::Counter::kAvgIterations);
    state.SetLabel(way == kHardware ? "hardware instancing" : way == kShader ? "shader instancing" : "one draw per copy");
    // A Direct3D 9 device keeps references to what is bound to it, so bindings are cleared before
    // their owners are released.
    bxtest::UnbindDrawState(native);
    native->SetStreamSource(1, nullptr, 0, 0);   // the per-instance stream
    manager->ReleaseAllTasks();
    scene->Destroy();
    batch->Release();
    model->Release();
    // Releases until the count reaches zero, whoever took the references, so that the cached
    // resources go before the device and the next run creates a new manager.
    if (CResourceManager* resources = GetResourceManager())
        while (resources->Release() > 0) {
        }
    DestroyRenderStateManager();
    delete manager;
    bx::d3d9::DestroySdlWindow(window);
}
BENCHMARK(BM_ModelBatchFrame)->Arg(kHardware)->Arg(kShader)->Arg(kOneDrawEach)->Unit(benchmark::kMillisecond);

} // namespace
