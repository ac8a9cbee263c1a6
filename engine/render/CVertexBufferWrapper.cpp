// The vertex buffer wrapper.
#include "engine/render/CVertexBufferWrapper.h"

#include "engine/render/CDrawManager.h"
#include "engine/render/IGFXBuffer.h"

// Holds one counted reference to a device vertex buffer and can have the draw manager make it
// again after a loss. ReleaseObject drops the buffer and the vertex count but keeps byte size and
// usages, which Reload passes on; Unload clears the size too. Usage 0 skips both device-loss
// steps.
CVertexBufferWrapper::~CVertexBufferWrapper()
{
    // Must happen here: once this destructor ends, the base destructor can no longer reach
    // m_buffer through a virtual call.
    CVertexBufferWrapper::ReleaseObject();
}

void CVertexBufferWrapper::ResetParameters()
{
    SetVertexCount(0);
    m_elementCapacity = 0;
    m_byteSize = 0;
}

void CVertexBufferWrapper::Unload()
{
    ReleaseObject();
    CGraphicWrapper::Unload();
    ResetParameters();
}

HRESULT CVertexBufferWrapper::Restore() { return m_usage != 0 ? Reload() : S_OK; }

HRESULT CVertexBufferWrapper::Invalidate() { return m_usage != 0 ? ReleaseObject() : S_OK; }

HRESULT CVertexBufferWrapper::ReleaseObject()
{
    if (m_buffer) {
        m_buffer->Release();
        m_buffer = nullptr;
    }
    SetVertexCount(0);
    SetLoaded(0);
    return S_OK;
}

HRESULT CVertexBufferWrapper::Reload()
{
    if (IsLoaded()) return S_OK;
    CDrawManager* manager = GetDrawManager();
    if (!manager) return E_FAIL;
    CVertexBufferWrapper* self = this;
    return manager->CreateVertexBuffer(GetPath().c_str(), &self, m_byteSize, m_usage, m_extraUsage, false);
}

void CVertexBufferWrapper::SetBuffer(IGFXBuffer* buffer, bool dynamic)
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

IGFXBuffer* CVertexBufferWrapper::GetBuffer(bool addRef)
{
    if (m_buffer && addRef) m_buffer->AddRef();
    return m_buffer;
}
