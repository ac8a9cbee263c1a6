// Catmull-Rom motion path: keys, segment search and the direction of travel.
#include "engine/scene/CCatmullRomSplineMotionPath.h"

#include <new>

namespace {

D3DXVECTOR3 Normalised(const D3DXVECTOR3& v)
{
    D3DXVECTOR3 out;
    D3DXVec3Normalize(&out, &v);
    return out;
}

} // namespace

ICatmullRomSplineMotionPath* CreateCatmullRomSplineMotionPath()
{
    CCatmullRomSplineMotionPath* path = new (std::nothrow) CCatmullRomSplineMotionPath;
    if (path) path->AddRef();
    return path;
}

bool CCatmullRomSplineMotionPath::QueryInterface(REFIID id, void** out)
{
    if (!out) return false;
    if (id == IID_ICatmullRomSplineMotionPath || id == IID_ICoreUnknown) {
        *out = static_cast<ICatmullRomSplineMotionPath*>(this);
        AddRef();
        return true;
    }
    *out = nullptr;
    return false;
}

void CCatmullRomSplineMotionPath::AddKey(const D3DXVECTOR3& point, float time)
{
    m_keys.push_back({point, time});
    // The duration is the largest time seen, not the last one added. Keys stay in call order
    // without sorting, so the search in Evaluate relies on ascending times.
    if (time > m_duration) m_duration = time;
}

void CCatmullRomSplineMotionPath::GetKey(uint32_t index, D3DXVECTOR3* out)
{
    if (out && index < m_keys.size()) *out = m_keys[index].point;
}

void CCatmullRomSplineMotionPath::Evaluate(float t, D3DXVECTOR3* position, D3DXVECTOR3* direction)
{
    if (t < 0.00001f) t = 0.00001f;
    if (!position) return;
    *position = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    const size_t n = m_keys.size();
    if (n < 4) {
        if (direction) *direction = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
        return;
    }
    // Stopping at n - 2 keeps key i + 1 in range: with 6 keys, i ends at 4 at most and k3 is then
    // key 5, the last.
    size_t i = 2;
    while (i < n - 2 && t > m_keys[i].time) ++i;
    const Key& k0 = m_keys[i - 2];
    const Key& k1 = m_keys[i - 1];
    const Key& k2 = m_keys[i];
    const Key& k3 = m_keys[i + 1];
    const float span = k2.time - k1.time;
    // Keys at times 2 and 4 with t = 3 give f = 0.5; two keys sharing a time give 1 instead of a
    // division by zero.
    float f = span > 0.0f ? (t - k1.time) / span : 1.0f;
    if (f > 1.0f) f = 1.0f;   // past the last segment: its end
    D3DXVec3CatmullRom(position, &k0.point, &k1.point, &k2.point, &k3.point, f);
    if (!direction) return;

    if (m_blendDirections) {
        const D3DXVECTOR3 d0 = m_keys[1].point - m_keys[0].point;
        const D3DXVECTOR3 d1 = m_keys[n - 1].point - m_keys[n - 2].point;
        // At half the duration w is 0.5, which averages the first and last key steps. The steps
        // are not normalised beforehand, so the longer one pulls harder.
        const float w = m_duration > 0.0f ? t / m_duration : 1.0f;
        *direction = Normalised(d0 + (d1 - d0) * w);
        return;
    }
    if (t == m_duration) {
        *direction = Normalised(m_keys[n - 1].point - m_keys[n - 2].point);
    } else if (f > 0.001f) {
        // The direction is the chord from a sample 0.001 earlier in the same segment; the test
        // above keeps that sample's parameter positive.
        D3DXVECTOR3 earlier;
        D3DXVec3CatmullRom(&earlier, &k0.point, &k1.point, &k2.point, &k3.point, f - 0.001f);
        *direction = Normalised(*position - earlier);
    } else {
        *direction = Normalised(m_keys[1].point - m_keys[0].point);
    }
}
