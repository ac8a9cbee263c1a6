// D3DX math: vectors, matrices, quaternions, planes and colours with D3DX's own conventions
// (row vectors multiplied on the left, v * M; left-handed helpers by default, "RH" variants too).
#pragma once

#include "platform/d3d9/D3D9.h"

#include <cmath>

// Single precision, so multiplying a FLOAT angle by it does not promote the expression to double.
#define D3DX_PI ((FLOAT)3.141592654f)
#define D3DX_1BYPI ((FLOAT)0.318309886f)
// The argument is parenthesised, so expressions can be passed whole, and an integer works because
// the factor is a FLOAT: D3DXToRadian(90) is 90 * (pi / 180), about 1.5708. The rotation and
// field-of-view helpers below take radians.
#define D3DXToRadian(degree) ((degree) * (D3DX_PI / 180.0f))
#define D3DXToDegree(radian) ((radian) * (180.0f / D3DX_PI))

struct D3DXMATRIX;
struct D3DXQUATERNION;

// Two FLOATs stored back to back with x first. The pointer conversions depend on that layout, so
// adding a member or reordering them would change what callers of the raw-pointer form read and
// write.
struct D3DXVECTOR2 {
    FLOAT x, y;
    // Leaves x and y uninitialised in "D3DXVECTOR2 v;", whereas "D3DXVECTOR2 v{}" zeroes them.
    D3DXVECTOR2() = default;
    D3DXVECTOR2(FLOAT fx, FLOAT fy) : x(fx), y(fy) {}
    // Reads two FLOATs from f without a null check. It is explicit so that a bare pointer does not
    // silently turn into a vector in an expression.
    explicit D3DXVECTOR2(const FLOAT* f) : x(f[0]), y(f[1]) {}
    // Also what makes v[0] and v[1] work, as there is no operator[]: the vector decays to &x and
    // is then indexed, without a bounds check. The pointer aims into this object and lives only as
    // long as it does.
    operator FLOAT*() { return &x; }
    operator const FLOAT*() const { return &x; }
    D3DXVECTOR2& operator+=(const D3DXVECTOR2& v) { x += v.x; y += v.y; return *this; }
    D3DXVECTOR2& operator-=(const D3DXVECTOR2& v) { x -= v.x; y -= v.y; return *this; }
    D3DXVECTOR2& operator*=(FLOAT f) { x *= f; y *= f; return *this; }
    // Divides once and multiplies by the reciprocal, so the last bit can differ from a true
    // per-component division. A zero f is not trapped: (3, 0) / 0 becomes (infinity, NaN), because
    // 0 times infinity is NaN.
    D3DXVECTOR2& operator/=(FLOAT f) { return *this *= 1.0f / f; }
    D3DXVECTOR2 operator+() const { return *this; }
    D3DXVECTOR2 operator-() const { return {-x, -y}; }
    D3DXVECTOR2 operator+(const D3DXVECTOR2& v) const { return {x + v.x, y + v.y}; }
    D3DXVECTOR2 operator-(const D3DXVECTOR2& v) const { return {x - v.x, y - v.y}; }
    D3DXVECTOR2 operator*(FLOAT f) const { return {x * f, y * f}; }
    D3DXVECTOR2 operator/(FLOAT f) const { return *this * (1.0f / f); }
    friend D3DXVECTOR2 operator*(FLOAT f, const D3DXVECTOR2& v) { return v * f; }
    // Exact comparison without tolerance; a NaN component makes a vector unequal even to itself.
    // Without this overload, == would still compile through the pointer conversions and compare
    // addresses instead of values.
    bool operator==(const D3DXVECTOR2& v) const { return x == v.x && y == v.y; }
    bool operator!=(const D3DXVECTOR2& v) const { return !(*this == v); }
};

// Adds functions but no data to D3DVECTOR, so a D3DXVECTOR3 or an array of them can be handed to
// code that expects D3DVECTOR. New data members would break that and the tight 12-byte spacing.
struct D3DXVECTOR3 : public D3DVECTOR {
    D3DXVECTOR3() = default;
    D3DXVECTOR3(FLOAT fx, FLOAT fy, FLOAT fz) : D3DVECTOR{fx, fy, fz} {}
    // Implicit on purpose of use: a plain D3DVECTOR, such as a light's direction, can appear
    // directly in the arithmetic below.
    D3DXVECTOR3(const D3DVECTOR& v) : D3DVECTOR(v) {}
    explicit D3DXVECTOR3(const FLOAT* f) : D3DVECTOR{f[0], f[1], f[2]} {}
    operator FLOAT*() { return &x; }
    operator const FLOAT*() const { return &x; }
    D3DXVECTOR3& operator+=(const D3DXVECTOR3& v) { x += v.x; y += v.y; z += v.z; return *this; }
    D3DXVECTOR3& operator-=(const D3DXVECTOR3& v) { x -= v.x; y -= v.y; z -= v.z; return *this; }
    D3DXVECTOR3& operator*=(FLOAT f) { x *= f; y *= f; z *= f; return *this; }
    D3DXVECTOR3& operator/=(FLOAT f) { return *this *= 1.0f / f; }
    D3DXVECTOR3 operator+() const { return *this; }
    D3DXVECTOR3 operator-() const { return {-x, -y, -z}; }
    D3DXVECTOR3 operator+(const D3DXVECTOR3& v) const { return {x + v.x, y + v.y, z + v.z}; }
    D3DXVECTOR3 operator-(const D3DXVECTOR3& v) const { return {x - v.x, y - v.y, z - v.z}; }
    D3DXVECTOR3 operator*(FLOAT f) const { return {x * f, y * f, z * f}; }
    D3DXVECTOR3 operator/(FLOAT f) const { return *this * (1.0f / f); }
    friend D3DXVECTOR3 operator*(FLOAT f, const D3DXVECTOR3& v) { return v * f; }
    bool operator==(const D3DXVECTOR3& v) const { return x == v.x && y == v.y && z == v.z; }
    bool operator!=(const D3DXVECTOR3& v) const { return !(*this == v); }
};

struct D3DXVECTOR4 {
    FLOAT x, y, z, w;
    D3DXVECTOR4() = default;
    D3DXVECTOR4(FLOAT fx, FLOAT fy, FLOAT fz, FLOAT fw) : x(fx), y(fy), z(fz), w(fw) {}
    // Promotes a 3-D value to homogeneous form. Translation sits in a matrix's fourth row, which
    // is multiplied by w, so fw = 1 makes a point that translation moves and fw = 0 a direction
    // that it leaves alone.
    D3DXVECTOR4(const D3DVECTOR& v, FLOAT fw) : x(v.x), y(v.y), z(v.z), w(fw) {}
    explicit D3DXVECTOR4(const FLOAT* f) : x(f[0]), y(f[1]), z(f[2]), w(f[3]) {}
    operator FLOAT*() { return &x; }
    operator const FLOAT*() const { return &x; }
    D3DXVECTOR4& operator+=(const D3DXVECTOR4& v) { x += v.x; y += v.y; z += v.z; w += v.w; return *this; }
    D3DXVECTOR4& operator-=(const D3DXVECTOR4& v) { x -= v.x; y -= v.y; z -= v.z; w -= v.w; return *this; }
    // Scales w as well. For a homogeneous point this leaves the projected position unchanged: (1,
    // 2, 3, 1) * 2 is (2, 4, 6, 2), which divides back to (1, 2, 3).
    D3DXVECTOR4& operator*=(FLOAT f) { x *= f; y *= f; z *= f; w *= f; return *this; }
    D3DXVECTOR4& operator/=(FLOAT f) { return *this *= 1.0f / f; }
    D3DXVECTOR4 operator+() const { return *this; }
    D3DXVECTOR4 operator-() const { return {-x, -y, -z, -w}; }
    D3DXVECTOR4 operator+(const D3DXVECTOR4& v) const { return {x + v.x, y + v.y, z + v.z, w + v.w}; }
    D3DXVECTOR4 operator-(const D3DXVECTOR4& v) const { return {x - v.x, y - v.y, z - v.z, w - v.w}; }
    D3DXVECTOR4 operator*(FLOAT f) const { return {x * f, y * f, z * f, w * f}; }
    D3DXVECTOR4 operator/(FLOAT f) const { return *this * (1.0f / f); }
    friend D3DXVECTOR4 operator*(FLOAT f, const D3DXVECTOR4& v) { return v * f; }
    bool operator==(const D3DXVECTOR4& v) const { return x == v.x && y == v.y && z == v.z && w == v.w; }
    bool operator!=(const D3DXVECTOR4& v) const { return !(*this == v); }
};

// A 4x4 matrix in D3D's layout: m[row][column], translation in the fourth row.
struct D3DXMATRIX : public D3DMATRIX {
    D3DXMATRIX() = default;
    D3DXMATRIX(const D3DMATRIX& mat) : D3DMATRIX(mat) {}
    explicit D3DXMATRIX(const FLOAT* f);
    // Arguments run row by row, so f41, f42 and f43 are the translation and f14, f24, f34 and f44
    // form the column that produces w.
    D3DXMATRIX(FLOAT f11, FLOAT f12, FLOAT f13, FLOAT f14, FLOAT f21, FLOAT f22, FLOAT f23, FLOAT f24,
               FLOAT f31, FLOAT f32, FLOAT f33, FLOAT f34, FLOAT f41, FLOAT f42, FLOAT f43, FLOAT f44);
    // Both indices are zero-based and unchecked, unlike the one-based _11 names: (3, 0) is _41,
    // the x translation.
    FLOAT& operator()(UINT row, UINT col) { return m[row][col]; }
    FLOAT operator()(UINT row, UINT col) const { return m[row][col]; }
    // Exposes the sixteen elements in row order, so element (row, col) is at index row * 4 + col;
    // (3, 0) is index 12.
    operator FLOAT*() { return &_11; }
    operator const FLOAT*() const { return &_11; }
    // Multiplies mat on the right, so with row vectors mat takes effect after whatever this matrix
    // already does. The order matters: rotating and then translating is not the same as
    // translating and then rotating.
    D3DXMATRIX& operator*=(const D3DXMATRIX& mat);
    D3DXMATRIX& operator+=(const D3DXMATRIX& mat);
    D3DXMATRIX& operator-=(const D3DXMATRIX& mat);
    // Scales the elements themselves, _44 included, so it is not a way to resize geometry: the
    // resulting w grows by the same factor and the divide cancels it. D3DXMatrixScaling builds a
    // matrix that resizes.
    D3DXMATRIX& operator*=(FLOAT f);
    D3DXMATRIX& operator/=(FLOAT f) { return *this *= 1.0f / f; }
    D3DXMATRIX operator+() const { return *this; }
    D3DXMATRIX operator-() const;
    D3DXMATRIX operator*(const D3DXMATRIX& mat) const;
    D3DXMATRIX operator+(const D3DXMATRIX& mat) const;
    D3DXMATRIX operator-(const D3DXMATRIX& mat) const;
    D3DXMATRIX operator*(FLOAT f) const;
    D3DXMATRIX operator/(FLOAT f) const { return *this * (1.0f / f); }
    friend D3DXMATRIX operator*(FLOAT f, const D3DXMATRIX& mat) { return mat * f; }
    bool operator==(const D3DXMATRIX& mat) const;
    bool operator!=(const D3DXMATRIX& mat) const { return !(*this == mat); }
};
using D3DXMATRIXA16 = D3DXMATRIX;
using LPD3DXMATRIX = D3DXMATRIX*;

// Rotation quaternion; D3DX's product q1 * q2 means "rotate by q1, then by q2".
struct D3DXQUATERNION {
    // The vector part comes first and the scalar w last. A turn by an angle about a unit axis is
    // axis * sin(angle / 2) with w = cos(angle / 2), so 90 degrees about z is about (0, 0, 0.7071,
    // 0.7071).
    FLOAT x, y, z, w;
    // Does not produce the identity. The members are left uninitialised, and even "D3DXQUATERNION
    // q{}" gives all zeros, which is no rotation; use D3DXQuaternionIdentity for (0, 0, 0, 1).
    D3DXQUATERNION() = default;
    D3DXQUATERNION(FLOAT fx, FLOAT fy, FLOAT fz, FLOAT fw) : x(fx), y(fy), z(fz), w(fw) {}
    explicit D3DXQUATERNION(const FLOAT* f) : x(f[0]), y(f[1]), z(f[2]), w(f[3]) {}
    operator FLOAT*() { return &x; }
    operator const FLOAT*() const { return &x; }
    D3DXQUATERNION& operator+=(const D3DXQUATERNION& q) { x += q.x; y += q.y; z += q.z; w += q.w; return *this; }
    D3DXQUATERNION& operator-=(const D3DXQUATERNION& q) { x -= q.x; y -= q.y; z -= q.z; w -= q.w; return *this; }
    // Appends q: the result turns by the old value first and by q second, the same reading order
    // as the matrix product.
    D3DXQUATERNION& operator*=(const D3DXQUATERNION& q);
    D3DXQUATERNION& operator*=(FLOAT f) { x *= f; y *= f; z *= f; w *= f; return *this; }
    D3DXQUATERNION& operator/=(FLOAT f) { return *this *= 1.0f / f; }
    D3DXQUATERNION operator+() const { return *this; }
    D3DXQUATERNION operator-() const { return {-x, -y, -z, -w}; }
    // Component-wise sum, useful for blending but not for combining rotations, which is what the
    // quaternion operator* does. The sum is generally not of unit length, so normalise it before
    // using it as a rotation.
    D3DXQUATERNION operator+(const D3DXQUATERNION& q) const { return {x + q.x, y + q.y, z + q.z, w + q.w}; }
    D3DXQUATERNION operator-(const D3DXQUATERNION& q) const { return {x - q.x, y - q.y, z - q.z, w - q.w}; }
    D3DXQUATERNION operator*(const D3DXQUATERNION& q) const;
    D3DXQUATERNION operator*(FLOAT f) const { return {x * f, y * f, z * f, w * f}; }
    D3DXQUATERNION operator/(FLOAT f) const { return *this * (1.0f / f); }
    friend D3DXQUATERNION operator*(FLOAT f, const D3DXQUATERNION& q) { return q * f; }
    // Compares components, not rotations. q and -q describe the same turn yet compare unequal.
    bool operator==(const D3DXQUATERNION& q) const { return x == q.x && y == q.y && z == q.z && w == q.w; }
    bool operator!=(const D3DXQUATERNION& q) const { return !(*this == q); }
};

// Plane a*x + b*y + c*z + d = 0.
struct D3DXPLANE {
    // (a, b, c) is the normal and need not be of unit length; d is minus the dot product of the
    // normal and any point on the plane. The plane y = 2 is (0, 1, 0, -2), and D3DXPlaneDotCoord
    // of (0, 5, 0) with it gives 3.
    FLOAT a, b, c, d;
    D3DXPLANE() = default;
    D3DXPLANE(FLOAT fa, FLOAT fb, FLOAT fc, FLOAT fd) : a(fa), b(fb), c(fc), d(fd) {}
    explicit D3DXPLANE(const FLOAT* f) : a(f[0]), b(f[1]), c(f[2]), d(f[3]) {}
    operator FLOAT*() { return &a; }
    operator const FLOAT*() const { return &a; }
    // Scales d together with the normal, so any non-zero factor keeps the same set of points. A
    // negative factor swaps the front and back sides, and with it the sign of the distance.
    D3DXPLANE& operator*=(FLOAT f) { a *= f; b *= f; c *= f; d *= f; return *this; }
    D3DXPLANE& operator/=(FLOAT f) { return *this *= 1.0f / f; }
    D3DXPLANE operator+() const { return *this; }
    D3DXPLANE operator-() const { return {-a, -b, -c, -d}; }
    D3DXPLANE operator*(FLOAT f) const { return {a * f, b * f, c * f, d * f}; }
    D3DXPLANE operator/(FLOAT f) const { return *this * (1.0f / f); }
    friend D3DXPLANE operator*(FLOAT f, const D3DXPLANE& p) { return p * f; }
    // Compares coefficients, so (0, 1, 0, -2) and (0, 2, 0, -4) are unequal although both describe
    // y = 2. Normalise both first to compare planes, and expect rounding.
    bool operator==(const D3DXPLANE& p) const { return a == p.a && b == p.b && c == p.c && d == p.d; }
    bool operator!=(const D3DXPLANE& p) const { return !(*this == p); }
};

// Floating-point colour; converts to and from a packed D3DCOLOR (0xAARRGGBB).
struct D3DXCOLOR {
    // Memory order is r, g, b, a, whereas the packed form keeps alpha in its top byte. Full
    // intensity is 1.0, but nothing in the struct holds channels to 0..1.
    FLOAT r, g, b, a;
    D3DXCOLOR() = default;
    // Each byte maps to byte / 255: 0x80FF0000 gives r = 1, g = b = 0 and a = 128 / 255, about
    // 0.502. Being implicit, it lets a packed constant be passed where a D3DXCOLOR is expected.
    D3DXCOLOR(DWORD argb);
    D3DXCOLOR(FLOAT fr, FLOAT fg, FLOAT fb, FLOAT fa) : r(fr), g(fg), b(fb), a(fa) {}
    explicit D3DXCOLOR(const FLOAT* f) : r(f[0]), g(f[1]), b(f[2]), a(f[3]) {}
    D3DXCOLOR(const D3DCOLORVALUE& c) : r(c.r), g(c.g), b(c.b), a(c.a) {}
    // Only eight bits per channel survive, so a round trip through DWORD is lossy: 0.5 falls
    // between 127 / 255 and 128 / 255 and cannot come back exactly.
    operator DWORD() const;
    operator FLOAT*() { return &r; }
    operator const FLOAT*() const { return &r; }
    // Lets a colour be assigned straight to D3D9 structures that hold a D3DCOLORVALUE, such as the
    // fields of a material or light.
    operator D3DCOLORVALUE() const { return D3DCOLORVALUE{r, g, b, a}; }
    // Alpha is added like the other channels and nothing is clamped, so the sum of two opaque
    // colours has a = 2. Later steps can still scale such values back into range.
    D3DXCOLOR& operator+=(const D3DXCOLOR& c) { r += c.r; g += c.g; b += c.b; a += c.a; return *this; }
    D3DXCOLOR& operator-=(const D3DXCOLOR& c) { r -= c.r; g -= c.g; b -= c.b; a -= c.a; return *this; }
    D3DXCOLOR& operator*=(FLOAT f) { r *= f; g *= f; b *= f; a *= f; return *this; }
    D3DXCOLOR& operator/=(FLOAT f) { return *this *= 1.0f / f; }
    D3DXCOLOR operator+() const { return *this; }
    D3DXCOLOR operator-() const { return {-r, -g, -b, -a}; }
    D3DXCOLOR operator+(const D3DXCOLOR& c) const { return {r + c.r, g + c.g, b + c.b, a + c.a}; }
    D3DXCOLOR operator-(const D3DXCOLOR& c) const { return {r - c.r, g - c.g, b - c.b, a - c.a}; }
    D3DXCOLOR operator*(FLOAT f) const { return {r * f, g * f, b * f, a * f}; }
    D3DXCOLOR operator/(FLOAT f) const { return *this * (1.0f / f); }
    friend D3DXCOLOR operator*(FLOAT f, const D3DXCOLOR& c) { return c * f; }
    bool operator==(const D3DXCOLOR& c) const { return r == c.r && g == c.g && b == c.b && a == c.a; }
    bool operator!=(const D3DXCOLOR& c) const { return !(*this == c); }
};

// ---- 2-D vectors -------------------------------------------------------------------------------
inline FLOAT D3DXVec2Length(const D3DXVECTOR2* v) { return std::sqrt(v->x * v->x + v->y * v->y); }
// Skips the square root; compare it with a squared limit. (3, 4) gives 25, which is below 6 * 6,
// so the vector is shorter than 6.
inline FLOAT D3DXVec2LengthSq(const D3DXVECTOR2* v) { return v->x * v->x + v->y * v->y; }
// For unit vectors this is the cosine of the angle between them: 1 when aligned, 0 when
// perpendicular, -1 when opposed.
inline FLOAT D3DXVec2Dot(const D3DXVECTOR2* a, const D3DXVECTOR2* b) { return a->x * b->x + a->y * b->y; }
// z of the 3-D cross product: positive when b lies counter-clockwise of a.
inline FLOAT D3DXVec2CCW(const D3DXVECTOR2* a, const D3DXVECTOR2* b) { return a->x * b->y - a->y * b->x; }
// The functions taking out return it, so a call can be nested as the argument of another. Those
// that can fail return null instead, as their own comments say, and must be checked before
// nesting.
D3DXVECTOR2* D3DXVec2Add(D3DXVECTOR2* out, const D3DXVECTOR2* a, const D3DXVECTOR2* b);
D3DXVECTOR2* D3DXVec2Subtract(D3DXVECTOR2* out, const D3DXVECTOR2* a, const D3DXVECTOR2* b);
// Works per component, so the result need not equal either input: (1, 5) and (3, 2) give (1, 2).
// Together with D3DXVec2Maximize it grows a bounding rectangle point by point.
D3DXVECTOR2* D3DXVec2Minimize(D3DXVECTOR2* out, const D3DXVECTOR2* a, const D3DXVECTOR2* b);
D3DXVECTOR2* D3DXVec2Maximize(D3DXVECTOR2* out, const D3DXVECTOR2* a, const D3DXVECTOR2* b);
D3DXVECTOR2* D3DXVec2Scale(D3DXVECTOR2* out, const D3DXVECTOR2* v, FLOAT s);
// Computes a + s * (b - a). s is not limited to 0..1: 0 gives a, 1 gives b, and 1.5 runs past b by
// half the gap.
D3DXVECTOR2* D3DXVec2Lerp(D3DXVECTOR2* out, const D3DXVECTOR2* a, const D3DXVECTOR2* b, FLOAT s);
// A zero vector normalises to zero.
D3DXVECTOR2* D3DXVec2Normalize(D3DXVECTOR2* out, const D3DXVECTOR2* v);
// Cubic from v1 with tangent t1 at s = 0 to v2 with tangent t2 at s = 1. Halfway, the weights are
// 0.5 for each point, 0.125 for t1 and -0.125 for t2.
D3DXVECTOR2* D3DXVec2Hermite(D3DXVECTOR2* out, const D3DXVECTOR2* v1, const D3DXVECTOR2* t1,
                             const D3DXVECTOR2* v2, const D3DXVECTOR2* t2, FLOAT s);
// Interpolates only between v1 and v2; v0 and v3 shape the tangents, (v2 - v0) / 2 and (v3 - v1) /
// 2. Moving all four points on by one gives the next segment, which shares its tangent at the
// join, so the path stays smooth.
D3DXVECTOR2* D3DXVec2CatmullRom(D3DXVECTOR2* out, const D3DXVECTOR2* v0, const D3DXVECTOR2* v1,
                                const D3DXVECTOR2* v2, const D3DXVECTOR2* v3, FLOAT s);
// Computes v1 + f * (v2 - v1) + g * (v3 - v1). The point lies within the triangle when f and g are
// not negative and f + g is at most 1; f = g = 1/3 gives the centroid.
D3DXVECTOR2* D3DXVec2BaryCentric(D3DXVECTOR2* out, const D3DXVECTOR2* v1, const D3DXVECTOR2* v2,
                                 const D3DXVECTOR2* v3, FLOAT f, FLOAT g);
// Treats v as (x, y, 0, 1) and keeps all four results, w undivided.
D3DXVECTOR4* D3DXVec2Transform(D3DXVECTOR4* out, const D3DXVECTOR2* v, const D3DXMATRIX* m);
// Takes the same (x, y, 0, 1) but divides by the resulting w. Under a translation by (10, 20, 0),
// (1, 2) becomes (11, 22), whereas D3DXVec2TransformNormal leaves it at (1, 2).
D3DXVECTOR2* D3DXVec2TransformCoord(D3DXVECTOR2* out, const D3DXVECTOR2* v, const D3DXMATRIX* m);
D3DXVECTOR2* D3DXVec2TransformNormal(D3DXVECTOR2* out, const D3DXVECTOR2* v, const D3DXMATRIX* m);

// ---- 3-D vectors -------------------------------------------------------------------------------
inline FLOAT D3DXVec3Length(const D3DXVECTOR3* v) { return std::sqrt(v->x * v->x + v->y * v->y + v->z * v->z); }
inline FLOAT D3DXVec3LengthSq(const D3DXVECTOR3* v) { return v->x * v->x + v->y * v->y + v->z * v->z; }
inline FLOAT D3DXVec3Dot(const D3DXVECTOR3* a, const D3DXVECTOR3* b) { return a->x * b->x + a->y * b->y + a->z * b->z; }
// Order matters: swapping a and b negates the result. x cross y is z, and parallel inputs give a
// zero vector, which has no direction to normalise.
D3DXVECTOR3* D3DXVec3Cross(D3DXVECTOR3* out, const D3DXVECTOR3* a, const D3DXVECTOR3* b);
D3DXVECTOR3* D3DXVec3Add(D3DXVECTOR3* out, const D3DXVECTOR3* a, const D3DXVECTOR3* b);
D3DXVECTOR3* D3DXVec3Subtract(D3DXVECTOR3* out, const D3DXVECTOR3* a, const D3DXVECTOR3* b);
D3DXVECTOR3* D3DXVec3Minimize(D3DXVECTOR3* out, const D3DXVECTOR3* a, const D3DXVECTOR3* b);
D3DXVECTOR3* D3DXVec3Maximize(D3DXVECTOR3* out, const D3DXVECTOR3* a, const D3DXVECTOR3* b);
D3DXVECTOR3* D3DXVec3Scale(D3DXVECTOR3* out, const D3DXVECTOR3* v, FLOAT s);
D3DXVECTOR3* D3DXVec3Lerp(D3DXVECTOR3* out, const D3DXVECTOR3* a, const D3DXVECTOR3* b, FLOAT s);
D3DXVECTOR3* D3DXVec3Normalize(D3DXVECTOR3* out, const D3DXVECTOR3* v);
D3DXVECTOR3* D3DXVec3Hermite(D3DXVECTOR3* out, const D3DXVECTOR3* v1, const D3DXVECTOR3* t1,
                             const D3DXVECTOR3* v2, const D3DXVECTOR3* t2, FLOAT s);
// Passes through v1 at s = 0 and v2 at s = 1.
D3DXVECTOR3* D3DXVec3CatmullRom(D3DXVECTOR3* out, const D3DXVECTOR3* v0, const D3DXVECTOR3* v1,
                                const D3DXVECTOR3* v2, const D3DXVECTOR3* v3, FLOAT s);
// Same weighting as the 2-D form. The u and v from D3DXIntersectTri fit f and g when the corners
// are passed in the same order, which interpolates normals or other vertex data at the hit.
D3DXVECTOR3* D3DXVec3BaryCentric(D3DXVECTOR3* out, const D3DXVECTOR3* v1, const D3DXVECTOR3* v2,
                                 const D3DXVECTOR3* v3, FLOAT f, FLOAT g);
// (x, y, z, 1) * m.
D3DXVECTOR4* D3DXVec3Transform(D3DXVECTOR4* out, const D3DXVECTOR3* v, const D3DXMATRIX* m);
// (x, y, z, 1) * m, divided by the resulting w.
D3DXVECTOR3* D3DXVec3TransformCoord(D3DXVECTOR3* out, const D3DXVECTOR3* v, const D3DXMATRIX* m);
// (x, y, z, 0) * m: direction only, no translation.
D3DXVECTOR3* D3DXVec3TransformNormal(D3DXVECTOR3* out, const D3DXVECTOR3* v, const D3DXMATRIX* m);
// Strides are in bytes, not elements, so positions can be read straight out of interleaved
// vertices: 12 bytes of position, 12 of normal and 8 of texture coordinates need vStride = 32. The
// output stride must leave room for a 16-byte D3DXVECTOR4.
D3DXVECTOR4* D3DXVec3TransformArray(D3DXVECTOR4* out, UINT outStride, const D3DXVECTOR3* v, UINT vStride,
                                    const D3DXMATRIX* m, UINT n);
D3DXVECTOR3* D3DXVec3TransformCoordArray(D3DXVECTOR3* out, UINT outStride, const D3DXVECTOR3* v, UINT vStride,
                                         const D3DXMATRIX* m, UINT n);
// Scale in m also changes lengths, so renormalise afterwards if unit length matters. Surface
// normals under uneven scaling need the inverse transpose of the point matrix to stay
// perpendicular to the surface.
D3DXVECTOR3* D3DXVec3TransformNormalArray(D3DXVECTOR3* out, UINT outStride, const D3DXVECTOR3* v, UINT vStride,
                                          const D3DXMATRIX* m, UINT n);
// Object space to viewport pixels (x, y) and depth (z); a null matrix counts as the identity.
D3DXVECTOR3* D3DXVec3Project(D3DXVECTOR3* out, const D3DXVECTOR3* v, const D3DVIEWPORT9* viewport,
                             const D3DXMATRIX* projection, const D3DXMATRIX* view, const D3DXMATRIX* world);
// The inverse of D3DXVec3Project; null when the combined matrix has no inverse.
D3DXVECTOR3* D3DXVec3Unproject(D3DXVECTOR3* out, const D3DXVECTOR3* v, const D3DVIEWPORT9* viewport,
                               const D3DXMATRIX* projection, const D3DXMATRIX* view, const D3DXMATRIX* world);

// ---- 4-D vectors -------------------------------------------------------------------------------
inline FLOAT D3DXVec4Length(const D3DXVECTOR4* v) { return std::sqrt(v->x * v->x + v->y * v->y + v->z * v->z + v->w * v->w); }
inline FLOAT D3DXVec4LengthSq(const D3DXVECTOR4* v) { return v->x * v->x + v->y * v->y + v->z * v->z + v->w * v->w; }
inline FLOAT D3DXVec4Dot(const D3DXVECTOR4* a, const D3DXVECTOR4* b) { return a->x * b->x + a->y * b->y + a->z * b->z + a->w * b->w; }
D3DXVECTOR4* D3DXVec4Add(D3DXVECTOR4* out, const D3DXVECTOR4* a, const D3DXVECTOR4* b);
D3DXVECTOR4* D3DXVec4Subtract(D3DXVECTOR4* out, const D3DXVECTOR4* a, const D3DXVECTOR4* b);
D3DXVECTOR4* D3DXVec4Minimize(D3DXVECTOR4* out, const D3DXVECTOR4* a, const D3DXVECTOR4* b);
D3DXVECTOR4* D3DXVec4Maximize(D3DXVECTOR4* out, const D3DXVECTOR4* a, const D3DXVECTOR4* b);
D3DXVECTOR4* D3DXVec4Scale(D3DXVECTOR4* out, const D3DXVECTOR4* v, FLOAT s);
D3DXVECTOR4* D3DXVec4Lerp(D3DXVECTOR4* out, const D3DXVECTOR4* a, const D3DXVECTOR4* b, FLOAT s);
// The four-dimensional cross product: the vector orthogonal to v1, v2 and v3.
D3DXVECTOR4* D3DXVec4Cross(D3DXVECTOR4* out, const D3DXVECTOR4* v1, const D3DXVECTOR4* v2, const D3DXVECTOR4* v3);
// Divides by the length over all four components. This is not the homogeneous divide by w, which
// D3DXVec3TransformCoord performs.
D3DXVECTOR4* D3DXVec4Normalize(D3DXVECTOR4* out, const D3DXVECTOR4* v);
D3DXVECTOR4* D3DXVec4Hermite(D3DXVECTOR4* out, const D3DXVECTOR4* v1, const D3DXVECTOR4* t1,
                             const D3DXVECTOR4* v2, const D3DXVECTOR4* t2, FLOAT s);
D3DXVECTOR4* D3DXVec4CatmullRom(D3DXVECTOR4* out, const D3DXVECTOR4* v0, const D3DXVECTOR4* v1,
                                const D3DXVECTOR4* v2, const D3DXVECTOR4* v3, FLOAT s);
D3DXVECTOR4* D3DXVec4BaryCentric(D3DXVECTOR4* out, const D3DXVECTOR4* v1, const D3DXVECTOR4* v2,
                                 const D3DXVECTOR4* v3, FLOAT f, FLOAT g);
// Uses v's own w instead of assuming 1, so it can carry on from a D3DXVec3Transform result.
D3DXVECTOR4* D3DXVec4Transform(D3DXVECTOR4* out, const D3DXVECTOR4* v, const D3DXMATRIX* m);
D3DXVECTOR4* D3DXVec4TransformArray(D3DXVECTOR4* out, UINT outStride, const D3DXVECTOR4* v, UINT vStride,
                                    const D3DXMATRIX* m, UINT n);

// ---- matrices ------------------------------------------------------------------------------------
D3DXMATRIX* D3DXMatrixIdentity(D3DXMATRIX* out);
BOOL D3DXMatrixIsIdentity(const D3DXMATRIX* m);
// Zero means no inverse exists, and a negative value means the matrix mirrors and so reverses
// triangle winding. Scaling by (2, 3, 4) gives 24.
FLOAT D3DXMatrixDeterminant(const D3DXMATRIX* m);
// Splits an affine matrix into scale, rotation and translation; D3DERR_INVALIDCALL when a scale is 0.
HRESULT D3DXMatrixDecompose(D3DXVECTOR3* outScale, D3DXQUATERNION* outRotation, D3DXVECTOR3* outTranslation,
                            const D3DXMATRIX* m);
// For a pure rotation this is also the inverse. Applied to the result of D3DXMatrixInverse, it
// yields the matrix that D3DXPlaneTransform needs.
D3DXMATRIX* D3DXMatrixTranspose(D3DXMATRIX* out, const D3DXMATRIX* m);
// out = a * b: apply a, then b. out may alias a or b.
D3DXMATRIX* D3DXMatrixMultiply(D3DXMATRIX* out, const D3DXMATRIX* a, const D3DXMATRIX* b);
// Gives the transpose of a * b in one call, the form wanted for shader constants, since HLSL
// stores matrices by column by default.
D3DXMATRIX* D3DXMatrixMultiplyTranspose(D3DXMATRIX* out, const D3DXMATRIX* a, const D3DXMATRIX* b);
// Null (out untouched) when m is singular; determinant may be null.
D3DXMATRIX* D3DXMatrixInverse(D3DXMATRIX* out, FLOAT* determinant, const D3DXMATRIX* m);
// A zero factor flattens that axis and makes the matrix singular, so D3DXMatrixInverse then
// returns null.
D3DXMATRIX* D3DXMatrixScaling(D3DXMATRIX* out, FLOAT sx, FLOAT sy, FLOAT sz);
D3DXMATRIX* D3DXMatrixTranslation(D3DXMATRIX* out, FLOAT x, FLOAT y, FLOAT z);
// Rotations turn clockwise when looking along the axis toward the origin (left-handed).
D3DXMATRIX* D3DXMatrixRotationX(D3DXMATRIX* out, FLOAT angle);
D3DXMATRIX* D3DXMatrixRotationY(D3DXMATRIX* out, FLOAT angle);
// With row vectors, a turn of 90 degrees takes (1, 0, 0) to (0, 1, 0).
D3DXMATRIX* D3DXMatrixRotationZ(D3DXMATRIX* out, FLOAT angle);
D3DXMATRIX* D3DXMatrixRotationAxis(D3DXMATRIX* out, const D3DXVECTOR3* axis, FLOAT angle);
// Expects a unit quaternion; normalise q first if it comes from a long chain of products or a
// component-wise blend.
D3DXMATRIX* D3DXMatrixRotationQuaternion(D3DXMATRIX* out, const D3DXQUATERNION* q);
// Roll about z, then pitch about x, then yaw about y.
D3DXMATRIX* D3DXMatrixRotationYawPitchRoll(D3DXMATRIX* out, FLOAT yaw, FLOAT pitch, FLOAT roll);
// Scales first, about scalingCenter and along axes turned by scalingRotation, then rotates about
// rotationCenter, then translates. A null pointer drops its step. With scalingCenter (1, 0, 0) and
// x scaled by 2, (1, 0, 0) stays put and (2, 0, 0) goes to (3, 0, 0).
D3DXMATRIX* D3DXMatrixTransformation(D3DXMATRIX* out, const D3DXVECTOR3* scalingCenter,
                                     const D3DXQUATERNION* scalingRotation, const D3DXVECTOR3* scaling,
                                     const D3DXVECTOR3* rotationCenter, const D3DXQUATERNION* rotation,
                                     const D3DXVECTOR3* translation);
// The planar counterpart: both rotations are angles in radians about z, and z itself passes
// through unchanged.
D3DXMATRIX* D3DXMatrixTransformation2D(D3DXMATRIX* out, const D3DXVECTOR2* scalingCenter, FLOAT scalingRotation,
                                       const D3DXVECTOR2* scaling, const D3DXVECTOR2* rotationCenter, FLOAT rotation,
                                       const D3DXVECTOR2* translation);
// One uniform scale about the origin, then rotation about rotationCenter, then translation. The
// centre affects only the rotation, not the scaling.
D3DXMATRIX* D3DXMatrixAffineTransformation(D3DXMATRIX* out, FLOAT scaling, const D3DXVECTOR3* rotationCenter,
                                           const D3DXQUATERNION* rotation, const D3DXVECTOR3* translation);
D3DXMATRIX* D3DXMatrixAffineTransformation2D(D3DXMATRIX* out, FLOAT scaling, const D3DXVECTOR2* rotationCenter,
                                             FLOAT rotation, const D3DXVECTOR2* translation);
// Builds a view matrix whose z axis points from eye to at, with the eye moved to the origin: for
// an eye at (0, 0, -5) looking at the origin, the origin lands at (0, 0, 5). eye and at must
// differ, and up must not be parallel to the line of sight, or a cross product vanishes and the
// axes are undefined.
D3DXMATRIX* D3DXMatrixLookAtLH(D3DXMATRIX* out, const D3DXVECTOR3* eye, const D3DXVECTOR3* at, const D3DXVECTOR3* up);
// Here z points from at back to the eye, so what the camera sees has negative z. Pair it with an
// RH projection; mixing the two hands puts the scene behind the camera.
D3DXMATRIX* D3DXMatrixLookAtRH(D3DXMATRIX* out, const D3DXVECTOR3* eye, const D3DXVECTOR3* at, const D3DXVECTOR3* up);
// w and h are the size of the view volume at the near plane, not pixels or angles. Depth zn maps
// to 0 and zf to 1, so both must be positive and different.
D3DXMATRIX* D3DXMatrixPerspectiveLH(D3DXMATRIX* out, FLOAT w, FLOAT h, FLOAT zn, FLOAT zf);
D3DXMATRIX* D3DXMatrixPerspectiveRH(D3DXMATRIX* out, FLOAT w, FLOAT h, FLOAT zn, FLOAT zf);
// fovy is the full vertical angle in radians and aspect is width over height. The y scale is the
// cotangent of fovy / 2 and the x scale is that divided by aspect: 90 degrees at 16:9 gives 1 and
// 0.5625.
D3DXMATRIX* D3DXMatrixPerspectiveFovLH(D3DXMATRIX* out, FLOAT fovy, FLOAT aspect, FLOAT zn, FLOAT zf);
D3DXMATRIX* D3DXMatrixPerspectiveFovRH(D3DXMATRIX* out, FLOAT fovy, FLOAT aspect, FLOAT zn, FLOAT zf);
// Takes the window's edges on the near plane, so the view axis need not pass through its middle.
// With l = -r and b = -t it matches D3DXMatrixPerspectiveLH.
D3DXMATRIX* D3DXMatrixPerspectiveOffCenterLH(D3DXMATRIX* out, FLOAT l, FLOAT r, FLOAT b, FLOAT t, FLOAT zn, FLOAT zf);
D3DXMATRIX* D3DXMatrixPerspectiveOffCenterRH(D3DXMATRIX* out, FLOAT l, FLOAT r, FLOAT b, FLOAT t, FLOAT zn, FLOAT zf);
// w stays 1, so size does not shrink with distance and depth is linear: with zn = 0 and zf = 100,
// z = 25 maps to 0.25.
D3DXMATRIX* D3DXMatrixOrthoLH(D3DXMATRIX* out, FLOAT w, FLOAT h, FLOAT zn, FLOAT zf);
D3DXMATRIX* D3DXMatrixOrthoRH(D3DXMATRIX* out, FLOAT w, FLOAT h, FLOAT zn, FLOAT zf);
// Maps l and r to -1 and 1, and b and t likewise. Passing l = 0, r = 800, b = 600, t = 0 gives 2-D
// coordinates with the origin at the top left and y growing downward.
D3DXMATRIX* D3DXMatrixOrthoOffCenterLH(D3DXMATRIX* out, FLOAT l, FLOAT r, FLOAT b, FLOAT t, FLOAT zn, FLOAT zf);
D3DXMATRIX* D3DXMatrixOrthoOffCenterRH(D3DXMATRIX* out, FLOAT l, FLOAT r, FLOAT b, FLOAT t, FLOAT zn, FLOAT zf);
// Flattens geometry onto a plane as seen from a light (w = 0: directional, w = 1: point light).
D3DXMATRIX* D3DXMatrixShadow(D3DXMATRIX* out, const D3DXVECTOR4* light, const D3DXPLANE* plane);
// Mirrors across the plane: for y = 0, (1, 2, 3) becomes (1, -2, 3). Mirroring reverses triangle
// winding, so the cull mode has to be swapped when drawing with it.
D3DXMATRIX* D3DXMatrixReflect(D3DXMATRIX* out, const D3DXPLANE* plane);

// ---- quaternions ---------------------------------------------------------------------------------
inline FLOAT D3DXQuaternionLength(const D3DXQUATERNION* q) { return std::sqrt(q->x * q->x + q->y * q->y + q->z * q->z + q->w * q->w); }
inline FLOAT D3DXQuaternionLengthSq(const D3DXQUATERNION* q) { return q->x * q->x + q->y * q->y + q->z * q->z + q->w * q->w; }
// For unit quaternions the magnitude is the cosine of half the angle between the rotations. A
// negative sign means one must be negated to interpolate along the shorter arc.
inline FLOAT D3DXQuaternionDot(const D3DXQUATERNION* a, const D3DXQUATERNION* b) { return a->x * b->x + a->y * b->y + a->z * b->z + a->w * b->w; }
D3DXQUATERNION* D3DXQuaternionIdentity(D3DXQUATERNION* out);
BOOL D3DXQuaternionIsIdentity(const D3DXQUATERNION* q);
// Negates x, y and z and keeps w. For a unit quaternion that is already the inverse; for other
// lengths use D3DXQuaternionInverse, which also divides by the squared length.
D3DXQUATERNION* D3DXQuaternionConjugate(D3DXQUATERNION* out, const D3DXQUATERNION* q);
void D3DXQuaternionToAxisAngle(const D3DXQUATERNION* q, D3DXVECTOR3* axis, FLOAT* angle);
// Expects a pure rotation. Remove any scale first, as D3DXMatrixDecompose does, or the elements no
// longer describe a unit quaternion.
D3DXQUATERNION* D3DXQuaternionRotationMatrix(D3DXQUATERNION* out, const D3DXMATRIX* m);
D3DXQUATERNION* D3DXQuaternionRotationAxis(D3DXQUATERNION* out, const D3DXVECTOR3* axis, FLOAT angle);
// Applies the angles in the same order as D3DXMatrixRotationYawPitchRoll: roll, pitch, then yaw.
D3DXQUATERNION* D3DXQuaternionRotationYawPitchRoll(D3DXQUATERNION* out, FLOAT yaw, FLOAT pitch, FLOAT roll);
// Rotation by a followed by rotation by b (the Hamilton product b * a).
D3DXQUATERNION* D3DXQuaternionMultiply(D3DXQUATERNION* out, const D3DXQUATERNION* a, const D3DXQUATERNION* b);
D3DXQUATERNION* D3DXQuaternionNormalize(D3DXQUATERNION* out, const D3DXQUATERNION* q);
D3DXQUATERNION* D3DXQuaternionInverse(D3DXQUATERNION* out, const D3DXQUATERNION* q);
// For a unit quaternion the result has w = 0 and holds the axis times half the angle: 90 degrees
// about z gives about (0, 0, 0.7854, 0). D3DXQuaternionExp turns that back into (0, 0, 0.7071,
// 0.7071).
D3DXQUATERNION* D3DXQuaternionLn(D3DXQUATERNION* out, const D3DXQUATERNION* q);
D3DXQUATERNION* D3DXQuaternionExp(D3DXQUATERNION* out, const D3DXQUATERNION* q);
// Spherical interpolation along the shorter arc.
D3DXQUATERNION* D3DXQuaternionSlerp(D3DXQUATERNION* out, const D3DXQUATERNION* a, const D3DXQUATERNION* b, FLOAT t);
// Blends two slerps, q1 to c and a to b, with weight 2 * t * (1 - t). That weight is 0 at both
// ends, so the curve meets q1 at t = 0 and c at t = 1, while a and b only bend the path between
// them.
D3DXQUATERNION* D3DXQuaternionSquad(D3DXQUATERNION* out, const D3DXQUATERNION* q1, const D3DXQUATERNION* a,
                                    const D3DXQUATERNION* b, const D3DXQUATERNION* c, FLOAT t);
// Prepares the segment from q1 to q2 out of four consecutive keys. Pass outA, outB and outC with
// q1 to D3DXQuaternionSquad; use outC instead of q2, since its sign may have been flipped to keep
// to the shorter arc.
void D3DXQuaternionSquadSetup(D3DXQUATERNION* outA, D3DXQUATERNION* outB, D3DXQUATERNION* outC,
                              const D3DXQUATERNION* q0, const D3DXQUATERNION* q1, const D3DXQUATERNION* q2,
                              const D3DXQUATERNION* q3);
// Slerps from q1 towards q2 and towards q3 by f + g, then between those two results by g / (f +
// g). When f + g is 0 the answer is q1, as that ratio is undefined.
D3DXQUATERNION* D3DXQuaternionBaryCentric(D3DXQUATERNION* out, const D3DXQUATERNION* q1, const D3DXQUATERNION* q2,
                                          const D3DXQUATERNION* q3, FLOAT f, FLOAT g);

// ---- planes --------------------------------------------------------------------------------------
inline FLOAT D3DXPlaneDot(const D3DXPLANE* p, const D3DXVECTOR4* v) { return p->a * v->x + p->b * v->y + p->c * v->z + p->d * v->w; }
// Signed distance (times the normal's length) of a point from the plane.
inline FLOAT D3DXPlaneDotCoord(const D3DXPLANE* p, const D3DXVECTOR3* v) { return p->a * v->x + p->b * v->y + p->c * v->z + p->d; }
// Leaves d out, so it suits directions: 0 means v runs parallel to the plane, and the sign tells
// whether it heads towards the normal's side.
inline FLOAT D3DXPlaneDotNormal(const D3DXPLANE* p, const D3DXVECTOR3* v) { return p->a * v->x + p->b * v->y + p->c * v->z; }
D3DXPLANE* D3DXPlaneScale(D3DXPLANE* out, const D3DXPLANE* p, FLOAT s);
// Divides all four coefficients by the normal's length, so (0, 2, 0, -4) becomes (0, 1, 0, -2).
// After that, D3DXPlaneDotCoord returns a true distance.
D3DXPLANE* D3DXPlaneNormalize(D3DXPLANE* out, const D3DXPLANE* p);
// Where the infinite line through v1 and v2 meets the plane; null when it runs parallel to it.
D3DXVECTOR3* D3DXPlaneIntersectLine(D3DXVECTOR3* out, const D3DXPLANE* p, const D3DXVECTOR3* v1, const D3DXVECTOR3* v2);
// Takes the normal as given and sets d to minus its dot product with point: (0, 2, 0) with normal
// (0, 1, 0) gives (0, 1, 0, -2).
D3DXPLANE* D3DXPlaneFromPointNormal(D3DXPLANE* out, const D3DXVECTOR3* point, const D3DXVECTOR3* normal);
// Normal = normalise((v2 - v1) x (v3 - v1)): clockwise points face the viewer (left-handed).
D3DXPLANE* D3DXPlaneFromPoints(D3DXPLANE* out, const D3DXVECTOR3* v1, const D3DXVECTOR3* v2, const D3DXVECTOR3* v3);
// m must be the inverse transpose of the transformation to apply.
D3DXPLANE* D3DXPlaneTransform(D3DXPLANE* out, const D3DXPLANE* p, const D3DXMATRIX* m);
D3DXPLANE* D3DXPlaneTransformArray(D3DXPLANE* out, UINT outStride, const D3DXPLANE* p, UINT pStride,
                                   const D3DXMATRIX* m, UINT n);

// ---- colours -------------------------------------------------------------------------------------
D3DXCOLOR* D3DXColorNegative(D3DXCOLOR* out, const D3DXCOLOR* c);
D3DXCOLOR* D3DXColorAdd(D3DXCOLOR* out, const D3DXCOLOR* a, const D3DXCOLOR* b);
D3DXCOLOR* D3DXColorSubtract(D3DXCOLOR* out, const D3DXCOLOR* a, const D3DXCOLOR* b);
// Scales alpha too, so dimming with s = 0.5 also makes an opaque colour half transparent.
D3DXCOLOR* D3DXColorScale(D3DXCOLOR* out, const D3DXCOLOR* c, FLOAT s);
// Multiplies channel by channel: white with full alpha leaves the other colour unchanged, and a
// zero channel removes it.
D3DXCOLOR* D3DXColorModulate(D3DXCOLOR* out, const D3DXCOLOR* a, const D3DXCOLOR* b);
D3DXCOLOR* D3DXColorLerp(D3DXCOLOR* out, const D3DXCOLOR* a, const D3DXCOLOR* b, FLOAT s);
// Moves between the colour's grey level at s = 0 and the colour itself at s = 1; larger values
// push it further from grey.
D3DXCOLOR* D3DXColorAdjustSaturation(D3DXCOLOR* out, const D3DXCOLOR* c, FLOAT s);
// Moves between mid grey at s = 0 and the colour itself at s = 1, pivoting on 0.5: with s = 2, a
// channel at 0.75 becomes 1.0 and one at 0.25 becomes 0.
D3DXCOLOR* D3DXColorAdjustContrast(D3DXCOLOR* out, const D3DXCOLOR* c, FLOAT s);

// ---- bounds and intersections --------------------------------------------------------------------
FLOAT D3DXFresnelTerm(FLOAT cosTheta, FLOAT refractionIndex);
// Whether the ray (from pos along dir, forward only) touches the axis-aligned box.
BOOL D3DXBoxBoundProbe(const D3DXVECTOR3* min, const D3DXVECTOR3* max, const D3DXVECTOR3* rayPosition,
                       const D3DXVECTOR3* rayDirection);
// Takes the centre and radius in the form D3DXComputeBoundingSphere returns them. It answers only
// for the sphere, so a hit still needs D3DXIntersectTri to find the triangle.
BOOL D3DXSphereBoundProbe(const D3DXVECTOR3* center, FLOAT radius, const D3DXVECTOR3* rayPosition,
                          const D3DXVECTOR3* rayDirection);
// firstPosition points at the position inside the first vertex, and stride is the byte distance to
// the next, so interleaved vertex data works as it is. The two corners can go straight to
// D3DXBoxBoundProbe.
HRESULT D3DXComputeBoundingBox(const D3DXVECTOR3* firstPosition, DWORD count, DWORD stride, D3DXVECTOR3* min,
                               D3DXVECTOR3* max);
HRESULT D3DXComputeBoundingSphere(const D3DXVECTOR3* firstPosition, DWORD count, DWORD stride, D3DXVECTOR3* center,
                                  FLOAT* radius);
// Ray against triangle p0 p1 p2: hit = p0 + u (p1 - p0) + v (p2 - p0) at distance dist along the ray.
BOOL D3DXIntersectTri(const D3DXVECTOR3* p0, const D3DXVECTOR3* p1, const D3DXVECTOR3* p2,
                      const D3DXVECTOR3* rayPosition, const D3DXVECTOR3* rayDirection, FLOAT* u, FLOAT* v, FLOAT* dist);
