// Bounding boxes, the small number helpers and motion paths, as tables of hand-worked cases.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/foundation/MersenneTwister.h"
#include "engine/scene/CBoundBox.h"
#include "engine/scene/CCatmullRomSplineMotionPath.h"
#include "engine/scene/GeometryHelpers.h"
#include "platform/win32/Random.h"

namespace {

constexpr float kPi = 3.1415927f;

CBoundBox Box(float x0, float y0, float z0, float x1, float y1, float z1)
{
    CBoundBox box;
    box.SetMinMax(D3DXVECTOR3(x0, y0, z0), D3DXVECTOR3(x1, y1, z1));
    return box;
}

// The default tolerance absorbs float rounding, such as that of the rotations; curve checks that
// need more room pass their own.
void ExpectVector(const D3DXVECTOR3& v, float x, float y, float z, float tolerance = 1e-5f)
{
    EXPECT_NEAR(v.x, x, tolerance);
    EXPECT_NEAR(v.y, y, tolerance);
    EXPECT_NEAR(v.z, z, tolerance);
}

TEST(BoundBox, PointsMergesAndTransforms)
{
    CBoundBox box;
    EXPECT_TRUE(box.IsEmpty());
    box.AddPoint(D3DXVECTOR3(1, 2, 3));   // degenerate at the point
    EXPECT_FALSE(box.IsEmpty());
    ExpectVector(box.GetMin(), 1, 2, 3);
    ExpectVector(box.GetMax(), 1, 2, 3);
    box.AddPoint(D3DXVECTOR3(-1, 5, 3));
    ExpectVector(box.GetMin(), -1, 2, 3);
    ExpectVector(box.GetMax(), 1, 5, 3);
    CBoundBox empty;
    // An empty box must add nothing when merged; otherwise its unused corners could widen this
    // one.
    box.Merge(empty);
    ExpectVector(box.GetMin(), -1, 2, 3);
    // Flat in x and y, yet not empty, so it counts: the minimum drops to 0 in y and z and the
    // maximum z grows from 3 to 10, while x keeps -1 to 1.
    box.Merge(Box(0, 0, 0, 0, 0, 10));
    ExpectVector(box.GetMin(), -1, 0, 0);
    ExpectVector(box.GetMax(), 1, 5, 10);
    EXPECT_FLOAT_EQ(box.GetExtent(0), 2.0f);
    EXPECT_FLOAT_EQ(box.GetExtent(1), 5.0f);
    EXPECT_FLOAT_EQ(box.GetExtent(2), 10.0f);

    CBoundBox turned = Box(0, 0, 0, 2, 1, 1);
    // A null matrix leaves the box as it is.
    turned.Transform(nullptr);
    ExpectVector(turned.GetMax(), 2, 1, 1);
    D3DXMATRIX quarter;
    D3DXMatrixRotationZ(&quarter, kPi / 2);   // x to y, y to -x
    // The corner (2, 1) turns to (-1, 2), so x now spans -1 to 0 and y spans 0 to 2: minimum and
    // maximum have to be found afresh from the turned corners.
    turned.Transform(&quarter);
    ExpectVector(turned.GetMin(), -1, 0, 0);
    ExpectVector(turned.GetMax(), 0, 2, 1);
    D3DXMATRIX eighth;
    D3DXMatrixRotationZ(&eighth, kPi / 4);
    CBoundBox square = Box(-1, -1, 0, 1, 1, 0);
    // The corner (1, 1) lands on (0, 1.414), so the half width grows from 1 to the square root of
    // 2.
    square.Transform(&eighth);   // the box around the rotated corners
    const float r = std::sqrt(2.0f);
    ExpectVector(square.GetMin(), -r, -r, 0);
    ExpectVector(square.GetMax(), r, r, 0);

    CBoundBox moved = Box(0, 0, 0, 2, 2, 2);
    moved.SetEmpty();
    moved.Translate(D3DXVECTOR3(1, 1, 1));   // corners kept, box valid again
    EXPECT_FALSE(moved.IsEmpty());
    ExpectVector(moved.GetMin(), 1, 1, 1);
    moved.TranslateAboutCenter(D3DXVECTOR3(-1, 0, 0));
    ExpectVector(moved.GetMin(), 0, 1, 1);
    ExpectVector(moved.GetMax(), 2, 3, 3);
    // The box spans 0 to 2 in x and 1 to 3 in y and z, so its centre is (1, 2, 2). Factor 2
    // stretches x to -1 to 3, factor 1 keeps y, and factor 0 flattens z onto 2.
    moved.ScaleAboutCenter(D3DXVECTOR3(2, 1, 0));
    ExpectVector(moved.GetMin(), -1, 1, 2);
    ExpectVector(moved.GetMax(), 3, 3, 2);
}

TEST(BoundBox, LineTestsAsATable)
{
    const CBoundBox box = Box(0, 0, 0, 10, 10, 10);
    // A line hits when its x, y and z ranges share a stretch of t. In the last two rows, starting
    // at y = 30 puts y inside for t 40 to 60, where x is far beyond 10; starting at y = 12 puts it
    // inside for t 4 to 24, and x is inside up to 10, so they share 4 to 10.
    const struct {
        D3DXVECTOR3 origin, direction;
        bool hit;
    } cases[] = {
        {{5, 5, -10}, {0, 0, 1}, true},
        {{20, 5, -10}, {0, 0, 1}, false},     // parallel to x and y, outside the x slab
        {{5, 20, -10}, {0, 0, 1}, false},
        {{10, 10, -10}, {0, 0, 1}, true},     // on the edge
        {{5, 5, 30}, {0, 0, 1}, true},        // behind the origin: still the same line
        {{-5, -5, -5}, {1, 1, 1}, true},
        {{-5, 0, 5}, {1, 1, 0}, true},        // grazes the corner region (0..10 in both)
        {{-20, 0, 5}, {1, 1, 0}, false},      // x reaches 0..10 where y is 20..30
        {{0, 30, 5}, {1, -0.5f, 0}, false},
        {{0, 12, 5}, {1, -0.5f, 0}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.origin.x << "," << c.origin.y << "," << c.origin.z);
        EXPECT_EQ(box.IntersectsLine(c.origin, c.direction), c.hit);
    }
    // The borders belong to the box, at the minimum as well as at the maximum.
    EXPECT_TRUE(CBoundBox::ContainsPointXY(10, 0, box));
    EXPECT_TRUE(CBoundBox::ContainsPointXY(0, 10, box));
    EXPECT_FALSE(CBoundBox::ContainsPointXY(10.001f, 5, box));
    EXPECT_TRUE(CBoundBox::ContainsPointXY(5, 5, Box(0, 0, 50, 10, 10, 60)));   // z plays no part
}

TEST(BoundBox, CopiesKeepTheColour)
{
    CBoundBox a = Box(0, 0, 0, 1, 1, 1);
    a.SetColor(1, 0, 0, 0.5f);
    // The colour passes through the copy constructor and then through the assignment, so checking
    // c covers both.
    CBoundBox b(a);
    CBoundBox c;
    c = b;
    EXPECT_EQ(c.GetColor()[0], 1.0f);
    EXPECT_EQ(c.GetColor()[3], 0.5f);
    EXPECT_EQ(c.Draw(), E_FAIL);   // no draw manager
}

TEST(GeometryHelpers, NumbersAsTables)
{
    // The values are cut off, not rounded, at the given decimal: 123.4 and 123.5 both become 123,
    // where rounding would give 123 and 124.
    EXPECT_EQ(CompareAtDecimals(1.234f, 1.235f, 2), 0);
    EXPECT_EQ(CompareAtDecimals(1.234f, 1.235f, 3), -1);
    EXPECT_EQ(CompareAtDecimals(2.5f, 1.0f, 0), 1);
    EXPECT_EQ(CompareAtDecimals(-1.29f, -1.21f, 1), 0);   // truncated toward zero

    // Halves tell this rule from others: 2.5 gives 3, where rounding to even gives 2, and -0.5
    // gives -1, where truncation gives 0.
    const struct {
        double x;
        int32_t rounded;
    } rounding[] = {{2.5, 3}, {-2.5, -3}, {2.49, 2}, {-2.49, -2}, {0.0, 0}, {-0.5, -1}, {1e9, 1000000000}};
    for (const auto& c : rounding) EXPECT_EQ(RoundHalfAway(c.x), c.rounded) << c.x;

    // The expected angles are not true arctangents: (2, 1) is half an octant, 22.5 degrees, where
    // the arctangent gives about 26.6. Angles stay positive, so (1, -1) is 7 and not -1, and the
    // zero vector answers 6, the same as (0, -1).
    const struct {
        float x, y, octants;   // expected angle in units of pi/4
    } angles[] = {
        {1, 0, 0},     {1, 1, 1},     {2, 1, 0.5f},  {1, 2, 1.5f},   {0, 1, 2},      {-1, 2, 2.5f},
        {-2, 1, 3.5f}, {-1, 0, 4},    {-2, -1, 4.5f}, {-1, -2, 5.5f}, {0, -1, 6},     {1, -2, 6.5f},
        {2, -1, 7.5f}, {-1, 1, 3},    {-1, -1, 5},   {1, -1, 7},     {0, 0, 6},
    };
    for (const auto& c : angles)
        EXPECT_NEAR(AngleFromComponents(c.x, c.y), c.octants * kPi / 4, 1e-5f) << c.x << "," << c.y;
}

TEST(GeometryHelpers, RectanglesAndCosmeticRandomness)
{
    const RECT in{-3, 4, 10, 20};
    FloatRect f{};
    // The helper returns its destination, so calls can be nested.
    EXPECT_EQ(ToFloatRect(&f, &in), &f);
    EXPECT_EQ(f.left, -3.0f);
    EXPECT_EQ(f.bottom, 20.0f);
    EXPECT_EQ(OffsetFloatRect(&f, 0.75f, -0.5f), &f);
    EXPECT_EQ(f.left, -2.25f);
    EXPECT_EQ(f.right, 10.75f);
    EXPECT_EQ(f.top, 3.5f);
    EXPECT_EQ(f.bottom, 19.5f);
    FloatRect g{};
    CopyFloatRect(&g, &f);
    RECT out{};
    // The left edge -2.25 becomes -2, where rounding down would give -3.
    ToIntRect(&out, &g);   // toward zero
    EXPECT_EQ(out.left, -2);
    EXPECT_EQ(out.top, 3);
    EXPECT_EQ(out.right, 10);
    EXPECT_EQ(out.bottom, 19);

    // Draws come from the cosmetic generator: the game rules' sequences are left where they were.
    bx_srand(77);
    const int expectedRand = bx_rand();
    // Seeding again rewinds the generator, so the value just drawn is the next one due.
    bx_srand(77);
    GlobalMersenneTwister().Seed(5);
    // The draw is made from a copy, which leaves the global generator in place with this same
    // number still to come.
    const uint32_t expectedTwister = MersenneTwister(GlobalMersenneTwister()).NextUInt32();
    bool sawLow = false, sawHigh = false;
    for (int i = 0; i < 2000; ++i) {
        const float v = RandomFloatInRange(2.0f, 1.0f);   // high below low is allowed
        EXPECT_GE(v, 1.0f);
        EXPECT_LE(v, 2.0f);
        // Seeing both end tenths shows that the draws spread over the range and do not cling to
        // one bound.
        sawLow |= v < 1.1f;
        sawHigh |= v > 1.9f;
    }
    EXPECT_TRUE(sawLow && sawHigh);
    // One draw taken from either generator inside RandomFloatInRange would have moved its sequence
    // on and changed these values.
    EXPECT_EQ(bx_rand(), expectedRand);
    EXPECT_EQ(GlobalMersenneTwister().NextUInt32(), expectedTwister);
}

TEST(MotionPath, EvaluationAsATable)
{
    ICatmullRomSplineMotionPath* path = CreateCatmullRomSplineMotionPath();
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(path->GetRefCount(), 1);
    // Only the stretch from b to c is travelled, from time 0 to time 2; a and d lie outside it and
    // shape the curve at its ends.
    const D3DXVECTOR3 a(0, 0, 0), b(1, 0, 0), c(2, 1, 0), d(3, 3, 0);
    path->AddKey(a, 0);
    path->AddKey(b, 0);
    path->AddKey(c, 2);
    D3DXVECTOR3 pos(9, 9, 9), dir(9, 9, 9);
    // With too few keys both outputs are set to zero, not left alone, which the starting value 9
    // makes visible.
    path->Evaluate(1, &pos, &dir);   // three keys: nothing to travel
    ExpectVector(pos, 0, 0, 0);
    ExpectVector(dir, 0, 0, 0);
    path->AddKey(d, 2);
    EXPECT_EQ(path->GetDuration(), 2.0f);
    EXPECT_EQ(path->GetKeyCount(), 4u);

    D3DXVECTOR3 mid;
    // Time 1 of 2 is s = 0.5. For x this is 0.5 * (2 + 1 + 0 + 0) = 1.5, and for y 0.5 * (0 + 0.5
    // + 0.25 + 0) = 0.375.
    D3DXVec3CatmullRom(&mid, &a, &b, &c, &d, 0.5f);
    // 0.5 * ((2b) + (-a + c) s + (2a - 5b + 4c - d) s^2 + (-a + 3b - 3c + d) s^3) at s = 0.5.
    ExpectVector(mid, 1.5f, 0.375f, 0);
    const struct {
        float t;
        D3DXVECTOR3 position;
    } cases[] = {
        {1, mid}, {2, c}, {-3, b}, {0, b}, {5, c},   // a negative time acts as 0.00001; past the end: the end
    };
    for (const auto& cs : cases) {
        SCOPED_TRACE(cs.t);
        path->Evaluate(cs.t, &pos, nullptr);
        // The start is evaluated slightly after time 0, so the position lies a little past b; the
        // wider tolerance covers that.
        ExpectVector(pos, cs.position.x, cs.position.y, cs.position.z, 1e-4f);
    }
    path->Evaluate(2, &pos, &dir);
    // At the end the direction is the last key step, d - c = (1, 2, 0), brought to length 1.
    D3DXVECTOR3 last = d - c;
    D3DXVec3Normalize(&last, &last);
    ExpectVector(dir, last.x, last.y, last.z);
    path->Evaluate(0, &pos, &dir);   // at the start: the first key step
    ExpectVector(dir, 1, 0, 0);
    path->Evaluate(1, &pos, &dir);   // along the curve: the tangent from just before
    D3DXVECTOR3 before;
    // The value 0.4995 is time 0.999 on a path of duration 2, a thousandth before the time asked
    // for.
    D3DXVec3CatmullRom(&before, &a, &b, &c, &d, 0.4995f);
    D3DXVECTOR3 tangent = mid - before;
    D3DXVec3Normalize(&tangent, &tangent);
    ExpectVector(dir, tangent.x, tangent.y, tangent.z, 1e-3f);

    path->SetBlendDirections(1);
    path->Evaluate(1, &pos, &dir);   // halfway between the first and the last key step
    // The key steps are (1, 0, 0) and (1, 2, 0); halfway between them lies (1, 1, 0), which is
    // then normalised.
    D3DXVECTOR3 blend = (b - a) + ((d - c) - (b - a)) * 0.5f;
    D3DXVec3Normalize(&blend, &blend);
    ExpectVector(dir, blend.x, blend.y, blend.z);

    D3DXVECTOR3 key(7, 7, 7);
    path->GetKey(4, &key);   // index equal to the count: untouched
    ExpectVector(key, 7, 7, 7);
    path->GetKey(3, &key);
    ExpectVector(key, 3, 3, 0);
    // Set to a non-null value so that the failed query is seen to clear it.
    void* out = reinterpret_cast<void*>(0x1);
    const GUID other = {0x12345678, 0x1, 0x2, {0, 1, 2, 3, 4, 5, 6, 7}};
    EXPECT_FALSE(path->QueryInterface(other, &out));
    EXPECT_EQ(out, nullptr);
    EXPECT_TRUE(path->QueryInterface(IID_ICatmullRomSplineMotionPath, &out));
    // The successful query added a reference to the one from creation, so the path takes two
    // releases, and the second one ends it.
    EXPECT_EQ(path->Release(), 1);
    EXPECT_EQ(path->Release(), 0);
}

TEST(MotionPath, KeysSharingATimeNeverGiveNaN)
{
    ICatmullRomSplineMotionPath* path = CreateCatmullRomSplineMotionPath();
    const D3DXVECTOR3 p(4, 5, 6);
    // The keys lie at x = 4, 5, 6 and 7, all at time 0, so the travelled segment has no length in
    // time and dividing by it would give NaN; the path answers with key 2, at x = 6.
    for (int i = 0; i < 4; ++i) path->AddKey(p + D3DXVECTOR3(static_cast<float>(i), 0, 0), 0);   // duration 0
    D3DXVECTOR3 pos, dir;
    path->Evaluate(0, &pos, &dir);
    ExpectVector(pos, 6, 5, 6);   // the segment's end, key 2
    EXPECT_FALSE(std::isnan(dir.x));
    path->Release();
}

} // namespace
