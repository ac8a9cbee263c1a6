// A hidden window with an unthreaded draw manager whose device is made on the test's thread.
#pragma once

#include <gtest/gtest.h>

#include "engine/render/CDrawManager.h"
#include "engine/render/D3D9RendererUtility.h"
#include "platform/d3d9/SdlWindow.h"

namespace bxtest {

class DrawManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window_ = bx::d3d9::CreateSdlWindow("draw manager test", 64, 48, false);
        ASSERT_NE(window_, nullptr);
        manager_ = new CDrawManager;
        SetDrawManager(manager_);
        int32_t windowed = 1, multisample = 0;
        ASSERT_EQ(manager_->InitializeDevice(window_, 64, 48, &windowed, &multisample), S_OK);
        device_ = manager_->GetNativeDevice();
        ASSERT_NE(device_, nullptr);
    }
    void TearDown() override
    {
        delete manager_;
        EXPECT_EQ(GetDrawManager(), nullptr);
        bx::d3d9::DestroySdlWindow(window_);
    }

    // The engine render state that maps to the Direct3D 9 state.
    static int32_t EngineState(uint32_t d3dState)
    {
        for (int32_t n = 0; n <= 102; ++n)
            if (D3D9RendererUtility::GetD3DRenderState(n) == d3dState) return n;
        return -1;
    }

    HWND window_ = nullptr;
    CDrawManager* manager_ = nullptr;
    IDirect3DDevice9* device_ = nullptr;
};

} // namespace bxtest
