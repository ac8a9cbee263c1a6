// Merges the meshes of a model's frame hierarchy into one model-space vertex set and a list of
// geometry sets, either into GPU buffers of its own or into arrays a batch replicates.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/render/GFXTypes.h"
#include "engine/render/ICoreUnknown.h"

class CFrameHierarchyWrapper;
class CIndexBufferWrapper;
class CInputLayoutWrapper;
class CTextureWrapper;
class CVertexBufferWrapper;
class IGFXEffectParameter;
class IGFXEffectTechnique;

// A run of triangles of one material slot drawn with one set of textures by one indexed draw.
struct MeshGeometrySet {
    MeshGeometrySet() = default;
    ~MeshGeometrySet();
    MeshGeometrySet(const MeshGeometrySet&) = delete;
    MeshGeometrySet& operator=(const MeshGeometrySet&) = delete;

    int32_t slot = -1;
    int32_t attributeId = -1;
    CTextureWrapper* diffuse = nullptr;    // one reference each, or null
    CTextureWrapper* specular = nullptr;
    CTextureWrapper* normal = nullptr;
    uint32_t startIndex = 0;               // position in the merged index data
    uint32_t triangleCount = 0;
};

// Not reference counted: its owner embeds it and clears it when done.
class MeshMerger {
public:
    enum Target : int32_t { kGpuBuffers = 0, kMemory = 1 };

    MeshMerger() = default;
    ~MeshMerger();
    MeshMerger(const MeshMerger&) = delete;
    MeshMerger& operator=(const MeshMerger&) = delete;

    // Holds a reference to the new hierarchy and lets go of the old one.
    HRESULT SetHierarchy(CFrameHierarchyWrapper* hierarchy);
    CFrameHierarchyWrapper* GetHierarchy() const { return m_hierarchy; }   // no reference added
    void SetTarget(Target target) { m_target = target; }
    // The stream-0 layout the merged vertices are written in (elements up to the end marker;
    // elements of other streams are skipped): each source vertex's elements are matched by
    // semantic and index, the rest zeroed. Null keeps the widest source layout.
    void SetVertexLayout(const GFXInputElement* elements);
    Target GetTarget() const { return m_target; }

    // E_FAIL without a hierarchy or when the buffers cannot be made; a hierarchy without meshes
    // leaves the merger empty and answers S_OK.
    HRESULT Merge();
    // Binds the declaration, the merged vertices to stream 0 (stride 0: the merged stride) and
    // the merged indices. GPU target only.
    HRESULT BindGeometry(int32_t stride);
    // Binds the set's textures to the parameters given, commits the technique's changes when
    // there is one, and draws the set's triangles.
    HRESULT DrawGeometrySet(uint32_t index, IGFXEffectTechnique* technique, IGFXEffectParameter* diffuse,
                            IGFXEffectParameter* specular, IGFXEffectParameter* normal);
    HRESULT EndGeometry();
    HRESULT Clear();

    bool IsMerged() const { return m_merged; }
    uint32_t GetGeometrySetCount() const { return static_cast<uint32_t>(m_sets.size()); }
    const MeshGeometrySet* GetGeometrySet(uint32_t index) const;
    int32_t GetGeometrySetAttribute(uint32_t index) const;
    uint32_t GetVertexCount() const;
    uint32_t GetMergedVertexCount() const { return m_vertexCount; }
    uint32_t GetIndexCount() const { return m_indexCount; }
    uint32_t GetVertexStride() const { return m_stride; }
    uint32_t GetIndexSize() const { return m_index32 ? 4u : 2u; }
    // The merged data of the memory target (null for the GPU target or before a merge).
    const uint8_t* GetVertexArray() const { return m_vertexArray.empty() ? nullptr : m_vertexArray.data(); }
    const uint8_t* GetIndexArray() const { return m_indexArray.empty() ? nullptr : m_indexArray.data(); }
    CInputLayoutWrapper* GetDeclaration() const { return m_declaration; }   // no reference added
    // The merged declaration's elements, ending with the end marker (empty before a merge).
    const std::vector<GFXInputElement>& GetDeclarationElements() const { return m_elements; }
    CVertexBufferWrapper* GetVertexBuffer() const { return m_vertexBuffer; }
    CIndexBufferWrapper* GetIndexBuffer() const { return m_indexBuffer; }

private:
    struct Source;
    HRESULT Fail();
    void ReleaseResults();
    bool CollectSources(std::vector<Source>& sources);
    bool MergeInto(std::vector<Source>& sources, uint8_t* vertices, uint8_t* indices);

    CFrameHierarchyWrapper* m_hierarchy = nullptr;   // one reference
    bool m_merged = false;
    CInputLayoutWrapper* m_declaration = nullptr;    // one reference
    std::vector<GFXInputElement> m_elements;
    std::vector<GFXInputElement> m_layout;           // wanted stream-0 layout, empty for the sources'
    CVertexBufferWrapper* m_vertexBuffer = nullptr;  // one reference, GPU target
    CIndexBufferWrapper* m_indexBuffer = nullptr;    // one reference, GPU target
    std::vector<MeshGeometrySet*> m_sets;            // owned
    std::vector<uint8_t> m_vertexArray;              // memory target
    std::vector<uint8_t> m_indexArray;               // memory target
    Target m_target = kGpuBuffers;
    uint32_t m_vertexCount = 0;
    uint32_t m_indexCount = 0;
    uint32_t m_stride = 0;
    bool m_index32 = false;
};
