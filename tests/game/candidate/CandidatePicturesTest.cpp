// Candidate pictures drawn by the render tasks with and without the render thread: each pose's
// picture read back from its texture, the camera rules, a PNG written beside the texture and read
// back through libpng, the avatar copies and the snapshot task behind them.
#include "tests/game/candidate/CandidatePictureSupport.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "engine/foundation/DebugLog.h"
#include "engine/render/ResourceTasks.h"
#include "engine/scene/CBoundBox.h"
#include "engine/scene/CGameObjectGraphic.h"
#include "game/candidate/CCandidateElement.h"
#include "game/candidate/CCandidateGenerateAvatarTask.h"
#include "game/candidate/CCandidateGenerateThumbnailTask.h"
#include "game/candidate/CSnapshotPopupTask.h"
#include "game/candidate/CandidateGraphics.h"

namespace bxtest {
namespace {

constexpr const char* kTokenModelName = "Gfx\\Models\\token.x";
constexpr const char* kRaisedModelName = "Gfx\\Models\\raised.x";

// Pixels whose colour differs between two pictures of one size (alpha not counted).
int DifferingPixels(const Picture& a, const Picture& b)
{
    int differing = 0;
    for (size_t i = 0; i < a.pixels.size() && i < b.pixels.size(); ++i)
        differing += (a.pixels[i] & 0xffffff) != (b.pixels[i] & 0xffffff);
    return differing;
}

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

// A player's portrait shows the look as edited: the editor's Done drops the cached close-up and
// draws it again under the same name, and the nose enlarged by its size slider is in the new one
// (a few pixels at this size: the close-up frames the whole figure).
TEST_P(PictureTest, TheCloseUpDrawnAgainShowsTheEnlargedNose)
{
    CCandidateConfig* config = GetCandidateConfigFromFile("GenericMale");
    ASSERT_NE(config, nullptr);
    const auto closeUp = [&] {
        CTextureWrapper* t = Keep(CreateCandidateImage("Edited", 211, 256, config, 0, nullptr));
        EXPECT_NE(t, nullptr);
        EXPECT_TRUE(UntilQueueEmpty());
        return t ? ReadTexture(t) : Picture{};
    };
    const Picture before = closeUp();
    config->SetPartSize(CCandidateConfig::kNose, config->GetPartSize(CCandidateConfig::kNose) + 0.3f);
    RemoveCandidatePicture("Edited", 211, 256, CandidatePoseText(0));
    const Picture after = closeUp();
    ASSERT_EQ(before.pixels.size(), after.pixels.size());
    ASSERT_FALSE(before.pixels.empty());
    EXPECT_GT(DifferingPixels(before, after), 20) << "the close-up's nose is the one before the edit";
    config->Release();
}

// The editor goes on changing the look while the picture asked for is drawn: the picture shows
// the look as it was asked for, whichever thread draws it and whenever.
TEST_P(PictureTest, AnEditAfterThePictureWasAskedForIsNotInIt)
{
    CCandidateConfig* config = GetCandidateConfigFromFile("GenericMale");
    ASSERT_NE(config, nullptr);
    CTextureWrapper* first = Keep(CreateCandidateImage("Asked", 211, 256, config, 0, nullptr));
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(UntilQueueEmpty());
    const Picture asked = ReadTexture(first);
    RemoveCandidatePicture("Asked", 211, 256, CandidatePoseText(0));
    CTextureWrapper* again = Keep(CreateCandidateImage("Asked", 211, 256, config, 0, nullptr));
    ASSERT_NE(again, nullptr);
    config->SetPartSize(CCandidateConfig::kNose, config->GetPartSize(CCandidateConfig::kNose) + 0.3f);
    ASSERT_TRUE(UntilQueueEmpty());
    const Picture drawn = ReadTexture(again);
    ASSERT_EQ(asked.pixels.size(), drawn.pixels.size());
    ASSERT_FALSE(asked.pixels.empty());
    EXPECT_EQ(DifferingPixels(asked, drawn), 0) << "the nose enlarged after the picture was asked for is in it";
    config->Release();
}

TEST_P(PictureTest, ColoursWithoutAnAlphaByteAsAppearanceFilesWriteThemAreOpaque)
{
    CCandidateConfig* config = ColouredConfig();
    ASSERT_NE(config, nullptr);
    for (int32_t slot = 0; slot < 8; ++slot) config->SetMaterialColor(slot, config->GetMaterialColor(slot) & 0xffffff);
    CTextureWrapper* t = Keep(CreateCandidateImage("NoAlpha", 211, 256, config, 0, nullptr));
    ASSERT_NE(t, nullptr);
    ASSERT_TRUE(UntilQueueEmpty());
    const Picture p = ReadTexture(t);
    EXPECT_GT(p.CountHue('g'), 0) << "jacket";
    EXPECT_GT(p.CountHue('y'), 0) << "hair";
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
    // The online side's process is made (and dropped: the stand-in shell has no process manager).
    static std::atomic<int> made{0};
    made = 0;
    FacebookSnapshotPopupTask::SetProcessFactory([](CTextureWrapper* min, CTextureWrapper*, CTextureWrapper*,
                                                    CTextureWrapper* icon) -> CProcess* {
        ++made;
        return new CSnapshotPopupProcess(min, nullptr, nullptr, icon);
    });
    auto* snapshot = new FacebookSnapshotPopupTask(textures[0], textures[1], textures[2], textures[3]);
    snapshot->AddRef();
    avatar->AddRef();
    avatar->AddFollowUpTask(snapshot);
    manager_->QueueTask(avatar);
    ASSERT_TRUE(UntilDone(avatar));
    EXPECT_TRUE(snapshot->IsDone());
    EXPECT_EQ(made.load(), 1);
    FacebookSnapshotPopupTask::SetProcessFactory(nullptr);
    for (int i = 0; i < 4; ++i) {
        const Picture p = ReadTexture(textures[i]);
        ASSERT_EQ(p.width, sizes[i]);
        EXPECT_EQ(p.CountHue('r'), sizes[i] * sizes[i]) << names[i];
    }
    snapshot->Release();
    avatar->Release();
}

// A view window away from the screen's corner: the scene is drawn where that window shows it, so
// a rectangle centred on the figure on screen holds the figure, and beside the window the picture
// is the clear colour, not the figure stretched over the whole screen.
TEST_P(PictureTest, AvatarCaptureDrawsTheSceneWhereItsViewWindowShowsIt)
{
    CCamera* camera = scene_->GetCamera();
    camera->SetViewport(D3DVIEWPORT9{kWidth / 2, 20, kWidth / 2, kHeight - 40, 1.0f, 1000.0f});
    camera->Update(0.0f);
    CCandidateGraphic* g = MakeFigure();
    ASSERT_TRUE(UntilReady(g));
    FramesUntil([] { return true; });
    D3DXVECTOR2 centre;
    camera->ProjectToScreen(&centre, D3DXVECTOR3(0, 3, -0.5f));
    const int cx = static_cast<int>(centre.x), cy = static_cast<int>(centre.y);
    ASSERT_GT(cx, static_cast<int>(kWidth / 2));
    struct Case {
        RECT source;
        bool jacket;
    };
    const Case cases[] = {{{cx - 4, cy - 4, cx + 4, cy + 4}, true}, {{0, 0, static_cast<LONG>(kWidth / 2), static_cast<LONG>(kHeight)}, false}};
    CRenderTargetSurfaceWrapper* surface = MakeTarget("Placed_Surface", kWidth, kHeight);
    ASSERT_NE(surface, nullptr);
    int index = 0;
    for (const Case& c : cases) {
        const std::string name = "Placed_" + std::to_string(index++);
        CTextureWrapper* texture = MakeTexture(name.c_str(), 32);
        ASSERT_NE(texture, nullptr);
        auto* avatar = new CCandidateGenerateAvatarTask(nullptr, nullptr, texture, nullptr, surface, scene_, c.source.left,
                                                        c.source.top, c.source.right, c.source.bottom);
        avatar->AddRef();
        manager_->QueueTask(avatar);
        ASSERT_TRUE(UntilDone(avatar));
        avatar->Release();
        const Picture p = ReadTexture(texture);
        ASSERT_EQ(p.width, 32);
        if (c.jacket) EXPECT_EQ(p.CountHue('r'), 32 * 32) << "the figure is not where the view window shows it";
        else EXPECT_EQ(p.CountHue('r'), 0) << "the figure is drawn beside its view window";
    }
    surface->Release();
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

// The editor's page shows the parts a configuration wears (counting each element) while the
// render thread draws that configuration's pictures (counting the same elements): no count is lost.
TEST_P(PictureTest, PicturesDrawnWhileTheEditorCountsTheSamePartsKeepTheirCounts)
{
    CCandidateConfig* config = ColouredConfig();
    ASSERT_NE(config, nullptr);
    LONG before[CCandidateConfig::kPartCount] = {};
    for (int32_t slot = 0; slot < CCandidateConfig::kPartCount; ++slot)
        if (CCandidateElement* e = config->GetPartElement(slot)) before[slot] = e->Release();
    class Drawn : public CDrawManagerTask {
    public:
        explicit Drawn(std::atomic<int>* count) : count_(count) {}
        void Execute() override
        {
            ++*count_;
            Complete();
        }

    private:
        std::atomic<int>* count_;
    };
    constexpr int kPictures = 6;
    std::atomic<int> drawn{0};
    for (int32_t i = 0; i < kPictures; ++i) {
        const std::string name = "Counted" + std::to_string(i);
        ASSERT_NE(Keep(CreateCandidateImage(name.c_str(), 64, 64, config, i % 4, nullptr, new Drawn(&drawn))), nullptr);
    }
    // (unthreaded the pictures are drawn by the passes below, one thread counting)
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (Threaded() && drawn.load() < kPictures && std::chrono::steady_clock::now() < end)
        for (int32_t slot = 0; slot < CCandidateConfig::kPartCount; ++slot)
            if (CCandidateElement* e = config->GetPartElement(slot)) e->Release();
    ASSERT_TRUE(UntilQueueEmpty());
    EXPECT_EQ(drawn.load(), kPictures);
    for (int32_t slot = 0; slot < CCandidateConfig::kPartCount; ++slot)
        if (CCandidateElement* e = config->GetPartElement(slot)) EXPECT_EQ(e->Release(), before[slot]) << slot;
    config->Release();
}

// A scene whose camera can be hidden from its users, as a scene without one.
class CameralessScene : public CScene {
public:
    CCamera* GetCamera() override { return hidden_ ? nullptr : CScene::GetCamera(); }
    void Hide() { hidden_ = true; }

private:
    bool hidden_ = false;
};

class ObjectPictureTest : public PictureTest {
protected:
    void SetUp() override
    {
        PictureTest::SetUp();
        if (HasFatalFailure()) return;
        namespace fs = std::filesystem;
        const fs::path gfx = dir_.path() / "objects" / "Gfx";
        fs::create_directories(gfx / "fx");
        fs::create_directories(gfx / "Models");
        for (const char* name : {"GameObject.fx", "GameObjectOutline.fx"})
            fs::copy_file(contentDir() / "Gfx" / "fx" / name, gfx / "fx" / name);
        fs::copy_file(fixture("engine/scene/fixtures/models/token.x"), gfx / "Models" / "token.x");
        {
            // The token with its centre two units up, so that the lift after the turn shows.
            std::ifstream in(fixture("engine/scene/fixtures/models/token.x"));
            std::stringstream text;
            text << in.rdbuf();
            std::string model = text.str();
            const std::string origin = "0.000000,0.000000,0.000000,1.000000;;";
            const size_t at = model.find(origin);
            ASSERT_NE(at, std::string::npos);
            model.replace(at, origin.size(), "0.000000,2.000000,0.000000,1.000000;;");
            std::ofstream(gfx / "Models" / "raised.x") << model;
        }
        for (const char* pattern : {"*.x", "*.fx"}) ASSERT_EQ(AddResourceFolder(gfx.string().c_str(), pattern), S_OK);
        objectScene_ = new CameralessScene;
    }
    void TearDown() override
    {
        if (manager_) {
            if (thread_) EXPECT_TRUE(UntilQueueEmpty());
            else manager_->ReleaseAllTasks();
        }
        if (graphic_) graphic_->Release();
        graphic_ = nullptr;
        if (objectScene_) objectScene_->Destroy();
        objectScene_ = nullptr;
        SetDebugLogPath(static_cast<const char*>(nullptr));
        PictureTest::TearDown();
    }

    CGameObjectGraphic* MakeObject(const char* model)
    {
        const D3DXVECTOR4 red(1, 0, 0, 1);
        graphic_ = CreateGameObjectGraphic(objectScene_, 1, model, &red, nullptr);
        return graphic_;
    }

    // A game-object picture of the type queued and drawn; the finished task (one reference), or null.
    CCandidateGenerateThumbnailTask* Draw(uint32_t type, int size, const char* name)
    {
        CTextureWrapper* texture = MakeTexture(name, size);
        CRenderTargetSurfaceWrapper* target = MakeTarget(name, size, size);
        if (!texture || !target) return nullptr;
        auto* task = new CCandidateGenerateThumbnailTask(texture, target, static_cast<ISceneNode*>(graphic_),
                                                         objectScene_, type);
        target->Release();
        task->AddRef();
        manager_->QueueTask(task);
        if (!UntilDone(task)) {
            task->Release();
            return nullptr;
        }
        return task;
    }

    CameralessScene* objectScene_ = nullptr;
    CGameObjectGraphic* graphic_ = nullptr;
};

TEST_P(ObjectPictureTest, EveryObjectViewShowsTheObjectLitOnce)
{
    ASSERT_NE(MakeObject(kRaisedModelName), nullptr);
    using T = CCandidateGenerateThumbnailTask;
    // Per view: the factor the object's box is widened by before the camera backs off to its
    // largest extent, and the share of the box centre's height the turned object is raised by.
    struct Case {
        uint32_t type;
        float k, lift;
    };
    const Case cases[] = {{T::kAdPaper, 8.3f, 1},  {T::kAdRadio, 4.75f, 1}, {T::kAdTv, 5, 1},   {T::kHq1, 4.5f, 1},
                          {T::kHq2, 4, 1},         {T::kHq3, 4, 1},         {T::kCo1, 4, 1},    {T::kCo2, 4, 1},
                          {T::kCo3, 4, 1},         {T::kOc1, 5, 1},         {T::kOc2, 2.5f, 0.75f},
                          {T::kOc3, 2.5f, 0.75f},  {T::kInterview, 4.5f, 1}};
    ASSERT_EQ(std::size(cases), size_t{T::kInterview - T::kAdPaper + 1});
    for (const Case& c : cases) {
        const std::string name = "object" + std::to_string(c.type);
        CCandidateGenerateThumbnailTask* task = Draw(c.type, 64, name.c_str());
        ASSERT_NE(task, nullptr) << c.type;
        EXPECT_EQ(task->GetLightsDone(), 1);
        CBoundBox box;
        D3DXMATRIX placed;
        OnRenderThread([&] {
            graphic_->GetBounds(&box);
            graphic_->GetLocalTransform(&placed);
        });
        D3DXVECTOR3 centre;
        box.GetCenter(&centre);
        ASSERT_NEAR(centre.y, 2.0f, 1e-4f);
        const float m = c.k * std::max({box.GetExtent(0), box.GetExtent(1), box.GetExtent(2)});
        // From below, in front and (but for the interview) to the side.
        const D3DXVECTOR3 expected = c.type == T::kInterview ? D3DXVECTOR3(-0.15f * m, -m, -m) : D3DXVECTOR3(m, -m, -m);
        const D3DXVECTOR3& p = task->GetCameraPosition();
        EXPECT_NEAR(p.x, expected.x, 1e-4f * m) << "type " << c.type;
        EXPECT_NEAR(p.y, expected.y, 1e-4f * m) << "type " << c.type;
        EXPECT_NEAR(p.z, expected.z, 1e-4f * m) << "type " << c.type;
        EXPECT_NEAR(task->GetFarPlane(), std::max(50.0f, 2.0f * D3DXVec3Length(&expected)), 1e-3f) << "type " << c.type;
        // Turned half round the z axis, then raised by its share of the centre's height.
        EXPECT_NEAR(placed._11, -1.0f, 1e-5f) << "type " << c.type;
        EXPECT_NEAR(placed._22, -1.0f, 1e-5f) << "type " << c.type;
        EXPECT_NEAR(placed._41, 0.0f, 1e-5f) << "type " << c.type;
        EXPECT_NEAR(placed._42, centre.y * c.lift, 1e-5f) << "type " << c.type;
        EXPECT_NEAR(placed._43, 0.0f, 1e-5f) << "type " << c.type;
        const Picture picture = ReadTexture(pictures_.back());
        ASSERT_EQ(picture.width, 64);
        EXPECT_GT(picture.CountHue('r'), 0) << "type " << c.type;
        task->Release();
    }
}

TEST_P(ObjectPictureTest, ASceneWithoutCameraStillGetsItsPicture)
{
    ASSERT_NE(MakeObject(kTokenModelName), nullptr);
    CCamera* camera = objectScene_->GetCamera();
    camera->SetViewport(D3DVIEWPORT9{0, 0, 64, 64, 1.0f, 1000.0f});
    camera->SetYUp(true);
    camera->SetPathMode(true);
    camera->SetPathPose(D3DXVECTOR3(0, 0, -30), D3DXVECTOR3(0, 0, 1));
    camera->Update(0.0f);
    objectScene_->Hide();
    CCandidateGenerateThumbnailTask* task = Draw(CCandidateGenerateThumbnailTask::kHq1, 64, "cameraless");
    ASSERT_NE(task, nullptr);
    // Nothing placed: the picture is what the scene's own camera state shows.
    EXPECT_EQ(task->GetFarPlane(), 0.0f);
    EXPECT_GT(ReadTexture(pictures_.back()).CountHue('r'), 0);
    task->Release();
}

TEST_P(ObjectPictureTest, AnObjectThatNeverLoadsIsWarnedAboutOnlyWhenNotThreaded)
{
    const std::string log = (dir_.path() / "debug.err").string();
    SetDebugLogPath(log.c_str());
    ASSERT_NE(MakeObject("Gfx\\Models\\missing.x"), nullptr);
    CTextureWrapper* texture = MakeTexture("never", 32);
    CRenderTargetSurfaceWrapper* target = MakeTarget("never", 32, 32);
    ASSERT_NE(target, nullptr);
    auto* task = new CCandidateGenerateThumbnailTask(texture, target, static_cast<ISceneNode*>(graphic_), objectScene_,
                                                     CCandidateGenerateThumbnailTask::kHq1);
    target->Release();
    task->AddRef();
    manager_->QueueTask(task);
    int passes = 0;
    FramesUntil([&] { return ++passes >= 3; });
    EXPECT_FALSE(task->IsDone());
    EXPECT_EQ(task->GetLightsDone(), 0) << "lit from the bounds of a model not there";
    SetDebugLogPath(static_cast<const char*>(nullptr));
    std::ifstream in(log);
    std::stringstream text;
    text << in.rdbuf();
    const std::string warning = "WARNING: Could not load object node while generating thumbnail";
    size_t lines = 0;
    for (size_t at = text.str().find(warning); at != std::string::npos; at = text.str().find(warning, at + 1)) ++lines;
    // Unthreaded, each pass updates the object 100 times and then says so; threaded, once a pass in silence.
    if (Threaded()) EXPECT_EQ(lines, 0u);
    else EXPECT_GE(lines, 1u);
    // Once the model exists the same task finishes.
    OnRenderThread([&] {
        graphic_->SetModelName(kTokenModelName);
        graphic_->SetColor(1, 1, 0, 0, 1);   // a look change takes the new model
    });
    EXPECT_TRUE(UntilDone(task));
    task->Release();
}

INSTANTIATE_TEST_SUITE_P(Rendering, ObjectPictureTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Threaded" : "Direct"; });

INSTANTIATE_TEST_SUITE_P(Rendering, PictureTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Threaded" : "Direct"; });

} // namespace
} // namespace bxtest
