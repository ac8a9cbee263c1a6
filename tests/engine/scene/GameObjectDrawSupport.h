// What the game-object drawing tests share: a hidden window with the draw manager (with or
// without its render thread, reporting shader model 3 or 2), the shipped game-object effects and
// the token model in a graphics folder, a scene looking along +z at the z = 0 plane, and frames
// drawn as the draw manager's scene node draws them.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

#include "engine/foundation/CThread.h"
#include "engine/render/CDrawManager.h"
#include "engine/render/CDrawManagerTask.h"
#include "engine/render/CRenderStateManager.h"
#include "engine/render/CResourceManager.h"
#include "engine/render/DrawManagerThread.h"
#include "engine/scene/CCamera.h"
#include "engine/scene/CScene.h"
#include "engine/scene/SceneNodeUtility.h"
#include "platform/d3d9/DeviceHooks.h"
#include "platform/d3d9/SdlWindow.h"
#include "tests/engine/scene/GameMaterials.h"
#include "tests/engine/scene/SceneDrawSupport.h"
#include "tests/engine/scene/SkinnedModelDrawSupport.h"
#include "tests/support/RenderThreadStart.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestPaths.h"

namespace bxtest {

constexpr const char* kTokenModel = "Gfx\\Models\\token.x";

struct DrawMode {
    bool hardware;
    bool threaded;
};

inline std::string DrawModeName(const ::testing::TestParamInfo<DrawMode>& info)
{
    return std::string(info.param.hardware ? "Hardware" : "Shader") + (info.param.threaded ? "Threaded" : "");
}

class GameObjectDrawTest : public ::testing::TestWithParam<DrawMode> {
protected:
    static constexpr UINT kWidth = 320, kHeight = 240;

    void SetUp() override
    {
        window_ = bx::d3d9::CreateSdlWindow("game objects", kWidth, kHeight, false);
        ASSERT_NE(window_, nullptr);
        manager_ = new CDrawManager;
        manager_->SetThreaded(GetParam().threaded ? 1 : 0);
        SetDrawManager(manager_);
        RegisterGameMaterials();
        namespace fs = std::filesystem;
        const fs::path gfx = dir_.path() / "Gfx";
        fs::create_directories(gfx / "Models");
        fs::create_directories(gfx / "fx");
        for (const char* name : {"GameObject.fx", "GameObjectOutline.fx"})
            fs::copy_file(contentDir() / "Gfx" / "fx" / name, gfx / "fx" / name);
        for (const char* name : {"token.x", "panel.png", "picture.png"})
            fs::copy_file(fixture((std::string("engine/scene/fixtures/models/") + name).c_str()), gfx / "Models" / name);
        ASSERT_EQ(CreateResourceManager(), S_OK);
        ASSERT_EQ(SetResourceBaseFolder("gfx"), S_OK);
        for (const char* pattern : {"*.x", "*.png", "*.fx"})
            ASSERT_EQ(AddResourceFolder(gfx.string().c_str(), pattern), S_OK);
        ASSERT_EQ(InitializeAnimationManager(), S_OK);
        bx::d3d9::SimulateShaderModel2(!GetParam().hardware);
        if (GetParam().threaded) {
            savedWaitLimit_ = CThread::GetWaitLimit();
            CThread::SetWaitLimit(60000);
            thread_ = new CThread(GfxThreadProc, new GfxThreadStart{window_, kWidth, kHeight, 1, 0});
            SetGfxThread(thread_);
            const bool paused = PauseStartedGfxThread(thread_);
            bx::d3d9::SimulateShaderModel2(false);
            ASSERT_TRUE(paused);
            ASSERT_EQ(GetGfxThreadInitResult(), S_OK);
        } else {
            int32_t windowed = 1, multisample = 0;
            const HRESULT hr = manager_->InitializeDevice(window_, kWidth, kHeight, &windowed, &multisample);
            bx::d3d9::SimulateShaderModel2(false);
            ASSERT_EQ(hr, S_OK);
        }
        scene_ = CreateScene();
        ASSERT_NE(scene_, nullptr);
        scene_->SetClearColor(0, 0, 0, 1);
        CCamera* camera = scene_->GetCamera();
        camera->SetViewport(D3DVIEWPORT9{0, 0, kWidth, kHeight, 1.0f, 1000.0f});
        camera->SetYUp(true);
        camera->SetPathMode(true);
        camera->SetPathPose(D3DXVECTOR3(0, 0, -30), D3DXVECTOR3(0, 0, 1));
        camera->Update(0.0f);
        if (thread_) thread_->Resume();
    }

    void TearDown() override
    {
        ReleaseGraphics();
        if (thread_) {
            if (!HasFatalFailure()) OnRenderThread([this] { Unbind(); });
            EXPECT_TRUE(thread_->Stop(1));
            SetGfxThread(nullptr);
            delete thread_;
            CThread::SetWaitLimit(savedWaitLimit_);
        } else if (manager_ && manager_->GetNativeDevice()) {
            Unbind();
        }
        if (manager_) manager_->ReleaseAllTasks();
        if (scene_) scene_->Destroy();
        ShutdownSceneNodeUtility();
        DestroySceneResources();
        DestroyRenderStateManager();
        delete manager_;
        bx::d3d9::DestroySdlWindow(window_);
    }

    // What the test made that the scene or the registries hold; released before the scene goes.
    virtual void ReleaseGraphics() {}

    void Unbind()
    {
        IDirect3DDevice9* device = manager_->GetNativeDevice();
        UnbindDrawState(device);
        device->SetStreamSource(1, nullptr, 0, 0);
    }

    // One frame as the draw manager draws it: the batches unlocked and emptied, the scene updated,
    // cleared and walked (the graphics add their copies), then the batch pass.
    void Frame()
    {
        if (!thread_) manager_->ExecuteTaskPass();
        manager_->UpdateRegisteredScenes();
        manager_->PrepareRegisteredScenes();
        scene_->Update(1.0f / 60);
        scene_->SetFlags(1);
        scene_->Render();
        scene_->SetFlags(0);
        scene_->BeginRender();
        scene_->RenderBatches();
        scene_->EndRender();
        scene_->SetFlags(1);
    }

    // Frames until done() (asked on the drawing thread after each frame) holds; false after 600.
    bool FramesUntil(const std::function<bool()>& done)
    {
        bool met = false;
        auto run = [&] {
            for (int i = 0; i < 600 && !met; ++i) {
                if (thread_ && i) return;   // one frame a pass on the render thread
                Frame();
                met = done();
            }
        };
        if (!thread_) {
            run();
            return met;
        }
        for (int pass = 0; pass < 600 && !met; ++pass) OnRenderThread(run);
        return met;
    }

    // Runs the work on the render thread between two of its task passes and waits for it.
    void OnRenderThread(const std::function<void()>& work)
    {
        class Task : public CDrawManagerTask {
        public:
            explicit Task(const std::function<void()>& w) : work_(w) {}
            void Execute() override
            {
                work_();
                done.store(true);
                Complete();
            }
            std::atomic<bool> done{false};

        private:
            const std::function<void()>& work_;
        };
        auto* task = new Task(work);
        task->AddRef();
        manager_->QueueTask(task);
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (!task->done.load() && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        EXPECT_TRUE(task->done.load());
        task->Release();
    }

    IDirect3DDevice9* Device() { return manager_->GetNativeDevice(); }

    // The screen position of a point (of the z = 0 plane unless z is given).
    D3DXVECTOR2 Screen(float x, float y, float z = 0)
    {
        D3DXVECTOR2 p;
        scene_->GetCamera()->ProjectToScreen(&p, D3DXVECTOR3(x, y, z));
        return p;
    }
    uint32_t PixelAt(float x, float y, float z = 0)
    {
        const D3DXVECTOR2 p = Screen(x, y, z);
        return ScenePixelAt(Device(), static_cast<int>(std::lround(p.x)), static_cast<int>(std::lround(p.y)));
    }

    unsigned long savedWaitLimit_ = 10000;
    TempDir dir_;
    HWND window_ = nullptr;
    CDrawManager* manager_ = nullptr;
    CThread* thread_ = nullptr;
    CScene* scene_ = nullptr;
};

// The channel that dominates a pixel (at least twice the others and not near black): 'r', 'g',
// 'b', or 0 for black, grey or mixed colours. Lighting changes the brightness, not the hue.
inline char Hue(uint32_t pixel)
{
    const int r = (pixel >> 16) & 0xFF, g = (pixel >> 8) & 0xFF, b = pixel & 0xFF;
    if (r >= 16 && r >= 2 * g && r >= 2 * b) return 'r';
    if (g >= 16 && g >= 2 * r && g >= 2 * b) return 'g';
    if (b >= 16 && b >= 2 * r && b >= 2 * g) return 'b';
    return 0;
}

} // namespace bxtest
