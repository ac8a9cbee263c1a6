// Instanced model batches on an offscreen device, with hardware instancing and with shader
// instancing (the device made to report shader model 2): the layout and technique tables, the
// draw sizes, the instance table with its overflow chain, locking and readiness, selection of
// geometry sets, and each copy's pixels and draw calls.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "engine/render/CRenderStateManager.h"
#include "engine/render/CResourceManager.h"
#include "engine/render/CTextureWrapper.h"
#include "engine/scene/CModelBatch.h"
#include "engine/scene/CScene.h"
#include "engine/scene/IAnimationManager.h"
#include "engine/scene/ISkinnedModel.h"
#include "engine/scene/ModelBatchLayouts.h"
#include "platform/d3d9/DeviceHooks.h"
#include "tests/engine/render/ResourceFixture.h"
#include "tests/engine/scene/GameMaterials.h"
#include "tests/engine/scene/SkinnedModelDrawSupport.h"

namespace {

TEST(ModelBatchTables, LayoutsHaveTheirOffsetsAndStrides)
{
    struct Case {
        ModelBatchLayout layout;
        const char* name;
        uint32_t stream0, stream1;
        int32_t normalOffset, texcoordOffset, lastOffset;
    };
    for (const Case& c : {Case{ModelBatchLayout::kHardwareSkinned, "ModelBatchVertDecl_HardwareSkinned", 88, 100, 28, 56, 96},
                          Case{ModelBatchLayout::kHardwareUnskinned, "ModelBatchVertDecl_HardwareUnskinned", 56, 100, 12, 24, 96},
                          Case{ModelBatchLayout::kShaderSkinned, "ModelBatchVertDecl_ShaderSkinned", 80, 0, 28, 44, 76},
                          Case{ModelBatchLayout::kShaderUnskinned, "ModelBatchVertDecl_ShaderUnskinned", 60, 0, 12, 24, 56}}) {
        EXPECT_STREQ(ModelBatchLayoutName(c.layout), c.name);
        EXPECT_EQ(ModelBatchLayoutStride(c.layout, 0), c.stream0) << c.name;
        EXPECT_EQ(ModelBatchLayoutStride(c.layout, 1), c.stream1) << c.name;
        int32_t count = 0;
        const GFXInputElement* e = ModelBatchLayoutElements(c.layout, &count);
        ASSERT_GT(count, 0);
        EXPECT_EQ(e[count].usage, -1);
        for (int32_t i = 0; i < count; ++i) {
            if (e[i].usage == GFXDU_NORMAL) {
                EXPECT_EQ(e[i].offset, c.normalOffset) << c.name;
            }
            if (e[i].usage == GFXDU_TEXCOORD && e[i].usageIndex == 0) {
                EXPECT_EQ(e[i].offset, c.texcoordOffset) << c.name;
            }
        }
        EXPECT_EQ(e[count - 1].offset, c.lastOffset) << c.name;
        // The copy number (shader) or the alpha (hardware) is the last float.
        EXPECT_EQ(e[count - 1].format, GFXEF_FLOAT1) << c.name;
    }
}

TEST(ModelBatchTables, TechniqueNamesFollowTheModelsMaps)
{
    struct Case {
        bool hardware, diffuse, specular, normal;
        const char* name;
    };
    for (const Case& c : {Case{true, true, false, true, "HWBatching_DiffuseNormal20"},
                          Case{false, true, false, true, "SHBatching_DiffuseNormal20"},
                          Case{true, false, false, false, "HWBatching20"}, Case{false, false, false, false, "SHBatching20"},
                          Case{true, true, true, true, "HWBatching_DiffuseSpecularNormal20"},
                          Case{false, true, true, false, "SHBatching_DiffuseSpecular20"},
                          Case{true, true, false, false, "HWBatching_Diffuse20"},
                          Case{false, false, true, true, "SHBatching_SpecularNormal20"},
                          Case{true, false, true, false, "HWBatching_Specular20"},
                          Case{false, false, false, true, "SHBatching_Normal20"}})
        EXPECT_EQ(ModelBatchTechniqueName(c.hardware, c.diffuse, c.specular, c.normal), c.name);
    EXPECT_EQ(ModelBatchTechniqueName(false, true, false, true, false), "SHBatching_DiffuseNormal");
}

TEST(ModelBatchTables, InstancesPerDrawFitTheBufferAndSixteenBitIndices)
{
    struct Case {
        uint32_t size, vertices, expected;
    };
    for (const Case& c : {Case{60, 8, 21}, Case{60, 3120, 21}, Case{60, 3121, 20}, Case{60, 4000, 16}, Case{80, 4000, 16},
                          Case{60, 65535, 1}, Case{60, 65536, 0}, Case{80, 70000, 0}})
        EXPECT_EQ(ModelBatchInstancesPerDraw(c.size, c.vertices), c.expected) << c.vertices;
}

// The model's head square spans (0..1, 3..4) in model space; each copy is moved along x.
class ModelBatchTest : public bxtest::ResourceTest, public ::testing::WithParamInterface<bool> {
protected:
    bool Hardware() const { return GetParam(); }
    void SetUp() override
    {
        bx::d3d9::SimulateShaderModel2(!Hardware());
        bxtest::ResourceTest::SetUp();
        bx::d3d9::SimulateShaderModel2(false);
        if (HasFatalFailure()) return;
        bxtest::RegisterGameMaterials();
        namespace fs = std::filesystem;
        fs::copy_file(bxtest::fixture("engine/scene/fixtures/fx/Batch.fx"), gfx_ / "fx" / "Batch.fx");
        WriteImage(gfx_ / "Models" / "shirt.png", 8, 8, 1, 3);
        for (const char* pattern : {"*.x", "*.png", "*.fx"})
            ASSERT_EQ(AddResourceFolder(gfx_.string().c_str(), pattern), S_OK);
        ASSERT_EQ(InitializeAnimationManager(), S_OK);
        IAnimationManager* animation = resources_->GetAnimationManager();
        ASSERT_NE(animation, nullptr);
        model_ = animation->FindOrCreateSkinnedModel("Gfx\\Models\\two_meshes.x", true);
        animation->Release();
        ASSERT_NE(model_, nullptr);
        scene_ = CreateScene();
        ASSERT_NE(scene_, nullptr);
        scene_->SetFlags(1);
        scene_->SetClearColor(0, 0, 0, 1);
        bxtest::LookAtFigure(scene_->GetCamera(), 64, 48);
        batch_ = CreateModelBatch("Gfx\\fx\\Batch.fx");
        ASSERT_NE(batch_, nullptr);
        batch_->SetModel(model_);
        scene_->AddBatch(batch_);
        batch_->AddRef();   // as a graphic drawing through it would: a scene lets go of batches only it and their registry hold
    }
    void TearDown() override
    {
        if (manager_) {
            bxtest::UnbindDrawState(manager_->GetNativeDevice());
            manager_->GetNativeDevice()->SetStreamSource(1, nullptr, 0, 0);   // the per-instance stream
            manager_->ReleaseAllTasks();
        }
        if (scene_) scene_->Destroy();
        if (batch_) {
            batch_->Release();
            batch_->Release();
        }
        if (model_) model_->Release();
        DestroyRenderStateManager();
        bxtest::ResourceTest::TearDown();
    }
    // The per-frame cycle: the draw manager's start-of-frame unlock and reset, the tasks' pass,
    // the copies added as the nodes would, then the scene's batch pass.
    void Frame(int copies)
    {
        batch_->Unlock();
        batch_->Reset();
        manager_->ExecuteTaskPass();
        for (int i = 0; i < copies; ++i) {
            D3DXMATRIX world;
            D3DXMatrixTranslation(&world, static_cast<float>(i % 3) * 2.0f - 0.5f, 0, 0);
            batch_->AddInstance(&world, 0.2f + 0.3f * static_cast<float>(i % 3));
        }
        scene_->Update(0);
        // The draw manager's path: the scene's bracket around its batch pass.
        ASSERT_EQ(scene_->BeginRender(), S_OK);
        ASSERT_EQ(scene_->RenderBatches(), S_OK);
        ASSERT_EQ(scene_->EndRender(), S_OK);
    }
    // The blue of the head square's centre of the copy at slot (0, 1, 2).
    uint32_t BlueAt(const bxtest::Frame& frame, int slot)
    {
        D3DXVECTOR2 p;
        scene_->GetCamera()->ProjectToScreen(&p, D3DXVECTOR3(static_cast<float>(slot) * 2.0f, 3.5f, 0));
        return frame.At(static_cast<int>(std::lround(p.x)), static_cast<int>(std::lround(p.y))) & 0xFFu;
    }

    ISkinnedModel* model_ = nullptr;
    CScene* scene_ = nullptr;
    CModelBatch* batch_ = nullptr;
};

TEST_P(ModelBatchTest, CopiesAreRefusedUntilReadyAndWhileLockedThenEachShowsItsOwnAlpha)
{
    D3DXMATRIX world;
    D3DXMatrixIdentity(&world);
    batch_->AddInstance(&world, 1);   // before Initialize
    EXPECT_EQ(batch_->GetInstanceCount(), 0u);
    ASSERT_EQ(batch_->Initialize(scene_), S_OK);
    EXPECT_EQ(batch_->GetMode(), Hardware() ? CSceneNodeBatch::kHardwareInstancing : CSceneNodeBatch::kShaderInstancing);
    for (int i = 0; i < 5 && !batch_->IsTechniqueReady(); ++i) Frame(0);
    ASSERT_TRUE(batch_->IsTechniqueReady());
    ASSERT_TRUE(batch_->IsReady());
    ASSERT_NE(batch_->GetTechnique(), nullptr);
    EXPECT_EQ(batch_->GetInstancesPerDraw(), Hardware() ? 512u : 21u);
    EXPECT_EQ(batch_->GetGeometrySetCount(), 2u);   // the head's and the torso's pictures

    batch_->Update();
    batch_->AddInstance(&world, 1);   // locked
    EXPECT_EQ(batch_->GetInstanceCount(), 0u);

    const uint64_t before = bx::d3d9::GetDrawCallCount();
    Frame(3);
    EXPECT_EQ(batch_->GetInstanceCount(), 3u);
    // One draw per geometry set for all copies either way (three copies fit one chunk).
    EXPECT_EQ(bx::d3d9::GetDrawCallCount() - before, 2u);
    const bxtest::Frame frame(manager_->GetNativeDevice());
    for (int slot = 0; slot < 3; ++slot)
        EXPECT_NEAR(static_cast<int>(BlueAt(frame, slot)), std::lround(255 * (0.2 + 0.3 * slot)), 2) << slot;

    // Selecting one geometry set draws only it.
    EXPECT_EQ(batch_->SelectGeometrySet(1), 2);
    const uint64_t selected = bx::d3d9::GetDrawCallCount();
    Frame(3);
    EXPECT_EQ(bx::d3d9::GetDrawCallCount() - selected, 1u);
    EXPECT_EQ(batch_->SelectGeometrySet(2), -1);   // the count: all again
    EXPECT_EQ(batch_->GetGeometrySetAttribute(2), -1);
}

TEST_P(ModelBatchTest, TheCopyPastTheTableOpensAnOverflowBatchThatDrawsOnceReady)
{
    // A shared batch is set up by the first scene that asks for it, which may be gone by the
    // time the copies pass the table: the overflow is set up without it.
    CScene* first = CreateScene();
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(batch_->Initialize(first), S_OK);
    first->Destroy();
    for (int i = 0; i < 5 && !batch_->IsTechniqueReady(); ++i) Frame(0);
    ASSERT_TRUE(batch_->IsTechniqueReady());
    Frame(513);
    EXPECT_EQ(batch_->GetInstanceCount(), 512u);
    CModelBatch* overflow = batch_->GetOverflowBatch();
    ASSERT_NE(overflow, nullptr);
    // Unthreaded, the overflow's set-up runs as it is queued; a copy that comes before it is ready is dropped.
    for (int i = 0; i < 5 && !overflow->IsTechniqueReady(); ++i) Frame(513);
    ASSERT_TRUE(overflow->IsTechniqueReady());
    Frame(513);
    EXPECT_EQ(overflow->GetInstanceCount(), 1u);
    EXPECT_EQ(overflow->GetId(), batch_->GetId());
    const uint64_t before = bx::d3d9::GetDrawCallCount();
    Frame(513);
    // Hardware: one draw per set per batch; shader: 25 chunks (21 x 24 + 8) per set plus the overflow's one.
    EXPECT_EQ(bx::d3d9::GetDrawCallCount() - before, Hardware() ? 4u : 2u * 25u + 2u);
    batch_->Reset();   // empties the whole chain
    EXPECT_TRUE(batch_->IsEmpty());
    EXPECT_TRUE(overflow->IsEmpty());
}

// The head's picture gone back to loading (as one still queued on the render thread is): the
// head draws through a white picture, not through the torso's picture the set before left bound;
// the white picture is made again after a device loss.
TEST_P(ModelBatchTest, APictureStillLoadingDrawsWhiteNotThePictureBoundBefore)
{
    ASSERT_EQ(batch_->Initialize(scene_), S_OK);
    for (int i = 0; i < 5 && !batch_->IsTechniqueReady(); ++i) Frame(0);
    ASSERT_TRUE(batch_->IsTechniqueReady());
    auto headColour = [&] {
        const bxtest::Frame frame(manager_->GetNativeDevice());
        D3DXVECTOR2 p;
        scene_->GetCamera()->ProjectToScreen(&p, D3DXVECTOR3(0, 3.5f, 0));
        return frame.At(static_cast<int>(std::lround(p.x)), static_cast<int>(std::lround(p.y))) & 0xFFFF00u;
    };
    Frame(1);
    EXPECT_EQ(headColour() & 0xFF0000u, 0x800000u);   // skin.png
    CTextureWrapper* skin = resources_->GetTexture("Gfx\\Models\\skin.png", false, false, false, -1);
    ASSERT_NE(skin, nullptr);
    skin->Unload();
    Frame(1);
    EXPECT_EQ(headColour(), 0xFFFF00u);
    manager_->OnDeviceLost();
    Frame(1);
    EXPECT_EQ(headColour(), 0xFFFF00u);
    skin->Release();
}

INSTANTIATE_TEST_SUITE_P(Instancing, ModelBatchTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Hardware" : "Shader"; });

} // namespace
