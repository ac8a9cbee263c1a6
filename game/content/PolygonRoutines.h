// The small polygon routines shared by state outlines and their triangulation: ring walking,
// segment crossing, point in polygon and the orientation of a closed ring.
#pragma once

#include <cstdint>
#include <vector>

struct OutlinePoint {
    float x = 0.0f;
    float y = 0.0f;
};

// A working vertex of a ring: bit 0 of flags marks a candidate, bit 1 a removed vertex.
struct OutlineVertex {
    float x = 0.0f;
    float y = 0.0f;
    uint8_t flags = 1;
};

constexpr uint8_t kVertexCandidate = 1;
constexpr uint8_t kVertexRemoved = 2;

using OutlineRing = std::vector<OutlineVertex>;
using OutlinePointList = std::vector<OutlinePoint>;

// The ring of a stored piece of n + 1 points (the repeated last point dropped).
OutlineRing MakeRing(const OutlinePoint* points, int32_t count);

int32_t NextActiveVertex(int32_t index, const OutlineRing& ring);
int32_t PrevActiveVertex(int32_t index, const OutlineRing& ring);
int32_t CollectActiveVertices(OutlinePointList& out, const OutlineRing& ring);
int32_t CollectChainAfter(OutlinePointList& out, int32_t index, const OutlineRing& ring);

// 1 when the segments meet (both parameters in [0, 1], |denominator| above 0.00001; the point
// is written when out is not null), 2 for parallel collinear segments, 0 otherwise.
int32_t SegmentsIntersect(OutlinePoint a, OutlinePoint b, OutlinePoint c, OutlinePoint d, OutlinePoint* out);
// 1 at the first segment of the open chain that a-b meets (result 1 of SegmentsIntersect).
int32_t ChainCrossesSegment(OutlinePoint a, OutlinePoint b, const OutlinePointList& chain, OutlinePoint* out);

struct IntPoint {
    int32_t x = 0;
    int32_t y = 0;
};
// Even-odd rule on integer points; fewer than three points are "outside".
bool PointInPolygon(IntPoint point, const IntPoint* polygon, int32_t count);
// Point and polygon scaled, truncated to integers, then PointInPolygon; 0 for a null array.
bool PointInPolygonScaled(OutlinePoint point, const OutlinePoint* polygon, int32_t count, float scale);
bool PointInPolygonScaled(OutlinePoint point, const OutlinePointList& polygon, float scale);

// Orientation of a closed ring of count points (last repeats the first), found by ear clipping:
// true when clockwise with y up, and for fewer than four points. A ring in which no ear is
// found within n² steps (repeated or collinear points) falls back to the sign of its area.
bool IsClockwise(const OutlinePoint* points, int32_t count);
// Twice the signed area (positive counter-clockwise with y up) of an open or closed point list.
double SignedArea2(const OutlinePoint* points, int32_t count);

// Triangulates a closed ring (count points, last repeats the first) by ear clipping; appends
// three points per triangle to out when it is not null and answers the triangle count. A ring
// that stops yielding ears (degenerate input) ends after n² steps with what was found.
int32_t TriangulatePiece(const OutlinePoint* points, int32_t count, OutlinePointList* out);
