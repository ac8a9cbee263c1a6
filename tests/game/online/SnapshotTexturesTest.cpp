// The social snapshot's textures on an offscreen device: the layout rectangle in display pixels
// with the layout's shape kept, the four textures' sizes and fresh names, the avatar surface, and
// the capture queued with the posting window's opening behind it.
#include <gtest/gtest.h>

#include <string>

#include "engine/render/CSurfaceWrapper.h"
#include "engine/render/IGFXSurface.h"
#include "engine/render/IGFXTexture.h"
#include "engine/render/CTextureWrapper.h"
#include "engine/ui/IWindowHost.h"
#include "engine/ui/MWin.h"
#include "game/candidate/CSnapshotPopupTask.h"
#include "engine/scene/CScene.h"
#include "game/online/FacebookSnapshotTextures.h"
#include "tests/engine/render/ResourceFixture.h"

// The program's shell: none here, so a finished capture's posting window has nowhere to go.
class CBasicGameShell;
CBasicGameShell* GetGameShell() { return nullptr; }

namespace {

struct Host : IWindowHost {
    int32_t width = 1280, height = 720;
    POINT GetMousePosition() override { return POINT{0, 0}; }
    int16_t GetWheelDelta() override { return 0; }
    uint16_t GetModifierWord() override { return 0; }
    int32_t GetScreenWidth() override { return width; }
    int32_t GetScreenHeight() override { return height; }
    void PostToMainWindow(uint32_t, WPARAM, LPARAM) override {}
};

TEST(SnapshotSourceRect, StretchedToTheDisplayAndNarrowedToTheLayoutShape)
{
    struct Case {
        RECT layout;
        SIZE display;
        RECT expected;
    };
    const Case cases[] = {
        {{0, 0, 1024, 768}, {1024, 768}, {0, 0, 1024, 768}},
        {{0, 0, 1024, 768}, {2048, 1536}, {0, 0, 2048, 1536}},
        // 16:9: the 4:3 picture is 960 wide in the middle of 1280.
        {{0, 0, 1024, 768}, {1280, 720}, {160, 0, 1120, 720}},
        {{100, 50, 356, 242}, {1280, 720}, {165, 46, 405, 226}},
        // 5:4: narrowed top and bottom instead.
        {{0, 0, 1024, 768}, {1280, 1024}, {0, 32, 1280, 992}},
    };
    for (const Case& c : cases) {
        const RECT r = FacebookSnapshotSourceRect(c.layout.left, c.layout.top, c.layout.right, c.layout.bottom,
                                                  c.display, SIZE{1024, 768});
        EXPECT_EQ(r.left, c.expected.left) << c.display.cx << "x" << c.display.cy;
        EXPECT_EQ(r.top, c.expected.top) << c.display.cx << "x" << c.display.cy;
        EXPECT_EQ(r.right, c.expected.right) << c.display.cx << "x" << c.display.cy;
        EXPECT_EQ(r.bottom, c.expected.bottom) << c.display.cx << "x" << c.display.cy;
    }
}

class SnapshotTexturesTest : public bxtest::ResourceTest {
protected:
    void SetUp() override
    {
        MWin::SetWindowHost(&host);
        ResourceTest::SetUp();
    }
    void TearDown() override
    {
        manager_->ReleaseAllTasks();
        for (CTextureWrapper*& t : made)
            if (t) t->Release();
        ResourceTest::TearDown();
        MWin::SetWindowHost(nullptr);
    }
    Host host;
    CTextureWrapper* made[4] = {};
};

TEST_F(SnapshotTexturesTest, FourTexturesOfTheSnapshotShapeAndTheCaptureChainQueued)
{
    ASSERT_EQ(CreateFacebookSnapshotTextures(nullptr, 0, 0, 1024, 768, made), S_OK);
    // 960 x 720 of picture: the largest is 1024 wide and 768 high, the smallest a quarter of it.
    const char* names[4] = {"FB_Texture_Min", "FB_Texture_Mid", "FB_Texture_Max", "FB_Texture_Icon"};
    const int sizes[4][2] = {{256, 192}, {8, 8}, {1024, 768}, {8, 8}};
    for (int i = 0; i < 4; ++i) {
        ASSERT_NE(made[i], nullptr) << names[i];
        EXPECT_EQ(made[i]->GetResourceName().rfind(names[i], 0), 0u) << made[i]->GetResourceName();
        EXPECT_EQ(made[i]->GetWidth(), sizes[i][0]) << names[i];
        EXPECT_EQ(made[i]->GetHeight(), sizes[i][1]) << names[i];
    }
    // The avatar surface has the back buffer's size.
    CRenderTargetSurfaceWrapper* surface =
        resources_->GetRenderTargetSurface("CandidateWnd_Avatar_Surface", 0, 0, 21, 0, 0, false);
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(surface->GetWidth(), 64);
    EXPECT_EQ(surface->GetHeight(), 48);
    surface->Release();

    manager_->TakePendingTasks();
    ASSERT_EQ(manager_->GetActiveTaskCount(), 1u);
    CDrawManagerTask* capture = manager_->GetActiveTask(0);
    EXPECT_STREQ(capture->GetName(), "CandidateGenerateAvatarTask");
    EXPECT_NE(dynamic_cast<FacebookSnapshotPopupTask*>(capture->GetFollowUp()), nullptr);
    // Without a scene the capture waits, and the posting window does not open.
    manager_->ExecuteTaskPass();
    EXPECT_FALSE(capture->IsDone());
    EXPECT_FALSE(capture->GetFollowUp()->IsDone());

    // A second snapshot gets pictures of its own: the posting window may still show the first.
    CTextureWrapper* second[4] = {};
    ASSERT_EQ(CreateFacebookSnapshotTextures(nullptr, 0, 0, 1024, 768, second), S_OK);
    for (int i = 0; i < 4; ++i) {
        EXPECT_NE(second[i], made[i]);
        EXPECT_NE(second[i]->GetResourceName(), made[i]->GetResourceName());
        second[i]->Release();
    }
}

// Each picture holds the captured scene: a scene cleared to red fills every texture with red.
TEST_F(SnapshotTexturesTest, TheCaptureFillsEveryTextureWithTheScene)
{
    host.width = 64;   // the display is the back buffer: the whole layout is the whole picture
    host.height = 48;
    auto* scene = new CScene;
    scene->SetClearColor(1.0f, 0.0f, 0.0f, 1.0f);
    // Queued on the device's own thread, the capture runs at once.
    ASSERT_EQ(CreateFacebookSnapshotTextures(scene, 0, 0, 1024, 768, made), S_OK);
    manager_->ExecuteTaskPass();
    for (CTextureWrapper* texture : made) {
        ASSERT_NE(texture, nullptr);
        IGFXTexture* t = texture->GetTexture(true);
        ASSERT_NE(t, nullptr);
        IGFXSurface* level = t->GetTextureSurfaceLevel(0);
        ASSERT_NE(level, nullptr);
        GFXSurfaceDesc desc{};
        ASSERT_EQ(level->GetDesc(&desc), S_OK);
        // Read through a system-memory copy: a render-target level cannot be locked.
        IGFXSurface* copy = nullptr;
        ASSERT_EQ(renderer_->CreateOffscreenPlainSurface(&copy, desc.width, desc.height, 21, 2), S_OK);
        ASSERT_EQ(renderer_->LoadSurfaceFromSurface(copy, nullptr, level, nullptr, 1), S_OK);
        GFXLockedRect locked{};
        ASSERT_EQ(copy->LockRect(&locked, nullptr, GFXMAP_READ), S_OK);
        int red = 0;
        for (uint32_t y = 0; y < desc.height; ++y) {
            const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const char*>(locked.bits) + y * locked.pitch);
            for (uint32_t x = 0; x < desc.width; ++x) red += (row[x] & 0xffffffu) == 0xff0000u;
        }
        copy->UnlockRect();
        EXPECT_EQ(red, static_cast<int>(desc.width * desc.height)) << texture->GetResourceName();
        copy->Release();
        level->Release();
        t->Release();
    }
    scene->Destroy();
}

TEST_F(SnapshotTexturesTest, AnEmptyRectangleMakesNothing)
{
    EXPECT_NE(CreateFacebookSnapshotTextures(nullptr, 10, 10, 10, 300, made), S_OK);
    for (CTextureWrapper* t : made) EXPECT_EQ(t, nullptr);
    EXPECT_EQ(manager_->GetPendingTaskCount(), 0u);
}

} // namespace
