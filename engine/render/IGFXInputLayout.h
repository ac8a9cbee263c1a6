// A vertex layout (declaration) of the engine, and its Direct3D 9 access view.
#pragma once

#include <cstdint>

#include "engine/render/GFXTypes.h"
#include "engine/render/ICoreUnknown.h"
#include "platform/d3d9/D3D9.h"

// {E242F4DA-D2CF-485C-B1EE-190D3A7BE058}
inline constexpr GUID IID_IGFXInputLayout9 = {0xe242f4da, 0xd2cf, 0x485c, {0xb1, 0xee, 0x19, 0x0d, 0x3a, 0x7b, 0xe0, 0x58}};

class IGFXInputLayout : public ICoreUnknown {
public:
    ~IGFXInputLayout() override = default;
    // The creator's element array the layout was made from (not copied: the creator keeps it).
    virtual const GFXInputElement* GetElements() = 0;
    virtual int32_t GetElementCount() = 0;
};

class IGFXInputLayout9 : public ICoreUnknown {
public:
    virtual IDirect3DVertexDeclaration9* GetNativeDeclaration() = 0;   // one reference
};
