// What the candidate-figure tests share: a hidden window with the draw manager (with or without
// its render thread), the candidate effects and the small figure models in a graphics folder, a
// scene looking along +z at the figure, frames drawn as the draw manager draws them, and a figure
// of the fixture models put together as a configuration would.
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
#include "engine/render/CTextureWrapper.h"
#include "engine/render/DrawManagerThread.h"
#include "engine/scene/CCamera.h"
#include "engine/scene/CScene.h"
#include "engine/scene/SceneNodeUtility.h"
#include "game/candidate/CCandidateGraphic.h"
#include "platform/d3d9/D3DXTexture.h"
#include "platform/d3d9/SdlWindow.h"
#include "tests/engine/scene/GameMaterials.h"
#include "tests/engine/scene/SceneDrawSupport.h"
#include "tests/engine/scene/SkinnedModelDrawSupport.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestPaths.h"

namespace bxtest {

class FigureTest : public ::testing::TestWithParam<bool> {
protected:
    static constexpr UINT kWidth = 320, kHeight = 240;

    FigureTest() = default;
    // A window of another size than the tests' usual one (benchmarks draw at a game's size).
    FigureTest(UINT width, UINT height) : width_(width), height_(height) {}

    bool Threaded() const { return GetParam(); }

    void SetUp() override
    {
        window_ = bx::d3d9::CreateSdlWindow("candidate figure", width_, height_, false);
        ASSERT_NE(window_, nullptr);
        manager_ = new CDrawManager;
        manager_->SetThreaded(Threaded() ? 1 : 0);
        SetDrawManager(manager_);
        RegisterGameMaterials();
        RegisterCandidateGraphicServices();
        namespace fs = std::filesystem;
        const fs::path gfx = dir_.path() / "Gfx";
        fs::create_directories(gfx / "CandidateElements");
        fs::create_directories(gfx / "fx");
        for (const char* name : {"Candidate.fx", "Candidate_InGame.fx", "CandidateOutline.fx"})
            fs::copy_file(contentDir() / "Gfx" / "fx" / name, gfx / "fx" / name);
        for (const auto& entry : fs::directory_iterator(fixture("game/candidate/fixtures/figure")))
            if (entry.path().extension() != ".py")
                fs::copy_file(entry.path(), gfx / "CandidateElements" / entry.path().filename());
        ASSERT_EQ(CreateResourceManager(), S_OK);
        ASSERT_EQ(SetResourceBaseFolder("gfx"), S_OK);
        for (const char* pattern : {"*.x", "*.png", "*.fx"})
            ASSERT_EQ(AddResourceFolder(gfx.string().c_str(), pattern), S_OK);
        ASSERT_EQ(InitializeAnimationManager(), S_OK);
        if (Threaded()) {
            savedWaitLimit_ = CThread::GetWaitLimit();
            CThread::SetWaitLimit(60000);
            thread_ = new CThread(GfxThreadProc, new GfxThreadStart{window_, static_cast<int32_t>(width_), static_cast<int32_t>(height_), 1, 0});
            SetGfxThread(thread_);
            ASSERT_TRUE(thread_->Pause());
            ASSERT_EQ(GetGfxThreadInitResult(), S_OK);
        } else {
            int32_t windowed = 1, multisample = 0;
            ASSERT_EQ(manager_->InitializeDevice(window_, width_, height_, &windowed, &multisample), S_OK);
        }
        scene_ = CreateScene();
        ASSERT_NE(scene_, nullptr);
        scene_->SetClearColor(0, 0, 0, 1);
        CCamera* camera = scene_->GetCamera();
        camera->SetViewport(D3DVIEWPORT9{0, 0, width_, height_, 1.0f, 1000.0f});
        camera->SetYUp(true);
        camera->SetPathMode(true);
        camera->SetPathPose(D3DXVECTOR3(0, 2.75f, -14), D3DXVECTOR3(0, 0, 1));
        camera->Update(0.0f);
        if (thread_) thread_->Resume();
    }

    void TearDown() override
    {
        ReleaseFigures();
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
        UnregisterCandidateGraphicServices();
        ShutdownSceneNodeUtility();
        DestroySceneResources();
        DestroyRenderStateManager();
        delete manager_;
        bx::d3d9::DestroySdlWindow(window_);
    }

    void Unbind()
    {
        IDirect3DDevice9* device = manager_->GetNativeDevice();
        UnbindDrawState(device);
        device->SetStreamSource(1, nullptr, 0, 0);
    }

    void ReleaseFigures()
    {
        for (CCandidateGraphic* figure : figures_) {
            if (figure->GetParent()) figure->GetParent()->RemoveChild(figure);
            figure->Release();
        }
        figures_.clear();
        for (CTextureWrapper* t : textures_) t->Release();
        textures_.clear();
    }

    // The fixture figure: body, head, nose, ears, hair, prop at the front bottom centre.
    CCandidateGraphic* MakeFigure(bool addToScene = true)
    {
        auto* g = new CCandidateGraphic;
        g->AddRef();
        figures_.push_back(g);
        struct Part {
            int32_t slot;
            const char* model;
            const char* point;
        };
        static const Part kParts[] = {{CCandidateGraphic::kBody, "fig_body.x", "Root"},
                                      {CCandidateGraphic::kHead, "fig_head.x", "Head"},
                                      {CCandidateGraphic::kNose, "fig_nose.x", "Nose"},
                                      {CCandidateGraphic::kEarLeft, "fig_ear.x", "Ear"},
                                      {CCandidateGraphic::kEarRight, "fig_ear.x", "Ear"},
                                      {CCandidateGraphic::kHairStyle, "fig_hair.x", "Hair"},
                                      {CCandidateGraphic::kProp, "fig_prop.x", "BFR"}};
        for (const Part& p : kParts) {
            g->SetPartModel(p.slot, p.model);
            g->SetPartAttachmentPoint(p.slot, p.point);
        }
        // Colours a pixel's hue tells apart: hair yellow, skin green, jacket red, pants blue, accessory magenta.
        g->SetMaterialColor(0, 1, 1, 0, 1);
        g->SetMaterialColor(1, 0, 1, 1, 1);
        g->SetMaterialColor(2, 0, 1, 0, 1);
        g->SetMaterialColor(4, 1, 0, 0, 1);
        g->SetMaterialColor(5, 1, 0, 1, 1);
        g->SetMaterialColor(6, 0, 0, 1, 1);
        g->SetLightPos0(0, 3, -40);
        g->SetLightPos1(0, 3, -40);
        g->SetLightDiffuse0(1, 1, 1);
        g->SetLightDiffuse1(1, 1, 1);
        g->SetAmbientColor(0.5f, 0.5f, 0.5f, 1);
        if (addToScene) scene_->AddNode(g);
        g->Initialize(scene_);
        return g;
    }

    CTextureWrapper* Texture(const char* file)
    {
        CResourceManager* resources = GetResourceManager();
        CTextureWrapper* t = resources ? resources->GetTexture(file, true, false, true, 0) : nullptr;
        if (t) textures_.push_back(t);
        return t;
    }

    // One frame as the draw manager draws it (the figures update with the scene).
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

    // Frames until done() holds after one (asked on the drawing thread); false after 600.
    bool FramesUntil(const std::function<bool()>& done)
    {
        bool met = false;
        for (int i = 0; i < 600 && !met; ++i) {
            if (thread_)
                OnRenderThread([&] {
                    Frame();
                    met = done();
                });
            else {
                Frame();
                met = done();
            }
        }
        return met;
    }

    bool UntilReady(CCandidateGraphic* g)
    {
        return FramesUntil([g] { return g->IsReady(); });
    }

    // Runs the work on the render thread between two of its task passes and waits for it.
    void OnRenderThread(const std::function<void()>& work)
    {
        if (!thread_) {
            work();
            return;
        }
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
        // Until the task has run, however long a loaded machine takes: the work refers to the
        // caller's frame, and giving up early left the render thread reading what the caller then
        // freed. A task that never runs ends at the test's own time limit.
        while (!task->done.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        task->Release();
    }

    IDirect3DDevice9* Device() { return manager_->GetNativeDevice(); }

    uint32_t PixelAt(float x, float y, float z)
    {
        D3DXVECTOR2 p;
        scene_->GetCamera()->ProjectToScreen(&p, D3DXVECTOR3(x, y, z));
        uint32_t pixel = 0;
        OnRenderThread([&] {
            pixel = ScenePixelAt(Device(), static_cast<int>(std::lround(p.x)), static_cast<int>(std::lround(p.y)));
        });
        return pixel;
    }

    // The back buffer into a PNG under the build folder, for review.
    void SavePicture(const std::string& name)
    {
        namespace fs = std::filesystem;
        const fs::path folder = fs::current_path() / "candidate-figure-pictures";
        fs::create_directories(folder);
        const std::string file = (folder / (name + (Threaded() ? "_threaded" : "") + ".png")).string();
        OnRenderThread([&] {
            IDirect3DSurface9* target = nullptr;
            if (Device()->GetRenderTarget(0, &target) == D3D_OK) {
                D3DXSaveSurfaceToFile(file.c_str(), D3DXIFF_PNG, target, nullptr, nullptr);
                target->Release();
            }
        });
    }

    const UINT width_ = kWidth, height_ = kHeight;
    unsigned long savedWaitLimit_ = 10000;
    TempDir dir_;
    HWND window_ = nullptr;
    CDrawManager* manager_ = nullptr;
    CThread* thread_ = nullptr;
    CScene* scene_ = nullptr;
    std::vector<CCandidateGraphic*> figures_;
    std::vector<CTextureWrapper*> textures_;
};

// The channel that dominates a pixel: 'r', 'g', 'b', 'y' (red and green), 'm' (red and blue),
// 'c' (green and blue), or 0 for black, grey or mixed colours.
inline char Hue(uint32_t pixel)
{
    const int r = (pixel >> 16) & 0xFF, g = (pixel >> 8) & 0xFF, b = pixel & 0xFF;
    const auto high = [](int v) { return v >= 40; };
    const auto low = [](int v, int ref) { return v * 2 < ref; };
    if (high(r) && low(g, r) && low(b, r)) return 'r';
    if (high(g) && low(r, g) && low(b, g)) return 'g';
    if (high(b) && low(r, b) && low(g, b)) return 'b';
    if (high(r) && high(g) && low(b, std::min(r, g))) return 'y';
    if (high(r) && high(b) && low(g, std::min(r, b))) return 'm';
    if (high(g) && high(b) && low(r, std::min(g, b))) return 'c';
    return 0;
}

} // namespace bxtest
