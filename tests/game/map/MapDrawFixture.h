// What the map drawing tests share: the game's draw manager on an offscreen window, with or
// without its render thread, the resource manager over the shipped effects and the map's
// pictures, the basic effect manager, work run on the device's thread, and pixel reads.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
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

// What a queued task and the thread waiting for it share. A wait that runs out withdraws the
// task: one that has not started never does its work, and one in the middle of a pass is waited
// for, so that no task touches the test's objects once the wait has returned.
class TaskTicket {
public:
    // The task's side, around each pass of its work: false once withdrawn (do nothing then).
    bool Enter()
    {
        std::lock_guard<std::mutex> hold(m_lock);
        if (m_withdrawn) return false;
        m_running = true;
        return true;
    }
    void Leave(bool finished)
    {
        {
            std::lock_guard<std::mutex> hold(m_lock);
            m_running = false;
            m_finished = m_finished || finished;
        }
        m_changed.notify_all();
    }
    bool Finished()
    {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_finished;
    }
    // The waiter's side: no pass starts after this; false when a running pass outlasts the bound.
    bool Withdraw(std::chrono::seconds bound)
    {
        std::unique_lock<std::mutex> hold(m_lock);
        m_withdrawn = true;
        return m_changed.wait_for(hold, bound, [this] { return !m_running; });
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_running = false;
    bool m_finished = false;
    bool m_withdrawn = false;
};

// Runs a function on the device's thread once and completes.
// The queue holds the task's only reference; the caller waits on the shared ticket.
class FunctionTask : public CDrawManagerTask {
public:
    FunctionTask(std::function<void()> f, std::shared_ptr<TaskTicket> ticket)
        : m_f(std::move(f)), m_ticket(std::move(ticket))
    {
    }
    const char* GetName() override { return "FunctionTask"; }
    void Execute() override
    {
        if (m_ticket->Enter()) {
            m_f();
            m_ticket->Leave(true);
        }
        Complete();
    }

private:
    std::function<void()> m_f;
    std::shared_ptr<TaskTicket> m_ticket;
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
        auto ticket = std::make_shared<TaskTicket>();
        GetDrawManager()->QueueTask(new FunctionTask(std::move(f), ticket));
        ASSERT_TRUE(Await(*ticket)) << "a task on the device's thread did not finish in time";
    }

    // Waits for a queued task's ticket; when the wait runs out the task is withdrawn before this
    // returns false. A pass still running past a second bound ends the program: returning would
    // let it use what the caller is about to free.
    bool Await(TaskTicket& ticket)
    {
        if (WaitFor([&] { return ticket.Finished(); })) return true;
        if (!ticket.Withdraw(std::chrono::seconds(60))) {
            std::fprintf(stderr, "a task on the device's thread is still running after the wait ran out\n");
            std::abort();
        }
        return ticket.Finished();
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
