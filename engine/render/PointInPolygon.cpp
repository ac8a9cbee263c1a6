// The crossing test over integer points.
#include "engine/render/PointInPolygon.h"

#include <utility>

namespace BX {

bool PointInPolygon(const IntPoint& point, const IntPoint* polygon, size_t count)
{
    if (!polygon || count < 3) return false;
    bool inside = false;
    IntPoint previous = polygon[count - 1];
    for (size_t i = 0; i < count; ++i) {
        IntPoint p1 = previous, p2 = polygon[i];
        previous = polygon[i];
        if (p2.x < p1.x) std::swap(p1, p2);
        if ((p1.x < point.x) == (p2.x < point.x)) continue;
        // 64-bit products: the 32-bit ones overflow for map coordinates far apart.
        const int64_t lhs = static_cast<int64_t>(point.y - static_cast<int64_t>(p1.y)) * (int64_t{p2.x} - p1.x);
        const int64_t rhs = static_cast<int64_t>(point.x - static_cast<int64_t>(p1.x)) * (int64_t{p2.y} - p1.y);
        if (lhs < rhs) inside = !inside;
    }
    return inside;
}

} // namespace BX
