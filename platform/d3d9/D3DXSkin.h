// D3DX skin information: bones with names, offset matrices and vertex influences; CPU skinning
// and conversion to blended and indexed-blended meshes with bone-combination tables.
#pragma once

#include "platform/d3d9/D3DXMesh.h"

// One subset of a blended mesh and the bones its vertices use; BoneId[i] is the bone behind
// palette entry (or blend matrix) i, UINT_MAX where the entry is unused.
struct D3DXBONECOMBINATION {
    DWORD AttribId;
    DWORD FaceStart;
    DWORD FaceCount;
    DWORD VertexStart;
    DWORD VertexCount;
    DWORD* BoneId;
};
using LPD3DXBONECOMBINATION = D3DXBONECOMBINATION*;

// {11EAA540-F9A6-4D49-AE6A-E19221F70CC4}
inline constexpr GUID IID_ID3DXSkinInfo = {0x11eaa540, 0xf9a6, 0x4d49, {0xae, 0x6a, 0xe1, 0x92, 0x21, 0xf7, 0x0c, 0xc4}};

class ID3DXSkinInfo : public IUnknown {
public:
    // Replaces the bone's influences (vertices below the vertex count, one weight each).
    virtual HRESULT SetBoneInfluence(DWORD bone, DWORD numInfluences, const DWORD* vertices, const FLOAT* weights) = 0;
    virtual HRESULT SetBoneVertexInfluence(DWORD boneNum, DWORD influenceNum, FLOAT weight) = 0;
    virtual DWORD GetNumBoneInfluences(DWORD bone) = 0;
    virtual HRESULT GetBoneInfluence(DWORD bone, DWORD* vertices, FLOAT* weights) = 0;
    virtual HRESULT GetBoneVertexInfluence(DWORD boneNum, DWORD influenceNum, FLOAT* weight, DWORD* vertexNum) = 0;
    // The largest number of bones influencing one vertex.
    virtual HRESULT GetMaxVertexInfluences(DWORD* maxVertexInfluences) = 0;
    virtual DWORD GetNumBones() = 0;
    virtual HRESULT FindBoneVertexInfluenceIndex(DWORD boneNum, DWORD vertexNum, DWORD* influenceIndex) = 0;
    // The largest number of distinct bones influencing the three vertices of one face.
    virtual HRESULT GetMaxFaceInfluences(IDirect3DIndexBuffer9* indexBuffer, DWORD numFaces,
                                         DWORD* maxFaceInfluences) = 0;
    // Influences below this weight are ignored by the conversions.
    virtual HRESULT SetMinBoneInfluence(FLOAT minInfl) = 0;
    virtual FLOAT GetMinBoneInfluence() = 0;
    virtual HRESULT SetBoneName(DWORD bone, LPCSTR name) = 0;   // the text is copied
    virtual LPCSTR GetBoneName(DWORD bone) = 0;                 // null when unnamed or out of range
    virtual HRESULT SetBoneOffsetMatrix(DWORD bone, const D3DXMATRIX* boneTransform) = 0;
    virtual LPD3DXMATRIX GetBoneOffsetMatrix(DWORD bone) = 0;
    virtual HRESULT Clone(ID3DXSkinInfo** skinInfo) = 0;
    // vertexRemap[new vertex] = old vertex: influences follow their vertices (UNUSED32 drops one).
    virtual HRESULT Remap(DWORD numVertices, DWORD* vertexRemap) = 0;
    virtual HRESULT SetFVF(DWORD fvf) = 0;
    virtual HRESULT SetDeclaration(const D3DVERTEXELEMENT9* declaration) = 0;
    virtual DWORD GetFVF() = 0;
    virtual HRESULT GetDeclaration(D3DVERTEXELEMENT9 declaration[MAX_FVF_DECL_SIZE]) = 0;
    // CPU skinning of vertices laid out by the skin's declaration: each position is the sum of
    // weight * (position * bone matrix); normals, tangents and binormals use the inverse
    // transposes when given (else the bone matrices). Vertices without influences are copied.
    virtual HRESULT UpdateSkinnedMesh(const D3DXMATRIX* boneTransforms, const D3DXMATRIX* boneInvTransposeTransforms,
                                      LPCVOID verticesSrc, PVOID verticesDst) = 0;
    // Every output pointer of the two conversions may be null: the conversion runs and hands out
    // what was asked for. Subset i of the new mesh is bone combination i.
    // Non-indexed blending: each bone combination names at most maxFaceInfl bones, and each
    // vertex carries maxFaceInfl - 1 weights for them in BoneId order (the last is implied).
    virtual HRESULT ConvertToBlendedMesh(LPD3DXMESH meshIn, DWORD options, const DWORD* adjacencyIn,
                                         DWORD* adjacencyOut, DWORD* faceRemap, LPD3DXBUFFER* vertexRemap,
                                         DWORD* maxFaceInfl, DWORD* numBoneCombinations,
                                         LPD3DXBUFFER* boneCombinationTable, LPD3DXMESH* meshOut) = 0;
    // Indexed blending: each bone combination names at most paletteSize bones; each vertex gets
    // maxVertexInfl - 1 weights (BLENDWEIGHT, float) and maxVertexInfl palette indices
    // (BLENDINDICES, UBYTE4). Vertices used by several combinations are duplicated.
    virtual HRESULT ConvertToIndexedBlendedMesh(LPD3DXMESH meshIn, DWORD options, DWORD paletteSize,
                                                const DWORD* adjacencyIn, DWORD* adjacencyOut, DWORD* faceRemap,
                                                LPD3DXBUFFER* vertexRemap, DWORD* maxVertexInfl,
                                                DWORD* numBoneCombinations, LPD3DXBUFFER* boneCombinationTable,
                                                LPD3DXMESH* meshOut) = 0;
};
using LPD3DXSKININFO = ID3DXSkinInfo*;

// numVertices and numBones are checked against caps (16M vertices, 65535 bones):
// D3DERR_INVALIDCALL past them, E_OUTOFMEMORY when the tables cannot be allocated.
HRESULT D3DXCreateSkinInfo(DWORD numVertices, const D3DVERTEXELEMENT9* declaration, DWORD numBones,
                           LPD3DXSKININFO* skinInfo);
HRESULT D3DXCreateSkinInfoFVF(DWORD numVertices, DWORD fvf, DWORD numBones, LPD3DXSKININFO* skinInfo);
