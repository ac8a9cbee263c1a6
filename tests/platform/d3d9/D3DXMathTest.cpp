// D3DX math against values worked out by hand: row vectors (v * M), left-handed builders.
#include "platform/d3d9/D3DXMath.h"
#include "platform/d3d9/D3DXMatrixStack.h"

#include <gtest/gtest.h>

namespace {

// Default absolute tolerance. Checks that pass through an inverse or a square root give a wider
// one where they need it.
constexpr float kEps = 1e-5f;

void expectMatrix(const D3DXMATRIX& expected, const D3DXMATRIX& actual, float eps = kEps)
{
    // Rows and columns are reported from 1 to match the member names _11 to _44.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(expected.m[r][c], actual.m[r][c], eps) << "at row " << r + 1 << " column " << c + 1;
}

void expectVec3(const D3DXVECTOR3& expected, const D3DXVECTOR3& actual, float eps = kEps)
{
    EXPECT_NEAR(expected.x, actual.x, eps);
    EXPECT_NEAR(expected.y, actual.y, eps);
    EXPECT_NEAR(expected.z, actual.z, eps);
}

// Treats v as a point with w = 1 and divides the result by w, so the same helper serves affine and
// projection matrices.
D3DXVECTOR3 transformCoord(const D3DXVECTOR3& v, const D3DXMATRIX& m)
{
    D3DXVECTOR3 out;
    D3DXVec3TransformCoord(&out, &v, &m);
    return out;
}

} // namespace

TEST(D3DXMath, MultiplyAppliesTheLeftMatrixFirst)
{
    D3DXMATRIX s, t, st, ts;
    D3DXMatrixScaling(&s, 2, 2, 2);
    D3DXMatrixTranslation(&t, 1, 0, 0);
    D3DXMatrixMultiply(&st, &s, &t);
    D3DXMatrixMultiply(&ts, &t, &s);
    // Scale then move: (1,0,0) -> (2,0,0) -> (3,0,0). Move then scale: (2,0,0) -> (4,0,0).
    expectVec3({3, 0, 0}, transformCoord({1, 0, 0}, st));
    expectVec3({4, 0, 0}, transformCoord({1, 0, 0}, ts));
    // Exact equality, so the operator has to produce the very same floats as the function.
    EXPECT_EQ(st, s * t);
    // Aliasing the output with an input is allowed.
    D3DXMatrixMultiply(&s, &s, &t);
    // Fails if the product is written into s while its old elements are still being read.
    EXPECT_EQ(st, s);
}

TEST(D3DXMath, InverseOfScaleAndTranslation)
{
    D3DXMATRIX s, t, m, inverse;
    D3DXMatrixScaling(&s, 2, 4, 8);
    D3DXMatrixTranslation(&t, 1, 2, 3);
    m = s * t;
    float det = 0;
    ASSERT_NE(nullptr, D3DXMatrixInverse(&inverse, &det, &m));
    // The scales multiply to 2 * 4 * 8 = 64; the translation adds nothing to the determinant.
    EXPECT_NEAR(64.0f, det, kEps);
    // The inverse undoes the move before the scale, so its translation is (-1/2, -2/4, -3/8).
    expectMatrix(D3DXMATRIX(0.5f, 0, 0, 0, 0, 0.25f, 0, 0, 0, 0, 0.125f, 0, -0.5f, -0.5f, -0.375f, 1), inverse);
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    expectMatrix(identity, m * inverse);

    // A general matrix: the product with its inverse is the identity.
    const D3DXMATRIX g(2, 1, 0, 0, 1, 3, 1, 0, 0, 1, 4, 0, 5, -2, 7, 1);
    // The determinant output is optional. This matrix has determinant 18, so an inverse exists.
    ASSERT_NE(nullptr, D3DXMatrixInverse(&inverse, nullptr, &g));
    expectMatrix(identity, g * inverse);
}

TEST(D3DXMath, InverseOfSingularMatrixFailsAndLeavesOutputAlone)
{
    D3DXMATRIX singular, out;
    D3DXMatrixScaling(&singular, 1, 0, 1);
    // out starts as the identity so that any write to it on failure would show.
    D3DXMatrixIdentity(&out);
    float det = 5;
    EXPECT_EQ(nullptr, D3DXMatrixInverse(&out, &det, &singular));
    // Starting from 5, det must become 0: the determinant is reported even when there is no
    // inverse.
    EXPECT_EQ(0.0f, det);
    EXPECT_TRUE(D3DXMatrixIsIdentity(&out));
}

TEST(D3DXMath, RotationsAreLeftHanded)
{
    struct Case { const char* name; D3DXMATRIX m; D3DXVECTOR3 in, out; };
    D3DXMATRIX rx, ry, rz;
    D3DXMatrixRotationX(&rx, D3DX_PI / 2);
    D3DXMatrixRotationY(&ry, D3DX_PI / 2);
    D3DXMatrixRotationZ(&rz, D3DX_PI / 2);
    // The y rotation is checked on two axes, since with the opposite handedness both results would
    // change sign.
    const Case cases[] = {
        {"x turns y to z", rx, {0, 1, 0}, {0, 0, 1}},
        {"y turns x to -z", ry, {1, 0, 0}, {0, 0, -1}},
        {"y turns z to x", ry, {0, 0, 1}, {1, 0, 0}},
        {"z turns x to y", rz, {1, 0, 0}, {0, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expectVec3(c.out, transformCoord(c.in, c.m));
    }
    D3DXMATRIX axis;
    const D3DXVECTOR3 yAxis(0, 5, 0);     // not normalised on purpose
    // The builder must normalise the axis itself: one of length 5 gives the same matrix as the
    // plain y rotation.
    D3DXMatrixRotationAxis(&axis, &yAxis, D3DX_PI / 2);
    expectMatrix(ry, axis);
}

TEST(D3DXMath, YawPitchRollIsRollThenPitchThenYaw)
{
    D3DXMATRIX ypr, rz, rx, ry;
    // The arguments come in the order yaw (y), pitch (x), roll (z), which is the reverse of the
    // order in which the rotations are applied.
    D3DXMatrixRotationYawPitchRoll(&ypr, 0.3f, -0.7f, 1.1f);
    D3DXMatrixRotationZ(&rz, 1.1f);
    D3DXMatrixRotationX(&rx, -0.7f);
    D3DXMatrixRotationY(&ry, 0.3f);
    // With row vectors the leftmost factor acts first, so roll stands on the left and yaw on the
    // right.
    expectMatrix(rz * rx * ry, ypr);

    D3DXQUATERNION q;
    D3DXMATRIX fromQ;
    D3DXQuaternionRotationYawPitchRoll(&q, 0.3f, -0.7f, 1.1f);
    D3DXMatrixRotationQuaternion(&fromQ, &q);
    // The quaternion builder must follow the same order as the matrix builder, or the two could
    // not be exchanged.
    expectMatrix(ypr, fromQ);
}

TEST(D3DXMath, LookAtLeftHanded)
{
    D3DXMATRIX view;
    const D3DXVECTOR3 up(0, 1, 0), origin(0, 0, 0);
    const D3DXVECTOR3 eyeFront(0, 0, -5);
    // The eye already looks along +z with y up, so the view only shifts the world by 5 to put the
    // origin in front of it.
    D3DXMatrixLookAtLH(&view, &eyeFront, &origin, &up);
    expectMatrix(D3DXMATRIX(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 5, 1), view);

    const D3DXVECTOR3 eyeSide(5, 0, 0);
    // Looking along -x, forward is (-1,0,0) and right is up x forward = (0,0,1). These axes fill
    // the columns of the matrix, and the last row holds minus their dot products with the eye: 0,
    // 0, 5.
    D3DXMatrixLookAtLH(&view, &eyeSide, &origin, &up);
    expectMatrix(D3DXMATRIX(0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 5, 1), view);
    expectVec3({1, 0, 5}, transformCoord({0, 0, 1}, view));   // world +z is on the right

    // The right-handed form looks down -z: the eye on -z sees the origin behind it.
    D3DXMatrixLookAtRH(&view, &eyeFront, &origin, &up);
    // In the right-handed view the z axis points from the target back to the eye, so a target 5
    // units away lands at z = -5.
    expectVec3({0, 0, -5}, transformCoord({0, 0, 0}, view));
}

TEST(D3DXMath, Projections)
{
    D3DXMATRIX p;
    // A 90 degree angle gives a scale of 1 / tan(45) = 1. Depth uses zf / (zf - zn) = 101 / 100 =
    // 1.01, and -1.01 in the last row moves the near plane to 0.
    D3DXMatrixPerspectiveFovLH(&p, D3DX_PI / 2, 1.0f, 1.0f, 101.0f);
    expectMatrix(D3DXMATRIX(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1.01f, 1, 0, 0, -1.01f, 0), p);
    expectVec3({0, 0, 0}, transformCoord({0, 0, 1}, p));       // near plane -> depth 0
    expectVec3({0, 0, 1}, transformCoord({0, 0, 101}, p));     // far plane -> depth 1
    expectVec3({1, 1, 0}, transformCoord({1, 1, 1}, p));       // 45 degrees -> frustum corner

    // The angle is the vertical one, so it sets the y scale directly, and the aspect ratio of 2
    // halves the x scale.
    D3DXMatrixPerspectiveFovLH(&p, D3DX_PI / 4, 2.0f, 1.0f, 1000.0f);
    const float yScale = 1.0f / std::tan(D3DX_PI / 8);
    EXPECT_NEAR(yScale, p._22, kEps);
    EXPECT_NEAR(yScale / 2.0f, p._11, kEps);

    // Visible points have negative z here, so w is -z and the depth scale changes sign with it.
    D3DXMatrixPerspectiveFovRH(&p, D3DX_PI / 2, 1.0f, 1.0f, 101.0f);
    EXPECT_NEAR(-1.01f, p._33, kEps);
    EXPECT_EQ(-1.0f, p._34);

    // Width 4, height 2 and depth 10 give scales of 2/4, 2/2 and 1/10.
    D3DXMatrixOrthoLH(&p, 4, 2, 0, 10);
    expectMatrix(D3DXMATRIX(0.5f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0.1f, 0, 0, 0, 0, 1), p);

    // Bottom is 600 and top is 0, so y grows downwards as on screen: its scale is 2 / (0 - 600) =
    // -1/300, and the top left corner maps to (-1, 1).
    D3DXMatrixOrthoOffCenterLH(&p, 0, 800, 600, 0, 0, 1);
    expectMatrix(D3DXMATRIX(2.0f / 800, 0, 0, 0, 0, -1.0f / 300, 0, 0, 0, 0, 1, 0, -1, 1, 0, 1), p);
    expectVec3({-1, 1, 0}, transformCoord({0, 0, 0}, p));
    expectVec3({0, 0, 0.5f}, transformCoord({400, 300, 0.5f}, p));

    // Near and far are distances, 1 and 3, but the view looks along -z, so the points tested lie
    // at z = -1 and z = -3.
    D3DXMatrixOrthoOffCenterRH(&p, -1, 1, -1, 1, 1, 3);
    expectVec3({0, 0, 0}, transformCoord({0, 0, -1}, p));
    expectVec3({0, 0, 1}, transformCoord({0, 0, -3}, p));
}

TEST(D3DXMath, ProjectAndUnproject)
{
    const D3DVIEWPORT9 viewport = {0, 0, 100, 100, 0.0f, 1.0f};
    D3DXMATRIX proj, view, world;
    D3DXMatrixPerspectiveFovLH(&proj, D3DX_PI / 2, 1.0f, 1.0f, 101.0f);
    D3DXMatrixIdentity(&view);
    D3DXMatrixIdentity(&world);
    D3DXVECTOR3 screen;
    const D3DXVECTOR3 corner(1, 1, 1);
    // The corner projects to (1, 1, 0). The viewport then gives x = (1 + 1) * 50 = 100 and y = (1
    // - 1) * 50 = 0, since screen y runs downwards.
    D3DXVec3Project(&screen, &corner, &viewport, &proj, &view, &world);
    expectVec3({100, 0, 0}, screen);                   // top right pixel corner, near plane

    // The centre of a 800x600 viewport at depth 0.5 lies on the view axis.
    const D3DVIEWPORT9 big = {0, 0, 800, 600, 0.0f, 1.0f};
    D3DXMatrixPerspectiveFovLH(&proj, D3DX_PI / 4, 800.0f / 600.0f, 1.0f, 1000.0f);
    const D3DXVECTOR3 centre(400, 300, 0.5f);
    D3DXVECTOR3 back;
    // A null world counts as the identity, so the point comes back in view space.
    ASSERT_NE(nullptr, D3DXVec3Unproject(&back, &centre, &big, &proj, &view, nullptr));
    EXPECT_NEAR(0.0f, back.x, 1e-4f);
    EXPECT_NEAR(0.0f, back.y, 1e-4f);
    // depth 0.5 = zf/(zf-zn) + zn*zf/((zn-zf) z)  ->  z = 2 zn zf / (zf + zn)
    EXPECT_NEAR(2.0f * 1000.0f / 1001.0f, back.z, 1e-3f);

    const D3DXVECTOR3 point(3, -2, 40);
    // A world matrix other than the identity shows that Unproject undoes the world step as well.
    D3DXMatrixTranslation(&world, 0.5f, 0, 0);
    D3DXVec3Project(&screen, &point, &big, &proj, &view, &world);
    D3DXVec3Unproject(&back, &screen, &big, &proj, &view, &world);
    // Depth crowds towards 1 away from the near plane, so a small rounding error in it grows at z
    // = 40; hence the wider tolerance.
    expectVec3(point, back, 1e-3f);
}

TEST(D3DXMath, TransformCoordDividesByW)
{
    const D3DXMATRIX m(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0);   // w = z
    // w becomes the input z, 2, so (1, 2, 2) is divided down to (0.5, 1, 1).
    expectVec3({0.5f, 1, 1}, transformCoord({1, 2, 2}, m));
    D3DXVECTOR3 n;
    const D3DXVECTOR3 v(1, 2, 3);
    D3DXMATRIX t;
    D3DXMatrixTranslation(&t, 10, 10, 10);
    // A normal is transformed with w = 0, so the translation must not touch it.
    D3DXVec3TransformNormal(&n, &v, &t);
    expectVec3(v, n);
    D3DXVECTOR4 h;
    // The four-component form takes w as 1, which lets the translation in, and returns w instead
    // of dividing by it.
    D3DXVec3Transform(&h, &v, &t);
    EXPECT_EQ(D3DXVECTOR4(11, 12, 13, 1), h);
}

TEST(D3DXMath, PlanesAndLines)
{
    D3DXPLANE plane;
    const D3DXVECTOR3 a(0, 0, 0), b(0, 0, 1), c(1, 0, 0);
    // The normal is (b - a) x (c - a) = (0,0,1) x (1,0,0) = (0,1,0). Swapping b and c would turn
    // it over.
    D3DXPlaneFromPoints(&plane, &a, &b, &c);
    EXPECT_EQ(D3DXPLANE(0, 1, 0, 0), plane);

    const D3DXVECTOR3 p(0, 3, 0), n(0, 2, 0);
    // d is minus the dot product of point and normal: -(3 * 2) = -6.
    D3DXPlaneFromPointNormal(&plane, &p, &n);
    EXPECT_EQ(D3DXPLANE(0, 2, 0, -6), plane);            // not normalised
    // All four components are divided by the normal's length 2, so the plane stays where it is.
    // Input and output may be the same object.
    D3DXPlaneNormalize(&plane, &plane);
    EXPECT_EQ(D3DXPLANE(0, 1, 0, -3), plane);
    const D3DXVECTOR3 q(7, 5, 1);
    // With a unit normal this is the signed distance: 5 - 3 = 2.
    EXPECT_FLOAT_EQ(2.0f, D3DXPlaneDotCoord(&plane, &q));

    const D3DXPLANE ground(0, 1, 0, 0);
    // at is read only when hits is true.
    struct Case { D3DXVECTOR3 v1, v2; bool hits; D3DXVECTOR3 at; };
    // In the third case the line is (-4,4,0) + t(4,-2,2), which reaches y = 0 at t = 2, beyond the
    // second point, at (4,0,4).
    const Case cases[] = {
        {{1, 2, 3}, {1, -2, 3}, true, {1, 0, 3}},
        {{0, 1, 0}, {0, 2, 0}, true, {0, 0, 0}},     // the infinite line, not the segment
        {{-4, 4, 0}, {0, 2, 2}, true, {4, 0, 4}},
        {{0, 1, 0}, {5, 1, 5}, false, {}},           // parallel
    };
    for (const Case& k : cases) {
        D3DXVECTOR3 out;
        const D3DXVECTOR3* r = D3DXPlaneIntersectLine(&out, &ground, &k.v1, &k.v2);
        ASSERT_EQ(k.hits, r != nullptr);
        if (k.hits) expectVec3(k.at, out);
    }
}

TEST(D3DXMath, CatmullRomHermiteAndBarycentric)
{
    const D3DXVECTOR3 v0(0, 0, 0), v1(1, 0, 0), v2(2, 1, 0), v3(3, 1, 0);
    D3DXVECTOR3 out;
    // The curve runs from the second point at 0 to the third at 1; the outer two only shape the
    // tangents.
    D3DXVec3CatmullRom(&out, &v0, &v1, &v2, &v3, 0.0f);
    expectVec3(v1, out);
    D3DXVec3CatmullRom(&out, &v0, &v1, &v2, &v3, 1.0f);
    expectVec3(v2, out);
    // Half way, the weights are -1/16, 9/16, 9/16 and -1/16, so y = (9 - 1) / 16 = 0.5.
    D3DXVec3CatmullRom(&out, &v0, &v1, &v2, &v3, 0.5f);
    expectVec3({1.5f, 0.5f, 0}, out);
    D3DXVec3CatmullRom(&out, &v0, &v1, &v2, &v3, 0.25f);
    // x: 0.5(2 + 0.5 + 0 + 0) = 1.25; y: 0.5(0 + 0.25 + 3*0.0625 - 2*0.015625) = 0.203125
    expectVec3({1.25f, 0.203125f, 0}, out);

    const D3DXVECTOR3 t1(1, 0, 0), t2(0, 1, 0);
    // Each tangent follows its own point in the argument list: v1, t1, v2, t2.
    D3DXVec3Hermite(&out, &v1, &t1, &v2, &t2, 0.5f);
    // h1 = .5, h2 = .125, h3 = .5, h4 = -.125
    expectVec3({1.5f + 0.125f, 0.5f - 0.125f, 0}, out);

    // Computes v0 + 0.5(v1 - v0) + 0.25(v2 - v0), so x = 0.5 + 0.25 * 2 = 1.
    D3DXVec3BaryCentric(&out, &v0, &v1, &v2, 0.5f, 0.25f);
    expectVec3({1.0f, 0.25f, 0}, out);
}

TEST(D3DXMath, QuaternionRotationAgreesWithMatrices)
{
    D3DXQUATERNION qy, qx, q;
    const D3DXVECTOR3 yAxis(0, 1, 0), xAxis(1, 0, 0);
    // A quaternion stores half the angle: for 90 degrees, sin 45 and cos 45 are both sqrt(0.5).
    D3DXQuaternionRotationAxis(&qy, &yAxis, D3DX_PI / 2);
    EXPECT_NEAR(0.0f, qy.x, kEps);
    EXPECT_NEAR(std::sqrt(0.5f), qy.y, kEps);
    EXPECT_NEAR(std::sqrt(0.5f), qy.w, kEps);

    D3DXMATRIX my, mx, mq;
    D3DXMatrixRotationY(&my, D3DX_PI / 2);
    D3DXMatrixRotationX(&mx, D3DX_PI / 2);
    D3DXMatrixRotationQuaternion(&mq, &qy);
    expectMatrix(my, mq);

    // q1 * q2 rotates by q1 first, as the matrices multiply.
    D3DXQuaternionRotationAxis(&qx, &xAxis, D3DX_PI / 2);
    D3DXQuaternionMultiply(&q, &qy, &qx);
    D3DXMatrixRotationQuaternion(&mq, &q);
    expectMatrix(my * mx, mq);
    EXPECT_EQ(q, qy * qx);

    // Matrix back to quaternion (up to sign).
    D3DXQUATERNION back;
    D3DXQuaternionRotationMatrix(&back, &mq);
    // q and -q are the same rotation, so the dot product may be 1 or -1 and only its size counts.
    EXPECT_NEAR(1.0f, std::fabs(D3DXQuaternionDot(&back, &q)), kEps);

    // Slerp half way between identity and 90 degrees is 45 degrees.
    D3DXQUATERNION identity, half, expected;
    D3DXQuaternionIdentity(&identity);
    D3DXQuaternionSlerp(&half, &identity, &qy, 0.5f);
    D3DXQuaternionRotationAxis(&expected, &yAxis, D3DX_PI / 4);
    // No fabs here: the result must also keep the sign of the first quaternion.
    EXPECT_NEAR(1.0f, D3DXQuaternionDot(&half, &expected), kEps);
    // ...also when the second quaternion is given with the opposite sign (shorter arc).
    const D3DXQUATERNION negated = -qy;
    D3DXQuaternionSlerp(&half, &identity, &negated, 0.5f);
    EXPECT_NEAR(1.0f, D3DXQuaternionDot(&half, &expected), kEps);

    float angle = 0;
    D3DXVECTOR3 axis;
    D3DXQuaternionToAxisAngle(&qy, &axis, &angle);
    // The angle is twice the arc cosine of w: 2 * 45 = 90 degrees.
    EXPECT_NEAR(D3DX_PI / 2, angle, kEps);
}

TEST(D3DXMath, SquadPassesThroughItsKeys)
{
    const D3DXVECTOR3 yAxis(0, 1, 0), zAxis(0, 0, 1);
    D3DXQUATERNION q0, q1, q2, q3, a, b, c, out;
    D3DXQuaternionRotationAxis(&q0, &yAxis, 0.0f);
    D3DXQuaternionRotationAxis(&q1, &yAxis, 0.5f);
    // The keys change from the y to the z axis, so the spline cannot be a plain turn about one
    // axis.
    D3DXQuaternionRotationAxis(&q2, &zAxis, 0.9f);
    D3DXQuaternionRotationAxis(&q3, &zAxis, 1.4f);
    // Prepares the segment from q1 to q2; q0 and q3 only shape its ends. The resulting a, b and c
    // must then go to Squad in this order.
    D3DXQuaternionSquadSetup(&a, &b, &c, &q0, &q1, &q2, &q3);
    D3DXQuaternionSquad(&out, &q1, &a, &b, &c, 0.0f);
    EXPECT_NEAR(1.0f, std::fabs(D3DXQuaternionDot(&out, &q1)), kEps);
    D3DXQuaternionSquad(&out, &q1, &a, &b, &c, 1.0f);
    // At 1 the curve ends on c, which stands for q2 but may have the opposite sign, hence the
    // fabs.
    EXPECT_NEAR(1.0f, std::fabs(D3DXQuaternionDot(&out, &q2)), kEps);
}

TEST(D3DXMath, DecomposeRecoversScaleRotationAndTranslation)
{
    D3DXQUATERNION r;
    const D3DXVECTOR3 axis(1, 2, 3);
    D3DXQuaternionRotationAxis(&r, &axis, 0.8f);
    const D3DXVECTOR3 scale(2, 3, 0.5f), move(4, -5, 6);
    D3DXMATRIX m;
    // The nulls leave out the scaling centre, the scaling rotation and the rotation centre, so m
    // is scale, then rotation, then move, the form Decompose takes apart.
    D3DXMatrixTransformation(&m, nullptr, nullptr, &scale, nullptr, &r, &move);
    D3DXVECTOR3 s, t;
    D3DXQUATERNION q;
    ASSERT_EQ(S_OK, D3DXMatrixDecompose(&s, &q, &t, &m));
    expectVec3(scale, s, 1e-4f);
    expectVec3(move, t);
    EXPECT_NEAR(1.0f, std::fabs(D3DXQuaternionDot(&q, &r)), 1e-4f);

    D3DXMATRIX flat;
    D3DXMatrixScaling(&flat, 1, 0, 1);
    // With a scale of 0 on y that row holds no direction, so no rotation can be recovered and the
    // call must fail.
    EXPECT_EQ(D3DERR_INVALIDCALL, D3DXMatrixDecompose(&s, &q, &t, &flat));
}

TEST(D3DXMath, TransformationRotatesAboutItsCentre)
{
    D3DXQUATERNION r;
    const D3DXVECTOR3 zAxis(0, 0, 1), centre(1, 0, 0);
    D3DXQuaternionRotationAxis(&r, &zAxis, D3DX_PI / 2);
    D3DXMATRIX m;
    // (2,0,0) lies (1,0,0) from the centre; turned by 90 degrees that is (0,1,0), which gives
    // (1,1,0).
    D3DXMatrixTransformation(&m, nullptr, nullptr, nullptr, &centre, &r, nullptr);
    expectVec3({1, 1, 0}, transformCoord({2, 0, 0}, m));
    const D3DXVECTOR2 c2(1, 0);
    // Only the rotation uses c2 as its centre. If the scale did too, (2,0) would go to (3,0) and
    // end at (1,2).
    D3DXMatrixAffineTransformation2D(&m, 2.0f, &c2, D3DX_PI / 2, nullptr);
    // scale (2,0) -> (4,0), then rotate 90 degrees about (1,0): (1, 3)
    expectVec3({1, 3, 0}, transformCoord({2, 0, 0}, m));
}

TEST(D3DXMath, BoxAndSphereProbes)
{
    const D3DXVECTOR3 lo(-1, -1, -1), hi(1, 1, 1);
    struct Case { const char* name; D3DXVECTOR3 pos, dir; BOOL hit; };
    // Touching a face counts as a hit. In the last case x stays at 2 because the direction has no
    // x part, so the ray can never enter the box.
    const Case cases[] = {
        {"straight in", {-5, 0, 0}, {1, 0, 0}, TRUE},
        {"pointing away", {-5, 0, 0}, {-1, 0, 0}, FALSE},
        {"passing above", {-5, 2, 0}, {1, 0, 0}, FALSE},
        {"from inside", {0, 0, 0}, {0, 0, 1}, TRUE},
        {"diagonal", {-5, -5, -5}, {1, 1, 1}, TRUE},
        {"grazing an edge", {-5, 1, 0}, {1, 0, 0}, TRUE},
        {"parallel outside", {2, 0, -5}, {0, 0, 1}, FALSE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Compared with TRUE itself, so a hit must return exactly 1 and not just a non-zero value.
        EXPECT_EQ(c.hit, D3DXBoxBoundProbe(&lo, &hi, &c.pos, &c.dir));
    }
    const D3DXVECTOR3 centre(0, 0, 10), pos(0, 0, 0), ahead(0, 0, 1), behind(0, 0, -1), aside(0, 1, 0);
    EXPECT_TRUE(D3DXSphereBoundProbe(&centre, 1.0f, &pos, &ahead));
    // The line would pass through the sphere, but only behind the start, so the probe is a ray and
    // not a line.
    EXPECT_FALSE(D3DXSphereBoundProbe(&centre, 1.0f, &pos, &behind));
    EXPECT_FALSE(D3DXSphereBoundProbe(&centre, 1.0f, &pos, &aside));
}

TEST(D3DXMath, IntersectTriangleGivesBarycentricsAndDistance)
{
    const D3DXVECTOR3 p0(0, 0, 0), p1(1, 0, 0), p2(0, 1, 0);
    const D3DXVECTOR3 pos(0.25f, 0.5f, -2), dir(0, 0, 1);
    float u = 0, v = 0, dist = 0;
    // The ray meets the plane at (0.25, 0.5, 0), which is u * p1 + v * p2, and the unit direction
    // makes dist the length travelled, 2.
    ASSERT_TRUE(D3DXIntersectTri(&p0, &p1, &p2, &pos, &dir, &u, &v, &dist));
    EXPECT_NEAR(0.25f, u, kEps);
    EXPECT_NEAR(0.5f, v, kEps);
    EXPECT_NEAR(2.0f, dist, kEps);
    // Here u + v = 0.75 + 0.5 = 1.25, over the limit of 1, although each value alone is within
    // range.
    const D3DXVECTOR3 outside(0.75f, 0.5f, -2);
    EXPECT_FALSE(D3DXIntersectTri(&p0, &p1, &p2, &outside, &dir, &u, &v, &dist));
    const D3DXVECTOR3 away(0, 0, -1);
    // The triangle is now behind the start, at a negative distance, so it must be a miss.
    EXPECT_FALSE(D3DXIntersectTri(&p0, &p1, &p2, &pos, &away, &u, &v, &dist));
}

TEST(D3DXMath, BoundingBoxAndSphere)
{
    struct Vertex { D3DXVECTOR3 pos; float u, v; };
    const Vertex verts[] = {{{1, 2, 3}, 0, 0}, {{-1, 5, 0}, 0, 0}, {{4, -2, 1}, 0, 0}};
    D3DXVECTOR3 lo, hi;
    // The stride is the whole vertex. With a step of one position, u and v would be read as
    // coordinates.
    ASSERT_EQ(S_OK, D3DXComputeBoundingBox(&verts[0].pos, 3, sizeof(Vertex), &lo, &hi));
    expectVec3({-1, -2, 0}, lo);
    expectVec3({4, 5, 3}, hi);
    D3DXVECTOR3 centre;
    float radius = 0;
    ASSERT_EQ(S_OK, D3DXComputeBoundingSphere(&verts[0].pos, 3, sizeof(Vertex), &centre, &radius));
    // The centre is the mean of the points, x = (1 - 1 + 4) / 3 = 4/3, not the middle of the box,
    // which would be 1.5.
    expectVec3({4.0f / 3, 5.0f / 3, 4.0f / 3}, centre);
    EXPECT_EQ(D3DERR_INVALIDCALL, D3DXComputeBoundingBox(nullptr, 3, 12, &lo, &hi));
}

TEST(D3DXMath, ColoursPackAsArgb)
{
    // From the top byte down: alpha 0x80 = 128, red 0xFF, green 0x40 = 64, blue 0.
    const D3DXCOLOR c(0x80FF4000u);
    EXPECT_FLOAT_EQ(1.0f, c.r);
    EXPECT_FLOAT_EQ(64.0f / 255.0f, c.g);
    EXPECT_FLOAT_EQ(0.0f, c.b);
    EXPECT_FLOAT_EQ(128.0f / 255.0f, c.a);
    EXPECT_EQ(0x80FF4000u, static_cast<DWORD>(c));
    // Without clamping, 2.0 and -1.0 would not fit a byte and could spill into other channels.
    EXPECT_EQ(0xFFFF0000u, static_cast<DWORD>(D3DXCOLOR(2.0f, -1.0f, 0.0f, 1.0f)));   // clamped
    D3DXCOLOR grey;
    const D3DXCOLOR red(1, 0, 0, 1);
    // Saturation 0 leaves only the luminance, so red's weight of 0.2125 appears in each colour
    // channel.
    D3DXColorAdjustSaturation(&grey, &red, 0.0f);
    EXPECT_NEAR(0.2125f, grey.r, kEps);
    EXPECT_NEAR(0.2125f, grey.b, kEps);
}

TEST(D3DXMath, Vec2AndVec4Helpers)
{
    D3DXVECTOR2 v(3, 4), n;
    D3DXVec2Normalize(&n, &v);
    EXPECT_EQ(D3DXVECTOR2(0.6f, 0.8f), n);
    const D3DXVECTOR2 zero(0, 0);
    // The length is 0, so the function must return zero and not the result of a division by it.
    D3DXVec2Normalize(&n, &zero);
    EXPECT_EQ(zero, n);
    const D3DXVECTOR2 x(1, 0), y(0, 1);
    // The value is x1 * y2 - y1 * x2 = 1; it is positive when the second vector lies
    // counterclockwise from the first.
    EXPECT_EQ(1.0f, D3DXVec2CCW(&x, &y));

    const D3DXVECTOR4 e1(1, 0, 0, 0), e2(0, 1, 0, 0), e3(0, 0, 1, 0);
    D3DXVECTOR4 w;
    // In four dimensions the product takes three vectors and is perpendicular to all of them, so
    // only w can remain. Its sign is left open.
    D3DXVec4Cross(&w, &e1, &e2, &e3);
    EXPECT_EQ(0.0f, w.x);
    EXPECT_EQ(0.0f, w.y);
    EXPECT_EQ(0.0f, w.z);
    EXPECT_NE(0.0f, w.w);
    EXPECT_EQ(0.0f, D3DXVec4Dot(&w, &e1));
}

TEST(D3DXMatrixStack, PushPopAndLocalOrder)
{
    ID3DXMatrixStack* stack = nullptr;
    ASSERT_EQ(S_OK, D3DXCreateMatrixStack(0, &stack));
    EXPECT_TRUE(D3DXMatrixIsIdentity(stack->GetTop()));
    // A refused Pop must leave the top usable, so GetTop is valid for as long as the stack exists.
    EXPECT_EQ(D3DERR_INVALIDCALL, stack->Pop());           // the last matrix stays
    EXPECT_TRUE(D3DXMatrixIsIdentity(stack->GetTop()));

    ASSERT_EQ(S_OK, stack->Translate(1, 0, 0));
    // Push copies the top, so Scale works on a second copy of the translation and Pop brings the
    // first one back.
    ASSERT_EQ(S_OK, stack->Push());
    // MultMatrix applies after the top; MultMatrixLocal before it.
    ASSERT_EQ(S_OK, stack->Scale(2, 2, 2));
    // The point moves to 2 and is then scaled to 4.
    expectVec3({4, 0, 0}, transformCoord({1, 0, 0}, *stack->GetTop()));
    ASSERT_EQ(S_OK, stack->Pop());
    ASSERT_EQ(S_OK, stack->ScaleLocal(2, 2, 2));
    // The local scale acts before the translation: 1 becomes 2, then 3.
    expectVec3({3, 0, 0}, transformCoord({1, 0, 0}, *stack->GetTop()));

    D3DXMATRIX r;
    D3DXMatrixRotationZ(&r, D3DX_PI / 2);
    ASSERT_EQ(S_OK, stack->LoadIdentity());
    ASSERT_EQ(S_OK, stack->TranslateLocal(1, 0, 0));
    ASSERT_EQ(S_OK, stack->MultMatrix(&r));
    // The point moves to (2,0,0) first and then turns 90 degrees to (0,2,0); the other order would
    // give (1,1,0).
    expectVec3({0, 2, 0}, transformCoord({1, 0, 0}, *stack->GetTop()));
    // Release returns the remaining reference count. At 0 the stack is gone, along with the
    // matrices GetTop pointed to.
    EXPECT_EQ(0u, stack->Release());
}
