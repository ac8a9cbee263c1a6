// The index buffer wrapper.
#include "engine/render/CIndexBufferWrapper.h"

#include "engine/render/CDrawManager.h"
#include "engine/render/IGFXBuffer.h"

// Holds one counted reference to a device index buffer, and can drop it and have it made again
// through the draw manager. ReleaseObject clears the buffer and the index count but keeps the byte
// size, index width and usage values, because Reload passes them back to the manager. Restore and
// Invalidate act only on a nonzero usage, so a buffer of usage 0 stays through both.
CIndexBufferWrapper::~CIndexBufferWrapper()
{
    CIndexBufferWrapper::ReleaseObject();
}

void CIndexBufferWrapper::ResetParameters()
{
    m_indexCount = 0;
    m_elementCapacity = 0;
}

void CIndexBufferWrapper::Unload()
{
    ReleaseObject();
    CGraphicWrapper::Unload();
    ResetParameters();
}

HRESULT CIndexBufferWrapper::Restore() { return m_usage != 0 ? Reload() : S_OK; }

HRESULT CIndexBufferWrapper::Invalidate() { return m_usage != 0 ? ReleaseObject() : S_OK; }

HRESULT CIndexBufferWrapper::ReleaseObject()
{
    if (m_buffer) {
        m_buffer->Release();
        m_buffer = nullptr;
    }
    m_indexCount = 0;
    SetLoaded(0);
    return S_OK;
}

HRESULT CIndexBufferWrapper::Reload()
{
    if (IsLoaded()) return S_OK;
    CDrawManager* manager = GetDrawManager();
    if (!manager) return E_FAIL;
    CIndexBufferWrapper* self = this;
    return manager->CreateIndexBuffer(GetPath().c_str(), &self, m_byteSize, m_index32, m_usage, m_extraUsage, false);
}

// Takes a reference of its own, so the caller still has to release the one it holds. A null buffer
// leaves the wrapper empty and not loaded.
void CIndexBufferWrapper::SetBuffer(IGFXBuffer* buffer, bool dynamic)
{
    if (m_buffer) m_buffer->Release();
    m_buffer = buffer;
    m_dynamic = dynamic;
    SetLoaded(0);
    if (buffer) {
        buffer->AddRef();
        SetSourceSize(0);
        SetLoaded(1);
    }
}

IGFXBuffer* CIndexBufferWrapper::GetBuffer(bool addRef)
{
    if (m_buffer && addRef) m_buffer->AddRef();
    return m_buffer;
}
