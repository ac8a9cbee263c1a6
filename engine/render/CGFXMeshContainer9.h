// A mesh container of a model's frame tree, with its embedded native record.
#pragma once

#include <string>
#include <vector>

#include "engine/render/CGFXObject9.h"
#include "engine/render/IGFXMeshContainer.h"

// Declares the container's state and answers the simple getters inline. Two ownership styles sit
// side by side: the getters for meshes, skin and next container return a reference to release,
// while name, materials, adjacency, bone combination buffer, attribute range and native record are
// borrowed and can go stale when the container changes or is destroyed. The embedded
// D3DXMESHCONTAINER gives native code a view of the name, adjacency and next container kept beside
// it.
class CGFXMeshContainer9 : public CGFXObject9<IGFXMeshContainer, IGFXMeshContainer9, IID_IGFXMeshContainer9> {
public:
    CGFXMeshContainer9() = default;
    ~CGFXMeshContainer9() override;

    // The public channel numbers 1 to 3 map to indexes 0 to 2 of m_channels, so 3 goes to index 2.
    HRESULT SetChannelObject3(uint32_t index, ICoreUnknown* object) override { return SetChannel(m_channels[2], index, object); }
    HRESULT SetChannelObject1(uint32_t index, ICoreUnknown* object) override { return SetChannel(m_channels[0], index, object); }
    HRESULT SetChannelObject2(uint32_t index, ICoreUnknown* object) override { return SetChannel(m_channels[1], index, object); }
    // With addRef false the caller gets a borrowed pointer; an index out of range or an empty slot
    // gives null.
    ICoreUnknown* GetChannelObject3(uint32_t index, bool addRef) override { return GetChannel(m_channels[2], index, addRef); }
    ICoreUnknown* GetChannelObject1(uint32_t index, bool addRef) override { return GetChannel(m_channels[0], index, addRef); }
    ICoreUnknown* GetChannelObject2(uint32_t index, bool addRef) override { return GetChannel(m_channels[1], index, addRef); }
    HRESULT LinkBones(IGFXTransformFrame* root) override;
    void SetName(const char* name) override;
    const char* GetName() override { return m_native.Name; }
    void SetMesh(IGFXMesh* mesh) override;
    IGFXMesh* GetMesh() override;
    HRESULT SetMaterials(const CXFileMaterialList* materials) override;
    void GetMaterials(const CXFileMaterialList** out) override
    {
        if (out) *out = &m_materials;
    }
    const char* GetMaterialName(uint32_t index) override
    {
        return index < m_materials.size() ? m_materials[index].name.c_str() : nullptr;
    }
    void SetAdjacency(const DWORD* adjacency) override;
    DWORD* GetAdjacency() override { return m_native.pAdjacency; }
    void SetSkinInfo(IGFXSkinInfo* skin) override;
    IGFXSkinInfo* GetSkinInfo() override;
    void SetNextMeshContainer(IGFXMeshContainer* next) override;
    IGFXMeshContainer* GetNextMeshContainer() override;
    IGFXMeshContainer* Clone() override;
    void SetSkinnedMesh(IGFXMesh* mesh) override;
    IGFXMesh* GetSkinnedMesh() override;
    GFXAttributeRange* GetAttributeRange(uint32_t index) override;
    void GetBoneOffset(D3DXMATRIX* out, uint32_t bone) override;
    // Null means that the bone is out of range or that LinkBones has not reached it.
    D3DXMATRIX* GetBoneMatrixPointer(uint32_t bone) override
    {
        return bone < m_boneMatrices.size() ? m_boneMatrices[bone] : nullptr;
    }
    int32_t SetNumBoneOffsets(uint32_t count) override;
    void RefreshAttributeTable() override;
    bool HasAttributeTable() override { return m_hasAttributeTable; }
    // Looks at the third channel and the materials alone, yet Clone copies all three channels on
    // the strength of this test.
    bool HasChannelObjects() override { return m_channels[2].exists && !m_materials.empty(); }
    uint32_t GetMaxVertexInfluences() override { return m_maxVertexInfluences; }
    void SetMaxVertexInfluences(uint32_t value) override { m_maxVertexInfluences = value; }
    uint32_t GetRangeCount() override { return m_rangeCount; }
    void SetRangeCount(uint32_t value) override { m_rangeCount = value; }
    uint32_t GetPaletteSize() override { return m_paletteSize; }
    IGFXMeshBuffer* GetBoneCombinationBuffer() override { return m_boneCombinations; }
    void SetBoneCombinationBuffer(IGFXMeshBuffer* buffer) override;
    void SetPaletteSize(uint32_t value) override { m_paletteSize = value; }
    // Allocating again releases the channel's present objects, and it must come before the
    // matching set call.
    void AllocateChannelObjects3(uint32_t length) override { Allocate(m_channels[2], length); }
    void AllocateChannelObjects2(uint32_t length) override { Allocate(m_channels[1], length); }
    void AllocateChannelObjects1(uint32_t length) override { Allocate(m_channels[0], length); }
    void SetBoneOffset(uint32_t bone, const D3DXMATRIX* matrix) override;

    D3DXMESHCONTAINER* GetNativeMeshContainer() override { return &m_native; }

private:
    // exists tells an allocated channel of length 0 from one never allocated or already freed;
    // with length 0, SetChannel answers E_INVALIDARG instead of E_FAIL.
    struct Channel {
        bool exists = false;
        std::vector<ICoreUnknown*> objects;   // one reference each, or null
    };
    static HRESULT SetChannel(Channel& channel, uint32_t index, ICoreUnknown* object);
    static ICoreUnknown* GetChannel(Channel& channel, uint32_t index, bool addRef);
    static void Allocate(Channel& channel, uint32_t length);
    static void Free(Channel& channel);

    IGFXMesh* m_skinnedMesh = nullptr;
    // Indexed by bone and sized by SetNumBoneOffsets, separately from m_boneMatrices, which
    // LinkBones sizes from the skin.
    std::vector<D3DXMATRIX> m_boneOffsets;
    bool m_hasBoneOffsets = false;
    std::vector<D3DXMATRIX*> m_boneMatrices;     // point into the bones' frames
    std::vector<GFXAttributeRange> m_attributeTable;
    bool m_hasAttributeTable = false;
    uint32_t m_paletteSize = 0;
    uint32_t m_maxVertexInfluences = 0;
    // Supplied through SetRangeCount for a container with bone combinations; otherwise
    // RefreshAttributeTable derives it from the table.
    uint32_t m_rangeCount = 0;
    // One reference, taken over in SetBoneCombinationBuffer without an AddRef.
    IGFXMeshBuffer* m_boneCombinations = nullptr;
    Channel m_channels[3];
    IGFXMesh* m_mesh = nullptr;
    CXFileMaterialList m_materials;
    IGFXSkinInfo* m_skin = nullptr;
    IGFXMeshContainer* m_next = nullptr;
    // The container owns copies of its name and adjacency: the model reader frees its own texts.
    std::string m_name;
    std::vector<DWORD> m_adjacency;
    // Name and pAdjacency point into m_name and m_adjacency, so a plain member-wise copy would
    // leave them aimed at the source; Clone rebuilds them for that reason.
    D3DXMESHCONTAINER m_native{};
};
