// The two faces a background picture node shows its users: its screen rectangle and stored
// transform, and its tint.
#pragma once

#include <cstdint>

#include "engine/render/ICoreUnknown.h"
#include "platform/d3d9/D3DXMath.h"

// {A0AFFA69-F4CE-4898-8EA1-9F2A94DF2E34}
inline constexpr GUID IID_IBackground = {0xa0affa69, 0xf4ce, 0x4898, {0x8e, 0xa1, 0x9f, 0x2a, 0x94, 0xdf, 0x2e, 0x34}};
// {58C00E43-93F3-41FD-BA2C-F997E048E77F}
inline constexpr GUID IID_IColoredNode = {0x58c00e43, 0x93f3, 0x41fd, {0xba, 0x2c, 0xf9, 0x97, 0xe0, 0x48, 0xe7, 0x7f}};

class IBackground : public ICoreUnknown {
public:
    // The picture's rectangle in screen pixels (right and bottom are the far edges).
    virtual HRESULT SetRect(const RECT& rect) = 0;
    // Only stored: the picture stays in screen pixels whatever the transform.
    virtual HRESULT SetTransform(const D3DXMATRIX* matrix) = 0;
    virtual HRESULT GetScreenBounds(RECT* out) = 0;   // not available: E_NOTIMPL
    virtual const D3DXMATRIX* GetTransform() = 0;
};

class IColoredNode : public ICoreUnknown {
public:
    // E_INVALIDARG for an index other than 0 or a missing colour (r, g, b, a).
    virtual HRESULT SetColor(uint32_t index, const float* colour) = 0;
    // Copies the colour out when the index is 0 and out is given; the stored colour's address.
    virtual const float* GetColor(uint32_t index, float* out) = 0;
    virtual int32_t GetColorCount() = 0;
};
