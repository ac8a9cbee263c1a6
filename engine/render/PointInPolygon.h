// The integer crossing test of a point against a polygon, as the map's hit tests use it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace BX {

struct IntPoint {
    int32_t x, y;
};

// True when the point lies inside; false for fewer than 3 points. A point on the right edge
// of an axis-aligned square counts as inside, one on its left edge as outside.
bool PointInPolygon(const IntPoint& point, const IntPoint* polygon, size_t count);

} // namespace BX
