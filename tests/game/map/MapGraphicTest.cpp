// The whole USA map drawn by the map graphic at 1280x720 from the map display's default view,
// with and without the render thread: each state's top in its tint where its anchor points are,
// neighbours' shared border, lit wooden walls, the raised selected state, the plain silhouette,
// released entries, the state render node and one state through batches of its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "engine/foundation/PrefsFile.h"
#include "engine/render/CStripEngine.h"
#include "engine/scene/CCamera.h"
#include "engine/scene/CScene.h"
#include "game/campaign/classWorld.h"
#include "game/content/CMapInfo.h"
#include "game/content/CState.h"
#include "game/content/CStateMap.h"
#include "game/content/CStateMesh.h"
#include "game/content/CStateOutline.h"
#include "game/content/MapFileXML.h"
#include "game/map/CMapGraphic.h"
#include "game/map/CStateMeshGraphic.h"
#include "game/map/CStateRenderNode.h"
#include "platform/d3d9/D3DXTexture.h"
#include "tests/game/map/MapDrawFixture.h"
#include "tests/game/map/OutlineGeometry.h"


namespace maptest {
namespace {

constexpr float kPitch = 1.102f, kYaw = 4.6999f, kDistance = 170.34f;
constexpr float kPi = 3.14159265f;
constexpr uint32_t kClear = 0x000000;

// Fills the map graphic as the map display's map task does: the batches begun, one mesh graphic
// a state in state order (each handed to its state's mesh record), and the upload once every
// state's mesh is in.
class FillMapTask : public CDrawManagerTask {
public:
    FillMapTask(CMapGraphic* graphic, CStateMap* map, std::shared_ptr<TaskTicket> ticket)
        : m_ticket(std::move(ticket)), m_graphic(graphic), m_map(map)
    {
    }
    const char* GetName() override { return "FillMapTask"; }
    void Execute() override
    {
        // Withdrawn by a wait that ran out: the graphic and the map may be gone.
        if (!m_ticket->Enter()) {
            Complete();
            return;
        }
        const bool finished = Pass();
        m_ticket->Leave(finished);
        if (finished) Complete();
    }

private:
    // One pass; true once the upload is done.
    bool Pass()
    {
        if (m_first) {
            m_first = false;
            m_graphic->BeginBatches();
            for (int32_t i = 0; i < m_map->GetStateCount(); ++i) {
                CState* state = m_map->GetState(i);
                CStateMeshGraphic* g = m_graphic->AddStateMeshGraphic(state->GetName(), state->GetStateOutline());
                if (!g) continue;
                g->SetStateIndex(i);
                g->AddRef();
                state->GetStateMesh()->SetMeshGraphic(g);
            }
            return false;
        }
        for (size_t i = 0; i < m_graphic->GetStateGraphicCount(); ++i)
            if (m_graphic->GetStateGraphic(static_cast<int32_t>(i)) &&
                !m_graphic->GetStateGraphic(static_cast<int32_t>(i))->IsReady())
                return false;
        return m_graphic->EndBatches() != 0;
    }

    std::shared_ptr<TaskTicket> m_ticket;
    CMapGraphic* m_graphic;
    CStateMap* m_map;
    bool m_first = true;
};

// A distinct, well-lit tint per state.
MapColor Tint(int32_t i)
{
    return {0.25f + 0.7f * static_cast<float>((i * 37) % 11) / 10.0f, 0.25f + 0.7f * static_cast<float>((i * 53) % 7) / 6.0f,
            0.25f + 0.7f * static_cast<float>((i * 17) % 5) / 4.0f, 1.0f};
}

uint32_t Packed(const MapColor& c)
{
    auto b = [](float f) { return static_cast<uint32_t>(std::lround(std::clamp(f, 0.0f, 1.0f) * 255.0f)); };
    return b(c[0]) << 16 | b(c[1]) << 8 | b(c[2]);
}

class MapGraphicTest : public MapDrawFixture {
protected:
    void SetUp() override
    {
        previousFolder_ = std::filesystem::current_path();
        std::filesystem::current_path(bxtest::contentDir());
        map_ = LoadMap("USA", true);
        ASSERT_TRUE(map_);
        ASSERT_EQ(map_->GetStateCount(), 51);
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
        camera_->SetRotation(kPitch, kYaw);
        camera_->SetDistance(kDistance, true);
        camera_->Update(0.0f);
        camera_->CopyToRenderCopy();

        graphic_ = new CMapGraphic;
        graphic_->AddRef();
        graphic_->Initialize(scene_);
        scene_->AddNode(graphic_);
        graphic_->SetTerrainTexture(bxtest::fixture("game/map/fixtures/WhiteTerrain.png").string().c_str());
        graphic_->SetSheenTexture((MapFolder() + "/StateSheen.png").c_str());
        graphic_->SetWoodTexture((MapFolder() + "/StateWood.png").c_str());
        uint32_t unlit = 0, lit = 0;
        for (int32_t i = 0; i < map_->GetStateCount(); ++i) {
            unlit += map_->GetState(i)->GetStateMesh()->GetUnlitCount();
            lit += map_->GetState(i)->GetStateMesh()->GetLitCount();
        }
        ASSERT_EQ(graphic_->CreateBatches(unlit, lit), 1);
        auto filled = std::make_shared<TaskTicket>();
        GetDrawManager()->QueueTask(new FillMapTask(graphic_, map_, filled));
        ASSERT_TRUE(Await(*filled)) << "the map graphic was not filled in time";

        for (int32_t i = 0; i < map_->GetStateCount(); ++i) {
            map_->GetState(i)->SetMeshColor(Tint(i));
            map_->SetStateHighlight(i, false);
        }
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
        std::filesystem::current_path(previousFolder_);
    }

    // Draws a frame of the scene and reads what the check asks, on the device's thread.
    void Frame(const std::function<void()>& check, const std::function<void()>& draw = {})
    {
        camera_->CopyToRenderCopy();
        OnDevice([&] {
            IDirect3DDevice9* device = GetDrawManager()->GetNativeDevice();
            device->BeginScene();
            if (draw) draw();
            else scene_->Render();
            device->EndScene();
            check();
        });
    }

    D3DXVECTOR2 Project(float x, float y, float z)
    {
        D3DXVECTOR2 screen;
        camera_->ProjectToScreen(&screen, D3DXVECTOR3(x, y, z));
        return screen;
    }
    uint32_t At(const D3DXVECTOR2& p) { return PixelAt(static_cast<int>(std::lround(p.x)), static_cast<int>(std::lround(p.y))); }

    // The anchor points well inside the state (the border band is 0.4 wide).
    std::vector<AnchorPoint> InnerAnchors(int32_t i)
    {
        std::vector<AnchorPoint> out;
        const CState* s = map_->GetState(i);
        for (const AnchorPoint& a : s->GetAnchorPoints())
            if (DistanceToOutline(s->GetStateOutline(), a.x, a.y) > 0.8f) out.push_back(a);
        return out;
    }

    std::filesystem::path previousFolder_;
    CStateMap* map_ = nullptr;
    CScene* scene_ = nullptr;
    CBXCamera* camera_ = nullptr;
    CMapGraphic* graphic_ = nullptr;
    uint32_t bandPixel = 0, wallPixel = 0, raised = 0, plain = 0, released = 0;
};

TEST_P(MapGraphicTest, EveryStateShowsItsTintWithBordersAndLitWalls)
{
    // Two neighbours tinted red and blue.
    const int32_t texas = map_->FindStateByUID(43), oklahoma = map_->FindStateByUID(36);
    ASSERT_STREQ(map_->GetStateName(texas), "Texas");
    ASSERT_STREQ(map_->GetStateName(oklahoma), "Oklahoma");
    map_->GetState(texas)->SetMeshColor({1, 0, 0, 1});
    map_->GetState(oklahoma)->SetMeshColor({0, 0, 1, 1});

    // A point in the middle of the border band on a border the two share, inside Texas.
    const CStateOutline* tx = map_->GetState(texas)->GetStateOutline();
    const CStateOutline* ok = map_->GetState(oklahoma)->GetStateOutline();
    D3DXVECTOR2 band{-1, -1};
    for (uint32_t p = 0; p < tx->GetPieceCount() && band.x < 0; ++p) {
        const auto ring = Piece(tx, p);
        for (size_t k = 0; k + 1 < ring.size(); ++k) {
            const float mx = (ring[k].x + ring[k + 1].x) / 2, my = (ring[k].y + ring[k + 1].y) / 2;
            const float len = std::hypot(ring[k + 1].x - ring[k].x, ring[k + 1].y - ring[k].y);
            if (len < 1.5f || DistanceToOutline(ok, mx, my) > 1e-3f) continue;
            // The inward normal of a clockwise ring.
            const float nx = (ring[k + 1].y - ring[k].y) / len, ny = -(ring[k + 1].x - ring[k].x) / len;
            band = Project(mx + nx * 0.2f, my + ny * 0.2f, -1.5f);
            break;
        }
    }
    ASSERT_GE(band.x, 0.0f);

    // A wall facing the camera (south) on the coast: nothing lies south of it.
    D3DXVECTOR2 wall{-1, -1};
    for (int32_t i = 0; i < map_->GetStateCount() && wall.x < 0; ++i) {
        const CStateOutline* o = map_->GetState(i)->GetStateOutline();
        for (uint32_t p = 0; p < o->GetPieceCount() && wall.x < 0; ++p) {
            const auto ring = Piece(o, p);
            for (size_t k = 0; k + 1 < ring.size(); ++k) {
                const float dx = ring[k + 1].x - ring[k].x, dy = ring[k + 1].y - ring[k].y, len = std::hypot(dx, dy);
                if (len < 2.0f || -dx / len < 0.95f) continue;   // a clockwise ring runs west along its south side
                const float mx = ring[k].x + dx / 2, my = ring[k].y + dy / 2;
                bool open = true;
                for (int32_t j = 0; j < map_->GetStateCount() && open; ++j) {
                    uint32_t hit = 0;
                    for (float step : {0.5f, 2.0f, 5.0f})
                        if (map_->GetState(j)->GetStateOutline()->HitTest({mx, my - step}, &hit)) open = false;
                }
                if (!open) continue;
                wall = Project(mx, my, -0.75f);
                break;
            }
        }
    }
    ASSERT_GE(wall.x, 0.0f);

    const uint32_t border = Packed(map_->GetMapInfo()->borderColor);
    std::vector<std::string> wrong;
    int checked = 0;
    Frame([&] {
        for (int32_t i = 0; i < map_->GetStateCount(); ++i) {
            const uint32_t tint = Packed(map_->GetState(i)->GetMeshColor());
            for (const AnchorPoint& a : InnerAnchors(i)) {
                const uint32_t pixel = At(Project(a.x, a.y, a.z));
                ++checked;
                if (!Near(pixel, tint, 2))
                    wrong.push_back(std::string(map_->GetStateName(i)) + ": " + Hex(pixel) + " not " + Hex(tint));
            }
        }
        bandPixel = At(band);
        wallPixel = At(wall);
        // Kept for review.
        IDirect3DSurface9* target = nullptr;
        GetDrawManager()->GetNativeDevice()->GetRenderTarget(0, &target);
        const std::string shot = (previousFolder_ / (Threaded() ? "map_usa_threaded.png" : "map_usa.png")).string();
        D3DXSaveSurfaceToFileA(shot.c_str(), D3DXIFF_PNG, target, nullptr, nullptr);
        target->Release();
    });
    EXPECT_GT(checked, 51);
    EXPECT_TRUE(wrong.empty()) << wrong.size() << " anchors, first: " << wrong.front();
    EXPECT_TRUE(Near(bandPixel, border, 2)) << Hex(bandPixel);
    // Wood under light: warm and neither the clear colour nor a tint.
    const int r = (wallPixel >> 16) & 0xff, g = (wallPixel >> 8) & 0xff, b = wallPixel & 0xff;
    EXPECT_GT(r, g) << Hex(wallPixel);
    EXPECT_GT(g, b) << Hex(wallPixel);
    EXPECT_GT(r, 0x30) << Hex(wallPixel);

    // Every state but the selected one is in exactly one of the frame's lists.
    for (int32_t selected : {-1, 5}) {
        graphic_->SetSelectedState(selected);
        Frame([&] {
            std::set<IStateMeshGraphic*> seen;
            for (auto* list : {&graphic_->GetSheenList(), &graphic_->GetTerrainList()})
                for (IStateMeshGraphic* g : *list) EXPECT_TRUE(seen.insert(g).second);
            EXPECT_EQ(seen.size(), selected < 0 ? 51u : 50u);
            if (selected >= 0) {
                EXPECT_FALSE(seen.count(graphic_->GetStateGraphic(selected)));
            }
        });
    }
}

TEST_P(MapGraphicTest, SelectedStateRisesAndFitTextureStatesShowTheSheen)
{
    const int32_t colorado = map_->FindStateByUID(5);
    ASSERT_STREQ(map_->GetStateName(colorado), "Colorado");
    const auto anchors = InnerAnchors(colorado);
    ASSERT_FALSE(anchors.empty());
    const AnchorPoint a = anchors.front();
    const uint32_t tint = Packed(map_->GetState(colorado)->GetMeshColor());
    graphic_->SetSelectedState(colorado);
    Frame([&] {
        // Raised 0.85 towards the viewer: its top is where z = -2.35 projects.
        raised = At(Project(a.x, a.y, -2.35f));
    });
    EXPECT_TRUE(Near(raised, tint, 2)) << Hex(raised) << " not " << Hex(tint);

    // A fit-texture state: its top is its tint (white here) times the sheen, not plain white.
    graphic_->SetSelectedState(-1);
    map_->GetState(colorado)->SetMeshColor({1, 1, 1, 1});
    graphic_->GetStateGraphic(colorado)->SetFitTexture(1);
    int shaded = 0;
    Frame([&] {
        for (const AnchorPoint& p : anchors) {
            const uint32_t pixel = At(Project(p.x, p.y, p.z));
            if (!Near(pixel, 0xffffff, 2) && (pixel & 0xff) >= 0xc0) ++shaded;
        }
    });
    EXPECT_GT(shaded, 0);
}

TEST_P(MapGraphicTest, PlainPassAndReleasedEntries)
{
    const int32_t kansas = map_->FindStateByUID(16);
    const auto anchors = InnerAnchors(kansas);
    ASSERT_FALSE(anchors.empty());
    const D3DXVECTOR2 p = Project(anchors.front().x, anchors.front().y, -1.5f);
    Frame([&] { plain = At(p); },
          [&] {
              scene_->BeginRender();
              graphic_->RenderPlain(scene_);
              scene_->EndRender();
          });
    EXPECT_EQ(plain, 0xffffffu) << Hex(plain);

    // A terrain picture that is missing: the tops are drawn in their tint alone.
    graphic_->SetTerrainTexture((MapFolder() + "/Terrain/Missing.png").c_str());
    const uint32_t tint = Packed(map_->GetState(kansas)->GetMeshColor());
    uint32_t untextured = 0;
    Frame([&] { untextured = At(p); });
    EXPECT_TRUE(Near(untextured, tint, 2)) << Hex(untextured) << " not " << Hex(tint);

    graphic_->ReleaseStateGraphic(kansas);
    map_->GetState(kansas)->GetStateMesh()->SetMeshGraphic(nullptr);
    Frame([&] { released = At(p); });
    EXPECT_FALSE(Near(released, Packed(map_->GetState(kansas)->GetMeshColor()), 8)) << Hex(released);
}

TEST_P(MapGraphicTest, StateRenderNodeDrawsOneStateUprightAsItsOwnBatchesDo)
{
    const int32_t colorado = map_->FindStateByUID(5);
    const uint32_t tint = Packed(map_->GetState(colorado)->GetMeshColor());
    // Seen from above along -y: the upright state's top faces the viewer.
    CCamera* camera = new CCamera;
    CScene* scene = CreateScene();
    scene->SetFlags(1);
    scene->SetClearColor(0, 0, 0, 1);
    scene->SetActiveCamera(scene->AddCamera(camera));
    camera->SetViewport(D3DVIEWPORT9{0, 0, 1280, 720, 0.0f, 1.0f});
    camera->SetPerspective(kPi / 4, 1280.0f / 720.0f, 1.0f, 1000.0f);
    camera->SetPathMode(true);
    camera->SetYUp(false);
    camera->SetPathPose(D3DXVECTOR3(0, 120, 0), D3DXVECTOR3(0, -1, 0));
    camera->Update(0.0f);
    camera->CopyToRenderCopy();

    auto* node = new CStateRenderNode;
    scene->AddNode(node);
    HRESULT result = S_OK;
    Frame([&] { result = node->Render(scene); }, [] {});
    EXPECT_EQ(result, E_FAIL);   // no map graphic
    node->SetMapGraphic(graphic_);
    Frame([&] { result = node->Render(scene); }, [] {});
    EXPECT_EQ(result, E_FAIL);   // state index -1
    node->SetStateIndex(colorado);
    uint32_t shared = 0, own = 0;
    Frame([&] { shared = PixelAt(640, 360); }, [&] { scene->Render(); });
    EXPECT_TRUE(Near(shared, tint, 2)) << Hex(shared);

    // The same state through batches of its own (the editor's road) gives the same pixels.
    CStateMeshGraphic* single = nullptr;
    OnDevice([&] {
        single = CreateStateMeshGraphic(scene_, "Colorado", nullptr, nullptr,
                                        map_->GetState(colorado)->GetStateOutline(), 0);
    });
    ASSERT_TRUE(single);
    ASSERT_TRUE(WaitFor([&] { return single->IsReady() != 0; }));
    single->SetFillColor(graphic_->GetStateGraphic(colorado)->GetFillColor());
    single->SetBorderColor(graphic_->GetStateGraphic(colorado)->GetBorderColor());
    std::vector<uint32_t> sharedRow, ownRow;
    Frame([&] { for (int x = 0; x < 1280; x += 7) sharedRow.push_back(PixelAt(x, 360)); }, [&] { scene->Render(); });
    single->AddRef();
    graphic_->SetStateGraphic(colorado, single);
    map_->GetState(colorado)->GetStateMesh()->SetMeshGraphic(single);
    Frame([&] {
        own = PixelAt(640, 360);
        for (int x = 0; x < 1280; x += 7) ownRow.push_back(PixelAt(x, 360));
    }, [&] { scene->Render(); });
    EXPECT_EQ(own, shared) << Hex(own);
    EXPECT_EQ(ownRow, sharedRow);

    // A state without a mesh graphic: nothing to draw.
    map_->GetState(colorado)->GetStateMesh()->SetMeshGraphic(nullptr);
    Frame([&] { result = node->Render(scene); }, [] {});
    EXPECT_EQ(result, E_FAIL);
    scene->Destroy();
}

INSTANTIATE_TEST_SUITE_P(RenderThread, MapGraphicTest, ::testing::Values(0, 1),
                         [](const auto& info) { return info.param ? "Threaded" : "Unthreaded"; });

} // namespace
} // namespace maptest
