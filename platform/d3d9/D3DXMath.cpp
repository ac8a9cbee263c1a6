// D3DX math: vectors, planes, colours, bounds and ray probes.
#include "platform/d3d9/D3DXMath.h"

#include <algorithm>
#include <cfloat>
#include <cstring>

namespace {

// Implements the out-of-line D3DX vector, plane, colour, bounds and ray functions. Vectors are
// rows multiplied from the left, so matrix products apply from left to right and translation sits
// in the fourth row. Curve and strided-access templates serve several types, and array versions
// loop over the single-element ones. Most functions write their result through the first pointer
// and return it, so calls can be nested; two return null when no answer exists. Results are
// generally formed in temporaries before being stored, which lets the output be one of the inputs.
template <typename V>
V hermite(const V& v1, const V& t1, const V& v2, const V& t2, FLOAT s)
{
    // At s = 0 the weights leave just v1 and at s = 1 just v2. Halfway they are 0.5 for each
    // point, 0.125 for t1 and -0.125 for t2.
    const FLOAT s2 = s * s, s3 = s2 * s;
    return v1 * (2.0f * s3 - 3.0f * s2 + 1.0f) + t1 * (s3 - 2.0f * s2 + s) + v2 * (-2.0f * s3 + 3.0f * s2) +
           t2 * (s3 - s2);
}

// The curve runs from v1 at s = 0 to v2 at s = 1; v0 and v3 merely shape the tangents. Halfway the
// inner points weigh 0.5625 each and the outer ones -0.0625 each.
template <typename V>
V catmullRom(const V& v0, const V& v1, const V& v2, const V& v3, FLOAT s)
{
    const FLOAT s2 = s * s, s3 = s2 * s;
    return (v1 * 2.0f + (v2 - v0) * s + (v0 * 2.0f - v1 * 5.0f + v2 * 4.0f - v3) * s2 +
            (v1 * 3.0f - v0 - v2 * 3.0f + v3) * s3) * 0.5f;
}

// The weights are 1 - f - g, f and g for v1, v2 and v3. Nothing is clamped, so values outside the
// triangle extrapolate.
template <typename V>
V baryCentric(const V& v1, const V& v2, const V& v3, FLOAT f, FLOAT g)
{
    return v1 + (v2 - v1) * f + (v3 - v1) * g;
}

// Strides count bytes, not elements, so positions can be walked inside larger vertices: element 2
// at a stride of 32 starts 64 bytes in. The offset is computed in size_t to avoid wrapping in
// UINT.
template <typename T>
const T* strided(const T* base, UINT stride, UINT i)
{
    return reinterpret_cast<const T*>(reinterpret_cast<const BYTE*>(base) + static_cast<size_t>(stride) * i);
}

// Overload for writable arrays; the const one above would not give a pointer that can be stored
// through.
template <typename T>
T* strided(T* base, UINT stride, UINT i)
{
    return reinterpret_cast<T*>(reinterpret_cast<BYTE*>(base) + static_cast<size_t>(stride) * i);
}

} // namespace

// ---- D3DXCOLOR -----------------------------------------------------------------------------------

D3DXCOLOR::D3DXCOLOR(DWORD argb)
    : r(((argb >> 16) & 0xff) / 255.0f), g(((argb >> 8) & 0xff) / 255.0f), b((argb & 0xff) / 255.0f),
      a(((argb >> 24) & 0xff) / 255.0f)
{
}

// Packs to A8R8G8B8, clamping each channel, so the unclamped results of the colour functions can
// be converted directly.
D3DXCOLOR::operator DWORD() const
{
    auto byte = [](FLOAT f) -> DWORD {
        if (!(f > 0.0f)) return 0;           // also NaN
        if (f >= 1.0f) return 0xff;
        // The two tests above keep the cast in range. Adding 0.5 rounds to nearest: 0.5 gives 128,
        // and a byte unpacked by the DWORD constructor packs to the same byte again.
        return static_cast<DWORD>(f * 255.0f + 0.5f);
    };
    return (byte(a) << 24) | (byte(r) << 16) | (byte(g) << 8) | byte(b);
}

// ---- 2-D vectors -------------------------------------------------------------------------------

D3DXVECTOR2* D3DXVec2Add(D3DXVECTOR2* out, const D3DXVECTOR2* a, const D3DXVECTOR2* b) { *out = *a + *b; return out; }
D3DXVECTOR2* D3DXVec2Subtract(D3DXVECTOR2* out, const D3DXVECTOR2* a, const D3DXVECTOR2* b) { *out = *a - *b; return out; }
D3DXVECTOR2* D3DXVec2Minimize(D3DXVECTOR2* out, const D3DXVECTOR2* a, const D3DXVECTOR2* b)
{
    *out = D3DXVECTOR2(std::min(a->x, b->x), std::min(a->y, b->y));
    return out;
}
D3DXVECTOR2* D3DXVec2Maximize(D3DXVECTOR2* out, const D3DXVECTOR2* a, const D3DXVECTOR2* b)
{
    *out = D3DXVECTOR2(std::max(a->x, b->x), std::max(a->y, b->y));
    return out;
}
D3DXVECTOR2* D3DXVec2Scale(D3DXVECTOR2* out, const D3DXVECTOR2* v, FLOAT s) { *out = *v * s; return out; }
// s is not clamped, so values below 0 or above 1 extrapolate along the line through a and b.
D3DXVECTOR2* D3DXVec2Lerp(D3DXVECTOR2* out, const D3DXVECTOR2* a, const D3DXVECTOR2* b, FLOAT s)
{
    *out = *a + (*b - *a) * s;
    return out;
}
// A zero vector stays zero instead of turning into NaN through 0 / 0; the 3-D and 4-D versions do
// the same.
D3DXVECTOR2* D3DXVec2Normalize(D3DXVECTOR2* out, const D3DXVECTOR2* v)
{
    const FLOAT len = D3DXVec2Length(v);
    *out = len == 0.0f ? D3DXVECTOR2(0.0f, 0.0f) : *v / len;
    return out;
}
D3DXVECTOR2* D3DXVec2Hermite(D3DXVECTOR2* out, const D3DXVECTOR2* v1, const D3DXVECTOR2* t1, const D3DXVECTOR2* v2,
                             const D3DXVECTOR2* t2, FLOAT s)
{
    *out = hermite(*v1, *t1, *v2, *t2, s);
    return out;
}
D3DXVECTOR2* D3DXVec2CatmullRom(D3DXVECTOR2* out, const D3DXVECTOR2* v0, const D3DXVECTOR2* v1, const D3DXVECTOR2* v2,
                                const D3DXVECTOR2* v3, FLOAT s)
{
    *out = catmullRom(*v0, *v1, *v2, *v3, s);
    return out;
}
D3DXVECTOR2* D3DXVec2BaryCentric(D3DXVECTOR2* out, const D3DXVECTOR2* v1, const D3DXVECTOR2* v2, const D3DXVECTOR2* v3,
                                 FLOAT f, FLOAT g)
{
    *out = baryCentric(*v1, *v2, *v3, f, g);
    return out;
}
// Treats v as (x, y, 0, 1), so the third matrix row drops out and the fourth is added whole. The w
// result is left undivided.
D3DXVECTOR4* D3DXVec2Transform(D3DXVECTOR4* out, const D3DXVECTOR2* v, const D3DXMATRIX* m)
{
    const FLOAT x = v->x, y = v->y;
    *out = D3DXVECTOR4(x * m->_11 + y * m->_21 + m->_41, x * m->_12 + y * m->_22 + m->_42,
                       x * m->_13 + y * m->_23 + m->_43, x * m->_14 + y * m->_24 + m->_44);
    return out;
}
// Divides by w to bring the point back to w = 1. There is no test for w = 0, so the caller must
// keep such points away.
D3DXVECTOR2* D3DXVec2TransformCoord(D3DXVECTOR2* out, const D3DXVECTOR2* v, const D3DXMATRIX* m)
{
    D3DXVECTOR4 t;
    D3DXVec2Transform(&t, v, m);
    *out = D3DXVECTOR2(t.x / t.w, t.y / t.w);
    return out;
}
// Treats v as a direction with w = 0, so translation does not affect it. The length is not
// restored.
D3DXVECTOR2* D3DXVec2TransformNormal(D3DXVECTOR2* out, const D3DXVECTOR2* v, const D3DXMATRIX* m)
{
    const FLOAT x = v->x, y = v->y;
    *out = D3DXVECTOR2(x * m->_11 + y * m->_21, x * m->_12 + y * m->_22);
    return out;
}

// ---- 3-D vectors -------------------------------------------------------------------------------

D3DXVECTOR3* D3DXVec3Cross(D3DXVECTOR3* out, const D3DXVECTOR3* a, const D3DXVECTOR3* b)
{
    *out = D3DXVECTOR3(a->y * b->z - a->z * b->y, a->z * b->x - a->x * b->z, a->x * b->y - a->y * b->x);
    return out;
}
D3DXVECTOR3* D3DXVec3Add(D3DXVECTOR3* out, const D3DXVECTOR3* a, const D3DXVECTOR3* b) { *out = *a + *b; return out; }
D3DXVECTOR3* D3DXVec3Subtract(D3DXVECTOR3* out, const D3DXVECTOR3* a, const D3DXVECTOR3* b) { *out = *a - *b; return out; }
D3DXVECTOR3* D3DXVec3Minimize(D3DXVECTOR3* out, const D3DXVECTOR3* a, const D3DXVECTOR3* b)
{
    *out = D3DXVECTOR3(std::min(a->x, b->x), std::min(a->y, b->y), std::min(a->z, b->z));
    return out;
}
D3DXVECTOR3* D3DXVec3Maximize(D3DXVECTOR3* out, const D3DXVECTOR3* a, const D3DXVECTOR3* b)
{
    *out = D3DXVECTOR3(std::max(a->x, b->x), std::max(a->y, b->y), std::max(a->z, b->z));
    return out;
}
D3DXVECTOR3* D3DXVec3Scale(D3DXVECTOR3* out, const D3DXVECTOR3* v, FLOAT s) { *out = *v * s; return out; }
D3DXVECTOR3* D3DXVec3Lerp(D3DXVECTOR3* out, const D3DXVECTOR3* a, const D3DXVECTOR3* b, FLOAT s)
{
    *out = *a + (*b - *a) * s;
    return out;
}
// out may be v itself, as D3DXPlaneFromPoints relies on, because the length is taken before
// anything is stored.
D3DXVECTOR3* D3DXVec3Normalize(D3DXVECTOR3* out, const D3DXVECTOR3* v)
{
    const FLOAT len = D3DXVec3Length(v);
    *out = len == 0.0f ? D3DXVECTOR3(0.0f, 0.0f, 0.0f) : *v / len;
    return out;
}
D3DXVECTOR3* D3DXVec3Hermite(D3DXVECTOR3* out, const D3DXVECTOR3* v1, const D3DXVECTOR3* t1, const D3DXVECTOR3* v2,
                             const D3DXVECTOR3* t2, FLOAT s)
{
    *out = hermite(*v1, *t1, *v2, *t2, s);
    return out;
}
D3DXVECTOR3* D3DXVec3CatmullRom(D3DXVECTOR3* out, const D3DXVECTOR3* v0, const D3DXVECTOR3* v1, const D3DXVECTOR3* v2,
                                const D3DXVECTOR3* v3, FLOAT s)
{
    *out = catmullRom(*v0, *v1, *v2, *v3, s);
    return out;
}
D3DXVECTOR3* D3DXVec3BaryCentric(D3DXVECTOR3* out, const D3DXVECTOR3* v1, const D3DXVECTOR3* v2, const D3DXVECTOR3* v3,
                                 FLOAT f, FLOAT g)
{
    *out = baryCentric(*v1, *v2, *v3, f, g);
    return out;
}
// Takes w as 1 and keeps the transformed w, which clipping or a later perspective divide needs.
D3DXVECTOR4* D3DXVec3Transform(D3DXVECTOR4* out, const D3DXVECTOR3* v, const D3DXMATRIX* m)
{
    const FLOAT x = v->x, y = v->y, z = v->z;
    *out = D3DXVECTOR4(x * m->_11 + y * m->_21 + z * m->_31 + m->_41, x * m->_12 + y * m->_22 + z * m->_32 + m->_42,
                       x * m->_13 + y * m->_23 + z * m->_33 + m->_43, x * m->_14 + y * m->_24 + z * m->_34 + m->_44);
    return out;
}
// Goes through a four-component temporary because the divide needs w, which out has no room for.
// An affine matrix gives w = 1 and the divide changes nothing.
D3DXVECTOR3* D3DXVec3TransformCoord(D3DXVECTOR3* out, const D3DXVECTOR3* v, const D3DXMATRIX* m)
{
    D3DXVECTOR4 t;
    D3DXVec3Transform(&t, v, m);
    *out = D3DXVECTOR3(t.x / t.w, t.y / t.w, t.z / t.w);
    return out;
}
// Uses the upper 3x3 part alone. Under non-uniform scaling a surface normal stays perpendicular
// only if m is the inverse transpose of the matrix that moves the points.
D3DXVECTOR3* D3DXVec3TransformNormal(D3DXVECTOR3* out, const D3DXVECTOR3* v, const D3DXMATRIX* m)
{
    const FLOAT x = v->x, y = v->y, z = v->z;
    *out = D3DXVECTOR3(x * m->_11 + y * m->_21 + z * m->_31, x * m->_12 + y * m->_22 + z * m->_32,
                       x * m->_13 + y * m->_23 + z * m->_33);
    return out;
}
// Writes 16 bytes for each 12-byte input, so an output stride below 16 makes neighbouring results
// overlap.
D3DXVECTOR4* D3DXVec3TransformArray(D3DXVECTOR4* out, UINT outStride, const D3DXVECTOR3* v, UINT vStride,
                                    const D3DXMATRIX* m, UINT n)
{
    for (UINT i = 0; i < n; ++i) D3DXVec3Transform(strided(out, outStride, i), strided(v, vStride, i), m);
    return out;
}
// Works in place when both pointers and both strides match, since an element is read completely
// before it is written.
D3DXVECTOR3* D3DXVec3TransformCoordArray(D3DXVECTOR3* out, UINT outStride, const D3DXVECTOR3* v, UINT vStride,
                                         const D3DXMATRIX* m, UINT n)
{
    for (UINT i = 0; i < n; ++i) D3DXVec3TransformCoord(strided(out, outStride, i), strided(v, vStride, i), m);
    return out;
}
D3DXVECTOR3* D3DXVec3TransformNormalArray(D3DXVECTOR3* out, UINT outStride, const D3DXVECTOR3* v, UINT vStride,
                                          const D3DXMATRIX* m, UINT n)
{
    for (UINT i = 0; i < n; ++i) D3DXVec3TransformNormal(strided(out, outStride, i), strided(v, vStride, i), m);
    return out;
}

namespace {

// Multiplies world, then view, then projection, the order in which a row vector meets them. A null
// matrix counts as the identity.
D3DXMATRIX combined(const D3DXMATRIX* projection, const D3DXMATRIX* view, const D3DXMATRIX* world)
{
    D3DXMATRIX m;
    D3DXMatrixIdentity(&m);
    if (world) m = *world;
    if (view) m = m * *view;
    if (projection) m = m * *projection;
    return m;
}

} // namespace

D3DXVECTOR3* D3DXVec3Project(D3DXVECTOR3* out, const D3DXVECTOR3* v, const D3DVIEWPORT9* viewport,
                             const D3DXMATRIX* projection, const D3DXMATRIX* view, const D3DXMATRIX* world)
{
    const D3DXMATRIX m = combined(projection, view, world);
    D3DXVECTOR3 p;
    D3DXVec3TransformCoord(&p, v, &m);
    if (viewport) {
        // Maps -1 to the left edge and +1 to the right: with X = 0 and Width = 640, a projected x
        // of 0 lands on 320.
        p.x = viewport->X + (1.0f + p.x) * viewport->Width * 0.5f;
        // The sign is flipped because projected y points up while screen y grows downwards; +1
        // lands on the top edge.
        p.y = viewport->Y + (1.0f - p.y) * viewport->Height * 0.5f;
        // Stretches the depth range 0 to 1 over MinZ to MaxZ. Without a viewport the coordinates
        // stay in projected space.
        p.z = viewport->MinZ + p.z * (viewport->MaxZ - viewport->MinZ);
    }
    *out = p;
    return out;
}

D3DXVECTOR3* D3DXVec3Unproject(D3DXVECTOR3* out, const D3DXVECTOR3* v, const D3DVIEWPORT9* viewport,
                               const D3DXMATRIX* projection, const D3DXMATRIX* view, const D3DXMATRIX* world)
{
    const D3DXMATRIX m = combined(projection, view, world);
    D3DXMATRIX inverse;
    // A combined matrix without an inverse, such as one that flattens an axis, cannot be undone;
    // out is then left untouched.
    if (!D3DXMatrixInverse(&inverse, nullptr, &m)) return nullptr;
    D3DXVECTOR3 p = *v;
    if (viewport) {
        // Undoes the mapping in D3DXVec3Project step by step: x = 320 in a 640 wide viewport at X
        // = 0 becomes 0. Width, Height and the depth range must not be zero.
        p.x = 2.0f * (p.x - viewport->X) / viewport->Width - 1.0f;
        p.y = 1.0f - 2.0f * (p.y - viewport->Y) / viewport->Height;
        p.z = (p.z - viewport->MinZ) / (viewport->MaxZ - viewport->MinZ);
    }
    // The divide by w in this call also undoes the perspective divide, so the screen point needs
    // no w of its own.
    D3DXVec3TransformCoord(out, &p, &inverse);
    return out;
}

// ---- 4-D vectors -------------------------------------------------------------------------------

D3DXVECTOR4* D3DXVec4Add(D3DXVECTOR4* out, const D3DXVECTOR4* a, const D3DXVECTOR4* b) { *out = *a + *b; return out; }
D3DXVECTOR4* D3DXVec4Subtract(D3DXVECTOR4* out, const D3DXVECTOR4* a, const D3DXVECTOR4* b) { *out = *a - *b; return out; }
D3DXVECTOR4* D3DXVec4Minimize(D3DXVECTOR4* out, const D3DXVECTOR4* a, const D3DXVECTOR4* b)
{
    *out = D3DXVECTOR4(std::min(a->x, b->x), std::min(a->y, b->y), std::min(a->z, b->z), std::min(a->w, b->w));
    return out;
}
D3DXVECTOR4* D3DXVec4Maximize(D3DXVECTOR4* out, const D3DXVECTOR4* a, const D3DXVECTOR4* b)
{
    *out = D3DXVECTOR4(std::max(a->x, b->x), std::max(a->y, b->y), std::max(a->z, b->z), std::max(a->w, b->w));
    return out;
}
D3DXVECTOR4* D3DXVec4Scale(D3DXVECTOR4* out, const D3DXVECTOR4* v, FLOAT s) { *out = *v * s; return out; }
D3DXVECTOR4* D3DXVec4Lerp(D3DXVECTOR4* out, const D3DXVECTOR4* a, const D3DXVECTOR4* b, FLOAT s)
{
    *out = *a + (*b - *a) * s;
    return out;
}
// Gives a vector perpendicular to u, v and w, or zero when they are linearly dependent.
D3DXVECTOR4* D3DXVec4Cross(D3DXVECTOR4* out, const D3DXVECTOR4* u, const D3DXVECTOR4* v, const D3DXVECTOR4* w)
{
    // Cofactor expansion of the 4x4 determinant whose first row is the unit axes.
    const FLOAT a = v->z * w->w - v->w * w->z, b = v->y * w->w - v->w * w->y, c = v->y * w->z - v->z * w->y;
    // The six values are the 2x2 minors of v and w, each used in two components. For the unit x, y
    // and z axes just c is 1, and the result is (0, 0, 0, -1).
    const FLOAT d = v->x * w->w - v->w * w->x, e = v->x * w->z - v->z * w->x, f = v->x * w->y - v->y * w->x;
    *out = D3DXVECTOR4(u->y * a - u->z * b + u->w * c, -(u->x * a - u->z * d + u->w * e),
                       u->x * b - u->y * d + u->w * f, -(u->x * c - u->y * e + u->z * f));
    return out;
}
// The length includes w, so this is not a perspective divide.
D3DXVECTOR4* D3DXVec4Normalize(D3DXVECTOR4* out, const D3DXVECTOR4* v)
{
    const FLOAT len = D3DXVec4Length(v);
    *out = len == 0.0f ? D3DXVECTOR4(0.0f, 0.0f, 0.0f, 0.0f) : *v / len;
    return out;
}
D3DXVECTOR4* D3DXVec4Hermite(D3DXVECTOR4* out, const D3DXVECTOR4* v1, const D3DXVECTOR4* t1, const D3DXVECTOR4* v2,
                             const D3DXVECTOR4* t2, FLOAT s)
{
    *out = hermite(*v1, *t1, *v2, *t2, s);
    return out;
}
D3DXVECTOR4* D3DXVec4CatmullRom(D3DXVECTOR4* out, const D3DXVECTOR4* v0, const D3DXVECTOR4* v1, const D3DXVECTOR4* v2,
                                const D3DXVECTOR4* v3, FLOAT s)
{
    *out = catmullRom(*v0, *v1, *v2, *v3, s);
    return out;
}
D3DXVECTOR4* D3DXVec4BaryCentric(D3DXVECTOR4* out, const D3DXVECTOR4* v1, const D3DXVECTOR4* v2, const D3DXVECTOR4* v3,
                                 FLOAT f, FLOAT g)
{
    *out = baryCentric(*v1, *v2, *v3, f, g);
    return out;
}
// Uses the w it is given and does not divide, which lets D3DXPlaneTransform pass plane
// coefficients through it.
D3DXVECTOR4* D3DXVec4Transform(D3DXVECTOR4* out, const D3DXVECTOR4* v, const D3DXMATRIX* m)
{
    const FLOAT x = v->x, y = v->y, z = v->z, w = v->w;
    *out = D3DXVECTOR4(x * m->_11 + y * m->_21 + z * m->_31 + w * m->_41, x * m->_12 + y * m->_22 + z * m->_32 + w * m->_42,
                       x * m->_13 + y * m->_23 + z * m->_33 + w * m->_43, x * m->_14 + y * m->_24 + z * m->_34 + w * m->_44);
    return out;
}
D3DXVECTOR4* D3DXVec4TransformArray(D3DXVECTOR4* out, UINT outStride, const D3DXVECTOR4* v, UINT vStride,
                                    const D3DXMATRIX* m, UINT n)
{
    for (UINT i = 0; i < n; ++i) D3DXVec4Transform(strided(out, outStride, i), strided(v, vStride, i), m);
    return out;
}

// ---- planes --------------------------------------------------------------------------------------

D3DXPLANE* D3DXPlaneScale(D3DXPLANE* out, const D3DXPLANE* p, FLOAT s) { *out = *p * s; return out; }
// The length comes from the normal alone, but d is divided as well so that the plane stays where
// it is: (0, 0, 2, -4) becomes (0, 0, 1, -2). A zero normal gives a zero plane.
D3DXPLANE* D3DXPlaneNormalize(D3DXPLANE* out, const D3DXPLANE* p)
{
    const FLOAT len = std::sqrt(p->a * p->a + p->b * p->b + p->c * p->c);
    *out = len == 0.0f ? D3DXPLANE(0.0f, 0.0f, 0.0f, 0.0f) : *p / len;
    return out;
}
// Treats v1 and v2 as two points on an endless line, so the hit may lie outside the segment
// between them.
D3DXVECTOR3* D3DXPlaneIntersectLine(D3DXVECTOR3* out, const D3DXPLANE* p, const D3DXVECTOR3* v1, const D3DXVECTOR3* v2)
{
    const D3DXVECTOR3 direction = *v2 - *v1;
    const FLOAT denominator = D3DXPlaneDotNormal(p, &direction);
    // The line is parallel to the plane or lies in it, so there is no single point; out is not
    // written.
    if (denominator == 0.0f) return nullptr;
    // For the plane (0, 0, 1, -1) and a line from z = 0 to z = 4, this is 1 / 4, and the hit is at
    // z = 1.
    const FLOAT t = -D3DXPlaneDotCoord(p, v1) / denominator;
    *out = *v1 + direction * t;
    return out;
}
// Choosing d as the negated dot product makes the plane equation zero at the point. The normal is
// not rescaled, so distances read from the plane are true ones only if it has unit length.
D3DXPLANE* D3DXPlaneFromPointNormal(D3DXPLANE* out, const D3DXVECTOR3* point, const D3DXVECTOR3* normal)
{
    *out = D3DXPLANE(normal->x, normal->y, normal->z, -D3DXVec3Dot(point, normal));
    return out;
}
// The order of the points decides which way the normal faces: (0,0,0), (1,0,0), (0,1,0) gives (0,
// 0, 1). Points on one line have a zero cross product and end as a zero plane.
D3DXPLANE* D3DXPlaneFromPoints(D3DXPLANE* out, const D3DXVECTOR3* v1, const D3DXVECTOR3* v2, const D3DXVECTOR3* v3)
{
    const D3DXVECTOR3 e1 = *v2 - *v1, e2 = *v3 - *v1;
    D3DXVECTOR3 normal;
    D3DXVec3Cross(&normal, &e1, &e2);
    D3DXVec3Normalize(&normal, &normal);
    return D3DXPlaneFromPointNormal(out, v1, &normal);
}
// Multiplies the coefficients by m as it stands. To move a plane along with points transformed by
// a matrix, pass the inverse transpose of that matrix.
D3DXPLANE* D3DXPlaneTransform(D3DXPLANE* out, const D3DXPLANE* p, const D3DXMATRIX* m)
{
    const D3DXVECTOR4 v(p->a, p->b, p->c, p->d);
    D3DXVECTOR4 t;
    D3DXVec4Transform(&t, &v, m);
    *out = D3DXPLANE(t.x, t.y, t.z, t.w);
    return out;
}
D3DXPLANE* D3DXPlaneTransformArray(D3DXPLANE* out, UINT outStride, const D3DXPLANE* p, UINT pStride,
                                   const D3DXMATRIX* m, UINT n)
{
    for (UINT i = 0; i < n; ++i) D3DXPlaneTransform(strided(out, outStride, i), strided(p, pStride, i), m);
    return out;
}

// ---- colours -------------------------------------------------------------------------------------

D3DXCOLOR* D3DXColorNegative(D3DXCOLOR* out, const D3DXCOLOR* c)
{
    *out = D3DXCOLOR(1.0f - c->r, 1.0f - c->g, 1.0f - c->b, c->a);
    return out;
}
// Sums may exceed 1 and differences may fall below 0; the range is restored only on conversion to
// DWORD.
D3DXCOLOR* D3DXColorAdd(D3DXCOLOR* out, const D3DXCOLOR* a, const D3DXCOLOR* b) { *out = *a + *b; return out; }
D3DXCOLOR* D3DXColorSubtract(D3DXCOLOR* out, const D3DXCOLOR* a, const D3DXCOLOR* b) { *out = *a - *b; return out; }
D3DXCOLOR* D3DXColorScale(D3DXCOLOR* out, const D3DXCOLOR* c, FLOAT s) { *out = *c * s; return out; }
// Alpha is multiplied too, unlike in the negative, saturation and contrast functions, which pass
// it through.
D3DXCOLOR* D3DXColorModulate(D3DXCOLOR* out, const D3DXCOLOR* a, const D3DXCOLOR* b)
{
    *out = D3DXCOLOR(a->r * b->r, a->g * b->g, a->b * b->b, a->a * b->a);
    return out;
}
D3DXCOLOR* D3DXColorLerp(D3DXCOLOR* out, const D3DXCOLOR* a, const D3DXCOLOR* b, FLOAT s)
{
    *out = *a + (*b - *a) * s;
    return out;
}
// s = 0 gives pure grey, 1 keeps the colour and larger values push it away from grey. The weights
// add up to 1, so a grey input stays as it is.
D3DXCOLOR* D3DXColorAdjustSaturation(D3DXCOLOR* out, const D3DXCOLOR* c, FLOAT s)
{
    // Grey by the luminance weights of HDTV (ITU-R BT.709).
    const FLOAT grey = c->r * 0.2125f + c->g * 0.7154f + c->b * 0.0721f;
    *out = D3DXCOLOR(grey + s * (c->r - grey), grey + s * (c->g - grey), grey + s * (c->b - grey), c->a);
    return out;
}
// Scales the distance from mid-grey: with s = 2, 0.75 becomes 1.0 and 0.25 becomes 0.0.
D3DXCOLOR* D3DXColorAdjustContrast(D3DXCOLOR* out, const D3DXCOLOR* c, FLOAT s)
{
    *out = D3DXCOLOR(0.5f + s * (c->r - 0.5f), 0.5f + s * (c->g - 0.5f), 0.5f + s * (c->b - 0.5f), c->a);
    return out;
}

// ---- bounds and intersections --------------------------------------------------------------------

FLOAT D3DXFresnelTerm(FLOAT cosTheta, FLOAT refractionIndex)
{
    const FLOAT c = cosTheta;
    const FLOAT g2 = refractionIndex * refractionIndex + c * c - 1.0f;
    // A negative g2 means total internal reflection. Clamping g to 0 makes a and d both -1 for
    // cosTheta between 0 and 1, and the result is 1.
    const FLOAT g = std::sqrt(std::max(g2, 0.0f));
    // Checking head-on incidence with index 1.5: c = 1 and g = 1.5 give a = 0.2 and d = 1, so 0.04
    // of the light is reflected.
    const FLOAT a = (g - c) / (g + c);
    const FLOAT d = (c * (g + c) - 1.0f) / (c * (g - c) + 1.0f);
    return 0.5f * a * a * (1.0f + d * d);
}

// Cuts the ray's parameter range down to the part inside each pair of parallel faces; the box is
// hit if something is left after three axes. Touching a face or an edge counts as a hit.
BOOL D3DXBoxBoundProbe(const D3DXVECTOR3* min, const D3DXVECTOR3* max, const D3DXVECTOR3* rayPosition,
                       const D3DXVECTOR3* rayDirection)
{
    const FLOAT lo[3] = {min->x, min->y, min->z}, hi[3] = {max->x, max->y, max->z};
    const FLOAT p[3] = {rayPosition->x, rayPosition->y, rayPosition->z};
    const FLOAT d[3] = {rayDirection->x, rayDirection->y, rayDirection->z};
    // Starting at 0 excludes boxes behind the ray and lets a ray that begins inside the box hit.
    FLOAT tNear = 0.0f, tFar = FLT_MAX;
    for (int i = 0; i < 3; ++i) {
        // A ray parallel to these faces stays at one coordinate, so it either misses outright or
        // is not limited by this axis. It also avoids 0 / 0 when the start lies on a face.
        if (d[i] == 0.0f) {
            if (p[i] < lo[i] || p[i] > hi[i]) return FALSE;
            continue;
        }
        FLOAT t1 = (lo[i] - p[i]) / d[i], t2 = (hi[i] - p[i]) / d[i];
        // With a negative direction the ray meets the high face first, so the two distances are
        // put in order.
        if (t1 > t2) std::swap(t1, t2);
        tNear = std::max(tNear, t1);
        tFar = std::min(tFar, t2);
        if (tNear > tFar) return FALSE;
    }
    return TRUE;
}

// Puts the ray into the sphere equation and solves a quadratic in the ray parameter. The direction
// need not be normalised, since its squared length is kept as a.
BOOL D3DXSphereBoundProbe(const D3DXVECTOR3* center, FLOAT radius, const D3DXVECTOR3* rayPosition,
                          const D3DXVECTOR3* rayDirection)
{
    const D3DXVECTOR3 oc = *rayPosition - *center;
    const FLOAT a = D3DXVec3LengthSq(rayDirection);
    const FLOAT b = 2.0f * D3DXVec3Dot(&oc, rayDirection);
    const FLOAT c = D3DXVec3LengthSq(&oc) - radius * radius;
    if (c <= 0.0f) return TRUE;                 // starts inside
    // A ray without direction stays at its start, which is already known to be outside.
    if (a == 0.0f) return FALSE;
    const FLOAT discriminant = b * b - 4.0f * a * c;
    if (discriminant < 0.0f) return FALSE;
    // The start is outside, so both roots have the same sign and testing one decides whether the
    // sphere lies ahead. From z = -5 towards a unit sphere at the origin: a = 1, b = -10, c = 24,
    // and the numerator is 10 + 2.
    return (-b + std::sqrt(discriminant)) >= 0.0f ? TRUE : FALSE;
}

// Starts from the first point, so no artificial extremes are needed and a single point gives a box
// of zero size. stride is in bytes.
HRESULT D3DXComputeBoundingBox(const D3DXVECTOR3* firstPosition, DWORD count, DWORD stride, D3DXVECTOR3* min,
                               D3DXVECTOR3* max)
{
    if (!firstPosition || !min || !max || count == 0) return D3DERR_INVALIDCALL;
    *min = *max = *firstPosition;
    for (DWORD i = 1; i < count; ++i) {
        const D3DXVECTOR3* p = strided(firstPosition, stride, i);
        // min and max serve as both input and output, which works because the result is built
        // before it is stored.
        D3DXVec3Minimize(min, min, p);
        D3DXVec3Maximize(max, max, p);
    }
    return S_OK;
}

// Centres the sphere on the average of the points, so it encloses them but need not be the
// smallest. Points at x = 0, 0 and 3 give centre 1 and radius 2, where 1.5 would do.
HRESULT D3DXComputeBoundingSphere(const D3DXVECTOR3* firstPosition, DWORD count, DWORD stride, D3DXVECTOR3* center,
                                  FLOAT* radius)
{
    if (!firstPosition || !center || !radius || count == 0) return D3DERR_INVALIDCALL;
    D3DXVECTOR3 sum(0.0f, 0.0f, 0.0f);
    for (DWORD i = 0; i < count; ++i) sum += *strided(firstPosition, stride, i);
    *center = sum / static_cast<FLOAT>(count);
    FLOAT r2 = 0.0f;
    // Needs a second pass because the centre is not known until the first ends. Squared distances
    // are compared so that one square root at the end is enough.
    for (DWORD i = 0; i < count; ++i) {
        const D3DXVECTOR3 d = *strided(firstPosition, stride, i) - *center;
        r2 = std::max(r2, D3DXVec3LengthSq(&d));
    }
    *radius = std::sqrt(r2);
    return S_OK;
}

// Solves for the hit directly in the triangle's edge coordinates, without building its plane. The
// output pointers may be null and are written only on a hit.
BOOL D3DXIntersectTri(const D3DXVECTOR3* p0, const D3DXVECTOR3* p1, const D3DXVECTOR3* p2,
                      const D3DXVECTOR3* rayPosition, const D3DXVECTOR3* rayDirection, FLOAT* u, FLOAT* v, FLOAT* dist)
{
    const D3DXVECTOR3 e1 = *p1 - *p0, e2 = *p2 - *p0;
    D3DXVECTOR3 pv;
    D3DXVec3Cross(&pv, rayDirection, &e2);
    const FLOAT det = D3DXVec3Dot(&e1, &pv);
    // Zero means that the ray is parallel to the triangle or that the triangle has no area. Either
    // sign passes, so both faces can be hit.
    if (det == 0.0f) return FALSE;
    const FLOAT inv = 1.0f / det;
    const D3DXVECTOR3 tv = *rayPosition - *p0;
    const FLOAT uu = D3DXVec3Dot(&tv, &pv) * inv;
    if (uu < 0.0f || uu > 1.0f) return FALSE;
    D3DXVECTOR3 qv;
    D3DXVec3Cross(&qv, &tv, &e1);
    const FLOAT vv = D3DXVec3Dot(rayDirection, &qv) * inv;
    // v and u + v bound the remaining two edges. The upper limit on u above is an early exit that
    // this sum also implies once v is not negative.
    if (vv < 0.0f || uu + vv > 1.0f) return FALSE;
    const FLOAT t = D3DXVec3Dot(&e2, &qv) * inv;
    // The plane is met behind the start of the ray.
    if (t < 0.0f) return FALSE;
    // u and v are the weights of p1 and p2, and dist counts lengths of rayDirection. For the
    // triangle (0,0,0), (1,0,0), (0,1,0), a ray from (0.25, 0.25, -2) along (0,0,1) has det = -1
    // and gives 0.25, 0.25 and 2.
    if (u) *u = uu;
    if (v) *v = vv;
    if (dist) *dist = t;
    return TRUE;
}
