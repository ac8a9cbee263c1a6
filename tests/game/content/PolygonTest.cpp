// State outlines, mesh counts and the polygon routines: orientation, containment,
// triangulation (concave and multi-piece states), limits and degenerate rings.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "game/content/CPulser.h"
#include "game/content/CStateMesh.h"
#include "game/content/CStateOutline.h"
#include "game/content/PolygonRoutines.h"

namespace {

using Ring = std::vector<OutlinePoint>;

// Takes the ring by value and repeats its first point at the end, so four corners become five
// stored points; that is why the squares below are handed over with a count of 5. The ring must
// not be empty, since front() needs an element.
Ring Closed(Ring r)
{
    r.push_back(r.front());
    return r;
}

// y up: counter-clockwise square and its clockwise twin.
const Ring kSquareCcw = Closed({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
const Ring kSquareCw = Closed({{0, 0}, {0, 10}, {10, 10}, {10, 0}});
// A concave "U" (counter-clockwise), whose notch is outside the state.
const Ring kUCcw = Closed({{0, 0}, {30, 0}, {30, 30}, {20, 30}, {20, 10}, {10, 10}, {10, 30}, {0, 30}});

// Half the absolute cross product of two edges. The absolute value makes the winding irrelevant:
// (0,0), (10,0), (0,10) gives |10 * 10 - 0 * 0| / 2 = 50 in either order.
double TriangleArea(const OutlinePoint& a, const OutlinePoint& b, const OutlinePoint& c)
{
    return std::fabs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) / 2.0;
}

} // namespace

TEST(PolygonRoutines, OrientationOfConvexConcaveAndShortRings)
{
    EXPECT_FALSE(IsClockwise(kSquareCcw.data(), static_cast<int32_t>(kSquareCcw.size())));
    EXPECT_TRUE(IsClockwise(kSquareCw.data(), static_cast<int32_t>(kSquareCw.size())));
    EXPECT_FALSE(IsClockwise(kUCcw.data(), static_cast<int32_t>(kUCcw.size())));
    // Reading a closed ring backwards leaves it closed, because its first and last points are
    // equal; only the orientation changes.
    Ring uCw(kUCcw.rbegin(), kUCcw.rend());
    EXPECT_TRUE(IsClockwise(uCw.data(), static_cast<int32_t>(uCw.size())));
    const Ring tri = Closed({{0, 0}, {1, 0}});   // fewer than four stored points
    // The ring (0,0), (1,0), (0,0) encloses nothing and has no real orientation; the answer
    // expected for such a short ring is true.
    EXPECT_TRUE(IsClockwise(tri.data(), static_cast<int32_t>(tri.size())));
}

TEST(PolygonRoutines, DegenerateRingsTerminate)
{
    // Every point the same, and all points on one line: no ear can ever be found.
    const Ring same = Closed({{5, 5}, {5, 5}, {5, 5}, {5, 5}, {5, 5}});
    const Ring line = Closed({{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}});
    (void)IsClockwise(same.data(), static_cast<int32_t>(same.size()));
    (void)IsClockwise(line.data(), static_cast<int32_t>(line.size()));
    // The orientation results above are discarded because only their return matters. Here a count
    // of 0 is expected, and the null output list asks for the count alone.
    EXPECT_EQ(TriangulatePiece(same.data(), static_cast<int32_t>(same.size()), nullptr), 0);
    EXPECT_EQ(TriangulatePiece(line.data(), static_cast<int32_t>(line.size()), nullptr), 0);
}

TEST(PolygonRoutines, PointInPolygonEvenOddOnConcaveShape)
{
    // The notch spans x 10 to 20 above y = 10. A ray going right from (15,20) meets the edges at x
    // = 20 and x = 30, an even number, so the point is outside; from (25,20) it meets only x = 30,
    // so that point is inside. (15,5) lies in the base under the notch.
    struct Case {
        OutlinePoint p;
        bool inside;
    } cases[] = {{{5, 5}, true}, {{15, 20}, false}, {{25, 20}, true}, {{15, 5}, true}, {{-1, 5}, false}, {{31, 5}, false}};
    for (const Case& c : cases)
        EXPECT_EQ(PointInPolygonScaled(c.p, kUCcw, 100.0f), c.inside) << c.p.x << "," << c.p.y;
    // A null ring must give false even though the count claims four points.
    EXPECT_FALSE(PointInPolygonScaled({1, 1}, nullptr, 4, 1.0f));
    const IntPoint two[2] = {{0, 0}, {10, 10}};
    EXPECT_FALSE(PointInPolygon({5, 5}, two, 2));
}

TEST(PolygonRoutines, SegmentsAndChains)
{
    OutlinePoint hit;
    // Return values: 1 for a crossing at a single point, with the point written to hit, 2 for
    // segments that overlap on one line (here from x = 2 to 5), and 0 for parallel segments that
    // never meet. The output pointer may be null.
    EXPECT_EQ(SegmentsIntersect({0, 0}, {10, 10}, {0, 10}, {10, 0}, &hit), 1);
    EXPECT_FLOAT_EQ(hit.x, 5.0f);
    EXPECT_FLOAT_EQ(hit.y, 5.0f);
    EXPECT_EQ(SegmentsIntersect({0, 0}, {10, 0}, {2, 0}, {5, 0}, nullptr), 2);
    EXPECT_EQ(SegmentsIntersect({0, 0}, {10, 0}, {0, 1}, {10, 1}, nullptr), 0);
    // This V crosses y = 0 twice, near x = 3.33 and x = 6.67, yet the expected result is 1, so the
    // return value is not a number of crossings.
    const OutlinePointList chain{{0, 10}, {5, -5}, {10, 10}};
    EXPECT_EQ(ChainCrossesSegment({0, 0}, {10, 0}, chain, nullptr), 1);
    // A chain of one point has no segment that could cross anything.
    EXPECT_EQ(ChainCrossesSegment({0, 0}, {10, 0}, OutlinePointList{{0, 10}}, nullptr), 0);
}

TEST(PolygonRoutines, TriangulationCoversConcaveShapeExactly)
{
    OutlinePointList tris;
    const int32_t n = TriangulatePiece(kUCcw.data(), static_cast<int32_t>(kUCcw.size()), &tris);
    ASSERT_EQ(n, 6);   // an 8-gon gives n - 2 triangles
    double area = 0.0;
    // The list is flat, with three consecutive points per triangle, hence the step of 3.
    for (size_t i = 0; i < tris.size(); i += 3) {
        area += TriangleArea(tris[i], tris[i + 1], tris[i + 2]);
        // No triangle may cover the notch.
        const OutlinePoint c{(tris[i].x + tris[i + 1].x + tris[i + 2].x) / 3, (tris[i].y + tris[i + 1].y + tris[i + 2].y) / 3};
        EXPECT_TRUE(PointInPolygonScaled(c, kUCcw, 100.0f));
    }
    // The two arms give 2 * 300 and the base between them 100, so 700 in all. A gap would lower
    // the sum and an overlap would raise it, which the centroid check alone could miss.
    EXPECT_DOUBLE_EQ(area, 30.0 * 30.0 - 10.0 * 20.0);
    // The other orientation gives the same count.
    Ring cw(kUCcw.rbegin(), kUCcw.rend());
    EXPECT_EQ(TriangulatePiece(cw.data(), static_cast<int32_t>(cw.size()), nullptr), 6);
}

TEST(StateOutline, PiecesAreStoredClockwise)
{
    CStateOutline outline;
    ASSERT_EQ(outline.AddPiece(kSquareCcw.data(), 5), 1);
    ASSERT_EQ(outline.AddPiece(kSquareCw.data(), 5), 1);
    OutlinePoint first[5], second[5];
    outline.GetPiecePoints(0, first, 5);
    outline.GetPiecePoints(1, second, 5);
    for (int i = 0; i < 5; ++i) {
        // Comparing x alone is enough to tell the directions apart: this square runs 0, 10, 10, 0,
        // 0 as given and 0, 0, 10, 10, 0 when reversed.
        EXPECT_EQ(first[i].x, kSquareCcw[static_cast<size_t>(4 - i)].x);   // reversed
        EXPECT_EQ(second[i].x, kSquareCw[static_cast<size_t>(i)].x);       // as given
    }
    // Pieces are packed one after the other in shared point storage, so the second starts right
    // after the five points of the first.
    EXPECT_EQ(outline.GetPieceFirstIndex(1), 5);
}

TEST(StateOutline, PieceAndPointLimits)
{
    CStateOutline outline;
    // Ten squares use only 50 points, so the refusal that follows comes from the limit on pieces,
    // not on points.
    for (int i = 0; i < 10; ++i) ASSERT_EQ(outline.AddPiece(kSquareCw.data(), 5), 1);
    EXPECT_EQ(outline.AddPiece(kSquareCw.data(), 5), 0);
    EXPECT_EQ(outline.GetPieceCount(), 10u);

    outline.Clear();
    // 120 + 80 fills the 200 points exactly while using just two pieces, so even a single further
    // point must be refused.
    std::vector<OutlinePoint> big(120, OutlinePoint{1, 1}), rest(80, OutlinePoint{2, 2});
    ASSERT_EQ(outline.AddPiece(big.data(), 120), 1);
    ASSERT_EQ(outline.AddPiece(rest.data(), 80), 1);
    EXPECT_EQ(outline.AddPiece(kSquareCw.data(), 1), 0);
    EXPECT_EQ(outline.GetUsedPointCount(), 200u);

    // A removed last piece keeps counting; the next piece takes its storage.
    outline.RemovePiece(1);
    EXPECT_EQ(outline.GetPieceCount(), 1u);
    EXPECT_EQ(outline.AddPiece(kSquareCw.data(), 5), 0);   // 200 + 5 points
    outline.Clear();
    ASSERT_EQ(outline.AddPiece(kSquareCw.data(), 5), 1);
    ASSERT_EQ(outline.AddPiece(kSquareCw.data(), 5), 1);
    // The used count stays at 10 after the removal. The new piece starts at index 5, where the
    // removed one was, and still adds its own five points, giving 15 although only ten belong to
    // live pieces.
    outline.RemovePiece(1);
    ASSERT_EQ(outline.AddPiece(kSquareCw.data(), 5), 1);
    EXPECT_EQ(outline.GetPieceFirstIndex(1), 5);
    EXPECT_EQ(outline.GetUsedPointCount(), 15u);
}

TEST(StateOutline, HitTestPropertiesAndMatrices)
{
    CStateOutline outline;
    const Ring big = Closed({{0, 0}, {0, 20}, {20, 20}, {20, 0}});
    ASSERT_EQ(outline.AddPiece(kSquareCw.data(), 5), 1);
    ASSERT_EQ(outline.AddPiece(big.data(), 5), 1);
    // Starts at a value no piece has, so a result of 0 must have been written by the hit test.
    uint32_t piece = 99;
    ASSERT_EQ(outline.HitTest({5, 5}, &piece), 1);
    EXPECT_EQ(piece, 0u);   // in both: the lower index wins
    ASSERT_EQ(outline.HitTest({15, 15}, &piece), 1);
    EXPECT_EQ(piece, 1u);
    EXPECT_EQ(outline.HitTest({25, 5}, &piece), 0);

    EXPECT_FLOAT_EQ(outline.GetTerrainWidth(7), 1.0f);
    outline.SetTerrainWidth(7, 5.0f);   // out of range: ignored
    outline.SetExtension(1, 1);
    EXPECT_EQ(outline.GetExtension(1), 1);

    OutlineMatrix m;
    outline.GetTerrainTextureMatrix(0, &m);
    // Treats the point as a row vector, with the translation in row 3. It captures m by reference,
    // so after the fit matrix is fetched below the same lambda applies that one.
    auto apply = [&](float x, float y) {
        return OutlinePoint{x * m.m[0][0] + y * m.m[1][0] + m.m[3][0], x * m.m[0][1] + y * m.m[1][1] + m.m[3][1]};
    };
    // Both probes fit u = 0.5 + x and v = 0.5 - y: the origin lands on the texture centre, and v
    // grows downwards while y grows upwards.
    OutlinePoint uv = apply(0, 0);
    EXPECT_FLOAT_EQ(uv.x, 0.5f);
    EXPECT_FLOAT_EQ(uv.y, 0.5f);
    uv = apply(0.5f, 0.5f);
    EXPECT_FLOAT_EQ(uv.x, 1.0f);
    EXPECT_FLOAT_EQ(uv.y, 0.0f);
    // Piece 1 has a bounding box from 0 to 20 on both axes, so the corners fit u = x / 20 and v =
    // (20 - y) / 20.
    outline.GetFitTextureMatrix(1, &m);
    uv = apply(0, 20);   // top left of the bounding box
    EXPECT_FLOAT_EQ(uv.x, 0.0f);
    EXPECT_FLOAT_EQ(uv.y, 0.0f);
    uv = apply(20, 0);
    EXPECT_FLOAT_EQ(uv.x, 1.0f);
    EXPECT_FLOAT_EQ(uv.y, 1.0f);
}

TEST(StateMesh, CountsCoverEveryPieceOfTheOutline)
{
    CStateOutline outline;
    ASSERT_EQ(outline.AddPiece(kSquareCw.data(), 5), 1);
    ASSERT_EQ(outline.AddPiece(kUCcw.data(), 9), 1);
    CStateMesh mesh;
    mesh.ComputeCounts(&outline);
    // Square (4 ring points) and U (8): tops, border and wall at their worst joins.
    EXPECT_EQ(mesh.GetUnlitCount(), (24u + 21u + 13u) + (72u + 37u + 21u));
    EXPECT_EQ(mesh.GetLitCount(), 19u + 35u);
    // A null outline must reset the counts instead of leaving the 188 from before.
    mesh.ComputeCounts(nullptr);
    EXPECT_EQ(mesh.GetUnlitCount(), 0u);
}

TEST(Pulser, BouncesBetweenItsLimits)
{
    CPulser p;
    EXPECT_FLOAT_EQ(p.GetValue(), 1.0f);
    // The value starts at the first limit, 0.8, and heads down towards the second, 0.25.
    p.Init(0.8f, 0.25f);
    EXPECT_FLOAT_EQ(p.GetValue(), 0.8f);
    EXPECT_FLOAT_EQ(p.GetDirection(), -1.0f);
    p.speed = 0.9f;
    // A full step would reach 0.8 - 0.9 = -0.1, so the value stops at 0.25 and the direction
    // turns; the overshoot is not carried into the way back.
    p.Update(1.0f);
    EXPECT_FLOAT_EQ(p.GetValue(), 0.25f);
    EXPECT_FLOAT_EQ(p.GetDirection(), 1.0f);
    // Now rising: 0.25 + 0.9 * 0.1 = 0.34.
    p.Update(0.1f);
    EXPECT_NEAR(p.GetValue(), 0.34f, 1e-6);
    p.Reset();
    EXPECT_FLOAT_EQ(p.GetValue(), 0.8f);
}
