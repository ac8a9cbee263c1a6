// The USA map made by the map's own tasks and drawn through the map's draw nodes at 1280x720,
// with and without the render thread: the mesh task completes once every state is ready, the
// bounds task waits for ready states and starts from them alone, and a frame drawn through the
// draw nodes equals the scene drawn straight; the glow mode draws the plain silhouette.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/scene/CBoundBox.h"
#include "engine/scene/CCamera.h"
#include "engine/scene/CScene.h"
#include "game/campaign/classWorld.h"
#include "game/content/CState.h"
#include "game/content/CStateMap.h"
#include "game/content/CStateMesh.h"
#include "game/content/CStateOutline.h"
#include "game/content/MapFileXML.h"
#include "game/map/CMapBBoxTask.h"
#include "game/map/CMapCreateMeshTask.h"
#include "game/map/CMapDisplayDrawManagerNode.h"
#include "game/map/CMapGraphic.h"
#include "game/map/CStateMeshGraphic.h"
#include "tests/game/map/MapDrawFixture.h"

namespace maptest {
namespace {

constexpr float kPi = 3.14159265f;

uint32_t Packed(const MapColor& c)
{
    auto b = [](float f) { return static_cast<uint32_t>(std::lround(std::clamp(f, 0.0f, 1.0f) * 255.0f)); };
    return b(c[0]) << 16 | b(c[1]) << 8 | b(c[2]);
}

class MapDrawPixelTest : public MapDrawFixture {
protected:
    void SetUp() override
    {
        previousFolder_ = std::filesystem::current_path();
        std::filesystem::current_path(bxtest::contentDir());
        map_ = LoadMap("USA", true);
        ASSERT_TRUE(map_);
        InitializeWorld();
        GetWorld()->SetStateMap(map_);
        StartDevice(1280, 720);
        ASSERT_EQ(CBXEffectManager::CreateInstance(), 1);
        ASSERT_TRUE(WaitFor([] { return CBXEffectManager::GetInstance()->IsReady(); }));

        scene_ = CreateScene();
        scene_->SetFlags(1);
        scene_->SetClearColor(0, 0, 0, 1);
        camera_ = new CBXCamera;
        scene_->SetActiveCamera(scene_->AddCamera(camera_));
        camera_->SetYUp(false);
        camera_->SetOrthographic(false);
        camera_->SetViewport(D3DVIEWPORT9{0, 0, 1280, 720, 0.0f, 1.0f});
        camera_->SetPerspective(kPi / 4, 1280.0f / 720.0f, 1.0f, 1000.0f);
        camera_->SetDistanceLimits(10.0f, 500.0f);
        camera_->SetPitchLimits(0.0f, 1.5f);
        camera_->SetFocus(D3DXVECTOR2(map_->GetViewCentreX(), map_->GetViewCentreY()));
        camera_->SetRotation(1.102f, 4.6999f);
        camera_->SetDistance(170.34f, true);
        camera_->Update(0.0f);
        camera_->CopyToRenderCopy();

        graphic_ = new CMapGraphic;
        graphic_->AddRef();
        graphic_->Initialize(scene_);
        scene_->AddNode(graphic_);
        graphic_->SetTerrainTexture(bxtest::fixture("game/map/fixtures/WhiteTerrain.png").string().c_str());
        graphic_->SetSheenTexture((MapFolder() + "/StateSheen.png").c_str());
        graphic_->SetWoodTexture((MapFolder() + "/StateWood.png").c_str());
    }
    void TearDown() override
    {
        if (graphic_) {
            OnDevice([&] {
                graphic_->ReleaseStateGraphics();
                graphic_->ReleaseBatches();
            });
            graphic_->Release();
        }
        if (scene_) scene_->Destroy();
        DeleteWorld();
        if (map_) map_->Release();
        MapDrawFixture::TearDown();
        EXPECT_EQ(GetMapDrawNodesInUse(), 0u);
        std::filesystem::current_path(previousFolder_);
    }

    // The map's graphics made by the mesh task; false when it does not complete.
    bool MakeMeshes()
    {
        uint32_t unlit = 0, lit = 0;
        for (int32_t i = 0; i < map_->GetStateCount(); ++i) {
            unlit += map_->GetState(i)->GetStateMesh()->GetUnlitCount();
            lit += map_->GetState(i)->GetStateMesh()->GetLitCount();
        }
        if (graphic_->CreateBatches(unlit, lit) != 1) return false;
        auto* task = new CMapCreateMeshTask(graphic_, map_);
        task->AddRef();
        GetDrawManager()->QueueTask(task);
        const bool done = WaitFor([&] { return task->IsDone() != 0; });
        task->Release();
        return done;
    }

    // The frame drawn through the map's draw nodes (built here, drawn and let go of on the
    // device's thread) in the mode, with the check run right after it.
    void NodeFrame(int32_t mode, const std::function<void()>& check)
    {
        camera_->CopyToRenderCopy();
        CMapDisplayDrawManagerNode* top = AcquireMapDrawNode(nullptr, nullptr, mode);
        top->SetScene(scene_);
        BuildMapDrawNodes(scene_->GetRootNode(), top->GetDeferredList(), top, scene_, nullptr);
        OnDevice([&] {
            IDirect3DDevice9* device = GetDrawManager()->GetNativeDevice();
            device->BeginScene();
            top->Draw(scene_);
            device->EndScene();
            check();
            top->Release();
        });
    }
    void SceneFrame(const std::function<void()>& check)
    {
        camera_->CopyToRenderCopy();
        OnDevice([&] {
            IDirect3DDevice9* device = GetDrawManager()->GetNativeDevice();
            device->BeginScene();
            scene_->Render();
            device->EndScene();
            check();
        });
    }
    std::vector<D3DXVECTOR2> AnchorPixels()
    {
        std::vector<D3DXVECTOR2> out;
        for (int32_t i = 0; i < map_->GetStateCount(); ++i)
            for (const AnchorPoint& a : map_->GetState(i)->GetAnchorPoints()) {
                D3DXVECTOR2 screen;
                camera_->ProjectToScreen(&screen, D3DXVECTOR3(a.x, a.y, a.z));
                out.push_back(screen);
            }
        return out;
    }
    uint32_t At(const D3DXVECTOR2& p) { return PixelAt(static_cast<int>(std::lround(p.x)), static_cast<int>(std::lround(p.y))); }

    std::filesystem::path previousFolder_;
    CStateMap* map_ = nullptr;
    CScene* scene_ = nullptr;
    CBXCamera* camera_ = nullptr;
    CMapGraphic* graphic_ = nullptr;
};

TEST_P(MapDrawPixelTest, MeshTaskMakesEveryStateAndBoundsComeFromReadyStatesOnly)
{
    MapBounds before;
    map_->GetBounds(&before);
    // Queued before any mesh exists: it waits and changes nothing.
    std::shared_ptr<MapBoundsResult> bounds = QueueMapBoundsTask(map_);
    ASSERT_TRUE(bounds);
    Pump();
    EXPECT_FALSE(bounds->Take(nullptr));

    ASSERT_TRUE(MakeMeshes());
    ASSERT_EQ(graphic_->GetStateGraphicCount(), 51u);
    CBoundBox expected;
    expected.SetEmpty();
    for (int32_t i = 0; i < 51; ++i) {
        IStateMeshGraphic* g = map_->GetState(i)->GetStateMesh()->GetMeshGraphic();
        ASSERT_NE(g, nullptr) << i;
        EXPECT_TRUE(g->IsReady()) << i;
        EXPECT_EQ(g, static_cast<IStateMeshGraphic*>(graphic_->GetStateGraphic(i)));
        CBoundBox main, extension;
        g->GetBoundBox(&main);
        g->GetExtensionBoundBox(&extension);
        expected.Merge(main);
        expected.Merge(extension);
    }
    EXPECT_EQ(graphic_->GetUnlitBatch(), nullptr) << "the batches were uploaded";
    CBoundBox box;
    ASSERT_TRUE(WaitFor([&] { return bounds->Take(&box); }));
    EXPECT_EQ(box.GetMin(), expected.GetMin());
    EXPECT_EQ(box.GetMax(), expected.GetMax());
    // The USA lies away from the origin on the x axis: an origin start would show here.
    EXPECT_LT(box.GetMax().x - box.GetMin().x, 200.0f);
    EXPECT_NE(box.GetMin().x, 0.0f);
    ApplyMapBounds(map_, box);
    MapBounds after;
    map_->GetBounds(&after);
    EXPECT_EQ(after.min[0], box.GetMin().x);
    EXPECT_EQ(after.max[1], box.GetMax().y);
    EXPECT_NE(after.min[0], before.min[0]);
}

// The game's thread goes on with the map's display values, as a turn's colours would, while the
// mesh task builds the map; a state highlighted after the task was made keeps its highlight
// and its graphic starts in the highlight's border colour.
TEST_P(MapDrawPixelTest, TheGameColoursTheMapWhileTheMeshTaskRuns)
{
    uint32_t unlit = 0, lit = 0;
    for (int32_t i = 0; i < map_->GetStateCount(); ++i) {
        unlit += map_->GetState(i)->GetStateMesh()->GetUnlitCount();
        lit += map_->GetState(i)->GetStateMesh()->GetLitCount();
    }
    ASSERT_EQ(graphic_->CreateBatches(unlit, lit), 1);
    auto* task = new CMapCreateMeshTask(graphic_, map_);
    task->AddRef();
    const int32_t kansas = map_->FindStateByUID(16);
    map_->SetStateHighlight(kansas, true);
    GetDrawManager()->QueueTask(task);
    int32_t rounds = 0;
    const bool done = WaitFor([&] {
        ++rounds;
        for (int32_t i = 0; i < map_->GetStateCount(); ++i) map_->SetStateDisplayValue(i, rounds % 3);
        return task->IsDone() != 0;
    });
    task->Release();
    ASSERT_TRUE(done);
    EXPECT_TRUE(map_->GetState(kansas)->IsHighlighted());
    IStateMeshGraphic* graphic = map_->GetState(kansas)->GetStateMesh()->GetMeshGraphic();
    ASSERT_NE(graphic, nullptr);
    EXPECT_FLOAT_EQ(graphic->GetBorderColor().r, map_->GetState(kansas)->GetHighlightColor()[0]);
    EXPECT_FLOAT_EQ(graphic->GetBorderColor().b, map_->GetState(kansas)->GetHighlightColor()[2]);
}

TEST_P(MapDrawPixelTest, DrawNodesGiveTheSceneFrameAndTheGlowModeTheSilhouette)
{
    ASSERT_TRUE(MakeMeshes());
    for (int32_t i = 0; i < map_->GetStateCount(); ++i) {
        map_->GetState(i)->SetMeshColor({0.2f + 0.6f * static_cast<float>(i % 5) / 4.0f, 0.3f, 0.9f - 0.01f * i, 1.0f});
        map_->SetStateHighlight(i, false);
    }
    const std::vector<D3DXVECTOR2> points = AnchorPixels();
    ASSERT_GT(points.size(), 100u);
    std::vector<uint32_t> straight, viaNodes, glow;
    SceneFrame([&] {
        for (const auto& p : points) straight.push_back(At(p));
    });
    NodeFrame(kMapRenderEntireScene, [&] {
        for (const auto& p : points) viaNodes.push_back(At(p));
    });
    NodeFrame(kMapRenderGlow, [&] {
        for (const auto& p : points) glow.push_back(At(p));
    });
    EXPECT_EQ(viaNodes, straight);
    int coloured = 0, white = 0;
    for (size_t k = 0; k < points.size(); ++k) {
        if (straight[k] != 0) ++coloured;
        if (glow[k] == 0xffffffu) ++white;
    }
    EXPECT_GT(coloured, static_cast<int>(points.size() * 9 / 10));
    EXPECT_GT(white, static_cast<int>(points.size() * 9 / 10));
    // A state drawn in its tint where its anchor lies.
    const int32_t kansas = map_->FindStateByUID(16);
    const auto& anchors = map_->GetState(kansas)->GetAnchorPoints();
    ASSERT_FALSE(anchors.empty());
    D3DXVECTOR2 screen;
    camera_->ProjectToScreen(&screen, D3DXVECTOR3(anchors[0].x, anchors[0].y, anchors[0].z));
    uint32_t pixel = 0;
    NodeFrame(kMapRenderEntireScene, [&] { pixel = At(screen); });
    EXPECT_TRUE(Near(pixel, Packed(map_->GetState(kansas)->GetMeshColor()), 3)) << Hex(pixel);
    // The pause mode draws nothing of the map.
    NodeFrame(kMapRenderPause, [&] { pixel = At(screen); });
    EXPECT_EQ(pixel, 0u) << Hex(pixel);
}

// The whole-scene pass marks its frame done so that glow nodes under it may draw; the next
// frame starts unmarked and only a whole-scene pass marks it again.
TEST_P(MapDrawPixelTest, TheFullPassMarkLastsOneFrame)
{
    struct Step { int32_t mode; bool done; };
    const Step steps[] = {{kMapRenderEntireScene, true}, {kMapRenderGlow, false},  {kMapRenderEntireScene, true},
                          {kMapRenderScene, false},      {kMapRenderPause, false}, {kMapRenderEntireScene, true},
                          {kMapRenderModel, false}};
    for (const Step& step : steps) {
        bool done = !step.done;
        NodeFrame(step.mode, [&] { done = IsMapFullPassDone(); });
        EXPECT_EQ(done, step.done) << "mode " << step.mode;
    }
}

// A bounds task keeps its map: the display may unload the map before the render thread runs the
// task, which waits meanwhile for a ready state and finds none.
TEST(MapBoundsTask, KeepsItsMapUntilItGoes)
{
    auto* map = new CStateMap();
    map->AddRef();
    auto result = std::make_shared<MapBoundsResult>();
    auto* task = new CMapBBoxTask(map, result);
    task->AddRef();
    EXPECT_EQ(map->GetRefCount(), 2);
    map->Release();   // the display's, gone first
    task->Execute();
    EXPECT_FALSE(task->IsDone()) << "no state is ready yet";
    EXPECT_FALSE(result->Take(nullptr));
    EXPECT_EQ(map->GetRefCount(), 1);
    EXPECT_EQ(task->Release(), 0);   // the map goes with the task (a leak or a second free shows under ASan)
}

// A map whose states never become ready is not waited on for ever: once the display has dropped
// the result (the map unloaded), the task's next pass ends it.
TEST(MapBoundsTask, EndsOnceNobodyWaitsForTheBounds)
{
    auto* map = new CStateMap();
    map->AddRef();
    auto result = std::make_shared<MapBoundsResult>();
    auto* task = new CMapBBoxTask(map, result);
    task->AddRef();
    map->Release();
    task->Execute();
    EXPECT_FALSE(task->IsDone()) << "no state is ready yet";
    result.reset();
    task->Execute();
    EXPECT_TRUE(task->IsDone());
    EXPECT_EQ(task->Release(), 0);
}

INSTANTIATE_TEST_SUITE_P(RenderThread, MapDrawPixelTest, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int>& info) { return info.param ? "Threaded" : "Direct"; });

} // namespace
} // namespace maptest
