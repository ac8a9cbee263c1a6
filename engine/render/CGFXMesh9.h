// A D3DX mesh behind the engine's mesh interface.
#pragma once

#include "engine/render/CGFXObject9.h"
#include "engine/render/IGFXMesh.h"

// Holds one reference to an ID3DXMesh and offers it under the engine's mesh interface, with the
// simple queries and the unlocks forwarded inline. SetNativeMesh has to come first: until then the
// counts read 0, and locks, unlocks and adjacency generation return E_FAIL. A lock must be paired
// with the unlock of the same buffer, and the held reference ends with the object.
class CGFXMesh9 : public CGFXObject9<IGFXMesh, IGFXMesh9, IID_IGFXMesh9> {
public:
    CGFXMesh9() = default;
    ~CGFXMesh9() override { SafeRelease(m_mesh); }

    // Fill once: takes over the caller's reference.
    void SetNativeMesh(ID3DXMesh* mesh) { m_mesh = mesh; }

    HRESULT Validate(const DWORD* adjacency, bool report) override;
    uint32_t GetOptions() override;
    uint32_t GetNumVertices() override { return m_mesh ? m_mesh->GetNumVertices() : 0; }
    uint32_t GetNumFaces() override { return m_mesh ? m_mesh->GetNumFaces() : 0; }
    HRESULT OptimizeInplace(uint32_t flags, const DWORD* adjacencyIn, DWORD* adjacencyOut, DWORD* faceRemap,
                            IGFXMeshBuffer** vertexRemap) override;
    HRESULT Clean(int32_t cleanType, const DWORD* adjacencyIn, DWORD* adjacencyOut, bool report) override;
    HRESULT LockAttributeBuffer(int32_t mode, DWORD** data) override;
    HRESULT UnlockAttributeBuffer() override { return m_mesh ? m_mesh->UnlockAttributeBuffer() : E_FAIL; }
    HRESULT GetAttributeTable(GFXAttributeRange* table, uint32_t* count) override;
    int32_t GetMeshKind() override { return m_kind; }
    int32_t GetDeclaration(GFXInputElement** elements) override;
    uint32_t GetNumBytesPerVertex() override { return m_mesh ? m_mesh->GetNumBytesPerVertex() : 0; }
    HRESULT GetVertexBuffer(IGFXBuffer** out) override;
    HRESULT LockVertexBuffer(int32_t mode, void** data) override;
    HRESULT UnlockVertexBuffer() override { return m_mesh ? m_mesh->UnlockVertexBuffer() : E_FAIL; }
    HRESULT GetIndexBuffer(IGFXBuffer** out) override;
    HRESULT LockIndexBuffer(int32_t mode, void** data) override;
    HRESULT UnlockIndexBuffer() override { return m_mesh ? m_mesh->UnlockIndexBuffer() : E_FAIL; }
    // The caller's array must hold three DWORDs per face, so a mesh of 100 faces needs 300.
    HRESULT GenerateAdjacency(float epsilon, DWORD* adjacency) override
    {
        return m_mesh ? m_mesh->GenerateAdjacency(epsilon, adjacency) : E_FAIL;
    }

    // The returned pointer carries a reference that the caller must release, as
    // CGFXSkinInfo9::Convert does once its conversion is done.
    ID3DXMesh* GetNativeMesh() override
    {
        if (m_mesh) m_mesh->AddRef();
        return m_mesh;
    }

private:
    int32_t m_kind = 0;
    // Owned reference; Clean replaces it with the cleaned mesh.
    ID3DXMesh* m_mesh = nullptr;
};

// Writes a validation or cleaning text to the debug log.
void ReportMeshText(ID3DXBuffer* text);
