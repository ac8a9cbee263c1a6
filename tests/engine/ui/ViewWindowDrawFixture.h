// 3-D view windows drawn on an offscreen 1024 x 768 device: the draw manager with the
// screen-space effect, the resource manager over the shipped effects, the effect-script
// fixtures and small pictures the test writes, a window tree, and the back buffer read back.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/render/CDrawManager.h"
#include "engine/render/CDrawManagerNode.h"
#include "engine/render/CEffectWrapper.h"
#include "engine/render/CRenderStateManager.h"
#include "engine/render/CResourceManager.h"
#include "engine/ui/CTexturePainter.h"
#include "engine/render/DXSASManager.h"
#include "engine/render/IGFXEffect.h"
#include "engine/render/IGFXTexture.h"
#include "engine/render/IRenderer.h"
#include "engine/render/TextureTileVertex.h"
#include "engine/scene/CDXSASDrawManagerNode.h"
#include "engine/ui/MWin.h"
#include "platform/d3d9/SdlWindow.h"
#include "tests/engine/render/HostDouble.h"
#include "tests/engine/scene/SceneDrawSupport.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestPaths.h"

namespace bxtest {

// Opens a real window and device, fills a temp folder with generated pictures and copied effects,
// and turns a window tree into an array of pixels that tests can read. SetUp builds the device,
// the resources and root_ in that order, and TearDown takes them down starting from the drawn
// tree. A test adds windows under root_ and calls Frame, which runs queued tasks, hands a fresh
// draw tree to the manager, renders it and ends in ReadBack. At and Count look only at pixels_, so
// they show the last frame read, not the current state of the windows.
class ViewWindowDrawTest : public ::testing::Test {
protected:
    static constexpr int kWidth = 1024, kHeight = 768;

    void SetUp() override
    {
        namespace fs = std::filesystem;
        window_ = bx::d3d9::CreateSdlWindow("view window draw test", kWidth, kHeight, false);
        ASSERT_NE(window_, nullptr);
        host_.window = window_;
        host_.displayWidth = kWidth;
        host_.displayHeight = kHeight;
        manager_ = new CDrawManager;
        SetDrawManager(manager_);
        int32_t windowed = 1, multisample = 0;
        ASSERT_EQ(manager_->InitializeDevice(window_, kWidth, kHeight, &windowed, &multisample), S_OK);
        renderer_ = manager_->GetRenderer();
        IGFXEffect* effect = nullptr;
        const std::string fx = (contentDir() / "Gfx" / "fx" / "ScreenSpace.fx").string();
        ASSERT_EQ(renderer_->CreateEffectFromFile(&effect, fx.c_str(), nullptr, 0), S_OK);
        ASSERT_EQ(manager_->InitializeScreenSpaceEffect(effect), S_OK);
        effect->Release();

        // The folder must be called gfx: SetResourceBaseFolder gets that name, and PicturePath and
        // Effect build their paths from it.
        gfx_ = dir_.path() / "gfx";
        fs::create_directories(gfx_ / "UI");
        fs::create_directories(gfx_ / "fx");
        for (const char* file : {"invert.fx", "loop.fx"})
            fs::copy_file(fixture((std::string("engine/scene/fixtures/dxsas/") + file).c_str()), gfx_ / "fx" / file);
        // The background: a red top half over a blue bottom half.
        WritePicture("halves", 4, 4, [](int, int y) { return y < 2 ? 0xFFFF0000u : 0xFF0000FFu; });
        WritePicture("yellow", 4, 4, [](int, int) { return 0xFFFFFF00u; });
        ASSERT_EQ(CreateResourceManager(), S_OK);
        ASSERT_EQ(SetResourceBaseFolder("gfx"), S_OK);
        ASSERT_EQ(AddResourceFolder(gfx_.string().c_str(), "*.png"), S_OK);
        ASSERT_EQ(AddResourceFolder(gfx_.string().c_str(), "*.fx"), S_OK);
        ASSERT_EQ(AddResourceFolder((contentDir() / "Gfx").string().c_str(), "*.fx"), S_OK);

        root_ = new MWin(nullptr);
        root_->SetSize(kWidth, kHeight);
    }

    void TearDown() override
    {
        // The drawn tree goes first: its nodes point at the windows' scenes.
        manager_->ReleaseRootNodes();
        // root_ is still null when an assertion ended SetUp before the tree was made; gtest runs
        // TearDown even then.
        if (root_) {
            root_->DeleteAllChildren();
            delete root_;
        }
        // A delay of 0 lets the flush take windows that would otherwise still be waiting; 5 is
        // then put back because the setting is static and outlives this test.
        MWin::SetDeletionDelay(0);
        MWin::FlushPendingDeletions();
        MWin::SetDeletionDelay(5);
        CDXSASReportLeaks();
        ReleaseTextureTileInputLayout();
        // A Direct3D 9 device keeps references to what is bound to it, so these slots are emptied
        // before the resources and the device are let go.
        if (IDirect3DDevice9* device = manager_->GetNativeDevice()) {
            device->SetVertexDeclaration(nullptr);
            device->SetStreamSource(0, nullptr, 0, 0);
            device->SetIndices(nullptr);
            device->SetTexture(0, nullptr);
        }
        DestroySceneResources();
        DestroyRenderStateManager();
        if (renderer_) renderer_->Release();
        delete manager_;
        bx::d3d9::DestroySdlWindow(window_);
    }

    // Fills a texture by asking argb for each pixel and saves it as a PNG under gfx_/UI, so
    // renderer_ and that folder must exist. A failed assertion here returns from this helper only,
    // not from its caller.
    void WritePicture(const char* name, int width, int height, const std::function<uint32_t(int, int)>& argb)
    {
        IGFXTexture* texture = nullptr;
        ASSERT_EQ(renderer_->CreateTexture(&texture, width, height, 1, 21, 0), S_OK);
        GFXLockedRect locked{};
        ASSERT_EQ(texture->LockRect(GFXMAP_WRITE, 0, &locked, nullptr), S_OK);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const uint32_t c = argb(x, y);
                // Rows are pitch bytes apart, which may be more than 4 * width: pixel (1, 2) goes
                // to byte 2 * pitch + 4.
                std::memcpy(static_cast<char*>(locked.bits) + y * locked.pitch + 4 * x, &c, 4);
            }
        texture->UnlockRect(0);
        ASSERT_EQ(renderer_->SaveTextureToFile((gfx_ / "UI" / (std::string(name) + ".png")).string().c_str(), texture, 3),
                  S_OK);
        texture->Release();
    }
    static std::string PicturePath(const char* name) { return std::string("gfx/UI/") + name + ".png"; }

    // A plain window showing a picture, drawn after the windows made before it.
    MWin* PictureWindow(int x, int y, int width, int height, const char* picture)
    {
        // The tree owns the window: TearDown deletes it with root_'s children, so callers must
        // not.
        auto* w = new MWin(root_);
        w->SetPosition(int16_t(x), int16_t(y));
        w->SetSize(int16_t(width), int16_t(height));
        auto* painter = new CTexturePainter;
        w->SetPainter(painter);
        EXPECT_EQ(painter->CreateStateTexture(PicturePath(picture).c_str(), 1, 0), S_OK);
        w->UpdateDrawCoordinates();
        return w;
    }
    // The caller gets a reference and must Release it. The check is non-fatal, so a null wrapper
    // is still returned.
    CEffectWrapper* Effect(const char* file)
    {
        CEffectWrapper* wrapper = GetResourceManager()->GetEffect((std::string("gfx/fx/") + file).c_str(), true, false);
        EXPECT_NE(wrapper, nullptr) << file;
        return wrapper;
    }

    // The queued work, then one engine frame of the window tree on a black back buffer, read back.
    void Frame()
    {
        // Tasks run on this thread before the tree is built; a task queued by the first or second
        // pass still has a later pass to run in.
        for (int i = 0; i < 3; ++i) manager_->ExecuteTaskPass();
        CDrawManagerNode* top = CreateDrawManagerNode(nullptr);
        ASSERT_NE(top, nullptr);
        top->AddRef();
        root_->BuildDrawTree(top);
        manager_->SetRootNode(top);
        top->Release();
        manager_->ClearTarget(0xFF000000u);
        ASSERT_EQ(manager_->RenderFrame(), S_OK);
        ReadBack();
    }
    void ReadBack()
    {
        // Zeroed first, so a copy or lock that does not succeed reads as black rather than as the
        // frame before.
        pixels_.assign(size_t(kWidth) * kHeight, 0);
        IDirect3DDevice9* device = manager_->GetNativeDevice();
        IDirect3DSurface9* target = nullptr;
        ASSERT_EQ(device->GetRenderTarget(0, &target), D3D_OK);
        D3DSURFACE_DESC desc{};
        target->GetDesc(&desc);
        IDirect3DSurface9* copy = nullptr;
        // GetRenderTargetData needs a system-memory surface of the target's own size and format,
        // hence the values from desc.
        ASSERT_EQ(device->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM, &copy,
                                                      nullptr),
                  D3D_OK);
        if (device->GetRenderTargetData(target, copy) == D3D_OK) {
            D3DLOCKED_RECT locked{};
            if (copy->LockRect(&locked, nullptr, D3DLOCK_READONLY) == D3D_OK) {
                for (int y = 0; y < kHeight; ++y)
                    for (int x = 0; x < kWidth; ++x) {
                        uint32_t p = 0;
                        std::memcpy(&p, static_cast<const char*>(locked.pBits) + y * locked.Pitch + x * 4, 4);
                        // The alpha byte is dropped: opaque red 0xFFFF0000 is kept as 0xFF0000,
                        // and the cleared background as 0, which lets tests take 0 for undrawn.
                        pixels_[size_t(y) * kWidth + x] = p & 0x00FFFFFFu;
                    }
                copy->UnlockRect();
            }
        }
        copy->Release();
        target->Release();
    }
    uint32_t At(int x, int y) const { return pixels_[size_t(y) * kWidth + x]; }
    // Pixels within the rectangle (right and bottom excluded) that match.
    int Count(RECT r, const std::function<bool(uint32_t)>& match) const
    {
        int n = 0;
        // The rectangle is clipped to the screen, so a larger one reads nothing outside pixels_
        // and an empty or inverted one counts 0.
        for (int y = std::max<int>(0, r.top); y < std::min<int>(kHeight, r.bottom); ++y)
            for (int x = std::max<int>(0, r.left); x < std::min<int>(kWidth, r.right); ++x)
                if (match(At(x, y))) ++n;
        return n;
    }

    HostDouble host_;
    HWND window_ = nullptr;
    CDrawManager* manager_ = nullptr;
    IRenderer* renderer_ = nullptr;
    TempDir dir_;
    std::filesystem::path gfx_;
    MWin* root_ = nullptr;
    std::vector<uint32_t> pixels_;
};

} // namespace bxtest
