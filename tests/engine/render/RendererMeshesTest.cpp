// Meshes and animation through the renderer: model-file loads through the scene's reader (the
// concatenated two-part model, the unit cube, a model too large for 16-bit indices, bad models), mesh creation and cloning, animation objects, skin information, hierarchy objects,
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
#include "tests/engine/render/SceneStandIns.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestPaths.h"

namespace {

using bxtest::CountOf;
using bxtest::LogCapture;
using bxtest::RendererTest;

// Creates a device before each test, since these tests make their meshes on it. The base SetUp
// comes first because MakeDevice works on the renderer it creates.
class RendererMeshesTest : public RendererTest {
protected:
    void SetUp() override
    {
        RendererTest::SetUp();
        MakeDevice();
    }
};

// One float3 position, a stride of 12 bytes. The intersection test relies on this when it copies
// bare coordinates into the vertex buffer.
const GFXInputElement kPositionOnly[] = {{GFXDU_POSITION, 0, GFXEF_FLOAT3, 0, 0, 0, 0, 0}, GFX_INPUT_ELEMENT_END};

// Returns a string by value; a c_str() taken from it is valid only until the end of the calling
// statement, which is how the tests use it.
std::string Model(const char* name) { return bxtest::fixture("engine/scene/fixtures/models").append(name).string(); }

// Checks that joining the parts keeps vertices, normals, materials and indices consistent, reading
// the locked buffers directly.
TEST_F(RendererMeshesTest, TwoPartModelBecomesOneMeshWithAdjacency)
{
    // A head of 4 vertices and 2 faces, a torso of 6 vertices and 3 faces (a quad among them).
    IGFXMesh* mesh = nullptr;
    IGFXMeshBuffer* adjacency = nullptr;
    CXFileMaterialList materials;
    ASSERT_EQ(renderer_->LoadMeshFromX(Model("two_meshes.x").c_str(), 0x40000, &adjacency, &materials, &mesh), S_OK);
    // 4 + 6 vertices. The 2 + 3 faces become 6 triangles, because the quad is split in two.
    EXPECT_EQ(mesh->GetNumVertices(), 10u);
    EXPECT_EQ(mesh->GetNumFaces(), 6u);
    // Eight floats per vertex, which is the factor 8 in the reads below.
    EXPECT_EQ(mesh->GetNumBytesPerVertex(), 32u);
    ASSERT_NE(adjacency, nullptr);
    // One entry for each edge of each triangle: 6 x 3 = 18.
    EXPECT_EQ(adjacency->GetBufferSize(), 18u * sizeof(DWORD));
    ASSERT_EQ(materials.size(), 2u);
    EXPECT_EQ(materials[1].name, "SHIRT");
    EXPECT_STREQ(materials[1].textureFileName, "shirt.png");
    // 0.9 has no exact float form, hence the tolerant comparison; 4.0 below is exact.
    EXPECT_FLOAT_EQ(materials[1].material.Diffuse.b, 0.9f);
    EXPECT_EQ(materials[1].material.Power, 4.0f);

    void* data = nullptr;
    ASSERT_EQ(mesh->LockVertexBuffer(GFXMAP_READ, &data), S_OK);
    const auto* vertices = static_cast<const float*>(data);
    // The first part has vertices 0 to 3, so vertex 1 of the second part is 4 + 1 = 5 in the
    // joined mesh.
    EXPECT_EQ(vertices[5 * 8 + 0], 2.0f);   // the second part's vertex 1
    EXPECT_EQ(vertices[1 * 8 + 5], 1.0f);   // the first part's normal z
    mesh->UnlockVertexBuffer();
    ASSERT_EQ(mesh->LockIndexBuffer(GFXMAP_READ, &data), S_OK);
    const auto* indices = static_cast<const uint16_t*>(data);
    // The first part has two faces, so face 2 opens the second part. Its local indices 0 and 2
    // become 4 and 6; unraised, they would point into the head's vertices.
    EXPECT_EQ(indices[2 * 3 + 0], 4);   // the second part's first face, raised by 4
    EXPECT_EQ(indices[2 * 3 + 2], 6);
    mesh->UnlockIndexBuffer();
    adjacency->Release();
    // A count of 0 shows that the load left no further reference to the mesh behind.
    EXPECT_EQ(mesh->Release(), 0);
}

// Covers both index widths. Bit 1 of the options tells them apart: clear for 16-bit indices, set
// for 32-bit ones.
TEST_F(RendererMeshesTest, SingleMeshAndLargeModels)
{
    // The unit cube: one mesh of 8 vertices and 12 faces with its "DEFAULT" material.
    IGFXMesh* mesh = nullptr;
    CXFileMaterialList materials;
    // The adjacency is optional and may be null; the large model below is loaded without materials
    // as well.
    ASSERT_EQ(renderer_->LoadMeshFromX(Model("cube.x").c_str(), 0, nullptr, &materials, &mesh), S_OK);
    EXPECT_EQ(mesh->GetNumVertices(), 8u);
    EXPECT_EQ(mesh->GetNumFaces(), 12u);
    EXPECT_EQ(mesh->GetOptions() & 1u, 0u);
    ASSERT_EQ(materials.size(), 1u);
    EXPECT_EQ(materials[0].name, "DEFAULT");
    mesh->Release();

    // More vertices than 16-bit indices reach: the mesh gets 32-bit indices.
    constexpr uint32_t kVertices = 70000;
    std::string text = "xof 0303txt 0032\nMesh Big {\n " + std::to_string(kVertices) + ";\n";
    // Vertex i lies at (i % 2, i / 2, 0), so the last one is written as 1;34999;0;; with a closing
    // semicolon where the others have a comma.
    for (uint32_t i = 0; i < kVertices; ++i)
        text += " " + std::to_string(i % 2) + ";" + std::to_string(i / 2) + ";0;" + (i + 1 < kVertices ? ",\n" : ";\n");
    // Only the second face uses a high index. Cut to 16 bits, 69999 would become 4463 and still
    // name an existing vertex, so the loss would pass unnoticed without the check of the index
    // itself.
    text += " 2;\n 3;0,1,2;,\n 3;1,69999,2;;\n}\n";
    bxtest::TempDir dir;
    const std::string big = dir.write("big.x", text).string();
    ASSERT_EQ(renderer_->LoadMeshFromX(big.c_str(), 0x80000, nullptr, nullptr, &mesh), S_OK);
    EXPECT_EQ(mesh->GetOptions() & 1u, 1u);
    void* data = nullptr;
    ASSERT_EQ(mesh->LockIndexBuffer(GFXMAP_READ, &data), S_OK);
    // Entry 4 is the second index of the second face: 1 x 3 + 1.
    EXPECT_EQ(static_cast<const uint32_t*>(data)[4], 69999u);
    mesh->UnlockIndexBuffer();
    mesh->Release();
}

// The capture covers all four failures, so the lines are told apart by the file path they contain.
TEST_F(RendererMeshesTest, BadModelsFailWithTheirLines)
{
    LogCapture log;
    bxtest::TempDir dir;
    IGFXMesh* mesh = nullptr;
    EXPECT_EQ(renderer_->LoadMeshFromX(nullptr, 0, nullptr, nullptr, &mesh), E_INVALIDARG);
    // Unreadable.
    const std::string missing = (dir / "missing.x").string();
    // This failure is logged twice, once for the file that cannot be opened and once for the load
    // as a whole.
    EXPECT_EQ(renderer_->LoadMeshFromX(missing.c_str(), 0, nullptr, nullptr, &mesh), E_FAIL);
    // No mesh at all.
    const std::string empty = dir.write("empty.x", "xof 0303txt 0032\nFrame Alone {\n}\n").string();
    EXPECT_EQ(renderer_->LoadMeshFromX(empty.c_str(), 0, nullptr, nullptr, &mesh), E_FAIL);
    // A mesh whose only face names a vertex it does not have: the reader drops the face.
    const std::string beyond =
        dir.write("beyond.x", "xof 0303txt 0032\nMesh A {\n 3;\n 0;0;0;,\n 1;0;0;,\n 0;1;0;;\n 1;\n 3;0,3,2;;\n}\n")
            .string();
    // With 3 vertices the valid indices are 0 to 2, so the face 0,3,2 goes. It was the only one,
    // and the load then fails instead of returning a mesh without faces.
    EXPECT_EQ(renderer_->LoadMeshFromX(beyond.c_str(), 0, nullptr, nullptr, &mesh), E_FAIL);
    // Still null after four failed loads: none of them wrote to the output.
    EXPECT_EQ(mesh, nullptr);
    const std::string text = log.Read();
    EXPECT_EQ(CountOf(text, "ERROR: (" + missing + ") Could not open file."), 1u);
    EXPECT_EQ(CountOf(text, "ERROR: Unable to load X file - " + missing + "."), 1u);
    EXPECT_EQ(CountOf(text, "ERROR: Unable to retrieve primary mesh or skeleton after importing an X file - " + empty +
                                "."),
              1u);
    EXPECT_EQ(CountOf(text, "names no vertex of the mesh's 3 and is dropped"), 1u);
}

// Follows a hierarchy from loading to destruction and checks the references held by the allocator
// on the way.
TEST_F(RendererMeshesTest, HierarchyLoadGoesThroughTheAllocator)
{
    IGFXAllocateHierarchy* allocator = nullptr;
    ASSERT_EQ(renderer_->CreateAllocateHierarchy(&allocator), S_OK);
    EXPECT_EQ(renderer_->GetRefCount(), 2);   // the allocator holds the renderer
    bxtest::StandInPalette* palette = new bxtest::StandInPalette();
    // The test's own reference. It keeps the palette alive until the allocator has been told to
    // drop it at the end.
    palette->AddRef();
    allocator->SetWorkingPalette(palette);
    IGFXTransformFrame* root = nullptr;
    IGFXAnimationController* controller = nullptr;
    const std::string figure = Model("figure.x");
    ASSERT_EQ(renderer_->LoadMeshHierarchyFromX(figure.c_str(), 0x40000, allocator, &root, &controller), S_OK);
    ASSERT_NE(root, nullptr);
    // The named frame is a child of the returned root and not the root itself. The test does not
    // release the child, while it does release the container fetched from it.
    IGFXTransformFrame* child = root->GetFirstChild(false);
    ASSERT_NE(child, nullptr);
    EXPECT_STREQ(child->GetName(), "Figure");
    IGFXMeshContainer* container = child->GetMeshContainer();
    ASSERT_NE(container, nullptr);
    EXPECT_STREQ(container->GetName(), "FigureMesh");
    container->Release();
    ASSERT_NE(controller, nullptr);
    EXPECT_EQ(controller->GetNumAnimationSets(), 2u);
    controller->Release();
    // The frames go back through the allocator that took part in the load, not through Release, so
    // the allocator must still exist here.
    allocator->DestroyFrame(root);

    LogCapture log;
    // A missing allocator gives E_FAIL and a log line, while a missing root pointer or file name
    // gives E_INVALIDARG.
    EXPECT_EQ(renderer_->LoadMeshHierarchyFromX(figure.c_str(), 0, nullptr, &root, nullptr), E_FAIL);
    EXPECT_EQ(CountOf(log.Read(), "ERROR: (CD3D9Renderer) Unable to load X file mesh hierarchy - " + figure + "."), 1u);
    EXPECT_EQ(renderer_->LoadMeshHierarchyFromX(figure.c_str(), 0, allocator, nullptr, nullptr), E_INVALIDARG);
    EXPECT_EQ(renderer_->LoadMeshHierarchyFromX(nullptr, 0, allocator, &root, nullptr), E_INVALIDARG);
    // Detached before the test gives up its reference, so that the allocator is not left pointing
    // at a destroyed palette.
    allocator->SetWorkingPalette(nullptr);
    EXPECT_EQ(palette->Release(), 0);
    EXPECT_EQ(allocator->Release(), 0);
    // Back from 2 to 1: destroying the allocator returned its reference to the renderer.
    EXPECT_EQ(renderer_->GetRefCount(), 1);
}

TEST_F(RendererMeshesTest, CreateAndCloneMeshes)
{
    IGFXMesh* mesh = nullptr;
    EXPECT_EQ(renderer_->CreateMesh(2, 4, 0, nullptr, &mesh), E_INVALIDARG);
    // Two faces and four vertices. The added bit 1 asks for 32-bit indices and must show up again
    // in the options.
    ASSERT_EQ(renderer_->CreateMesh(2, 4, 0x40000 | 1, kPositionOnly, &mesh), S_OK);
    EXPECT_EQ(mesh->GetNumBytesPerVertex(), 12u);
    EXPECT_EQ(mesh->GetOptions() & 1u, 1u);
    static const GFXInputElement kWider[] = {{GFXDU_POSITION, 0, GFXEF_FLOAT3, 0, 0, 0, 0, 0},
                                             {GFXDU_NORMAL, 0, GFXEF_FLOAT3, 0, 12, 0, 0, 0},
                                             GFX_INPUT_ELEMENT_END};
    IGFXMesh* clone = nullptr;
    // Cloning changes the layout, not the vertex count: the stride grows from 12 to 24 bytes with
    // the normal at offset 12. The count 2 leaves out the end marker.
    ASSERT_EQ(renderer_->CloneMesh(0x40000, kWider, 2, mesh, &clone), S_OK);
    EXPECT_EQ(clone->GetNumBytesPerVertex(), 24u);
    EXPECT_EQ(clone->GetNumVertices(), 4u);
    EXPECT_EQ(clone->GetRefCount(), 1);
    clone->Release();
    LogCapture log;
    // A declaration of zero elements fails with -1 and a log line, whereas a null source mesh
    // gives E_INVALIDARG.
    EXPECT_EQ(renderer_->CloneMesh(0, kWider, 0, mesh, &clone), static_cast<HRESULT>(-1));
    EXPECT_EQ(CountOf(log.Read(), "ERROR: (CD3D9Renderer) Unable to clone mesh due to vertex declaration wonkiness."), 1u);
    EXPECT_EQ(renderer_->CloneMesh(0, kWider, 2, nullptr, &clone), E_INVALIDARG);
    // Reaching 0 shows that neither the finished clone nor the failed attempts kept the source
    // mesh.
    EXPECT_EQ(mesh->Release(), 0);
}

TEST_F(RendererMeshesTest, AnimationAndSkinObjects)
{
    LogCapture log;
    // A null output gives E_FAIL and a log line here; the other factories tested below answer a
    // null output with E_INVALIDARG.
    EXPECT_EQ(renderer_->CreateAnimationController(4, 2, 2, 8, nullptr), E_FAIL);
    EXPECT_EQ(CountOf(log.Read(), "ERROR: (CD3D9Renderer) Bad pointer passed to CreateAnimationController"), 1u);
    IGFXAnimationController* controller = nullptr;
    ASSERT_EQ(renderer_->CreateAnimationController(4, 2, 2, 8, &controller), S_OK);
    EXPECT_EQ(controller->GetRefCount(), 1);

    IGFXKeyFramedAnimationSet* set = nullptr;
    // The name is required; the null argument before the output is accepted, as the next call
    // shows.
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
    // A new frame reports a null name, not an empty string, so callers have to check before using
    // it.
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
    // A square at z = 5 with x and y from -1 to 1, as four vertices of three floats.
    const float quad[] = {-1, -1, 5, 1, -1, 5, -1, 1, 5, 1, 1, 5};
    std::memcpy(data, quad, sizeof(quad));
    mesh->UnlockVertexBuffer();
    ASSERT_EQ(mesh->LockIndexBuffer(GFXMAP_WRITE, &data), S_OK);
    // 16-bit values, because the mesh was created without bit 1. The faces meet on the diagonal
    // between vertices 1 and 2, where x + y = 0.
    const uint16_t faces[] = {0, 2, 1, 1, 2, 3};
    std::memcpy(data, faces, sizeof(faces));
    mesh->UnlockIndexBuffer();

    // At (0.5, 0.5) x + y is 1, which is on the side of vertex 3, so the ray meets face 1. The
    // direction has length 1, so the distance equals the z of 5.
    const D3DXVECTOR3 origin(0.5f, 0.5f, 0.0f), direction(0.0f, 0.0f, 1.0f);
    BOOL hit = FALSE;
    // 99 names no face of this mesh, so the check for face 1 passes only if the call writes the
    // value.
    uint32_t face = 99, count = 0;
    float u = 0, v = 0, distance = 0;
    // Without a hit buffer the nearest hit and the count are still reported.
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
    // The size of exactly one entry, matching the single hit.
    EXPECT_EQ(hits->GetBufferSize(), sizeof(D3DXINTERSECTINFO));
    EXPECT_EQ(static_cast<const D3DXINTERSECTINFO*>(hits->GetBufferPointer())->FaceIndex, 1u);
    hits->Release();
    // Attribute 1 holds no faces.
    ASSERT_EQ(renderer_->IntersectMeshSubset(mesh, 1, &origin, &direction, &hit, &face, &u, &v, &distance, nullptr,
                                             &count),
              D3D_OK);
    // A miss is a successful call with the flag cleared; the flag was still true from the call
    // before.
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
    // The font must be selected into the context before the mesh is made, since the letter
    // outlines are taken from there.
    HFONT font = CreateFontA(-32, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, "DejaVu Sans");
    SelectObject(dc, font);
    IGFXMesh* mesh = nullptr;
    IGFXMeshBuffer* adjacency = nullptr;
    ASSERT_EQ(renderer_->CreateTextMesh(dc, "Vote", 0.0f, 0.2f, &mesh, &adjacency), D3D_OK);
    ASSERT_NE(adjacency, nullptr);
    // Three entries per face, one for each edge, whatever number of triangles the font yields.
    EXPECT_EQ(adjacency->GetBufferSize(), mesh->GetNumFaces() * 3 * sizeof(DWORD));
    adjacency->Release();
    mesh->Release();
    ASSERT_EQ(renderer_->CreateTextMesh(dc, "Vote", 0.0f, 0.2f, &mesh, nullptr), D3D_OK);
    EXPECT_GT(mesh->GetNumFaces(), 0u);
    mesh->Release();
    LogCapture log;
    // An empty text has no outline to build from, so the call has to fail and not return an empty
    // mesh.
    EXPECT_TRUE(FAILED(renderer_->CreateTextMesh(dc, "", 0.0f, 0.2f, &mesh, nullptr)));
    EXPECT_EQ(CountOf(log.Read(), "ERROR: (CD3D9Renderer) Unable to create mesh during ::CreateTextMesh."), 1u);
    // The context goes first: a font should not be deleted while it is still selected into one.
    DeleteDC(dc);
    DeleteObject(font);
}

} // namespace
