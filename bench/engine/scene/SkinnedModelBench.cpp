// The frame cost of a scene of N skinned figures sharing one model, each on its own clock, on the
// offscreen device: "anim_ms" is advancing every node's controller and recomputing the model's
// bone matrices, "draw_ms" is drawing the scene (palettes, effect changes, draw calls) until the
// device has finished it.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <vector>

#include "engine/render/CDrawManager.h"
#include "engine/render/CRenderStateManager.h"
#include "engine/render/CResourceManager.h"
#include "engine/render/IGFXAnimationController.h"
#include "engine/scene/CFrameHierarchyWrapper.h"
#include "engine/scene/CScene.h"
#include "engine/scene/CSkinnedModelNode.h"
#include "platform/d3d9/SdlWindow.h"
#include "tests/engine/scene/SkinnedModelDrawSupport.h"
#include "tests/support/TempDir.h"

namespace {

using Clock = std::chrono::steady_clock;

// Times one loop over N skinned nodes in two parts and reports each as a counter averaged per
// iteration. Setup must run in order: device, materials and model files, resource manager and
// folders, animation manager, scene, then nodes. Untimed passes then let the models load before
// the clock starts. All nodes pose the frame hierarchy taken from the first one, and teardown
// releases the scene and resources before the device and window they rely on.
double Milliseconds(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

void BM_SkinnedModelFrame(benchmark::State& state)
{
    // The last argument 0 keeps a value that is already set, so a caller can still choose another
    // video driver or thread count from the shell.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("LP_NUM_THREADS", "0", 0);
    const int count = static_cast<int>(state.range(0));
    HWND window = bx::d3d9::CreateSdlWindow("skinned model bench", 320, 240, false);
    auto* manager = new CDrawManager;
    SetDrawManager(manager);
    int32_t windowed = 1, multisample = 0;
    bxtest::TempDir dir;
    if (!window || manager->InitializeDevice(window, 320, 240, &windowed, &multisample) != S_OK) {
        state.SkipWithError("no device");
        delete manager;
        return;
    }
    bxtest::RegisterGameMaterials();
    bxtest::CopySkinnedModelFixtures(dir.path() / "Gfx");
    CreateResourceManager();
    SetResourceBaseFolder("gfx");
    for (const char* pattern : {"*.x", "*.png", "*.fx"}) AddResourceFolder((dir.path() / "Gfx").string().c_str(), pattern);
    InitializeAnimationManager();
    CScene* scene = CreateScene();
    scene->SetFlags(1);
    bxtest::LookAtFigure(scene->GetCamera(), 320, 240);
    std::vector<CSkinnedModelNode*> nodes;
    for (int i = 0; i < count; ++i) {
        auto* node = new CSkinnedModelNode;
        node->SetModelName(bxtest::kWaver);
        node->SetAnimationFile(bxtest::kWaver);
        node->SetEffectFile(bxtest::kModelEffect);
        // Odd and even nodes play different animations, so the crowd does not share one pose.
        node->PlayAnimation(i % 2 ? "Wave" : "Idle", 0);
        D3DXMATRIX place;   // a grid of 16 across, stepping back row by row
        // Node 17 gets x = 17 % 16 - 8 = -7 and z = 17 / 16 * 2 = 2, the second place in the
        // second row.
        D3DXMatrixTranslation(&place, static_cast<float>(i % 16) - 8, 0, static_cast<float>(i / 16) * 2);
        node->SetLocalTransform(&place);
        scene->AddNode(node);
        node->Initialize(scene);
        nodes.push_back(node);
    }
    // Runs the queued tasks and zero-time frames until the last node has an animation track. The
    // limit of 20 passes keeps a model that never loads from hanging the run.
    for (int i = 0; i < 20 && !nodes.back()->GetTrackCount(); ++i) {
        manager->ExecuteTaskPass();
        scene->Update(0);
        scene->Render();
    }
    IDirect3DDevice9* device = manager->GetNativeDevice();
    CFrameHierarchyWrapper* hierarchy = nodes.front()->GetFrameHierarchy();
    double anim = 0, draw = 0;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        for (CSkinnedModelNode* node : nodes) {
            IGFXAnimationController* controller = node->GetAnimationController();
            if (controller) {
                // A fixed step of 1/60 s makes the animation advance equally per iteration,
                // however fast the machine is.
                controller->AdvanceTime(1.0 / 60);
                controller->Release();
            }
            // Recomputed inside the node loop, so the cost grows with the number of figures: 64
            // nodes mean 64 walks of the shared hierarchy per iteration.
            if (hierarchy) hierarchy->UpdateFrameMatrices(nullptr);
        }
        const Clock::time_point animated = Clock::now();
        scene->Render();
        benchmark::DoNotOptimize(bxtest::Frame(device).At(0, 0));   // waits for the device
        // Taken only after the pixel has been read back; stopping the clock straight after Render
        // could miss work still queued on the device.
        const Clock::time_point drawn = Clock::now();
        anim += Milliseconds(animated - start);
        draw += Milliseconds(drawn - animated);
    }
    // kAvgIterations divides the sum by the iteration count, so 50 ms gathered over 25 iterations
    // is reported as 2 ms.
    state.counters["anim_ms"] = benchmark::Counter(anim, benchmark::Counter::kAvgIterations);
    state.counters["draw_ms"] = benchmark::Counter(draw, benchmark::Counter::kAvgIterations);
    state.counters["polys"] = scene->GetPolyCount();
    if (hierarchy) hierarchy->Release();
    manager->ReleaseAllTasks();
    scene->Destroy();
    // Release returns the remaining count, and the loop drops references until none is left, while
    // the draw manager and its device still exist.
    if (CResourceManager* resources = GetResourceManager())
        while (resources->Release() > 0) {
        }
    DestroyRenderStateManager();
    delete manager;
    bx::d3d9::DestroySdlWindow(window);
}
BENCHMARK(BM_SkinnedModelFrame)->Arg(1)->Arg(16)->Arg(64)->Arg(256)->Unit(benchmark::kMillisecond);

} // namespace
