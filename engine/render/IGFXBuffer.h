// A vertex or index buffer of the engine, and its Direct3D 9 access view.
#pragma once

#include <cstdint>

#include "engine/render/ICoreUnknown.h"
#include "platform/d3d9/D3D9.h"

// {2E15375C-6D2B-46D2-A4F3-1D48EAF12F6D}
inline constexpr GUID IID_IGFXBuffer9 = {0x2e15375c, 0x6d2b, 0x46d2, {0xa4, 0xf3, 0x1d, 0x48, 0xea, 0xf1, 0x2f, 0x6d}};

class IGFXBuffer : public ICoreUnknown {
public:
    ~IGFXBuffer() override = default;
    virtual int32_t GetBufferKind() = 0;   // 0 vertex, 1 index
    virtual uint32_t GetByteSize() = 0;
    virtual uint32_t GetIndexSize() = 0;   // 2 or 4 for index buffers made by the renderer, else 0
    // Locks the whole buffer with the map mode's flags; without wait a busy buffer answers at once.
    virtual HRESULT Map(int32_t mode, void** data, bool wait) = 0;
    // Unlocks and takes the native buffer's size as the buffer's size.
    virtual void Unmap() = 0;
};

class IGFXBuffer9 : public ICoreUnknown {
public:
    virtual IDirect3DVertexBuffer9* GetNativeVertexBuffer() = 0;   // one reference; null unless kind 0
    virtual IDirect3DIndexBuffer9* GetNativeIndexBuffer() = 0;     // one reference; null unless kind 1
};
