// Cameras without a device: update order, limits, smoothing, the settling test, flights, the
// viewport, picking edge cases and the map camera's orthographic height.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/scene/CCamera.h"
#include "engine/scene/ICatmullRomSplineMotionPath.h"

namespace {

// One full turn as a float, so that the expected yaws are worked out in the same float precision
// that the getters return.
constexpr float kTwoPi = 6.2831855f;

// Compares component by component with an absolute tolerance, and goes on after a mismatch, so one
// failure shows which axes are off. The reported line is the one in here, which is why callers in
// loops add a trace.
void ExpectVector(const D3DXVECTOR3& v, const D3DXVECTOR3& e, float tolerance = 1e-4f)
{
    EXPECT_NEAR(v.x, e.x, tolerance);
    EXPECT_NEAR(v.y, e.y, tolerance);
    EXPECT_NEAR(v.z, e.z, tolerance);
}

// MinZ and MaxZ carry the near and far plane in world units here, not the 0 to 1 depth range of a
// device. The camera takes its planes from them.
D3DVIEWPORT9 Viewport(DWORD width, DWORD height, float minZ = 1.0f, float maxZ = 1000.0f)
{
    return D3DVIEWPORT9{0, 0, width, height, minZ, maxZ};
}

TEST(Camera, YawCorrectionPitchClampAndDistanceLimits)
{
    // One turn is added or taken off: 7 becomes about 0.717, -7 about -0.717, and 13 only comes
    // down to about 6.717. A yaw already within a turn, such as 1, stays.
    const struct {
        float yaw, expected;
    } yaws[] = {{7.0f, 7.0f - kTwoPi}, {-7.0f, -7.0f + kTwoPi}, {13.0f, 13.0f - kTwoPi}, {1.0f, 1.0f}};
    for (const auto& c : yaws) {
        // A new camera for each case, so no yaw or pending motion carries over from the one
        // before.
        CCamera camera;
        camera.SetRotation(0.5f, c.yaw);
        camera.Update(0.0f);
        EXPECT_FLOAT_EQ(camera.GetYaw(), c.expected) << c.yaw;
    }
    CCamera camera;
    camera.SetRotation(0.5f, 13.0f);
    camera.Update(0.0f);
    EXPECT_GT(camera.GetYaw(), kTwoPi);   // one correction per update
    // The second update takes the remaining 6.717 down to about 0.434.
    camera.Update(0.0f);
    EXPECT_LT(camera.GetYaw(), kTwoPi);

    camera.SetPitchLimits(0.2f, 1.0f);
    // The last argument leaves the rotation pending instead of applying it at once. Without
    // smoothing even an update of zero seconds applies all of it, so the pitch overshoots and is
    // cut to the upper limit.
    camera.AddRotation(5.0f, 0.0f, false);
    camera.Update(0.0f);   // pending motion first, then the clamp
    EXPECT_FLOAT_EQ(camera.GetPitch(), 1.0f);
    // From 1.0 this leads to -4.0, which the clamp raises to the lower limit.
    camera.AddRotation(-5.0f, 0.0f, false);
    camera.Update(0.0f);
    EXPECT_FLOAT_EQ(camera.GetPitch(), 0.2f);

    camera.SetDistanceLimits(10.0f, 100.0f);
    camera.SetDistance(5.0f, true);
    EXPECT_FLOAT_EQ(camera.GetDistance(), 10.1f);   // minimum + 0.1
    EXPECT_EQ(camera.GetLastZoomStep(), 0.0f);
    // 10.1 + 500 is cut off at the maximum. A zoom stopped by a limit reports a step of 0,
    // although the distance did change.
    camera.AddZoom(500.0f, true);
    EXPECT_FLOAT_EQ(camera.GetDistance(), 100.0f);
    EXPECT_EQ(camera.GetLastZoomStep(), 0.0f);
    // 100 - 20 stays inside the limits, so the whole step is reported, with its sign: negative
    // means closer.
    camera.AddZoom(-20.0f, true);
    EXPECT_FLOAT_EQ(camera.GetDistance(), 80.0f);
    EXPECT_FLOAT_EQ(camera.GetLastZoomStep(), -20.0f);
    // The fraction is 1 at the minimum distance and 0 at the maximum. Here (80 - 10) / (100 - 10)
    // is about 0.778, which leaves 0.222.
    EXPECT_NEAR(camera.GetZoomFraction(), 1.0f - 70.0f / 90.0f, 1e-6f);
    camera.SetDistanceLimits(50.0f, 50.0f);   // no range: fully zoomed in, never NaN
    EXPECT_EQ(camera.GetZoomFraction(), 1.0f);
}

TEST(Camera, SmoothingAppliesAFractionPerUpdateAndSettles)
{
    CCamera camera;
    // The second value is the time that smoothing takes. An update applies elapsed time divided by
    // it, at most 1, so a zero has to be replaced before it can be a divisor.
    camera.SetSmoothing(true, 0.0f);   // becomes 0.1
    EXPECT_TRUE(camera.IsSmoothing());
    // Limits wide enough that the distances from 100 to 110 below show smoothing alone, without
    // any clamping.
    camera.SetDistanceLimits(0.0f, 1000.0f);
    camera.SetDistance(100.0f, true);
    camera.SetPitchLimits(0.0f, 1.0f);
    // A pitch beyond its limit is accepted here and only cut to 1.0 by the next update, even one
    // that applies no motion.
    camera.SetRotation(3.0f, 0.0f);
    camera.AddZoom(10.0f, false);
    camera.Update(0.0f);   // f = 0: nothing applied, but clamped and rebuilt
    EXPECT_FLOAT_EQ(camera.GetDistance(), 100.0f);
    EXPECT_FLOAT_EQ(camera.GetPitch(), 1.0f);
    EXPECT_TRUE(camera.IsMoving(0.01f, 0.01f));
    // 0.05 / 0.1 gives f = 0.5, so 5 of the pending 10 are applied and 5 stay pending.
    camera.Update(0.05f);   // half of the pending zoom
    EXPECT_FLOAT_EQ(camera.GetDistance(), 105.0f);
    EXPECT_FLOAT_EQ(camera.GetLastZoomStep(), 5.0f);
    EXPECT_TRUE(camera.IsMoving(5.0f, 0.01f));    // |5| is not below 5
    EXPECT_FALSE(camera.IsMoving(5.01f, 0.01f));
    // 1.0 / 0.1 would be 10. Without the cap the pending 5 would be applied tenfold and overshoot
    // 110.
    camera.Update(1.0f);   // f is at most 1
    EXPECT_FLOAT_EQ(camera.GetDistance(), 110.0f);
    EXPECT_FALSE(camera.IsMoving(0.0001f, 0.0001f));
    // The second threshold is for rotation, the first for zoom. As with zoom, a pending amount
    // equal to the threshold still counts as moving.
    camera.AddRotation(0.0f, 0.3f, false);
    EXPECT_TRUE(camera.IsMoving(1.0f, 0.3f));
    EXPECT_FALSE(camera.IsMoving(1.0f, 0.31f));
    // Drops the pending 0.3 without applying it, so the camera has settled without another update.
    camera.ClearPendingMotion();
    EXPECT_FALSE(camera.IsMoving(0.0001f, 0.0001f));

    CCamera pan;
    pan.SetFocus(D3DXVECTOR2(1.0f, 2.0f));
    // If this pending pan were added to the move below, x would end at 2 instead of -3.
    pan.AddPan(D3DXVECTOR2(5.0f, 0.0f), false);
    pan.PanFocusTo(D3DXVECTOR2(-3.0f, 4.0f));   // ends on the point whatever was pending
    EXPECT_FLOAT_EQ(pan.GetFocusX(), -3.0f);
    EXPECT_FLOAT_EQ(pan.GetFocusY(), 4.0f);
}

// No update is called in this test: the getters must show the new pose as soon as the setters
// return. 100 is the distance of a new camera.
TEST(Camera, OrbitViewsLookAtTheFocusFromTheDistance)
{
    for (bool yUp : {false, true}) {
        SCOPED_TRACE(yUp);
        CCamera camera;
        camera.SetYUp(yUp);
        camera.SetRotation(0.8f, 2.0f);
        camera.SetFocus(D3DXVECTOR2(3.0f, -4.0f));
        D3DXVECTOR3 eye, lookAt, direction, up;
        camera.GetEye(&eye);
        camera.GetLookAt(&lookAt);
        camera.GetViewDirection(&direction);
        camera.GetUpVector(&up);
        // The focus has two coordinates on the ground. The second one becomes z when y is up, and
        // y otherwise, with the height left at 0.
        ExpectVector(lookAt, yUp ? D3DXVECTOR3(3, 0, -4) : D3DXVECTOR3(3, -4, 0));
        const D3DXVECTOR3 offset = eye - lookAt;
        EXPECT_NEAR(D3DXVec3Length(&offset), 100.0f, 1e-3f);
        // Above the ground: +y for y-up, smaller z otherwise.
        if (yUp) EXPECT_NEAR(offset.y, 100.0f * std::sin(0.8f), 1e-3f);
        else EXPECT_NEAR(offset.z, -100.0f * std::sin(0.8f), 1e-3f);
        // The up vector is perpendicular to the view direction, not the fixed world axis, which
        // would fail here at a pitch of 0.8.
        EXPECT_NEAR(D3DXVec3Dot(&direction, &up), 0.0f, 1e-5f);
        D3DXMATRIX view;
        camera.GetViewMatrix(&view);
        D3DXVECTOR3 inView;
        // In view space the eye is the origin and looks along +z, so the focus must land on that
        // axis at the orbit distance.
        D3DXVec3TransformCoord(&inView, &lookAt, &view);
        ExpectVector(inView, D3DXVECTOR3(0, 0, 100), 1e-3f);   // straight ahead
        // Index 2 is the view matrix, so one translation element must agree exactly with the copy.
        // An index of 4 gives null.
        EXPECT_EQ(camera.GetMatrix(2)->_41, view._41);
        EXPECT_EQ(camera.GetMatrix(4), nullptr);
    }
}

TEST(Camera, ViewportSetsDepthsAndKeepsTheAspectForAnEmptyOne)
{
    CCamera camera;
    camera.SetViewport(Viewport(800, 400, 10.0f, 2000.0f));
    EXPECT_EQ(camera.GetNearPlane(), 10.0f);
    EXPECT_EQ(camera.GetFarPlane(), 2000.0f);
    EXPECT_EQ(camera.GetAspectRatio(), 2.0f);
    // The stored viewport has the 0 to 1 depth range that a device expects. The world distances
    // passed in remain only as the two planes.
    D3DVIEWPORT9 stored{};
    camera.GetViewport(&stored);
    EXPECT_EQ(stored.MinZ, 0.0f);
    EXPECT_EQ(stored.MaxZ, 1.0f);
    EXPECT_EQ(stored.Width, 800u);
    // 640 / 0 would make the aspect infinite and spoil every projection built from it later.
    camera.SetViewport(Viewport(640, 0));   // no area: the aspect stays, the projection stays finite
    EXPECT_EQ(camera.GetAspectRatio(), 2.0f);
    // Switching the mode gives a projection built after the empty viewport arrived, so a bad
    // aspect would show in its elements.
    camera.SetOrthographic(true);
    D3DXMATRIX projection;
    camera.GetProjectionMatrix(&projection);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_TRUE(std::isfinite(projection.m[r][c]));
}

TEST(Camera, PickingEdgeCases)
{
    CCamera camera;
    camera.SetViewport(Viewport(64, 48));
    camera.SetRotation(0.0f, 0.0f);   // level with the ground: the centre ray runs parallel
    camera.Update(0.0f);
    // The 7s are markers: a failed pick must leave the caller's point untouched.
    D3DXVECTOR2 out(7.0f, 7.0f);
    EXPECT_EQ(camera.PickGroundPoint(POINT{32, 24}, &out), E_FAIL);
    EXPECT_EQ(out.x, 7.0f);
    EXPECT_EQ(out.y, 7.0f);

    // A quarter turn of pitch. Pixel (32, 24) is the centre of the 64 by 48 viewport, so its ray
    // meets the ground at the focus.
    camera.SetRotation(1.5707964f, 0.0f);   // straight down on the focus
    camera.SetFocus(D3DXVECTOR2(5.0f, 6.0f));
    ASSERT_EQ(camera.PickGroundPoint(POINT{32, 24}, &out), S_OK);
    EXPECT_NEAR(out.x, 5.0f, 1e-3f);
    EXPECT_NEAR(out.y, 6.0f, 1e-3f);
    D3DXVECTOR3 out3;
    ASSERT_EQ(camera.PickGroundPoint3(POINT{32, 24}, &out3), S_OK);
    EXPECT_EQ(out3.z, 0.0f);
    D3DXVECTOR2 screen;
    // The way back: the focus must project onto the very pixel that picked it.
    camera.ProjectToScreen(&screen, D3DXVECTOR3(5.0f, 6.0f, 0.0f));
    EXPECT_NEAR(screen.x, 32.0f, 1e-3f);
    EXPECT_NEAR(screen.y, 24.0f, 1e-3f);
}

// A lens shift moves the whole picture sideways by its share of the half-width, keeps doing so
// after an update rebuilds the projection, and picking follows it: a pixel picks what the pixel
// 25 columns to its left picked without the shift.
TEST(Camera, LensShiftMovesThePictureAndPickingAlike)
{
    CCamera camera;
    camera.SetViewport(Viewport(200, 100));
    camera.SetRotation(1.0f, 0.3f);
    camera.SetFocus(D3DXVECTOR2(5.0f, 6.0f));
    camera.Update(0.0f);
    const D3DXVECTOR3 point(9.0f, 2.0f, 0.0f);
    D3DXVECTOR2 centred, shifted;
    camera.ProjectToScreen(&centred, point);
    camera.SetLensShift(0.25f);   // a quarter of the half-width: 25 pixels
    // The update rebuilds the projection. A shift applied only once to the finished matrix would
    // be lost here.
    camera.Update(0.0f);
    camera.ProjectToScreen(&shifted, point);
    EXPECT_NEAR(shifted.x - centred.x, 25.0f, 1e-3f);
    EXPECT_NEAR(shifted.y, centred.y, 1e-3f);
    // Picking takes whole pixels. Both picks below start from this same rounded pixel, so the
    // rounding does not disturb the comparison.
    const POINT pixel{LONG(std::lround(shifted.x)), LONG(std::lround(shifted.y))};
    D3DXVECTOR3 picked, unshifted;
    ASSERT_EQ(camera.PickGroundPoint3(pixel, &picked), S_OK);
    camera.SetLensShift(0.0f);
    camera.Update(0.0f);
    // The shift is 0 again, so the ray that went through the pixel before now goes through the one
    // 25 columns to its left.
    ASSERT_EQ(camera.PickGroundPoint3(POINT{pixel.x - 25, pixel.y}, &unshifted), S_OK);
    ExpectVector(picked, unshifted, 1e-3f);
}

TEST(Camera, FlightsEndOnTheirTargetPose)
{
    // Both kinds of flight must end on the same pose. They differ in the path between, built from
    // 4 keys when straight and 6 otherwise.
    for (bool straight : {true, false}) {
        SCOPED_TRACE(straight);
        CCamera camera;
        camera.SetYUp(true);
        camera.SetPathMode(true);
        camera.SetPathPose(D3DXVECTOR3(0, 5, -20), D3DXVECTOR3(0, 0, 1));
        const D3DXVECTOR3 target(10, 8, 4), facing(1, 0, 0);
        camera.FlyTo(target, facing, 2.0f, straight);
        ASSERT_NE(camera.GetMotionPath(), nullptr);
        EXPECT_EQ(camera.GetMotionPath()->GetKeyCount(), straight ? 4u : 6u);
        // A flight counts as motion by itself, however large the thresholds are and with no zoom
        // or rotation pending.
        EXPECT_TRUE(camera.IsMoving(1.0f, 1.0f));
        D3DXVECTOR3 eye, previous(0, 5, -20);
        // These steps reach 1.5 of the 2 seconds. x has to get from 0 to 10, so it must differ
        // after each of them.
        for (int i = 0; i < 3; ++i) {
            camera.Update(0.5f);
            camera.GetEye(&eye);
            EXPECT_NE(eye.x, previous.x);   // on its way
            previous = eye;
        }
        // The fourth step ends exactly at 2.0, as halves add up without rounding in a float.
        camera.Update(0.5f);
        EXPECT_EQ(camera.GetMotionPath(), nullptr);   // released at the end
        EXPECT_FALSE(camera.IsMoving(1.0f, 1.0f));
        camera.GetEye(&eye);
        ExpectVector(eye, target);
        D3DXVECTOR3 direction;
        camera.GetViewDirection(&direction);
        ExpectVector(direction, facing);
        D3DXVECTOR3 position, pathDirection;
        // The target has become the stored pose, which holds the camera in place now that the path
        // is gone.
        camera.GetPathPose(&position, &pathDirection);
        ExpectVector(position, target);
    }
}

TEST(Camera, FlightEdgeCases)
{
    CCamera camera;
    camera.SetPathMode(true);
    camera.SetPathPose(D3DXVECTOR3(1, 2, 3), D3DXVECTOR3(1, 0, 0));
    // Only 0.00005 from the start, so no path is made in spite of the 5 seconds, and the new
    // direction applies at once.
    camera.FlyTo(D3DXVECTOR3(1.00005f, 2, 3), D3DXVECTOR3(0, 1, 0), 5.0f, false);   // already there
    EXPECT_EQ(camera.GetMotionPath(), nullptr);
    D3DXVECTOR3 position, direction;
    camera.GetPathPose(&position, &direction);
    ExpectVector(position, D3DXVECTOR3(1, 2, 3));
    ExpectVector(direction, D3DXVECTOR3(0, 1, 0));

    // A flight of no duration lands at its target, never at the origin.
    camera.FlyTo(D3DXVECTOR3(9, 9, 9), D3DXVECTOR3(0, 1, 0), 0.0f, false);
    // The first update is already past the end of a flight of length 0, so it must put the eye on
    // the target.
    camera.Update(1.0f);
    D3DXVECTOR3 eye;
    camera.GetEye(&eye);
    ExpectVector(eye, D3DXVECTOR3(9, 9, 9));

    // Looking along the up vector: up becomes +z.
    camera.SetYUp(true);
    // With the view along +y, up and direction are parallel and span no plane, so another up
    // vector is needed.
    camera.SetPathPose(D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(0, 1, 0));
    D3DXVECTOR3 up;
    camera.GetUpVector(&up);
    ExpectVector(up, D3DXVECTOR3(0, 0, 1));
    // The replacement lasts only as long as the direction needs it: a level view has +y as up
    // again.
    camera.SetPathPose(D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(1, 0, 0));
    camera.GetUpVector(&up);
    ExpectVector(up, D3DXVECTOR3(0, 1, 0));

    // A path set directly passes its reference to the camera.
    ICatmullRomSplineMotionPath* path = CreateCatmullRomSplineMotionPath();
    // A reference for the test itself. The camera releases the first one below, and without this
    // second one the count could not be read afterwards.
    path->AddRef();
    camera.SetMotionPath(path);
    EXPECT_EQ(path->GetRefCount(), 2);
    camera.SetPathPose(D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(1, 0, 0));   // releases it
    EXPECT_EQ(path->GetRefCount(), 1);
    path->Release();
}

TEST(Camera, MapCameraOrthographicHeightEqualsTheDistance)
{
    CBXCamera camera;
    EXPECT_TRUE(camera.IsGameOrthographic());
    // The viewport is twice as wide as high, which gives the factor 2 in the width check below.
    camera.SetViewport(Viewport(64, 32));
    camera.SetOrthographic(true);
    camera.SetDistanceLimits(10.0f, 100.0f);
    // 10.1 is the closest the limits allow, their minimum + 0.1, and 100 is the farthest.
    for (float distance : {10.1f, 40.0f, 100.0f}) {
        camera.SetDistance(distance, true);
        D3DXMATRIX projection;
        camera.GetProjectionMatrix(&projection);
        // An orthographic projection holds 2 / height in _22 and 2 / width in _11, so the inverse
        // gives the size back: at distance 40 the view is 40 high and 80 wide.
        EXPECT_NEAR(2.0f / projection._22, distance, 1e-3f);   // the view height
        EXPECT_NEAR(2.0f / projection._11, 2.0f * distance, 1e-3f);
    }
    // The distance limits serve as the height limits too, here without the extra 0.1.
    EXPECT_EQ(camera.GetMinOrthographicHeight(), 10.0f);
    EXPECT_EQ(camera.GetMaxOrthographicHeight(), 100.0f);
}

} // namespace
