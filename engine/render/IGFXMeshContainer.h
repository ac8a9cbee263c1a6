// A mesh container of a model's frame tree (a mesh, its materials and, for a skinned mesh, the
// skin information, bone offsets, the mesh converted for skinning and the bones' matrices), and
// its Direct3D 9 access view (the embedded native mesh-container record).
#pragma once

#include <cstdint>
#include <vector>

#include "engine/render/GFXTypes.h"
#include "engine/render/ICoreUnknown.h"
#include "engine/scene/CXFileMaterial.h"
#include "platform/d3d9/D3DXFrame.h"

class IGFXMesh;
class IGFXMeshBuffer;
class IGFXSkinInfo;
class IGFXTransformFrame;

// {FA1AECDF-FCF4-4249-8A2D-6CDFE85EA82A}
inline constexpr GUID IID_IGFXMeshContainer9 = {0xfa1aecdf, 0xfcf4, 0x4249, {0x8a, 0x2d, 0x6c, 0xdf, 0xe8, 0x5e, 0xa8, 0x2a}};

using CXFileMaterialList = std::vector<CXFileMaterial>;

// Indices are checked against the array they read: a bad index answers nothing or a failure.
class IGFXMeshContainer : public ICoreUnknown {
public:
    ~IGFXMeshContainer() override = default;
    // The three per-material object arrays (1: "_N" textures, 2: "_S" textures, 3: the model
    // code's own); E_FAIL without the array, E_INVALIDARG for a bad index or no object.
    virtual HRESULT SetChannelObject3(uint32_t index, ICoreUnknown* object) = 0;
    virtual HRESULT SetChannelObject1(uint32_t index, ICoreUnknown* object) = 0;
    virtual HRESULT SetChannelObject2(uint32_t index, ICoreUnknown* object) = 0;
    virtual ICoreUnknown* GetChannelObject3(uint32_t index, bool addRef) = 0;
    virtual ICoreUnknown* GetChannelObject1(uint32_t index, bool addRef) = 0;
    virtual ICoreUnknown* GetChannelObject2(uint32_t index, bool addRef) = 0;
    // Points each bone at the combined transform of the frame of its name under root.
    virtual HRESULT LinkBones(IGFXTransformFrame* root) = 0;
    virtual void SetName(const char* name) = 0;   // copied
    virtual const char* GetName() = 0;
    virtual void SetMesh(IGFXMesh* mesh) = 0;
    virtual IGFXMesh* GetMesh() = 0;              // one reference
    virtual HRESULT SetMaterials(const CXFileMaterialList* materials) = 0;
    virtual void GetMaterials(const CXFileMaterialList** out) = 0;
    virtual const char* GetMaterialName(uint32_t index) = 0;
    // Copies three entries per face of the mesh set before (nothing without a mesh).
    virtual void SetAdjacency(const DWORD* adjacency) = 0;
    virtual DWORD* GetAdjacency() = 0;
    virtual void SetSkinInfo(IGFXSkinInfo* skin) = 0;
    virtual IGFXSkinInfo* GetSkinInfo() = 0;      // one reference
    virtual void SetNextMeshContainer(IGFXMeshContainer* next) = 0;
    virtual IGFXMeshContainer* GetNextMeshContainer() = 0;   // one reference
    virtual IGFXMeshContainer* Clone() = 0;                  // one reference
    virtual void SetSkinnedMesh(IGFXMesh* mesh) = 0;
    virtual IGFXMesh* GetSkinnedMesh() = 0;                  // one reference
    virtual GFXAttributeRange* GetAttributeRange(uint32_t index) = 0;
    virtual void GetBoneOffset(D3DXMATRIX* out, uint32_t bone) = 0;   // identity without offsets
    virtual D3DXMATRIX* GetBoneMatrixPointer(uint32_t bone) = 0;
    virtual int32_t SetNumBoneOffsets(uint32_t count) = 0;   // 1, or 0 when it cannot be allocated
    virtual void RefreshAttributeTable() = 0;
    virtual bool HasAttributeTable() = 0;
    virtual bool HasChannelObjects() = 0;
    virtual uint32_t GetMaxVertexInfluences() = 0;
    virtual void SetMaxVertexInfluences(uint32_t value) = 0;
    virtual uint32_t GetRangeCount() = 0;
    virtual void SetRangeCount(uint32_t value) = 0;
    virtual uint32_t GetPaletteSize() = 0;
    virtual IGFXMeshBuffer* GetBoneCombinationBuffer() = 0;   // no reference added
    virtual void SetBoneCombinationBuffer(IGFXMeshBuffer* buffer) = 0;   // takes over the caller's reference
    virtual void SetPaletteSize(uint32_t value) = 0;
    virtual void AllocateChannelObjects3(uint32_t length) = 0;
    virtual void AllocateChannelObjects2(uint32_t length) = 0;
    virtual void AllocateChannelObjects1(uint32_t length) = 0;
    virtual void SetBoneOffset(uint32_t bone, const D3DXMATRIX* matrix) = 0;
};

class IGFXMeshContainer9 : public ICoreUnknown {
public:
    virtual D3DXMESHCONTAINER* GetNativeMeshContainer() = 0;   // the embedded record
};
