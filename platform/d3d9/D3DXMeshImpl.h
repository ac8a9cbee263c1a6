// The CPU mesh behind ID3DXMesh and the vertex-element helpers shared by meshes, skinning and
// tangent frames (private to the D3DX layer).
#pragma once

#include <atomic>
#include <vector>

#include "platform/d3d9/D3DXMesh.h"

namespace bx::d3d9 {

// The element of the given usage and index, or null.
const D3DVERTEXELEMENT9* FindDeclElement(const std::vector<D3DVERTEXELEMENT9>& elements, BYTE usage,
                                         BYTE usageIndex);
// Reads an element as four floats (missing components 0, w 1). Normalised types give 0..1 or
// -1..1, UBYTE4 and SHORTn give their integers, D3DCOLOR gives (r, g, b, a).
void ReadDeclElement(const BYTE* src, BYTE type, FLOAT out[4]);
void WriteDeclElement(BYTE* dst, BYTE type, const FLOAT in[4]);
// Converts one element; bytes of UBYTE4/UBYTE4N/D3DCOLOR pass unchanged in (x, y, z, w) order.
void ConvertDeclElement(const BYTE* src, BYTE srcType, BYTE* dst, BYTE dstType);
// Elements of a caller's list (up to the end marker) checked for the mesh: stream 0 only, a
// float3 position. False for anything else.
bool ParseMeshDeclaration(const D3DVERTEXELEMENT9* declaration, std::vector<D3DVERTEXELEMENT9>* elements);

class D3DXMeshObject final : public ID3DXMesh {
public:
    // Checked creation; see D3DXCreateMesh.
    static HRESULT Create(DWORD numFaces, DWORD numVertices, DWORD options,
                          const std::vector<D3DVERTEXELEMENT9>& elements, IDirect3DDevice9* device,
                          D3DXMeshObject** out);

    HRESULT QueryInterface(REFIID riid, void** out) override;
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override;

    HRESULT DrawSubset(DWORD attribId) override;
    DWORD GetNumFaces() override { return numFaces_; }
    DWORD GetNumVertices() override { return numVertices_; }
    DWORD GetFVF() override { return fvf_; }
    HRESULT GetDeclaration(D3DVERTEXELEMENT9 declaration[MAX_FVF_DECL_SIZE]) override;
    DWORD GetNumBytesPerVertex() override { return stride_; }
    DWORD GetOptions() override { return options_; }
    HRESULT GetDevice(IDirect3DDevice9** device) override;
    HRESULT CloneMeshFVF(DWORD options, DWORD fvf, IDirect3DDevice9* device, ID3DXMesh** cloneMesh) override;
    HRESULT CloneMesh(DWORD options, const D3DVERTEXELEMENT9* declaration, IDirect3DDevice9* device,
                      ID3DXMesh** cloneMesh) override;
    HRESULT GetVertexBuffer(IDirect3DVertexBuffer9** vb) override;
    HRESULT GetIndexBuffer(IDirect3DIndexBuffer9** ib) override;
    HRESULT LockVertexBuffer(DWORD flags, LPVOID* data) override;
    HRESULT UnlockVertexBuffer() override;
    HRESULT LockIndexBuffer(DWORD flags, LPVOID* data) override;
    HRESULT UnlockIndexBuffer() override;
    HRESULT GetAttributeTable(D3DXATTRIBUTERANGE* table, DWORD* size) override;
    HRESULT ConvertPointRepsToAdjacency(const DWORD* pointReps, DWORD* adjacency) override;
    HRESULT ConvertAdjacencyToPointReps(const DWORD* adjacency, DWORD* pointReps) override;
    HRESULT GenerateAdjacency(FLOAT epsilon, DWORD* adjacency) override;
    HRESULT UpdateSemantics(D3DVERTEXELEMENT9 declaration[MAX_FVF_DECL_SIZE]) override;
    HRESULT LockAttributeBuffer(DWORD flags, DWORD** data) override;
    HRESULT UnlockAttributeBuffer() override;
    HRESULT Optimize(DWORD flags, const DWORD* adjacencyIn, DWORD* adjacencyOut, DWORD* faceRemap,
                     LPD3DXBUFFER* vertexRemap, ID3DXMesh** optMesh) override;
    HRESULT OptimizeInplace(DWORD flags, const DWORD* adjacencyIn, DWORD* adjacencyOut, DWORD* faceRemap,
                            LPD3DXBUFFER* vertexRemap) override;
    HRESULT SetAttributeTable(const D3DXATTRIBUTERANGE* table, DWORD size) override;

    // Direct access for the D3DX layer's own algorithms (no lock needed).
    const std::vector<D3DVERTEXELEMENT9>& Elements() const { return elements_; }
    BYTE* Vertex(DWORD i) { return vertices_.data() + static_cast<size_t>(i) * stride_; }
    const BYTE* Vertex(DWORD i) const { return vertices_.data() + static_cast<size_t>(i) * stride_; }
    DWORD Index(size_t i) const;
    void SetIndex(size_t i, DWORD value);
    DWORD Attribute(DWORD face) const { return attributes_[face]; }
    std::vector<DWORD>& Attributes() { return attributes_; }
    const std::vector<D3DXATTRIBUTERANGE>& Table() const { return table_; }
    D3DXVECTOR3 Position(DWORD vertex) const;
    // Marks vertex and index data changed, for the device mirror.
    void Touch() { vbDirty_ = ibDirty_ = true; }
    IDirect3DDevice9* Device() const { return device_; }
    DWORD FaceCount() const { return numFaces_; }
    DWORD VertexCount() const { return numVertices_; }

    // The point representative of each vertex (lowest index among vertices within epsilon).
    std::vector<DWORD> PointReps(FLOAT epsilon) const;
    // Adjacency from point representatives.
    void AdjacencyFromReps(const std::vector<DWORD>& reps, DWORD* adjacency) const;
    // Rebuilds the table from sorted attributes (vertex ranges from the faces' indices).
    void BuildAttributeTable();

private:
    D3DXMeshObject() = default;
    ~D3DXMeshObject();
    HRESULT SyncDevice();

    std::atomic<ULONG> refs_{1};
    DWORD numFaces_ = 0;
    DWORD numVertices_ = 0;
    DWORD options_ = 0;
    DWORD fvf_ = 0;
    DWORD stride_ = 0;
    std::vector<D3DVERTEXELEMENT9> elements_;
    std::vector<BYTE> vertices_;
    std::vector<BYTE> indices_;
    std::vector<DWORD> attributes_;
    std::vector<D3DXATTRIBUTERANGE> table_;
    int vbLocks_ = 0;
    int ibLocks_ = 0;
    int attributeLocks_ = 0;

    IDirect3DDevice9* device_ = nullptr;   // owned reference, null for a CPU mesh
    IDirect3DVertexBuffer9* vb_ = nullptr;
    IDirect3DIndexBuffer9* ib_ = nullptr;
    IDirect3DVertexDeclaration9* decl_ = nullptr;
    bool vbDirty_ = true;
    bool ibDirty_ = true;
};

// The implementation object behind a caller's mesh, or null for a foreign one.
D3DXMeshObject* AsMeshObject(ID3DXBaseMesh* mesh);

// An ID3DXBuffer holding a copy of the bytes (null on failure).
ID3DXBuffer* MakeD3DXBuffer(const void* data, size_t bytes);

} // namespace bx::d3d9
