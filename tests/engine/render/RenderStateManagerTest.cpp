// The render-state manager on a real device: pushes and pops of render states, the world stack
// and the 23 matrices against values worked out by hand, texture-stage helpers.
#include <gtest/gtest.h>

#include "engine/render/CRenderStateManager.h"
#include "tests/engine/render/DrawManagerFixture.h"

namespace bxtest {
namespace {

// Drives the render-state manager and compares its answers, and the state the device really holds,
// with expected values. The fixture brings up the draw manager before fetching the state manager,
// and teardown runs in the opposite order. State tests push and pop through the free functions or
// the manager and then read the device directly. Matrix tests push worlds, set view and
// projection, and compare the derived matrices with ones built by Affine and Transposed.
class RenderStateManagerTest : public DrawManagerTest {
protected:
    void SetUp() override
    {
        DrawManagerTest::SetUp();
        states_ = GetRenderStateManager();
        ASSERT_NE(states_, nullptr);
    }
    void TearDown() override
    {
        // Some tests end with a world still pushed, so the manager is destroyed here and not
        // carried over into the next test.
        DestroyRenderStateManager();
        DrawManagerTest::TearDown();
    }
    // Asks the device itself and not the managers, so a value they merely remember cannot pass for
    // one that was set.
    uint32_t DeviceState(D3DRENDERSTATETYPE state)
    {
        DWORD v = 0;
        EXPECT_EQ(device_->GetRenderState(state, &v), S_OK);
        return v;
    }
    CRenderStateManager* states_ = nullptr;
};

// Scale (sx, sy, sz) then translation (tx, ty, tz), row-vector convention.
D3DXMATRIX Affine(float sx, float sy, float sz, float tx = 0, float ty = 0, float tz = 0)
{
    // The translation sits in the last row, so a point is scaled first and then moved. Affine(2,
    // 2, 2, 2, 4, 6) takes (1, 1, 1) to (4, 6, 8).
    return D3DXMATRIX(sx, 0, 0, 0, 0, sy, 0, 0, 0, 0, sz, 0, tx, ty, tz, 1);
}

D3DXMATRIX Transposed(const D3DXMATRIX& m)
{
    D3DXMATRIX t;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) t.m[r][c] = m.m[c][r];
    return t;
}

void ExpectMatrix(const D3DXMATRIX* actual, const D3DXMATRIX& expected, const char* what)
{
    // A fatal assertion leaves this helper alone; the calling test goes on with its next check.
    ASSERT_NE(actual, nullptr) << what;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(actual->m[r][c], expected.m[r][c], 1e-5f) << what << " [" << r << "][" << c << "]";
}

TEST_F(RenderStateManagerTest, PushSetsOnlyChangesAndPopsRestoreInReverseOrder)
{
    const int32_t blend = EngineState(D3DRS_ALPHABLENDENABLE);
    ASSERT_GE(blend, 0);
    // Gives the state a known starting value. The first push then saves 0 and the second saves 1,
    // so the pops bring back 1 and then 0.
    ASSERT_EQ(manager_->SetRenderState(blend, 0), S_OK);

    EXPECT_EQ(RenderStatePush(blend, 1), S_OK);
    EXPECT_EQ(DeviceState(D3DRS_ALPHABLENDENABLE), 1u);
    EXPECT_EQ(RenderStatePush(blend, 1), S_OK);   // already on: saved, nothing set
    // The depth counts pushes, including one that changed nothing; otherwise the pops would no
    // longer pair up with them.
    EXPECT_EQ(states_->GetSavedDepth(blend), 2u);

    // Changed behind the manager's back: the inner pop sets "on" again all the same.
    ASSERT_EQ(device_->SetRenderState(D3DRS_ALPHABLENDENABLE, 0), S_OK);
    EXPECT_EQ(RenderStatePop(blend), S_OK);
    EXPECT_EQ(DeviceState(D3DRS_ALPHABLENDENABLE), 1u);
    EXPECT_EQ(RenderStatePop(blend), S_OK);
    EXPECT_EQ(DeviceState(D3DRS_ALPHABLENDENABLE), 0u);
    // A pop without a matching push is refused and leaves the device as it was.
    EXPECT_EQ(RenderStatePop(blend), E_INVALIDARG);
    EXPECT_EQ(DeviceState(D3DRS_ALPHABLENDENABLE), 0u);

    const int32_t neverPushed = EngineState(D3DRS_ZWRITEENABLE);
    EXPECT_EQ(states_->PopRenderState(neverPushed), E_INVALIDARG);
}

TEST_F(RenderStateManagerTest, FailedReadSavesNothing)
{
    // Without a draw manager nothing can be read, so nothing is saved.
    SetDrawManager(nullptr);
    const int32_t blend = EngineState(D3DRS_ALPHABLENDENABLE);
    EXPECT_TRUE(FAILED(states_->PushRenderState(blend, 1)));
    EXPECT_EQ(states_->GetSavedDepth(blend), 0u);
    // Put back before teardown, which runs with the draw manager in place again.
    SetDrawManager(manager_);
}

TEST_F(RenderStateManagerTest, AllMatricesFollowWorldViewAndProjection)
{
    const D3DXMATRIX world = Affine(1, 1, 1, 1, 2, 3);
    const D3DXMATRIX view = Affine(2, 2, 2);
    const D3DXMATRIX projection = Affine(1, 0.5f, 4);
    ASSERT_EQ(states_->PushWorld(&world, 1), S_OK);
    ASSERT_EQ(states_->SetViewProjection(&view, &projection), S_OK);

    // Worked out by hand for these three.
    const D3DXMATRIX worldView = Affine(2, 2, 2, 2, 4, 6);
    // The world's translation (1, 2, 3) is doubled by the view to (2, 4, 6), then scaled by the
    // projection's (1, 0.5, 4) to (2, 2, 24). The scales multiply to (2, 1, 8).
    const D3DXMATRIX worldViewProjection = Affine(2, 1, 8, 2, 2, 24);
    const D3DXMATRIX viewProjection = Affine(2, 1, 8);
    const D3DXMATRIX worldInverse = Affine(1, 1, 1, -1, -2, -3);
    const D3DXMATRIX viewInverse = Affine(0.5f, 0.5f, 0.5f);
    const D3DXMATRIX projectionInverse = Affine(1, 2, 0.25f);
    const D3DXMATRIX viewProjectionInverse = Affine(0.5f, 1, 0.125f);
    // The inverse undoes the steps backwards, scale first and then translation, so its last row is
    // the plain negated world position. The point (2, 4, 6) halves to (1, 2, 3) and moves to the
    // origin.
    const D3DXMATRIX worldViewInverse = Affine(0.5f, 0.5f, 0.5f, -1, -2, -3);
    const D3DXMATRIX worldViewProjectionInverse = Affine(0.5f, 1, 0.125f, -1, -2, -3);

    struct Case { const D3DXMATRIX* actual; D3DXMATRIX expected; const char* what; };
    // The pointers are all collected before the first comparison, so a getter's result must stay
    // intact while the other getters run.
    const Case cases[] = {
        {states_->GetWorld(), world, "world"},
        {states_->GetView(), view, "view"},
        {states_->GetProjection(), projection, "projection"},
        {states_->GetViewProjection(), viewProjection, "view projection"},
        {states_->GetWorldViewProjection(), worldViewProjection, "world view projection"},
        {states_->GetWorldView(), worldView, "world view"},
        {states_->GetViewInverse(), viewInverse, "view inverse"},
        {states_->GetWorldInverse(), worldInverse, "world inverse"},
        {states_->GetProjectionInverse(), projectionInverse, "projection inverse"},
        {states_->GetProjectionInverseTranspose(), Transposed(projectionInverse), "projection inverse transpose"},
        {states_->GetProjectionTranspose(), Transposed(projection), "projection transpose"},
        {states_->GetViewInverseTranspose(), Transposed(viewInverse), "view inverse transpose"},
        {states_->GetViewProjectionInverse(), viewProjectionInverse, "view projection inverse"},
        {states_->GetViewProjectionInverseTranspose(), Transposed(viewProjectionInverse), "view projection inverse transpose"},
        {states_->GetViewProjectionTranspose(), Transposed(viewProjection), "view projection transpose"},
        {states_->GetViewTranspose(), Transposed(view), "view transpose"},
        {states_->GetWorldInverseTranspose(), Transposed(worldInverse), "world inverse transpose"},
        {states_->GetWorldTranspose(), Transposed(world), "world transpose"},
        {states_->GetWorldViewInverse(), worldViewInverse, "world view inverse"},
        {states_->GetWorldViewInverseTranspose(), Transposed(worldViewInverse), "world view inverse transpose"},
        {states_->GetWorldViewProjectionInverse(), worldViewProjectionInverse, "world view projection inverse"},
        {states_->GetWorldViewProjectionInverseTranspose(), Transposed(worldViewProjectionInverse), "wvp inverse transpose"},
        {states_->GetWorldViewProjectionTranspose(), Transposed(worldViewProjection), "wvp transpose"},
        {states_->GetWorldViewTranspose(), Transposed(worldView), "world view transpose"},
    };
    for (const Case& c : cases) ExpectMatrix(c.actual, c.expected, c.what);

    D3DMATRIX applied{};
    ASSERT_EQ(device_->GetTransform(D3DTS_WORLD, &applied), S_OK);
    // The device returns a plain D3DMATRIX, while ExpectMatrix takes the D3DX type.
    const D3DXMATRIX appliedWorld(applied);
    ExpectMatrix(&appliedWorld, world, "device world");
}

TEST_F(RenderStateManagerTest, NestedWorldsMultiplyLocallyAndPopBringsEverythingBack)
{
    const D3DXMATRIX view = Affine(2, 2, 2);
    const D3DXMATRIX projection = Affine(1, 1, 1);
    ASSERT_EQ(states_->SetViewProjection(&view, &projection), S_OK);
    const D3DXMATRIX parent = Affine(1, 1, 1, 10, 0, 0);
    const D3DXMATRIX child = Affine(3, 3, 3);
    ASSERT_EQ(states_->PushWorld(&parent, 0), S_OK);
    ASSERT_EQ(states_->PushWorld(&child, 0), S_OK);
    // child × parent: scaled by 3, then moved by 10.
    ExpectMatrix(states_->GetWorld(), Affine(3, 3, 3, 10, 0, 0), "nested world");
    // The view doubles both parts of the nested world: scale 3 becomes 6 and the move of 10
    // becomes 20.
    ExpectMatrix(states_->GetWorldView(), Affine(6, 6, 6, 20, 0, 0), "nested world view");

    // A null matrix pushes the identity itself, not the identity times the parent, so the nested
    // scale and move vanish until the pop.
    ASSERT_EQ(states_->PushWorld(nullptr, 0), S_OK);
    ExpectMatrix(states_->GetWorld(), Affine(1, 1, 1), "identity world");
    ExpectMatrix(states_->GetWorldInverse(), Affine(1, 1, 1), "identity world inverse");

    ASSERT_EQ(states_->PopWorld(0), S_OK);
    // Three pushes and two pops leave the parent on top. The device is read after this call, the
    // one that passes 1.
    ASSERT_EQ(states_->PopWorld(1), S_OK);
    ExpectMatrix(states_->GetWorld(), parent, "popped world");
    ExpectMatrix(states_->GetWorldView(), Affine(2, 2, 2, 20, 0, 0), "popped world view");
    // Checks that matrices derived from the world follow a pop too: an inverse left over from the
    // identity world would have 0 here and not -10.
    ExpectMatrix(states_->GetWorldInverse(), Affine(1, 1, 1, -10, 0, 0), "popped world inverse");
    D3DMATRIX applied{};
    ASSERT_EQ(device_->GetTransform(D3DTS_WORLD, &applied), S_OK);
    // _41 is the x translation in the last row.
    EXPECT_FLOAT_EQ(applied._41, 10.0f);
}

TEST_F(RenderStateManagerTest, TextureStageHelpersSetTheirStates)
{
    // The helper sets the operation and its arguments in one call; the operation and second
    // argument are read back from the device.
    EXPECT_EQ(states_->SetTextureColorStage(1, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE), S_OK);
    DWORD v = 0;
    device_->GetTextureStageState(1, D3DTSS_COLOROP, &v);
    EXPECT_EQ(v, static_cast<DWORD>(D3DTOP_MODULATE));
    device_->GetTextureStageState(1, D3DTSS_COLORARG2, &v);
    EXPECT_EQ(v, static_cast<DWORD>(D3DTA_DIFFUSE));

    // The alpha helper always changes stage 0.
    EXPECT_EQ(states_->SetTextureAlphaStage(2, D3DTOP_SELECTARG2, D3DTA_TEXTURE, D3DTA_CURRENT), S_OK);
    device_->GetTextureStageState(0, D3DTSS_ALPHAOP, &v);
    EXPECT_EQ(v, static_cast<DWORD>(D3DTOP_SELECTARG2));
    device_->GetTextureStageState(2, D3DTSS_ALPHAOP, &v);
    EXPECT_NE(v, static_cast<DWORD>(D3DTOP_SELECTARG2));
}

} // namespace
} // namespace bxtest
