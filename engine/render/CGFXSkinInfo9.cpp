// D3DX skin information behind the engine's skin information interface.
#include "engine/render/CGFXSkinInfo9.h"

#include <memory>
#include <new>

#include "engine/foundation/DebugLog.h"
#include "engine/render/CGFXBuffer9.h"
#include "engine/render/CGFXMesh9.h"
#include "engine/render/CGFXMeshBuffer9.h"
#include "engine/render/D3D9RendererUtility.h"

namespace U = D3D9RendererUtility;

// Puts an ID3DXSkinInfo behind the engine's interface: cloning, vertex declarations, bone names,
// influence counts and the conversion of a mesh into a blended one. Both public conversions run
// through Convert, which unwraps the engine mesh to its native form, calls D3DX and wraps the
// results in new engine objects. Native arguments are reached through QueryAccess, so an object
// lacking the Direct3D 9 access interface leads to E_FAIL. New wrappers start at count 0 and are
// given one reference before being handed out.
HRESULT CGFXSkinInfo9::Clone(IGFXSkinInfo** out)
{
    if (!m_skin || !out) return E_FAIL;
    auto* clone = new (std::nothrow) CGFXSkinInfo9();
    if (!clone) {
        EchoDebugMessage("ERROR: (CGFXSkinInfo9) Unable to allocate memory for skin info cloned data.");
        return E_OUTOFMEMORY;
    }
    ID3DXSkinInfo* native = nullptr;
    const HRESULT hr = m_skin->Clone(&native);
    if (FAILED(hr)) {
        EchoDebugMessage("ERROR: (CGFXSkinInfo9) Unable to clone skin info data.");
        // No reference was added yet, so the clone is deleted directly.
        delete clone;
        return hr;
    }
    clone->SetNativeSkinInfo(native);
    clone->AddRef();
    *out = clone;
    return hr;
}

// The pointers for the wrappers and the two counts may be null. They are written only after D3DX
// succeeds, so on failure those outputs keep their former values.
HRESULT CGFXSkinInfo9::Convert(bool indexed, IGFXMesh* mesh, uint32_t paletteSize, const DWORD* adjacencyIn,
                               DWORD* adjacencyOut, DWORD* faceRemap, IGFXMeshBuffer** vertexRemap,
                               DWORD* maxInfluences, DWORD* boneCombinationCount, IGFXMeshBuffer** boneCombinations,
                               IGFXMesh** out)
{
    if (!m_skin || !mesh) return E_FAIL;
    // The result objects are built first, each with the reference it will hand out; whatever
    // is not handed out is released at the end.
    auto* converted = new (std::nothrow) CGFXMesh9();
    if (!converted) {
        EchoDebugMessage("ERROR: (CGFXSkinInfo9) Unable to allocate memory for a mesh clone instance.");
        return E_OUTOFMEMORY;
    }
    converted->AddRef();
    auto* remap = new (std::nothrow) CGFXMeshBuffer9();
    auto* combinations = new (std::nothrow) CGFXMeshBuffer9();
    // Either allocation may have failed alone. The buffers still have count 0 and can be deleted,
    // null included, while converted already has a reference and is released.
    if (!remap || !combinations) {
        EchoDebugMessage("ERROR: (CGFXSkinInfo9) Unable to allocate memory for a mesh clone buffer.");
        converted->Release();
        delete remap;
        delete combinations;
        return E_OUTOFMEMORY;
    }
    remap->AddRef();
    combinations->AddRef();
    // Gives up the single reference of each wrapper, for failures after all three exist.
    auto dropAll = [&] {
        converted->Release();
        remap->Release();
        combinations->Release();
    };

    ID3DXMesh* source = nullptr;
    // QueryAccess and GetNativeMesh each add a reference. The access view is dropped at once,
    // while source keeps the native mesh alive through the conversion.
    if (IGFXMesh9* access = QueryAccess<IGFXMesh9>(mesh, IID_IGFXMesh9)) {
        source = access->GetNativeMesh();
        access->Release();
    }
    if (!source) {
        EchoDebugMessage(indexed ? "ERROR: (CGFXSkinInfo9) Unable to query main mesh interface for indexed blended mesh conversion."
                                 : "ERROR: (CGFXSkinInfo9) Unable to query main mesh interface for blended mesh conversion.");
        dropAll();
        return E_FAIL;
    }
    ID3DXBuffer* nativeRemap = nullptr;
    ID3DXBuffer* nativeCombinations = nullptr;
    ID3DXMesh* nativeMesh = nullptr;
    DWORD influences = 0, combinationCount = 0;
    // The palette size and the managed-pool option apply to the indexed path alone; the other path
    // passes options 0.
    const HRESULT hr =
        indexed ? m_skin->ConvertToIndexedBlendedMesh(source, D3DXMESH_MANAGED, paletteSize, adjacencyIn, adjacencyOut,
                                                      faceRemap, &nativeRemap, &influences, &combinationCount,
                                                      &nativeCombinations, &nativeMesh)
                : m_skin->ConvertToBlendedMesh(source, 0, adjacencyIn, adjacencyOut, faceRemap, &nativeRemap,
                                               &influences, &combinationCount, &nativeCombinations, &nativeMesh);
    // Released before the result is checked, so success and failure both give it back.
    source->Release();
    if (FAILED(hr)) {
        EchoDebugMessage(indexed ? "ERROR: (CGFXSkinInfo9) Unable to convert a passed mesh to an indexed blended mesh."
                                 : "ERROR: (CGFXSkinInfo9) Unable to convert a passed mesh to a blended mesh.");
        if (nativeRemap) nativeRemap->Release();
        if (nativeCombinations) nativeCombinations->Release();
        if (nativeMesh) nativeMesh->Release();
        dropAll();
        return hr;
    }
    remap->SetNativeBuffer(nativeRemap);
    combinations->SetNativeBuffer(nativeCombinations);
    // The wrappers added references of their own in SetNativeBuffer, so the local ones go here.
    // nativeMesh has no such release because SetNativeMesh takes its reference over.
    if (nativeRemap) nativeRemap->Release();
    if (nativeCombinations) nativeCombinations->Release();
    converted->SetNativeMesh(nativeMesh);
    if (maxInfluences) *maxInfluences = influences;
    if (boneCombinationCount) *boneCombinationCount = combinationCount;
    // A wrapper the caller did not ask for loses its one reference here and is destroyed, which
    // also drops its hold on the native object.
    if (vertexRemap) *vertexRemap = remap; else remap->Release();
    if (boneCombinations) *boneCombinations = combinations; else combinations->Release();
    if (out) *out = converted; else converted->Release();
    return hr;
}

HRESULT CGFXSkinInfo9::ConvertToBlendedMesh(IGFXMesh* mesh, const DWORD* adjacencyIn, DWORD* adjacencyOut,
                                            DWORD* faceRemap, IGFXMeshBuffer** vertexRemap, DWORD* maxFaceInfluences,
                                            DWORD* boneCombinationCount, IGFXMeshBuffer** boneCombinations,
                                            IGFXMesh** out)
{
    // The palette size of 0 is a filler that Convert does not read on this path.
    return Convert(false, mesh, 0, adjacencyIn, adjacencyOut, faceRemap, vertexRemap, maxFaceInfluences,
                   boneCombinationCount, boneCombinations, out);
}

HRESULT CGFXSkinInfo9::ConvertToIndexedBlendedMesh(IGFXMesh* mesh, uint32_t paletteSize, const DWORD* adjacencyIn,
                                                   DWORD* adjacencyOut, DWORD* faceRemap, IGFXMeshBuffer** vertexRemap,
                                                   DWORD* maxVertexInfluences, DWORD* boneCombinationCount,
                                                   IGFXMeshBuffer** boneCombinations, IGFXMesh** out)
{
    return Convert(true, mesh, paletteSize, adjacencyIn, adjacencyOut, faceRemap, vertexRemap, maxVertexInfluences,
                   boneCombinationCount, boneCombinations, out);
}

HRESULT CGFXSkinInfo9::SetDeclaration(const GFXInputElement* elements, int32_t count)
{
    if (!m_skin) return E_FAIL;
    D3DVERTEXELEMENT9* declaration = nullptr;
    // A result of zero or less is treated as a failed conversion, and D3DX is not called.
    if (U::GetD3DVertexDeclaration(elements, count, &declaration) <= 0) return E_FAIL;
    // Takes charge of the converted array, so that from here on it is freed however the method
    // ends.
    std::unique_ptr<D3DVERTEXELEMENT9[]> owned(declaration);
    const HRESULT hr = m_skin->SetDeclaration(declaration);
    if (FAILED(hr)) EchoDebugMessage("ERROR: (CGFXSkinInfo9) Unable to set the skin info vertex declaration.");
    return hr;
}

// Failures travel as negative HRESULTs in the int32_t; on success the value is the conversion's
// own result.
int32_t CGFXSkinInfo9::GetDeclaration(GFXInputElement** elements)
{
    if (!m_skin || !elements) return E_FAIL;
    D3DVERTEXELEMENT9 declaration[MAX_FVF_DECL_SIZE];
    const HRESULT hr = m_skin->GetDeclaration(declaration);
    if (FAILED(hr)) {
        EchoDebugMessage("ERROR: (CGFXSkinInfo9) Unable to get the skin info vertex declaration.");
        return hr;
    }
    return U::GetGFXInputElements(declaration, -1, elements);
}

// A missing skin or an unnamed bone yields an empty string, so a caller can pass the result to a
// name lookup without a null check.
const char* CGFXSkinInfo9::GetBoneName(uint32_t bone)
{
    const char* name = m_skin ? m_skin->GetBoneName(bone) : nullptr;
    return name ? name : "";
}

HRESULT CGFXSkinInfo9::GetMaxFaceInfluences(IGFXBuffer* indexBuffer, uint32_t faceCount, DWORD* out)
{
    if (!m_skin) return E_FAIL;
    IDirect3DIndexBuffer9* native = nullptr;
    if (IGFXBuffer9* access = QueryAccess<IGFXBuffer9>(indexBuffer, IID_IGFXBuffer9)) {
        native = access->GetNativeIndexBuffer();
        access->Release();
    }
    // Null here covers a missing buffer, one without the access interface and one that returns no
    // native index buffer.
    if (!native) return E_FAIL;
    const HRESULT hr = m_skin->GetMaxFaceInfluences(native, faceCount, out);
    // The reference from GetNativeIndexBuffer is given back once D3DX is done with the buffer.
    native->Release();
    return hr;
}
