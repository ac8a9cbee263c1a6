// The order of scene positions along a viewing direction, for sorting scene nodes.
#pragma once

#include "engine/render/GFXTypes.h"

namespace BX {

class DepthOrder {
public:
    // farFirst clear: nearer positions first.
    DepthOrder(bool farFirst, const GFXVector3& origin, const GFXVector3& target);

    // The position's parameter along origin → target (0 at the origin, 1 at the target).
    float Depth(const GFXVector3& position) const;
    // a before b. Both must be present (a missing one orders nothing: false). A node passes
    // the translation of its world transform.
    bool Compare(const GFXVector3* a, const GFXVector3* b) const;
    // The same over 4 × 4 row-major world transforms (translation in elements 12..14).
    bool CompareWorld(const float* worldA, const float* worldB) const;
    bool operator()(const GFXVector3* a, const GFXVector3* b) const { return Compare(a, b); }

private:
    bool m_farFirst;
    GFXVector3 m_origin;
    GFXVector3 m_direction;
    float m_lengthSquared;
};

} // namespace BX
