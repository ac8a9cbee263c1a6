// The state render objects on the game's draw manager, with and without the render thread:
// colours and interfaces, the draw calls of each part with extension pieces shown or hidden,
// graphics whose buffers are not there yet, the mesh and outline tasks retrying their uploads,
// the outline drawn piece by piece in each piece's colour, the state preview's camera distance
// and viewport, and the state's colours and extension switch reaching its graphic.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/render/CStripEngine.h"
#include "engine/scene/CCamera.h"
#include "engine/scene/CScene.h"
#include "game/content/CState.h"
#include "game/content/CStateMap.h"
#include "game/content/CStateMesh.h"
#include "game/content/CStateOutline.h"
#include "game/map/CMapGraphic.h"
#include "game/map/CStateMeshCreateFromOutlineTask.h"
#include "game/map/CStateMeshGraphic.h"
#include "game/map/CStateOutlineCreateTask.h"
#include "game/map/CStateOutlineGraphic.h"
#include "game/map/CStateThumbnailGraphic.h"
#include "game/map/MapDrawing.h"
#include "platform/d3d9/DeviceHooks.h"
#include "tests/game/map/MapDrawFixture.h"

namespace maptest {
namespace {

// Gives a closed ring of five points, the first repeated as the last. Square(-8, -8, 16) runs
// (-8,-8), (-8,8), (8,8), (8,-8), (-8,-8), which is why the tests pass a count of 5 for a shape
// with four corners.
std::vector<OutlinePoint> Square(float x, float y, float size)
{
    return {{x, y}, {x, y + size}, {x + size, y + size}, {x + size, y}, {x, y}};
}

// Gives each test a 64 by 64 device, a scene and a two-piece outline: the main square covers x and
// y from -8 to 8, the extension x from 10 to 14 and y from -2 to 2. The gap between x = 8 and x =
// 10 keeps the pieces apart in bounds and pixels. The expected numbers in the tests come from
// these sizes.
class StateGraphicsTest : public MapDrawFixture {
protected:
    void SetUp() override
    {
        StartDevice(64, 64);
        ASSERT_EQ(CBXEffectManager::CreateInstance(), 1);
        // The effect manager may become ready some time after it is created, so this waits before
        // a test can begin a technique.
        ASSERT_TRUE(WaitFor([] { return CBXEffectManager::GetInstance()->IsReady(); }));
        scene_ = CreateScene();
        main_ = Square(-8, -8, 16);
        extension_ = Square(10, -2, 4);
        outline_ = new CStateOutline;
        outline_->AddRef();
        ASSERT_EQ(outline_->AddPiece(main_.data(), 5), 1);
        ASSERT_EQ(outline_->AddPiece(extension_.data(), 5), 1);
        // Makes piece 1, the small square, the extension; piece 0 stays the main shape.
        outline_->SetExtension(1, 1);
    }
    // Runs even when an assertion stopped SetUp halfway, so either pointer may still be null. The
    // outline and scene go before the base fixture's own teardown.
    void TearDown() override
    {
        if (outline_) outline_->Release();
        if (scene_) scene_->Destroy();
        MapDrawFixture::TearDown();
    }
    // Looks straight down -z at the map's origin from 40 units (y up on the screen).
    void LookDown()
    {
        OnDevice([&] {
            CCamera camera;
            camera.SetPerspective(3.14159265f / 4, 1.0f, 1.0f, 200.0f);
            // From 40 units with a 45 degree field of view, half the screen covers 40 *
            // tan(22.5°), about 16.6 units at z = 0. That is about 1.93 pixels a unit, so x = -8
            // falls near column 16 and x = 14 near column 59, both on the 64 pixel target.
            camera.SetView(D3DXVECTOR3(0, 0, -40), D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(0, 1, 0));
            D3DXMATRIX view, projection, both;
            camera.GetViewMatrix(&view);
            camera.GetProjectionMatrix(&projection);
            // Direct3D's row vectors are multiplied from the left, so the view comes first and the
            // projection second.
            D3DXMatrixMultiply(&both, &view, &projection);
            mapdraw::SetViewProjection(both);
            D3DXMATRIX identity;
            D3DXMatrixIdentity(&identity);
            mapdraw::SetWorld(identity);
        });
    }

    CScene* scene_ = nullptr;
    CStateOutline* outline_ = nullptr;
    std::vector<OutlinePoint> main_, extension_;
};

TEST_P(StateGraphicsTest, MeshGraphicColoursAndInterfaces)
{
    auto* graphic = new CStateMeshGraphic("Kansas");
    graphic->AddRef();
    EXPECT_STREQ(graphic->GetName(), "StateMeshGraphic - Kansas");
    EXPECT_EQ(graphic->GetStateIndex(), -1);
    const StateColor border = graphic->GetBorderColor(), fill = graphic->GetFillColor();
    EXPECT_FLOAT_EQ(border.r, 64.0f / 255.0f);
    EXPECT_FLOAT_EQ(border.a, 1.0f);
    EXPECT_FLOAT_EQ(fill.g, 1.0f);
    // The packed colour is alpha, red, green, blue from the top byte down: 0x80 gives alpha
    // 128/255, 0xFF gives red 1 and the zero bytes give green and blue 0.
    graphic->SetFillColor(0x80FF0000u);
    EXPECT_FLOAT_EQ(graphic->GetFillColor().r, 1.0f);
    EXPECT_FLOAT_EQ(graphic->GetFillColor().g, 0.0f);
    EXPECT_FLOAT_EQ(graphic->GetFillColor().a, 128.0f / 255.0f);

    IStateMeshGraphic* mesh = nullptr;
    ASSERT_TRUE(graphic->QueryInterface(IID_IStateMeshGraphic, reinterpret_cast<void**>(&mesh)));
    // The pointer comes back through a void**, so no cast adjusts it for the caller. It must
    // already be the address of the interface within the object.
    EXPECT_EQ(mesh, static_cast<IStateMeshGraphic*>(graphic));
    // One reference is the test's own and one was added by QueryInterface, so each successful
    // query here is matched by a Release. The refused query further down has nothing to release.
    EXPECT_EQ(graphic->GetRefCount(), 2);
    mesh->Release();
    ISceneNode* node = nullptr;
    EXPECT_TRUE(graphic->QueryInterface(IID_ISceneNode, reinterpret_cast<void**>(&node)));
    node->Release();
    void* other = nullptr;
    EXPECT_FALSE(graphic->QueryInterface(IID_IStateOutlineGraphic, &other));

    // Not ready and of its own buffers: nothing to draw yet.
    OnDevice([&] {
        EXPECT_EQ(graphic->DrawTop(scene_, 1), E_FAIL);
        EXPECT_EQ(graphic->DrawBorder(scene_, 1), E_FAIL);
        EXPECT_EQ(graphic->DrawWalls(scene_, 1, 1), E_FAIL);
    });
    graphic->Release();
}

TEST_P(StateGraphicsTest, EachPartDrawsItsRangesWithExtensionsWhenShown)
{
    CStateMeshGraphic* graphic = nullptr;
    OnDevice([&] { graphic = CreateStateMeshGraphic(scene_, "Test", nullptr, nullptr, outline_, 0); });
    ASSERT_TRUE(graphic);
    // Creation only starts the work; the vertex totals and boxes below are read once the graphic
    // reports itself ready.
    ASSERT_TRUE(WaitFor([&] { return graphic->IsReady() != 0; }));
    EXPECT_TRUE(graphic->HasExtension());
    EXPECT_FALSE(graphic->IsShared());
    EXPECT_EQ(graphic->GetUnlitVertexTotal(), 2u * 28u);   // two squares: 4 + 4 + 10 + 10 each
    EXPECT_EQ(graphic->GetLitVertexTotal(), 2u * 16u);
    CBoundBox box;
    graphic->GetBoundBox(&box);
    // This box covers the main piece alone. The extension has its own, and GetBounds joins the
    // two: its maximum (14, 8, 0) takes x from the extension and y from the main square.
    EXPECT_EQ(box.GetMax(), D3DXVECTOR3(8, 8, 0));
    graphic->GetExtensionBoundBox(&box);
    EXPECT_EQ(box.GetMin(), D3DXVECTOR3(10, -2, -1.5f));
    CBoundBox bounds;
    graphic->GetBounds(&bounds);
    EXPECT_EQ(bounds.GetMax(), D3DXVECTOR3(14, 8, 0));

    // Each part is one range per piece, so a hidden extension leaves one draw call and a shown one
    // makes two. Parts 0, 1 and 2 are the top, the border and the walls.
    for (int show : {0, 1}) {
        graphic->SetShowExtension(show);
        OnDevice([&] {
            for (int part = 0; part < 3; ++part) {
                // The counter keeps running, so only the difference counts. Both readings are
                // taken within one call on the device's thread, around this part's drawing.
                const uint64_t before = bx::d3d9::GetDrawCallCount();
                graphic->BeginDraw(scene_);
                mapdraw::BeginTechnique(CBXEffectManager::kUnlit);
                const HRESULT hr = part == 0   ? graphic->DrawTop(scene_, 1)
                                   : part == 1 ? graphic->DrawBorder(scene_, 1)
                                               : graphic->DrawWalls(scene_, 1, part - 1);
                mapdraw::EndTechnique();
                graphic->EndDraw(scene_);
                EXPECT_EQ(hr, S_OK);
                EXPECT_EQ(bx::d3d9::GetDrawCallCount() - before, show ? 2u : 1u) << "part " << part;
            }
        });
    }
    graphic->Release();
}

TEST_P(StateGraphicsTest, MeshAndOutlineTasksRetryTheirUploadsUntilTheBuffersExist)
{
    auto* graphic = new CStateMeshGraphic("Retry");
    graphic->AddRef();
    StateMeshRanges main, extension;
    // The task writes its results through the two range pointers, so both structures must outlive
    // it. They are read only after it reports done.
    auto* task = new CStateMeshCreateFromOutlineTask(outline_, graphic, nullptr, nullptr, &main, &extension, 0);
    task->AddRef();
    EXPECT_STREQ(task->GetName(), "CStateMeshCreateFromOutlineTask");
    // Run by hand on the device's thread, a pass at a time. On the render thread the new buffers
    // are made on a later pass: the first upload fails and the task stays.
    int runs = 0;
    // The limit of ten passes turns a task that never finishes into a failed expectation instead
    // of a hang.
    while (!task->IsDone() && runs < 10) {
        OnDevice([&] { task->Execute(); });
        ++runs;
    }
    EXPECT_TRUE(task->IsDone());
    // Without the render thread a single pass may be enough, so the lower limit of two is checked
    // only when threaded.
    if (Threaded()) EXPECT_GE(runs, 2);
    EXPECT_TRUE(graphic->IsReady());
    // The ring's fifth point repeats the first and adds no top vertex, so a square gives 4. Its
    // lit walls take 16, four for each of the four sides.
    EXPECT_EQ(main.terrainTopCount, 4u);
    EXPECT_EQ(extension.litWallCount, 16u);
    task->Release();
    graphic->Release();

    auto* lines = new CStateOutlineGraphic("Lines");
    lines->AddRef();
    auto* outlineTask = new CStateOutlineCreateTask(outline_, lines);
    outlineTask->AddRef();
    // No pass has run yet, so the mode is set while the task is being constructed. Mode 2 is the
    // list used for an outline of several pieces; a single piece gets 1.
    EXPECT_EQ(lines->GetPrimitiveMode(), 2);   // written at once
    runs = 0;
    while (!outlineTask->IsDone() && runs < 10) {
        OnDevice([&] { outlineTask->Execute(); });
        ++runs;
    }
    EXPECT_TRUE(outlineTask->IsDone());
    if (Threaded()) EXPECT_GE(runs, 2);
    EXPECT_NE(lines->GetVertexBuffer(), nullptr);
    outlineTask->Release();
    lines->Release();
}

TEST_P(StateGraphicsTest, MeshIsBuiltFromTheShapeAsAskedThoughTheEditorChangesItMeanwhile)
{
    // The map editor keeps editing the outline on the main thread while the render thread builds.
    auto* graphic = new CStateMeshGraphic("Edited");
    graphic->AddRef();
    StateMeshRanges main, extension;
    // The constructor has to take its own copy of the shape, because every edit below comes before
    // the first Execute.
    auto* task = new CStateMeshCreateFromOutlineTask(outline_, graphic, nullptr, nullptr, &main, &extension, 0);
    task->AddRef();
    outline_->SetTerrainRotation(0, 1.0f);
    outline_->RemovePiece(1);
    // The outline now has no pieces at all. A task reading it during Execute could not arrive at
    // the 4 top vertices and 16 extension wall vertices expected below.
    outline_->Clear();
    for (int runs = 0; !task->IsDone() && runs < 10; ++runs) OnDevice([&] { task->Execute(); });
    EXPECT_TRUE(task->IsDone());
    EXPECT_TRUE(graphic->IsReady());
    EXPECT_EQ(main.terrainTopCount, 4u);
    EXPECT_EQ(extension.litWallCount, 16u);
    task->Release();
    graphic->Release();
}

TEST_P(StateGraphicsTest, OutlineIsAStripForOnePieceAndAListDrawnPieceByPiece)
{
    // Outlines are reference counted: the tasks hold them while they run.
    auto* single = new CStateOutline;
    single->AddRef();
    ASSERT_EQ(single->AddPiece(main_.data(), 5), 1);
    CStateOutlineGraphic* strip = nullptr;
    CStateOutlineGraphic* list = nullptr;
    CStateOutlineGraphic* early = nullptr;
    // The third graphic is created and coloured within the same call on the device's thread, which
    // leaves its task no chance to run on that thread in between.
    OnDevice([&] {
        strip = CreateStateOutlineGraphic(scene_, "Single", single);
        list = CreateStateOutlineGraphic(scene_, "Pair", outline_);
        // Coloured before its task has run: the task must not paint it white afterwards.
        early = CreateStateOutlineGraphic(scene_, "Early", outline_);
        if (early) early->SetPieceColor(1, 0xFF0000FFu);
    });
    ASSERT_TRUE(strip && list && early);
    // The task fills the buffers on the render thread: they are looked at there.
    ASSERT_TRUE(WaitFor([&] {
        bool filled = false;
        OnDevice([&] { filled = strip->GetVertexBuffer() && list->GetVertexBuffer() && early->GetVertexBuffer(); });
        return filled;
    }));
    // Piece 0 was never coloured and is white, while piece 1 keeps its blue: the task's default
    // must not overwrite a colour that was set earlier.
    EXPECT_FLOAT_EQ(early->GetPieceColor(0).g, 1.0f);
    EXPECT_FLOAT_EQ(early->GetPieceColor(1).b, 1.0f);
    EXPECT_FLOAT_EQ(early->GetPieceColor(1).g, 0.0f);
    EXPECT_EQ(early->GetPieceDraw(1).start, 8u);
    early->Release();
    EXPECT_EQ(strip->GetPrimitiveMode(), 1);
    EXPECT_EQ(strip->GetPieceCount(), 1u);
    // A strip needs one vertex per ring point, the repeated last one closing it, so 5. A list
    // stores both ends of every segment: 4 segments make 8 vertices, and the second piece
    // therefore starts at 8.
    EXPECT_EQ(strip->GetPieceDraw(0).count, 5u);   // a closed strip
    EXPECT_EQ(list->GetPrimitiveMode(), 2);
    EXPECT_EQ(list->GetPieceCount(), 2u);
    EXPECT_EQ(list->GetPieceDraw(0).count, 8u);    // four segments
    EXPECT_EQ(list->GetPieceDraw(1).start, 8u);
    EXPECT_FLOAT_EQ(list->GetPieceColor(1).g, 1.0f);  // white until coloured

    list->SetPieceColor(0, 0xFFFF0000u);
    list->SetPieceColor(1, StateColor{0, 1, 0, 1});
    // The view and world matrices have to be in place before the outline is rendered below.
    LookDown();
    uint32_t left = 0, right = 0;
    uint64_t draws = 0;
    OnDevice([&] {
        IDirect3DDevice9* device = GetDrawManager()->GetNativeDevice();
        device->BeginScene();
        Clear(0);
        const uint64_t before = bx::d3d9::GetDrawCallCount();
        mapdraw::BeginTechnique(CBXEffectManager::kUnlit);
        list->Render(scene_);
        mapdraw::EndTechnique();
        draws = bx::d3d9::GetDrawCallCount() - before;
        device->EndScene();
        // The main square's left edge (x = -8) and the extension's right edge (x = 14).
        for (int x = 0; x < 64; ++x) {
            // Row 32 is the middle of the screen, near y = 0, and crosses both squares. The first
            // red column and the last green one are kept, each plus one so that zero still means
            // not found.
            const uint32_t p = PixelAt(x, 32);
            if (p == 0xff0000 && !left) left = static_cast<uint32_t>(x) + 1;
            if (p == 0x00ff00) right = static_cast<uint32_t>(x) + 1;
        }
    });
    // Each piece has its own colour and so its own draw call.
    EXPECT_EQ(draws, 2u);
    EXPECT_GT(left, 0u);
    EXPECT_GT(right, left);

    // No pieces: the task completes with nothing to draw.
    auto* empty = new CStateOutline;
    empty->AddRef();
    CStateOutlineGraphic* none = nullptr;
    OnDevice([&] { none = CreateStateOutlineGraphic(scene_, "Empty", empty); });
    ASSERT_TRUE(none);
    // Gives the task its chance to run, so that the missing buffer below is its result and not
    // just work still waiting.
    Pump();
    EXPECT_EQ(none->GetVertexBuffer(), nullptr);
    none->Release();
    strip->Release();
    list->Release();
    empty->Release();
    single->Release();
}

TEST_P(StateGraphicsTest, PreviewFitsTheStateAndDrawsOnlyInItsViewport)
{
    std::vector<OutlinePoint> small = Square(0, 0, 2);
    auto* outline = new CStateOutline;
    outline->AddRef();
    ASSERT_EQ(outline->AddPiece(small.data(), 5), 1);
    CStateMeshGraphic* graphic = nullptr;
    OnDevice([&] { graphic = CreateStateMeshGraphic(scene_, "Small", nullptr, nullptr, outline, 0); });
    ASSERT_TRUE(graphic);
    ASSERT_TRUE(WaitFor([&] { return graphic->IsReady() != 0; }));

    auto* preview = new CStateThumbnailGraphic;
    preview->AddRef();
    IStateThumbnailGraphic* face = nullptr;
    ASSERT_TRUE(preview->QueryInterface(IID_IStateThumbnailGraphic, reinterpret_cast<void**>(&face)));
    // The viewport covers pixels 16 to 47 both ways. The three samples below are chosen by it: (4,
    // 4) lies outside, (17, 17) just inside its corner and (32, 32) at its middle.
    face->SetViewport(D3DVIEWPORT9{16, 16, 32, 32, 0.0f, 1.0f});
    face->SetSource(graphic);   // the graphic's reference passes to the preview
    face->Release();
    // A box that already fits at the nearest distance is drawn there.
    EXPECT_FLOAT_EQ(preview->FitDistance(10.0f, 105.0f), 10.0f);

    uint32_t outside = 0, corner = 0, centre = 0;
    OnDevice([&] {
        IDirect3DDevice9* device = GetDrawManager()->GetNativeDevice();
        device->BeginScene();
        Clear(0);
        preview->Render(scene_);
        device->EndScene();
        outside = PixelAt(4, 4);
        corner = PixelAt(17, 17);
        centre = PixelAt(32, 32);
    });
    EXPECT_EQ(outside, 0u);
    // The whole target was cleared to 0, so a colour here shows that the preview paints its own
    // background, while black at (4, 4) shows that it stops at the viewport.
    EXPECT_TRUE(Near(corner, 0x1a1a40, 2)) << Hex(corner);
    EXPECT_TRUE(Near(centre, 0xffffff, 2)) << Hex(centre);
    // The mesh graphic has no Release of its own here: its reference was handed over with
    // SetSource, and another Release would be one too many.
    preview->Release();
    outline->Release();
}

// Shared batches too small for the second state: that state's mesh fails (no ranges to draw)
// while the first one's stands.
TEST_P(StateGraphicsTest, SharedBatchOverflowFailsOnlyTheStateThatOverflows)
{
    auto* graphic = new CMapGraphic;
    graphic->AddRef();
    graphic->Initialize(scene_);
    auto* first = new CStateOutline;
    auto* second = new CStateOutline;
    first->AddRef();
    second->AddRef();
    ASSERT_EQ(first->AddPiece(main_.data(), 5), 1);
    ASSERT_EQ(second->AddPiece(extension_.data(), 5), 1);
    CStateMesh counts;
    // Only counts the vertices the first outline needs, 16 lit ones for a square, so that the
    // batch can be sized from them.
    counts.ComputeCounts(first);
    // Room for the first state's slab and a little more, not for a second one.
    ASSERT_EQ(graphic->CreateBatches(40, counts.GetLitCount() + 4), 1);
    bool filled = false;
    OnDevice([&] {
        graphic->BeginBatches();
        graphic->AddStateMeshGraphic("First", first);
        graphic->AddStateMeshGraphic("Second", second);
    });
    ASSERT_TRUE(WaitFor([&] {
        CStateMeshGraphic* a = graphic->GetStateGraphic(0);
        CStateMeshGraphic* b = graphic->GetStateGraphic(1);
        // The second graphic must become ready too although its mesh does not fit. Ready means
        // that its task has finished, not that there is something to draw; otherwise this wait
        // would never succeed.
        return a && b && a->IsReady() && b->IsReady();
    }));
    // The batches are closed only after both tasks are through with them, and closing succeeds
    // even though one state did not fit.
    OnDevice([&] { filled = graphic->EndBatches() != 0; });
    EXPECT_TRUE(filled);
    // The first square takes 28 of the 40 unlit vertices and 16 of the 20 lit ones. That leaves 12
    // and 4, too few for the second square's 28 and 16, so its totals stay 0.
    EXPECT_EQ(graphic->GetStateGraphic(0)->GetUnlitVertexTotal(), 28u);
    EXPECT_EQ(graphic->GetStateGraphic(1)->GetUnlitVertexTotal(), 0u);
    EXPECT_EQ(graphic->GetStateGraphic(1)->GetLitVertexTotal(), 0u);
    OnDevice([&] {
        // The state graphics draw from the shared batches, so they go first and the batches after
        // them.
        graphic->ReleaseStateGraphics();
        graphic->ReleaseBatches();
    });
    graphic->Release();
    first->Release();
    second->Release();
}

TEST_P(StateGraphicsTest, StateColoursAndExtensionSwitchReachTheGraphic)
{
    auto* map = new CStateMap;
    map->AddRef();
    auto* state = new CState;
    state->AddRef();
    auto* mesh = new CStateMesh;
    mesh->AddRef();
    state->SetStateMesh(mesh);
    map->AddState(state);
    EXPECT_EQ(mesh->HasExtension(), 0);   // no graphic yet: nothing to ask
    auto* graphic = new CStateMeshGraphic("Colours");
    graphic->AddRef();
    // A second reference, because the test releases the graphic only once itself and leaves the
    // other to the mesh.
    graphic->AddRef();
    mesh->SetMeshGraphic(graphic);
    graphic->SetFlags(1);

    // The colour is set on the state and read from the graphic, so it has to pass through the
    // state's mesh.
    state->SetMeshColor({0.2f, 0.4f, 0.6f, 1.0f});
    EXPECT_FLOAT_EQ(graphic->GetFillColor().b, 0.6f);
    // Index 0 is the only state added to the map. Highlighting changes its border.
    map->SetStateHighlight(0, true);
    EXPECT_FLOAT_EQ(graphic->GetBorderColor().r, state->GetHighlightColor()[0]);
    state->SetDisplayValue(3);
    // With the highlight off, the border depends on the display value: 3 gives the neutral colour
    // here, and 0 gives the state's normal colour below. The call is repeated after each change so
    // that the border is chosen anew.
    map->SetStateHighlight(0, false);
    EXPECT_FLOAT_EQ(graphic->GetBorderColor().r, CState::kNeutralColor[0]);
    state->SetDisplayValue(0);
    map->SetStateHighlight(0, false);
    EXPECT_FLOAT_EQ(graphic->GetBorderColor().g, state->GetNormalColor()[1]);

    map->SetAllMeshFlags(0);
    // The flag works in reverse: 0 shows the extensions and 1 hides them.
    EXPECT_EQ(mesh->GetShowExtension(), 1);
    map->SetAllMeshFlags(1);
    EXPECT_EQ(graphic->GetShowExtension(), 0);
    // Hiding the extension does not change the answer to whether there is one.
    EXPECT_EQ(mesh->HasExtension(), 1);
    graphic->Release();
    map->Release();
}

// Runs every test twice, with parameter 0 for no render thread and 1 for drawing on one. The names
// end in Unthreaded or Threaded, so a failure tells which mode it came from.
INSTANTIATE_TEST_SUITE_P(RenderThread, StateGraphicsTest, ::testing::Values(0, 1),
                         [](const auto& info) { return info.param ? "Threaded" : "Unthreaded"; });

} // namespace
} // namespace maptest
