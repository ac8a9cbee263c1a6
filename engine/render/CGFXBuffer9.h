// A Direct3D 9 vertex or index buffer behind the engine's buffer interface.
#pragma once

#include "engine/render/CGFXObject9.h"
#include "engine/render/IGFXBuffer.h"

class CGFXBuffer9 : public CGFXObject9<IGFXBuffer, IGFXBuffer9, IID_IGFXBuffer9> {
public:
    CGFXBuffer9() = default;
    ~CGFXBuffer9() override;

    // Fill once: the object takes over the caller's reference on the native buffer.
    void SetVertexBuffer(IDirect3DVertexBuffer9* buffer, uint32_t size);
    void SetIndexBuffer(IDirect3DIndexBuffer9* buffer, uint32_t size, uint32_t indexSize);

    int32_t GetBufferKind() override { return m_kind; }
    uint32_t GetByteSize() override { return m_size; }
    uint32_t GetIndexSize() override { return m_indexSize; }
    HRESULT Map(int32_t mode, void** data, bool wait) override;
    void Unmap() override;

    IDirect3DVertexBuffer9* GetNativeVertexBuffer() override;
    IDirect3DIndexBuffer9* GetNativeIndexBuffer() override;

private:
    int32_t m_kind = 0;
    uint32_t m_size = 0;          // bytes
    uint32_t m_indexSize = 0;     // bytes per index
    IDirect3DVertexBuffer9* m_vertexBuffer = nullptr;
    IDirect3DIndexBuffer9* m_indexBuffer = nullptr;
};
