// Polygon routines of the state outlines: ring walking, crossings, containment, orientation and
// ear-clipping triangulation, each bounded so degenerate outlines cannot hang the game.
#include "game/content/PolygonRoutines.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

// Works on closed outlines: it walks rings, tests crossings and containment, finds orientation and
// cuts pieces into triangles. A stored piece repeats its first point at the end, so a triangle is
// four points, and the ring routines drop the repeat before they start. IsClockwise clips ears on
// a ring whose flags mark removed vertices and the corners under test, using the walking and
// collecting helpers. TriangulatePiece clips ears on a list of indices instead and leaves its
// input untouched. Nothing is kept between calls.
OutlineRing MakeRing(const OutlinePoint* points, int32_t count)
{
    OutlineRing ring;
    if (!points || count < 2) return ring;
    ring.reserve(static_cast<size_t>(count - 1));
    for (int32_t i = 0; i < count - 1; ++i) ring.push_back({points[i].x, points[i].y, kVertexCandidate});
    return ring;
}

// Wraps past the end of the ring and gives back index itself when no other vertex is active, even
// if that vertex is removed. The index must not be negative.
int32_t NextActiveVertex(int32_t index, const OutlineRing& ring)
{
    const auto n = static_cast<int32_t>(ring.size());
    if (n == 0) return index;
    for (int32_t step = 1; step < n; ++step) {
        const int32_t i = (index + step) % n;
        if (!(ring[static_cast<size_t>(i)].flags & kVertexRemoved)) return i;
    }
    return index;
}

int32_t PrevActiveVertex(int32_t index, const OutlineRing& ring)
{
    const auto n = static_cast<int32_t>(ring.size());
    if (n == 0) return index;
    for (int32_t step = 1; step < n; ++step) {
        // The remainder of a negative number is negative in C++, so n is added before the second
        // remainder: with n = 5, index 0 and step 1, -1 becomes 4.
        const int32_t i = ((index - step) % n + n) % n;
        if (!(ring[static_cast<size_t>(i)].flags & kVertexRemoved)) return i;
    }
    return index;
}

int32_t CollectActiveVertices(OutlinePointList& out, const OutlineRing& ring)
{
    out.clear();
    for (const OutlineVertex& v : ring)
        if (!(v.flags & kVertexRemoved)) out.push_back({v.x, v.y});
    return static_cast<int32_t>(out.size());
}

// Walks once round the ring from the vertex after index and stops before index. Vertices without
// the candidate flag are left out, which is how IsClockwise keeps the corners of its ear out of
// the chain.
int32_t CollectChainAfter(OutlinePointList& out, int32_t index, const OutlineRing& ring)
{
    out.clear();
    const auto n = static_cast<int32_t>(ring.size());
    if (n == 0 || index < 0 || index >= n) return 0;
    for (int32_t i = (index + 1) % n; i != index; i = (i + 1) % n) {
        const OutlineVertex& v = ring[static_cast<size_t>(i)];
        if ((v.flags & kVertexCandidate) && !(v.flags & kVertexRemoved)) out.push_back({v.x, v.y});
    }
    return static_cast<int32_t>(out.size());
}

// Solves a + t*r = c + u*s with cross products. For (0,0)-(2,2) against (0,2)-(2,0) the
// denominator is -8, t and u are both 0.5, and the point is (1,1).
int32_t SegmentsIntersect(OutlinePoint a, OutlinePoint b, OutlinePoint c, OutlinePoint d, OutlinePoint* out)
{
    const double rx = b.x - a.x, ry = b.y - a.y;
    const double sx = d.x - c.x, sy = d.y - c.y;
    const double qx = c.x - a.x, qy = c.y - a.y;
    const double denom = rx * sy - ry * sx;
    // Parallel segments have no single solution, and dividing by so small a value would be
    // meaningless. Result 2 says only that both lie on one line, not that they overlap; out stays
    // unwritten.
    if (std::fabs(denom) <= 0.00001) {
        const double cross = qx * ry - qy * rx;
        return std::fabs(cross) <= 0.00001 ? 2 : 0;
    }
    const double t = (qx * sy - qy * sx) / denom;
    const double u = (qx * ry - qy * rx) / denom;
    if (t < 0.0 || t > 1.0 || u < 0.0 || u > 1.0) return 0;
    if (out) *out = {static_cast<float>(a.x + t * rx), static_cast<float>(a.y + t * ry)};
    return 1;
}

int32_t ChainCrossesSegment(OutlinePoint a, OutlinePoint b, const OutlinePointList& chain, OutlinePoint* out)
{
    for (size_t i = 0; i + 1 < chain.size(); ++i)
        if (SegmentsIntersect(a, b, chain[i], chain[i + 1], out) == 1) return 1;
    return 0;
}

bool PointInPolygon(IntPoint point, const IntPoint* polygon, int32_t count)
{
    if (!polygon || count < 3) return false;
    bool inside = false;
    // 64-bit products: map coordinates times the pick scale can exceed 32 bits when multiplied.
    for (int32_t i = 0, j = count - 1; i < count; j = i++) {
        IntPoint p1 = polygon[j], p2 = polygon[i];
        // An end exactly at point.x counts as "not left" for both edges that share it, so a ring
        // passing through that vertex is counted once. Vertical edges drop out here too.
        if ((p1.x < point.x) == (p2.x < point.x)) continue;
        // With p1 on the left the x difference is positive, so the slope comparison below can be
        // multiplied out without turning the inequality round.
        if (p2.x < p1.x) std::swap(p1, p2);
        const int64_t lhs = (static_cast<int64_t>(point.y) - p1.y) * (static_cast<int64_t>(p2.x) - p1.x);
        const int64_t rhs = (static_cast<int64_t>(point.x) - p1.x) * (static_cast<int64_t>(p2.y) - p1.y);
        // True when the edge passes above the point. For the square from (0,0) to (10,10) and the
        // point (5,5), the top edge gives -50 < 0 and toggles, the bottom edge gives 50 < 0 and
        // does not, so the point is inside.
        if (lhs < rhs) inside = !inside;
    }
    return inside;
}

namespace {

int32_t ScaleTrunc(float v, float scale)
{
    const double s = std::trunc(static_cast<double>(v) * scale);
    // This test comes first because NaN fails both range checks below and would reach the integer
    // cast, which is undefined for it.
    if (!(s == s)) return 0;   // NaN from a damaged file
    if (s > INT32_MAX) return INT32_MAX;
    if (s < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(s);
}

} // namespace

bool PointInPolygonScaled(OutlinePoint point, const OutlinePoint* polygon, int32_t count, float scale)
{
    // A negative count would turn into a huge size in the vector below.
    if (!polygon || count <= 0) return false;
    std::vector<IntPoint> ints(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) ints[static_cast<size_t>(i)] = {ScaleTrunc(polygon[i].x, scale), ScaleTrunc(polygon[i].y, scale)};
    return PointInPolygon({ScaleTrunc(point.x, scale), ScaleTrunc(point.y, scale)}, ints.data(), count);
}

bool PointInPolygonScaled(OutlinePoint point, const OutlinePointList& polygon, float scale)
{
    return PointInPolygonScaled(point, polygon.data(), static_cast<int32_t>(polygon.size()), scale);
}

double SignedArea2(const OutlinePoint* points, int32_t count)
{
    double sum = 0.0;
    if (!points) return sum;
    // Starting j at the last point adds the closing edge. When the list already repeats its first
    // point, that edge has no length and adds zero.
    for (int32_t i = 0, j = count - 1; i < count; j = i++)
        sum += static_cast<double>(points[j].x) * points[i].y - static_cast<double>(points[i].x) * points[j].y;
    return sum;
}

// Cuts off ears until three vertices remain. Clipping an ear does not change the direction of the
// ring, so the turn of the last three gives the answer.
bool IsClockwise(const OutlinePoint* points, int32_t count)
{
    if (!points || count < 4) return true;
    OutlineRing ring = MakeRing(points, count);
    const auto n = static_cast<int64_t>(ring.size());
    int32_t a0 = 0, a1 = 1, a2 = 2;
    OutlinePointList active, chain;
    int64_t steps = 0;
    while (CollectActiveVertices(active, ring) > 3) {
        if (++steps > n * n) return SignedArea2(points, count - 1) < 0.0;   // no ear found: use the area
        OutlineVertex& v0 = ring[static_cast<size_t>(a0)];
        OutlineVertex& v1 = ring[static_cast<size_t>(a1)];
        OutlineVertex& v2 = ring[static_cast<size_t>(a2)];
        // The three corners lose their candidate flag so that the chain collected below holds only
        // the other vertices; both branches set it again.
        v0.flags &= static_cast<uint8_t>(~kVertexCandidate);
        v1.flags &= static_cast<uint8_t>(~kVertexCandidate);
        v2.flags &= static_cast<uint8_t>(~kVertexCandidate);
        bool ear = true;
        CollectChainAfter(chain, a2, ring);
        const OutlinePoint p0{v0.x, v0.y}, p1{v1.x, v1.y}, p2{v2.x, v2.y};
        if (chain.size() > 1 && ChainCrossesSegment(p0, p2, chain, nullptr) == 1) {
            ear = false;
        } else {
            // The factor 1000 keeps three decimals when the coordinates are truncated to integers.
            const OutlinePoint tri[3] = {p0, p2, p1};
            for (const OutlinePoint& c : chain)
                if (PointInPolygonScaled(c, tri, 3, 1000.0f)) {
                    ear = false;
                    break;
                }
        }
        if (!ear) {
            v0.flags |= kVertexCandidate;
            v2.flags |= kVertexCandidate;
            v1.flags |= kVertexCandidate;
            // Without an ear the whole corner moves on by one active vertex.
            a0 = NextActiveVertex(a0, ring);
            a2 = NextActiveVertex(a2, ring);
            a1 = NextActiveVertex(a1, ring);
        } else {
            v1.flags |= kVertexRemoved;
            v0.flags |= kVertexCandidate;
            v2.flags |= kVertexCandidate;
            // After an ear a0 stays and the other two advance: corners 0, 1, 2 become 0, 2, 3.
            a2 = NextActiveVertex(a2, ring);
            a1 = NextActiveVertex(a1, ring);
        }
    }
    if (active.size() < 3) return true;
    const OutlinePoint& A = active[0];
    const OutlinePoint& B = active[1];
    const OutlinePoint& C = active[2];
    return (B.x - A.x) * (C.y - A.y) - (C.x - A.x) * (B.y - A.y) < 0.0f;
}

namespace {

// Positive when a, b, c turn counter-clockwise, zero when they lie on one line.
double Cross(OutlinePoint a, OutlinePoint b, OutlinePoint c)
{
    return (static_cast<double>(b.x) - a.x) * (static_cast<double>(c.y) - a.y) -
           (static_cast<double>(c.x) - a.x) * (static_cast<double>(b.y) - a.y);
}

bool InTriangle(OutlinePoint p, OutlinePoint a, OutlinePoint b, OutlinePoint c)
{
    // Counter-clockwise triangle; points on an edge count as inside so that touching vertices
    // of a concave outline never let a diagonal cut through the state.
    return Cross(a, b, p) >= 0.0 && Cross(b, c, p) >= 0.0 && Cross(c, a, p) >= 0.0;
}

} // namespace

int32_t TriangulatePiece(const OutlinePoint* points, int32_t count, OutlinePointList* out)
{
    if (!points || count < 4) return 0;
    std::vector<OutlinePoint> ring(points, points + (count - 1));
    // The ear test and InTriangle need counter-clockwise order, so a clockwise ring is reversed in
    // the copy. The triangles come out counter-clockwise whichever way the input ran.
    if (SignedArea2(ring.data(), static_cast<int32_t>(ring.size())) < 0.0) std::reverse(ring.begin(), ring.end());
    std::vector<int32_t> idx(ring.size());
    for (size_t i = 0; i < idx.size(); ++i) idx[i] = static_cast<int32_t>(i);
    int32_t triangles = 0;
    const int64_t cap = static_cast<int64_t>(ring.size()) * static_cast<int64_t>(ring.size());
    int64_t steps = 0;
    size_t i = 0;
    size_t sinceEar = 0;
    // sinceEar ends the loop once more than a full round has passed without an ear, usually well
    // before the step cap.
    while (idx.size() > 3 && steps++ < cap && sinceEar <= idx.size()) {
        const size_t m = idx.size();
        const OutlinePoint a = ring[static_cast<size_t>(idx[(i + m - 1) % m])];
        const OutlinePoint b = ring[static_cast<size_t>(idx[i % m])];
        const OutlinePoint c = ring[static_cast<size_t>(idx[(i + 1) % m])];
        // Corners that bend inwards or lie on a straight line are not ears.
        bool ear = Cross(a, b, c) > 0.0;
        for (size_t k = 0; ear && k < m; ++k) {
            if (k == (i + m - 1) % m || k == i % m || k == (i + 1) % m) continue;
            const OutlinePoint p = ring[static_cast<size_t>(idx[k])];
            // A vertex at the same place as a corner would count as on the edge and block the ear,
            // so outlines that touch themselves skip it.
            if ((p.x == a.x && p.y == a.y) || (p.x == b.x && p.y == b.y) || (p.x == c.x && p.y == c.y)) continue;
            if (InTriangle(p, a, b, c)) ear = false;
        }
        if (ear) {
            if (out) out->insert(out->end(), {a, b, c});
            ++triangles;
            idx.erase(idx.begin() + static_cast<std::ptrdiff_t>(i % m));
            sinceEar = 0;
            // After the erase, i already names the following vertex; only removing the last one
            // needs a wrap to the start.
            if (i >= idx.size()) i = 0;
        } else {
            i = (i + 1) % m;
            ++sinceEar;
        }
    }
    if (idx.size() == 3) {
        const OutlinePoint a = ring[static_cast<size_t>(idx[0])], b = ring[static_cast<size_t>(idx[1])],
                           c = ring[static_cast<size_t>(idx[2])];
        // A last triangle without area is dropped. A square, five stored points, gives one ear and
        // this triangle, so the answer is 2.
        if (Cross(a, b, c) != 0.0) {
            if (out) out->insert(out->end(), {a, b, c});
            ++triangles;
        }
    }
    return triangles;
}
