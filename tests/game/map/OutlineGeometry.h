// Plane geometry over state outlines for the map's drawing tests: a piece's ring and how far a
// point lies from a ring or from a whole outline.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "game/content/CStateOutline.h"

namespace maptest {

inline std::vector<OutlinePoint> Piece(const CStateOutline* outline, uint32_t p)
{
    std::vector<OutlinePoint> ring(outline->GetPiecePointCount(p));
    outline->GetPiecePoints(p, ring.data(), static_cast<uint32_t>(ring.size()));
    return ring;
}

// Distance from the point to the piece's ring.
inline float DistanceToRing(const std::vector<OutlinePoint>& ring, float x, float y)
{
    float best = 1e9f;
    for (size_t k = 0; k + 1 < ring.size(); ++k) {
        const float ax = ring[k].x, ay = ring[k].y, bx = ring[k + 1].x, by = ring[k + 1].y;
        const float dx = bx - ax, dy = by - ay, len2 = dx * dx + dy * dy;
        float t = len2 > 0 ? ((x - ax) * dx + (y - ay) * dy) / len2 : 0.0f;
        t = std::clamp(t, 0.0f, 1.0f);
        best = std::min(best, std::hypot(x - (ax + t * dx), y - (ay + t * dy)));
    }
    return best;
}

inline float DistanceToOutline(const CStateOutline* outline, float x, float y)
{
    float best = 1e9f;
    for (uint32_t p = 0; p < outline->GetPieceCount(); ++p) best = std::min(best, DistanceToRing(Piece(outline, p), x, y));
    return best;
}

} // namespace maptest
