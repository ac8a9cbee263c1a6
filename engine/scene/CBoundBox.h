// The axis-aligned box of scene-node bounds, picking and culling, which can draw itself as a
// wire frame of twelve coloured lines.
#pragma once

#include "platform/d3d9/D3DXMath.h"
#include "platform/win32/WinTypes.h"

class CInputLayoutWrapper;
class CVertexBufferWrapper;
class CIndexBufferWrapper;
class CEffectWrapper;
class IGFXEffectTechnique;
class IGFXEffectParameter;

// A value type. The box is valid only while it is not empty; setting corners makes it valid.
// Copies share the draw resources by reference; each copy releases its own references.
class CBoundBox {
public:
    CBoundBox() = default;
    CBoundBox(const CBoundBox& other);
    CBoundBox& operator=(const CBoundBox& other);
    ~CBoundBox();

    void SetMinMax(const D3DXVECTOR3& minimum, const D3DXVECTOR3& maximum)
    {
        m_min = minimum;
        m_max = maximum;
        m_empty = 0;
    }
    void SetEmpty() { m_empty = 1; }   // the corners are kept
    bool IsEmpty() const { return m_empty != 0; }
    const D3DXVECTOR3& GetMin() const { return m_min; }
    const D3DXVECTOR3& GetMax() const { return m_max; }
    // An empty box becomes the point; otherwise the box widens to include it.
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
    // An empty other box changes nothing.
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
    // Maximum minus minimum on axis 0 (x), 1 (y) or 2 (z); 0 for any other axis.
    float GetExtent(int axis) const
    {
        switch (axis) {
        case 0: return m_max.x - m_min.x;
        case 1: return m_max.y - m_min.y;
        case 2: return m_max.z - m_min.z;
        default: return 0.0f;
        }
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
    // Both corners moved by the offset; the box becomes valid.
    void Translate(const D3DXVECTOR3& offset);
    // The same move, rebuilt from the centre and the half-size.
    void TranslateAboutCenter(const D3DXVECTOR3& offset);
    // Each half-size multiplied by the scale's component, the centre kept; the box becomes valid.
    void ScaleAboutCenter(const D3DXVECTOR3& scale);
    // Whether the whole line through origin along direction meets the box (a box behind the
    // origin counts). An axis the line runs parallel to rejects the line when the origin lies
    // outside the box on that axis.
    bool IntersectsLine(const D3DXVECTOR3& origin, const D3DXVECTOR3& direction) const;
    // Inclusive at the edges; z plays no part.
    static bool ContainsPointXY(float x, float y, const CBoundBox& box);

    // The colour of the wire frame built by the next Draw that makes its vertex buffer.
    void SetColor(float r, float g, float b, float a);
    const float* GetColor() const { return m_color; }
    // Releases the draw resources; the next Draw makes them again from the current corners and
    // colour.
    void ReleaseGraphics();
    // Draws the wire frame with the render-state manager's world-view-projection. E_FAIL without a
    // draw manager and while the render thread has not yet loaded the buffers and the effect;
    // E_OUTOFMEMORY when the vertex data cannot be had. The buffers keep the box and colour they
    // were made with until ReleaseGraphics.
    HRESULT Draw();

private:
    void AddResourceReferences();

    D3DXVECTOR3 m_min{0.0f, 0.0f, 0.0f};
    D3DXVECTOR3 m_max{0.0f, 0.0f, 0.0f};
    int m_empty = 1;
    float m_color[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    CInputLayoutWrapper* m_declaration = nullptr;   // each: one reference or none
    CVertexBufferWrapper* m_vertexBuffer = nullptr;
    CIndexBufferWrapper* m_indexBuffer = nullptr;
    CEffectWrapper* m_effect = nullptr;
    IGFXEffectTechnique* m_technique = nullptr;
    IGFXEffectParameter* m_matrixParameter = nullptr;
};
