// A D3DX mesh behind the engine's mesh interface.
#include "engine/render/CGFXMesh9.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <new>
#include <vector>

#include "engine/foundation/DebugLog.h"
#include "engine/render/CGFXBuffer9.h"
#include "engine/render/CGFXMeshBuffer9.h"
#include "engine/render/D3D9RendererUtility.h"

namespace U = D3D9RendererUtility;

// Wraps an ID3DXMesh so that engine code can validate, optimise, clean, lock and query it through
// engine types, with flags and vertex declarations translated by D3D9RendererUtility. The methods
// work on the one m_mesh pointer and report E_FAIL, or 0 for the options, while it is null. Clean
// swaps that pointer for a new mesh, while OptimizeInplace reorders the mesh already held. Native
// buffers are handed out inside new wrapper objects that carry one reference for the caller. The
// message texts of Validate and Clean end up in the debug log.
void ReportMeshText(ID3DXBuffer* text)
{
    if (!text || !text->GetBufferPointer() || text->GetBufferSize() == 0) return;
    // The scan for the terminator stops at the buffer size, so text that fills the buffer without
    // a final zero is not read past its end.
    const std::string copy(static_cast<const char*>(text->GetBufferPointer()),
                           strnlen(static_cast<const char*>(text->GetBufferPointer()), text->GetBufferSize()));
    if (!copy.empty()) EchoDebugMessage("(CGFXMesh9) Mesh Validation Errors and Warnings:\n%s", copy.c_str());
}

// Any failure code from D3DX is folded into E_FAIL, and the message text is released whether or
// not it was reported.
HRESULT CGFXMesh9::Validate(const DWORD* adjacency, bool report)
{
    if (!m_mesh) return E_FAIL;
    ID3DXBuffer* text = nullptr;
    const HRESULT hr = D3DXValidMesh(m_mesh, adjacency, &text);
    if (report) ReportMeshText(text);
    if (text) text->Release();
    return FAILED(hr) ? E_FAIL : S_OK;
}

uint32_t CGFXMesh9::GetOptions() { return m_mesh ? U::GetGFXMeshOptions(m_mesh->GetOptions()) : 0; }

HRESULT CGFXMesh9::OptimizeInplace(uint32_t flags, const DWORD* adjacencyIn, DWORD* adjacencyOut, DWORD* faceRemap,
                                   IGFXMeshBuffer** vertexRemap)
{
    if (!m_mesh) return E_FAIL;
    ID3DXBuffer* remap = nullptr;
    const HRESULT hr = m_mesh->OptimizeInplace(U::GetD3DXMeshOptimizeFlags(flags), adjacencyIn, adjacencyOut, faceRemap,
                                               vertexRemap ? &remap : nullptr);
    if (FAILED(hr)) {
        EchoDebugMessage("ERROR: (CGFXMesh9) Unable to execute ::OptimizeInplace on an IGFXMesh.");
        if (remap) remap->Release();
        return hr;
    }
    if (vertexRemap) {
        *vertexRemap = nullptr;
        auto* buffer = new (std::nothrow) CGFXMeshBuffer9();
        if (!buffer) {
            EchoDebugMessage("ERROR: (CGFXMesh9) Unable to allocate memory for an IGFXMeshBuffer instance.");
            if (remap) remap->Release();
            return E_OUTOFMEMORY;
        }
        // SetNativeBuffer adds the wrapper's own reference, so the local one is dropped right
        // after; the AddRef on the wrapper then lifts its count from 0 to the caller's 1.
        buffer->SetNativeBuffer(remap);
        if (remap) remap->Release();
        buffer->AddRef();
        *vertexRemap = buffer;
    }
    return hr;
}

HRESULT CGFXMesh9::Clean(int32_t cleanType, const DWORD* adjacencyIn, DWORD* adjacencyOut, bool report)
{
    if (!m_mesh) return E_FAIL;
    ID3DXMesh* cleaned = nullptr;
    ID3DXBuffer* text = nullptr;
    const HRESULT hr = D3DXCleanMesh(static_cast<D3DXCLEANTYPE>(U::GetD3DXCleanType(cleanType)), m_mesh, adjacencyIn,
                                     &cleaned, adjacencyOut, &text);
    if (report) ReportMeshText(text);
    if (text) text->Release();
    // On failure the current mesh stays in place. A success code without a mesh counts as failure
    // too, so m_mesh is not replaced by null.
    if (FAILED(hr) || !cleaned) return E_FAIL;
    m_mesh->Release();
    // The reference D3DX gave to the cleaned mesh passes to m_mesh without an AddRef. Native
    // pointers fetched earlier may still name the old mesh.
    m_mesh = cleaned;
    return S_OK;
}

HRESULT CGFXMesh9::LockAttributeBuffer(int32_t mode, DWORD** data)
{
    return m_mesh ? m_mesh->LockAttributeBuffer(U::GetD3DLockFlags(mode), data) : E_FAIL;
}

// With a null table this is a size query, and *count receives the number of ranges held. With a
// table, *count is the capacity on entry and the number copied on return.
HRESULT CGFXMesh9::GetAttributeTable(GFXAttributeRange* table, uint32_t* count)
{
    if (!m_mesh || !count) return E_FAIL;
    DWORD held = 0;
    HRESULT hr = m_mesh->GetAttributeTable(nullptr, &held);
    if (!table || FAILED(hr)) {
        if (SUCCEEDED(hr)) *count = held;
        return hr;
    }
    // The native call writes every range it holds, so the temporary table is never smaller
    // than that, whatever count the caller gave; only the caller's count is copied out.
    std::vector<D3DXATTRIBUTERANGE> temporary;
    try {
        // With a capacity of 2 and 5 ranges held, 5 entries are allocated, 2 are copied and *count
        // stays 2; with a capacity of 8, 8 are allocated, 5 are copied and *count becomes 5.
        temporary.assign(std::max<size_t>(*count, held), D3DXATTRIBUTERANGE{});
    } catch (const std::bad_alloc&) {
        EchoDebugMessage("Error: (CGFXMesh9) Failed to allocate temporary attribute table of size: %ld",
                         static_cast<long>(*count));
        return E_FAIL;
    }
    hr = m_mesh->GetAttributeTable(temporary.data(), &held);
    const uint32_t copied = std::min<uint32_t>(*count, held);
    for (uint32_t i = 0; i < copied; ++i) {
        const D3DXATTRIBUTERANGE& r = temporary[i];
        table[i] = {r.AttribId, r.FaceStart, r.FaceCount, r.VertexStart, r.VertexCount};
    }
    *count = copied;
    return hr;
}

// The int32_t result carries a failed HRESULT as a negative number; otherwise it is what the
// element conversion returns.
int32_t CGFXMesh9::GetDeclaration(GFXInputElement** elements)
{
    if (!m_mesh || !elements) return E_FAIL;
    D3DVERTEXELEMENT9 declaration[MAX_FVF_DECL_SIZE];
    const HRESULT hr = m_mesh->GetDeclaration(declaration);
    if (FAILED(hr)) {
        EchoDebugMessage("ERROR: (CGFXMesh9) Unable to get a mesh vertex vertex declaration.");
        return hr;
    }
    return U::GetGFXInputElements(declaration, -1, elements);
}

HRESULT CGFXMesh9::GetVertexBuffer(IGFXBuffer** out)
{
    if (!m_mesh || !out) return E_FAIL;
    auto* buffer = new (std::nothrow) CGFXBuffer9();
    if (!buffer) {
        EchoDebugMessage("ERROR: (CGFXMesh9) Unable to allocate memory for a mesh vertex buffer.");
        return E_OUTOFMEMORY;
    }
    IDirect3DVertexBuffer9* native = nullptr;
    const HRESULT hr = m_mesh->GetVertexBuffer(&native);
    if (FAILED(hr) || !native) {
        EchoDebugMessage("ERROR: (CGFXMesh9) Unable to grab a mesh vertex buffer.");
        // The wrapper still has count 0 and has not been handed out, so it is deleted directly
        // instead of released.
        delete buffer;
        return FAILED(hr) ? hr : E_FAIL;
    }
    // The size in bytes is stride times vertex count: 100 vertices of 32 bytes give 3200.
    buffer->SetVertexBuffer(native, m_mesh->GetNumBytesPerVertex() * m_mesh->GetNumVertices());
    buffer->AddRef();
    *out = buffer;
    return hr;
}

HRESULT CGFXMesh9::LockVertexBuffer(int32_t mode, void** data)
{
    return m_mesh ? m_mesh->LockVertexBuffer(U::GetD3DLockFlags(mode), data) : E_FAIL;
}

HRESULT CGFXMesh9::GetIndexBuffer(IGFXBuffer** out)
{
    if (!m_mesh || !out) return E_FAIL;
    auto* buffer = new (std::nothrow) CGFXBuffer9();
    if (!buffer) {
        EchoDebugMessage("ERROR: (CGFXMesh9) Unable to allocate memory for a mesh index buffer.");
        return E_OUTOFMEMORY;
    }
    IDirect3DIndexBuffer9* native = nullptr;
    const HRESULT hr = m_mesh->GetIndexBuffer(&native);
    if (FAILED(hr) || !native) {
        EchoDebugMessage("ERROR: (CGFXMesh9) Unable to grab a mesh index buffer.");
        delete buffer;
        return FAILED(hr) ? hr : E_FAIL;
    }
    // The native description supplies the byte size: 300 indices in D3DFMT_INDEX16 give 600 bytes,
    // passed on with an index size of 2.
    D3DINDEXBUFFER_DESC desc{};
    native->GetDesc(&desc);
    // The index size is derived from the native format, where the renderer's buffers carry theirs.
    buffer->SetIndexBuffer(native, desc.Size, desc.Format == D3DFMT_INDEX32 ? 4u : 2u);
    buffer->AddRef();
    *out = buffer;
    return hr;
}

HRESULT CGFXMesh9::LockIndexBuffer(int32_t mode, void** data)
{
    return m_mesh ? m_mesh->LockIndexBuffer(U::GetD3DLockFlags(mode), data) : E_FAIL;
}
