// What the shared candidate scenes' tests share: the shipped scene art and effects, a frame of
// the game (the cached scenes updated, one scene drawn as the draw manager draws it, its deferred
// particle node last), the pixels within a node's projected box, and a PNG per view in
// "candidate-figure-pictures" under the build folder.
#pragma once

#include "tests/game/candidate/CandidatePictureSupport.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/foundation/PrefsFile.h"
#include "engine/scene/CParticleEffectManager.h"
#include "engine/scene/ISceneNode.h"
#include "game/candidate/CCandidateScene.h"
#include "game/candidate/ICandidateGraphic.h"

namespace bxtest {
void SetTestPreferences(PrefsFile* preferences);
void SetTestUserFolder(const char* folder);

class CandidateSceneTest : public PictureTest {
protected:
    using PictureTest::PictureTest;
    void SetUp() override
    {
        PictureTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_EQ(AddResourceFolder((contentDir() / "Gfx").string().c_str(), "*.fx"), S_OK);
        prefs_ = new PrefsFile((dir_.path() / "Prefs.ini").string().c_str(), false);
        SetTestPreferences(prefs_);
    }

    void TearDown() override
    {
        ReleaseCandidateScenes();
        SetTestPreferences(nullptr);
        delete prefs_;
        PictureTest::TearDown();
    }

    // One frame of the game: the scenes and the particles updated on the main thread, the shown
    // scene drawn on the drawing thread.
    void SceneFrame(float seconds = 1.0f / 60)
    {
        UpdateCandidateScenes(seconds);
        if (CParticleEffectManager* particles = GetParticleEffectManager()) particles->Update(seconds);
        OnRenderThread([this, seconds] {
            if (!thread_) manager_->ExecuteTaskPass();
            manager_->UpdateRegisteredScenes();
            manager_->PrepareRegisteredScenes();
            CScene* scene = shown_ ? shown_->GetScene() : nullptr;
            if (!scene) return;
            scene->Update(seconds);
            scene->SetFlags(1);
            scene->Render();
            const std::vector<ISceneNode*> deferred = scene->GetDeferredNodes();
            scene->SetFlags(0);
            scene->BeginRender();
            scene->RenderBatches();
            for (ISceneNode* node : deferred) node->Render(scene);
            scene->EndRender();
        });
    }

    bool SceneFramesUntil(const std::function<bool()>& done)
    {
        for (int i = 0; i < 600; ++i) {
            SceneFrame();
            if (done()) return true;
        }
        return false;
    }

    static bool FigureReady(ISceneNode* node)
    {
        ICandidateGraphic* g = nullptr;
        if (!node || !node->QueryInterface(IID_ICandidateGraphic, reinterpret_cast<void**>(&g)) || !g) return false;
        const bool ready = g->IsReady();
        g->Release();
        return ready;
    }

    // The node's box on the screen: left, top, right, bottom.
    std::array<float, 4> ScreenBox(ISceneNode* node)
    {
        CBoundBox box;
        node->GetBounds(&box);
        D3DXMATRIX world;
        node->GetWorldTransform(&world);
        box.Transform(&world);
        D3DXVECTOR3 corners[8];
        box.GetCorners(corners);
        std::array<float, 4> r{1e9f, 1e9f, -1e9f, -1e9f};
        for (const D3DXVECTOR3& corner : corners) {
            D3DXVECTOR2 p;
            shown_->GetScene()->GetCamera()->ProjectToScreen(&p, corner);
            r[0] = std::min(r[0], p.x), r[1] = std::min(r[1], p.y), r[2] = std::max(r[2], p.x), r[3] = std::max(r[3], p.y);
        }
        return r;
    }

    // The back buffer's pixels within the rectangle, a step of 3 apart.
    std::vector<uint32_t> RectPixels(float x0, float y0, float x1, float y1)
    {
        std::vector<uint32_t> pixels;
        OnRenderThread([&] {
            for (int y = std::max(0, static_cast<int>(y0)); y <= std::min<int>(static_cast<int>(height_) - 1, static_cast<int>(y1)); y += 3)
                for (int x = std::max(0, static_cast<int>(x0)); x <= std::min<int>(static_cast<int>(width_) - 1, static_cast<int>(x1)); x += 3)
                    pixels.push_back(ScenePixelAt(Device(), x, y));
        });
        return pixels;
    }

    // The back buffer's pixels within the node's projected box, a step of 3 apart.
    std::vector<uint32_t> BoxPixels(ISceneNode* node)
    {
        const std::array<float, 4> r = ScreenBox(node);
        return RectPixels(r[0], r[1], r[2], r[3]);
    }

    // The node's height on the screen in pixels.
    float ScreenHeight(ISceneNode* node)
    {
        const std::array<float, 4> r = ScreenBox(node);
        return r[3] - r[1];
    }

    void Save(const std::string& name)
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

    // The shown scene's camera at the frame its set-up placed it, with the window's viewport.
    void GiveViewport()
    {
        CCamera* c = shown_->GetScene()->GetCamera();
        c->SetViewport(D3DVIEWPORT9{0, 0, width_, height_, 10.0f, 500.0f});
        c->Update(0.0f);
    }

    PrefsFile* prefs_ = nullptr;
    CCandidateScene* shown_ = nullptr;   // the scene the frames draw; no reference
};

} // namespace bxtest
