// Candidate pictures drawn by the render tasks with and without the render thread: each pose's
// picture read back from its texture, the camera rules, a PNG written beside the texture and read
// back through libpng, the avatar copies and the snapshot task behind them.
#include "tests/game/candidate/CandidateFigureSupport.h"

#include <png.h>

#include <cstring>
#include <vector>

#include "engine/foundation/CGenericXMLWalker.h"
#include "engine/render/CSurfaceWrapper.h"
#include "engine/render/IGFXTexture.h"
#include "engine/render/ResourceTasks.h"
#include "game/candidate/CCandidateConfig.h"
#include "game/candidate/CCandidateGenerateAvatarTask.h"
#include "game/candidate/CCandidateGenerateThumbnailTask.h"
#include "game/candidate/CCandidateManager.h"
#include "game/candidate/CSnapshotPopupTask.h"
#include "game/content/ContentFactories.h"
#include "game/scene/CandidateGraphics.h"
#include "tests/engine/foundation/FoundationTestLog.h"

namespace bxtest {
namespace {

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

Picture ReadPng(const std::string& file)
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
            if (thread_) OnRenderThread([this] { manager_->ReleaseAllTasks(); });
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

TEST_P(PictureTest, EachPoseShowsTheCandidateWhereItsCameraPutsIt)
{
    CCandidateConfig* config = ColouredConfig();
    ASSERT_NE(config, nullptr);
    const std::string saved = (dir_.path() / "closeup.png").string();
    struct Case {
        int skin;   // -1: either (the hands show skin below the body)
        bool jacket, hair;
    };
    // Head-only hides the body (no jacket); body-only hides the head (no hair).
    const Case cases[] = {{1, true, true}, {1, true, true}, {1, false, true}, {-1, true, false}};
    for (int32_t pose = 0; pose < 4; ++pose) {
        const Case& c = cases[pose];
        CTextureWrapper* t = Keep(CreateCandidateImage("GenericMale", 211, 256, config, pose,
                                                       pose == 0 ? saved.c_str() : nullptr));
        ASSERT_NE(t, nullptr);
        ASSERT_TRUE(UntilQueueEmpty()) << pose;
        const Picture p = ReadTexture(t);
        ASSERT_EQ(p.width, 211);
        ASSERT_EQ(p.height, 256);
        if (c.skin >= 0) EXPECT_EQ(p.CountHue('b') > 0, c.skin == 1) << "pose " << pose;
        EXPECT_EQ(p.CountHue('g') > 0, c.jacket) << "pose " << pose;
        EXPECT_EQ(p.CountHue('y') > 0, c.hair) << "pose " << pose;
        if (pose == 0) {
            // The picture on disk is the texture.
            const Picture file = ReadPng(saved);
            ASSERT_EQ(file.width, 211);
            ASSERT_EQ(file.height, 256);
            int differing = 0;
            for (size_t i = 0; i < p.pixels.size(); ++i) differing += (p.pixels[i] & 0xffffff) != (file.pixels[i] & 0xffffff);
            EXPECT_EQ(differing, 0);
        }
        // The same name, pose and size come from the cache.
        CTextureWrapper* again = CreateCandidateImage("GenericMale", 211, 256, config, pose, nullptr);
        EXPECT_EQ(again, t);
        if (again) again->Release();
    }
    config->Release();
}

TEST_P(PictureTest, CameraFramesTheFaceAndKeepsTheFarPlane)
{
    CCandidateConfig* config = ColouredConfig();
    ASSERT_NE(config, nullptr);
    for (uint32_t type : {2u, 3u}) {
        const std::string name = "camera" + std::to_string(type);
        CTextureWrapper* texture = MakeTexture(name.c_str(), 64);
        CRenderTargetSurfaceWrapper* target = MakeTarget(name.c_str(), 64, 64);
        ASSERT_NE(target, nullptr);
        auto* task = new CCandidateGenerateThumbnailTask(texture, target, config, type);
        target->Release();
        task->AddRef();
        manager_->QueueTask(task);
        ASSERT_TRUE(UntilDone(task));
        if (Threaded()) EXPECT_GE(task->GetAttempts(), 1) << "lights first, the picture on a later pass";
        EXPECT_GE(task->GetFarPlane(), 50.0f);
        if (type == 2) {
            EXPECT_GT(task->GetFacePosition().y, 0.0f);
            EXPECT_NEAR(task->GetCameraPosition().y, 0.95f * task->GetFacePosition().y, 1e-4f);
        }
        EXPECT_EQ(task->GetLightsDone(), 1);
        task->Release();
    }
    config->Release();
}

TEST_P(PictureTest, AvatarCopiesFillEachTextureAndTheSnapshotTaskCompletesWithoutAProcessManager)
{
    CCandidateGraphic* g = MakeFigure();
    ASSERT_TRUE(UntilReady(g));
    FramesUntil([] { return true; });
    const int sizes[4] = {64, 128, 256, 50};   // Min, Mid, Max, Icon
    const char* names[4] = {"Avatar_Min", "Avatar_Mid", "Avatar_Max", "Avatar_Icon"};
    CTextureWrapper* textures[4];
    for (int i = 0; i < 4; ++i) {
        textures[i] = MakeTexture(names[i], sizes[i]);
        ASSERT_NE(textures[i], nullptr);
    }
    CRenderTargetSurfaceWrapper* surface = MakeTarget("Avatar_Surface", kWidth, kHeight);
    ASSERT_NE(surface, nullptr);
    // The figure's middle: its body fills the rectangle, so every copy is jacket red.
    D3DXVECTOR2 centre;
    scene_->GetCamera()->ProjectToScreen(&centre, D3DXVECTOR3(0, 3, -0.5f));
    const int cx = static_cast<int>(centre.x), cy = static_cast<int>(centre.y);
    auto* avatar = new CCandidateGenerateAvatarTask(textures[0], textures[1], textures[2], textures[3], surface, scene_,
                                                    cx - 4, cy - 4, cx + 4, cy + 4);
    surface->Release();
    auto* snapshot = new FacebookSnapshotPopupTask(textures[0], textures[1], textures[2], textures[3]);
    snapshot->AddRef();
    avatar->AddRef();
    avatar->AddFollowUpTask(snapshot);
    manager_->QueueTask(avatar);
    ASSERT_TRUE(UntilDone(avatar));
    EXPECT_TRUE(snapshot->IsDone());
    for (int i = 0; i < 4; ++i) {
        const Picture p = ReadTexture(textures[i]);
        ASSERT_EQ(p.width, sizes[i]);
        EXPECT_EQ(p.CountHue('r'), sizes[i] * sizes[i]) << names[i];
    }
    snapshot->Release();
    avatar->Release();
}

TEST_P(PictureTest, AThumbnailWaitsForItsRenderTargetOnTheDevice)
{
    CCandidateConfig* config = ColouredConfig();
    ASSERT_NE(config, nullptr);
    CTextureWrapper* texture = MakeTexture("waiting", 32);
    auto* target = new CRenderTargetSurfaceWrapper;   // never made on the device
    target->AddRef();
    auto* task = new CCandidateGenerateThumbnailTask(texture, target, config, 0);
    task->AddRef();
    OnRenderThread([&] {
        for (int i = 0; i < 3; ++i) task->Execute();
    });
    EXPECT_FALSE(task->IsDone());
    EXPECT_EQ(task->GetLightsDone(), 0);
    task->Release();
    target->Release();
    config->Release();
}

INSTANTIATE_TEST_SUITE_P(Rendering, PictureTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Threaded" : "Direct"; });

} // namespace
} // namespace bxtest
