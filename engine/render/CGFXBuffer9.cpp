// A Direct3D 9 vertex or index buffer behind the engine's buffer interface.
#include "engine/render/CGFXBuffer9.h"

#include "engine/foundation/DebugLog.h"
#include "engine/render/D3D9RendererUtility.h"

// Holds either a vertex or an index buffer, with the kind field deciding which pointer Map, Unmap
// and the native getters use. One of the two setters fills the object; Map then locks the whole
// buffer and Unmap must follow to unlock it.
CGFXBuffer9::~CGFXBuffer9()
{
    SafeRelease(m_vertexBuffer);
    SafeRelease(m_indexBuffer);
}

void CGFXBuffer9::SetVertexBuffer(IDirect3DVertexBuffer9* buffer, uint32_t size)
{
    m_kind = 0;
    m_size = size;
    m_indexSize = 0;
    m_vertexBuffer = buffer;
}

void CGFXBuffer9::SetIndexBuffer(IDirect3DIndexBuffer9* buffer, uint32_t size, uint32_t indexSize)
{
    m_kind = 1;
    m_size = size;
    m_indexSize = indexSize;
    m_indexBuffer = buffer;
}

HRESULT CGFXBuffer9::Map(int32_t mode, void** data, bool wait)
{
    DWORD flags = D3D9RendererUtility::GetD3DLockFlags(mode);
    // Asks Direct3D to fail at once when the buffer is busy, so a caller that does not wait must
    // expect an error.
    if (!wait) flags |= D3DLOCK_DONOTWAIT;
    if (m_kind == 0) {
        IDirect3DVertexBuffer9* vb = GetNativeVertexBuffer();
        if (!vb) return E_FAIL;
        const HRESULT hr = vb->Lock(0, 0, data, flags);
        // Drops just the getter's extra reference; the member's own keeps the buffer alive while
        // it is locked.
        vb->Release();
        if (FAILED(hr)) EchoDebugMessage("ERROR: (CGFXBuffer9) Unable to map a vertex buffer for reading/writing.");
        return hr;
    }
    IDirect3DIndexBuffer9* ib = GetNativeIndexBuffer();
    if (!ib) return E_FAIL;
    const HRESULT hr = ib->Lock(0, 0, data, flags);
    ib->Release();
    if (FAILED(hr)) EchoDebugMessage("ERROR: (CGFXBuffer9) Unable to map an index buffer for reading/writing.");
    return hr;
}

void CGFXBuffer9::Unmap()
{
    if (m_kind == 0 && m_vertexBuffer) {
        m_vertexBuffer->Unlock();
        D3DVERTEXBUFFER_DESC desc{};
        // Refreshes the size from the native description, replacing the value given at fill time.
        if (SUCCEEDED(m_vertexBuffer->GetDesc(&desc))) m_size = desc.Size;
    } else if (m_kind == 1 && m_indexBuffer) {
        m_indexBuffer->Unlock();
        D3DINDEXBUFFER_DESC desc{};
        if (SUCCEEDED(m_indexBuffer->GetDesc(&desc))) m_size = desc.Size;
    }
}

IDirect3DVertexBuffer9* CGFXBuffer9::GetNativeVertexBuffer()
{
    // A buffer of the other kind also yields null, so callers can ask without checking the kind
    // first.
    if (m_kind != 0 || !m_vertexBuffer) return nullptr;
    m_vertexBuffer->AddRef();
    return m_vertexBuffer;
}

IDirect3DIndexBuffer9* CGFXBuffer9::GetNativeIndexBuffer()
{
    if (m_kind != 1 || !m_indexBuffer) return nullptr;
    m_indexBuffer->AddRef();
    return m_indexBuffer;
}
