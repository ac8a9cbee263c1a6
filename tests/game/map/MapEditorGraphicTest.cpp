// The map editor's graphic at 1280x720 with and without the render thread: the grid's lines and
// alphas, the trace image's size by aspect, slots and identifiers, the anchor limit, and pixels
// read back for the axes, the reference square, the rubber band, the overlay switch, anchors,
// a slab with its terrain and the corner thumbnail of the selected state.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <vector>

#include "engine/scene/CCamera.h"
#include "engine/scene/CScene.h"
#include "game/content/CStateOutline.h"
#include "game/map/IStateMeshGraphic.h"
#include "game/map/IStateOutlineGraphic.h"
#include "game/map/editor/CMapEditorGraphic.h"
#include "platform/d3d9/D3DXTexture.h"
#include "tests/game/map/MapDrawFixture.h"

namespace maptest {
namespace {

constexpr float kPi = 3.14159265f;

// The outline is closed by repeating the first corner, so four corners make five points; callers
// pass 5 as the count. Square(-10, -10, 20) spans -10 to 10 on both axes.
std::vector<OutlinePoint> Square(float x, float y, float size)
{
    return {{x, y}, {x, y + size}, {x + size, y + size}, {x + size, y}, {x, y}};
}

// The vertex list holds 301 lines of constant x followed by 301 of constant y, two vertices a
// line: 1204 in all. Line i of the first group starts at index 2 * i, of the second at 602 + 2 *
// i.
TEST(MapEditorGraphicTables, GridHasThreeHundredAndOneLinesEachWayWithTheZoomsAlpha)
{
    struct Case {
        float grid, zoom;
        uint32_t alpha;
    };
    // The expected alphas fit 128 - 120 * zoom cut to a whole number: 0.5 gives 68, and 0.99 gives
    // 9.2, so 9. The grid size has no part in them.
    for (const Case& c : {Case{0.1f, 1.0f, 8}, Case{1.0f, 0.5f, 68}, Case{10.0f, 0.0f, 128}, Case{1.0f, 0.99f, 9}}) {
        std::vector<BX::Vertex1> lines;
        CMapEditorGraphic::BuildGrid(c.grid, c.zoom, lines);
        ASSERT_EQ(lines.size(), 301u * 4u);
        for (int i = 0; i < 301; ++i) {
            const BX::Vertex1& x = lines[static_cast<size_t>(2 * i)];
            const BX::Vertex1& y = lines[static_cast<size_t>(602 + 2 * i)];
            const uint32_t alpha = i % 10 == 0 ? 0xFFu : c.alpha;
            EXPECT_EQ(x.colour, alpha << 24 | 0x080808u) << i;
            EXPECT_EQ(y.colour, alpha << 24 | 0x101010u) << i;
            EXPECT_FLOAT_EQ(x.x, static_cast<float>(i - 150) * c.grid);
            EXPECT_FLOAT_EQ(x.y, -150.0f * c.grid);
            EXPECT_FLOAT_EQ(lines[static_cast<size_t>(2 * i + 1)].y, 150.0f * c.grid);
            EXPECT_FLOAT_EQ(y.y, static_cast<float>(i - 150) * c.grid);
            EXPECT_FLOAT_EQ(y.x, -150.0f * c.grid);
        }
    }
}

TEST(MapEditorGraphicTables, TraceImageSizeFollowsItsAspect)
{
    struct Case {
        float aspect, width, height;
    };
    // The longer side is held at 200 and the other follows the aspect: 2.0 gives 200 x 100, 0.5
    // gives 100 x 200.
    for (const Case& c : {Case{1.0f, 200, 200}, Case{2.0f, 200, 100}, Case{0.5f, 100, 200}}) {
        float w = 0, h = 0;
        CMapEditorGraphic::TraceImageSize(c.aspect, &w, &h);
        EXPECT_FLOAT_EQ(w, c.width) << c.aspect;
        EXPECT_FLOAT_EQ(h, c.height) << c.aspect;
    }
}

// Holds a scene with a camera looking straight down, the graphic under test as a node, and a
// square outline of 20 units for the states. The tests change the graphic, then draw through Frame
// and compare pixels.
class MapEditorGraphicTest : public MapDrawFixture {
protected:
    void SetUp() override
    {
        StartDevice(1280, 720);
        ASSERT_EQ(CBXEffectManager::CreateInstance(), 1);
        // A created effect manager need not be ready yet, so the set-up polls it. A failed
        // assertion here leaves SetUp early, and TearDown still runs with some pointers null.
        ASSERT_TRUE(WaitFor([] { return CBXEffectManager::GetInstance()->IsReady(); }));
        scene_ = CreateScene();
        scene_->SetFlags(1);
        // The same mid grey as the Clear in Frame. 0.5 * 255 is 127.5, which may land on 0x7F or
        // 0x80; the tolerance of 2 in the pixel checks absorbs that.
        scene_->SetClearColor(0.5f, 0.5f, 0.5f, 1.0f);
        camera_ = new CBXCamera;
        scene_->SetActiveCamera(scene_->AddCamera(camera_));
        camera_->SetYUp(false);
        camera_->SetViewport(D3DVIEWPORT9{0, 0, 1280, 720, 1.0f, 1000.0f});
        camera_->SetFieldOfView(kPi / 4);
        camera_->SetDistanceLimits(2.5f, 500.0f);
        // The limits are set before the rotation and the distance, and both values fall inside
        // them. The rotation's first angle equals the upper limit, a quarter turn, which gives the
        // view from above.
        camera_->SetPitchLimits(0.017453292f, 1.5707964f);
        camera_->SetOrthographic(true);
        camera_->SetFocus(D3DXVECTOR2(0, 0));
        camera_->SetRotation(1.5707964f, 1.5f * kPi);
        // At this distance the view is 155 units tall, so a unit covers about 4.6 pixels and x
        // runs from about -138 to 138. The probe points in the tests must stay inside that.
        camera_->SetDistance(155.0f, true);
        camera_->Update(0.0f);
        camera_->CopyToRenderCopy();

        graphic_ = new CMapEditorGraphic;
        // The test keeps a reference of its own, given back in TearDown once the scene has dropped
        // its nodes.
        graphic_->AddRef();
        graphic_->Initialize(scene_);
        scene_->AddNode(graphic_);
        graphic_->SetScreenSize(1280, 720);
        graphic_->SetGridSize(1.0f);
        graphic_->SetZoomFactor(0.5f);
        outline_ = new CStateOutline;
        outline_->AddRef();
        const auto square = Square(-10, -10, 20);
        ASSERT_EQ(outline_->AddPiece(square.data(), 5), 1);
    }
    void TearDown() override
    {
        // graphic_ is created after scene_, so a non-null graphic_ means the scene exists too. The
        // node leaves the scene before the test's reference goes, and both happen inside OnDevice,
        // like the drawing.
        if (graphic_)
            OnDevice([&] {
                scene_->RemoveAllNodes();
                graphic_->Release();
            });
        if (scene_) scene_->Destroy();
        if (outline_) outline_->Release();
        MapDrawFixture::TearDown();
    }

    // Draws a frame and reads the pixels of the map points asked for.
    std::vector<uint32_t> Frame(const std::vector<D3DXVECTOR3>& points)
    {
        // The render copy is refreshed before drawing, so that the picture and the projected
        // points come from the same camera state.
        camera_->CopyToRenderCopy();
        std::vector<D3DXVECTOR2> screen;
        for (const D3DXVECTOR3& p : points) {
            D3DXVECTOR2 s;
            camera_->ProjectToScreen(&s, p);
            screen.push_back(s);
        }
        std::vector<uint32_t> out;
        // The lambda captures locals by reference and its results are returned right after, so
        // this depends on OnDevice having run it to the end before it returns.
        OnDevice([&] {
            IDirect3DDevice9* device = GetDrawManager()->GetNativeDevice();
            device->BeginScene();
            Clear(0x808080);
            scene_->Render();
            device->EndScene();
            for (const D3DXVECTOR2& s : screen)
                out.push_back(PixelAt(static_cast<int>(std::lround(s.x)), static_cast<int>(std::lround(s.y))));
        });
        return out;
    }

    CScene* scene_ = nullptr;
    CBXCamera* camera_ = nullptr;
    CMapEditorGraphic* graphic_ = nullptr;
    CStateOutline* outline_ = nullptr;
};

// An identifier is the kind shifted left by 24 bits plus the slot: 1 for meshes, 2 for outlines, 3
// for anchors. 0x2000001 is therefore outline slot 1.
TEST_P(MapEditorGraphicTest, SlotsAreReusedAndIdentifiersCarryTheirKind)
{
    void* face = nullptr;
    ASSERT_TRUE(graphic_->QueryInterface(IID_IMapEditorGraphic, &face));
    // The interface comes back with a reference, released at once because the test goes on using
    // graphic_.
    static_cast<IMapEditorGraphic*>(face)->Release();
    EXPECT_STREQ(graphic_->GetName(), "MapEditorGraphic");

    const int32_t a = graphic_->AddOutlineGraphic("A", outline_);
    const int32_t b = graphic_->AddOutlineGraphic("B", outline_);
    const int32_t m = graphic_->AddMeshGraphic("A", outline_);
    EXPECT_EQ(a, 0x2000000);
    EXPECT_EQ(b, 0x2000001);
    EXPECT_EQ(m, 0x1000000);
    IStateOutlineGraphic* lines = graphic_->GetOutlineGraphic(b);
    ASSERT_TRUE(lines);
    // The outline graphic reports the whole identifier as its state index, not the bare slot
    // number 1.
    EXPECT_EQ(lines->GetStateIndex(), b);
    lines->Release();
    IStateMeshGraphic* mesh = graphic_->GetMeshGraphic(m);
    ASSERT_TRUE(mesh);
    mesh->Release();

    graphic_->RemoveOutlineGraphic(a);
    graphic_->RemoveOutlineGraphic(a);   // already free: nothing more
    // A count of 1 shows that the second removal did not list the same slot twice; otherwise two
    // later states could be given one slot.
    EXPECT_EQ(graphic_->GetFreeOutlineSlots(), 1);
    EXPECT_EQ(graphic_->GetOutlineGraphic(a), nullptr);
    // The freed slot is handed out before the list grows. With none free, the next state takes
    // slot 2.
    EXPECT_EQ(graphic_->AddOutlineGraphic("C", outline_), a);
    EXPECT_EQ(graphic_->GetFreeOutlineSlots(), 0);
    EXPECT_EQ(graphic_->AddOutlineGraphic("D", outline_), 0x2000002);
    graphic_->RemoveMeshGraphic(m);
    graphic_->RemoveMeshGraphic(0x1000005);   // out of range
    EXPECT_EQ(graphic_->GetMeshGraphic(m), nullptr);
    EXPECT_EQ(graphic_->AddMeshGraphic("B", outline_), m);

    for (int i = 0; i < 32; ++i) EXPECT_EQ(graphic_->AddAnchor("AnchorPoint", D3DXVECTOR3(0, 0, -1.5f)), 0x3000000 + i);
    // The limit is 32 anchors: the 33rd is refused with -1 and leaves the count alone.
    EXPECT_EQ(graphic_->AddAnchor("AnchorPoint", D3DXVECTOR3(0, 0, -1.5f)), -1);
    EXPECT_EQ(graphic_->GetAnchorCount(), 32);
    graphic_->ClearAnchors();
    EXPECT_EQ(graphic_->GetAnchorCount(), 0);
    Pump();
}

TEST_P(MapEditorGraphicTest, AxesSquareAndRubberBandColoursShowAndTheOverlayHidesTheTrace)
{
    // Away from the grid's lines (every unit) the ground is the clear colour.
    graphic_->SetTracePoints({{20.5f, 20.5f}, {40.5f, 20.5f}, {40.5f, 40.5f}});
    graphic_->SetLineColour(0xFFE0E0E0u);
    graphic_->SetRubberBandColour(0xFFF02020u);
    // In order: the x axis, the y axis, the reference square's left side at x = -100, the first
    // trace segment, the last trace segment, the inside of the traced corner, and empty ground.
    const std::vector<D3DXVECTOR3> at = {{60.5f, 0, 0},    {0, 60.5f, 0},     {-100, 50.5f, 0}, {30.5f, 20.5f, 0},
                                         {40.5f, 30.5f, 0}, {30.5f, 30.5f, 0}, {5.5f, 5.5f, 0}};
    std::vector<uint32_t> p = Frame(at);
    // Both axes and the square's side lie on opaque tenth grid lines, so these colours also show
    // that they are drawn over the grid.
    EXPECT_TRUE(Near(p[0], 0xA00000, 2)) << Hex(p[0]);
    EXPECT_TRUE(Near(p[1], 0x0000A0, 2)) << Hex(p[1]);
    EXPECT_TRUE(Near(p[2], 0xFFA020, 2)) << Hex(p[2]);
    EXPECT_TRUE(Near(p[3], 0xE0E0E0, 2)) << Hex(p[3]);
    // The segment between the last two trace points takes the rubber band's colour, while the one
    // before it keeps the line colour.
    EXPECT_TRUE(Near(p[4], 0xF02020, 2)) << Hex(p[4]);
    EXPECT_TRUE(Near(p[5], 0x808080, 2)) << Hex(p[5]);
    EXPECT_TRUE(Near(p[6], 0x808080, 2)) << Hex(p[6]);

    for (const auto& [colour, expected] : {std::pair{0xFF6060FFu, 0x6060FFu}, {0xFFF0F080u, 0xF0F080u}}) {
        graphic_->SetRubberBandColour(colour);
        p = Frame(at);
        EXPECT_TRUE(Near(p[4], expected, 2)) << Hex(p[4]);
    }
    // One point: no polyline; the overlay off: none either.
    graphic_->SetTracePoints({{20.5f, 20.5f}});
    EXPECT_TRUE(Near(Frame(at)[4], 0x808080, 2));
    // The three points are put back before the overlay goes off, so that the missing lines are due
    // to the flag and not to the single point.
    graphic_->SetTracePoints({{20.5f, 20.5f}, {40.5f, 20.5f}, {40.5f, 40.5f}});
    graphic_->SetOverlayFlag(0);
    p = Frame(at);
    EXPECT_TRUE(Near(p[3], 0x808080, 2)) << Hex(p[3]);
    EXPECT_TRUE(Near(p[4], 0x808080, 2)) << Hex(p[4]);
    EXPECT_TRUE(Near(p[0], 0xA00000, 2)) << Hex(p[0]);   // the axes stay
}

TEST_P(MapEditorGraphicTest, GridLinesAtEveryUnitAndTheTraceImageBehindThem)
{
    std::vector<uint32_t> p = Frame({{30.0f, 45.5f, 0}, {30.5f, 45.5f, 0}});
    EXPECT_TRUE(Near(p[0], 0x080808, 2)) << Hex(p[0]);   // every tenth line of constant x
    EXPECT_TRUE(Near(p[1], 0x808080, 2)) << Hex(p[1]);

    const std::string trace = MapEditorDataPath("Trace Maps/USATrace.png");
    ASSERT_EQ(graphic_->SetTraceTexture(trace.c_str()), 1);
    EXPECT_FLOAT_EQ(graphic_->GetTraceAspect(), 1.0f);
    graphic_->SetTraceImageFlag(1);
    // The image may appear some frames after SetTraceTexture has returned 1, so frames are drawn
    // until the probe stops being the clear colour.
    ASSERT_TRUE(WaitFor([&] { return Frame({{-90.5f, 70.5f, 0}})[0] != 0x808080; }));
    // The image's paper colour near its left edge (the view is 155 units tall); beyond the
    // 200 x 200 image, the clear colour.
    p = Frame({{-95.5f, 70.5f, 0}, {-105.5f, 70.5f, 0}});
    EXPECT_TRUE(Near(p[0], 0xF7F5EB, 3)) << Hex(p[0]);
    EXPECT_TRUE(Near(p[1], 0x808080, 2)) << Hex(p[1]);

    // Missing, damaged and oversized images leave no texture.
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("bx_editor_images_" + std::to_string(getpid()));
    // The process id in the folder's name keeps test processes running side by side from sharing
    // files.
    std::filesystem::create_directories(folder);
    {
        std::FILE* f = std::fopen((folder / "Broken.png").string().c_str(), "wb");
        // A correct PNG signature followed by plain text: the file opens like an image but holds
        // no chunks to decode.
        std::fputs("\x89PNG\r\n\x1a\nnot really", f);
        std::fclose(f);
    }
    // A PNG header claiming 9000 x 10 pixels.
    {
        const unsigned char header[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R',
                                        0, 0, 0x23, 0x28, 0, 0, 0, 10, 8, 6, 0, 0, 0, 0, 0, 0, 0};
        std::FILE* f = std::fopen((folder / "Huge.png").string().c_str(), "wb");
        // Written by length, because fputs would stop at the first zero byte.
        std::fwrite(header, 1, sizeof(header), f);
        std::fclose(f);
    }
    for (const char* name : {"Missing.png", "Broken.png", "Huge.png"}) {
        EXPECT_EQ(graphic_->SetTraceTexture((folder / name).string().c_str()), 0) << name;
        // The first pass also shows that a failed load drops the picture loaded before, instead of
        // keeping it.
        EXPECT_FALSE(graphic_->HasTraceTexture());
    }
    std::filesystem::remove_all(folder);
    EXPECT_TRUE(Near(Frame({{-95.5f, 70.5f, 0}})[0], 0x808080, 2));
}

TEST_P(MapEditorGraphicTest, MeshWithTerrainAnchorsPreviewAndTheSelectedStatesThumbnail)
{
    ASSERT_EQ(graphic_->SetTerrainTexture(bxtest::fixture("game/map/fixtures/WhiteTerrain.png").string().c_str()), 1);
    const int32_t mesh = graphic_->AddMeshGraphic("Square", outline_);
    ASSERT_GE(mesh, 0);
    // The mesh becomes ready some time after it is added. GetMeshGraphic hands out a reference, so
    // each poll releases what it got.
    ASSERT_TRUE(WaitFor([&] {
        IStateMeshGraphic* m = graphic_->GetMeshGraphic(mesh);
        const bool ready = m && m->IsReady();
        if (m) m->Release();
        return ready;
    }));
    graphic_->SetAnchorFlag(1);
    ASSERT_EQ(graphic_->AddAnchor("AnchorPoint", D3DXVECTOR3(50.5f, -50.5f, -1.5f)), 0x3000000);
    // The middle of the slab's top, the anchor, and ground that stays empty until the terrain
    // preview is placed there.
    const std::vector<D3DXVECTOR3> at = {{0.5f, 0.5f, -1.5f}, {50.5f, -50.5f, -1.5f}, {30.5f, -30.5f, -2.0f}};
    // The slab and the anchor's picture may turn up in different frames, so each has its own wait
    // before the colours are compared.
    ASSERT_TRUE(WaitFor([&] { return Frame(at)[0] != 0x808080; }));
    ASSERT_TRUE(WaitFor([&] { return Frame(at)[1] != 0x808080; }));
    std::vector<uint32_t> p = Frame(at);
    EXPECT_TRUE(Near(p[0], 0xFFFFFF, 2)) << Hex(p[0]);   // the top in white terrain, white fill
    EXPECT_TRUE(Near(p[1], 0xFFFFFF, 2)) << Hex(p[1]);   // the anchor's white centre
    EXPECT_TRUE(Near(p[2], 0x808080, 2)) << Hex(p[2]);
    graphic_->SetAnchorFlag(0);
    EXPECT_TRUE(Near(Frame(at)[1], 0x808080, 2));

    CMapEditorGraphic::TerrainPlacement place;
    place.x = 30.5f;
    place.y = -30.5f;
    graphic_->SetTerrainPlacement(place);
    // The preview is placed at (30.5, -30.5), the third probe, which showed the clear colour just
    // before.
    graphic_->SetTerrainPreview(1);
    EXPECT_TRUE(Near(Frame(at)[2], 0xFFFFFF, 2));

    // The thumbnail shows the selected state's own mesh (by its identifier) in the corner.
    uint32_t corner = 0, centre = 0;
    auto thumbnail = [&] {
        camera_->CopyToRenderCopy();
        OnDevice([&] {
            IDirect3DDevice9* device = GetDrawManager()->GetNativeDevice();
            device->BeginScene();
            Clear(0x808080);
            scene_->Render();
            device->EndScene();
            // The thumbnail's corner is at (1120, 528). One pixel inside it shows the background,
            // and 64 pixels in on both axes shows the mesh.
            corner = PixelAt(1280 - 160 + 1, 720 - 192 + 1);
            centre = PixelAt(1280 - 160 + 64, 720 - 192 + 64);
        });
    };
    graphic_->SetSelectedState(3, -1);
    thumbnail();
    EXPECT_TRUE(Near(corner, 0x808080, 2)) << Hex(corner);
    // The state number stays 3 in both calls and only the identifier changes, so the picture must
    // come from the identifier: with -1 the corner stays empty.
    graphic_->SetSelectedState(3, mesh);
    thumbnail();
    EXPECT_TRUE(Near(corner, 0x1a1a40, 2)) << Hex(corner);
    EXPECT_TRUE(Near(centre, 0xffffff, 2)) << Hex(centre);
}

INSTANTIATE_TEST_SUITE_P(RenderThread, MapEditorGraphicTest, ::testing::Values(0, 1),
                         [](const auto& info) { return info.param ? "Threaded" : "Unthreaded"; });

} // namespace
} // namespace maptest
