// What the candidate-picture and candidate-scene tests share: the figure fixture with the shipped
// appearance data, pictures read back from textures and from PNG files (through libpng), and
// passes of the draw manager until its queue is done.
#pragma once

#include "tests/game/candidate/CandidateFigureSupport.h"

#include <png.h>

#include <cstring>
#include <vector>

#include "engine/foundation/CGenericXMLWalker.h"
#include "engine/render/CSurfaceWrapper.h"
#include "engine/render/IGFXTexture.h"
#include "game/candidate/CCandidateConfig.h"
#include "game/candidate/CCandidateManager.h"
#include "game/content/ContentFactories.h"

namespace bxtest {

struct Picture {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;   // 0xAARRGGBB, rows top to bottom
    uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
    int CountHue(char hue, int x0, int y0, int x1, int y1) const
    {
        int n = 0;
        for (int y = std::max(0, y0); y < std::min(height, y1); ++y)
            for (int x = std::max(0, x0); x < std::min(width, x1); ++x) n += Hue(At(x, y)) == hue;
        return n;
    }
    int CountHue(char hue) const { return CountHue(hue, 0, 0, width, height); }
};

inline Picture ReadPng(const std::string& file)
{
    Picture p;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, file.c_str())) return p;
    image.format = PNG_FORMAT_BGRA;   // little-endian 0xAARRGGBB words
    p.width = static_cast<int>(image.width);
    p.height = static_cast<int>(image.height);
    p.pixels.resize(static_cast<size_t>(p.width) * p.height);
    if (!png_image_finish_read(&image, nullptr, p.pixels.data(), 0, nullptr)) p = Picture{};
    return p;
}

class PictureTest : public FigureTest {
protected:
    using FigureTest::FigureTest;
    void SetUp() override
    {
        FigureTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_EQ(AddResourceFolder((contentDir() / "Gfx").string().c_str(), "*.x"), S_OK);
        ASSERT_EQ(AddResourceFolder((contentDir() / "Gfx").string().c_str(), "*.png"), S_OK);
        InstallContentFactories();
        ResetCandidateManager();
        for (const char* file : {"Data/English/CandidateElements.xml", "Data/English/CandidateMaterialPalettes.xml"})
            ASSERT_EQ(LoadGenericXMLFile((contentDir() / file).string().c_str(), nullptr, 0, nullptr), 0) << file;
        ASSERT_GT(AddCandidateConfigFolder((contentDir() / "Data" / "Configs").string().c_str()), 0);
    }
    void TearDown() override
    {
        if (manager_) {
            // Tasks (and the figures they hold) go before the appearances and the device.
            // (The render thread drains its queue; a task must not release the one running it.)
            if (thread_) EXPECT_TRUE(UntilQueueEmpty());
            else manager_->ReleaseAllTasks();
        }
        for (CTextureWrapper* t : pictures_) t->Release();
        pictures_.clear();
        ResetCandidateManager();
        FigureTest::TearDown();
    }

    // GenericMale with hues a pixel tells apart: shirt red, jacket green, skin blue, hair yellow.
    CCandidateConfig* ColouredConfig()
    {
        CCandidateConfig* config = GetCandidateConfigFromFile("GenericMale");
        if (!config) return nullptr;
        const uint32_t colours[8] = {0xffffff00, 0xffffff00, 0xff0000ff, 0xffff0000,
                                     0xff00ff00, 0xffffffff, 0xff00ffff, 0xffff00ff};
        for (int32_t slot = 0; slot < 8; ++slot) config->SetMaterialColor(slot, colours[slot]);
        return config;
    }

    // Passes of the draw manager until its queue holds nothing but the frame's own task (false
    // after 600).
    bool UntilQueueEmpty()
    {
        const uint32_t own = thread_ ? 1 : 0;
        return FramesUntil([this, own] { return manager_->GetActiveTaskCount() <= own && manager_->GetPendingTaskCount() == 0; });
    }

    bool UntilDone(CDrawManagerTask* task)
    {
        return FramesUntil([task] { return task->IsDone() != 0; });
    }

    // A texture's level 0 read back from the device.
    Picture ReadTexture(CTextureWrapper* texture)
    {
        Picture p;
        OnRenderThread([&] {
            IGFXTexture* t = texture->GetTexture(true);
            IGFXTexture9* native9 = nullptr;
            if (!t || !t->QueryInterface(IID_IGFXTexture9, reinterpret_cast<void**>(&native9))) {
                if (t) t->Release();
                return;
            }
            IDirect3DTexture9* native = native9->GetNativeTexture();
            IDirect3DSurface9* level = nullptr;
            if (native && native->GetSurfaceLevel(0, &level) == D3D_OK) {
                D3DSURFACE_DESC desc{};
                level->GetDesc(&desc);
                IDirect3DSurface9* copy = nullptr;
                if (Device()->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM,
                                                          &copy, nullptr) == D3D_OK &&
                    Device()->GetRenderTargetData(level, copy) == D3D_OK) {
                    D3DLOCKED_RECT locked{};
                    if (copy->LockRect(&locked, nullptr, D3DLOCK_READONLY) == D3D_OK) {
                        p.width = static_cast<int>(desc.Width);
                        p.height = static_cast<int>(desc.Height);
                        p.pixels.resize(static_cast<size_t>(p.width) * p.height);
                        for (int y = 0; y < p.height; ++y)
                            std::memcpy(&p.pixels[static_cast<size_t>(y) * p.width],
                                        static_cast<const char*>(locked.pBits) + y * locked.Pitch, p.width * 4u);
                        copy->UnlockRect();
                    }
                }
                if (copy) copy->Release();
                level->Release();
            }
            if (native) native->Release();
            native9->Release();
            t->Release();
        });
        return p;
    }

    CTextureWrapper* Keep(CTextureWrapper* t)
    {
        if (t) pictures_.push_back(t);
        return t;
    }

    // Device objects are made on the device's thread.
    CTextureWrapper* MakeTexture(const char* name, int size)
    {
        CTextureWrapper* t = nullptr;
        OnRenderThread([&] { t = GetResourceManager()->GetUnmanagedTexture(name, size, size, 1, 21, 3, true, false); });
        return Keep(t);
    }
    CRenderTargetSurfaceWrapper* MakeTarget(const char* name, int width, int height)
    {
        CRenderTargetSurfaceWrapper* s = nullptr;
        OnRenderThread([&] { s = GetResourceManager()->GetRenderTargetSurface(name, width, height, 21, 0, 0, true); });
        return s;
    }

    std::vector<CTextureWrapper*> pictures_;
};

} // namespace bxtest
