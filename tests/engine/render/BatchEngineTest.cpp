// The line, quad and strip batches on an offscreen device: vertex tables, one draw call a
// batch, the too-few-vertex messages; the point-in-polygon edge rules and the depth order.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "engine/foundation/DebugLog.h"
#include "engine/render/CDrawManager.h"
#include "engine/render/CLineEngine.h"
#include "engine/render/CQuadEngine.h"
#include "engine/render/CStripEngine.h"
#include "engine/render/CVertexBufferWrapper.h"
#include "engine/render/DepthOrder.h"
#include "engine/render/PointInPolygon.h"
#include "platform/d3d9/DeviceHooks.h"
#include "tests/engine/render/ResourceFixture.h"

namespace {

using BX::Vertex0;
using BX::Vertex1;

// The tests here drive the line, quad and strip batches through one path: Init asks the resource
// manager for a vertex buffer, a task pass loads it, vertices gather in a table, and End uploads
// and draws them. The fixture supplies the device and manager and collects log text in console_,
// so a test can check return values, messages and the draw counter together. LoadBuffers has to
// run between Init and a drawing End, because an unloaded buffer makes End return 0. The polygon
// and depth tests at the end are plain calculations without the fixture.
class BatchEngineTest : public bxtest::ResourceTest {
protected:
    void SetUp() override
    {
        ResourceTest::SetUp();
        SetConsoleEchoStream(&console_);
        SetConsoleDebugEcho(true);
    }
    // The echo is switched off and its pointer cleared while console_ still exists, since the
    // member dies with the fixture object. The device is unbound before the base class tears down
    // what it set up.
    void TearDown() override
    {
        SetConsoleDebugEcho(false);
        SetConsoleEchoStream(nullptr);
        // The device keeps what a draw bound; unbound, buffer and declaration can go.
        if (IDirect3DDevice9* device = manager_->GetNativeDevice()) {
            device->SetStreamSource(0, nullptr, 0, 0);
            device->SetVertexDeclaration(nullptr);
        }
        ResourceTest::TearDown();
    }
    // Loads the deferred buffers the engines asked for.
    void LoadBuffers() { manager_->ExecuteTaskPass(); }
    // Searches all text captured since console_ was last emptied, so a check that a message is
    // absent needs console_ cleared first.
    bool Logged(const char* text) const { return console_.str().find(text) != std::string::npos; }

    std::ostringstream console_;
};

// The draw counter is not reset between batches, so each check takes the difference around one End
// call. Vertices are added before the counter is read, which leaves End as the measured call.
TEST_F(BatchEngineTest, EachBatchDrawsWithOneDrawCall)
{
    BX::CLineEngine lines;
    BX::CQuadEngine quads;
    BX::CStripEngine strip;
    ASSERT_EQ(lines.Init(64, false), 1);
    ASSERT_EQ(quads.Init(8), 1);
    ASSERT_EQ(strip.Init(64, 0, false), 1);
    LoadBuffers();

    for (int mode : {1, 2, 0}) {
        lines.Begin(mode, 0);
        for (int i = 0; i < 10; ++i) ASSERT_EQ(lines.AddVertex({float(i), 0.0f, 0.0f}), 1);
        const uint64_t before = bx::d3d9::GetDrawCallCount();
        EXPECT_EQ(lines.End(true), 1) << mode;
        EXPECT_EQ(bx::d3d9::GetDrawCallCount() - before, 1u) << mode;
    }

    quads.SetOrientation(nullptr, 0);
    // Eight quads fill the batch exactly. At five vertices for the first and six for each later
    // one, that is 5 + 7 × 6 = 47 vertices, still sent in one draw.
    for (int i = 0; i < 8; ++i) ASSERT_EQ(quads.AddQuad({float(i), 0, 0}, 1, 1, 0xFF00FF00u, 0, 0, 0, 1, 1), 1);
    uint64_t before = bx::d3d9::GetDrawCallCount();
    EXPECT_EQ(quads.End(), 1);
    EXPECT_EQ(bx::d3d9::GetDrawCallCount() - before, 1u);

    strip.Begin();
    for (int i = 0; i < 4; ++i) strip.AddVertex({float(i), float(i % 2), 0});
    // The second run is joined to the first inside the same table by repeated vertices, so two
    // separate shapes need no second draw call.
    strip.StartNewStrip({10, 0, 0});
    for (int i = 1; i < 4; ++i) strip.AddVertex({10.0f + i, float(i % 2), 0});
    before = bx::d3d9::GetDrawCallCount();
    EXPECT_EQ(strip.End(true), 1);
    EXPECT_EQ(bx::d3d9::GetDrawCallCount() - before, 1u);
    // The pointer from GetVertexBuffer is given back with Release after its last use, here and in
    // the other tests. The uploaded count must equal the strip's own count, join vertices
    // included.
    CVertexBufferWrapper* b = strip.GetVertexBuffer();
    EXPECT_EQ(b->GetVertexCount(), strip.GetVertexCount());
    b->Release();

    // Without drawing the batch is only uploaded.
    lines.Begin(2, 0);
    lines.AddVertex({0, 0, 0});
    lines.AddVertex({1, 1, 0});
    before = bx::d3d9::GetDrawCallCount();
    // Two vertices are enough for a line batch, so the 1 returned here reports a successful upload
    // although the counter stands still.
    EXPECT_EQ(lines.End(false), 1);
    EXPECT_EQ(bx::d3d9::GetDrawCallCount(), before);
}

TEST_F(BatchEngineTest, TooFewVerticesAreLoggedAndNotDrawn)
{
    BX::CLineEngine lines;
    BX::CQuadEngine quads;
    BX::CStripEngine strip;
    ASSERT_EQ(lines.Init(8, false), 1);
    ASSERT_EQ(quads.Init(2), 1);
    ASSERT_EQ(strip.Init(8, 1, false), 1);
    // With the buffers loaded, the zeros returned below come from the vertex counts and not from a
    // missing buffer.
    LoadBuffers();
    const uint64_t before = bx::d3d9::GetDrawCallCount();

    lines.Begin(2, 0);
    lines.AddVertex({0, 0, 0});
    EXPECT_EQ(lines.End(true), 0);
    EXPECT_TRUE(Logged("CLineEngine::End called without enough vertices."));

    // SetOrientation also starts an empty batch, so End finds no quads.
    quads.SetOrientation(nullptr, 0);
    EXPECT_EQ(quads.End(), 0);
    EXPECT_TRUE(Logged("CQuadEngine::End called with no quads."));

    strip.Begin();
    strip.AddVertex({0, 0, 0});
    EXPECT_EQ(strip.End(true), 0);
    EXPECT_TRUE(Logged("CStripEngine::End called without enough vertices."));
    // Two vertices pass the check but are neither uploaded nor drawn.
    console_.str("");
    // The refused End left the first vertex in the table, so this one makes two. Had it been
    // dropped, the too-few message would be logged again and the check below would fail.
    strip.AddVertex({1, 0, 0});
    EXPECT_EQ(strip.End(true), 0);
    EXPECT_FALSE(Logged("CStripEngine::End"));
    CVertexBufferWrapper* b = strip.GetVertexBuffer();
    EXPECT_EQ(b->GetVertexCount(), 0);
    b->Release();

    EXPECT_EQ(bx::d3d9::GetDrawCallCount(), before);
}

// Instance numbers run on across engines in the process, so the test compares b with a and builds
// the expected names from GetInstance instead of fixed numbers.
TEST_F(BatchEngineTest, BuffersAreNamedPerInstanceAndSizedByKind)
{
    BX::CStripEngine a, b;
    ASSERT_EQ(a.Init(10, 0, true), 1);
    ASSERT_EQ(b.Init(10, 1, false), 1);
    EXPECT_EQ(b.GetInstance(), a.GetInstance() + 1);
    CVertexBufferWrapper* wa = a.GetVertexBuffer();
    CVertexBufferWrapper* wb = b.GetVertexBuffer();
    char name[64];
    std::snprintf(name, sizeof(name), "BX::CStripEngine - Vertex Buffer%02d", a.GetInstance());
    EXPECT_EQ(wa->GetPath(), name);
    std::snprintf(name, sizeof(name), "BX::CStripEngine - Vertex Buffer%02d", b.GetInstance());
    EXPECT_EQ(wb->GetPath(), name);
    // Ten vertices of kind 0 take 32 bytes each, 320 in all; ten of kind 1 take 24 each, 240 in
    // all. The last Init argument decides the usage: true gives 0, false gives 2.
    EXPECT_EQ(wa->GetByteSize(), 320u);
    EXPECT_EQ(wb->GetByteSize(), 240u);
    EXPECT_EQ(wa->GetUsage(), 0);
    EXPECT_EQ(wb->GetUsage(), 2);
    EXPECT_EQ(wa->GetElementCapacity(), 10);
    wa->Release();
    wb->Release();

    BX::CQuadEngine q;
    ASSERT_EQ(q.Init(3), 1);
    // Three quads need 5 + 6 + 6 = 17 vertices: the first has no leading join vertex.
    EXPECT_EQ(q.GetCapacity(), 17);
    CVertexBufferWrapper* wq = q.GetVertexBuffer();
    EXPECT_EQ(wq->GetByteSize(), 17u * 24u);
    wq->Release();
}

TEST_F(BatchEngineTest, QuadsFormOneStripWithDegenerateJoins)
{
    BX::CQuadEngine q;
    ASSERT_EQ(q.Init(2), 1);
    LoadBuffers();
    q.SetOrientation(nullptr, 0);   // facing the screen: A = +y, B = -x
    // The first size, 4, runs along B and the second, 2, along A, which is why the half extents
    // below are 2 in x and 1 in y.
    const BX::QuadRecord r{10, 20, 0, 4, 2, 0xFF112233u, 0.0f, 0.1f, 0.2f, 0.3f, 0.4f};
    ASSERT_EQ(q.AddQuad(r), 1);
    ASSERT_EQ(q.GetVertexCount(), 5);
    const Vertex1* v = q.GetVertices();
    // Centre anchor: A × width / 2 = (0, 1, 0), B × height / 2 = (-2, 0, 0).
    // Checked against the corner formulas directly.
    const float ax = 0, ay = 1, bx = -2, by = 0;
    // With these numbers the corners P1 to P4 are (8, 19), (8, 21), (12, 19) and (12, 21), in
    // strip order.
    const float p[4][2] = {{10 - ax + bx, 20 - ay + by}, {10 + ax + bx, 20 + ay + by},
                           {10 - ax - bx, 20 - ay - by}, {10 + ax - bx, 20 + ay - by}};
    // The fifth vertex repeats P4, so the tail of a quad is ready for a join with the next one.
    const int order[5] = {0, 1, 2, 3, 3};
    const float uv[4][2] = {{0.1f, 0.4f}, {0.1f, 0.2f}, {0.3f, 0.4f}, {0.3f, 0.2f}};
    for (int i = 0; i < 5; ++i) {
        EXPECT_FLOAT_EQ(v[i].x, p[order[i]][0]) << i;
        EXPECT_FLOAT_EQ(v[i].y, p[order[i]][1]) << i;
        EXPECT_FLOAT_EQ(v[i].u, uv[order[i]][0]) << i;
        EXPECT_FLOAT_EQ(v[i].v, uv[order[i]][1]) << i;
        EXPECT_EQ(v[i].colour, 0xFF112233u);
    }
    // The pointer v is read again after this call, so the vertex table must stay in place while
    // quads are added.
    ASSERT_EQ(q.AddQuad(r), 1);
    EXPECT_EQ(q.GetVertexCount(), 11);
    // The join runs P4, P4, P1, P1, which gives triangles without area. The second quad proper
    // starts at index 6, an even place, so its triangles keep the winding of the first.
    EXPECT_FLOAT_EQ(v[5].x, v[0].x);   // the leading P1 repeated
    EXPECT_FLOAT_EQ(v[5].x, v[6].x);
    EXPECT_EQ(q.AddQuad(r), 0);        // full at two quads
    EXPECT_EQ(q.End(), 1);
    CVertexBufferWrapper* b = q.GetVertexBuffer();
    EXPECT_EQ(b->GetVertexCount(), 11);
    b->Release();
}

// One upload, then runs of its quads drawn one draw each (each run with its own picture).
TEST_F(BatchEngineTest, AnUploadedQuadBatchDrawsRunsOfItsQuads)
{
    BX::CQuadEngine q;
    ASSERT_EQ(q.Init(4), 1);
    LoadBuffers();
    q.SetOrientation(nullptr, 0);
    for (int i = 0; i < 3; ++i) ASSERT_EQ(q.AddQuad({float(i), 0, 0}, 1, 1, 0xFFFFFFFFu, 0, 0, 0, 1, 1), 1);
    // Quads in the table are not enough for DrawQuads; it returns 0 until Upload has filled the
    // buffer.
    EXPECT_EQ(q.DrawQuads(0, 1), 0) << "nothing uploaded yet";
    ASSERT_EQ(q.Upload(), 1);
    struct Run { int32_t first, count, drawn; };
    // The limit is the three quads added, not the capacity of four: the run 2+2 would end at 4 and
    // is refused whole, not shortened. The last case uses the largest int32_t as count, which must
    // not slip past the range check.
    for (const Run& r : {Run{0, 1, 1}, Run{1, 2, 1}, Run{0, 3, 1}, Run{2, 2, 0}, Run{3, 1, 0}, Run{-1, 1, 0},
                         Run{1, 0, 0}, Run{0, 0x7FFFFFFF, 0}}) {
        const uint64_t before = bx::d3d9::GetDrawCallCount();
        EXPECT_EQ(q.DrawQuads(r.first, r.count), r.drawn) << r.first << "+" << r.count;
        EXPECT_EQ(bx::d3d9::GetDrawCallCount() - before, static_cast<uint64_t>(r.drawn)) << r.first << "+" << r.count;
    }
    CVertexBufferWrapper* b = q.GetVertexBuffer();
    EXPECT_EQ(b->GetVertexCount(), 17);
    b->Release();
}

TEST_F(BatchEngineTest, QuadOrientationAnchorsAndRotation)
{
    BX::CQuadEngine q;
    ASSERT_EQ(q.Init(4), 1);
    // Corner anchor without a direction: N = +z, B = +x; P2 is the position itself.
    q.SetOrientation(nullptr, BX::CQuadEngine::kAnchorCorner);
    EXPECT_FLOAT_EQ(q.GetFacing().z, 1.0f);
    EXPECT_FLOAT_EQ(q.GetSecondAxis().x, 1.0f);
    // The 2 runs along B = +x and the 3 along A = +y, so P1 is (5, 5 + 3) and P4 is (5 + 2, 5).
    q.AddQuad({5, 5, 0}, 2, 3, 0, 0, 0, 0, 1, 1);
    const Vertex1* v = q.GetVertices();
    EXPECT_FLOAT_EQ(v[1].x, 5);
    EXPECT_FLOAT_EQ(v[1].y, 5);
    EXPECT_FLOAT_EQ(v[0].y, 8);   // P1 = C + A × width
    EXPECT_FLOAT_EQ(v[3].x, 7);   // P4 = C + B × height

    // Looking straight down y: the first axis falls back to (0, 0, -1); A and B are unit and
    // perpendicular to N.
    const GFXVector3 down{0, -1, 0};
    // Setting an orientation drops the quads gathered so far, because their corners were worked
    // out with the old axes.
    q.SetOrientation(&down, 0);
    EXPECT_EQ(q.GetVertexCount(), 0);
    const GFXVector3 a = q.GetFirstAxis(), b = q.GetSecondAxis();
    EXPECT_NEAR(a.x * b.x + a.y * b.y + a.z * b.z, 0.0f, 1e-6f);
    EXPECT_NEAR(a.y, 0.0f, 1e-6f);
    // The absolute value leaves the sign of the axis open; the test fixes the line it lies on.
    EXPECT_NEAR(std::fabs(a.z), 1.0f, 1e-6f);

    // A rotation of 0.000001 is not applied; a quarter turn swaps the axes.
    q.SetOrientation(nullptr, 0);
    q.AddQuad({0, 0, 0}, 2, 2, 0, 0.000001f, 0, 0, 1, 1);
    // The vertex is copied, not pointed to, because the next batch writes over the start of the
    // same table.
    const Vertex1 straight = q.GetVertices()[0];
    EXPECT_FLOAT_EQ(straight.x, -1.0f);
    EXPECT_FLOAT_EQ(straight.y, -1.0f);
    q.SetOrientation(nullptr, 0);
    // Half of 4 lies along A and half of 2 along B. Unturned, P1 would be (-1, -2); the quarter
    // turn puts the 2 on x and the 1 on y, and the absolute values leave the sense of rotation
    // open.
    q.AddQuad({0, 0, 0}, 2, 4, 0, float(M_PI / 2), 0, 0, 1, 1);
    const Vertex1 turned = q.GetVertices()[0];
    EXPECT_NEAR(std::fabs(turned.x), 2.0f, 1e-5f);
    EXPECT_NEAR(std::fabs(turned.y), 1.0f, 1e-5f);
}

TEST_F(BatchEngineTest, StripsJoinWithParity)
{
    BX::CStripEngine s;
    ASSERT_EQ(s.Init(16, 1, false), 1);
    s.SetColour(0xFFABCDEFu);
    s.Begin();
    // Parity starts at 1 and flips with each added vertex, so three vertices bring it to 0.
    EXPECT_EQ(s.GetParity(), 1);
    s.AddVertex({0, 0, 0});
    s.AddVertex({1, 0, 0});
    s.AddVertex({2, 0, 0});
    EXPECT_EQ(s.GetParity(), 0);
    // Parity 0: the last vertex twice, the new one twice.
    s.StartNewStrip({5, 0, 0});
    const auto* v = static_cast<const Vertex1*>(s.GetVertices());
    ASSERT_EQ(s.GetVertexCount(), 7);
    // The repeated vertices put the start of the new strip at index 6. The join further down puts
    // it at index 10. Both are even, so the winding is the same as for a strip starting at 0.
    const float xs[7] = {0, 1, 2, 2, 2, 5, 5};
    for (int i = 0; i < 7; ++i) EXPECT_FLOAT_EQ(v[i].x, xs[i]) << i;
    EXPECT_EQ(v[6].colour, 0xFFABCDEFu);
    EXPECT_EQ(s.GetParity(), 0);
    // Parity 1: the last vertex once.
    s.AddVertex({6, 0, 0});
    EXPECT_EQ(s.GetParity(), 1);
    s.StartNewStrip({9, 0, 0});
    EXPECT_EQ(s.GetVertexCount(), 11);
    EXPECT_FLOAT_EQ(v[8].x, 6);
    EXPECT_FLOAT_EQ(v[9].x, 9);
    // A join that does not fit is refused whole.
    s.AddVertex({10, 0, 0});
    s.AddVertex({11, 0, 0});
    s.AddVertex({12, 0, 0});
    EXPECT_EQ(s.GetVertexCount(), 14);
    // The shortest join adds three vertices, and 14 + 3 = 17 exceeds the capacity of 16. Nothing
    // is written, so the count stays 14.
    EXPECT_EQ(s.StartNewStrip({20, 0, 0}), 0);
    EXPECT_EQ(s.GetVertexCount(), 14);

    BX::CStripEngine n;
    ASSERT_EQ(n.Init(4, 0, false), 1);
    n.SetDefaultNormal({0, 0, 1});
    n.SetDefaultTexture(0.5f, 0.25f);
    n.Begin();
    // AddVertex takes a position, so the normal and texture coordinates come from the defaults set
    // above; AppendVertex takes the whole vertex as given.
    n.AddVertex({1, 2, 3});
    EXPECT_EQ(n.AppendVertex(Vertex0{4, 5, 6, 0, 1, 0, 1, 1}), 1);
    const auto* w = static_cast<const Vertex0*>(n.GetVertices());
    EXPECT_FLOAT_EQ(w[0].nz, 1.0f);
    EXPECT_FLOAT_EQ(w[0].v, 0.25f);
    EXPECT_FLOAT_EQ(w[1].ny, 1.0f);
    // The batch s still has room for two vertices, so the refusal is due to the vertex kind and
    // not to the capacity.
    EXPECT_EQ(s.AppendVertex(Vertex0{}), 0);   // a 24-byte batch takes no 32-byte vertex
}

TEST_F(BatchEngineTest, ABufferNotYetLoadedIsSkippedSilently)
{
    manager_->SetThreaded(1);
    BX::CLineEngine lines;
    ASSERT_EQ(lines.Init(4, false), 1);
    lines.Begin(2, 0);
    lines.AddVertex({0, 0, 0});
    lines.AddVertex({1, 0, 0});
    const uint64_t before = bx::d3d9::GetDrawCallCount();
    // The refused End keeps the vertices, so the same batch can be drawn after the task pass
    // without adding them again.
    EXPECT_EQ(lines.End(true), 0);
    EXPECT_EQ(bx::d3d9::GetDrawCallCount(), before);
    manager_->ExecuteTaskPass();
    EXPECT_EQ(lines.End(true), 1);
}

// Uses no fixture, since the fixture would bring a manager; the first check stops the test if one
// is still present. Begin may be called after a failed Init, and AddVertex then refuses the
// vertex.
TEST(BatchEngineNoManager, InitFailsWithoutAResourceManager)
{
    ASSERT_EQ(GetResourceManager(), nullptr);
    BX::CLineEngine lines;
    BX::CQuadEngine quads;
    BX::CStripEngine strip;
    EXPECT_EQ(lines.Init(4, false), 0);
    EXPECT_EQ(quads.Init(4), 0);
    EXPECT_EQ(strip.Init(4, 0, false), 0);
    lines.Begin(2, 0);
    EXPECT_EQ(lines.AddVertex({0, 0, 0}), 0);
}

TEST(PointInPolygon, EdgeRulesAndShapes)
{
    const BX::IntPoint square[] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    const BX::IntPoint triangle[] = {{0, 0}, {20, 0}, {10, 20}};
    // For (1, 15) the left side of the triangle lies at x = 7.5 on that height, so the point is
    // outside although it is within the bounding box.
    struct Case {
        BX::IntPoint p;
        const BX::IntPoint* poly;
        size_t n;
        bool inside;
    } cases[] = {
        {{5, 5}, square, 4, true},    {{10, 5}, square, 4, true},   // right edge inside
        {{0, 5}, square, 4, false},   {{15, 5}, square, 4, false},  // left edge outside
        {{5, -1}, square, 4, false},  {{10, 5}, triangle, 3, true},
        {{1, 15}, triangle, 3, false}, {{5, 5}, square, 2, false},  // fewer than 3 points
        {{5, 5}, nullptr, 0, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BX::PointInPolygon(c.p, c.poly, c.n), c.inside) << c.p.x << "," << c.p.y;
    // Coordinates far apart do not overflow the products.
    const BX::IntPoint wide[] = {{-2000000000, -2000000000}, {2000000000, -2000000000}, {0, 2000000000}};
    // The base of this triangle spans 4000000000, which is beyond a 32-bit int, so even the
    // coordinate differences need a wider type.
    EXPECT_TRUE(BX::PointInPolygon({0, 0}, wide, 3));
}

TEST(DepthOrder, OrdersAlongTheDirection)
{
    const BX::DepthOrder nearFirst(false, {0, 0, 0}, {0, 0, 10});
    const BX::DepthOrder farFirst(true, {0, 0, 0}, {0, 0, 10});
    const GFXVector3 near{5, 5, 1}, far{-3, 2, 8};
    // Depth is the share of the way along the direction: z = 8 of 10 gives 0.8. The x and y of the
    // point play no part, as the direction has neither.
    EXPECT_FLOAT_EQ(nearFirst.Depth(far), 0.8f);
    EXPECT_TRUE(nearFirst.Compare(&near, &far));
    EXPECT_FALSE(nearFirst.Compare(&far, &near));
    // A point is not before itself. Sorting functions such as std::sort rely on this strict order.
    EXPECT_FALSE(nearFirst.Compare(&near, &near));
    EXPECT_TRUE(farFirst.Compare(&far, &near));
    EXPECT_FALSE(farFirst.Compare(&near, &far));
    EXPECT_FALSE(nearFirst.Compare(nullptr, &far));
    float wa[16] = {}, wb[16] = {};
    // Element 14 is the z translation of a row-major Direct3D world matrix, so the two objects lie
    // at z = 2 and z = 9.
    wa[14] = 2;
    wb[14] = 9;
    EXPECT_TRUE(nearFirst.CompareWorld(wa, wb));
    EXPECT_FALSE(BX::DepthOrder(false, {1, 1, 1}, {1, 1, 1}).Compare(&near, &far));   // no direction
}

} // namespace
