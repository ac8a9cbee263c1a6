// The object behind ID3DXSkinInfo (private to the D3DX layer).
#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "platform/d3d9/D3DXSkin.h"

namespace bx::d3d9 {

// Reference-counted holder of per-bone influence lists. Data is stored by bone, while the
// conversions need it by vertex, so InfluencesByVertex turns it around and Convert works on that
// result, leaving the stored weights unchanged.
class D3DXSkinInfoObject final : public ID3DXSkinInfo {
public:
    struct Bone {
        std::string name;
        // Kept beside the text because a std::string has no null state with which to mark an
        // unnamed bone.
        bool named = false;
        D3DXMATRIX offset;
        // Parallel to weights: entry i of both describes one influence, so the two must keep the
        // same length and order.
        std::vector<DWORD> vertices;
        std::vector<FLOAT> weights;
    };

    D3DXSkinInfoObject(DWORD numVertices, std::vector<D3DVERTEXELEMENT9> elements, DWORD numBones);

    HRESULT QueryInterface(REFIID riid, void** out) override;
    // Yields the count after the increment, in one atomic step.
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override;

    HRESULT SetBoneInfluence(DWORD bone, DWORD numInfluences, const DWORD* vertices, const FLOAT* weights) override;
    HRESULT SetBoneVertexInfluence(DWORD boneNum, DWORD influenceNum, FLOAT weight) override;
    DWORD GetNumBoneInfluences(DWORD bone) override;
    HRESULT GetBoneInfluence(DWORD bone, DWORD* vertices, FLOAT* weights) override;
    HRESULT GetBoneVertexInfluence(DWORD boneNum, DWORD influenceNum, FLOAT* weight, DWORD* vertexNum) override;
    HRESULT GetMaxVertexInfluences(DWORD* maxVertexInfluences) override;
    DWORD GetNumBones() override { return static_cast<DWORD>(bones_.size()); }
    HRESULT FindBoneVertexInfluenceIndex(DWORD boneNum, DWORD vertexNum, DWORD* influenceIndex) override;
    HRESULT GetMaxFaceInfluences(IDirect3DIndexBuffer9* indexBuffer, DWORD numFaces, DWORD* maxFaceInfluences) override;
    HRESULT SetMinBoneInfluence(FLOAT minInfl) override;
    FLOAT GetMinBoneInfluence() override { return minInfluence_; }
    HRESULT SetBoneName(DWORD bone, LPCSTR name) override;
    LPCSTR GetBoneName(DWORD bone) override;
    HRESULT SetBoneOffsetMatrix(DWORD bone, const D3DXMATRIX* boneTransform) override;
    LPD3DXMATRIX GetBoneOffsetMatrix(DWORD bone) override;
    HRESULT Clone(ID3DXSkinInfo** skinInfo) override;
    HRESULT Remap(DWORD numVertices, DWORD* vertexRemap) override;
    HRESULT SetFVF(DWORD fvf) override;
    HRESULT SetDeclaration(const D3DVERTEXELEMENT9* declaration) override;
    DWORD GetFVF() override;
    HRESULT GetDeclaration(D3DVERTEXELEMENT9 declaration[MAX_FVF_DECL_SIZE]) override;
    HRESULT UpdateSkinnedMesh(const D3DXMATRIX* boneTransforms, const D3DXMATRIX* boneInvTransposeTransforms,
                              LPCVOID verticesSrc, PVOID verticesDst) override;
    HRESULT ConvertToBlendedMesh(LPD3DXMESH meshIn, DWORD options, const DWORD* adjacencyIn, DWORD* adjacencyOut,
                                 DWORD* faceRemap, LPD3DXBUFFER* vertexRemap, DWORD* maxFaceInfl,
                                 DWORD* numBoneCombinations, LPD3DXBUFFER* boneCombinationTable,
                                 LPD3DXMESH* meshOut) override;
    HRESULT ConvertToIndexedBlendedMesh(LPD3DXMESH meshIn, DWORD options, DWORD paletteSize,
                                        const DWORD* adjacencyIn, DWORD* adjacencyOut, DWORD* faceRemap,
                                        LPD3DXBUFFER* vertexRemap, DWORD* maxVertexInfl, DWORD* numBoneCombinations,
                                        LPD3DXBUFFER* boneCombinationTable, LPD3DXMESH* meshOut) override;

    // Each vertex's (bone, weight) pairs at or above the minimum weight, heaviest first.
    std::vector<std::vector<std::pair<DWORD, FLOAT>>> InfluencesByVertex() const;
    DWORD VertexCount() const { return numVertices_; }

private:
    // Private, so outside code cannot delete the object or place it on the stack; its lifetime
    // runs through the reference count.
    ~D3DXSkinInfoObject() = default;
    // Shared body of both conversions. paletteSize counts only when indexed is true; maxInfl
    // receives the influences per vertex when indexed and the bones per combination otherwise.
    HRESULT Convert(bool indexed, LPD3DXMESH meshIn, DWORD options, DWORD paletteSize, const DWORD* adjacencyIn,
                    DWORD* adjacencyOut, DWORD* faceRemap, LPD3DXBUFFER* vertexRemap, DWORD* maxInfl,
                    DWORD* numBoneCombinations, LPD3DXBUFFER* boneCombinationTable, LPD3DXMESH* meshOut);

    // Starts at 1: whoever creates the object already holds a reference and must release it.
    std::atomic<ULONG> refs_{1};
    // Convert turns down a mesh whose vertex count differs from this.
    DWORD numVertices_;
    // The skin's own vertex layout. Convert does not consult it; the converted layout comes from
    // the input mesh's elements.
    std::vector<D3DVERTEXELEMENT9> elements_;
    // The position in this list is the bone number, the same number that appears in influence
    // pairs and in BoneId, so reordering it would change what existing tables refer to.
    std::vector<Bone> bones_;
    // Applied when influences are gathered by vertex, not by removing stored ones. A weight equal
    // to it is kept: at 0.1, a weight of 0.1 stays and 0.05 is skipped.
    FLOAT minInfluence_ = 0.0f;
};

} // namespace bx::d3d9
