// The skinned-model code's shared working palette of bone matrices, filled before each skinned
// draw; the renderer's hierarchy allocator grows it to the largest bone palette it meets.
#pragma once

#include <cstdint>

#include "engine/render/ICoreUnknown.h"

struct D3DXMATRIX;

// {5B0C1E9A-3D27-4F6E-9A41-7C2E8D3B6F10}
inline constexpr GUID IID_ISkinnedModelWorkingPalette = {0x5b0c1e9a, 0x3d27, 0x4f6e, {0x9a, 0x41, 0x7c, 0x2e, 0x8d, 0x3b, 0x6f, 0x10}};

class ISkinnedModelWorkingPalette : public ICoreUnknown {
public:
    ~ISkinnedModelWorkingPalette() override = default;
    virtual uint32_t GetSize() = 0;
    // Replaces the array (contents undefined): count 0 leaves none; size 0 and E_OUTOFMEMORY
    // when it cannot be allocated.
    virtual HRESULT SetSize(uint32_t count) = 0;
    virtual D3DXMATRIX* GetMatrix(uint32_t index) = 0;   // null when index is not below the size
    virtual D3DXMATRIX* GetMatrices() = 0;
    virtual uint32_t GetCapacity() = 0;          // in bone matrices
    virtual HRESULT Resize(uint32_t count) = 0;  // grows to count matrices; negative on failure
};

// A new, empty palette with one reference for the caller, or null.
ISkinnedModelWorkingPalette* CreateWorkingPalette();
