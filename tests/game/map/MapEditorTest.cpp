// The map editor's view at 1280x720 with and without the render thread, clicks and moves routed
// through the window layer: grid size and zoom by distance, picking and snapping (the routines
// as tables), tracing and closing a piece, the rubber band's colours read back from its pixels,
// undo, added states, meshes drawn with their terrain, the terrain manipulator, anchors, random
// demographics, right-click selection, the keys and their console lines, the perspective view.
#include <gtest/gtest.h>

#include <filesystem>
#include <numeric>
#include <set>
#include <sstream>

#include "engine/foundation/DebugLog.h"
#include "engine/scene/CCamera.h"
#include "engine/scene/CScene.h"
#include "engine/ui/CKeyMapManager.h"
#include "game/content/CMapInfo.h"
#include "game/content/CState.h"
#include "game/content/CStateInfo.h"
#include "game/content/CStateMap.h"
#include "game/content/CStateMesh.h"
#include "game/content/CStateOutline.h"
#include "game/map/IStateMeshGraphic.h"
#include "game/map/editor/CMapEditor.h"
#include "game/map/editor/CMapEditorGraphic.h"
#include "tests/engine/ui/WindowTestSupport.h"
#include "tests/game/map/MapDrawFixture.h"

namespace maptest {
namespace {

using Pt = OutlinePoint;

// The expected values split the distance into bands 2.5 to 12.5, 12.5 to 125 and 125 to 500, with
// grids of 0.1, 1 and 10. A band's upper end still belongs to it, and the zoom factor runs from 0
// to 1 across it: at 12.6 it is (12.6 - 12.5) / (125 - 12.5) = 0.1 / 112.5.
TEST(MapEditorRoutines, GridSizeAndZoomFactorByDistance)
{
    struct Case {
        float distance, grid, zoom;
    };
    for (const Case& c : {Case{12.5f, 0.1f, 1.0f}, Case{2.5f, 0.1f, 0.0f}, Case{12.6f, 1.0f, 0.1f / 112.5f},
                          Case{125.0f, 1.0f, 1.0f}, Case{125.5f, 10.0f, 0.5f / 375.0f}, Case{500.0f, 10.0f, 1.0f}}) {
        EXPECT_FLOAT_EQ(CMapEditor::GridSizeAt(c.distance), c.grid) << c.distance;
        // The small fractions just past a band's start come from subtracting nearby floats, so
        // this check takes an absolute tolerance.
        EXPECT_NEAR(CMapEditor::ZoomFactorAt(c.distance), c.zoom, 1e-5f) << c.distance;
    }
}

TEST(MapEditorRoutines, RoundNearestProjectAndIntersect)
{
    struct Round {
        float value, grid, out;
    };
    // Halves round away from zero: 5 on a grid of 10 gives 10 and -15 gives -20, while 4.9 falls
    // back to 0. The negative rows would catch a change to rounding by truncation or towards plus
    // infinity.
    for (const Round& r : {Round{1.234f, 0.01f, 1.23f}, Round{-1.235f, 0.01f, -1.24f}, Round{4.9f, 10.0f, 0.0f},
                           Round{5.0f, 10.0f, 10.0f}, Round{-15.0f, 10.0f, -20.0f}, Round{0.0f, 1.0f, 0.0f}})
        EXPECT_NEAR(CMapEditor::RoundToGrid(r.value, r.grid), r.out, 1e-5f) << r.value << " " << r.grid;

    // The point (1, 1) stands twice, so a tie between equal points must still give one answer.
    const Pt points[] = {{0, 0}, {3, 0}, {1, 1}, {1, 1}, {200000, 0}};
    Pt out{};
    // (1.2, 1.1) lies about 0.22 from (1, 1), inside the radius of 0.5. The next query at (2, 2)
    // is about 1.41 away from the same point, so it finds nothing.
    EXPECT_EQ(CMapEditor::FindNearestPoint(&out, {1.2f, 1.1f}, points, 5, 0.5f), 1);
    EXPECT_FLOAT_EQ(out.x, 1.0f);
    EXPECT_EQ(CMapEditor::FindNearestPoint(&out, {2.0f, 2.0f}, points, 5, 0.5f), 0);
    const Pt far[] = {{150000, 0}};
    // The radius of 200000 would admit this point at 150000, so the result of 0 comes from the
    // search's own upper bound on distance.
    EXPECT_EQ(CMapEditor::FindNearestPoint(&out, {0, 0}, far, 1, 200000.0f), 0);   // beyond 100000
    // A count of 2 leaves just (0, 0) and (3, 0) in the search. The second is exactly 1 away,
    // which pins the radius as inclusive.
    EXPECT_EQ(CMapEditor::FindNearestPoint(&out, {2.0f, 0.0f}, points, 2, 1.0f), 1);  // on the radius
    EXPECT_FLOAT_EQ(out.x, 3.0f);

    struct Project {
        Pt a, b, p, out;
    };
    // The foot of the perpendicular is not clamped to the segment: (15, 2) lands on (15, 0), past
    // the end at x = 10. The third row has a segment of no length, where a division by its squared
    // length must be avoided and its start is the answer.
    for (const Project& c : {Project{{0, 0}, {10, 0}, {3, 5}, {3, 0}}, Project{{0, 0}, {10, 0}, {15, 2}, {15, 0}},
                             Project{{2, 2}, {2, 2}, {9, 9}, {2, 2}}, Project{{0, 0}, {4, 4}, {4, 0}, {2, 2}}}) {
        const Pt r = CMapEditor::ProjectOnSegment(c.a, c.b, c.p);
        EXPECT_FLOAT_EQ(r.x, c.out.x);
        EXPECT_FLOAT_EQ(r.y, c.out.y);
    }
    struct Cross {
        Pt a, b, c, d;
        int32_t result;
    };
    // Result 1 is a proper crossing, here at (1, 1), 2 is an overlap on one line, and 0 is no
    // meeting. In the last row the lines meet at (1.5, 1.5), but that is beyond the first
    // segment's end at (1, 1), so it counts as none.
    for (const Cross& c : {Cross{{0, 0}, {2, 2}, {0, 2}, {2, 0}, 1}, Cross{{0, 0}, {2, 0}, {1, 0}, {3, 0}, 2},
                           Cross{{0, 0}, {2, 0}, {0, 1}, {2, 1}, 0}, Cross{{0, 0}, {1, 1}, {3, 0}, {2, 1}, 0}})
        EXPECT_EQ(SegmentsIntersect(c.a, c.b, c.c, c.d, nullptr), c.result);
}

// Supplies the wheel delta through the window host. The routed wheel message carries no delta of
// its own, so a test sets the field before sending the message.
struct WheelHost : bxtest::TestHost {
    int16_t wheel = 0;
    int16_t GetWheelDelta() override { return wheel; }
};

// Builds one editor filling a 1280x720 root window, with an empty map to work on. Mouse input
// enters at the root window and keys go straight to the key map manager, so the tests exercise the
// editor's reactions without operating system messages.
class MapEditorTest : public MapDrawFixture {
protected:
    void SetUp() override
    {
        StartDevice(1280, 720);
        ASSERT_EQ(CBXEffectManager::CreateInstance(), 1);
        // Effects become ready some time after the manager is created, so set-up waits here before
        // making anything that draws.
        ASSERT_TRUE(WaitFor([] { return CBXEffectManager::GetInstance()->IsReady(); }));
        // The host, the key map manager and the console stream are fixture members handed out by
        // address. They are in place before the editor is created, and TearDown withdraws them
        // before the members are destroyed.
        MWin::SetWindowHost(&host_);
        SetKeyMapManager(&keys_);
        SetConsoleEchoStream(&console_);
        SetConsoleDebugEcho(true);
        root_ = new MWin(nullptr);
        root_->SetSize(1280, 720);
        editor_ = static_cast<CMapEditor*>(CreateMapEditor(root_, nullptr, 40));
        ASSERT_EQ(FindMapEditor(), editor_);
        // With the editor at the root's origin and of the same size, its view coordinates equal
        // root coordinates, so Screen() needs no offset.
        editor_->SetPosition(0, 0);
        editor_->SetSize(1280, 720);
        editor_->UpdateDrawCoordinates();
        editor_->GetGraphic()->SetScreenSize(1280, 720);
        // Key() goes directly to keys_, so the editor's bindings have to be the active map before
        // any test presses a key.
        keys_.ActivateMap("MapEditorKeys", 0);

        map_ = new CStateMap;
        // This reference belongs to the fixture and keeps the map readable until TearDown releases
        // it, after the editor has gone.
        map_->AddRef();
        auto* info = new CMapInfo;
        info->AddRef();
        info->name = "Test Map";
        info->shortName = "TM";
        map_->SetMapInfo(info);
        editor_->SetStateMap(map_);
    }
    void TearDown() override
    {
        // A test that stops in the middle of a drag may leave a window holding the mouse capture,
        // so it is dropped before the windows are deleted.
        MWin::ReleaseCapture();
        // SetUp may have stopped at a failed assertion before the root was made. The windows are
        // deleted on the device's thread because the editor owns render objects.
        if (root_)
            OnDevice([&] {
                root_->DeleteAllChildren();
                delete root_;
                // Window deletion is deferred by a delay. Setting it to 0 lets the flush destroy
                // the pending windows at once, while the device still exists; the delay is then
                // put back to 5 for later tests.
                MWin::SetDeletionDelay(0);
                MWin::FlushPendingDeletions();
                MWin::SetDeletionDelay(5);
            });
        // Shows that the editor was really destroyed by the flush and is not still waiting for its
        // deletion.
        EXPECT_EQ(FindMapEditor(), nullptr);
        MWin::SetWindowHost(nullptr);
        SetKeyMapManager(nullptr);
        SetConsoleDebugEcho(false);
        SetConsoleEchoStream(nullptr);
        if (map_) map_->Release();
        MapDrawFixture::TearDown();
    }

    // Rounds the projection to a whole pixel. A click sent there comes back as a map point
    // slightly off the one asked for, which is why several tests compare positions with a
    // tolerance such as 0.25.
    POINT Screen(float x, float y, float z = 0.0f)
    {
        D3DXVECTOR2 s;
        editor_->GetEditorCamera()->ProjectToScreen(&s, D3DXVECTOR3(x, y, z));
        return POINT{static_cast<LONG>(std::lround(s.x)), static_cast<LONG>(std::lround(s.y))};
    }
    // Routing starts at the root window, so the message reaches the editor by the same choice of
    // window as real input.
    void Mouse(uint32_t code, POINT p) { MWin::RouteInputMessage(root_, MWinMsg::Word(code), 0, MWinMsg::PackPoint(p.x, p.y)); }
    void Move(float x, float y) { Mouse(MWinMsg::MouseMove, Screen(x, y)); }
    // Sends the move first, so the rubber point is already under the mouse when the button goes
    // down. The click message is sent explicitly after down and up, since nothing here derives it
    // from them.
    void Click(float x, float y)
    {
        const POINT p = Screen(x, y);
        Mouse(MWinMsg::MouseMove, p);
        Mouse(MWinMsg::LeftDown, p);
        Mouse(MWinMsg::LeftUp, p);
        Mouse(MWinMsg::LeftClick, p);
    }
    void RightClick(float x, float y)
    {
        // Aims at height -1.5, where the slab's anchors and sampled pixels lie, whereas Click()
        // aims at the ground at height 0.
        const POINT p = Screen(x, y, -1.5f);
        Mouse(MWinMsg::RightDown, p);
        Mouse(MWinMsg::RightUp, p);
        Mouse(MWinMsg::RightClick, p);
    }
    void Key(int32_t key, int32_t modifiers, bool pressed) { keys_.ProcessKey(key, modifiers, 1, pressed ? 1 : 0); }
    // A new state traced as the square (x, y)-(x + size, y + size), by clicks.
    void TraceSquare(float x, float y, float size)
    {
        // Adding a state also selects it, so the clicks trace into the new state. State mode has
        // to be set as well, because map mode ignores clicks.
        editor_->AddState();
        editor_->SetFlag(1);
        editor_->SetTool(CMapEditor::kToolTrace);
        Click(x, y);
        Click(x, y + size);
        Click(x + size, y + size);
        Click(x + size, y);
        Click(x + 0.3f, y + 0.2f);   // within half a grid (10 at this distance) of the first
    }
    std::vector<uint32_t> Frame(const std::vector<D3DXVECTOR3>& points)
    {
        // The points are projected with the same camera state that is then copied for rendering,
        // so each pixel read back belongs to its map point. A camera change between the two steps
        // would make the samples miss.
        std::vector<POINT> screen;
        for (const D3DXVECTOR3& p : points) screen.push_back(Screen(p.x, p.y, p.z));
        editor_->GetEditorCamera()->CopyToRenderCopy();
        std::vector<uint32_t> out;
        OnDevice([&] {
            IDirect3DDevice9* device = GetDrawManager()->GetNativeDevice();
            device->BeginScene();
            Clear(0x808080);
            editor_->GetScene()->Render();
            device->EndScene();
            // Results come back in the order of the points given, so callers index them by
            // position.
            for (const POINT& s : screen) out.push_back(PixelAt(s.x, s.y));
        });
        return out;
    }
    // Whether the colour shows within two pixels of the map point (lines are one pixel wide).
    bool ColourAround(float x, float y, uint32_t colour)
    {
        const POINT centre = Screen(x, y);
        editor_->GetEditorCamera()->CopyToRenderCopy();
        bool found = false;
        OnDevice([&] {
            IDirect3DDevice9* device = GetDrawManager()->GetNativeDevice();
            device->BeginScene();
            Clear(0x808080);
            editor_->GetScene()->Render();
            device->EndScene();
            // Searches a 5 by 5 block around the projected point and stops at the first match.
            // Rounding may put the centre pixel beside a line that is one pixel wide, so a single
            // read would be unreliable.
            for (int dy = -2; dy <= 2 && !found; ++dy)
                for (int dx = -2; dx <= 2 && !found; ++dx) found = Near(PixelAt(centre.x + dx, centre.y + dy), colour, 2);
        });
        return found;
    }
    // A new state holding the exact square piece, its mesh made.
    void AddSquareState(float x, float y, float size)
    {
        editor_->AddState();
        // The ring runs up, right and down, which is clockwise with y upwards, and repeats its
        // first point as the fifth. Adding it directly avoids the pixel rounding that clicks
        // bring.
        const Pt ring[5] = {{x, y}, {x, y + size}, {x + size, y + size}, {x + size, y}, {x, y}};
        // A failure here leaves just this helper, before the mesh is made; the calling test
        // carries on.
        ASSERT_EQ(map_->GetStateOutline(editor_->GetSelectedState())->AddPiece(ring, 5), 1);
        editor_->CreateMesh();
    }
    std::string Console()
    {
        // Reading also empties the stream, so each call returns the text written since the
        // previous call.
        std::string text = console_.str();
        console_.str("");
        return text;
    }

    WheelHost host_;
    CKeyMapManager keys_;
    std::ostringstream console_;
    // Owns the editor as a child window, so editor_ must not be deleted separately and is invalid
    // once the root's children are gone.
    MWin* root_ = nullptr;
    CMapEditor* editor_ = nullptr;
    CStateMap* map_ = nullptr;
};

TEST_P(MapEditorTest, StartsInMapModeOverTheGridWithItsFileLists)
{
    EXPECT_STREQ(editor_->GetName(), "MapEditor");
    EXPECT_EQ(editor_->GetFlag(), 0);
    EXPECT_EQ(editor_->GetTool(), 0);
    // A distance of 155 falls in the band from 125 to 500, which gives the grid of 10 checked
    // below.
    EXPECT_FLOAT_EQ(editor_->GetEditorCamera()->GetDistance(), 155.0f);
    EXPECT_TRUE(editor_->GetEditorCamera()->IsOrthographic());
    EXPECT_FLOAT_EQ(editor_->GetGraphic()->GetGridSize(), 10.0f);
    EXPECT_EQ(editor_->GetGraphic()->GetRubberBandColour(), 0xFFF0F080u);
    EXPECT_EQ(editor_->GetGraphic()->GetAnchorFlag(), 0);
    // These compare whole lists, so one more picture found for either list would fail the test.
    EXPECT_EQ(editor_->GetTraceMapFiles(), std::vector<std::string>{"USATrace.png"});
    EXPECT_EQ(editor_->GetTerrainFiles(), std::vector<std::string>{"EditorChecker.png"});
    // The map's y runs up the screen.
    EXPECT_LT(Screen(0, 10).y, Screen(0, 0).y);
    EXPECT_GT(Screen(10, 0).x, Screen(0, 0).x);
    // A pick with snapping off lands on the nearest 0.01.
    const Pt p = editor_->SnapTracePoint({1.2345f, -5.6789f});
    EXPECT_NEAR(p.x, 1.23f, 1e-5f);
    EXPECT_NEAR(p.y, -5.68f, 1e-5f);
    editor_->SetSnapFlags(CMapEditor::kSnapGrid);
    // On the grid of 10, 14.9 is nearer to 10 than to 20, and -15.1 is nearer to -20 than to -10.
    const Pt g = editor_->SnapTracePoint({14.9f, -15.1f});
    EXPECT_FLOAT_EQ(g.x, 10.0f);
    EXPECT_FLOAT_EQ(g.y, -20.0f);
}

TEST_P(MapEditorTest, WheelChangesTheDistanceAndTheGrid)
{
    // h = (1 - zoom fraction) x 5 + 0.15; the step is 2^h x 1.5, outwards for a negative delta.
    CBXCamera* camera = editor_->GetEditorCamera();
    const float before = camera->GetDistance();
    // Taken before the wheel message, because the step depends on where the camera stands. A zoom
    // fraction of 1 gives a step of about 1.66, and a fraction of 0 one of about 53.3.
    const float h = (1.0f - camera->GetZoomFraction()) * 5.0f + 0.15f;
    host_.wheel = -120;
    Mouse(MWinMsg::Wheel, Screen(0, 0));
    EXPECT_NEAR(camera->GetDistance(), before + std::pow(2.0f, h) * 1.5f, 1e-3f);
    host_.wheel = 120;
    // Steps shrink as the camera comes closer, so the number needed is not fixed. The limit of 400
    // turns a zoom that stops moving into a failed check instead of an endless loop.
    for (int i = 0; i < 400 && camera->GetDistance() > 12.5f; ++i) Mouse(MWinMsg::Wheel, Screen(0, 0));
    EXPECT_LE(camera->GetDistance(), 12.5f);
    EXPECT_FLOAT_EQ(editor_->GetGraphic()->GetGridSize(), 0.1f);
    EXPECT_FLOAT_EQ(editor_->GetGraphic()->GetZoomFactor(), CMapEditor::ZoomFactorAt(camera->GetDistance()));
}

TEST_P(MapEditorTest, TracingClosesAPieceAndUndoTakesItBackPointByPoint)
{
    editor_->AddState();
    ASSERT_EQ(map_->GetStateCount(), 1);
    EXPECT_STREQ(map_->GetState(0)->GetName(), "State01");
    EXPECT_STREQ(map_->GetState(0)->GetShortName(), "XX01");
    EXPECT_EQ(map_->GetState(0)->GetFileName(), " ");
    EXPECT_EQ(editor_->GetSelectedState(), 0);
    EXPECT_EQ(editor_->GetSelectedPiece(), -1);
    // The second state becomes the selected one, so everything traced below goes into the outline
    // with index 1.
    editor_->AddState();
    EXPECT_STREQ(map_->GetState(1)->GetName(), "State02");
    EXPECT_STREQ(map_->GetState(1)->GetShortName(), "XX02");
    EXPECT_EQ(map_->GetState(1)->GetUID(), map_->GetState(0)->GetUID() + 1);

    // Map mode ignores clicks; state mode with the trace tool traces.
    Click(0, 0);
    EXPECT_EQ(editor_->IsTracing(), 0);
    editor_->SetFlag(1);
    editor_->SetTool(CMapEditor::kToolTrace);
    Click(0.004f, 0.0f);
    EXPECT_EQ(editor_->IsTracing(), 1);
    // The first click stores two points: the fixed start and a rubber point that follows the
    // mouse. The count is therefore one more than the corners placed, so three corners give 4.
    ASSERT_EQ(editor_->GetTracePoints().size(), 2u);
    Click(0, 30);
    Click(30, 30);
    EXPECT_EQ(editor_->GetTracePoints().size(), 4u);

    // The rubber band across the first segment is invalid (red), back to the first point closing
    // (blue), elsewhere yellow; read from its pixels half way along it.
    struct Case {
        Pt to;
        int32_t mayAdd, closing;
        uint32_t colour;
    };
    // The last fixed corner is (30, 30). The segment from it to (-20, 15) passes x = 0 at y = 21
    // and so cuts the first edge, which runs from (0, 0) to (0, 30). The target (0.2, 0.1) is near
    // enough to the start to close, and (30, 5) touches nothing.
    for (const Case& c : {Case{{-20, 15}, 0, 0, 0xF02020}, Case{{0.2f, 0.1f}, 1, 1, 0x6060FF}, Case{{30, 5}, 1, 0, 0xF0F080}}) {
        Move(c.to.x, c.to.y);
        EXPECT_EQ(editor_->MayAdd(), c.mayAdd) << c.to.x;
        EXPECT_EQ(editor_->IsClosing(), c.closing) << c.to.x;
        // Uses the editor's own rubber point, since rounding or closing may have shifted it from
        // the requested target. The middle of the band keeps the sample away from its ends.
        const Pt end = editor_->GetTracePoints().back();
        const float mx = (30 + end.x) / 2, my = (30 + end.y) / 2;
        EXPECT_TRUE(ColourAround(mx, my, c.colour)) << " towards " << c.to.x;
    }
    // An invalid segment blocks the click.
    Move(-20, 15);
    Click(-20, 15);
    EXPECT_EQ(editor_->GetTracePoints().size(), 4u);

    Click(30, 0);
    Click(0.3f, 0.2f);
    CStateOutline* outline = map_->GetStateOutline(1);
    ASSERT_EQ(outline->GetPieceCount(), 1u);
    // Four corners plus the first one repeated to close the ring.
    EXPECT_EQ(outline->GetPiecePointCount(0), 5u);
    Pt ring[5];
    outline->GetPiecePoints(0, ring, 5);
    EXPECT_TRUE(IsClockwise(ring, 5));
    EXPECT_FLOAT_EQ(ring[0].x, ring[4].x);
    EXPECT_EQ(editor_->IsTracing(), 0);
    EXPECT_TRUE(editor_->GetTracePoints().empty());
    EXPECT_EQ(editor_->GetSelectedPiece(), 0);
    EXPECT_FLOAT_EQ(outline->GetTerrainWidth(0), 10.0f);
    EXPECT_FLOAT_EQ(outline->GetTerrainHeight(0), 10.0f);
    EXPECT_GE(editor_->GetOutlineGraphicId(1), 0x2000000);

    // Undo reopens the piece, then steps back point by point to nothing.
    editor_->Undo();
    EXPECT_EQ(outline->GetPieceCount(), 0u);
    EXPECT_EQ(editor_->IsTracing(), 1);
    // Reopening gives back the four corners and a rubber point, without the closing repeat of the
    // first corner.
    EXPECT_EQ(editor_->GetTracePoints().size(), 5u);
    EXPECT_EQ(editor_->GetOutlineGraphicId(1), -1);
    for (size_t expected : {4u, 3u, 2u}) {
        editor_->Undo();
        EXPECT_EQ(editor_->GetTracePoints().size(), expected);
    }
    // Two points remain, the start and the rubber point. Removing the start leaves nothing to
    // trace, so this step ends the trace instead of leaving one point.
    editor_->Undo();
    EXPECT_EQ(editor_->IsTracing(), 0);
    EXPECT_TRUE(editor_->GetTracePoints().empty());
    editor_->Undo();   // a state without pieces: nothing
    EXPECT_EQ(outline->GetPieceCount(), 0u);
    EXPECT_EQ(editor_->IsTracing(), 0);
}

TEST_P(MapEditorTest, AFullOutlineRefusesTheClosedPieceAndKeepsTheTrace)
{
    // Ten pieces (the most an outline holds), or 196 of its 200 points used.
    struct Case {
        const char* name;
        uint32_t pieces, pointsEach;
    };
    // The new square needs five points with its closing one. In the first row 50 points are used,
    // so the piece count alone stops it; in the second 196 + 5 = 201 exceeds 200 with just one
    // piece present.
    for (const Case& c : {Case{"ten pieces", 10, 5}, Case{"196 points", 1, 196}}) {
        SCOPED_TRACE(c.name);
        editor_->AddState();
        const int32_t state = editor_->GetSelectedState();
        CStateOutline* outline = map_->GetStateOutline(state);
        for (uint32_t piece = 0; piece < c.pieces; ++piece) {
            std::vector<Pt> ring(c.pointsEach);
            const float y = 60.0f + 3.0f * static_cast<float>(piece);
            // Lays the points in a zigzag one unit high, with rows 3 apart from y = 60 upwards.
            // They stay clear of the square traced between 0 and 30, so the refusal cannot come
            // from crossing an existing edge.
            for (uint32_t i = 0; i + 1 < c.pointsEach; ++i)
                ring[i] = Pt{-90.0f + 0.05f * static_cast<float>(i), i % 2 ? y + 1.0f : y};
            ring.back() = ring.front();
            ASSERT_EQ(outline->AddPiece(ring.data(), c.pointsEach), 1);
        }
        editor_->SetFlag(1);
        editor_->SetTool(CMapEditor::kToolTrace);
        Click(0, 0);
        Click(0, 30);
        Click(30, 30);
        Click(30, 0);
        Click(0.3f, 0.2f);
        // The four corners, the first again and the rubber point.
        EXPECT_EQ(outline->GetPieceCount(), c.pieces);
        EXPECT_EQ(editor_->IsTracing(), 1);
        EXPECT_EQ(editor_->GetTracePoints().size(), 6u);
        // The editor stays usable: undo steps back through the kept trace.
        editor_->Undo();
        EXPECT_EQ(editor_->GetTracePoints().size(), 5u);
        // Five points remain after the first undo: three steps bring them to 4, 3 and 2, and the
        // fourth ends the trace. The stored pieces must be untouched, because undo takes from an
        // open trace first.
        for (int i = 0; i < 4; ++i) editor_->Undo();
        EXPECT_EQ(editor_->IsTracing(), 0);
        EXPECT_EQ(outline->GetPieceCount(), c.pieces);
    }
}

TEST_P(MapEditorTest, SnapsToOutlinePointsAndEdges)
{
    AddSquareState(0, 0, 40);
    editor_->AddState();
    editor_->SetFlag(1);
    editor_->SetTool(CMapEditor::kToolTrace);
    editor_->SetSnapFlags(CMapEditor::kSnapPoints);
    // The click is about 2 units from the corner, since 1.5 and 1.3 are the offsets in x and y.
    Click(41.5f, 38.7f);   // within 5 of the corner (40, 40)
    ASSERT_EQ(editor_->GetTracePoints().size(), 2u);
    EXPECT_FLOAT_EQ(editor_->GetTracePoints()[0].x, 40.0f);
    EXPECT_FLOAT_EQ(editor_->GetTracePoints()[0].y, 40.0f);
    // Along the square's right edge from its corner: the point falls onto the edge's line.
    editor_->SetSnapFlags(CMapEditor::kSnapEdges);
    // The rubber band starts at the corner (40, 40) and runs down beside the edge x = 40, two
    // units away from it. Only x is pulled in, so y keeps the mouse position within pixel
    // rounding.
    Move(42.0f, 20.0f);
    EXPECT_FLOAT_EQ(editor_->GetTracePoints().back().x, 40.0f);
    EXPECT_NEAR(editor_->GetTracePoints().back().y, 20.0f, 0.25f);
    // Crossing the top edge from outside: the crossing point.
    editor_->Undo();
    // The undo before this one already ended the two-point trace. This one finds a state without
    // pieces and changes nothing.
    editor_->Undo();
    Click(20.0f, 60.0f);
    Move(21.0f, 42.0f);
    EXPECT_NEAR(editor_->GetTracePoints().back().y, 40.0f, 1e-3f);
    // Where the line from the first point through the point under the mouse meets y = 40.
    const Pt l = editor_->GetTracePoints().front();
    // Takes the map point back from the rounded pixel, so the expected crossing is worked out from
    // what the editor actually received.
    const POINT mouse = Screen(21.0f, 42.0f);
    const Pt m = editor_->GroundPoint(mouse.x, mouse.y);
    // With the start at (20, 60) and the mouse at (21, 42), the line reaches y = 40 at x = 20 + 1
    // x 20 / 18, about 21.11. Dropping straight onto the edge would give 21, which the tolerance
    // of 0.02 tells apart.
    EXPECT_NEAR(editor_->GetTracePoints().back().x, l.x + (m.x - l.x) * (l.y - 40.0f) / (l.y - m.y), 0.02f);   // the mouse point is first rounded to 0.01
    // Nothing near: the grid.
    editor_->SetSnapFlags(CMapEditor::kSnapEdges | CMapEditor::kSnapPoints | CMapEditor::kSnapGrid);
    Move(-31.0f, 62.0f);
    EXPECT_FLOAT_EQ(editor_->GetTracePoints().back().x, -30.0f);
    EXPECT_FLOAT_EQ(editor_->GetTracePoints().back().y, 60.0f);
}

TEST_P(MapEditorTest, MeshDrawsTheSlabWithItsTerrainAndSelectionFollowsTheRules)
{
    ASSERT_EQ(editor_->GetGraphic()->SetTerrainTexture(MapEditorDataPath("Terrain/EditorChecker.png").c_str()), 1);
    TraceSquare(-40, -20, 30);
    EXPECT_EQ(editor_->HasMeshGraphic(0), 0);
    // A state without its mesh keeps the selection: right clicks elsewhere change nothing.
    editor_->AddState();
    EXPECT_EQ(editor_->GetSelectedState(), 1);
    // The point is the middle of the first state's square, so a hit there would change the
    // selection if the selected state already had its mesh.
    RightClick(-25, -5);
    EXPECT_EQ(editor_->GetSelectedState(), 1);
    editor_->SelectState(0, 0);
    editor_->CreateMesh();
    EXPECT_NE(Console().find("MapEditor - Create Mesh"), std::string::npos);
    ASSERT_EQ(editor_->HasMeshGraphic(0), 1);
    // The graphic is returned with a reference for the caller, which is given back by the
    // Release() below once it is ready.
    IStateMeshGraphic* mesh = map_->GetStateMesh(0)->GetMeshGraphic(true);
    ASSERT_TRUE(mesh);
    ASSERT_TRUE(WaitFor([&] { return mesh->IsReady() != 0; }));
    mesh->Release();

    // The terrain is placed 10 x 10 at the first point: its red corner quarter lies there.
    OutlinePoint place;
    map_->GetStateOutline(0)->GetTerrainPosition(0, &place);
    std::vector<D3DXVECTOR3> at;
    // The 25 samples span -37.3 to -16.9 in x and -17.3 to 3.1 in y, all inside the traced square.
    // The step of 5.1 is just over half the placement's 10 units, so they do not all meet the same
    // part of the picture.
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 5; ++j) at.push_back({-37.3f + 5.1f * static_cast<float>(i), -17.3f + 5.1f * static_cast<float>(j), -1.5f});
    at.push_back({60.5f, 60.5f, 0.0f});
    // The slab may take several frames to appear, so frames are drawn until the first sample stops
    // showing the background.
    ASSERT_TRUE(WaitFor([&] { return Frame(at)[0] != 0x808080; }));
    const std::vector<uint32_t> before = Frame(at);
    // Inside: the checker's greens and its red corner; outside: the ground.
    std::set<uint32_t> seen;
    // The loop leaves out the last sample, which is the ground point outside the state.
    for (size_t i = 0; i + 1 < before.size(); ++i) {
        EXPECT_NE(before[i], 0x808080u) << i;
        seen.insert(before[i]);
    }
    // At least two colours are needed to show that the picture is drawn and the slab is not filled
    // with a single one.
    EXPECT_GE(seen.size(), 2u);
    EXPECT_TRUE(Near(before.back(), 0x808080, 2)) << Hex(before.back());
    // Moving the placement moves the picture on the slab.
    map_->GetStateOutline(0)->SetTerrainPosition(0, {place.x + 3.1f, place.y + 1.7f});
    // The mesh is made again after the placement changes, and the wait below checks the rebuilt
    // one.
    editor_->CreateMesh();
    ASSERT_TRUE(WaitFor([&] {
        const std::vector<uint32_t> now = Frame(at);
        // A changed frame alone is not enough, because a slab that is absent for a moment also
        // differs. The first sample must show the slab again.
        return now[0] != 0x808080 && now != before;
    }));

    // With the mesh made, a right click picks the state under it, or none.
    RightClick(-25, -5);
    EXPECT_EQ(editor_->GetSelectedState(), 0);
    EXPECT_NE(Console().find("State 00 - HIT! Piece 0"), std::string::npos);
    RightClick(80, 60);
    EXPECT_EQ(editor_->GetSelectedState(), -1);
    EXPECT_EQ(editor_->GetGraphic()->GetSelectedState(), -1);

    // The perspective view hides the overlays and switches to its own grid.
    editor_->SetViewMode(1);
    EXPECT_EQ(editor_->GetGraphic()->GetOverlayFlag(), 0);
    // Perspective uses a fixed grid of 1 and factor of 0.75. By distance alone, the unchanged 155
    // would give a grid of 10.
    EXPECT_FLOAT_EQ(editor_->GetGraphic()->GetGridSize(), 1.0f);
    EXPECT_FLOAT_EQ(editor_->GetGraphic()->GetZoomFactor(), 0.75f);
    editor_->SetViewMode(0);
    EXPECT_EQ(editor_->GetGraphic()->GetOverlayFlag(), 1);
}

TEST_P(MapEditorTest, ManipulatorMovesRotatesAndScalesTheSelectedPiecesTerrain)
{
    TraceSquare(0, 0, 20);
    editor_->CreateMesh();
    editor_->SetTool(CMapEditor::kToolTerrain);
    EXPECT_EQ(editor_->GetGraphic()->GetTerrainPreview(), 1);
    CStateOutline* outline = map_->GetStateOutline(0);
    const float d = editor_->GetEditorCamera()->GetDistance();
    // Each drag starts at (50, 50), outside the square that ends at 20. The manipulator works from
    // the mouse's travel in pixels on the selected piece and does not need to be grabbed over it.
    auto drag = [&](int dx, int dy) {
        const POINT from = Screen(50, 50);
        Mouse(MWinMsg::LeftDown, from);
        Mouse(MWinMsg::MouseMove, POINT{from.x + dx, from.y + dy});
        Mouse(MWinMsg::LeftUp, POINT{from.x + dx, from.y + dy});
    };
    OutlinePoint start;
    outline->GetTerrainPosition(0, &start);
    // At a distance of 155 this moves the terrain by 155 x 10 x 0.0013 = 2.015 in x and 4.03 in y.
    // Screen y grows downwards, so dragging up by 20 pixels raises the map's y.
    drag(10, -20);
    OutlinePoint moved;
    outline->GetTerrainPosition(0, &moved);
    EXPECT_NEAR(moved.x, start.x + d * 10 * 0.0013f, 1e-3f);
    EXPECT_NEAR(moved.y, start.y + d * 20 * 0.0013f, 1e-3f);

    Key('S', 0, true);
    EXPECT_EQ(editor_->GetManipulator(), CMapEditor::kScale);
    // The 10 x 10 placement grows by 155 x 4 x 0.0025 = 1.55 in width and 3.1 in height. Unlike a
    // move, dragging down counts as positive here.
    drag(4, 8);
    EXPECT_NEAR(outline->GetTerrainWidth(0), 10.0f + d * 4 * 0.0025f, 1e-3f);
    EXPECT_NEAR(outline->GetTerrainHeight(0), 10.0f + d * 8 * 0.0025f, 1e-3f);
    Key('S', 0, false);
    EXPECT_EQ(editor_->GetManipulator(), CMapEditor::kMove);

    Key('R', 0, true);
    EXPECT_EQ(editor_->GetManipulator(), CMapEditor::kRotate);
    drag(200, 0);   // 155 x 200 x 0.00015 = 4.65
    EXPECT_NEAR(outline->GetTerrainRotation(0), d * 200 * 0.00015f, 1e-3f);
    drag(100, 0);   // past 2 pi: wraps
    // Rotation adds up over both drags: 155 x 300 x 0.00015 = 6.975, less one full turn, leaves
    // about 0.692.
    EXPECT_NEAR(outline->GetTerrainRotation(0), d * 300 * 0.00015f - 6.2831855f, 1e-3f);
    Key('R', 0, false);
    EXPECT_EQ(editor_->GetManipulator(), CMapEditor::kMove);
    Key('S', 0, true);
    // S is still held here, so G has to bring back the move manipulator by itself, without waiting
    // for the release of S.
    Key('G', 0, true);
    EXPECT_EQ(editor_->GetManipulator(), CMapEditor::kMove);
    const std::string lines = Console();
    for (const char* line : {"Map Editor [MANIPULATOR SCALE] - ON", "Map Editor [MANIPULATOR SCALE] - OFF",
                             "Map Editor [MANIPULATOR ROTATE] - ON", "Map Editor [MANIPULATOR ROTATE] - OFF",
                             "Map Editor [MANIPULATOR MOVE] - ON"})
        EXPECT_NE(lines.find(line), std::string::npos) << line;
}

TEST_P(MapEditorTest, AnchorsUpToThirtyTwoAreShownWithTheirPicture)
{
    TraceSquare(-60, -30, 50);
    editor_->CreateMesh();
    editor_->SetFlag(1);
    editor_->SetTool(CMapEditor::kToolAnchors);
    editor_->SetAnchorFlag(1);
    // Places the anchors in rows of eight, 5 units apart, from (-55, -25) up to (-50, -5) for the
    // last one. All of them lie inside the square from (-60, -30) to (-10, 20).
    for (int i = 0; i < 34; ++i) Click(-55.0f + static_cast<float>(i % 8) * 5.0f, -25.0f + static_cast<float>(i / 8) * 5.0f);
    // The state keeps all 34 anchors, while the graphic stops at 32. The limit concerns what is
    // shown and does not discard map data.
    EXPECT_EQ(map_->GetAnchorPointCount(0), 34);
    EXPECT_EQ(editor_->GetGraphic()->GetAnchorCount(), 32);
    EXPECT_FLOAT_EQ(map_->GetState(0)->GetAnchorPoints()[0].z, -1.5f);
    const uint32_t marker = Frame({{-55, -25, -1.5f}})[0];
    EXPECT_TRUE(Near(marker, 0xFFFFFF, 2)) << Hex(marker);   // the marker's white centre
    // Selecting the state again shows its anchors in their order; clearing empties both.
    editor_->SelectState(0, 0);
    EXPECT_EQ(editor_->GetGraphic()->GetAnchorCount(), 32);
    EXPECT_NEAR(map_->GetState(0)->GetAnchorPoints()[0].x, -55.0f, 0.25f);
    editor_->ClearAnchorPoints();
    EXPECT_EQ(map_->GetAnchorPointCount(0), 0);
    EXPECT_EQ(editor_->GetGraphic()->GetAnchorCount(), 0);
}

TEST_P(MapEditorTest, RandomStateInfoSumsEachCategoryToAHundred)
{
    editor_->AddState();
    CStateInfo* info = map_->GetState(0)->GetStateInfo();
    // The first round keeps the population, so it must start from a value that already satisfies
    // the range checks of 10 to 50000 below.
    info->votingPop = 1234;
    for (int round = 0; round < 200; ++round) {
        const uint32_t before = info->votingPop;
        // Even rounds pass true, which keeps the voting population and randomizes the rest; odd
        // rounds may replace it. The remaining checks hold for both.
        editor_->RandomizeStateInfo(round % 2 == 0);
        if (round % 2 == 0) {
            EXPECT_EQ(info->votingPop, before);
        }
        EXPECT_GE(info->votingPop, 10u);
        EXPECT_LT(info->votingPop, 50000u);
        EXPECT_EQ(info->elecVotes, map_->GetState(0)->ComputeElecVotes());
        EXPECT_GE(info->wealth, info->votingPop * 35);
        for (int32_t c = 0; c < kCatCount; ++c) {
            int32_t sum = 0;
            for (int32_t i = 0; i < CStateInfo::CategoryCount(c); ++i) {
                EXPECT_GE(info->GetShare(c, i), 0);
                sum += info->GetShare(c, i);
            }
            // The shares are whole percentages, so rounding while they are distributed must not
            // lose or add a point.
            EXPECT_EQ(sum, 100) << "category " << c;
        }
        EXPECT_GE(info->GetGender(0), 15);
    }
}

TEST_P(MapEditorTest, KeysSwitchModesToolsViewsAndWriteTheirConsoleLines)
{
    struct Case {
        int32_t key, modifiers;
        bool pressed;
        const char* line;
    };
    const int32_t ctrl = 0x4000;
    // The same letters mean different things with and without the modifier: P with it selects a
    // tool, and P alone switches to perspective.
    Key('K', ctrl, true);
    EXPECT_EQ(editor_->GetFlag(), 1);
    Key('T', ctrl, true);
    EXPECT_EQ(editor_->GetTool(), CMapEditor::kToolTerrain);
    EXPECT_EQ(editor_->GetGraphic()->GetTerrainPreview(), 1);
    Key('O', ctrl, true);
    EXPECT_EQ(editor_->GetTool(), CMapEditor::kToolTrace);
    EXPECT_EQ(editor_->GetGraphic()->GetTerrainPreview(), 0);
    Key('P', ctrl, true);
    EXPECT_EQ(editor_->GetTool(), CMapEditor::kToolNoClick);
    Key('M', ctrl, true);
    EXPECT_EQ(editor_->GetFlag(), 0);
    Key('T', ctrl, true);   // map mode: no tool change
    EXPECT_EQ(editor_->GetTool(), CMapEditor::kToolNoClick);
    Key('8', ctrl, true);
    EXPECT_EQ(editor_->GetGraphic()->GetTraceImageFlag(), 1);
    // The editor is in map mode at this point, so the trace image and the terrain preview can be
    // switched there even though the tools cannot.
    Key('9', ctrl, true);
    EXPECT_EQ(editor_->GetGraphic()->GetTerrainPreview(), 1);
    // Discards the lines written so far, so each key below is checked against its own output.
    Console();
    // The order matters: P, O, then V leaves the perspective view that is checked after the loop.
    // Key 32 is pressed and released in turn, so camera movement is off again before the undo and
    // delete keys.
    for (const Case& c : {Case{'P', 0, true, "Map Editor [PERSPECTIVE VIEW]"}, Case{'O', 0, true, "Map Editor [ORTHOGRAPHIC VIEW]"},
                          Case{'V', 0, true, "Map Editor [TOGGLE VIEW]"}, Case{32, 0, true, "Map Editor [MOVE CAMERA] - ON"},
                          Case{32, 0, false, "Map Editor [MOVE CAMERA] - OFF"}, Case{256, 0, true, "Map Editor [UNDO]"},
                          Case{'Z', ctrl, true, "Map Editor [UNDO]"}, Case{270, 0, true, "Map Editor [DELETE]"}}) {
        Key(c.key, c.modifiers, c.pressed);
        EXPECT_NE(Console().find(c.line), std::string::npos) << c.line;
    }
    EXPECT_EQ(editor_->GetViewMode(), 1);   // V after O: the other view
    EXPECT_FALSE(editor_->GetEditorCamera()->IsOrthographic());
    Key(32, 0, true);
    EXPECT_EQ(editor_->IsCameraMove(), 1);
    Key(32, 0, false);
    EXPECT_EQ(editor_->IsCameraMove(), 0);
}

TEST_P(MapEditorTest, CameraMoveDragPansTheMapUnderTheMouse)
{
    Key(32, 0, true);
    // Both pixels are worked out before the drag, because Screen() depends on the camera that the
    // drag moves.
    const POINT from = Screen(10, 10), to = Screen(30, 0);
    Mouse(MWinMsg::LeftDown, from);
    Mouse(MWinMsg::MouseMove, to);
    Mouse(MWinMsg::LeftUp, to);
    Key(32, 0, false);
    // The map point that was under the mouse is under it again.
    const POINT now = Screen(10, 10);
    // One pixel of slack allows for the rounding of the start, the end and the new projection.
    EXPECT_NEAR(now.x, to.x, 1);
    EXPECT_NEAR(now.y, to.y, 1);
}

// Runs each MapEditorTest case twice, without and with the render thread. The routine tests at the
// top use no device and run once.
INSTANTIATE_TEST_SUITE_P(RenderThread, MapEditorTest, ::testing::Values(0, 1),
                         [](const auto& info) { return info.param ? "Threaded" : "Unthreaded"; });

} // namespace
} // namespace maptest
