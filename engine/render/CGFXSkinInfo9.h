// D3DX skin information behind the engine's skin information interface.
#pragma once

#include "engine/render/CGFXObject9.h"
#include "engine/render/IGFXSkinInfo.h"

// Keeps one reference to a D3DX skin object and forwards bone, weight and name calls to it. The
// wrapper starts empty and is filled through SetNativeSkinInfo; until then the inline methods
// answer E_FAIL, zero or null instead of touching the pointer. Results and error codes of the
// native object pass through unchanged. The destructor gives the held reference back.
class CGFXSkinInfo9 : public CGFXObject9<IGFXSkinInfo, IGFXSkinInfo9, IID_IGFXSkinInfo9> {
public:
    CGFXSkinInfo9() = default;
    ~CGFXSkinInfo9() override { SafeRelease(m_skin); }

    // Fill once: takes over the caller's reference.
    void SetNativeSkinInfo(ID3DXSkinInfo* skin) { m_skin = skin; }

    HRESULT Clone(IGFXSkinInfo** out) override;
    HRESULT ConvertToBlendedMesh(IGFXMesh* mesh, const DWORD* adjacencyIn, DWORD* adjacencyOut, DWORD* faceRemap,
                                 IGFXMeshBuffer** vertexRemap, DWORD* maxFaceInfluences, DWORD* boneCombinationCount,
                                 IGFXMeshBuffer** boneCombinations, IGFXMesh** out) override;
    HRESULT ConvertToIndexedBlendedMesh(IGFXMesh* mesh, uint32_t paletteSize, const DWORD* adjacencyIn,
                                        DWORD* adjacencyOut, DWORD* faceRemap, IGFXMeshBuffer** vertexRemap,
                                        DWORD* maxVertexInfluences, DWORD* boneCombinationCount,
                                        IGFXMeshBuffer** boneCombinations, IGFXMesh** out) override;
    HRESULT SetDeclaration(const GFXInputElement* elements, int32_t count) override;
    int32_t GetDeclaration(GFXInputElement** elements) override;
    // The two arrays run in parallel: vertices[i] is moved by this bone with weights[i], for count
    // entries.
    HRESULT SetBoneInfluence(uint32_t bone, uint32_t count, const DWORD* vertices, const float* weights) override
    {
        return m_skin ? m_skin->SetBoneInfluence(bone, count, vertices, weights) : E_FAIL;
    }
    // Both arrays must have room for GetNumBoneInfluences(bone) entries, so ask for that count
    // first; a bone with 12 influences needs 12 DWORDs and 12 floats.
    HRESULT GetBoneInfluence(uint32_t bone, DWORD* vertices, float* weights) override
    {
        return m_skin ? m_skin->GetBoneInfluence(bone, vertices, weights) : E_FAIL;
    }
    HRESULT SetBoneVertexInfluence(uint32_t bone, uint32_t influence, float weight) override
    {
        return m_skin ? m_skin->SetBoneVertexInfluence(bone, influence, weight) : E_FAIL;
    }
    // Here influence is a position in the bone's own list, not a vertex number. The vertex it
    // belongs to comes back through the last argument.
    HRESULT GetBoneVertexInfluence(uint32_t bone, uint32_t influence, float* weight, DWORD* vertex) override
    {
        return m_skin ? m_skin->GetBoneVertexInfluence(bone, influence, weight, vertex) : E_FAIL;
    }
    HRESULT SetBoneOffsetMatrix(uint32_t bone, const D3DXMATRIX* matrix) override
    {
        return m_skin ? m_skin->SetBoneOffsetMatrix(bone, matrix) : E_FAIL;
    }
    // Points into the native skin object's own storage, so it must not be freed or used after that
    // object is gone.
    D3DXMATRIX* GetBoneOffsetMatrix(uint32_t bone) override { return m_skin ? m_skin->GetBoneOffsetMatrix(bone) : nullptr; }
    HRESULT SetBoneName(uint32_t bone, const char* name) override
    {
        return m_skin ? m_skin->SetBoneName(bone, name) : E_FAIL;
    }
    const char* GetBoneName(uint32_t bone) override;
    HRESULT SetMinBoneInfluence(float weight) override { return m_skin ? m_skin->SetMinBoneInfluence(weight) : E_FAIL; }
    // An empty wrapper also answers 0.0f, so this value alone does not tell a zero threshold from
    // a skin that was not set.
    float GetMinBoneInfluence() override { return m_skin ? m_skin->GetMinBoneInfluence() : 0.0f; }
    uint32_t GetNumBoneInfluences(uint32_t bone) override { return m_skin ? m_skin->GetNumBoneInfluences(bone) : 0; }
    uint32_t GetNumBones() override { return m_skin ? m_skin->GetNumBones() : 0; }
    HRESULT GetMaxFaceInfluences(IGFXBuffer* indexBuffer, uint32_t faceCount, DWORD* out) override;
    HRESULT GetMaxVertexInfluences(DWORD* out) override { return m_skin ? m_skin->GetMaxVertexInfluences(out) : E_FAIL; }
    HRESULT Remap(uint32_t count, DWORD* vertexRemap) override
    {
        return m_skin ? m_skin->Remap(count, vertexRemap) : E_FAIL;
    }
    HRESULT UpdateSkinnedMesh(const D3DXMATRIX* boneTransforms, const D3DXMATRIX* inverseTransposed, const void* source,
                              void* destination) override
    {
        return m_skin ? m_skin->UpdateSkinnedMesh(boneTransforms, inverseTransposed, source, destination) : E_FAIL;
    }

    // Adds a reference for the caller, who must Release the result. An empty wrapper returns null
    // and adds nothing.
    ID3DXSkinInfo* GetNativeSkinInfo() override
    {
        if (m_skin) m_skin->AddRef();
        return m_skin;
    }

private:
    // The parameter list spans both public conversions: paletteSize appears only in the indexed
    // one, and maxInfluences can carry either the face or the vertex maximum.
    HRESULT Convert(bool indexed, IGFXMesh* mesh, uint32_t paletteSize, const DWORD* adjacencyIn, DWORD* adjacencyOut,
                    DWORD* faceRemap, IGFXMeshBuffer** vertexRemap, DWORD* maxInfluences, DWORD* boneCombinationCount,
                    IGFXMeshBuffer** boneCombinations, IGFXMesh** out);

    ID3DXSkinInfo* m_skin = nullptr;
};
