// A hidden window and a windowed device on it, with pixel read-back, for the device tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/d3d9/D3D9.h"

namespace bx::d3d9::test {

// Pre-transformed vertex with a colour (D3DFVF_XYZRHW | D3DFVF_DIFFUSE).
struct ScreenVertex {
    float x, y, z, rhw;
    D3DCOLOR color;
};
// Pre-transformed vertex with a texture coordinate (D3DFVF_XYZRHW | D3DFVF_TEX1).
struct ScreenTexVertex {
    float x, y, z, rhw;
    float u, v;
};
inline constexpr DWORD kScreenFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE;
inline constexpr DWORD kScreenTexFvf = D3DFVF_XYZRHW | D3DFVF_TEX1;

class DeviceTest : public ::testing::Test {
protected:
    static constexpr UINT kWidth = 32;
    static constexpr UINT kHeight = 32;

    void SetUp() override;
    void TearDown() override;

    // Pixels of render target 0 (0xAARRGGBB, top row first), read through GetRenderTargetData.
    std::vector<uint32_t> ReadTarget(IDirect3DSurface9* target = nullptr);
    uint32_t Pixel(int x, int y) { return ReadTarget()[static_cast<size_t>(y) * width_ + x] & 0x00FFFFFFu; }
    // A rectangle of pre-transformed, coloured vertices as two triangles (list).
    void DrawRect(float left, float top, float right, float bottom, D3DCOLOR color, float z = 0.5f);

    HWND window_ = nullptr;
    IDirect3D9* d3d_ = nullptr;
    IDirect3DDevice9* device_ = nullptr;
    D3DPRESENT_PARAMETERS params_{};
    UINT width_ = kWidth, height_ = kHeight;
};

// Channel-wise comparison of 0x00RRGGBB values within a tolerance.
::testing::AssertionResult NearColor(uint32_t actual, uint32_t expected, int tolerance = 2);

} // namespace bx::d3d9::test
