// D3DX frame hierarchies: frames with mesh containers, the allocator interface that creates
// and destroys them, and the walks over a hierarchy (find, destroy, named matrices, bounds).
#pragma once

#include "platform/d3d9/D3DXAnim.h"
#include "platform/d3d9/D3DXMesh.h"
#include "platform/d3d9/D3DXSkin.h"

enum D3DXMESHDATATYPE : DWORD {
    D3DXMESHTYPE_MESH = 0x001,
    D3DXMESHTYPE_PMESH = 0x002,
    D3DXMESHTYPE_PATCHMESH = 0x003,
    D3DXMESHTYPE_FORCE_DWORD = 0x7fffffff
};

// Only plain meshes exist here; the type says which member is meant.
struct D3DXMESHDATA {
    D3DXMESHDATATYPE Type;
    union {
        LPD3DXMESH pMesh;
    };
};
using LPD3DXMESHDATA = D3DXMESHDATA*;

struct D3DXMATERIAL {
    D3DMATERIAL9 MatD3D;
    LPSTR pTextureFilename;
};
using LPD3DXMATERIAL = D3DXMATERIAL*;

enum D3DXEFFECTDEFAULTTYPE : DWORD {
    D3DXEDT_STRING = 0x1,   // null-terminated text
    D3DXEDT_FLOATS = 0x2,   // FLOAT array
    D3DXEDT_DWORD = 0x3,
    D3DXEDT_FORCEDWORD = 0x7fffffff
};

struct D3DXEFFECTDEFAULT {
    LPSTR pParamName;
    D3DXEFFECTDEFAULTTYPE Type;
    DWORD NumBytes;
    LPVOID pValue;
};
using LPD3DXEFFECTDEFAULT = D3DXEFFECTDEFAULT*;

struct D3DXEFFECTINSTANCE {
    LPSTR pEffectFilename;
    DWORD NumDefaults;
    LPD3DXEFFECTDEFAULT pDefaults;
};
using LPD3DXEFFECTINSTANCE = D3DXEFFECTINSTANCE*;

struct D3DXMESHCONTAINER {
    LPSTR Name;
    D3DXMESHDATA MeshData;
    LPD3DXMATERIAL pMaterials;
    LPD3DXEFFECTINSTANCE pEffects;
    DWORD NumMaterials;
    DWORD* pAdjacency;
    LPD3DXSKININFO pSkinInfo;
    D3DXMESHCONTAINER* pNextMeshContainer;
};
using LPD3DXMESHCONTAINER = D3DXMESHCONTAINER*;

struct D3DXFRAME {
    LPSTR Name;
    D3DXMATRIX TransformationMatrix;   // relative to the parent
    LPD3DXMESHCONTAINER pMeshContainer;
    D3DXFRAME* pFrameSibling;
    D3DXFRAME* pFrameFirstChild;
};
using LPD3DXFRAME = D3DXFRAME*;

// The caller's factory for frames and mesh containers (which it usually extends with fields of
// its own); the loader asks it for every object and hands each back to be destroyed.
class ID3DXAllocateHierarchy {
public:
    virtual HRESULT CreateFrame(LPCSTR name, LPD3DXFRAME* newFrame) = 0;
    virtual HRESULT CreateMeshContainer(LPCSTR name, const D3DXMESHDATA* meshData, const D3DXMATERIAL* materials,
                                        const D3DXEFFECTINSTANCE* effectInstances, DWORD numMaterials,
                                        const DWORD* adjacency, LPD3DXSKININFO skinInfo,
                                        LPD3DXMESHCONTAINER* newMeshContainer) = 0;
    virtual HRESULT DestroyFrame(LPD3DXFRAME frameToFree) = 0;
    virtual HRESULT DestroyMeshContainer(LPD3DXMESHCONTAINER meshContainerToFree) = 0;
    virtual ~ID3DXAllocateHierarchy() = default;
};
using LPD3DXALLOCATEHIERARCHY = ID3DXAllocateHierarchy*;

// Hands every mesh container and frame under (and beside) root to the allocator, children
// before their parent; the first failure is returned after the walk ends.
HRESULT D3DXFrameDestroy(LPD3DXFRAME frameRoot, LPD3DXALLOCATEHIERARCHY alloc);
// Appends child after the parent's existing children.
HRESULT D3DXFrameAppendChild(LPD3DXFRAME frameParent, const D3DXFRAME* frameChild);
// The first frame, depth first (children before siblings), whose name equals name exactly.
LPD3DXFRAME D3DXFrameFind(const D3DXFRAME* frameRoot, LPCSTR name);
// Frames with a name, over the whole hierarchy.
UINT D3DXFrameNumNamedMatrices(const D3DXFRAME* frameRoot);
// Registers each named frame's TransformationMatrix as an output of the controller, depth first;
// fails with the controller's error when it has too few outputs.
HRESULT D3DXFrameRegisterNamedMatrices(LPD3DXFRAME frameRoot, LPD3DXANIMATIONCONTROLLER animController);
// The sphere around every mesh vertex, placed by the frames' matrices (root's parent: identity).
HRESULT D3DXFrameCalculateBoundingSphere(const D3DXFRAME* frameRoot, D3DXVECTOR3* objectCenter,
                                         FLOAT* objectRadius);
