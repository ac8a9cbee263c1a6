// The engine's device object: the graphics device a driver created, and its Direct3D 9 view.
#pragma once

#include <cstdint>

#include "engine/render/ICoreUnknown.h"
#include "platform/d3d9/D3D9.h"

// {F4C962EB-665C-4B0F-9AF1-B1FA614C232A}
inline constexpr GUID IID_IGFXDevice9 = {0xf4c962eb, 0x665c, 0x4b0f, {0x9a, 0xf1, 0xb1, 0xfa, 0x61, 0x4c, 0x23, 0x2a}};

class IGFXDevice : public ICoreUnknown {
public:
    ~IGFXDevice() override = default;
    virtual const char* GetName() = 0;
    virtual uint32_t GetValue() = 0;   // not set by the Direct3D 9 device
};

class IGFXDevice9 : public ICoreUnknown {
public:
    virtual IDirect3DDevice9* GetNativeDevice() = 0;               // one reference
    virtual void SetNativeDevice(IDirect3DDevice9* device) = 0;    // adds its own reference
};
