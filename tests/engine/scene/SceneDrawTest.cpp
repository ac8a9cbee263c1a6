// Scenes drawn on the real draw manager and render-state manager, unthreaded and offscreen:
// bounds as coloured wire frames, culling, the clear and scene brackets, and picking back the
// pixel where a marker appears.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/render/CDrawManager.h"
#include "engine/render/CDrawManagerNode.h"
#include "engine/render/CRenderStateManager.h"
#include "engine/scene/CCamera.h"
#include "engine/scene/CScene.h"
#include "platform/d3d9/DeviceHooks.h"
#include "platform/d3d9/SdlWindow.h"
#include "tests/engine/scene/SceneDrawSupport.h"

namespace bxtest {
namespace {

// Draws small scenes into a 64 by 48 window and judges them by pixels, draw-call counts and the
// depth of the saved render states. The fixture builds window, draw manager, device, resources and
// scene in that order, and each test puts its own nodes into the scene. A typical test places the
// camera, renders until a BoxNode reports success, projects a known point of the geometry to the
// screen and looks for the colour there. The flag, path and picking tests reuse the same scene
// with other flags, a hand-driven draw tree or other cameras.
constexpr uint32_t kRed = 0xff0000u, kGreen = 0x00ff00u, kBlue = 0x0000ffu, kWhite = 0xffffffu;

class SceneDrawTest : public ::testing::Test {
protected:
    // The order matters: the device is created on the window, and the resources and the scene come
    // only once there is a device. A failed assertion here skips the test body, but TearDown still
    // runs.
    void SetUp() override
    {
        window_ = bx::d3d9::CreateSdlWindow("scene draw test", 64, 48, false);
        ASSERT_NE(window_, nullptr);
        manager_ = new CDrawManager;
        SetDrawManager(manager_);
        int32_t windowed = 1, multisample = 0;
        ASSERT_EQ(manager_->InitializeDevice(window_, 64, 48, &windowed, &multisample), S_OK);
        device_ = manager_->GetNativeDevice();
        CreateSceneResources();
        scene_ = CreateScene();
        ASSERT_NE(scene_, nullptr);
        // Bit 0 of the flags makes BeginRender clear the target. With the black clear colour
        // below, an untouched pixel reads as 0.
        scene_->SetFlags(1);
        scene_->SetClearColor(0, 0, 0, 1);
    }
    void TearDown() override
    {
        // scene_ is still null when SetUp stopped early. The scene goes first, while the resources
        // and the device still exist, and the window goes last because the draw manager was
        // initialised on it.
        if (scene_) scene_->Destroy();
        DestroySceneResources();
        DestroyRenderStateManager();
        delete manager_;
        bx::d3d9::DestroySdlWindow(window_);
    }
    // The current camera at (0, 0, -20) looking along +z, y up.
    CCamera* LookAlongZ()
    {
        CCamera* camera = scene_->GetCamera();
        camera->SetViewport(D3DVIEWPORT9{0, 0, 64, 48, 1.0f, 1000.0f});
        camera->SetYUp(true);
        camera->SetPathMode(true);
        camera->SetPathPose(D3DXVECTOR3(0, 0, -20), D3DXVECTOR3(0, 0, 1));
        return camera;
    }
    // Draws the scene until the node's box drew (the device objects load on first use).
    void RenderUntilDrawn(BoxNode* node)
    {
        // Gives up after five frames. A node whose lastDraw is already S_OK gets no frame at all,
        // so a caller that wants a fresh one must first set lastDraw back to S_FALSE.
        for (int i = 0; i < 5 && node->lastDraw != S_OK; ++i) ASSERT_EQ(scene_->Render(), S_OK);
        ASSERT_EQ(node->lastDraw, S_OK);
    }

    HWND window_ = nullptr;
    CDrawManager* manager_ = nullptr;
    IDirect3DDevice9* device_ = nullptr;
    CScene* scene_ = nullptr;
};

TEST_F(SceneDrawTest, BoundsDrawAsTwelveLinesInTheirColourAroundAnEmptyInside)
{
    EXPECT_FALSE(scene_->HasBatchLock());   // unthreaded: no lock
    EXPECT_EQ(scene_->GetRenderCamera(), scene_->GetCamera());
    CCamera* camera = LookAlongZ();
    CSceneNode* node = new CSceneNode;
    CBoundBox bounds;
    bounds.SetMinMax(D3DXVECTOR3(-5, -5, -5), D3DXVECTOR3(5, 5, 5));
    node->SetLocalBounds(&bounds);
    node->SetShowBounds(true);
    node->SetBoundsColor(1, 0, 0, 1);
    ASSERT_EQ(scene_->AddNode(node), S_OK);
    scene_->Update(0.0f);
    const uint64_t before = bx::d3d9::GetDrawCallCount();
    // A plain CSceneNode keeps no draw result to poll, so a fixed three frames leave room for
    // loading, and one draw call among them is enough.
    for (int i = 0; i < 3; ++i) ASSERT_EQ(scene_->Render(), S_OK);
    EXPECT_GE(bx::d3d9::GetDrawCallCount() - before, 1u);

    // Midpoints of edges of the near and the far face, and the ends of a depth edge.
    const D3DXVECTOR3 onEdges[] = {{0, 5, -5}, {0, -5, -5}, {-5, 0, -5}, {5, 0, -5},
                                   {0, 5, 5},  {-5, 0, 5},  {-5, 5, 0}, {5, -5, 0}};
    // Each point has two coordinates at plus or minus 5 and the third at 0, so it is the middle of
    // an edge; (-5, 5, 0) lies on one that runs in depth. The eye is 15 from the near face and 25
    // from the far one, so the two faces project at different sizes.
    for (const D3DXVECTOR3& p : onEdges) {
        D3DXVECTOR2 screen;
        ASSERT_EQ(camera->ProjectToScreen(&screen, p), S_OK);
        EXPECT_TRUE(ColourNear(device_, screen.x, screen.y, kRed)) << p.x << "," << p.y << "," << p.z << " at "
                                                                   << screen.x << "," << screen.y;
    }
    EXPECT_EQ(ScenePixelAt(device_, 32, 24), 0u);   // inside: background
    EXPECT_EQ(ScenePixelAt(device_, 26, 18), 0u);
    EXPECT_EQ(ScenePixelAt(device_, 1, 1), 0u);     // outside

    // The camera's matrices reached the device through its set-view task.
    D3DMATRIX view{};
    // _43 is the depth part of the view translation, where the eye's distance of 20 from the
    // origin shows.
    ASSERT_EQ(device_->GetTransform(D3DTS_VIEW, &view), D3D_OK);
    EXPECT_FLOAT_EQ(view._43, camera->GetMatrix(2)->_43);
    EXPECT_FLOAT_EQ(view._11, camera->GetMatrix(2)->_11);
}

// The drawn lines keep the colour they were built with. SetColor alone changes nothing on screen;
// ReleaseGraphics makes the next draws build the box again with the new colour.
TEST_F(SceneDrawTest, AColourChangeShowsOnlyAfterReleaseGraphics)
{
    CCamera* camera = LookAlongZ();
    // Minimum and maximum share z = 0, so the box is a flat square and (0, 5, 0) is the middle of
    // its top edge.
    BoxNode* node = new BoxNode(D3DXVECTOR3(-5, -5, 0), D3DXVECTOR3(5, 5, 0), 1, 0, 0);
    scene_->AddNode(node);
    RenderUntilDrawn(node);
    D3DXVECTOR2 edge;
    camera->ProjectToScreen(&edge, D3DXVECTOR3(0, 5, 0));
    EXPECT_TRUE(ColourNear(device_, edge.x, edge.y, kRed));
    node->box.SetColor(0, 1, 0, 1);
    scene_->Render();
    EXPECT_TRUE(ColourNear(device_, edge.x, edge.y, kRed));
    EXPECT_FALSE(ColourNear(device_, edge.x, edge.y, kGreen));
    node->box.ReleaseGraphics();
    // Without this reset RenderUntilDrawn would see the earlier S_OK and render nothing.
    node->lastDraw = S_FALSE;
    RenderUntilDrawn(node);
    EXPECT_TRUE(ColourNear(device_, edge.x, edge.y, kGreen));
}

TEST_F(SceneDrawTest, ANodeBehindTheNearPlaneIsSkippedWithItsChildren)
{
    CCamera* camera = LookAlongZ();
    BoxNode* front = new BoxNode(D3DXVECTOR3(-5, -5, 0), D3DXVECTOR3(5, 5, 0), 1, 1, 1);
    scene_->AddNode(front);
    RenderUntilDrawn(front);   // the shared effect and layout are loaded now

    BoxNode* behind = new BoxNode(D3DXVECTOR3(-2, -2, 0), D3DXVECTOR3(2, 2, 0), 0, 1, 0);
    CBoundBox bounds;
    // After the move by -25 this box spans z from -26 to -24, wholly behind the eye at -20.
    bounds.SetMinMax(D3DXVECTOR3(-2, -2, -1), D3DXVECTOR3(2, 2, 1));
    behind->SetLocalBounds(&bounds);
    D3DXMATRIX back;
    D3DXMatrixTranslation(&back, 0, 0, -25);   // 5 behind the eye
    behind->SetLocalTransform(&back);
    // The front node shows that a node without bounds still gets drawn, so this child stays out
    // only because its parent is skipped.
    BoxNode* child = new BoxNode(D3DXVECTOR3(-3, -3, 0), D3DXVECTOR3(3, 3, 0), 0, 1, 0);   // no bounds
    behind->AddChild(child);
    scene_->AddNode(behind);
    // With the front node hidden nothing else can draw, which is why the draw-call count below
    // must stay exactly the same.
    front->SetHidden(true);
    scene_->Update(0.0f);

    const uint64_t before = bx::d3d9::GetDrawCallCount();
    ASSERT_EQ(scene_->Render(), S_OK);
    EXPECT_EQ(bx::d3d9::GetDrawCallCount(), before);
    // Render counts itself before it draws, so 0 means it was never called, not that drawing
    // failed.
    EXPECT_EQ(behind->renders, 0);
    EXPECT_EQ(child->renders, 0);
    // Every read copies the whole back buffer, so a grid of every third pixel, 22 by 16, stands
    // for the full picture.
    for (int y = 0; y < 48; y += 3)
        for (int x = 0; x < 64; x += 3) ASSERT_EQ(ScenePixelAt(device_, x, y), 0u) << x << "," << y;

    // Brought in front of the eye, both draw.
    D3DXMatrixTranslation(&back, 0, 0, 5);
    behind->SetLocalTransform(&back);
    RenderUntilDrawn(child);
    EXPECT_EQ(behind->lastDraw, S_OK);
    D3DXVECTOR2 edge;
    // The child's top edge is at (0, 3, 0) in its own space, and the parent's move adds 5 in z.
    camera->ProjectToScreen(&edge, D3DXVECTOR3(0, 3, 5));
    EXPECT_TRUE(ColourNear(device_, edge.x, edge.y, kGreen));
}

TEST_F(SceneDrawTest, ClearAndSceneBracketsKeepPushesBalanced)
{
    LookAlongZ();
    CRenderStateManager* states = GetRenderStateManager();
    ASSERT_NE(states, nullptr);
    // Blue is set before the run without a clear, so blue can reach the pixel only through a real
    // clear.
    scene_->SetClearColor(0, 0, 1, 1);
    scene_->SetFlags(0);
    EXPECT_EQ(scene_->BeginRender(), S_OK);
    // Between the brackets exactly one entry is saved; EndRender must take it off again.
    EXPECT_EQ(states->GetSavedDepth(3), 1u);
    EXPECT_EQ(scene_->EndRender(), S_OK);
    EXPECT_NE(ScenePixelAt(device_, 10, 10), kBlue);   // not cleared
    scene_->SetFlags(1);
    EXPECT_EQ(scene_->BeginRender(), S_OK);
    EXPECT_EQ(scene_->EndRender(), S_OK);
    EXPECT_EQ(ScenePixelAt(device_, 10, 10), kBlue);
    scene_->SetFlags(3);
    EXPECT_EQ(scene_->BeginRender(), S_OK);
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    EXPECT_EQ(std::memcmp(states->GetWorld(), &identity, sizeof identity), 0);
    EXPECT_EQ(scene_->EndRender(), S_OK);
    // Checked after three Begin and End pairs, so a single push left over from one of them would
    // show.
    EXPECT_EQ(states->GetSavedDepth(3), 0u);
}

TEST_F(SceneDrawTest, TheDrawManagersTraversalDrawsARealSceneBetweenItsBrackets)
{
    CCamera* camera = LookAlongZ();
    BoxNode* shown = new BoxNode(D3DXVECTOR3(-5, -5, 0), D3DXVECTOR3(5, 5, 0), 1, 0, 0);
    BoxNode* culled = new BoxNode(D3DXVECTOR3(-1, -1, 0), D3DXVECTOR3(1, 1, 0), 0, 1, 0);
    CBoundBox bounds;
    bounds.SetMinMax(D3DXVECTOR3(-1, -1, -1), D3DXVECTOR3(1, 1, 1));
    culled->SetLocalBounds(&bounds);
    CBoundBox shownBounds;   // so that the root's subtree box reaches into view
    shownBounds.SetMinMax(D3DXVECTOR3(-5, -5, -1), D3DXVECTOR3(5, 5, 1));
    shown->SetLocalBounds(&shownBounds);
    D3DXMATRIX back;
    D3DXMatrixTranslation(&back, 0, 0, -40);
    // Puts the culled node's box at z -41 to -39, about 20 behind the eye.
    culled->SetLocalTransform(&back);
    scene_->AddNode(shown);
    scene_->AddNode(culled);
    scene_->Update(0.0f);
    for (int pass = 0; pass < 5 && shown->lastDraw != S_OK; ++pass) {
        // BuildDrawTree culls against the scene's frustum, so it is brought up to date before each
        // tree is built.
        scene_->UpdateFrustum();
        CDrawManagerNode* top = CreateDrawManagerNode(nullptr);
        // Pairs with the Release at the end of the pass; every pass builds and drops a draw tree
        // of its own.
        top->AddRef();
        top->SetScene(scene_);
        // Root and the shown node; the culled one builds no draw node.
        EXPECT_EQ(BuildDrawTree(scene_->GetRootNode(), top->GetDeferredList(), top, scene_, scene_->GetFrustum()), 2);
        EXPECT_EQ(top->Draw(nullptr), S_OK);
        top->Release();
    }
    EXPECT_EQ(shown->lastDraw, S_OK);
    EXPECT_EQ(culled->renders, 0);
    EXPECT_FALSE(scene_->IsDirty());   // the traversal cleared the mark of every node it visited
    D3DXVECTOR2 edge;
    camera->ProjectToScreen(&edge, D3DXVECTOR3(0, 5, 0));
    EXPECT_TRUE(ColourNear(device_, edge.x, edge.y, kRed));
    EXPECT_EQ(GetRenderStateManager()->GetSavedDepth(3), 0u);
}

// One camera set-up; the four rows combine both camera classes with both up axes.
struct PickCase {
    const char* name;
    bool map;   // the map camera, orthographic
    // Chooses the ground plane: x and z when true, x and y when false.
    bool yUp;
};

TEST_F(SceneDrawTest, PickingThePixelOfADrawnMarkerGivesItsGroundPointBack)
{
    const PickCase cases[] = {
        {"perspective", false, false},
        {"perspective, y up", false, true},
        {"orthographic map camera", true, false},
        {"orthographic map camera, y up", true, true},
    };
    for (const PickCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CCamera> camera(c.map ? new CBXCamera : new CCamera);
        camera->SetViewport(D3DVIEWPORT9{0, 0, 64, 48, 1.0f, 1000.0f});
        camera->SetYUp(c.yUp);
        if (c.map) camera->SetOrthographic(true);
        camera->SetDistanceLimits(5.0f, 100.0f);
        camera->SetDistance(30.0f, true);
        camera->SetRotation(0.9f, 0.6f);
        // The focus is not the picked point, so a pick that merely returned the focus would be
        // about 1.8 off and could be told apart.
        camera->SetFocus(D3DXVECTOR2(2.0f, 1.0f));
        scene_->SetCamera(camera.get());

        const D3DXVECTOR2 ground(3.5f, 0.0f);
        const D3DXVECTOR3 world = c.yUp ? D3DXVECTOR3(ground.x, 0, ground.y) : D3DXVECTOR3(ground.x, ground.y, 0);
        const D3DXVECTOR3 along = c.yUp ? D3DXVECTOR3(0, 0, 1.5f) : D3DXVECTOR3(0, 1.5f, 0);
        // With y up the corners are (3.5, 0, -1.5) and (3.5, 0, 1.5): they differ in one axis
        // only, so the box shrinks to a line.
        BoxNode* marker = new BoxNode(world - along, world + along, 1, 1, 1);   // a short line through it
        scene_->RemoveAllNodes();
        scene_->AddNode(marker);
        RenderUntilDrawn(marker);

        D3DXVECTOR2 screen;
        ASSERT_EQ(camera->ProjectToScreen(&screen, world), S_OK);
        EXPECT_TRUE(ColourNear(device_, screen.x, screen.y, kWhite)) << screen.x << "," << screen.y;
        const POINT pixel{static_cast<LONG>(std::lround(screen.x)), static_cast<LONG>(std::lround(screen.y))};
        D3DXVECTOR2 picked, right, below;
        ASSERT_EQ(camera->PickGroundPoint(pixel, &picked), S_OK);
        ASSERT_EQ(camera->PickGroundPoint(POINT{pixel.x + 1, pixel.y}, &right), S_OK);
        ASSERT_EQ(camera->PickGroundPoint(POINT{pixel.x, pixel.y + 1}, &below), S_OK);
        const D3DXVECTOR2 stepX = right - picked, stepY = below - picked;
        // The allowed error is the ground covered by one pixel step right plus one step down,
        // because rounding to whole pixels loses up to half a pixel each way. If the steps move
        // the pick by 0.4 and 0.5, it may be 0.9 off.
        const float footprint = D3DXVec2Length(&stepX) + D3DXVec2Length(&stepY);
        const D3DXVECTOR2 error = picked - ground;
        EXPECT_LE(D3DXVec2Length(&error), footprint) << picked.x << "," << picked.y;
        // A pick that gave the same point for every pixel would make the footprint 0.
        EXPECT_GT(footprint, 0.0f);
        // Runs before the unique_ptr frees this pass's camera, so the scene is not left using it.
        scene_->SetActiveCamera(0);
    }
}

} // namespace
} // namespace bxtest
