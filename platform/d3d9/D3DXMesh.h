// D3DX meshes on the CPU: ID3DXBaseMesh/ID3DXMesh, declarations, attribute tables, adjacency,
// optimisation, validation, cleaning and ray intersection.
#pragma once

#include "platform/d3d9/D3DXBuffer.h"
#include "platform/d3d9/D3DXCommon.h"
#include "platform/d3d9/D3DXMath.h"

// ---- Mesh creation options ------------------------------------------------------------------
enum _D3DXMESH : DWORD {
    D3DXMESH_32BIT = 0x001,                  // 32-bit indices (else 16-bit)
    D3DXMESH_DONOTCLIP = 0x002,
    D3DXMESH_POINTS = 0x004,
    D3DXMESH_RTPATCHES = 0x008,
    D3DXMESH_NPATCHES = 0x4000,
    D3DXMESH_VB_SYSTEMMEM = 0x010,
    D3DXMESH_VB_MANAGED = 0x020,
    D3DXMESH_VB_WRITEONLY = 0x040,
    D3DXMESH_VB_DYNAMIC = 0x080,
    D3DXMESH_VB_SOFTWAREPROCESSING = 0x8000,
    D3DXMESH_IB_SYSTEMMEM = 0x100,
    D3DXMESH_IB_MANAGED = 0x200,
    D3DXMESH_IB_WRITEONLY = 0x400,
    D3DXMESH_IB_DYNAMIC = 0x800,
    D3DXMESH_IB_SOFTWAREPROCESSING = 0x10000,
    D3DXMESH_VB_SHARE = 0x1000,
    D3DXMESH_USEHWONLY = 0x2000,
    D3DXMESH_SYSTEMMEM = 0x110,
    D3DXMESH_MANAGED = 0x220,
    D3DXMESH_WRITEONLY = 0x440,
    D3DXMESH_DYNAMIC = 0x880,
    D3DXMESH_SOFTWAREPROCESSING = 0x18000,
};

// ---- Optimisation flags -------------------------------------------------------------------------
enum _D3DXMESHOPT : DWORD {
    D3DXMESHOPT_DEVICEINDEPENDENT = 0x00400000,
    D3DXMESHOPT_COMPACT = 0x01000000,        // drop vertices no face uses
    D3DXMESHOPT_ATTRSORT = 0x02000000,       // faces sorted by attribute, attribute table built
    D3DXMESHOPT_VERTEXCACHE = 0x04000000,
    D3DXMESHOPT_STRIPREORDER = 0x08000000,
    D3DXMESHOPT_IGNOREVERTS = 0x10000000,    // faces only: vertex order untouched
    D3DXMESHOPT_DONOTSPLIT = 0x20000000,
};

enum D3DXCLEANTYPE : DWORD {
    D3DXCLEAN_BACKFACING = 0x00000001,
    D3DXCLEAN_BOWTIES = 0x00000002,
    D3DXCLEAN_SKINNING = D3DXCLEAN_BACKFACING,
    D3DXCLEAN_OPTIMIZATION = D3DXCLEAN_BACKFACING,
    D3DXCLEAN_SIMPLIFICATION = D3DXCLEAN_BACKFACING | D3DXCLEAN_BOWTIES,
};

#define MAX_FVF_DECL_SIZE (MAXD3DDECLLENGTH + 1)
#define UNUSED32 0xffffffffu   // "no neighbour" in adjacency, "unused" in remaps

// One run of faces sharing an attribute, with the vertex range they use.
struct D3DXATTRIBUTERANGE {
    DWORD AttribId;
    DWORD FaceStart;
    DWORD FaceCount;
    DWORD VertexStart;
    DWORD VertexCount;
};
using LPD3DXATTRIBUTERANGE = D3DXATTRIBUTERANGE*;

// One ray hit: barycentrics as D3DXIntersectTri gives them.
struct D3DXINTERSECTINFO {
    DWORD FaceIndex;
    FLOAT U;
    FLOAT V;
    FLOAT Dist;
};
using LPD3DXINTERSECTINFO = D3DXINTERSECTINFO*;

// {7ED943DD-52E8-40B5-A8D8-76685C406330}
inline constexpr GUID IID_ID3DXBaseMesh = {0x7ed943dd, 0x52e8, 0x40b5, {0xa8, 0xd8, 0x76, 0x68, 0x5c, 0x40, 0x63, 0x30}};
// {4020E5C2-1403-4929-883F-E2E849FAC195}
inline constexpr GUID IID_ID3DXMesh = {0x4020e5c2, 0x1403, 0x4929, {0x88, 0x3f, 0xe2, 0xe8, 0x49, 0xfa, 0xc1, 0x95}};

class ID3DXMesh;

// Locks hand out the mesh's own memory; an unlock makes the contents the device draws. A mesh
// made without a device (null) is a CPU mesh: it does everything except draw and hand out
// device buffers.
class ID3DXBaseMesh : public IUnknown {
public:
    virtual HRESULT DrawSubset(DWORD attribId) = 0;
    virtual DWORD GetNumFaces() = 0;
    virtual DWORD GetNumVertices() = 0;
    virtual DWORD GetFVF() = 0;   // 0 when the declaration has no FVF equivalent
    // declaration must hold MAX_FVF_DECL_SIZE elements; the list ends with D3DDECL_END().
    virtual HRESULT GetDeclaration(D3DVERTEXELEMENT9 declaration[MAX_FVF_DECL_SIZE]) = 0;
    virtual DWORD GetNumBytesPerVertex() = 0;
    virtual DWORD GetOptions() = 0;
    virtual HRESULT GetDevice(IDirect3DDevice9** device) = 0;
    virtual HRESULT CloneMeshFVF(DWORD options, DWORD fvf, IDirect3DDevice9* device, ID3DXMesh** cloneMesh) = 0;
    // Elements are matched by usage and usage index; missing ones are zero, types convert.
    virtual HRESULT CloneMesh(DWORD options, const D3DVERTEXELEMENT9* declaration, IDirect3DDevice9* device,
                              ID3DXMesh** cloneMesh) = 0;
    // The device mirrors of the vertex and index data (D3DERR_INVALIDCALL for a CPU mesh).
    virtual HRESULT GetVertexBuffer(IDirect3DVertexBuffer9** vb) = 0;
    virtual HRESULT GetIndexBuffer(IDirect3DIndexBuffer9** ib) = 0;
    virtual HRESULT LockVertexBuffer(DWORD flags, LPVOID* data) = 0;
    virtual HRESULT UnlockVertexBuffer() = 0;
    virtual HRESULT LockIndexBuffer(DWORD flags, LPVOID* data) = 0;
    virtual HRESULT UnlockIndexBuffer() = 0;
    // table null: *size receives the number of ranges.
    virtual HRESULT GetAttributeTable(D3DXATTRIBUTERANGE* table, DWORD* size) = 0;
    virtual HRESULT ConvertPointRepsToAdjacency(const DWORD* pointReps, DWORD* adjacency) = 0;
    virtual HRESULT ConvertAdjacencyToPointReps(const DWORD* adjacency, DWORD* pointReps) = 0;
    // Three entries per face, for edges (v0 v1), (v1 v2), (v2 v0): the neighbour or UNUSED32.
    // Vertices closer than epsilon in every coordinate count as one point.
    virtual HRESULT GenerateAdjacency(FLOAT epsilon, DWORD* adjacency) = 0;
    virtual HRESULT UpdateSemantics(D3DVERTEXELEMENT9 declaration[MAX_FVF_DECL_SIZE]) = 0;
};
using LPD3DXBASEMESH = ID3DXBaseMesh*;

class ID3DXMesh : public ID3DXBaseMesh {
public:
    // One DWORD attribute per face.
    virtual HRESULT LockAttributeBuffer(DWORD flags, DWORD** data) = 0;
    virtual HRESULT UnlockAttributeBuffer() = 0;
    // Remaps: faceRemap[new] = old face, vertexRemap buffer holds old vertex per new vertex.
    virtual HRESULT Optimize(DWORD flags, const DWORD* adjacencyIn, DWORD* adjacencyOut, DWORD* faceRemap,
                             LPD3DXBUFFER* vertexRemap, ID3DXMesh** optMesh) = 0;
    virtual HRESULT OptimizeInplace(DWORD flags, const DWORD* adjacencyIn, DWORD* adjacencyOut, DWORD* faceRemap,
                                    LPD3DXBUFFER* vertexRemap) = 0;
    virtual HRESULT SetAttributeTable(const D3DXATTRIBUTERANGE* table, DWORD size) = 0;
};
using LPD3DXMESH = ID3DXMesh*;

// Checks counts (at least one face and vertex; 16-bit meshes at most 65535 vertices) and sizes:
// D3DERR_INVALIDCALL for bad arguments, E_OUTOFMEMORY for sizes past 2 GiB or a failed allocation.
HRESULT D3DXCreateMesh(DWORD numFaces, DWORD numVertices, DWORD options, const D3DVERTEXELEMENT9* declaration,
                       IDirect3DDevice9* device, LPD3DXMESH* mesh);
HRESULT D3DXCreateMeshFVF(DWORD numFaces, DWORD numVertices, DWORD options, DWORD fvf, IDirect3DDevice9* device,
                          LPD3DXMESH* mesh);

// Out-of-range indices, adjacency that is not mutual, and bow-ties (one vertex joining two
// fans of faces that share no edge) give D3DXERR_INVALIDMESH and a text in errorsAndWarnings.
HRESULT D3DXValidMesh(LPD3DXMESH meshIn, const DWORD* adjacency, LPD3DXBUFFER* errorsAndWarnings);
// A copy of the mesh with bow-tie vertices split (and back-to-back faces unlinked), so that
// D3DXValidMesh accepts it; adjacencyOut (may alias adjacencyIn) gets its adjacency.
HRESULT D3DXCleanMesh(D3DXCLEANTYPE cleanType, LPD3DXMESH meshIn, const DWORD* adjacencyIn, LPD3DXMESH* meshOut,
                      DWORD* adjacencyOut, LPD3DXBUFFER* errorsAndWarnings);

// The nearest face the ray (forward only) hits; allHits (optional) lists every hit in face order.
HRESULT D3DXIntersect(LPD3DXBASEMESH mesh, const D3DXVECTOR3* rayPos, const D3DXVECTOR3* rayDir, BOOL* hit,
                      DWORD* faceIndex, FLOAT* u, FLOAT* v, FLOAT* dist, LPD3DXBUFFER* allHits,
                      DWORD* countOfHits);
// The same over the faces whose attribute is attribId.
HRESULT D3DXIntersectSubset(LPD3DXBASEMESH mesh, DWORD attribId, const D3DXVECTOR3* rayPos,
                            const D3DXVECTOR3* rayDir, BOOL* hit, DWORD* faceIndex, FLOAT* u, FLOAT* v, FLOAT* dist,
                            LPD3DXBUFFER* allHits, DWORD* countOfHits);

// ---- Declarations ------------------------------------------------------------------------------
// Elements before D3DDECL_END (at most MAXD3DDECLLENGTH).
UINT D3DXGetDeclLength(const D3DVERTEXELEMENT9* declaration);
// Bytes one vertex of the stream takes: the end of its furthest element.
UINT D3DXGetDeclVertexSize(const D3DVERTEXELEMENT9* declaration, DWORD stream);
UINT D3DXGetFVFVertexSize(DWORD fvf);
HRESULT D3DXDeclaratorFromFVF(DWORD fvf, D3DVERTEXELEMENT9 declaration[MAX_FVF_DECL_SIZE]);
// D3DERR_INVALIDCALL when the declaration has no FVF equivalent.
HRESULT D3DXFVFFromDeclarator(const D3DVERTEXELEMENT9* declaration, DWORD* fvf);
