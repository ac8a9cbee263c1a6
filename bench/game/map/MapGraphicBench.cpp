// Benchmarks: a frame of the whole USA map at 1280x720 through the map graphic (its passes over
// every state's ranges) beside the same vertices drawn straight through the device layer (one
// draw per batch), with the draw calls of each; and building the slabs of all 51 states.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <vector>

#include "engine/render/CDrawManager.h"
#include "engine/render/CRenderStateManager.h"
#include "engine/render/CResourceManager.h"
#include "engine/render/CStripEngine.h"
#include "engine/render/CVertexBufferWrapper.h"
#include "engine/scene/CCamera.h"
#include "engine/scene/CScene.h"
#include "game/content/CState.h"
#include "game/content/CStateMap.h"
#include "game/content/CStateMesh.h"
#include "game/content/CStateOutline.h"
#include "game/content/MapFileXML.h"
#include "game/map/CBXEffectManager.h"
#include "game/map/CMapGraphic.h"
#include "game/map/CStateMeshCreateFromOutlineTask.h"
#include "game/map/CStateMeshGraphic.h"
#include "game/map/MapDrawing.h"
#include "game/map/StripSink.h"
#include "game/shell/CBXDrawManager.h"
#include "platform/d3d9/D3D9Interfaces.h"
#include "platform/d3d9/DeviceHooks.h"
#include "platform/d3d9/SdlWindow.h"
#include "tests/support/TestPaths.h"

namespace {

// Compares two ways of drawing the same map vertices, and times building the state meshes on the
// CPU. World loads the map, opens the device, places the camera and fills the map graphic's unlit
// and lit batches, one entry per state. The first benchmark renders through the scene, the second
// binds the two batch buffers itself and draws each in one call, and both report draw calls and
// frame rate. The third needs only the map and the vertex totals from World, and sends its strips
// to memory.
struct World {
    World()
    {
        std::filesystem::current_path(bxtest::contentDir());
        map = LoadMap("USA", true);
        window = bx::d3d9::CreateSdlWindow("map bench", 1280, 720, false);
        CreateResourceManager();
        SetResourceBaseFolder("gfx");
        AddResourceFolder((bxtest::contentDir() / "Gfx").string().c_str(), "*.fx");
        // The draw manager takes these two by address, so they have to be variables.
        int32_t windowed = 1, multisample = 0;
        CreateDrawManager(window, 1280, 720, &windowed, &multisample, 0, 0, 0);
        manager = GetDrawManager();
        CBXEffectManager::CreateInstance();
        scene = CreateScene();
        scene->SetFlags(1);
        camera = new CBXCamera;
        // AddCamera returns what SetActiveCamera needs to choose the camera.
        scene->SetActiveCamera(scene->AddCamera(camera));
        camera->SetYUp(false);
        camera->SetOrthographic(false);
        camera->SetViewport(D3DVIEWPORT9{0, 0, 1280, 720, 0.0f, 1.0f});
        // The angle is a quarter of pi, 45 degrees, and the aspect ratio matches the window and
        // viewport.
        camera->SetPerspective(3.14159265f / 4, 1280.0f / 720.0f, 1.0f, 1000.0f);
        camera->SetDistanceLimits(10.0f, 500.0f);
        camera->SetPitchLimits(0.0f, 1.5f);
        camera->SetFocus(D3DXVECTOR2(map->GetViewCentreX(), map->GetViewCentreY()));
        camera->SetRotation(1.102f, 4.6999f);
        camera->SetDistance(170.34f, true);
        // The update has to come before the copy, since the renderer works from the copy and would
        // otherwise miss the settings made above.
        camera->Update(0.0f);
        camera->CopyToRenderCopy();
        graphic = new CMapGraphic;
        // This reference belongs to World, whose pointer the benchmarks use later to reach the
        // vertex buffers.
        graphic->AddRef();
        graphic->Initialize(scene);
        scene->AddNode(graphic);
        const std::string folder = (bxtest::contentDir() / "Data/English/Maps/USA").string();
        graphic->SetTerrainTexture((folder + "/Terrain/USATerrain.png").c_str());
        graphic->SetSheenTexture((folder + "/StateSheen.png").c_str());
        graphic->SetWoodTexture((folder + "/StateWood.png").c_str());
        // The batches are created with a size, so the vertex counts of all states are added up
        // first.
        for (int32_t i = 0; i < map->GetStateCount(); ++i) {
            unlit += map->GetState(i)->GetStateMesh()->GetUnlitCount();
            lit += map->GetState(i)->GetStateMesh()->GetLitCount();
        }
        graphic->CreateBatches(unlit, lit);
        // States are added between BeginBatches and EndBatches, and the batches' totals are read
        // before the closing call.
        graphic->BeginBatches();
        for (int32_t i = 0; i < map->GetStateCount(); ++i) {
            CState* s = map->GetState(i);
            CStateMeshGraphic* g = graphic->AddStateMeshGraphic(s->GetName(), s->GetStateOutline());
            g->AddRef();
            s->GetStateMesh()->SetMeshGraphic(g);
            // Each state gets its own tint, from red 0.3 and blue 0.8 at state 0 to red 0.8 and
            // blue 0.3 at state 50, which keeps the channels between 0 and 1.
            s->SetMeshColor({0.3f + 0.01f * i, 0.5f, 0.8f - 0.01f * i, 1.0f});
        }
        // The batches' own totals: what one straight draw of each covers.
        unlitDrawn = static_cast<uint32_t>(graphic->GetUnlitBatch()->GetVertexCount());
        litDrawn = static_cast<uint32_t>(graphic->GetLitBatch()->GetVertexCount());
        graphic->EndBatches();
        // Passes made by hand, as no engine loop runs here to carry out queued tasks.
        for (int i = 0; i < 3; ++i) manager->ExecuteTaskPass();
        device = manager->GetNativeDevice();
    }
    // Waits for the frame to be drawn (llvmpipe draws when the results are asked for).
    void Finish()
    {
        device->Present(nullptr, nullptr, nullptr, nullptr);
    }
    CStateMap* map = nullptr;
    HWND window = nullptr;
    CDrawManager* manager = nullptr;
    IDirect3DDevice9* device = nullptr;
    CScene* scene = nullptr;
    CBXCamera* camera = nullptr;
    CMapGraphic* graphic = nullptr;
    // The first pair sums the counts the state meshes report and sizes the batches and the CPU
    // sinks. The second pair is what the batches really held once filled, and is the length of the
    // straight draws.
    uint32_t unlit = 0, lit = 0, unlitDrawn = 0, litDrawn = 0;
};

World& TheWorld()
{
    // Built by whichever benchmark runs first, before its timed loop starts, so the setup isn't
    // measured.
    static World world;
    return world;
}

void BM_MapFrameThroughTheMapGraphic(benchmark::State& state)
{
    World& w = TheWorld();
    uint64_t draws = 0;
    for (auto _ : state) {
        // The draw counter keeps running across frames, so one frame's calls are the difference
        // between two readings. The second is taken before Finish, which leaves out anything
        // Present might add.
        const uint64_t before = bx::d3d9::GetDrawCallCount();
        w.device->BeginScene();
        w.scene->Render();
        w.device->EndScene();
        draws = bx::d3d9::GetDrawCallCount() - before;
        w.Finish();
    }
    // Holds the count of the last frame only; the scene doesn't change between frames.
    state.counters["draw_calls"] = static_cast<double>(draws);
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MapFrameThroughTheMapGraphic)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same vertices, each batch as one strip through the device layer with the same effect.
void BM_MapFrameStraightThroughTheDevice(benchmark::State& state)
{
    World& w = TheWorld();
    uint64_t draws = 0;
    D3DXMATRIX identity;
    // The batches are drawn with no movement of their own, so one identity matrix serves as the
    // world matrix for both.
    D3DXMatrixIdentity(&identity);
    for (auto _ : state) {
        const uint64_t before = bx::d3d9::GetDrawCallCount();
        w.device->BeginScene();
        // Only the scene's begin and end are used, without Render, so the map graphic's own passes
        // don't run. The view projection is read after the begin.
        w.scene->BeginRender();
        mapdraw::SetViewProjection(*GetRenderStateManager()->GetViewProjection());
        mapdraw::SetWorld(identity);
        mapdraw::SetColorize(1, 1, 1, 1);
        mapdraw::SetTexture(nullptr);
        mapdraw::BindBuffer(w.graphic->GetUnlitVertexBuffer(), 1);
        mapdraw::BeginTechnique(CBXEffectManager::kUnlit);
        // A single call covers the whole unlit batch, and the lit batch below gets the second, so
        // the code here asks for two draws a frame.
        mapdraw::Draw(w.unlitDrawn, 0, nullptr);
        mapdraw::EndTechnique();
        mapdraw::BindBuffer(w.graphic->GetLitVertexBuffer(), 0);
        mapdraw::BeginTechnique(CBXEffectManager::kLit);
        mapdraw::Draw(w.litDrawn, 0, nullptr);
        mapdraw::EndTechnique();
        w.scene->EndRender();
        w.device->EndScene();
        draws = bx::d3d9::GetDrawCallCount() - before;
        w.Finish();
    }
    state.counters["draw_calls"] = static_cast<double>(draws);
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MapFrameStraightThroughTheDevice)->Unit(benchmark::kMillisecond)->UseRealTime();

// Builds the geometry of all states from their outlines without drawing anything, so the time is
// CPU work alone.
void BM_BuildAllStateMeshes(benchmark::State& state)
{
    World& w = TheWorld();
    for (auto _ : state) {
        // New sinks each iteration, sized to the whole map's totals because all states write into
        // the same two. Creating them is part of the measured time.
        CpuStripSink unlit(static_cast<int32_t>(w.unlit)), lit(static_cast<int32_t>(w.lit));
        for (int32_t i = 0; i < w.map->GetStateCount(); ++i) {
            // Declared per state so that one state's ranges, boxes and extension flag can't carry
            // over into the next.
            StateMeshRanges main, extension;
            CBoundBox box, extensionBox;
            bool hasExtension = false;
            benchmark::DoNotOptimize(CStateMeshCreateFromOutlineTask::BuildMesh(
                *w.map->GetState(i)->GetStateOutline(), unlit, lit, &main, &extension, &box, &extensionBox,
                &hasExtension));
        }
        benchmark::DoNotOptimize(unlit.GetVertexCount());
    }
    // Makes the report show states built a second. The 51 is the state count of the USA map, while
    // the loop above asks the map itself, so a map with another count needs this number changed
    // too.
    state.SetItemsProcessed(state.iterations() * 51);
}
BENCHMARK(BM_BuildAllStateMeshes)->Unit(benchmark::kMillisecond);

} // namespace
