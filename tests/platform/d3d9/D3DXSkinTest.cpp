// D3DX skin information: a two-bone arm bent 90 degrees, skinned on the CPU and through the
// indexed blended mesh; bone combinations under a small palette; creation checks.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/d3d9/D3DXSkin.h"

namespace {

const D3DVERTEXELEMENT9 kPosNormal[] = {
    {0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
    {0, 12, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_NORMAL, 0},
    D3DDECL_END(),
};

struct PosNormal {
    D3DXVECTOR3 p, n;
};

// An arm along x from 0 to 2, 0.2 thick: vertex pairs at x = 0, 1, 2, normals +y.
// The shoulder (x = 0) follows bone 0, the tip (x = 2) bone 1, the elbow (x = 1) both equally.
struct Arm {
    std::vector<PosNormal> vertices;
    std::vector<DWORD> indices;
    ID3DXSkinInfo* skin = nullptr;
    D3DXMATRIX bones[2];   // offset x combined, the elbow bent 90 degrees about z

    Arm()
    {
        for (float x : {0.0f, 1.0f, 2.0f})
            for (float y : {0.0f, 0.2f}) vertices.push_back({{x, y, 0.0f}, {0.0f, 1.0f, 0.0f}});
        indices = {0, 1, 2, 2, 1, 3, 2, 3, 4, 4, 3, 5};
        EXPECT_EQ(D3DXCreateSkinInfo(6, kPosNormal, 2, &skin), D3D_OK);
        const DWORD upper[] = {0, 1, 2, 3};
        const FLOAT upperW[] = {1.0f, 1.0f, 0.5f, 0.5f};
        const DWORD fore[] = {2, 3, 4, 5};
        const FLOAT foreW[] = {0.5f, 0.5f, 1.0f, 1.0f};
        skin->SetBoneInfluence(0, 4, upper, upperW);
        skin->SetBoneInfluence(1, 4, fore, foreW);
        skin->SetBoneName(0, "Upper");
        skin->SetBoneName(1, "Fore");
        D3DXMATRIX offset, rotation, translation;
        D3DXMatrixTranslation(&offset, -1.0f, 0.0f, 0.0f);   // into the elbow's space
        skin->SetBoneOffsetMatrix(1, &offset);
        D3DXMatrixRotationZ(&rotation, D3DX_PI / 2);
        D3DXMatrixTranslation(&translation, 1.0f, 0.0f, 0.0f);
        D3DXMatrixIdentity(&bones[0]);
        bones[1] = *skin->GetBoneOffsetMatrix(1) * rotation * translation;
    }
    ~Arm()
    {
        if (skin) skin->Release();
    }
};

// Worked by hand: the forearm maps (x, y) to (1 - y, x - 1); the elbow takes the average.
const D3DXVECTOR3 kBent[6] = {{0, 0, 0}, {0, 0.2f, 0}, {1, 0, 0}, {0.9f, 0.1f, 0}, {1, 1, 0}, {0.8f, 1, 0}};

void ExpectNear(const D3DXVECTOR3& a, const D3DXVECTOR3& b, const char* what, size_t i)
{
    EXPECT_NEAR(a.x, b.x, 1e-5f) << what << " " << i;
    EXPECT_NEAR(a.y, b.y, 1e-5f) << what << " " << i;
    EXPECT_NEAR(a.z, b.z, 1e-5f) << what << " " << i;
}

TEST(D3DXSkinTest, BentArmOnTheCpu)
{
    Arm arm;
    EXPECT_STREQ(arm.skin->GetBoneName(1), "Fore");
    DWORD most = 0;
    arm.skin->GetMaxVertexInfluences(&most);
    EXPECT_EQ(most, 2u);
    std::vector<PosNormal> out(6);
    ASSERT_EQ(arm.skin->UpdateSkinnedMesh(arm.bones, nullptr, arm.vertices.data(), out.data()), D3D_OK);
    for (size_t i = 0; i < 6; ++i) ExpectNear(out[i].p, kBent[i], "position", i);
    // Normals turn with their bone: +y becomes -x on the forearm; the elbow mixes both.
    ExpectNear(out[4].n, {-1, 0, 0}, "normal", 4);
    ExpectNear(out[2].n, {-0.5f, 0.5f, 0}, "normal", 2);
    ExpectNear(out[0].n, {0, 1, 0}, "normal", 0);
}

TEST(D3DXSkinTest, BentArmThroughTheIndexedBlendedMesh)
{
    Arm arm;
    ID3DXMesh* mesh = nullptr;
    ASSERT_EQ(D3DXCreateMesh(4, 6, D3DXMESH_MANAGED, kPosNormal, nullptr, &mesh), D3D_OK);
    void* data = nullptr;
    mesh->LockVertexBuffer(0, &data);
    std::memcpy(data, arm.vertices.data(), 6 * sizeof(PosNormal));
    mesh->UnlockVertexBuffer();
    mesh->LockIndexBuffer(0, &data);
    for (size_t i = 0; i < 12; ++i) static_cast<uint16_t*>(data)[i] = static_cast<uint16_t>(arm.indices[i]);
    mesh->UnlockIndexBuffer();

    ID3DXMesh* blended = nullptr;
    ID3DXBuffer* combos = nullptr;
    ID3DXBuffer* remap = nullptr;
    DWORD influences = 0, comboCount = 0;
    ASSERT_EQ(arm.skin->ConvertToIndexedBlendedMesh(mesh, D3DXMESH_MANAGED, 4, nullptr, nullptr, nullptr, &remap,
                                                    &influences, &comboCount, &combos, &blended),
              D3D_OK);
    EXPECT_EQ(influences, 2u);
    ASSERT_EQ(comboCount, 1u);
    const auto* table = static_cast<const D3DXBONECOMBINATION*>(combos->GetBufferPointer());
    EXPECT_EQ(table[0].FaceCount, 4u);
    EXPECT_EQ(table[0].BoneId[0], 0u);
    EXPECT_EQ(table[0].BoneId[1], 1u);
    EXPECT_EQ(table[0].BoneId[2], UNUSED32);
    EXPECT_EQ(table[0].BoneId[3], UNUSED32);

    // Layout: position, one weight (the second is implied), UBYTE4 indices, normal.
    D3DVERTEXELEMENT9 decl[MAX_FVF_DECL_SIZE];
    blended->GetDeclaration(decl);
    ASSERT_EQ(D3DXGetDeclLength(decl), 4u);
    EXPECT_EQ(decl[1].Usage, D3DDECLUSAGE_BLENDWEIGHT);
    EXPECT_EQ(decl[1].Type, D3DDECLTYPE_FLOAT1);
    EXPECT_EQ(decl[2].Usage, D3DDECLUSAGE_BLENDINDICES);
    EXPECT_EQ(decl[2].Type, D3DDECLTYPE_UBYTE4);
    EXPECT_EQ(decl[3].Usage, D3DDECLUSAGE_NORMAL);
    ASSERT_EQ(blended->GetNumBytesPerVertex(), 32u);

    // Skin every vertex as a palette shader would, and compare with the hand-worked arm.
    const DWORD* fromOld = static_cast<const DWORD*>(remap->GetBufferPointer());
    BYTE* vertices = nullptr;
    blended->LockVertexBuffer(D3DLOCK_READONLY, reinterpret_cast<void**>(&vertices));
    for (DWORD v = 0; v < blended->GetNumVertices(); ++v) {
        const BYTE* vertex = vertices + v * 32;
        D3DXVECTOR3 p;
        float w0;
        std::memcpy(&p, vertex, 12);
        std::memcpy(&w0, vertex + 12, 4);
        const BYTE* palette = vertex + 16;
        D3DXVECTOR3 a, b;
        D3DXVec3TransformCoord(&a, &p, &arm.bones[table[0].BoneId[palette[0]]]);
        D3DXVec3TransformCoord(&b, &p, &arm.bones[table[0].BoneId[palette[1]]]);
        ExpectNear(a * w0 + b * (1.0f - w0), kBent[fromOld[v]], "blended", v);
    }
    blended->UnlockVertexBuffer();
    DWORD ranges = 0;
    blended->GetAttributeTable(nullptr, &ranges);
    EXPECT_EQ(ranges, 1u);
    remap->Release();
    combos->Release();
    blended->Release();
    mesh->Release();
}

TEST(D3DXSkinTest, SmallPaletteSplitsIntoBoneCombinations)
{
    // A chain of three bones along a strip of three quads: each quad needs two bones, so a
    // palette of two takes a combination per joint.
    const int quads = 3;
    std::vector<PosNormal> vertices;
    for (int x = 0; x <= quads; ++x)
        for (float y : {0.0f, 1.0f}) vertices.push_back({{static_cast<float>(x), y, 0}, {0, 0, -1}});
    ID3DXMesh* mesh = nullptr;
    ASSERT_EQ(D3DXCreateMesh(quads * 2, static_cast<DWORD>(vertices.size()), 0, kPosNormal, nullptr, &mesh), D3D_OK);
    void* data = nullptr;
    mesh->LockVertexBuffer(0, &data);
    std::memcpy(data, vertices.data(), vertices.size() * sizeof(PosNormal));
    mesh->UnlockVertexBuffer();
    mesh->LockIndexBuffer(0, &data);
    for (int q = 0; q < quads; ++q) {
        const uint16_t b = static_cast<uint16_t>(q * 2);
        const uint16_t quad[6] = {b, static_cast<uint16_t>(b + 1), static_cast<uint16_t>(b + 2),
                                  static_cast<uint16_t>(b + 2), static_cast<uint16_t>(b + 1), static_cast<uint16_t>(b + 3)};
        std::memcpy(static_cast<uint16_t*>(data) + q * 6, quad, sizeof quad);
    }
    mesh->UnlockIndexBuffer();
    ID3DXSkinInfo* skin = nullptr;
    ASSERT_EQ(D3DXCreateSkinInfo(8, kPosNormal, 3, &skin), D3D_OK);
    // Column x follows bone min(x, 2).
    for (DWORD bone = 0; bone < 3; ++bone) {
        std::vector<DWORD> v;
        for (DWORD x = 0; x <= quads; ++x)
            if (std::min<DWORD>(x, 2) == bone) v.insert(v.end(), {x * 2, x * 2 + 1});
        const std::vector<FLOAT> w(v.size(), 1.0f);
        skin->SetBoneInfluence(bone, static_cast<DWORD>(v.size()), v.data(), w.data());
    }
    DWORD widest = 0;
    // (GetMaxFaceInfluences needs a device index buffer; the conversion reports the same.)
    ID3DXMesh* blended = nullptr;
    ID3DXBuffer* combos = nullptr;
    ID3DXBuffer* remap = nullptr;
    DWORD comboCount = 0;
    std::vector<DWORD> faceRemap(6);
    ASSERT_EQ(skin->ConvertToIndexedBlendedMesh(mesh, 0, 2, nullptr, nullptr, faceRemap.data(), &remap, &widest,
                                                &comboCount, &combos, &blended),
              D3D_OK);
    ASSERT_EQ(comboCount, 2u);
    const auto* table = static_cast<const D3DXBONECOMBINATION*>(combos->GetBufferPointer());
    EXPECT_EQ(table[0].BoneId[0], 0u);
    EXPECT_EQ(table[0].BoneId[1], 1u);
    EXPECT_EQ(table[1].BoneId[0], 1u);
    EXPECT_EQ(table[1].BoneId[1], 2u);
    EXPECT_EQ(table[0].FaceStart, 0u);
    EXPECT_EQ(table[0].FaceCount, 2u);
    EXPECT_EQ(table[1].FaceStart, 2u);
    EXPECT_EQ(table[1].FaceCount, 4u);
    // The column at x = 1 is drawn by both combinations, so its two vertices exist twice.
    EXPECT_EQ(blended->GetNumVertices(), 10u);
    EXPECT_EQ(table[0].VertexStart, 0u);
    EXPECT_EQ(table[0].VertexCount, 4u);
    EXPECT_EQ(table[1].VertexStart, 4u);
    EXPECT_EQ(table[1].VertexCount, 6u);
    EXPECT_EQ(faceRemap, (std::vector<DWORD>{0, 1, 2, 3, 4, 5}));
    // Subset i of the new mesh is combination i.
    DWORD* attributes = nullptr;
    blended->LockAttributeBuffer(D3DLOCK_READONLY, &attributes);
    EXPECT_EQ(attributes[1], 0u);
    EXPECT_EQ(attributes[2], 1u);
    blended->UnlockAttributeBuffer();
    blended->Release();
    combos->Release();
    remap->Release();

    // Every output is optional.
    EXPECT_EQ(skin->ConvertToIndexedBlendedMesh(mesh, 0, 2, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                                nullptr, nullptr),
              D3D_OK);

    // A palette of one cannot hold any face.
    EXPECT_EQ(skin->ConvertToIndexedBlendedMesh(mesh, 0, 1, nullptr, nullptr, nullptr, nullptr, nullptr, &comboCount,
                                                &combos, &blended),
              D3DERR_INVALIDCALL);
    EXPECT_EQ(blended, nullptr);

    // Non-indexed blending: two matrices per combination, one weight stored.
    ASSERT_EQ(skin->ConvertToBlendedMesh(mesh, 0, nullptr, nullptr, nullptr, nullptr, &widest, &comboCount, &combos,
                                         &blended),
              D3D_OK);
    EXPECT_EQ(widest, 2u);
    EXPECT_EQ(comboCount, 2u);
    EXPECT_EQ(blended->GetNumBytesPerVertex(), 28u);
    blended->Release();
    combos->Release();
    skin->Release();
    mesh->Release();
}

TEST(D3DXSkinTest, RemapMovesInfluencesWithTheirVertices)
{
    Arm arm;
    // New vertex 0 is old 4, new 1 is old 2, new 2 is old 4 again.
    DWORD remap[3] = {4, 2, 4};
    ASSERT_EQ(arm.skin->Remap(3, remap), D3D_OK);
    ASSERT_EQ(arm.skin->GetNumBoneInfluences(1), 3u);
    DWORD vertices[3];
    FLOAT weights[3];
    arm.skin->GetBoneInfluence(1, vertices, weights);
    EXPECT_EQ(vertices[0], 1u);
    EXPECT_FLOAT_EQ(weights[0], 0.5f);
    EXPECT_EQ(vertices[1], 0u);
    EXPECT_EQ(vertices[2], 2u);
    DWORD bad[1] = {6};
    EXPECT_EQ(arm.skin->Remap(1, bad), D3DERR_INVALIDCALL);
}

TEST(D3DXSkinTest, CreationAndInfluencesCheckTheirInput)
{
    ID3DXSkinInfo* skin = nullptr;
    EXPECT_EQ(D3DXCreateSkinInfo(10, kPosNormal, 70000, &skin), D3DERR_INVALIDCALL);
    EXPECT_EQ(D3DXCreateSkinInfo(0x7fffffff, kPosNormal, 2, &skin), D3DERR_INVALIDCALL);
    EXPECT_EQ(D3DXCreateSkinInfo(10, nullptr, 2, &skin), D3DERR_INVALIDCALL);
    EXPECT_EQ(skin, nullptr);
    ASSERT_EQ(D3DXCreateSkinInfoFVF(10, D3DFVF_XYZ | D3DFVF_NORMAL, 2, &skin), D3D_OK);
    const DWORD outside[] = {10};
    const FLOAT w[] = {1.0f};
    EXPECT_EQ(skin->SetBoneInfluence(0, 1, outside, w), D3DERR_INVALIDCALL);
    EXPECT_EQ(skin->SetBoneInfluence(2, 1, outside, w), D3DERR_INVALIDCALL);
    EXPECT_EQ(skin->SetBoneName(5, "x"), D3DERR_INVALIDCALL);
    EXPECT_EQ(skin->GetBoneName(0), nullptr);
    EXPECT_EQ(skin->GetBoneOffsetMatrix(2), nullptr);
    EXPECT_EQ(skin->GetFVF(), static_cast<DWORD>(D3DFVF_XYZ | D3DFVF_NORMAL));
    ID3DXSkinInfo* copy = nullptr;
    ASSERT_EQ(skin->Clone(&copy), D3D_OK);
    EXPECT_EQ(copy->GetNumBones(), 2u);
    copy->Release();
    skin->Release();
}

} // namespace
