// Skin information of the engine (bones with names, offset matrices and vertex influences; the
// conversions of a mesh for skinning on the device), and its Direct3D 9 access view.
#pragma once

#include <cstdint>

#include "engine/render/GFXTypes.h"
#include "engine/render/ICoreUnknown.h"
#include "platform/d3d9/D3DXSkin.h"

class IGFXBuffer;
class IGFXMesh;
class IGFXMeshBuffer;

// {CB17834A-9940-42F0-B22B-6BAFF34E57E5}
inline constexpr GUID IID_IGFXSkinInfo9 = {0xcb17834a, 0x9940, 0x42f0, {0xb2, 0x2b, 0x6b, 0xaf, 0xf3, 0x4e, 0x57, 0xe5}};

class IGFXSkinInfo : public ICoreUnknown {
public:
    ~IGFXSkinInfo() override = default;
    virtual HRESULT Clone(IGFXSkinInfo** out) = 0;
    // Out pointers that are null are not handed out (what they would receive is released).
    virtual HRESULT ConvertToBlendedMesh(IGFXMesh* mesh, const DWORD* adjacencyIn, DWORD* adjacencyOut,
                                         DWORD* faceRemap, IGFXMeshBuffer** vertexRemap, DWORD* maxFaceInfluences,
                                         DWORD* boneCombinationCount, IGFXMeshBuffer** boneCombinations,
                                         IGFXMesh** out) = 0;
    virtual HRESULT ConvertToIndexedBlendedMesh(IGFXMesh* mesh, uint32_t paletteSize, const DWORD* adjacencyIn,
                                                DWORD* adjacencyOut, DWORD* faceRemap, IGFXMeshBuffer** vertexRemap,
                                                DWORD* maxVertexInfluences, DWORD* boneCombinationCount,
                                                IGFXMeshBuffer** boneCombinations, IGFXMesh** out) = 0;
    virtual HRESULT SetDeclaration(const GFXInputElement* elements, int32_t count) = 0;
    virtual int32_t GetDeclaration(GFXInputElement** elements) = 0;   // as IGFXMesh::GetDeclaration
    virtual HRESULT SetBoneInfluence(uint32_t bone, uint32_t count, const DWORD* vertices, const float* weights) = 0;
    virtual HRESULT GetBoneInfluence(uint32_t bone, DWORD* vertices, float* weights) = 0;
    virtual HRESULT SetBoneVertexInfluence(uint32_t bone, uint32_t influence, float weight) = 0;
    virtual HRESULT GetBoneVertexInfluence(uint32_t bone, uint32_t influence, float* weight, DWORD* vertex) = 0;
    virtual HRESULT SetBoneOffsetMatrix(uint32_t bone, const D3DXMATRIX* matrix) = 0;
    virtual D3DXMATRIX* GetBoneOffsetMatrix(uint32_t bone) = 0;
    virtual HRESULT SetBoneName(uint32_t bone, const char* name) = 0;
    virtual const char* GetBoneName(uint32_t bone) = 0;   // never null
    virtual HRESULT SetMinBoneInfluence(float weight) = 0;
    virtual float GetMinBoneInfluence() = 0;
    virtual uint32_t GetNumBoneInfluences(uint32_t bone) = 0;
    virtual uint32_t GetNumBones() = 0;
    // indexBuffer: an engine index buffer (E_FAIL for anything else).
    virtual HRESULT GetMaxFaceInfluences(IGFXBuffer* indexBuffer, uint32_t faceCount, DWORD* out) = 0;
    virtual HRESULT GetMaxVertexInfluences(DWORD* out) = 0;
    virtual HRESULT Remap(uint32_t count, DWORD* vertexRemap) = 0;
    virtual HRESULT UpdateSkinnedMesh(const D3DXMATRIX* boneTransforms, const D3DXMATRIX* inverseTransposed,
                                      const void* source, void* destination) = 0;
};

class IGFXSkinInfo9 : public ICoreUnknown {
public:
    virtual ID3DXSkinInfo* GetNativeSkinInfo() = 0;   // one reference
};
