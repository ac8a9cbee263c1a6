// Meshes and skin information through the engine objects: buffers handed out, locks, the
// attribute table (bounded by the caller's count), declarations, validation and cleaning, and
// the two skin conversions of the two-bone arm with every combination of out pointers.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/render/CGFXBuffer9.h"
#include "engine/render/CGFXMeshBuffer9.h"
#include "tests/engine/foundation/FoundationTestLog.h"
#include "tests/engine/render/ArmModel.h"
#include "tests/platform/d3d9/DeviceFixture.h"

namespace {

using bx::d3d9::test::DeviceTest;
using bxtest::MakeArmMesh;
using bxtest::MakeArmSkin;

// Checks the engine's mesh, buffer and skin wrappers over D3DX objects: sizes, return codes,
// reference counts, log text and converted vertices. A test gets its mesh from D3DXCreateMesh or
// the arm helpers, works on it through the wrapper and compares the results with numbers known
// beforehand. The wrappers are raw counted pointers, so what a test creates or is handed must be
// released by that test, while declaration arrays are freed with delete[]. Wrappers that hold no
// native object are used for the failure values.
class MeshObjectsTest : public DeviceTest {};

TEST_F(MeshObjectsTest, BuffersOfAMesh)
{
    const D3DVERTEXELEMENT9 decl[] = {{0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0},
                                      {0, 12, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_NORMAL, 0},
                                      {0, 24, D3DDECLTYPE_FLOAT2, 0, D3DDECLUSAGE_TEXCOORD, 0},
                                      D3DDECL_END()};
    ID3DXMesh* native = nullptr;
    // The arguments are 50 faces and then 100 vertices. A vertex takes 12 + 12 + 8 = 32 bytes,
    // which gives 3200 bytes of vertices, and 50 faces of three 2-byte indices give 300 bytes of
    // indices.
    ASSERT_EQ(D3DXCreateMesh(50, 100, D3DXMESH_MANAGED, decl, device_, &native), D3D_OK);
    auto* mesh = new CGFXMesh9();
    mesh->SetNativeMesh(native);
    // A new wrapper starts without a reference. This one is the test's own, which is why the
    // Release at the end must return 0.
    mesh->AddRef();
    EXPECT_EQ(mesh->GetMeshKind(), 0);
    EXPECT_EQ(mesh->GetNumVertices(), 100u);
    EXPECT_EQ(mesh->GetNumFaces(), 50u);
    EXPECT_EQ(mesh->GetNumBytesPerVertex(), 32u);
    EXPECT_EQ(mesh->GetOptions(), 0x40u | 0x800u | 0x40000u);

    IGFXBuffer* vertices = nullptr;
    ASSERT_EQ(mesh->GetVertexBuffer(&vertices), D3D_OK);
    EXPECT_EQ(vertices->GetBufferKind(), 0);
    EXPECT_EQ(vertices->GetByteSize(), 3200u);
    // The count of 1 is the reference handed to the caller, released further down.
    EXPECT_EQ(vertices->GetRefCount(), 1);
    IGFXBuffer* indices = nullptr;
    ASSERT_EQ(mesh->GetIndexBuffer(&indices), D3D_OK);
    EXPECT_EQ(indices->GetBufferKind(), 1);
    EXPECT_EQ(indices->GetByteSize(), 300u);
    EXPECT_EQ(indices->GetIndexSize(), 2u);

    GFXInputElement* elements = nullptr;
    // The result counts the elements without the end marker, but the array includes it: three
    // elements, then a fourth entry whose usage is -1. The caller owns the array, hence the
    // unique_ptr.
    ASSERT_EQ(mesh->GetDeclaration(&elements), 3);
    std::unique_ptr<GFXInputElement[]> owned(elements);
    EXPECT_EQ(elements[2].usage, GFXDU_TEXCOORD);
    EXPECT_EQ(elements[2].format, GFXEF_FLOAT2);
    EXPECT_EQ(elements[2].offset, 24);
    EXPECT_EQ(elements[3].usage, -1);

    void* data = nullptr;
    ASSERT_EQ(mesh->LockVertexBuffer(GFXMAP_WRITE, &data), D3D_OK);
    // With 32-byte vertices, float 8 is the first float of the second vertex, its x position.
    static_cast<float*>(data)[8] = 0.5f;
    EXPECT_EQ(mesh->UnlockVertexBuffer(), D3D_OK);
    ASSERT_EQ(mesh->LockIndexBuffer(GFXMAP_READ, &data), D3D_OK);
    EXPECT_EQ(mesh->UnlockIndexBuffer(), D3D_OK);
    indices->Release();
    vertices->Release();
    EXPECT_EQ(mesh->Release(), 0);

    // An empty mesh answers its failure values.
    auto* empty = new CGFXMesh9();
    empty->AddRef();
    EXPECT_EQ(empty->GetVertexBuffer(&vertices), E_FAIL);
    EXPECT_EQ(empty->GetNumFaces(), 0u);
    EXPECT_EQ(empty->Validate(nullptr, true), E_FAIL);
    EXPECT_EQ(empty->GetNativeMesh(), nullptr);
    empty->Release();
}

TEST_F(MeshObjectsTest, AttributeTableIsBoundedByTheCallersCount)
{
    CGFXMesh9* mesh = MakeArmMesh(device_);
    ASSERT_NE(mesh, nullptr);
    DWORD* attributes = nullptr;
    ASSERT_EQ(mesh->LockAttributeBuffer(GFXMAP_WRITE, &attributes), D3D_OK);
    // One attribute id per face. Sorted by id the faces become 0, 1, 1, 2, so the ranges are id 0
    // with one face, id 1 with two faces starting at face 1, and id 2 with one face.
    const DWORD ids[4] = {1, 0, 1, 2};
    std::memcpy(attributes, ids, sizeof ids);
    EXPECT_EQ(mesh->UnlockAttributeBuffer(), D3D_OK);
    // Adjacency holds one entry per face edge: four faces times three edges.
    std::vector<DWORD> adjacency(12);
    ASSERT_EQ(mesh->GenerateAdjacency(0.0f, adjacency.data()), D3D_OK);
    IGFXMeshBuffer* remap = nullptr;
    ASSERT_EQ(mesh->OptimizeInplace(0x2 /* attribute sort */, adjacency.data(), nullptr, nullptr, &remap), D3D_OK);
    ASSERT_NE(remap, nullptr);
    // The remap has one DWORD for each of the arm's six vertices.
    EXPECT_EQ(remap->GetBufferSize(), 6u * sizeof(DWORD));
    remap->Release();

    uint32_t count = 0;
    // With a null table the call just reports how many ranges exist.
    ASSERT_EQ(mesh->GetAttributeTable(nullptr, &count), D3D_OK);
    EXPECT_EQ(count, 3u);
    // A caller's table of one range gets exactly one, with nothing written past it.
    GFXAttributeRange table[5];
    // The fill pattern makes a stray write visible: an untouched attribId reads back as
    // 0xABABABAB.
    std::memset(table, 0xAB, sizeof table);
    count = 1;
    ASSERT_EQ(mesh->GetAttributeTable(table, &count), D3D_OK);
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(table[0].attribId, 0u);
    EXPECT_EQ(table[0].faceCount, 1u);
    EXPECT_EQ(table[1].attribId, 0xABABABABu);
    // The count is the table's capacity going in and the number of ranges written coming out, so
    // it is set anew before each call. Here 5 goes in and 3 comes out.
    count = 5;
    ASSERT_EQ(mesh->GetAttributeTable(table, &count), D3D_OK);
    EXPECT_EQ(count, 3u);
    EXPECT_EQ(table[1].attribId, 1u);
    EXPECT_EQ(table[1].faceStart, 1u);
    EXPECT_EQ(table[1].faceCount, 2u);
    EXPECT_EQ(table[2].attribId, 2u);
    mesh->Release();
}

TEST_F(MeshObjectsTest, ValidationReportsOnlyWhenAsked)
{
    CGFXMesh9* mesh = MakeArmMesh(nullptr);
    ASSERT_NE(mesh, nullptr);
    std::vector<DWORD> adjacency(12);
    ASSERT_EQ(mesh->GenerateAdjacency(0.0f, adjacency.data()), D3D_OK);
    EXPECT_EQ(mesh->Validate(adjacency.data(), true), S_OK);

    void* data = nullptr;
    mesh->LockIndexBuffer(GFXMAP_WRITE, &data);
    // Entry 4 is the second corner of the second face, whose indices are entries 3 to 5. Valid
    // values are 0 to 5, so 40 makes the mesh invalid.
    static_cast<uint16_t*>(data)[4] = 40;   // past the six vertices
    mesh->UnlockIndexBuffer();
    // Capture starts after the successful validation, so the log covers the two failing calls.
    // Both return E_FAIL; the flag decides whether the errors are also written out.
    bxtest::LogCapture log;
    EXPECT_EQ(mesh->Validate(nullptr, false), E_FAIL);
    EXPECT_EQ(log.Read().find("Mesh Validation"), std::string::npos);
    EXPECT_EQ(mesh->Validate(nullptr, true), E_FAIL);
    EXPECT_EQ(bxtest::CountOf(log.Read(), "(CGFXMesh9) Mesh Validation Errors and Warnings:\n"), 1u);
    mesh->Release();

    // Cleaning replaces the held mesh.
    CGFXMesh9* clean = MakeArmMesh(nullptr);
    // GetNativeMesh hands out a reference, released below. Holding it also keeps the old mesh
    // alive across the cleaning, so its address cannot be reused and the pointer comparison stays
    // meaningful.
    ID3DXMesh* before = clean->GetNativeMesh();
    ASSERT_EQ(clean->GenerateAdjacency(0.0f, adjacency.data()), D3D_OK);
    std::vector<DWORD> cleaned(12);
    EXPECT_EQ(clean->Clean(2, adjacency.data(), cleaned.data(), false), S_OK);
    ID3DXMesh* after = clean->GetNativeMesh();
    EXPECT_NE(before, after);
    EXPECT_EQ(clean->GetNumFaces(), 4u);
    after->Release();
    before->Release();
    clean->Release();
}

TEST_F(MeshObjectsTest, IndexedBlendedConversionHandsOutOnlyWhatIsAsked)
{
    CGFXMesh9* mesh = MakeArmMesh(device_);
    CGFXSkinInfo9* skin = MakeArmSkin();
    ASSERT_NE(mesh, nullptr);
    ASSERT_NE(skin, nullptr);
    EXPECT_EQ(skin->GetNumBones(), 2u);
    EXPECT_STREQ(skin->GetBoneName(1), "Fore");
    // A bone index out of range gives an empty string, not null.
    EXPECT_STREQ(skin->GetBoneName(7), "");

    // No out pointers at all: the conversion still runs and succeeds (nothing leaks).
    DWORD influences = 0, combinations = 0;
    EXPECT_EQ(skin->ConvertToIndexedBlendedMesh(mesh, 4, nullptr, nullptr, nullptr, nullptr, &influences,
                                                &combinations, nullptr, nullptr),
              D3D_OK);
    EXPECT_EQ(influences, 2u);
    // The limit of four palette entries has room for both bones, so a single combination covers
    // all four faces.
    EXPECT_EQ(combinations, 1u);

    IGFXMesh* blended = nullptr;
    IGFXMeshBuffer* table = nullptr;
    IGFXMeshBuffer* remap = nullptr;
    ASSERT_EQ(skin->ConvertToIndexedBlendedMesh(mesh, 4, nullptr, nullptr, nullptr, &remap, &influences,
                                                &combinations, &table, &blended),
              D3D_OK);
    ASSERT_NE(blended, nullptr);
    // Each object handed out carries one reference for the caller; the loop after the skinning
    // check releases them.
    EXPECT_EQ(blended->GetRefCount(), 1);
    EXPECT_EQ(table->GetRefCount(), 1);
    const auto* combination = static_cast<const D3DXBONECOMBINATION*>(table->GetBufferPointer());
    EXPECT_EQ(combination[0].FaceCount, 4u);
    EXPECT_EQ(combination[0].BoneId[1], 1u);
    GFXInputElement* elements = nullptr;
    ASSERT_EQ(blended->GetDeclaration(&elements), 4);
    std::unique_ptr<GFXInputElement[]> owned(elements);
    EXPECT_EQ(elements[2].usage, GFXDU_BLENDINDICES);
    EXPECT_EQ(elements[2].format, GFXEF_UBYTE4);

    // Skinned as a palette shader would, the blended vertices give the hand-worked bent arm.
    D3DXMATRIX bones[2], rotation, translation;
    D3DXMatrixIdentity(&bones[0]);
    D3DXMatrixRotationZ(&rotation, D3DX_PI / 2);
    D3DXMatrixTranslation(&translation, 1.0f, 0.0f, 0.0f);
    // Vectors are rows, so the leftmost matrix applies first: into the bone's own space, a quarter
    // turn about z, then a move to the elbow. A point at (1, 0, 0) in bone space turns to (0, 1,
    // 0) and ends at (1, 1, 0). Bone 0 stays the identity.
    bones[1] = *skin->GetBoneOffsetMatrix(1) * rotation * translation;
    // The conversion may reorder vertices. The remap gives the source vertex of each new one, and
    // the expected positions are indexed by source vertex.
    const auto* fromOld = static_cast<const DWORD*>(remap->GetBufferPointer());
    BYTE* vertices = nullptr;
    ASSERT_EQ(blended->LockVertexBuffer(GFXMAP_READ, reinterpret_cast<void**>(&vertices)), D3D_OK);
    const uint32_t stride = blended->GetNumBytesPerVertex();
    for (uint32_t v = 0; v < blended->GetNumVertices(); ++v) {
        const BYTE* vertex = vertices + v * stride;
        D3DXVECTOR3 p, a, b;
        float w0;
        std::memcpy(&p, vertex, 12);
        // The layout read here is the position in bytes 0 to 11, one float weight at byte 12 and
        // the bone indices from byte 16.
        std::memcpy(&w0, vertex + 12, 4);
        // The vertex stores a palette slot, not a bone number, so the lookup goes from slot
        // through the combination's BoneId to the matrix.
        D3DXVec3TransformCoord(&a, &p, &bones[combination[0].BoneId[vertex[16]]]);
        D3DXVec3TransformCoord(&b, &p, &bones[combination[0].BoneId[vertex[17]]]);
        // Just one weight is stored for two bones; the second is the remainder. A stored 0.25
        // mixes a quarter of the first bone's result with three quarters of the second's.
        bxtest::ExpectNearVector(a * w0 + b * (1.0f - w0), bxtest::kBentArm[fromOld[v]], "blended", v);
    }
    blended->UnlockVertexBuffer();
    for (ICoreUnknown* o : std::initializer_list<ICoreUnknown*>{blended, table, remap}) o->Release();

    // The non-indexed conversion, and a mesh object without a native mesh.
    IGFXMesh* plain = nullptr;
    DWORD faceInfluences = 0;
    ASSERT_EQ(skin->ConvertToBlendedMesh(mesh, nullptr, nullptr, nullptr, nullptr, &faceInfluences, &combinations,
                                         nullptr, &plain),
              D3D_OK);
    EXPECT_EQ(faceInfluences, 2u);
    EXPECT_EQ(plain->GetNumFaces(), 4u);
    plain->Release();
    // A wrapper without a native mesh must make the conversion fail with one logged message.
    auto* hollow = new CGFXMesh9();
    hollow->AddRef();
    bxtest::LogCapture log;
    EXPECT_EQ(skin->ConvertToBlendedMesh(hollow, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &plain),
              E_FAIL);
    EXPECT_EQ(bxtest::CountOf(log.Read(), "Unable to query main mesh interface for blended mesh conversion."), 1u);
    hollow->Release();
    skin->Release();
    mesh->Release();
}

TEST_F(MeshObjectsTest, SkinInformationOperations)
{
    CGFXMesh9* mesh = MakeArmMesh(device_);
    CGFXSkinInfo9* skin = MakeArmSkin();
    IGFXBuffer* indices = nullptr;
    IGFXBuffer* vertices = nullptr;
    ASSERT_EQ(mesh->GetIndexBuffer(&indices), D3D_OK);
    ASSERT_EQ(mesh->GetVertexBuffer(&vertices), D3D_OK);
    DWORD most = 0;
    ASSERT_EQ(skin->GetMaxFaceInfluences(indices, 4, &most), D3D_OK);
    EXPECT_EQ(most, 2u);
    // Vertex and index buffers share one interface, so passing the wrong kind compiles and has to
    // be refused at run time, as null is.
    EXPECT_EQ(skin->GetMaxFaceInfluences(vertices, 4, &most), E_FAIL);
    EXPECT_EQ(skin->GetMaxFaceInfluences(nullptr, 4, &most), E_FAIL);

    IGFXSkinInfo* clone = nullptr;
    ASSERT_EQ(skin->Clone(&clone), D3D_OK);
    EXPECT_NE(clone, static_cast<IGFXSkinInfo*>(skin));
    EXPECT_STREQ(clone->GetBoneName(0), "Upper");
    EXPECT_EQ(clone->GetNumBoneInfluences(1), 4u);

    // Declarations through engine elements both ways.
    const GFXInputElement elements[] = {{GFXDU_POSITION, 0, GFXEF_FLOAT3, 0, 0, 0, 0, 0}, GFX_INPUT_ELEMENT_END};
    // With a count of -1 the list is bounded by its end marker: the one element before it is
    // taken, and reading back returns 1. A count of 0 is refused.
    ASSERT_EQ(clone->SetDeclaration(elements, -1), D3D_OK);
    GFXInputElement* back = nullptr;
    ASSERT_EQ(clone->GetDeclaration(&back), 1);
    delete[] back;
    EXPECT_EQ(clone->SetDeclaration(elements, 0), E_FAIL);
    clone->Release();

    // Without native skin information the getters answer neutral values, so callers get an empty
    // name, a null matrix or a zero influence, while Clone reports failure.
    auto* empty = new CGFXSkinInfo9();
    empty->AddRef();
    EXPECT_STREQ(empty->GetBoneName(0), "");
    EXPECT_EQ(empty->GetBoneOffsetMatrix(0), nullptr);
    EXPECT_EQ(empty->GetMinBoneInfluence(), 0.0f);
    EXPECT_EQ(empty->Clone(&clone), E_FAIL);
    empty->Release();
    for (ICoreUnknown* o : std::initializer_list<ICoreUnknown*>{indices, vertices, static_cast<IGFXSkinInfo*>(skin), static_cast<IGFXMesh*>(mesh)}) o->Release();
}

} // namespace
