// What the map drawing tests share: the game's draw manager on an offscreen window, with or
// without its render thread, the resource manager over the shipped effects and the map's
// pictures, the basic effect manager, work run on the device's thread, and pixel reads.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "engine/foundation/CThread.h"
#include "engine/render/CDrawManager.h"
#include "engine/render/CDrawManagerTask.h"
#include "engine/render/CRenderStateManager.h"
#include "engine/render/CResourceManager.h"
#include "engine/render/DrawManagerThread.h"
#include "game/map/CBXEffectManager.h"
#include "game/shell/CBXDrawManager.h"
#include "platform/d3d9/D3D9Interfaces.h"
#include "platform/d3d9/SdlWindow.h"
#include "tests/support/TestPaths.h"

namespace maptest {

// Runs a function on the device's thread once and completes.
// The queue holds the task's only reference; the caller watches the shared flag.
class FunctionTask : public CDrawManagerTask {
public:
    FunctionTask(std::function<void()> f, std::shared_ptr<std::atomic<bool>> finished)
        : m_f(std::move(f)), m_finished(std::move(finished))
    {
    }
    const char* GetName() override { return "FunctionTask"; }
    void Execute() override
    {
        m_f();
        m_finished->store(true);
        Complete();
    }

private:
    std::function<void()> m_f;
    std::shared_ptr<std::atomic<bool>> m_finished;
};

inline std::string MapFolder() { return (bxtest::contentDir() / "Data/English/Maps/USA").string(); }

class MapDrawFixture : public ::testing::TestWithParam<int> {
protected:
    bool Threaded() const { return GetParam() != 0; }

    void StartDevice(int width, int height)
    {
        width_ = width;
        height_ = height;
        window_ = bx::d3d9::CreateSdlWindow("map draw test", width, height, false);
        ASSERT_NE(window_, nullptr);
        ASSERT_EQ(CreateResourceManager(), S_OK);
        ASSERT_EQ(SetResourceBaseFolder("gfx"), S_OK);
        ASSERT_EQ(AddResourceFolder((bxtest::contentDir() / "Gfx").string().c_str(), "*.fx"), S_OK);
        int32_t windowed = 1, multisample = 0;
        ASSERT_EQ(CreateDrawManager(window_, width, height, &windowed, &multisample, Threaded() ? 1 : 0, 0, 0), S_OK);
        if (Threaded()) GetGfxThread()->Resume();
        started_ = true;
    }

    void TearDown() override
    {
        // The device holds what the last draw left bound, and that holds the device.
        if (started_ && GetDrawManager() && GetDrawManager()->GetNativeDevice())
            OnDevice([] {
                IDirect3DDevice9* device = GetDrawManager()->GetNativeDevice();
                device->SetStreamSource(0, nullptr, 0, 0);
                device->SetIndices(nullptr);
                device->SetVertexDeclaration(nullptr);
                device->SetVertexShader(nullptr);
                device->SetPixelShader(nullptr);
                for (DWORD stage = 0; stage < 8; ++stage) device->SetTexture(stage, nullptr);
            });
        CBXEffectManager::DestroyInstance();
        if (started_) delete GetDrawManager();
        DestroyRenderStateManager();
        if (CResourceManager* m = GetResourceManager())
            while (m->Release() > 0) {
            }
        if (window_) bx::d3d9::DestroySdlWindow(window_);
    }

    // Runs f on the device's thread and waits for it.
    void OnDevice(std::function<void()> f)
    {
        if (!Threaded()) {
            f();
            return;
        }
        auto finished = std::make_shared<std::atomic<bool>>(false);
        GetDrawManager()->QueueTask(new FunctionTask(std::move(f), finished));
        ASSERT_TRUE(WaitFor([&] { return finished->load(); }));
    }

    // Lets queued work run: passes of the task queue here, or the render thread's own.
    void Pump(int passes = 3)
    {
        for (int i = 0; i < passes; ++i) {
            if (Threaded()) OnDevice([] {});
            else GetDrawManager()->ExecuteTaskPass();
        }
    }

    template <class Pred>
    bool WaitFor(Pred pred)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!pred()) {
            if (std::chrono::steady_clock::now() > end) return false;
            if (!Threaded()) GetDrawManager()->ExecuteTaskPass();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    // The back buffer's pixel as 0xRRGGBB (device thread only).
    static uint32_t PixelAt(int x, int y)
    {
        IDirect3DDevice9* device = GetDrawManager()->GetNativeDevice();
        uint32_t pixel = 0;
        IDirect3DSurface9* target = nullptr;
        if (!device || device->GetRenderTarget(0, &target) != D3D_OK) return 0;
        D3DSURFACE_DESC desc{};
        target->GetDesc(&desc);
        IDirect3DSurface9* copy = nullptr;
        if (x >= 0 && y >= 0 && static_cast<UINT>(x) < desc.Width && static_cast<UINT>(y) < desc.Height &&
            device->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM, &copy,
                                                nullptr) == D3D_OK &&
            device->GetRenderTargetData(target, copy) == D3D_OK) {
            D3DLOCKED_RECT locked{};
            if (copy->LockRect(&locked, nullptr, D3DLOCK_READONLY) == D3D_OK) {
                std::memcpy(&pixel, static_cast<const char*>(locked.pBits) + y * locked.Pitch + x * 4, 4);
                copy->UnlockRect();
            }
        }
        if (copy) copy->Release();
        target->Release();
        return pixel & 0x00FFFFFFu;
    }

    // Whether every channel lies within the tolerance.
    static bool Near(uint32_t pixel, uint32_t expected, int tolerance)
    {
        for (int shift : {0, 8, 16}) {
            const int a = static_cast<int>((pixel >> shift) & 0xFF), b = static_cast<int>((expected >> shift) & 0xFF);
            if (std::abs(a - b) > tolerance) return false;
        }
        return true;
    }

    static void Clear(uint32_t colour)
    {
        IDirect3DDevice9* device = GetDrawManager()->GetNativeDevice();
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, colour, 1.0f, 0);
    }

    HWND window_ = nullptr;
    int width_ = 0, height_ = 0;
    bool started_ = false;
};

inline std::string Hex(uint32_t v)
{
    char text[16];
    std::snprintf(text, sizeof(text), "%06x", v);
    return text;
}

} // namespace maptest
