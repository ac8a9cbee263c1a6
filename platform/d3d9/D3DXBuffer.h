// ID3DXBuffer: a reference-counted block of bytes that D3DX hands out (compiled code, error texts,
// adjacency and remap tables).
#pragma once

#include "platform/d3d9/D3DXCommon.h"

// {8BA5FB08-5195-40E2-AC58-0D989C3A0102}
inline constexpr GUID IID_ID3DXBuffer = {0x8ba5fb08, 0x5195, 0x40e2, {0xac, 0x58, 0x0d, 0x98, 0x9c, 0x3a, 0x01, 0x02}};

struct ID3DXBuffer : public IUnknown {
    virtual LPVOID GetBufferPointer() = 0;
    virtual DWORD GetBufferSize() = 0;
};
using LPD3DXBUFFER = ID3DXBuffer*;

// A zero-filled buffer of the given size with one reference.
HRESULT D3DXCreateBuffer(DWORD numBytes, LPD3DXBUFFER* buffer);
