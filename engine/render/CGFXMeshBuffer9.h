// A D3DX data buffer behind the engine's mesh buffer interface.
#pragma once

#include "engine/render/CGFXObject9.h"
#include "engine/render/IGFXMeshBuffer.h"

// Keeps a reference to an ID3DXBuffer and exposes its bytes, reading as null and size 0 while no
// buffer is set.
class CGFXMeshBuffer9 : public CGFXObject9<IGFXMeshBuffer, IGFXMeshBuffer9, IID_IGFXMeshBuffer9> {
public:
    CGFXMeshBuffer9() = default;
    ~CGFXMeshBuffer9() override { SafeRelease(m_buffer); }

    void* GetBufferPointer() override { return m_buffer ? m_buffer->GetBufferPointer() : nullptr; }
    uint32_t GetBufferSize() override { return m_buffer ? m_buffer->GetBufferSize() : 0; }

    void SetNativeBuffer(ID3DXBuffer* buffer) override
    {
        // Adding the new reference before dropping the old keeps the buffer alive when the same
        // one is set again.
        if (buffer) buffer->AddRef();
        SafeRelease(m_buffer);
        m_buffer = buffer;
    }
    // The caller gets a reference of its own to release.
    ID3DXBuffer* GetNativeBuffer() override
    {
        if (m_buffer) m_buffer->AddRef();
        return m_buffer;
    }

private:
    ID3DXBuffer* m_buffer = nullptr;
};
