// A hidden window and a Direct3D 9 renderer for it, with helpers to choose settings and create
// the device the way the draw manager does.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/render/CD3D9Renderer.h"
#include "engine/render/CD3D9RendererSettings.h"
#include "engine/render/CGFXObject9.h"
#include "engine/render/IRendererDriver.h"
#include "platform/d3d9/DeviceHooks.h"
#include "platform/d3d9/SdlWindow.h"
#include "tests/engine/foundation/FoundationTestLog.h"

namespace bxtest {

class RendererTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window_ = bx::d3d9::CreateSdlWindow("renderer test", 64, 48, false);
        ASSERT_NE(window_, nullptr);
        ASSERT_EQ(CreateD3D9Renderer(&renderer_, window_), S_OK);
    }
    void TearDown() override
    {
        bx::d3d9::SetDeviceCreationSampleLimit(bx::d3d9::kNoDeviceCreationSampleLimit);
        if (renderer_) {
            EXPECT_EQ(renderer_->Release(), 0);
        }
        bx::d3d9::DestroySdlWindow(window_);
    }

    CD3D9RendererSettings* Settings() { return static_cast<CD3D9RendererSettings*>(renderer_->GetSettings()); }

    // Preferences as the draw manager gives them, then enumeration and the initial choice.
    HRESULT Choose(bool windowed, int32_t multisample = 0)
    {
        renderer_->SetPreferredMultisampleTypeUnchecked(multisample);
        renderer_->SetUsesDepthBuffer(true);
        if (windowed)
            renderer_->SetRequiresWindowed(true);
        else
            renderer_->SetRequiresFullscreen(true);
        const HRESULT hr = renderer_->EnumerateDevices(nullptr);
        if (FAILED(hr)) return hr;
        bool preference = windowed;
        return renderer_->ChooseInitialSettings(&preference);
    }

    // A windowed 64 x 48 device without multisampling.
    void MakeDevice()
    {
        ASSERT_EQ(Choose(true), S_OK);
        renderer_->SetDisplayMode(64, 48, 0, 22);
        ASSERT_EQ(renderer_->InitializeDriver(false), S_OK);
    }

    // The native device with a reference (the test releases it).
    IDirect3DDevice9* NativeDevice()
    {
        IRendererDriver* driver = renderer_->GetDriver();
        auto* d3d9 = QueryAccess<ID3D9RendererDriver>(driver, IID_ID3D9RendererDriver);
        driver->Release();
        if (!d3d9) return nullptr;
        IDirect3DDevice9* device = d3d9->GetNativeDevice();
        d3d9->Release();
        return device;
    }

    HWND window_ = nullptr;
    IRenderer* renderer_ = nullptr;
};

} // namespace bxtest
