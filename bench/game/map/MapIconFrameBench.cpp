// A full frame of the campaign map at 1280x720 on the offscreen device without the render
// thread: the USA map with n flat icons spread over its states' anchors (several kinds' pictures,
// one of them selected and pulsing), the first m of them carrying a 3-D game object (ads and
// headquarters models in their party's colour), the window tree built and drawn each iteration.
// The objects are set up as the game sets them up (animation manager, material names, the
// world's object types): the "copies" counter shows the copies the object batches drew. The
// "fps" counter is the frame rate the wall clock saw, to hold against the map's goal of 60
// frames a second with 200 icons. llvmpipe rasterises on the calling thread here, so the time is
// the frame's whole CPU cost; LP_NUM_THREADS set outside (the core count) gives the frame rate
// with llvmpipe's own threads, as the game runs.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/render/CDrawManager.h"
#include "engine/render/CDrawManagerNode.h"
#include "engine/render/CRenderStateManager.h"
#include "engine/render/CResourceManager.h"
#include "engine/scene/CCamera.h"
#include "engine/scene/CModelBatch.h"
#include "engine/scene/CScene.h"
#include "engine/scene/CXFileMaterial.h"
#include "engine/ui/MWin.h"
#include "game/campaign/classWorld.h"
#include "game/content/CScenario.h"
#include "game/content/CState.h"
#include "game/content/CStateMap.h"
#include "game/content/MapFileXML.h"
#include "game/map/CBXEffectManager.h"
#include "game/map/CMapDisplay.h"
#include "game/map/CMapGraphic.h"
#include "game/map/CMapIconManager.h"
#include "game/map/MapIconKinds.h"
#include "game/scene/CBXGameObjectManager.h"
#include "game/shell/CBXDrawManager.h"
#include "game/shell/MapIconTarget.h"
#include "platform/d3d9/D3D9Interfaces.h"
#include "platform/d3d9/SdlWindow.h"
#include "tests/support/TestPaths.h"

namespace {

void Pass(CDrawManager* manager, int passes = 3)
{
    for (int i = 0; i < passes; ++i) manager->ExecuteTaskPass();
}

void BM_MapFrameWithIcons(benchmark::State& state)
{
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("LP_NUM_THREADS", "0", 0);
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(bxtest::contentDir());
    CStateMap* map = LoadMap("USA", true);
    HWND window = bx::d3d9::CreateSdlWindow("map icon frame bench", 1280, 720, false);
    CreateResourceManager();
    SetResourceBaseFolder("gfx");
    AddResourceFolder((bxtest::contentDir() / "Gfx").string().c_str(), "*.fx");
    AddResourceFolder((bxtest::contentDir() / "Gfx").string().c_str(), "*.png");
    AddResourceFolder((bxtest::contentDir() / "Gfx").string().c_str(), "*.x");
    int32_t windowed = 1, multisample = 0;
    if (!map || !window || CreateDrawManager(window, 1280, 720, &windowed, &multisample, 0, 0, 0) != S_OK) {
        state.SkipWithError("no map or no device");
        if (map) map->Release();
        if (window) bx::d3d9::DestroySdlWindow(window);
        std::filesystem::current_path(previous);
        return;
    }
    CDrawManager* manager = GetDrawManager();
    InitializeAnimationManager();
    RegisterMaterialName("DEFAULT", 0);
    RegisterMaterialName("PARTY_COLOR", 1);
    InitializeWorld();
    classWorld* world = GetWorld();
    world->SetStateMap(map);
    InstallGameObjectManager();
    world->CreateObjectList();
    auto* scenario = new CScenario;
    scenario->AddRef();
    scenario->SetPartyColor(0, {0.0f, 0.0f, 1.0f, 1.0f});
    scenario->SetPartyColor(1, {1.0f, 0.0f, 0.0f, 1.0f});
    world->SetScenario(scenario);
    CBXEffectManager::CreateInstance();
    for (int i = 0; i < 600 && !CBXEffectManager::GetInstance()->IsReady(); ++i) Pass(manager, 1);

    auto* root = new MWin(nullptr);
    root->SetSize(1280, 720);
    auto* display = static_cast<CMapDisplay*>(CreateMapDisplay(root, nullptr, 40));
    display->SetSize(1280, 720);
    display->Show();
    display->UpdateDrawCoordinates();
    display->BuildScene();
    display->LoadMap();
    CMapGraphic* graphic = display->GetMapGraphic();
    for (int i = 0; i < 600 && graphic && static_cast<int32_t>(graphic->GetStateGraphicCount()) < map->GetStateCount(); ++i) Pass(manager, 1);
    CBXCamera* camera = display->GetMapCamera();
    camera->SetSmoothing(false, 0.25f);
    camera->Update(0.0f);

    // Every object kind's model or figure, as the game's world sets them up.
    world->SetupMapObjectTypes();
    const int32_t objectKinds[] = {44, 47, 48, 51};   // television ads and level-1 headquarters of both sides

    // n icons at the states' anchors in turn: structures, ads and activists' pictures; the
    // first m with an object.
    CMapIconManager* icons = GetMapIconManager();
    const int32_t n = static_cast<int32_t>(state.range(0));
    const int32_t m = static_cast<int32_t>(state.range(1));
    const int32_t kinds[] = {10, 13, 4, 7, 39, 62, 36};
    int32_t placed = 0;
    std::vector<int32_t> withObject;
    for (int32_t i = 0; placed < n && i < n * 4; ++i) {
        const int32_t s = i % map->GetStateCount();
        const auto& anchors = map->GetState(s)->GetAnchorPoints();
        if (anchors.empty()) continue;
        const AnchorPoint& a = anchors[static_cast<size_t>(i / map->GetStateCount()) % anchors.size()];
        MAP_ICON_DATA icon;
        icon.flags = MAP_ICON_DATA::kShown | (placed % 3 == 0 ? MAP_ICON_DATA::kUpright : 0u);
        icon.iconType = kinds[placed % 7];
        icon.stateIndex = s;
        icon.iconId = MakeMapIconId(placed + 1, s, icon.iconType);
        icon.SetUniformScale(0.2f);
        icon.position[0] = a.x;
        icon.position[1] = a.y;
        icon.position[2] = -1.5f;
        if (placed < m) {
            icon.objectKind = objectKinds[placed % 4];
            icon.objectOption = 1;
            icon.SetScale(0.175f, 0.2f);
        }
        if (!icons->AddIcon(icon)) continue;
        if (icon.objectKind != -1) withObject.push_back(icon.iconId);
        ++placed;
        if (placed == 1) icons->SelectIcon(icon.iconId);
    }
    IDirect3DDevice9* device = manager->GetNativeDevice();
    auto frame = [&] {
        Pass(manager, 1);
        icons->Update(1.0f / 60.0f);   // the pulse of the selected icon
        CDrawManagerNode* top = CreateDrawManagerNode(nullptr);
        top->AddRef();
        root->BuildDrawTree(top);
        Pass(manager, 1);
        camera->CopyToRenderCopy();
        manager->UpdateRegisteredScenes();   // as the engine's frame does: the batches start empty
        device->BeginScene();
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
        top->Draw(nullptr);
        device->EndScene();
        top->Release();
    };
    for (int i = 0; i < 20; ++i) frame();   // the pictures load on the first frames
    for (auto _ : state) frame();
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["icons"] = static_cast<double>(icons->GetIconCount());
    int32_t objects = 0;
    for (int32_t id : withObject) {
        MAP_ICON_DATA icon;
        if (icons->FindIconData(id, icon) && icon.objectHandle != -1) ++objects;
    }
    state.counters["objects"] = static_cast<double>(objects);
    // The copies the object batches drew in the last frame.
    uint32_t copies = 0;
    if (CScene* scene = display->GetScene())
        for (uint32_t i = 0; i < scene->GetBatchCount(); ++i)
            if (ISceneNodeBatch* batch = scene->GetBatch(i)) {
                for (auto* model = dynamic_cast<CModelBatch*>(batch); model; model = model->GetOverflowBatch())
                    copies += model->GetInstanceCount();
                batch->Release();
            }
    state.counters["copies"] = static_cast<double>(copies);

    icons->ClearIcons();
    if (graphic) graphic->Release();
    display->ReleaseScene();
    display->UnloadMap();
    Pass(manager);
    root->DeleteAllChildren();
    delete root;
    MWin::SetDeletionDelay(0);
    MWin::FlushPendingDeletions();
    MWin::SetDeletionDelay(5);
    Pass(manager);
    world->DestroyObjectList();
    world->SetScenario(nullptr);
    scenario->Release();
    SetGameObjectManagerFactory(nullptr);
    ClearRegisteredMaterials();
    DeleteWorld();
    map->Release();
    device->SetStreamSource(0, nullptr, 0, 0);
    device->SetIndices(nullptr);
    device->SetVertexDeclaration(nullptr);
    device->SetVertexShader(nullptr);
    device->SetPixelShader(nullptr);
    for (DWORD stage = 0; stage < 8; ++stage) device->SetTexture(stage, nullptr);
    CBXEffectManager::DestroyInstance();
    delete manager;
    DestroyRenderStateManager();
    if (CResourceManager* resources = GetResourceManager())
        while (resources->Release() > 0) {
        }
    bx::d3d9::DestroySdlWindow(window);
    std::filesystem::current_path(previous);
}
BENCHMARK(BM_MapFrameWithIcons)
    ->Args({0, 0})
    ->Args({200, 0})
    ->Args({200, 50})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(30)
    ->UseRealTime();

}  // namespace
