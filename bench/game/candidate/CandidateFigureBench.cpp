// A scene of 1, 6 and 24 candidate figures (the small fixture figure; 24 in three looks) on the
// offscreen device, outlines off and on: "update_ms" the figures' update (tree, bounds, spring),
// "draw_ms" the node walk and the batch pass until the device has finished, "draws" the draw calls
// that reached the driver and "batches" the scene's batches, per frame.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "engine/render/CDrawManager.h"
#include "engine/render/CRenderStateManager.h"
#include "engine/render/CResourceManager.h"
#include "engine/scene/CCamera.h"
#include "engine/scene/CScene.h"
#include "engine/scene/SceneNodeUtility.h"
#include "game/candidate/CCandidateGraphic.h"
#include "platform/d3d9/DeviceHooks.h"
#include "platform/d3d9/SdlWindow.h"
#include "tests/engine/scene/GameMaterials.h"
#include "tests/engine/scene/SceneDrawSupport.h"
#include "tests/engine/scene/SkinnedModelDrawSupport.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestPaths.h"

namespace {

using Clock = std::chrono::steady_clock;

// Returns a figure carrying the reference taken by AddRef; the caller gives it back with Release
// after detaching the node from its parent. The index decides both the figure's colour and its
// place, so the same index gives the same figure in each run.
CCandidateGraphic* MakeFigure(CScene* scene, int index)
{
    auto* g = new CCandidateGraphic;
    g->AddRef();
    // Rows are indexed by part number, so their order matters and there must be at least
    // kPartCount of them. A null model name leaves that part out; both ear rows use the same model
    // file.
    const char* const models[][2] = {{"fig_body.x", "Root"}, {"fig_head.x", "Head"}, {"fig_nose.x", "Nose"},
                                     {"fig_ear.x", "Ear"},   {"fig_ear.x", "Ear"},   {nullptr, nullptr},
                                     {nullptr, nullptr},     {nullptr, nullptr},     {nullptr, nullptr},
                                     {"fig_hair.x", "Hair"}, {nullptr, nullptr},     {nullptr, nullptr},
                                     {nullptr, nullptr},     {nullptr, nullptr},     {"fig_prop.x", "BFR"}};
    for (int32_t part = 0; part < CCandidateGraphic::kPartCount; ++part) {
        if (!models[part][0]) continue;
        g->SetPartModel(part, models[part][0]);
        g->SetPartAttachmentPoint(part, models[part][1]);
    }
    // The three looks differ in the colour given to material 4: pure red, green or blue. Index 4
    // gives look 1, so its green is 1 and the other two are 0.
    const int look = index % 3;
    g->SetMaterialColor(4, look == 0 ? 1.0f : 0.0f, look == 1 ? 1.0f : 0.0f, look == 2 ? 1.0f : 0.0f, 1);
    g->SetBobRange(D3DXVECTOR3(0.2f, 0, 0.2f));
    D3DXMATRIX place;
    // Lays the figures out six to a row, 3 apart across and 6 apart between rows, with integer
    // division choosing the row. Index 0 stands at (-7.5, -9) and index 23, in column 5 of row 3,
    // at (7.5, 9).
    D3DXMatrixTranslation(&place, static_cast<float>(index % 6) * 3 - 7.5f, static_cast<float>(index / 6) * 6 - 9, 0);
    g->SetLocalTransform(&place);
    scene->AddNode(g);
    g->Initialize(scene);
    return g;
}

void BM_CandidateFigures(benchmark::State& state)
{
    // The last argument 0 leaves a value already set in the environment alone, so a run can be
    // pointed at another driver from outside. Both are set before the window and device are
    // created, since they are read during that start-up.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("LP_NUM_THREADS", "0", 0);
    const int count = static_cast<int>(state.range(0));
    const bool outlines = state.range(1) != 0;
    HWND window = bx::d3d9::CreateSdlWindow("candidate figure bench", 640, 480, false);
    auto* manager = new CDrawManager;
    SetDrawManager(manager);
    int32_t windowed = 1, multisample = 0;
    if (!window || manager->InitializeDevice(window, 640, 480, &windowed, &multisample) != S_OK) {
        state.SkipWithError("no device");
        delete manager;
        return;
    }
    namespace fs = std::filesystem;
    // The resource folder is put together from two places, the shaders from the shipped content
    // and the models from the test fixture. The directory object lives to the end of the function,
    // so the files stay there while models are loaded.
    bxtest::TempDir dir;
    const fs::path gfx = dir.path() / "Gfx";
    fs::create_directories(gfx / "CandidateElements");
    fs::create_directories(gfx / "fx");
    for (const char* name : {"Candidate.fx", "Candidate_InGame.fx", "CandidateOutline.fx"})
        fs::copy_file(bxtest::contentDir() / "Gfx" / "fx" / name, gfx / "fx" / name);
    for (const auto& entry : fs::directory_iterator(bxtest::fixture("game/candidate/fixtures/figure")))
        if (entry.path().extension() == ".x") fs::copy_file(entry.path(), gfx / "CandidateElements" / entry.path().filename());
    bxtest::RegisterGameMaterials();
    RegisterCandidateGraphicServices();
    CreateResourceManager();
    SetResourceBaseFolder("gfx");
    for (const char* pattern : {"*.x", "*.fx"}) AddResourceFolder(gfx.string().c_str(), pattern);
    InitializeAnimationManager();
    CScene* scene = CreateScene();
    CCamera* camera = scene->GetCamera();
    camera->SetViewport(D3DVIEWPORT9{0, 0, 640, 480, 1.0f, 1000.0f});
    camera->SetYUp(true);
    camera->SetPathMode(true);
    // The camera stands at z = -30 looking along +z, which puts the figures' plane at z = 0 thirty
    // units in front of it.
    camera->SetPathPose(D3DXVECTOR3(0, 0, -30), D3DXVECTOR3(0, 0, 1));
    camera->Update(0.0f);
    // Set before the figures are made, so that they are built with the setting under test.
    SetCandidateOutlines(outlines ? 1 : 0);
    std::vector<CCandidateGraphic*> figures;
    for (int i = 0; i < count; ++i) figures.push_back(MakeFigure(scene, i));
    // Runs the pending tasks and updates until all figures report ready, so that loading stays out
    // of the timed loop. The wait is capped at 200 frames.
    for (int frame = 0; frame < 200; ++frame) {
        manager->ExecuteTaskPass();
        scene->Update(0.016f);
        bool ready = true;
        for (CCandidateGraphic* g : figures) ready = ready && g->IsReady();
        if (ready) break;
    }
    IDirect3DDevice9* native = manager->GetNativeDevice();
    double update = 0, draw = 0;
    uint64_t draws = 0;
    int frame = 0;
    for (auto _ : state) {
        // A push now and then keeps the springs moving.
        if (frame++ % 30 == 0)
            for (CCandidateGraphic* g : figures) g->AddBobPush(0.05f, 0.02f);
        const Clock::time_point start = Clock::now();
        scene->Update(0.016f);
        const Clock::time_point updated = Clock::now();
        const uint64_t before = bx::d3d9::GetDrawCallCount();
        // The node walk runs with the scene's flags at 1. They go back to 0 before the batch pass,
        // which BeginRender and EndRender enclose.
        scene->SetFlags(1);
        scene->Render();
        scene->SetFlags(0);
        scene->BeginRender();
        scene->RenderBatches();
        scene->EndRender();
        // Drawing is queued, so without a read-back draw_ms would cover little more than
        // submitting the calls. The clock is read after this line for that reason.
        benchmark::DoNotOptimize(bxtest::Frame(native).At(0, 0));   // waits for the device
        draw += std::chrono::duration<double, std::milli>(Clock::now() - updated).count();
        update += std::chrono::duration<double, std::milli>(updated - start).count();
        draws += bx::d3d9::GetDrawCallCount() - before;
    }
    // The sums are divided by the iteration count when reported, which gives a mean per frame. The
    // batch count below is not averaged: it is the value after the last frame.
    state.counters["update_ms"] = benchmark::Counter(update, benchmark::Counter::kAvgIterations);
    state.counters["draw_ms"] = benchmark::Counter(draw, benchmark::Counter::kAvgIterations);
    state.counters["draws"] = benchmark::Counter(static_cast<double>(draws), benchmark::Counter::kAvgIterations);
    state.counters["batches"] = static_cast<double>(scene->GetBatchCount());
    state.SetLabel(outlines ? "outlines on" : "outlines off");
    // A Direct3D device holds references to what is bound to it, so the bindings are dropped
    // before the resources are destroyed.
    bxtest::UnbindDrawState(native);
    native->SetStreamSource(1, nullptr, 0, 0);
    manager->ReleaseAllTasks();
    // The parent's link goes first, then the reference MakeFigure took.
    for (CCandidateGraphic* g : figures) {
        if (g->GetParent()) g->GetParent()->RemoveChild(g);
        g->Release();
    }
    scene->Destroy();
    UnregisterCandidateGraphicServices();
    // The setting is global and outlives this run, so it is put back to on. The manager and then
    // the window go last, because the device was created on that window.
    SetCandidateOutlines(1);
    ShutdownSceneNodeUtility();
    bxtest::DestroySceneResources();
    DestroyRenderStateManager();
    delete manager;
    bx::d3d9::DestroySdlWindow(window);
}
// Six runs: range(0) is the number of figures and range(1) the outline switch.
BENCHMARK(BM_CandidateFigures)
    ->ArgsProduct({{1, 6, 24}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

} // namespace
