// The two-bone arm of the platform layer's skinning tests, built through the engine's mesh and
// skin objects: an arm along x from 0 to 2, 0.2 thick, vertex pairs at x = 0, 1, 2 (normals +y);
// the shoulder follows bone "Upper", the tip bone "Fore", the elbow both equally.
#pragma once

#include <gtest/gtest.h>

#include <cstring>

#include "engine/render/CGFXMesh9.h"
#include "engine/render/CGFXSkinInfo9.h"
#include "platform/d3d9/D3DX9.h"

namespace bxtest {

struct ArmVertex {
    D3DXVECTOR3 p, n;
};

inline const D3DVERTEXELEMENT9 kArmDeclaration[] = {
    {0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
    {0, 12, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_NORMAL, 0},
    D3DDECL_END(),
};

// Worked by hand with the elbow bent 90 degrees about z: the forearm maps (x, y) to
// (1 - y, x - 1); the elbow takes the average.
inline const D3DXVECTOR3 kBentArm[6] = {{0, 0, 0}, {0, 0.2f, 0}, {1, 0, 0}, {0.9f, 0.1f, 0}, {1, 1, 0}, {0.8f, 1, 0}};

// A new mesh object (one reference) holding the arm's six vertices and four faces.
inline CGFXMesh9* MakeArmMesh(IDirect3DDevice9* device)
{
    ID3DXMesh* mesh = nullptr;
    EXPECT_EQ(D3DXCreateMesh(4, 6, D3DXMESH_MANAGED, kArmDeclaration, device, &mesh), D3D_OK);
    if (!mesh) return nullptr;
    void* data = nullptr;
    mesh->LockVertexBuffer(0, &data);
    auto* v = static_cast<ArmVertex*>(data);
    int i = 0;
    for (float x : {0.0f, 1.0f, 2.0f})
        for (float y : {0.0f, 0.2f}) v[i++] = {{x, y, 0.0f}, {0.0f, 1.0f, 0.0f}};
    mesh->UnlockVertexBuffer();
    mesh->LockIndexBuffer(0, &data);
    const uint16_t indices[12] = {0, 1, 2, 2, 1, 3, 2, 3, 4, 4, 3, 5};
    std::memcpy(data, indices, sizeof indices);
    mesh->UnlockIndexBuffer();
    auto* object = new CGFXMesh9();
    object->SetNativeMesh(mesh);
    object->AddRef();
    return object;
}

// A new skin object (one reference): bone 0 "Upper" at the shoulder, bone 1 "Fore" whose
// offset moves the elbow to the origin.
inline CGFXSkinInfo9* MakeArmSkin()
{
    ID3DXSkinInfo* skin = nullptr;
    EXPECT_EQ(D3DXCreateSkinInfo(6, kArmDeclaration, 2, &skin), D3D_OK);
    if (!skin) return nullptr;
    const DWORD upper[] = {0, 1, 2, 3};
    const FLOAT upperW[] = {1.0f, 1.0f, 0.5f, 0.5f};
    const DWORD fore[] = {2, 3, 4, 5};
    const FLOAT foreW[] = {0.5f, 0.5f, 1.0f, 1.0f};
    skin->SetBoneInfluence(0, 4, upper, upperW);
    skin->SetBoneInfluence(1, 4, fore, foreW);
    skin->SetBoneName(0, "Upper");
    skin->SetBoneName(1, "Fore");
    D3DXMATRIX offset;
    D3DXMatrixTranslation(&offset, -1.0f, 0.0f, 0.0f);
    skin->SetBoneOffsetMatrix(1, &offset);
    auto* object = new CGFXSkinInfo9();
    object->SetNativeSkinInfo(skin);
    object->AddRef();
    return object;
}

inline void ExpectNearVector(const D3DXVECTOR3& a, const D3DXVECTOR3& b, const char* what, size_t i)
{
    EXPECT_NEAR(a.x, b.x, 1e-5f) << what << " " << i;
    EXPECT_NEAR(a.y, b.y, 1e-5f) << what << " " << i;
    EXPECT_NEAR(a.z, b.z, 1e-5f) << what << " " << i;
}

} // namespace bxtest
