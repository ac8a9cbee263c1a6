// A state's slab as vertex tables: the strips of tops, border and walls, their joins and
// parity, sharp corners, extension pieces, bounds, and outlines that are not simple, checked
// against the batch sizes the map reserves; then every state of the shipped map.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/foundation/DebugLog.h"
#include "game/content/CState.h"
#include "game/content/CStateMap.h"
#include "game/content/CStateMesh.h"
#include "game/content/CStateOutline.h"
#include "game/content/MapFileXML.h"
#include "game/map/CStateMeshCreateFromOutlineTask.h"
#include "game/map/StripSink.h"
#include "tests/game/content/ContentStandIns.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestPaths.h"

namespace {

using Task = CStateMeshCreateFromOutlineTask;

// A clockwise (y up) closed ring from corner points.
std::vector<OutlinePoint> Closed(std::vector<OutlinePoint> points)
{
    points.push_back(points.front());
    return points;
}

const std::vector<OutlinePoint> kSquare = Closed({{0, 0}, {0, 10}, {10, 10}, {10, 0}});

struct Built {
    CpuStripSink unlit{100000};
    CpuStripSink lit{100000};
    StateMeshRanges main, extension;
    CBoundBox mainBox, extensionBox;
    bool hasExtension = false;
    bool ok = false;
};

void Build(const CStateOutline& outline, Built& b)
{
    b.ok = Task::BuildMesh(outline, b.unlit, b.lit, &b.main, &b.extension, &b.mainBox, &b.extensionBox,
                           &b.hasExtension);
}

bool SameVertex(const BX::Vertex0& a, const BX::Vertex0& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
bool SameVertex(const BX::Vertex0& a, float x, float y, float z) { return a.x == x && a.y == y && a.z == z; }

bool AllFinite(const std::vector<BX::Vertex0>& vertices)
{
    for (const BX::Vertex0& v : vertices)
        for (float f : {v.x, v.y, v.z, v.nx, v.ny, v.nz, v.u, v.v})
            if (!std::isfinite(f)) return false;
    return true;
}

TEST(StateMeshBuild, SquarePieceGivesItsVertexTable)
{
    CStateOutline outline;
    ASSERT_EQ(outline.AddPiece(kSquare.data(), 5), 1);
    Built b;
    Build(outline, b);
    ASSERT_TRUE(b.ok);
    EXPECT_EQ(b.main.terrainTopCount, 4u);
    EXPECT_EQ(b.main.fitTopCount, 4u);
    EXPECT_EQ(b.main.borderCount, 10u);
    EXPECT_EQ(b.main.unlitWallCount, 10u);
    EXPECT_EQ(b.main.litWallCount, 16u);
    EXPECT_EQ(b.main.terrainTopStart, 0u);
    EXPECT_EQ(b.main.fitTopStart, 4u);
    EXPECT_EQ(b.main.borderStart, 8u);
    EXPECT_EQ(b.main.unlitWallStart, 18u);
    EXPECT_EQ(b.main.unlitTotal, 28u);
    EXPECT_EQ(b.main.litTotal, 16u);
    EXPECT_FALSE(b.hasExtension);

    const auto& u = b.unlit.GetVertices();
    // The top: a1, a2, a0 of the first ear, then the last corner; all at the top's height.
    EXPECT_TRUE(SameVertex(u[0], 0, 10, -1.5f));
    EXPECT_TRUE(SameVertex(u[1], 10, 10, -1.5f));
    EXPECT_TRUE(SameVertex(u[2], 0, 0, -1.5f));
    EXPECT_TRUE(SameVertex(u[3], 10, 0, -1.5f));
    // Terrain texture: position (0, 0), size 1: u = 0.5 + x, v = 0.5 - y. Fit texture: the
    // piece's rectangle onto 0..1, top left (0, 10) at (0, 0).
    EXPECT_FLOAT_EQ(u[0].u, 0.5f);
    EXPECT_FLOAT_EQ(u[0].v, -9.5f);
    EXPECT_FLOAT_EQ(u[4].u, 0.0f);
    EXPECT_FLOAT_EQ(u[4].v, 0.0f);
    EXPECT_FLOAT_EQ(u[7].u, 1.0f);
    EXPECT_FLOAT_EQ(u[7].v, 1.0f);
    // The border: each corner's inner point 0.4 in along both edges, then the corner; closed.
    EXPECT_NEAR(u[8].x, 0.4f, 1e-5f);
    EXPECT_NEAR(u[8].y, 0.4f, 1e-5f);
    EXPECT_TRUE(SameVertex(u[9], 0, 0, -1.5f));
    EXPECT_TRUE(SameVertex(u[16], u[8]));
    EXPECT_TRUE(SameVertex(u[17], u[9]));
    // Walls: a column per stored point, top then foot.
    EXPECT_TRUE(SameVertex(u[18], 0, 0, -1.5f));
    EXPECT_TRUE(SameVertex(u[19], 0, 0, 0));
    EXPECT_FLOAT_EQ(u[19].v, 1.0f);
    // Lit walls: four vertices an edge, each edge's own normal (that of the state's inside).
    const auto& l = b.lit.GetVertices();
    ASSERT_EQ(l.size(), 16u);
    EXPECT_FLOAT_EQ(l[0].nx, 1.0f);   // the west edge (0,0)-(0,10)
    EXPECT_FLOAT_EQ(l[0].ny, 0.0f);
    EXPECT_FLOAT_EQ(l[4].nx, 0.0f);   // the north edge (0,10)-(10,10)
    EXPECT_FLOAT_EQ(l[4].ny, -1.0f);
    EXPECT_TRUE(SameVertex(l[2], 0, 10, -1.5f));
    EXPECT_TRUE(SameVertex(l[3], 0, 10, 0));
    // Bounds: the state's rectangle from the top down to the map.
    EXPECT_EQ(b.mainBox.GetMin(), D3DXVECTOR3(0, 0, -1.5f));
    EXPECT_EQ(b.mainBox.GetMax(), D3DXVECTOR3(10, 10, 0));
}

TEST(StateMeshBuild, SecondPieceJoinsThroughDegenerateTrianglesEachPassAnew)
{
    CStateOutline outline;
    ASSERT_EQ(outline.AddPiece(kSquare.data(), 5), 1);
    const auto second = Closed({{20, 0}, {20, 10}, {30, 10}, {30, 0}});
    ASSERT_EQ(outline.AddPiece(second.data(), 5), 1);
    Built b;
    Build(outline, b);
    ASSERT_TRUE(b.ok);
    const auto& u = b.unlit.GetVertices();
    // The first piece of each pass starts plainly at the range start; the second repeats the
    // last vertex, then its first vertex twice (a fourth repeat when the parity asks for it).
    for (auto [start, count, firstCount] : {std::tuple{b.main.terrainTopStart, b.main.terrainTopCount, 4u},
                                            std::tuple{b.main.borderStart, b.main.borderCount, 10u},
                                            std::tuple{b.main.unlitWallStart, b.main.unlitWallCount, 10u}}) {
        SCOPED_TRACE(start);
        ASSERT_GE(count, 2 * firstCount + 2);
        const size_t join = start + firstCount;
        EXPECT_TRUE(SameVertex(u[join], u[join - 1]));
        size_t next = join + 1;
        if (SameVertex(u[next], u[join])) ++next;   // the parity repeat
        EXPECT_TRUE(SameVertex(u[next], u[next + 1]));
        EXPECT_GE(u[next].x, 20.0f);
        // Both pieces' own vertices and the join's two or three repeats.
        EXPECT_TRUE(count == 2 * firstCount + 2 || count == 2 * firstCount + 3) << count;
    }
    EXPECT_EQ(b.main.terrainTopStart, 0u);
    EXPECT_EQ(b.main.fitTopStart, b.main.terrainTopCount);
    const auto& l = b.lit.GetVertices();
    EXPECT_TRUE(SameVertex(l[16], l[15]));
}

TEST(StateMeshBuild, ExtensionOnlyOutlineLeavesTheMainPartsEmpty)
{
    CStateOutline outline;
    ASSERT_EQ(outline.AddPiece(kSquare.data(), 5), 1);
    outline.SetExtension(0, 1);
    Built b;
    Build(outline, b);
    ASSERT_TRUE(b.ok);
    EXPECT_TRUE(b.hasExtension);
    EXPECT_EQ(b.main.terrainTopCount + b.main.fitTopCount + b.main.borderCount + b.main.unlitWallCount +
                  b.main.litWallCount + b.main.unlitTotal + b.main.litTotal,
              0u);
    EXPECT_EQ(b.extension.terrainTopCount, 4u);
    EXPECT_EQ(b.extension.litWallCount, 16u);
    EXPECT_EQ(b.mainBox.GetMin(), D3DXVECTOR3(100000, 100000, -1.5f));
    EXPECT_EQ(b.mainBox.GetMax(), D3DXVECTOR3(-100000, -100000, 0));
    EXPECT_EQ(b.extensionBox.GetMax(), D3DXVECTOR3(10, 10, 0));
}

TEST(StateMeshBuild, SharpCornersAreClippedAndMitersLimited)
{
    // A long thin wedge: its tip's miter is far above 0.8 and, nearly a spike, above 10.
    const auto wedge = Closed({{0, 0}, {100, 0.5f}, {100, -0.5f}});
    CpuStripSink batch(1000);
    ASSERT_TRUE(Task::AddBorder(batch, wedge.data(), 4, false));
    const auto& v = batch.GetVertices();
    ASSERT_GE(v.size(), 8u);
    for (const BX::Vertex0& p : v) {
        // No spike: every band point stays near the wedge (clipped within 0.8 of the corner
        // or at the limited miter of 10).
        EXPECT_GE(p.x, -0.81f);
        EXPECT_LE(p.x, 100.81f);
        EXPECT_LE(std::fabs(p.y), 10.5f);
    }
    // A square's corners are not sharp: the border keeps its ten vertices.
    CpuStripSink square(1000);
    ASSERT_TRUE(Task::AddBorder(square, kSquare.data(), 5, false));
    EXPECT_EQ(square.GetVertexCount(), 10);
    // An inward notch (a reflex corner whose miter exceeds 0.8) caps the corner with crossing
    // points instead of a spike out of the state.
    const auto notch = Closed({{0, 0}, {0, 10}, {5, 1}, {10, 10}, {10, 0}});
    CpuStripSink notched(1000);
    ASSERT_TRUE(Task::AddBorder(notched, notch.data(), 6, false));
    for (const BX::Vertex0& p : notched.GetVertices()) {
        EXPECT_GE(p.y, -0.5f);
        EXPECT_LE(p.y, 10.5f);
    }
}

// Outlines from mods and the editor: whatever they hold, the passes end, write no NaN and never
// more than the map reserves for the state.
TEST(StateMeshBuild, HostileOutlinesStayWithinTheirReservedCounts)
{
    std::vector<std::vector<OutlinePoint>> pieces = {
        Closed({{0, 0}, {0, 0}, {0, 0}, {0, 0}}),                      // one point repeated
        Closed({{0, 0}, {5, 0}, {10, 0}, {15, 0}}),                    // collinear, zero area
        {{0, 0}, {1, 1}, {0, 0}},                                      // fewer than four points
        Closed({{0, 0}, {10, 10}, {10, 0}, {0, 10}}),                  // a bow tie
        Closed({{0, 0}, {0, 10}, {10, 10}, {10, 10}, {10, 0}, {0, 0}}) // repeated corners
    };
    // A zigzag comb (many reflex corners and rejected ears).
    std::vector<OutlinePoint> comb;
    for (int i = 0; i < 40; ++i) comb.push_back({static_cast<float>(i), i % 2 ? 10.0f : 1.0f});
    comb.push_back({39, 0});
    comb.push_back({0, 0});
    pieces.push_back(Closed(comb));
    // A spiral that crosses itself.
    std::vector<OutlinePoint> spiral;
    for (int i = 0; i < 60; ++i)
        spiral.push_back({std::cos(i * 0.7f) * (1 + i * 0.3f), std::sin(i * 0.7f) * (1 + i * 0.3f)});
    pieces.push_back(Closed(spiral));

    for (size_t k = 0; k < pieces.size(); ++k) {
        SCOPED_TRACE(k);
        CStateOutline outline;
        ASSERT_EQ(outline.AddPiece(pieces[k].data(), static_cast<uint32_t>(pieces[k].size())), 1);
        CStateMesh mesh;
        mesh.ComputeCounts(&outline);
        Built b;
        Build(outline, b);
        EXPECT_TRUE(b.ok);
        EXPECT_LE(b.unlit.GetVertexCount(), static_cast<int32_t>(mesh.GetUnlitCount()));
        EXPECT_LE(b.lit.GetVertexCount(), static_cast<int32_t>(mesh.GetLitCount()));
        EXPECT_TRUE(AllFinite(b.unlit.GetVertices()));
        EXPECT_TRUE(AllFinite(b.lit.GetVertices()));
    }

    // Ten pieces of 200 points in all.
    CStateOutline full;
    for (int p = 0; p < 10; ++p) {
        std::vector<OutlinePoint> ring;
        for (int i = 0; i < 19; ++i) {
            const float r = i % 2 ? 3.0f : 1.0f;
            ring.push_back({p * 10 + r * std::cos(-i * 0.33f), r * std::sin(-i * 0.33f)});
        }
        ring = Closed(ring);
        ASSERT_EQ(full.AddPiece(ring.data(), 20), 1);
    }
    EXPECT_EQ(full.GetUsedPointCount(), 200u);
    CStateMesh mesh;
    mesh.ComputeCounts(&full);
    Built b;
    Build(full, b);
    EXPECT_TRUE(b.ok);
    EXPECT_LE(b.unlit.GetVertexCount(), static_cast<int32_t>(mesh.GetUnlitCount()));
    EXPECT_LE(b.lit.GetVertexCount(), static_cast<int32_t>(mesh.GetLitCount()));
}

TEST(StateMeshBuild, ABatchTooSmallFailsTheStateWithEmptyRanges)
{
    CStateOutline outline;
    ASSERT_EQ(outline.AddPiece(kSquare.data(), 5), 1);
    CpuStripSink unlit(20), lit(100);
    StateMeshRanges main, extension;
    main.borderCount = 99;
    CBoundBox box, extensionBox;
    bool hasExtension = false;
    EXPECT_FALSE(Task::BuildMesh(outline, unlit, lit, &main, &extension, &box, &extensionBox, &hasExtension));
    EXPECT_EQ(main.borderCount, 0u);
    EXPECT_EQ(main.unlitTotal, 0u);
    EXPECT_LE(unlit.GetVertexCount(), 20);
}

// The shipped map: every piece of every state triangulates completely (a simple ring of n
// points gives n - 2 triangles, n strip vertices a top), and no state writes more than the
// counts its mesh record reserves.
class UsaMeshes : public ::testing::Test {
protected:
    void SetUp() override
    {
        contenttest::ShellFolders& f = contenttest::Folders();
        f = {};
        f.current = bxtest::contentDir().string();
        f.languageData = f.current + "/Data/English/";
        f.user = user.str();
        SetDebugLogPath((log.path() / "debug.err").string().c_str());
    }
    void TearDown() override
    {
        if (map) map->Release();
        SetDebugLogPath(static_cast<const char*>(nullptr));
        contenttest::Folders() = {};
    }
    bxtest::TempDir user, log;
    CStateMap* map = nullptr;
};

TEST_F(UsaMeshes, EveryStateBuildsWithinItsCounts)
{
    map = LoadMap("USA", true);
    ASSERT_TRUE(map);
    ASSERT_EQ(map->GetStateCount(), 51);
    for (int32_t i = 0; i < map->GetStateCount(); ++i) {
        const CState* s = map->GetState(i);
        SCOPED_TRACE(s->GetName());
        const CStateOutline* outline = s->GetStateOutline();
        const CStateMesh* mesh = s->GetStateMesh();
        ASSERT_TRUE(outline && mesh);
        Built b;
        Build(*outline, b);
        ASSERT_TRUE(b.ok);
        EXPECT_LE(b.unlit.GetVertexCount(), static_cast<int32_t>(mesh->GetUnlitCount()));
        EXPECT_LE(b.lit.GetVertexCount(), static_cast<int32_t>(mesh->GetLitCount()));
        EXPECT_TRUE(AllFinite(b.unlit.GetVertices()));
        std::vector<OutlinePoint> ring(CStateOutline::kMaxPoints);
        for (uint32_t p = 0; p < outline->GetPieceCount(); ++p) {
            const uint32_t n = outline->GetPiecePointCount(p);
            outline->GetPiecePoints(p, ring.data(), n);
            CpuStripSink top(100000);
            OutlineMatrix identity;
            ASSERT_TRUE(Task::TriangulatePiece(&top, ring.data(), static_cast<int32_t>(n), identity, false));
            // n - 1 ring points, n - 3 triangles: 3 vertices and one a further triangle, plus
            // the joins of any restarted strip (three or four vertices each).
            EXPECT_GE(top.GetVertexCount(), static_cast<int32_t>(n - 1)) << "piece " << p;
        }
    }
}

// Every file the map's drawing names is shipped: the basic effect, the map's terrain image (the
// name its map file gives, under "Terrain/"), the sheen and the wood.
TEST_F(UsaMeshes, EveryPictureAndEffectTheMapNamesIsShipped)
{
    map = LoadMap("USA", false);
    ASSERT_TRUE(map);
    ASSERT_STREQ(map->GetTerrainFile(), "USATerrain.png");
    const auto content = bxtest::contentDir();
    const auto folder = content / "Data/English/Maps/USA";
    for (const auto& file : {content / "Gfx/fx/basic.fx", folder / "Terrain" / map->GetTerrainFile(),
                             folder / "StateSheen.png", folder / "StateWood.png"})
        EXPECT_TRUE(std::filesystem::is_regular_file(file)) << file;
}

} // namespace
