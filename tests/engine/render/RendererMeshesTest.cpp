// Meshes and animation through the renderer: model-file loads with the stand-in reader (the
// concatenated two-part model, a single mesh, a model too large for 16-bit indices, bad
// models), mesh creation and cloning, animation objects, skin information, hierarchy objects,
// ray intersection with and without the hit buffer, and text meshes.
#include <cstring>
#include <vector>

#include "engine/render/IGFXAllocateHierarchy.h"
#include "engine/render/IGFXAnimationController.h"
#include "engine/render/IGFXAnimationSet.h"
#include "engine/render/IGFXMesh.h"
#include "engine/render/IGFXMeshBuffer.h"
#include "engine/render/IGFXMeshContainer.h"
#include "engine/render/IGFXSkinInfo.h"
#include "engine/render/IGFXTransformFrame.h"
#include "platform/d3d9/D3DXGdi.h"
#include "tests/engine/render/RendererFixture.h"
#include "tests/engine/render/XFileStandIn.h"

namespace {

using bxtest::CountOf;
using bxtest::LogCapture;
using bxtest::MakeStandInMesh;
using bxtest::RendererTest;

class RendererMeshesTest : public RendererTest {
protected:
    void SetUp() override
    {
        RendererTest::SetUp();
        MakeDevice();
    }
    void TearDown() override
    {
        bxtest::SetStandInModel(nullptr);
        bxtest::SetStandInConcatenationRefused(false);
        RendererTest::TearDown();
    }
};

const GFXInputElement kPositionOnly[] = {{GFXDU_POSITION, 0, GFXEF_FLOAT3, 0, 0, 0, 0, 0}, GFX_INPUT_ELEMENT_END};

TEST_F(RendererMeshesTest, TwoPartModelBecomesOneMeshWithAdjacency)
{
    bxtest::SetStandInModel([](XFileModel& model) {
        model.meshes.push_back(MakeStandInMesh("SKIN", 4, 3));
        model.meshes.push_back(MakeStandInMesh("SHIRT", 6, 5));
    });
    IGFXMesh* mesh = nullptr;
    IGFXMeshBuffer* adjacency = nullptr;
    CXFileMaterialList materials;
    ASSERT_EQ(renderer_->LoadMeshFromX("model.x", 0x40000, &adjacency, &materials, &mesh), S_OK);
    EXPECT_EQ(mesh->GetNumVertices(), 10u);
    EXPECT_EQ(mesh->GetNumFaces(), 8u);
    EXPECT_EQ(mesh->GetNumBytesPerVertex(), 32u);
    ASSERT_NE(adjacency, nullptr);
    EXPECT_EQ(adjacency->GetBufferSize(), 24u * sizeof(DWORD));
    ASSERT_EQ(materials.size(), 2u);
    EXPECT_EQ(materials[1].name, "SHIRT");
    EXPECT_STREQ(materials[1].textureFileName, "SHIRT.png");
    EXPECT_EQ(materials[0].material.Diffuse.r, 0.5f);
    EXPECT_EQ(materials[0].material.Power, 8.0f);

    void* data = nullptr;
    ASSERT_EQ(mesh->LockVertexBuffer(GFXMAP_READ, &data), S_OK);
    const auto* vertices = static_cast<const float*>(data);
    EXPECT_EQ(vertices[5 * 8 + 0], 1.0f);   // the second part's vertex 1
    EXPECT_EQ(vertices[5 * 8 + 5], 1.0f);   // its normal's z
    mesh->UnlockVertexBuffer();
    ASSERT_EQ(mesh->LockIndexBuffer(GFXMAP_READ, &data), S_OK);
    const auto* indices = static_cast<const uint16_t*>(data);
    EXPECT_EQ(indices[3 * 3 + 0], 4);   // the second part's first face, raised by 4
    EXPECT_EQ(indices[3 * 3 + 2], 6);
    mesh->UnlockIndexBuffer();
    adjacency->Release();
    EXPECT_EQ(mesh->Release(), 0);
}

TEST_F(RendererMeshesTest, SingleMeshAndLargeModels)
{
    bxtest::SetStandInModel([](XFileModel& model) { model.meshes.push_back(MakeStandInMesh("DEFAULT", 4, 2)); });
    IGFXMesh* mesh = nullptr;
    ASSERT_EQ(renderer_->LoadMeshFromX("one.x", 0, nullptr, nullptr, &mesh), S_OK);
    EXPECT_EQ(mesh->GetNumFaces(), 2u);
    EXPECT_EQ(mesh->GetOptions() & 1u, 0u);
    mesh->Release();

    // More vertices than 16-bit indices reach: the mesh gets 32-bit indices.
    bxtest::SetStandInModel([](XFileModel& model) {
        auto big = MakeStandInMesh("DEFAULT", 70000, 2);
        big->faces[3] = 69999;
        model.meshes.push_back(std::move(big));
    });
    ASSERT_EQ(renderer_->LoadMeshFromX("big.x", 0x80000, nullptr, nullptr, &mesh), S_OK);
    EXPECT_EQ(mesh->GetOptions() & 1u, 1u);
    void* data = nullptr;
    ASSERT_EQ(mesh->LockIndexBuffer(GFXMAP_READ, &data), S_OK);
    EXPECT_EQ(static_cast<const uint32_t*>(data)[3], 69999u);
    mesh->UnlockIndexBuffer();
    mesh->Release();
}

TEST_F(RendererMeshesTest, BadModelsFailWithTheirLines)
{
    LogCapture log;
    IGFXMesh* mesh = nullptr;
    EXPECT_EQ(renderer_->LoadMeshFromX(nullptr, 0, nullptr, nullptr, &mesh), E_INVALIDARG);
    // Unreadable.
    EXPECT_EQ(renderer_->LoadMeshFromX("missing.x", 0, nullptr, nullptr, &mesh), E_FAIL);
    // No mesh at all.
    bxtest::SetStandInModel([](XFileModel&) {});
    EXPECT_EQ(renderer_->LoadMeshFromX("empty.x", 0, nullptr, nullptr, &mesh), E_FAIL);
    // Parts that stay apart.
    bxtest::SetStandInModel([](XFileModel& model) {
        model.meshes.push_back(MakeStandInMesh("A", 3, 1));
        model.meshes.push_back(MakeStandInMesh("B", 3, 1));
    });
    bxtest::SetStandInConcatenationRefused(true);
    EXPECT_EQ(renderer_->LoadMeshFromX("apart.x", 0, nullptr, nullptr, &mesh), E_FAIL);
    // A face naming a vertex the mesh does not have.
    bxtest::SetStandInConcatenationRefused(false);
    bxtest::SetStandInModel([](XFileModel& model) {
        auto bad = MakeStandInMesh("A", 3, 1);
        bad->faces[1] = 3;
        model.meshes.push_back(std::move(bad));
    });
    EXPECT_EQ(renderer_->LoadMeshFromX("beyond.x", 0, nullptr, nullptr, &mesh), E_FAIL);
    EXPECT_EQ(mesh, nullptr);
    const std::string text = log.Read();
    EXPECT_EQ(CountOf(text, "ERROR: (missing.x) Could not open file."), 1u);
    EXPECT_EQ(CountOf(text, "ERROR: Unable to load X file - missing.x."), 1u);
    EXPECT_EQ(CountOf(text, "ERROR: Unable to retrieve primary mesh or skeleton after importing an X file - empty.x."), 1u);
    EXPECT_EQ(CountOf(text, "ERROR: X file contains more than one mash after concatenation."), 1u);
    EXPECT_EQ(CountOf(text, "beyond.x names a vertex beyond its 3 vertices."), 1u);
}

TEST_F(RendererMeshesTest, HierarchyLoadGoesThroughTheAllocator)
{
    IGFXAllocateHierarchy* allocator = nullptr;
    ASSERT_EQ(renderer_->CreateAllocateHierarchy(&allocator), S_OK);
    EXPECT_EQ(renderer_->GetRefCount(), 2);   // the allocator holds the renderer
    bxtest::SetStandInModel([](XFileModel&) {});
    IGFXTransformFrame* root = nullptr;
    IGFXAnimationController* controller = nullptr;
    ASSERT_EQ(renderer_->LoadMeshHierarchyFromX("model.x", 0x40000, allocator, &root, &controller), S_OK);
    ASSERT_NE(root, nullptr);
    IGFXTransformFrame* child = root->GetFirstChild(false);
    ASSERT_NE(child, nullptr);
    EXPECT_STREQ(child->GetName(), "NewRootChild");
    ASSERT_NE(controller, nullptr);
    controller->Release();
    allocator->DestroyFrame(root);

    LogCapture log;
    EXPECT_EQ(renderer_->LoadMeshHierarchyFromX("model.x", 0, nullptr, &root, nullptr), E_FAIL);
    EXPECT_EQ(CountOf(log.Read(), "ERROR: (CD3D9Renderer) Unable to load X file mesh hierarchy - model.x."), 1u);
    EXPECT_EQ(renderer_->LoadMeshHierarchyFromX("model.x", 0, allocator, nullptr, nullptr), E_INVALIDARG);
    EXPECT_EQ(renderer_->LoadMeshHierarchyFromX(nullptr, 0, allocator, &root, nullptr), E_INVALIDARG);
    EXPECT_EQ(allocator->Release(), 0);
    EXPECT_EQ(renderer_->GetRefCount(), 1);
}

TEST_F(RendererMeshesTest, CreateAndCloneMeshes)
{
    IGFXMesh* mesh = nullptr;
    EXPECT_EQ(renderer_->CreateMesh(2, 4, 0, nullptr, &mesh), E_INVALIDARG);
    ASSERT_EQ(renderer_->CreateMesh(2, 4, 0x40000 | 1, kPositionOnly, &mesh), S_OK);
    EXPECT_EQ(mesh->GetNumBytesPerVertex(), 12u);
    EXPECT_EQ(mesh->GetOptions() & 1u, 1u);
    static const GFXInputElement kWider[] = {{GFXDU_POSITION, 0, GFXEF_FLOAT3, 0, 0, 0, 0, 0},
                                             {GFXDU_NORMAL, 0, GFXEF_FLOAT3, 0, 12, 0, 0, 0},
                                             GFX_INPUT_ELEMENT_END};
    IGFXMesh* clone = nullptr;
    ASSERT_EQ(renderer_->CloneMesh(0x40000, kWider, 2, mesh, &clone), S_OK);
    EXPECT_EQ(clone->GetNumBytesPerVertex(), 24u);
    EXPECT_EQ(clone->GetNumVertices(), 4u);
    EXPECT_EQ(clone->GetRefCount(), 1);
    clone->Release();
    LogCapture log;
    EXPECT_EQ(renderer_->CloneMesh(0, kWider, 0, mesh, &clone), static_cast<HRESULT>(-1));
    EXPECT_EQ(CountOf(log.Read(), "ERROR: (CD3D9Renderer) Unable to clone mesh due to vertex declaration wonkiness."), 1u);
    EXPECT_EQ(renderer_->CloneMesh(0, kWider, 2, nullptr, &clone), E_INVALIDARG);
    EXPECT_EQ(mesh->Release(), 0);
}

TEST_F(RendererMeshesTest, AnimationAndSkinObjects)
{
    LogCapture log;
    EXPECT_EQ(renderer_->CreateAnimationController(4, 2, 2, 8, nullptr), E_FAIL);
    EXPECT_EQ(CountOf(log.Read(), "ERROR: (CD3D9Renderer) Bad pointer passed to CreateAnimationController"), 1u);
    IGFXAnimationController* controller = nullptr;
    ASSERT_EQ(renderer_->CreateAnimationController(4, 2, 2, 8, &controller), S_OK);
    EXPECT_EQ(controller->GetRefCount(), 1);

    IGFXKeyFramedAnimationSet* set = nullptr;
    EXPECT_EQ(renderer_->CreateKeyFramedAnimationSet(nullptr, 30.0, 0, 1, 0, nullptr, &set), E_INVALIDARG);
    ASSERT_EQ(renderer_->CreateKeyFramedAnimationSet("Walk", 30.0, 0, 1, 0, nullptr, &set), S_OK);
    EXPECT_STREQ(set->GetName(), "Walk");
    EXPECT_EQ(set->GetRefCount(), 1);
    set->Release();
    controller->Release();

    IGFXSkinInfo* skin = nullptr;
    EXPECT_EQ(renderer_->CreateSkinInfo(4, 2, nullptr, &skin), E_INVALIDARG);
    ASSERT_EQ(renderer_->CreateSkinInfo(4, 2, kPositionOnly, &skin), S_OK);
    EXPECT_EQ(skin->GetNumBones(), 2u);
    EXPECT_EQ(skin->Release(), 0);

    IGFXTransformFrame* frame = nullptr;
    IGFXMeshContainer* container = nullptr;
    EXPECT_EQ(renderer_->CreateTransformFrame(nullptr), E_INVALIDARG);
    EXPECT_EQ(renderer_->CreateMeshContainer(nullptr), E_INVALIDARG);
    EXPECT_EQ(renderer_->CreateAllocateHierarchy(nullptr), E_INVALIDARG);
    ASSERT_EQ(renderer_->CreateTransformFrame(&frame), S_OK);
    ASSERT_EQ(renderer_->CreateMeshContainer(&container), S_OK);
    EXPECT_EQ(frame->GetName(), nullptr);
    EXPECT_EQ(frame->Release(), 0);
    EXPECT_EQ(container->Release(), 0);
}

TEST_F(RendererMeshesTest, IntersectionWithAndWithoutTheHitBuffer)
{
    IGFXMesh* mesh = nullptr;
    ASSERT_EQ(renderer_->CreateMesh(2, 4, 0x40000, kPositionOnly, &mesh), S_OK);
    void* data = nullptr;
    ASSERT_EQ(mesh->LockVertexBuffer(GFXMAP_WRITE, &data), S_OK);
    const float quad[] = {-1, -1, 5, 1, -1, 5, -1, 1, 5, 1, 1, 5};
    std::memcpy(data, quad, sizeof(quad));
    mesh->UnlockVertexBuffer();
    ASSERT_EQ(mesh->LockIndexBuffer(GFXMAP_WRITE, &data), S_OK);
    const uint16_t faces[] = {0, 2, 1, 1, 2, 3};
    std::memcpy(data, faces, sizeof(faces));
    mesh->UnlockIndexBuffer();

    const D3DXVECTOR3 origin(0.5f, 0.5f, 0.0f), direction(0.0f, 0.0f, 1.0f);
    BOOL hit = FALSE;
    uint32_t face = 99, count = 0;
    float u = 0, v = 0, distance = 0;
    ASSERT_EQ(renderer_->IntersectMesh(mesh, &origin, &direction, &hit, &face, &u, &v, &distance, nullptr, &count),
              D3D_OK);
    EXPECT_TRUE(hit);
    EXPECT_EQ(face, 1u);
    EXPECT_FLOAT_EQ(distance, 5.0f);
    EXPECT_EQ(count, 1u);
    IGFXMeshBuffer* hits = nullptr;
    ASSERT_EQ(renderer_->IntersectMesh(mesh, &origin, &direction, &hit, &face, &u, &v, &distance, &hits, &count),
              D3D_OK);
    ASSERT_NE(hits, nullptr);
    EXPECT_EQ(hits->GetRefCount(), 1);
    EXPECT_EQ(hits->GetBufferSize(), sizeof(D3DXINTERSECTINFO));
    EXPECT_EQ(static_cast<const D3DXINTERSECTINFO*>(hits->GetBufferPointer())->FaceIndex, 1u);
    hits->Release();
    // Attribute 1 holds no faces.
    ASSERT_EQ(renderer_->IntersectMeshSubset(mesh, 1, &origin, &direction, &hit, &face, &u, &v, &distance, nullptr,
                                             &count),
              D3D_OK);
    EXPECT_FALSE(hit);
    EXPECT_EQ(renderer_->IntersectMesh(nullptr, &origin, &direction, &hit, &face, &u, &v, &distance, nullptr, &count),
              E_INVALIDARG);
    EXPECT_EQ(renderer_->IntersectMesh(mesh, nullptr, &direction, &hit, &face, &u, &v, &distance, nullptr, &count),
              E_INVALIDARG);
    mesh->Release();
}

TEST_F(RendererMeshesTest, TextMeshWithAndWithoutAdjacency)
{
    HDC dc = CreateCompatibleDC(nullptr);
    ASSERT_NE(dc, nullptr);
    HFONT font = CreateFontA(-32, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, "DejaVu Sans");
    SelectObject(dc, font);
    IGFXMesh* mesh = nullptr;
    IGFXMeshBuffer* adjacency = nullptr;
    ASSERT_EQ(renderer_->CreateTextMesh(dc, "Vote", 0.0f, 0.2f, &mesh, &adjacency), D3D_OK);
    ASSERT_NE(adjacency, nullptr);
    EXPECT_EQ(adjacency->GetBufferSize(), mesh->GetNumFaces() * 3 * sizeof(DWORD));
    adjacency->Release();
    mesh->Release();
    ASSERT_EQ(renderer_->CreateTextMesh(dc, "Vote", 0.0f, 0.2f, &mesh, nullptr), D3D_OK);
    EXPECT_GT(mesh->GetNumFaces(), 0u);
    mesh->Release();
    LogCapture log;
    EXPECT_TRUE(FAILED(renderer_->CreateTextMesh(dc, "", 0.0f, 0.2f, &mesh, nullptr)));
    EXPECT_EQ(CountOf(log.Read(), "ERROR: (CD3D9Renderer) Unable to create mesh during ::CreateTextMesh."), 1u);
    DeleteDC(dc);
    DeleteObject(font);
}

} // namespace
