// Depth along a direction computed once per comparison object.
#include "engine/render/DepthOrder.h"

namespace BX {

DepthOrder::DepthOrder(bool farFirst, const GFXVector3& origin, const GFXVector3& target)
    : m_farFirst(farFirst), m_origin(origin),
      m_direction{target.x - origin.x, target.y - origin.y, target.z - origin.z}
{
    m_lengthSquared = m_direction.x * m_direction.x + m_direction.y * m_direction.y + m_direction.z * m_direction.z;
}

float DepthOrder::Depth(const GFXVector3& p) const
{
    // A zero direction puts everything at one depth instead of dividing by zero.
    if (m_lengthSquared <= 0.0f) return 0.0f;
    return ((p.x - m_origin.x) * m_direction.x + (p.y - m_origin.y) * m_direction.y +
            (p.z - m_origin.z) * m_direction.z) /
           m_lengthSquared;
}

bool DepthOrder::Compare(const GFXVector3* a, const GFXVector3* b) const
{
    if (!a || !b) return false;
    const float difference = Depth(*b) - Depth(*a);
    return m_farFirst ? difference < 0.0f : difference > 0.0f;
}

bool DepthOrder::CompareWorld(const float* worldA, const float* worldB) const
{
    if (!worldA || !worldB) return false;
    const GFXVector3 a{worldA[12], worldA[13], worldA[14]};
    const GFXVector3 b{worldB[12], worldB[13], worldB[14]};
    return Compare(&a, &b);
}

} // namespace BX
