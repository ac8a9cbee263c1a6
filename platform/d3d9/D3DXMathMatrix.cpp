// D3DX math: matrices and quaternions (row-vector convention, left-handed builders).
#include "platform/d3d9/D3DXMath.h"

#include <algorithm>
#include <cstring>

// ---- D3DXMATRIX operators ------------------------------------------------------------------------

D3DXMATRIX::D3DXMATRIX(const FLOAT* f)
{
    // Reads 16 consecutive floats in row order, so f must point at a full matrix. It relies on the
    // members from _11 to _44 lying contiguously in memory.
    std::memcpy(&_11, f, sizeof(FLOAT) * 16);
}

// Arguments run row by row. Under the row-vector convention a translation therefore goes into f41,
// f42 and f43, as the builders below lay it out.
D3DXMATRIX::D3DXMATRIX(FLOAT f11, FLOAT f12, FLOAT f13, FLOAT f14, FLOAT f21, FLOAT f22, FLOAT f23, FLOAT f24,
                       FLOAT f31, FLOAT f32, FLOAT f33, FLOAT f34, FLOAT f41, FLOAT f42, FLOAT f43, FLOAT f44)
{
    _11 = f11; _12 = f12; _13 = f13; _14 = f14;
    _21 = f21; _22 = f22; _23 = f23; _24 = f24;
    _31 = f31; _32 = f32; _33 = f33; _34 = f34;
    _41 = f41; _42 = f42; _43 = f43; _44 = f44;
}

// Passes this as both output and left operand, which works because D3DXMatrixMultiply finishes its
// sums in a temporary before storing. The new matrix goes on the right, so its transform applies
// after the existing one.
D3DXMATRIX& D3DXMATRIX::operator*=(const D3DXMATRIX& mat) { D3DXMatrixMultiply(this, this, &mat); return *this; }
D3DXMATRIX& D3DXMATRIX::operator+=(const D3DXMATRIX& mat)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) m[r][c] += mat.m[r][c];
    return *this;
}
D3DXMATRIX& D3DXMATRIX::operator-=(const D3DXMATRIX& mat)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) m[r][c] -= mat.m[r][c];
    return *this;
}
D3DXMATRIX& D3DXMATRIX::operator*=(FLOAT f)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) m[r][c] *= f;
    return *this;
}
// Negates all 16 elements, _44 included, so this is arithmetic negation and not an inverse
// transform.
D3DXMATRIX D3DXMATRIX::operator-() const { D3DXMATRIX t(*this); t *= -1.0f; return t; }
D3DXMATRIX D3DXMATRIX::operator*(const D3DXMATRIX& mat) const { D3DXMATRIX t; D3DXMatrixMultiply(&t, this, &mat); return t; }
D3DXMATRIX D3DXMATRIX::operator+(const D3DXMATRIX& mat) const { D3DXMATRIX t(*this); t += mat; return t; }
D3DXMATRIX D3DXMATRIX::operator-(const D3DXMATRIX& mat) const { D3DXMATRIX t(*this); t -= mat; return t; }
D3DXMATRIX D3DXMATRIX::operator*(FLOAT f) const { D3DXMATRIX t(*this); t *= f; return t; }
// Exact element comparison with no tolerance. Zero and negative zero compare equal, while a NaN
// element makes a matrix unequal even to itself.
bool D3DXMATRIX::operator==(const D3DXMATRIX& mat) const
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (m[r][c] != mat.m[r][c]) return false;
    return true;
}

D3DXQUATERNION& D3DXQUATERNION::operator*=(const D3DXQUATERNION& q) { D3DXQuaternionMultiply(this, this, &q); return *this; }
D3DXQUATERNION D3DXQUATERNION::operator*(const D3DXQUATERNION& q) const
{
    D3DXQUATERNION t;
    D3DXQuaternionMultiply(&t, this, &q);
    return t;
}

// ---- matrices ------------------------------------------------------------------------------------

D3DXMATRIX* D3DXMatrixIdentity(D3DXMATRIX* out)
{
    *out = D3DXMATRIX(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
    return out;
}

// Inherits the exact comparison of operator==, so a product that is identity only up to rounding
// error yields FALSE.
BOOL D3DXMatrixIsIdentity(const D3DXMATRIX* m)
{
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    return *m == identity ? TRUE : FALSE;
}

namespace {

// Cofactors of a 4x4 matrix, accumulated in double so that near-singular inputs keep precision.
void adjugate(const D3DXMATRIX& a, double out[4][4], double& det)
{
    const double m00 = a._11, m01 = a._12, m02 = a._13, m03 = a._14;
    const double m10 = a._21, m11 = a._22, m12 = a._23, m13 = a._24;
    const double m20 = a._31, m21 = a._32, m22 = a._33, m23 = a._34;
    const double m30 = a._41, m31 = a._42, m32 = a._43, m33 = a._44;
    // The s values are 2x2 determinants from the top two rows and the c values come from the
    // bottom two. Equal numbers do not mean equal columns: s0 uses columns 0 and 1, as c0 does,
    // and is paired in the determinant with c5, which uses columns 2 and 3.
    const double s0 = m00 * m11 - m10 * m01, s1 = m00 * m12 - m10 * m02, s2 = m00 * m13 - m10 * m03;
    const double s3 = m01 * m12 - m11 * m02, s4 = m01 * m13 - m11 * m03, s5 = m02 * m13 - m12 * m03;
    const double c5 = m22 * m33 - m32 * m23, c4 = m21 * m33 - m31 * m23, c3 = m21 * m32 - m31 * m22;
    const double c2 = m20 * m33 - m30 * m23, c1 = m20 * m32 - m30 * m22, c0 = m20 * m31 - m30 * m21;
    // Laplace expansion over row pairs: each s is multiplied by the c on the complementary
    // columns, so the indices in each product add up to 5.
    det = s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0;
    // The cofactors are stored already transposed, so dividing out by det gives the inverse
    // directly. Transposing again in the caller would break it.
    out[0][0] = m11 * c5 - m12 * c4 + m13 * c3;
    out[0][1] = -m01 * c5 + m02 * c4 - m03 * c3;
    out[0][2] = m31 * s5 - m32 * s4 + m33 * s3;
    out[0][3] = -m21 * s5 + m22 * s4 - m23 * s3;
    out[1][0] = -m10 * c5 + m12 * c2 - m13 * c1;
    out[1][1] = m00 * c5 - m02 * c2 + m03 * c1;
    out[1][2] = -m30 * s5 + m32 * s2 - m33 * s1;
    out[1][3] = m20 * s5 - m22 * s2 + m23 * s1;
    out[2][0] = m10 * c4 - m11 * c2 + m13 * c0;
    out[2][1] = -m00 * c4 + m01 * c2 - m03 * c0;
    out[2][2] = m30 * s4 - m31 * s2 + m33 * s0;
    out[2][3] = -m20 * s4 + m21 * s2 - m23 * s0;
    out[3][0] = -m10 * c3 + m11 * c1 - m12 * c0;
    out[3][1] = m00 * c3 - m01 * c1 + m02 * c0;
    out[3][2] = -m30 * s3 + m31 * s1 - m32 * s0;
    out[3][3] = m20 * s3 - m21 * s1 + m22 * s0;
}

} // namespace

FLOAT D3DXMatrixDeterminant(const D3DXMATRIX* m)
{
    double adj[4][4], det;
    adjugate(*m, adj, det);
    return static_cast<FLOAT>(det);
}

// Returns nullptr for a singular or non-finite determinant and leaves out untouched, so callers
// must check the result before using out. The determinant, if requested, is stored even then. out
// may be the same matrix as m, because every cofactor is in the local array before the first
// write.
D3DXMATRIX* D3DXMatrixInverse(D3DXMATRIX* out, FLOAT* determinant, const D3DXMATRIX* m)
{
    double adj[4][4], det;
    adjugate(*m, adj, det);
    if (determinant) *determinant = static_cast<FLOAT>(det);
    // Compares against exact zero, so a tiny but non-zero determinant still produces an inverse,
    // possibly with very large elements.
    if (det == 0.0 || !std::isfinite(det)) return nullptr;
    const double inv = 1.0 / det;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) out->m[r][c] = static_cast<FLOAT>(adj[r][c] * inv);
    return out;
}

D3DXMATRIX* D3DXMatrixTranspose(D3DXMATRIX* out, const D3DXMATRIX* m)
{
    // The copy allows out and m to be the same matrix, which D3DXMatrixMultiplyTranspose depends
    // on. Without it, elements below the diagonal would be read after being overwritten.
    const D3DXMATRIX s = *m;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) out->m[r][c] = s.m[c][r];
    return out;
}

// With row vectors, a applies first and b second. For a scaling by 2 and a translation by 1 along
// x, scaling * translation takes x = 3 to 7, while the reverse order gives 8.
D3DXMATRIX* D3DXMatrixMultiply(D3DXMATRIX* out, const D3DXMATRIX* a, const D3DXMATRIX* b)
{
    // The product is built in a local because out may alias a or b, as in operator*= and the
    // matrix stack. Writing straight to out would feed finished elements into later sums.
    D3DXMATRIX t;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            t.m[r][c] = a->m[r][0] * b->m[0][c] + a->m[r][1] * b->m[1][c] + a->m[r][2] * b->m[2][c] +
                        a->m[r][3] * b->m[3][c];
    *out = t;
    return out;
}

D3DXMATRIX* D3DXMatrixMultiplyTranspose(D3DXMATRIX* out, const D3DXMATRIX* a, const D3DXMATRIX* b)
{
    D3DXMatrixMultiply(out, a, b);
    return D3DXMatrixTranspose(out, out);
}

D3DXMATRIX* D3DXMatrixScaling(D3DXMATRIX* out, FLOAT sx, FLOAT sy, FLOAT sz)
{
    *out = D3DXMATRIX(sx, 0, 0, 0, 0, sy, 0, 0, 0, 0, sz, 0, 0, 0, 0, 1);
    return out;
}

D3DXMATRIX* D3DXMatrixTranslation(D3DXMATRIX* out, FLOAT x, FLOAT y, FLOAT z)
{
    *out = D3DXMATRIX(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1);
    return out;
}

// Angles are in radians. A quarter turn takes +Y to +Z: row 2 becomes (0, 0, 1).
D3DXMATRIX* D3DXMatrixRotationX(D3DXMATRIX* out, FLOAT angle)
{
    const FLOAT c = std::cos(angle), s = std::sin(angle);
    *out = D3DXMATRIX(1, 0, 0, 0, 0, c, s, 0, 0, -s, c, 0, 0, 0, 0, 1);
    return out;
}

// The minus sign sits in the first row here, unlike the X and Z builders, to keep the cyclic
// sense. A quarter turn takes +Z to +X and +X to -Z.
D3DXMATRIX* D3DXMatrixRotationY(D3DXMATRIX* out, FLOAT angle)
{
    const FLOAT c = std::cos(angle), s = std::sin(angle);
    *out = D3DXMATRIX(c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, 0, 0, 0, 1);
    return out;
}

// A quarter turn takes +X to +Y: row 1 becomes (0, 1, 0).
D3DXMATRIX* D3DXMatrixRotationZ(D3DXMATRIX* out, FLOAT angle)
{
    const FLOAT c = std::cos(angle), s = std::sin(angle);
    *out = D3DXMATRIX(c, s, 0, 0, -s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
    return out;
}

// Rodrigues' rotation formula, laid out for row vectors. For axis (0, 0, 1) and a quarter turn, c
// = 0, s = 1 and t = 1, so row 1 is (0, 1, 0), matching D3DXMatrixRotationZ.
D3DXMATRIX* D3DXMatrixRotationAxis(D3DXMATRIX* out, const D3DXVECTOR3* axis, FLOAT angle)
{
    D3DXVECTOR3 n;
    // The formula holds for a unit axis, so a scaled axis is normalized first into a local and the
    // caller's vector stays unchanged.
    D3DXVec3Normalize(&n, axis);
    const FLOAT c = std::cos(angle), s = std::sin(angle), t = 1.0f - c;
    *out = D3DXMATRIX(t * n.x * n.x + c, t * n.x * n.y + s * n.z, t * n.x * n.z - s * n.y, 0,
                      t * n.x * n.y - s * n.z, t * n.y * n.y + c, t * n.y * n.z + s * n.x, 0,
                      t * n.x * n.z + s * n.y, t * n.y * n.z - s * n.x, t * n.z * n.z + c, 0,
                      0, 0, 0, 1);
    return out;
}

// Expects a unit quaternion and does not normalize it; other lengths give rows that are not a pure
// rotation. For (0, 0, 0.7071, 0.7071), row 1 comes out as (0, 1, 0), a quarter turn about Z.
D3DXMATRIX* D3DXMatrixRotationQuaternion(D3DXMATRIX* out, const D3DXQUATERNION* q)
{
    const FLOAT x = q->x, y = q->y, z = q->z, w = q->w;
    *out = D3DXMATRIX(1 - 2 * (y * y + z * z), 2 * (x * y + z * w), 2 * (x * z - y * w), 0,
                      2 * (x * y - z * w), 1 - 2 * (x * x + z * z), 2 * (y * z + x * w), 0,
                      2 * (x * z + y * w), 2 * (y * z - x * w), 1 - 2 * (x * x + y * y), 0,
                      0, 0, 0, 1);
    return out;
}

// Roll about Z is applied first, then pitch about X, then yaw about Y.
// D3DXQuaternionRotationYawPitchRoll uses the same order, so changing one requires changing the
// other.
D3DXMATRIX* D3DXMatrixRotationYawPitchRoll(D3DXMATRIX* out, FLOAT yaw, FLOAT pitch, FLOAT roll)
{
    D3DXMATRIX z, x, y;
    D3DXMatrixRotationZ(&z, roll);
    D3DXMatrixRotationX(&x, pitch);
    D3DXMatrixRotationY(&y, yaw);
    *out = z * x * y;
    return out;
}

// Splits a scale-rotation-translation matrix, reading scale as the lengths of the first three
// rows. Rows (0, 2, 0), (-3, 0, 0), (0, 0, 4) give scale (2, 3, 4) and a quarter turn about Z.
// Each output pointer may be null. Shear is not separated out.
HRESULT D3DXMatrixDecompose(D3DXVECTOR3* outScale, D3DXQUATERNION* outRotation, D3DXVECTOR3* outTranslation,
                            const D3DXMATRIX* m)
{
    const D3DXVECTOR3 rows[3] = {{m->_11, m->_12, m->_13}, {m->_21, m->_22, m->_23}, {m->_31, m->_32, m->_33}};
    const D3DXVECTOR3 scale(D3DXVec3Length(&rows[0]), D3DXVec3Length(&rows[1]), D3DXVec3Length(&rows[2]));
    if (outTranslation) *outTranslation = D3DXVECTOR3(m->_41, m->_42, m->_43);
    if (outScale) *outScale = scale;
    // A zero-length row has no direction to recover, and dividing by it would fail. Translation
    // and scale have already been stored at this point; outRotation is left unwritten.
    if (scale.x == 0.0f || scale.y == 0.0f || scale.z == 0.0f) return D3DERR_INVALIDCALL;
    if (outRotation) {
        D3DXMATRIX r;
        // Starts from identity so that the fourth row and column are defined; the loop fills just
        // the upper 3x3 part.
        D3DXMatrixIdentity(&r);
        const FLOAT s[3] = {scale.x, scale.y, scale.z};
        for (int i = 0; i < 3; ++i) {
            r.m[i][0] = rows[i].x / s[i];
            r.m[i][1] = rows[i].y / s[i];
            r.m[i][2] = rows[i].z / s[i];
        }
        // Dividing each row by its length first matters, because the conversion takes its square
        // roots from the diagonal and assumes unit rows.
        D3DXQuaternionRotationMatrix(outRotation, &r);
    }
    return S_OK;
}

// Builds the combined transform step by step, leaving out the group for a null scaling, rotation
// or translation. A centre without its matching scaling or rotation has no effect. Null centres
// mean the origin.
D3DXMATRIX* D3DXMatrixTransformation(D3DXMATRIX* out, const D3DXVECTOR3* scalingCenter,
                                     const D3DXQUATERNION* scalingRotation, const D3DXVECTOR3* scaling,
                                     const D3DXVECTOR3* rotationCenter, const D3DXQUATERNION* rotation,
                                     const D3DXVECTOR3* translation)
{
    // M = Tsc^-1 * Rsr^-1 * S * Rsr * Tsc * Trc^-1 * R * Trc * T
    D3DXMATRIX result, t;
    D3DXMatrixIdentity(&result);
    if (scaling) {
        const D3DXVECTOR3 sc = scalingCenter ? *scalingCenter : D3DXVECTOR3(0, 0, 0);
        D3DXMATRIX sr, srInverse;
        // Identity stands in when there is no scalingRotation, so the two surrounding products
        // then change nothing.
        D3DXMatrixIdentity(&sr);
        if (scalingRotation) D3DXMatrixRotationQuaternion(&sr, scalingRotation);
        D3DXMatrixTranspose(&srInverse, &sr);       // rotations invert by transposition
        // Moves the scaling centre to the origin before scaling, and line by line the steps below
        // undo it. With centre x = 1 and scale 2, x = 3 goes to 2, then 4, then back to 5. Reusing
        // t is fine because each product consumes it before the next builder overwrites it.
        result *= *D3DXMatrixTranslation(&t, -sc.x, -sc.y, -sc.z);
        // Turns the scaling axes onto the coordinate axes, so the scale acts along the directions
        // given by scalingRotation; sr turns them back afterwards.
        result *= srInverse;
        result *= *D3DXMatrixScaling(&t, scaling->x, scaling->y, scaling->z);
        result *= sr;
        result *= *D3DXMatrixTranslation(&t, sc.x, sc.y, sc.z);
    }
    if (rotation) {
        const D3DXVECTOR3 rc = rotationCenter ? *rotationCenter : D3DXVECTOR3(0, 0, 0);
        // Same bracketing as for scaling: the rotation centre goes to the origin and returns, so
        // that point stays fixed. The centre is expressed in already scaled coordinates.
        result *= *D3DXMatrixTranslation(&t, -rc.x, -rc.y, -rc.z);
        result *= *D3DXMatrixRotationQuaternion(&t, rotation);
        result *= *D3DXMatrixTranslation(&t, rc.x, rc.y, rc.z);
    }
    if (translation) result *= *D3DXMatrixTranslation(&t, translation->x, translation->y, translation->z);
    *out = result;
    return out;
}

// Lifts the 2D inputs into the XY plane and delegates to the 3D version. Absent inputs become
// neutral values: zero centres and translation, unit scale. Angles are in radians about +Z.
D3DXMATRIX* D3DXMatrixTransformation2D(D3DXMATRIX* out, const D3DXVECTOR2* scalingCenter, FLOAT scalingRotation,
                                       const D3DXVECTOR2* scaling, const D3DXVECTOR2* rotationCenter, FLOAT rotation,
                                       const D3DXVECTOR2* translation)
{
    D3DXQUATERNION sr, r;
    const D3DXVECTOR3 zAxis(0, 0, 1);
    D3DXQuaternionRotationAxis(&sr, &zAxis, scalingRotation);
    D3DXQuaternionRotationAxis(&r, &zAxis, rotation);
    const D3DXVECTOR3 sc = scalingCenter ? D3DXVECTOR3(scalingCenter->x, scalingCenter->y, 0) : D3DXVECTOR3(0, 0, 0);
    // The z scale stays 1 so that the 2D transform leaves depth alone; 0 would flatten it and make
    // the matrix singular.
    const D3DXVECTOR3 s = scaling ? D3DXVECTOR3(scaling->x, scaling->y, 1) : D3DXVECTOR3(1, 1, 1);
    const D3DXVECTOR3 rc = rotationCenter ? D3DXVECTOR3(rotationCenter->x, rotationCenter->y, 0) : D3DXVECTOR3(0, 0, 0);
    const D3DXVECTOR3 t = translation ? D3DXVECTOR3(translation->x, translation->y, 0) : D3DXVECTOR3(0, 0, 0);
    return D3DXMatrixTransformation(out, &sc, &sr, &s, &rc, &r, &t);
}

// Scaling is uniform and about the origin, so no scaling rotation is needed: equal factors act the
// same along every axis. Scaling comes before the rotation about rotationCenter.
D3DXMATRIX* D3DXMatrixAffineTransformation(D3DXMATRIX* out, FLOAT scaling, const D3DXVECTOR3* rotationCenter,
                                           const D3DXQUATERNION* rotation, const D3DXVECTOR3* translation)
{
    const D3DXVECTOR3 s(scaling, scaling, scaling);
    return D3DXMatrixTransformation(out, nullptr, nullptr, &s, rotationCenter, rotation, translation);
}

D3DXMATRIX* D3DXMatrixAffineTransformation2D(D3DXMATRIX* out, FLOAT scaling, const D3DXVECTOR2* rotationCenter,
                                             FLOAT rotation, const D3DXVECTOR2* translation)
{
    // Scales x and y alone; the 2D builder supplies 1 for z, unlike the 3D affine version, which
    // scales all three axes.
    const D3DXVECTOR2 s(scaling, scaling);
    return D3DXMatrixTransformation2D(out, nullptr, 0.0f, &s, rotationCenter, rotation, translation);
}

namespace {

// Builds a world-to-view matrix whose +Z axis is forward. The basis vectors fill the columns,
// which is the transpose and thus the inverse of the camera's rotation. Forward must be non-zero
// and not parallel to up, or no sideways axis can be formed.
D3DXMATRIX* lookAt(D3DXMATRIX* out, const D3DXVECTOR3& eye, const D3DXVECTOR3& forward, const D3DXVECTOR3& up)
{
    D3DXVECTOR3 z, x, y;
    D3DXVec3Normalize(&z, &forward);
    D3DXVec3Cross(&x, &up, &z);
    // up x z is shorter than 1 unless up is perpendicular to the view direction, so it needs
    // normalizing. The y axis does not, being the cross product of two perpendicular unit vectors.
    D3DXVec3Normalize(&x, &x);
    D3DXVec3Cross(&y, &z, &x);
    *out = D3DXMATRIX(x.x, y.x, z.x, 0, x.y, y.y, z.y, 0, x.z, y.z, z.z, 0,
                      -D3DXVec3Dot(&x, &eye), -D3DXVec3Dot(&y, &eye), -D3DXVec3Dot(&z, &eye), 1);
    return out;
}

} // namespace

D3DXMATRIX* D3DXMatrixLookAtLH(D3DXMATRIX* out, const D3DXVECTOR3* eye, const D3DXVECTOR3* at, const D3DXVECTOR3* up)
{
    // Forward points from eye to target, so visible points have positive view z. For eye (0, 0,
    // -5) looking at the origin, _43 is 5 and the target lands at z = 5.
    return lookAt(out, *eye, *at - *eye, *up);
}

D3DXMATRIX* D3DXMatrixLookAtRH(D3DXMATRIX* out, const D3DXVECTOR3* eye, const D3DXVECTOR3* at, const D3DXVECTOR3* up)
{
    // Forward is reversed, so +Z points from the target back to the eye and visible points have
    // negative view z, which the RH projections expect.
    return lookAt(out, *eye, *eye - *at, *up);
}

// w and h are the size of the view volume at the near plane. Clip w receives view z, and after the
// divide depth runs from 0 at zn to 1 at zf. With zn = 1 and zf = 101, _33 is 1.01 and _43 is
// -1.01, so z = 1 gives 0 and z = 101 gives 101 / 101 = 1. zn and zf must differ.
D3DXMATRIX* D3DXMatrixPerspectiveLH(D3DXMATRIX* out, FLOAT w, FLOAT h, FLOAT zn, FLOAT zf)
{
    *out = D3DXMATRIX(2 * zn / w, 0, 0, 0, 0, 2 * zn / h, 0, 0, 0, 0, zf / (zf - zn), 1, 0, 0, zn * zf / (zn - zf), 0);
    return out;
}

// The view looks down -Z, so _34 is -1 to make clip w positive, and _33 changes sign with it. _43
// is the same as in the LH form, and depth still runs from 0 to 1.
D3DXMATRIX* D3DXMatrixPerspectiveRH(D3DXMATRIX* out, FLOAT w, FLOAT h, FLOAT zn, FLOAT zf)
{
    *out = D3DXMATRIX(2 * zn / w, 0, 0, 0, 0, 2 * zn / h, 0, 0, 0, 0, zf / (zn - zf), -1, 0, 0, zn * zf / (zn - zf), 0);
    return out;
}

D3DXMATRIX* D3DXMatrixPerspectiveFovLH(D3DXMATRIX* out, FLOAT fovy, FLOAT aspect, FLOAT zn, FLOAT zf)
{
    // fovy is the full vertical angle in radians, hence the halving. A quarter turn gives yScale
    // 1, and an aspect (width over height) of 2 then gives xScale 0.5.
    const FLOAT yScale = 1.0f / std::tan(fovy / 2.0f), xScale = yScale / aspect;
    *out = D3DXMATRIX(xScale, 0, 0, 0, 0, yScale, 0, 0, 0, 0, zf / (zf - zn), 1, 0, 0, zn * zf / (zn - zf), 0);
    return out;
}

D3DXMATRIX* D3DXMatrixPerspectiveFovRH(D3DXMATRIX* out, FLOAT fovy, FLOAT aspect, FLOAT zn, FLOAT zf)
{
    const FLOAT yScale = 1.0f / std::tan(fovy / 2.0f), xScale = yScale / aspect;
    *out = D3DXMATRIX(xScale, 0, 0, 0, 0, yScale, 0, 0, 0, 0, zf / (zn - zf), -1, 0, 0, zn * zf / (zn - zf), 0);
    return out;
}

// The bounds are given at the near plane. The offset sits in row 3 so that it is multiplied by z
// and survives the divide by w. With l = 0, r = 4 and zn = 1, _11 is 0.5 and _31 is -1, so at z =
// 1, x = 0 maps to -1 and x = 4 to 1.
D3DXMATRIX* D3DXMatrixPerspectiveOffCenterLH(D3DXMATRIX* out, FLOAT l, FLOAT r, FLOAT b, FLOAT t, FLOAT zn, FLOAT zf)
{
    *out = D3DXMATRIX(2 * zn / (r - l), 0, 0, 0, 0, 2 * zn / (t - b), 0, 0, (l + r) / (l - r), (t + b) / (b - t),
                      zf / (zf - zn), 1, 0, 0, zn * zf / (zn - zf), 0);
    return out;
}

// The row 3 offsets have the opposite sign to the LH version because visible z is negative here.
D3DXMATRIX* D3DXMatrixPerspectiveOffCenterRH(D3DXMATRIX* out, FLOAT l, FLOAT r, FLOAT b, FLOAT t, FLOAT zn, FLOAT zf)
{
    *out = D3DXMATRIX(2 * zn / (r - l), 0, 0, 0, 0, 2 * zn / (t - b), 0, 0, (l + r) / (r - l), (t + b) / (t - b),
                      zf / (zn - zf), -1, 0, 0, zn * zf / (zn - zf), 0);
    return out;
}

// Clip w stays 1, so there is no perspective and depth is linear in z: zn maps to 0 and zf to 1.
D3DXMATRIX* D3DXMatrixOrthoLH(D3DXMATRIX* out, FLOAT w, FLOAT h, FLOAT zn, FLOAT zf)
{
    *out = D3DXMATRIX(2 / w, 0, 0, 0, 0, 2 / h, 0, 0, 0, 0, 1 / (zf - zn), 0, 0, 0, zn / (zn - zf), 1);
    return out;
}

// Differs from the LH form in _33 alone, so that z = -zn maps to 0 and z = -zf to 1.
D3DXMATRIX* D3DXMatrixOrthoRH(D3DXMATRIX* out, FLOAT w, FLOAT h, FLOAT zn, FLOAT zf)
{
    *out = D3DXMATRIX(2 / w, 0, 0, 0, 0, 2 / h, 0, 0, 0, 0, 1 / (zn - zf), 0, 0, 0, zn / (zn - zf), 1);
    return out;
}

// The offset belongs in row 4, since w is 1 and there is no divide by z. Swapping b and t flips y:
// for l = 0, r = 800, b = 600, t = 0, the point (0, 0) maps to (-1, 1) and (800, 600) to (1, -1).
D3DXMATRIX* D3DXMatrixOrthoOffCenterLH(D3DXMATRIX* out, FLOAT l, FLOAT r, FLOAT b, FLOAT t, FLOAT zn, FLOAT zf)
{
    *out = D3DXMATRIX(2 / (r - l), 0, 0, 0, 0, 2 / (t - b), 0, 0, 0, 0, 1 / (zf - zn), 0, (l + r) / (l - r),
                      (t + b) / (b - t), zn / (zn - zf), 1);
    return out;
}

D3DXMATRIX* D3DXMatrixOrthoOffCenterRH(D3DXMATRIX* out, FLOAT l, FLOAT r, FLOAT b, FLOAT t, FLOAT zn, FLOAT zf)
{
    *out = D3DXMATRIX(2 / (r - l), 0, 0, 0, 0, 2 / (t - b), 0, 0, 0, 0, 1 / (zn - zf), 0, (l + r) / (l - r),
                      (t + b) / (b - t), zn / (zn - zf), 1);
    return out;
}

// Projects points onto the plane along the light: v becomes d * v - (v . plane) * light. light->w
// = 0 gives parallel rays, and a non-zero w a point source. For plane (0, 1, 0, 0) and light (1,
// 1, 0, 0), d is 1 and the point (0, 2, 0) lands on (-2, 0, 0).
D3DXMATRIX* D3DXMatrixShadow(D3DXMATRIX* out, const D3DXVECTOR4* light, const D3DXPLANE* plane)
{
    D3DXPLANE p;
    D3DXPlaneNormalize(&p, plane);
    const FLOAT d = p.a * light->x + p.b * light->y + p.c * light->z + p.d * light->w;
    const FLOAT pv[4] = {p.a, p.b, p.c, p.d}, lv[4] = {light->x, light->y, light->z, light->w};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) out->m[r][c] = (r == c ? d : 0.0f) - pv[r] * lv[c];
    return out;
}

// Subtracts twice the signed distance to the plane along its normal. For the plane y = 1, given as
// (0, 1, 0, -1), _22 is -1 and _42 is 2, so y = 3 maps to -1.
D3DXMATRIX* D3DXMatrixReflect(D3DXMATRIX* out, const D3DXPLANE* plane)
{
    D3DXPLANE p;
    // The factor 2 is right for a unit normal, so the plane is normalized first, which scales p.d
    // along with the normal.
    D3DXPlaneNormalize(&p, plane);
    *out = D3DXMATRIX(1 - 2 * p.a * p.a, -2 * p.a * p.b, -2 * p.a * p.c, 0,
                      -2 * p.b * p.a, 1 - 2 * p.b * p.b, -2 * p.b * p.c, 0,
                      -2 * p.c * p.a, -2 * p.c * p.b, 1 - 2 * p.c * p.c, 0,
                      -2 * p.d * p.a, -2 * p.d * p.b, -2 * p.d * p.c, 1);
    return out;
}

// ---- quaternions ---------------------------------------------------------------------------------

D3DXQUATERNION* D3DXQuaternionIdentity(D3DXQUATERNION* out)
{
    *out = D3DXQUATERNION(0, 0, 0, 1);
    return out;
}

BOOL D3DXQuaternionIsIdentity(const D3DXQUATERNION* q)
{
    return q->x == 0.0f && q->y == 0.0f && q->z == 0.0f && q->w == 1.0f;
}

// Equals the inverse for unit quaternions; for other lengths use D3DXQuaternionInverse.
D3DXQUATERNION* D3DXQuaternionConjugate(D3DXQUATERNION* out, const D3DXQUATERNION* q)
{
    *out = D3DXQUATERNION(-q->x, -q->y, -q->z, q->w);
    return out;
}

// Either output may be null. The axis is the raw vector part, not normalized: for a unit q its
// length is the sine of half the angle, so it is zero for the identity.
void D3DXQuaternionToAxisAngle(const D3DXQUATERNION* q, D3DXVECTOR3* axis, FLOAT* angle)
{
    if (axis) *axis = D3DXVECTOR3(q->x, q->y, q->z);
    // Clamping keeps a w that rounding pushed just past 1 from turning acos into NaN. The angle
    // lies between 0 and a full turn; w = 0.7071 gives a quarter turn.
    if (angle) *angle = 2.0f * std::acos(std::max(-1.0f, std::min(1.0f, q->w)));
}

// Expects an unscaled rotation in the upper 3x3. Each branch solves for one component from the
// diagonal and derives the others by dividing by s, four times that component. The branches pick a
// component that is not small, which keeps the division accurate.
D3DXQUATERNION* D3DXQuaternionRotationMatrix(D3DXQUATERNION* out, const D3DXMATRIX* m)
{
    const FLOAT trace = m->_11 + m->_22 + m->_33;
    D3DXQUATERNION q;
    // For a rotation the trace is 4w² - 1, so a positive trace means |w| is above one half. The
    // identity has trace 3, giving s = 4 and w = 1.
    if (trace > 0.0f) {
        const FLOAT s = std::sqrt(trace + 1.0f) * 2.0f;
        q = D3DXQUATERNION((m->_23 - m->_32) / s, (m->_31 - m->_13) / s, (m->_12 - m->_21) / s, 0.25f * s);
    } else if (m->_11 >= m->_22 && m->_11 >= m->_33) {
        // Reached when w is small and x is the largest vector component. A half turn about X has
        // diagonal (1, -1, -1), so s = 4 and x = 1, while the trace branch would have divided by
        // zero.
        const FLOAT s = std::sqrt(1.0f + m->_11 - m->_22 - m->_33) * 2.0f;
        q = D3DXQUATERNION(0.25f * s, (m->_12 + m->_21) / s, (m->_13 + m->_31) / s, (m->_23 - m->_32) / s);
    } else if (m->_22 >= m->_33) {
        const FLOAT s = std::sqrt(1.0f + m->_22 - m->_11 - m->_33) * 2.0f;
        q = D3DXQUATERNION((m->_12 + m->_21) / s, 0.25f * s, (m->_23 + m->_32) / s, (m->_31 - m->_13) / s);
    } else {
        const FLOAT s = std::sqrt(1.0f + m->_33 - m->_11 - m->_22) * 2.0f;
        q = D3DXQUATERNION((m->_13 + m->_31) / s, (m->_23 + m->_32) / s, 0.25f * s, (m->_12 - m->_21) / s);
    }
    *out = q;
    return out;
}

// Uses half the angle, since a quaternion acts twice when rotating a vector. A quarter turn about
// Z gives (0, 0, 0.7071, 0.7071).
D3DXQUATERNION* D3DXQuaternionRotationAxis(D3DXQUATERNION* out, const D3DXVECTOR3* axis, FLOAT angle)
{
    D3DXVECTOR3 n;
    D3DXVec3Normalize(&n, axis);
    const FLOAT s = std::sin(angle * 0.5f);
    *out = D3DXQUATERNION(n.x * s, n.y * s, n.z * s, std::cos(angle * 0.5f));
    return out;
}

// Closed form of roll, then pitch, then yaw, in half angles. With yaw alone it reduces to (0, sy,
// 0, cy).
D3DXQUATERNION* D3DXQuaternionRotationYawPitchRoll(D3DXQUATERNION* out, FLOAT yaw, FLOAT pitch, FLOAT roll)
{
    const FLOAT sy = std::sin(yaw * 0.5f), cy = std::cos(yaw * 0.5f);
    const FLOAT sp = std::sin(pitch * 0.5f), cp = std::cos(pitch * 0.5f);
    const FLOAT sr = std::sin(roll * 0.5f), cr = std::cos(roll * 0.5f);
    *out = D3DXQUATERNION(cy * sp * cr + sy * cp * sr, sy * cp * cr - cy * sp * sr, cy * cp * sr - sy * sp * cr,
                          cy * cp * cr + sy * sp * sr);
    return out;
}

// The reversed Hamilton order means a rotates first and b second, matching D3DXMatrixMultiply.
// Both operands are copied before the store, so out may alias either, as operator*= requires.
D3DXQUATERNION* D3DXQuaternionMultiply(D3DXQUATERNION* out, const D3DXQUATERNION* a, const D3DXQUATERNION* b)
{
    // Hamilton product b * a.
    const D3DXQUATERNION p = *b, q = *a;
    *out = D3DXQUATERNION(p.w * q.x + p.x * q.w + p.y * q.z - p.z * q.y,
                          p.w * q.y - p.x * q.z + p.y * q.w + p.z * q.x,
                          p.w * q.z + p.x * q.y - p.y * q.x + p.z * q.w,
                          p.w * q.w - p.x * q.x - p.y * q.y - p.z * q.z);
    return out;
}

// A zero quaternion stays zero instead of becoming NaN through a division by zero.
D3DXQUATERNION* D3DXQuaternionNormalize(D3DXQUATERNION* out, const D3DXQUATERNION* q)
{
    const FLOAT len = D3DXQuaternionLength(q);
    *out = len == 0.0f ? D3DXQUATERNION(0, 0, 0, 0) : *q / len;
    return out;
}

// Conjugate divided by squared length, so it also inverts non-unit input: (0, 0, 0, 2) gives (0,
// 0, 0, 0.5). Zero input yields zero rather than infinities.
D3DXQUATERNION* D3DXQuaternionInverse(D3DXQUATERNION* out, const D3DXQUATERNION* q)
{
    const FLOAT lenSq = D3DXQuaternionLengthSq(q);
    if (lenSq == 0.0f) {
        *out = D3DXQUATERNION(0, 0, 0, 0);
        return out;
    }
    *out = D3DXQUATERNION(-q->x / lenSq, -q->y / lenSq, -q->z / lenSq, q->w / lenSq);
    return out;
}

// Logarithm of a unit quaternion: the axis times half the rotation angle, with w = 0. (0, 0,
// 0.7071, 0.7071) gives z = 0.7854.
D3DXQUATERNION* D3DXQuaternionLn(D3DXQUATERNION* out, const D3DXQUATERNION* q)
{
    const FLOAT w = std::max(-1.0f, std::min(1.0f, q->w));
    const FLOAT theta = std::acos(w), s = std::sin(theta);
    // theta / sin(theta) tends to 1 as theta nears 0, so 1 replaces the undefined 0 / 0 for the
    // identity.
    const FLOAT k = s == 0.0f ? 1.0f : theta / s;
    *out = D3DXQUATERNION(q->x * k, q->y * k, q->z * k, 0.0f);
    return out;
}

// Reverses D3DXQuaternionLn and ignores the input w. The zero vector maps to the identity, with k
// = 1 as the limit of sin(theta) / theta.
D3DXQUATERNION* D3DXQuaternionExp(D3DXQUATERNION* out, const D3DXQUATERNION* q)
{
    const FLOAT theta = std::sqrt(q->x * q->x + q->y * q->y + q->z * q->z);
    const FLOAT k = theta == 0.0f ? 1.0f : std::sin(theta) / theta;
    *out = D3DXQUATERNION(q->x * k, q->y * k, q->z * k, std::cos(theta));
    return out;
}

// Expects unit inputs. out may alias a or b, since the result is complete before it is stored.
D3DXQUATERNION* D3DXQuaternionSlerp(D3DXQUATERNION* out, const D3DXQUATERNION* a, const D3DXQUATERNION* b, FLOAT t)
{
    FLOAT cosine = D3DXQuaternionDot(a, b);
    FLOAT sign = 1.0f;
    // q and -q are the same rotation, so a negative dot product means b lies on the far side.
    // Negating its weight takes the shorter arc; at t = 1 the result is then -b.
    if (cosine < 0.0f) {
        cosine = -cosine;
        sign = -1.0f;
    }
    FLOAT wa = 1.0f - t, wb = t;
    // For nearly equal inputs sin(theta) approaches 0, so the linear weights are kept. For cosine
    // 0.5 and t = 0.5, both weights are 0.5 / 0.866 = 0.577.
    if (cosine < 0.9999f) {
        const FLOAT theta = std::acos(cosine), s = std::sin(theta);
        wa = std::sin((1.0f - t) * theta) / s;
        wb = std::sin(t * theta) / s;
    }
    wb *= sign;
    *out = D3DXQUATERNION(a->x * wa + b->x * wb, a->y * wa + b->y * wb, a->z * wa + b->z * wb, a->w * wa + b->w * wb);
    return out;
}

D3DXQUATERNION* D3DXQuaternionSquad(D3DXQUATERNION* out, const D3DXQUATERNION* q1, const D3DXQUATERNION* a,
                                    const D3DXQUATERNION* b, const D3DXQUATERNION* c, FLOAT t)
{
    D3DXQUATERNION p, q;
    D3DXQuaternionSlerp(&p, q1, c, t);
    D3DXQuaternionSlerp(&q, a, b, t);
    return D3DXQuaternionSlerp(out, &p, &q, 2.0f * t * (1.0f - t));
}

namespace {

// Control point between neighbours prev and next of q (all on the same hemisphere).
D3DXQUATERNION squadControl(const D3DXQUATERNION& prev, const D3DXQUATERNION& q, const D3DXQUATERNION& next)
{
    D3DXQUATERNION inverse, toNext, toPrev, lnNext, lnPrev, e;
    D3DXQuaternionInverse(&inverse, &q);
    // With the reversed product order this is the Hamilton product inverse * next, the step from q
    // to its neighbour. The final multiply correspondingly gives q * e.
    D3DXQuaternionMultiply(&toNext, &next, &inverse);
    D3DXQuaternionMultiply(&toPrev, &prev, &inverse);
    D3DXQuaternionLn(&lnNext, &toNext);
    D3DXQuaternionLn(&lnPrev, &toPrev);
    // Averaging the two logarithms and halving with a minus sign gives the factor -0.25.
    // Neighbours at equal and opposite steps cancel, leaving the control point at q itself.
    const D3DXQUATERNION sum = (lnNext + lnPrev) * -0.25f;
    D3DXQuaternionExp(&e, &sum);
    D3DXQUATERNION result;
    D3DXQuaternionMultiply(&result, &e, &q);
    return result;
}

// Returns whichever of q and -q lies closer to reference. If both are equally far, q is kept.
D3DXQUATERNION nearest(const D3DXQUATERNION& reference, const D3DXQUATERNION& q)
{
    const D3DXQUATERNION sum = reference + q, difference = reference - q;
    return D3DXQuaternionLengthSq(&sum) < D3DXQuaternionLengthSq(&difference) ? -q : q;
}

} // namespace

void D3DXQuaternionSquadSetup(D3DXQUATERNION* outA, D3DXQUATERNION* outB, D3DXQUATERNION* outC,
                              const D3DXQUATERNION* q0, const D3DXQUATERNION* q1, const D3DXQUATERNION* q2,
                              const D3DXQUATERNION* q3)
{
    // All results are computed into locals before any output is written, so outputs may share
    // storage with inputs.
    const D3DXQUATERNION p1 = *q1;
    const D3DXQUATERNION p0 = nearest(p1, *q0);
    const D3DXQUATERNION p2 = nearest(p1, *q2);
    // Aligned with the already adjusted p2, not with q2 or p1, so that signs stay consistent along
    // the chain. outC returns p2, which may be -q2, and belongs with outA and outB.
    const D3DXQUATERNION p3 = nearest(p2, *q3);
    const D3DXQUATERNION a = squadControl(p0, p1, p2);
    const D3DXQUATERNION b = squadControl(p1, p2, p3);
    *outA = a;
    *outB = b;
    *outC = p2;
}

// Weights q2 by f and q3 by g, with the rest on q1. f = 1, g = 0 gives q2, up to sign; f = g =
// 0.25 moves halfway towards both and then blends those equally.
D3DXQUATERNION* D3DXQuaternionBaryCentric(D3DXQUATERNION* out, const D3DXQUATERNION* q1, const D3DXQUATERNION* q2,
                                          const D3DXQUATERNION* q3, FLOAT f, FLOAT g)
{
    const FLOAT fg = f + g;
    // Avoids dividing g by zero below. Any f and g that cancel out return q1 as well.
    if (fg == 0.0f) {
        *out = *q1;
        return out;
    }
    D3DXQUATERNION a, b;
    D3DXQuaternionSlerp(&a, q1, q2, fg);
    D3DXQuaternionSlerp(&b, q1, q3, fg);
    return D3DXQuaternionSlerp(out, &a, &b, g / fg);
}
