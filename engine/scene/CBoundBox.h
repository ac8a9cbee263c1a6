// The axis-aligned box of scene-node bounds and culling: its geometry (declared here for the
// renderer core; the scene adds the wire-frame drawing).
#pragma once

#include "platform/d3d9/D3DXMath.h"

// A value type. The box is valid only while it is not empty; setting corners makes it valid.
class CBoundBox {
public:
    CBoundBox() = default;

    void SetMinMax(const D3DXVECTOR3& minimum, const D3DXVECTOR3& maximum)
    {
        m_min = minimum;
        m_max = maximum;
        m_empty = 0;
    }
    void SetEmpty() { m_empty = 1; }
    bool IsEmpty() const { return m_empty != 0; }
    const D3DXVECTOR3& GetMin() const { return m_min; }
    const D3DXVECTOR3& GetMax() const { return m_max; }
    void AddPoint(const D3DXVECTOR3& p)
    {
        if (m_empty) {
            SetMinMax(p, p);
            return;
        }
        if (p.x < m_min.x) m_min.x = p.x;
        if (p.y < m_min.y) m_min.y = p.y;
        if (p.z < m_min.z) m_min.z = p.z;
        if (p.x > m_max.x) m_max.x = p.x;
        if (p.y > m_max.y) m_max.y = p.y;
        if (p.z > m_max.z) m_max.z = p.z;
    }
    void Merge(const CBoundBox& other)
    {
        if (other.IsEmpty()) return;
        AddPoint(other.m_min);
        AddPoint(other.m_max);
    }
    void GetCenter(D3DXVECTOR3* out) const
    {
        *out = D3DXVECTOR3((m_min.x + m_max.x) * 0.5f, (m_min.y + m_max.y) * 0.5f, (m_min.z + m_max.z) * 0.5f);
    }
    // The corners 0..3 on the minimum z (min/min, max/min, max/max, min/max in x/y), 4..7 the same
    // on the maximum z.
    void GetCorners(D3DXVECTOR3 out[8]) const
    {
        const float xs[8] = {m_min.x, m_max.x, m_max.x, m_min.x, m_min.x, m_max.x, m_max.x, m_min.x};
        const float ys[8] = {m_min.y, m_min.y, m_max.y, m_max.y, m_min.y, m_min.y, m_max.y, m_max.y};
        for (int i = 0; i < 8; ++i) out[i] = D3DXVECTOR3(xs[i], ys[i], i < 4 ? m_min.z : m_max.z);
    }
    // The box around the eight transformed corners (with the homogeneous divide); null: unchanged.
    void Transform(const D3DXMATRIX* matrix)
    {
        if (!matrix) return;
        D3DXVECTOR3 corners[8];
        GetCorners(corners);
        m_empty = 1;
        for (D3DXVECTOR3& c : corners) {
            D3DXVECTOR3 t;
            D3DXVec3TransformCoord(&t, &c, matrix);
            AddPoint(t);
        }
    }

private:
    D3DXVECTOR3 m_min{0.0f, 0.0f, 0.0f};
    D3DXVECTOR3 m_max{0.0f, 0.0f, 0.0f};
    int m_empty = 1;
};
