// Benchmarks of the map editor over the USA map at 1280x720: one mouse move while tracing with
// all three snaps on (every state's points and edges), and an editor frame with the grid and all
// 51 meshes and outlines (run with SDL_VIDEODRIVER=offscreen).
#include <benchmark/benchmark.h>

#include <filesystem>

#include "engine/render/CDrawManager.h"
#include "engine/render/CRenderStateManager.h"
#include "engine/render/CResourceManager.h"
#include "engine/scene/CCamera.h"
#include "engine/scene/CScene.h"
#include "engine/ui/IWindowHost.h"
#include "engine/ui/MWin.h"
#include "game/content/CStateMap.h"
#include "game/map/CBXEffectManager.h"
#include "game/map/editor/CMapEditor.h"
#include "game/map/editor/CMapEditorGraphic.h"
#include "game/shell/CBXDrawManager.h"
#include "platform/d3d9/D3D9Interfaces.h"
#include "platform/d3d9/SdlWindow.h"
#include "tests/support/TestPaths.h"

namespace {

// Times the map editor on a real device and window, set up once and shared by both benchmarks.
// Host answers the window system's questions with fixed values, so no real mouse or keyboard input
// gets in. World builds the engine, the root window and the editor in the order they depend on
// each other, and TheWorld hands out that one instance. The editor keeps what one benchmark did to
// it when the next one runs.
struct Host : IWindowHost {
    POINT GetMousePosition() override { return POINT{0, 0}; }
    int16_t GetWheelDelta() override { return 0; }
    uint16_t GetModifierWord() override { return 0; }
    int32_t GetScreenWidth() override { return 1280; }
    int32_t GetScreenHeight() override { return 720; }
    void PostToMainWindow(uint32_t, WPARAM, LPARAM) override {}
};

// Everything the benchmarks need, built by the constructor. It also changes the working folder of
// the whole process and doesn't set it back.
struct World {
    World()
    {
        std::filesystem::current_path(bxtest::contentDir());
        window = bx::d3d9::CreateSdlWindow("map editor bench", 1280, 720, false);
        CreateResourceManager();
        SetResourceBaseFolder("gfx");
        AddResourceFolder((bxtest::contentDir() / "Gfx").string().c_str(), "*.fx");
        int32_t windowed = 1, multisample = 0;
        CreateDrawManager(window, 1280, 720, &windowed, &multisample, 0, 0, 0);
        manager = GetDrawManager();
        CBXEffectManager::CreateInstance();
        // No engine loop runs here, so queued work such as getting the effects ready moves on only
        // in passes made by hand.
        for (int i = 0; i < 3; ++i) manager->ExecuteTaskPass();
        // The windows are given a pointer to a member of this object, so the World has to outlive
        // them.
        MWin::SetWindowHost(&host);
        root = new MWin(nullptr);
        root->SetSize(1280, 720);
        editor = static_cast<CMapEditor*>(CreateMapEditor(root, nullptr, 40));
        editor->SetPosition(0, 0);
        editor->SetSize(1280, 720);
        editor->UpdateDrawCoordinates();
        editor->LoadMap("USA");
        editor->GetGraphic()->SetTerrainTexture(MapEditorDataPath("Terrain/EditorChecker.png").c_str());
        for (int i = 0; i < 10; ++i) manager->ExecuteTaskPass();
        device = manager->GetNativeDevice();
    }
    Host host;
    HWND window = nullptr;
    CDrawManager* manager = nullptr;
    IDirect3DDevice9* device = nullptr;
    MWin* root = nullptr;
    CMapEditor* editor = nullptr;
};

World& TheWorld()
{
    // Made on first use and never deleted, so the host stays valid and no teardown runs at exit.
    static World* world = new World;
    return *world;
}

void BM_MouseMoveAllSnaps(benchmark::State& state)
{
    World& w = TheWorld();
    CMapEditor* editor = w.editor;
    // Tracing a new state's piece from a point in the middle of the map.
    editor->AddState();
    editor->SetFlag(1);
    editor->SetTool(CMapEditor::kToolTrace);
    editor->SetSnapFlags(CMapEditor::kSnapGrid | CMapEditor::kSnapPoints | CMapEditor::kSnapEdges);
    // The click lands on the centre of the 1280x720 window and starts the trace; the tool and the
    // snaps have to be set by then.
    editor->HandleEvent(editor, MWinMsg::Word(MWinMsg::LeftClick), 0, MWinMsg::PackPoint(640, 360));
    float x = -10.0f;
    for (auto _ : state) {
        // Sweeps from -10 in steps of 0.37 and jumps back after passing 10, which it does at about
        // 10.35, so each move asks for a new snap.
        x = x > 10.0f ? -10.0f : x + 0.37f;
        editor->MoveRubberBand(OutlinePoint{x, -30.0f});
        benchmark::DoNotOptimize(editor->GetTracePoints().back());
    }
}
BENCHMARK(BM_MouseMoveAllSnaps)->Unit(benchmark::kMicrosecond);

void BM_EditorFrame(benchmark::State& state)
{
    World& w = TheWorld();
    // The camera stands still during the benchmark, so one copy for the renderer before the loop
    // is enough.
    w.editor->GetEditorCamera()->CopyToRenderCopy();
    for (auto _ : state) {
        w.device->BeginScene();
        w.device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0x808080, 1.0f, 0);
        w.editor->GetScene()->Render();
        w.device->EndScene();
        w.device->Present(nullptr, nullptr, nullptr, nullptr);
    }
    // A rate counter is divided by the elapsed time, and UseRealTime below makes that the wall
    // clock, so this gives frames a second.
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_EditorFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
