// A draw manager on an offscreen device with the global resource manager over a small graphics
// folder made for the test: images written through the device, an effect and a text model.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/render/CDrawManager.h"
#include "engine/render/CResourceManager.h"
#include "engine/render/IGFXTexture.h"
#include "engine/render/IRenderer.h"
#include "platform/d3d9/SdlWindow.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestPaths.h"

namespace bxtest {

class ResourceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window_ = bx::d3d9::CreateSdlWindow("resource test", 64, 48, false);
        ASSERT_NE(window_, nullptr);
        manager_ = new CDrawManager;
        SetDrawManager(manager_);
        int32_t windowed = 1, multisample = 0;
        ASSERT_EQ(manager_->InitializeDevice(window_, 64, 48, &windowed, &multisample), S_OK);
        renderer_ = manager_->GetRenderer();

        namespace fs = std::filesystem;
        gfx_ = dir_.path() / "Gfx";
        fs::create_directories(gfx_ / "UI");
        fs::create_directories(gfx_ / "fx");
        fs::create_directories(gfx_ / "Models");
        // 300 x 200 with the left half transparent, and a 64 x 64 DDS with its mip chain.
        WriteImage(gfx_ / "UI" / "Button.png", 300, 200, 1, 3);
        WriteImage(gfx_ / "UI" / "Mips.dds", 64, 64, 0, 4);
        WriteImage(gfx_ / "Models" / "skin.png", 8, 8, 1, 3);
        fs::copy_file(fixture("engine/render/fixtures/objects.fx"), gfx_ / "fx" / "objects.fx");
        fs::copy_file(fixture("engine/scene/fixtures/models/two_meshes.x"), gfx_ / "Models" / "two_meshes.x");

        ASSERT_EQ(CreateResourceManager(), S_OK);
        resources_ = GetResourceManager();
        ASSERT_NE(resources_, nullptr);
        ASSERT_EQ(SetResourceBaseFolder("gfx"), S_OK);
        for (const char* pattern : {"*.tga", "*.png", "*.dds", "*.x", "*.fx"})
            ASSERT_EQ(AddResourceFolder(gfx_.string().c_str(), pattern), S_OK);
    }

    void TearDown() override
    {
        DestroyResources();
        if (renderer_) renderer_->Release();
        delete manager_;
        bx::d3d9::DestroySdlWindow(window_);
    }

    // Ends the global manager as the draw manager's shut-down does (both references).
    void DestroyResources()
    {
        if (CResourceManager* m = GetResourceManager()) {
            while (m->Release() > 0) {
            }
        }
        EXPECT_EQ(GetResourceManager(), nullptr);
        resources_ = nullptr;
    }

    // An A8R8G8B8 image saved in the format: alpha 0 left of the middle, 255 from it on;
    // colour from the coordinates. Levels 0 gives a full chain.
    void WriteImage(const std::filesystem::path& path, uint32_t width, uint32_t height, uint32_t levels,
                    int32_t format)
    {
        IGFXTexture* texture = nullptr;
        ASSERT_EQ(renderer_->CreateTexture(&texture, width, height, levels, 21, 0), S_OK);
        for (uint32_t level = 0; level < texture->GetLevelCount(); ++level) {
            GFXSurfaceDesc desc{};
            ASSERT_EQ(texture->GetLevelDesc(level, &desc), S_OK);
            GFXLockedRect locked{};
            ASSERT_EQ(texture->LockRect(GFXMAP_WRITE, level, &locked, nullptr), S_OK);
            for (uint32_t y = 0; y < desc.height; ++y) {
                auto* row = reinterpret_cast<uint8_t*>(static_cast<char*>(locked.bits) + y * locked.pitch);
                for (uint32_t x = 0; x < desc.width; ++x) {
                    row[4 * x + 0] = static_cast<uint8_t>(x);
                    row[4 * x + 1] = static_cast<uint8_t>(y);
                    row[4 * x + 2] = 0x80;
                    row[4 * x + 3] = x < desc.width / 2 ? 0 : 255;
                }
            }
            texture->UnlockRect(level);
        }
        ASSERT_EQ(renderer_->SaveTextureToFile(path.string().c_str(), texture, format), S_OK);
        texture->Release();
    }

    std::string Gfx(const std::string& relative) const { return (gfx_ / relative).string(); }

    HWND window_ = nullptr;
    CDrawManager* manager_ = nullptr;
    IRenderer* renderer_ = nullptr;
    CResourceManager* resources_ = nullptr;
    TempDir dir_;
    std::filesystem::path gfx_;
};

} // namespace bxtest
