// The device test fixture: window, device and read-back.
#include "tests/platform/d3d9/DeviceFixture.h"

#include <cstdlib>
#include <cstring>

#include "platform/d3d9/SdlWindow.h"

namespace bx::d3d9::test {

// Gives each test its own window, IDirect3D9 object and hardware device, and frees them in reverse
// order. The fatal assertions stop SetUp at the first failure, but gtest still calls TearDown,
// which is why that tests each pointer. In between, tests draw with DrawRect, fetch pixels with
// ReadTarget and compare them with NearColor.
void DeviceTest::SetUp()
{
    window_ = CreateSdlWindow("device test", kWidth, kHeight, false);
    ASSERT_NE(window_, nullptr);
    d3d_ = Direct3DCreate9(D3D_SDK_VERSION);
    ASSERT_NE(d3d_, nullptr);
    params_.BackBufferWidth = kWidth;
    params_.BackBufferHeight = kHeight;
    params_.BackBufferFormat = D3DFMT_X8R8G8B8;
    params_.BackBufferCount = 1;
    params_.SwapEffect = D3DSWAPEFFECT_DISCARD;
    params_.hDeviceWindow = window_;
    params_.Windowed = TRUE;
    params_.EnableAutoDepthStencil = TRUE;
    params_.AutoDepthStencilFormat = D3DFMT_D24S8;
    params_.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
    ASSERT_EQ(d3d_->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window_, D3DCREATE_HARDWARE_VERTEXPROCESSING,
                                 &params_, &device_),
              D3D_OK);
    // Reset puts render states back to their defaults, so a test that resets the device must set
    // what it needs again.
    device_->SetRenderState(D3DRS_LIGHTING, FALSE);
    device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
}

void DeviceTest::TearDown()
{
    if (device_) {
        // Live resources hold references to the device, so a count above zero here means the test
        // leaked one.
        EXPECT_EQ(device_->Release(), 0u);
    }
    if (d3d_) d3d_->Release();
    if (window_) DestroySdlWindow(window_);
}

std::vector<uint32_t> DeviceTest::ReadTarget(IDirect3DSurface9* target)
{
    std::vector<uint32_t> pixels;
    IDirect3DSurface9* source = target;
    if (!source && device_->GetRenderTarget(0, &source) != D3D_OK) return pixels;
    // GetRenderTarget returns its surface with a reference added; adding one to the caller's
    // surface lets the single Release below serve both cases.
    if (target) source->AddRef();
    D3DSURFACE_DESC desc{};
    source->GetDesc(&desc);
    IDirect3DSurface9* copy = nullptr;
    // GetRenderTargetData needs a system memory surface of the same size and format as the source.
    if (device_->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM, &copy, nullptr) ==
            D3D_OK &&
        device_->GetRenderTargetData(source, copy) == D3D_OK) {
        D3DLOCKED_RECT locked{};
        if (copy->LockRect(&locked, nullptr, D3DLOCK_READONLY) == D3D_OK) {
            pixels.resize(static_cast<size_t>(desc.Width) * desc.Height);
            // Pitch can exceed Width * 4, so rows are copied one by one into a packed array where
            // pixel (x, y) is at y * Width + x. The formats read must have 32 bits per pixel.
            for (UINT y = 0; y < desc.Height; ++y)
                std::memcpy(&pixels[static_cast<size_t>(y) * desc.Width],
                            static_cast<const uint8_t*>(locked.pBits) + static_cast<size_t>(y) * locked.Pitch,
                            desc.Width * 4);
            copy->UnlockRect();
        }
    }
    if (copy) copy->Release();
    source->Release();
    return pixels;
}

void DeviceTest::DrawRect(float left, float top, float right, float bottom, D3DCOLOR color, float z)
{
    // Both triangles run clockwise on screen when left < right and top < bottom, so they also
    // survive the default culling.
    const ScreenVertex v[6] = {{left, top, z, 1, color},    {right, top, z, 1, color}, {left, bottom, z, 1, color},
                               {left, bottom, z, 1, color}, {right, top, z, 1, color}, {right, bottom, z, 1, color}};
    device_->SetFVF(kScreenFvf);
    ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, v, sizeof(ScreenVertex)), D3D_OK);
}

::testing::AssertionResult NearColor(uint32_t actual, uint32_t expected, int tolerance)
{
    // Shifts 0, 8 and 16 compare blue, green and red; the top byte is ignored. With tolerance 2,
    // 0xFD against 0xFF passes and 0xFC fails.
    for (int shift = 0; shift <= 16; shift += 8) {
        const int a = static_cast<int>((actual >> shift) & 0xFF), e = static_cast<int>((expected >> shift) & 0xFF);
        if (std::abs(a - e) > tolerance)
            return ::testing::AssertionFailure() << std::hex << "0x" << actual << " is not near 0x" << expected;
    }
    return ::testing::AssertionSuccess();
}

} // namespace bx::d3d9::test
