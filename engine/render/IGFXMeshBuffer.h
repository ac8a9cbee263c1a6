// A D3DX data buffer of the engine (adjacency, remap tables, bone combinations, error texts),
// and its Direct3D 9 access view.
#pragma once

#include <cstdint>

#include "engine/render/ICoreUnknown.h"
#include "platform/d3d9/D3DXBuffer.h"

// {FEEB1AB3-7C84-4531-9AC4-DECDC30A4228}
inline constexpr GUID IID_IGFXMeshBuffer9 = {0xfeeb1ab3, 0x7c84, 0x4531, {0x9a, 0xc4, 0xde, 0xcd, 0xc3, 0x0a, 0x42, 0x28}};

class IGFXMeshBuffer : public ICoreUnknown {
public:
    ~IGFXMeshBuffer() override = default;
    virtual void* GetBufferPointer() = 0;   // null without a buffer
    virtual uint32_t GetBufferSize() = 0;   // 0 without a buffer
};

class IGFXMeshBuffer9 : public ICoreUnknown {
public:
    // Holds the buffer with a reference of its own (used once, on a fresh object).
    virtual void SetNativeBuffer(ID3DXBuffer* buffer) = 0;
    virtual ID3DXBuffer* GetNativeBuffer() = 0;   // one reference
};
