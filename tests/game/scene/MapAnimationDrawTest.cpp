// Strip animations drawn offscreen through the animation manager with the fixture sheets of solid
// frames: frame k's colour at the quad at the frame clock's ticks, the second sheet, the hold's
// final frame, the sheet grid, a frame past the sheets, the facing, the icon scale and opacity.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "engine/foundation/CProcessManager.h"
#include "engine/render/CDrawManager.h"
#include "engine/render/CDrawManagerNode.h"
#include "engine/render/CRenderStateManager.h"
#include "engine/render/CResourceManager.h"
#include "engine/scene/CCamera.h"
#include "engine/scene/CScene.h"
#include "game/scene/CAnimManager.h"
#include "game/scene/CBitStripAnimation.h"
#include "game/scene/MapEffectAnimations.h"
#include "platform/d3d9/SdlWindow.h"
#include "tests/engine/scene/ParticleDrawSupport.h"
#include "tests/engine/scene/SceneDrawSupport.h"
#include "tests/game/scene/MapEffectStandIns.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestPaths.h"

namespace bxtest {
namespace {

namespace fs = std::filesystem;
// No code here clears the sheet's background, so every pixel test relies on the black clear colour
// and on frames that are never black.
constexpr int kWidth = 128, kHeight = 96;

// Fixture frame k's colour, as the art generator paints it.
uint32_t FrameColour(uint32_t k)
{
    // Packs red, green and blue from the high byte down: k = 11 gives red 87, green 163 and blue
    // 20 + 583 % 200 = 203. Green would fall below zero from k = 35, so keep fixture frames under
    // that.
    return ((10 + 7 * k) << 16) | ((240 - 7 * k) << 8) | (20 + (53 * k) % 200);
}

// Neighbouring frames differ by 7 in red and in green, so with a tolerance of 3 no pixel can be
// near two neighbours at once.
bool Near(uint32_t a, uint32_t b, int tolerance = 3)
{
    return std::abs(PixelFrame::Red(a) - PixelFrame::Red(b)) <= tolerance &&
           std::abs(PixelFrame::Green(a) - PixelFrame::Green(b)) <= tolerance &&
           std::abs(PixelFrame::Blue(a) - PixelFrame::Blue(b)) <= tolerance;
}

class MapAnimationDrawTest : public ::testing::Test {
protected:
    // The renderer comes late on purpose: its constructor asks the resource manager for the effect
    // once, and without that effect each BeginDrawing fails. A failed ASSERT leaves the later
    // members null, and TearDown still runs.
    void SetUp() override
    {
        // The temporary folder repeats the Gfx/map_data/test path, so the fixture sheets are found
        // under the same kind of name as the content pictures.
        const fs::path test = dir_.path() / "Gfx" / "map_data" / "test";
        fs::create_directories(test);
        for (const char* name : {"Strip_1.png", "Strip_2.png", "Grid_512x256.png"})
            fs::copy_file(fixture((std::string("game/scene/fixtures/anim/") + name).c_str()), test / name);
        window_ = bx::d3d9::CreateSdlWindow("map animation draw test", kWidth, kHeight, false);
        ASSERT_NE(window_, nullptr);
        manager_ = new CDrawManager;
        SetDrawManager(manager_);
        int32_t windowed = 1, multisample = 0;
        ASSERT_EQ(manager_->InitializeDevice(window_, kWidth, kHeight, &windowed, &multisample), S_OK);
        device_ = manager_->GetNativeDevice();
        CreateSceneResources();
        AddResourceFolder((contentDir() / "Gfx").string().c_str(), "*.png");
        AddResourceFolder((dir_.path() / "Gfx").string().c_str(), "*.png");
        scene_ = CreateScene();
        scene_->SetFlags(1);
        scene_->SetClearColor(0, 0, 0, 1);
        camera_ = scene_->GetCamera();
        camera_->SetViewport(D3DVIEWPORT9{0, 0, kWidth, kHeight, 1.0f, 1000.0f});
        camera_->SetYUp(false);
        camera_->SetPathMode(true);
        camera_->SetPathPose(D3DXVECTOR3(0, -60, 0), D3DXVECTOR3(0, 1, 0));   // the map plane edge-on
        camera_->Update(0.0f);
        anims_ = new CAnimManager;
        scene_->AddNode(anims_);
        // The processes reach the manager through this global, not through the scene, so both
        // registrations are needed: one to list strips, the other to draw them.
        SetAnimManager(anims_);
        renderer_ = new StandInIconRenderer;
        factory_ = new RecordingProcessFactory;
    }
    void TearDown() override
    {
        // Ending the processes takes their strips out of the animation manager and destroys them,
        // so it must come before the scene, and the manager in it, goes away.
        processes_.RemoveAll(true);
        delete factory_;
        // Releases the effect and technique while the scene resources still exist.
        delete renderer_;
        SetAnimManager(nullptr);
        if (scene_) scene_->Destroy();
        DestroySceneResources();
        DestroyRenderStateManager();
        delete manager_;
        bx::d3d9::DestroySdlWindow(window_);
    }
    // A strip at the origin over the two fixture sheets (or the given ones), played by a process.
    CBitStripAnimation* Play(uint32_t frames, uint32_t fps, int32_t hold, uint32_t finalFrame,
                             std::vector<std::string> files = {"Gfx/map_data/test/Strip_1.png",
                                                               "Gfx/map_data/test/Strip_2.png"})
    {
        auto* strip = new CBitStripAnimation(10, 10, frames, fps, hold, finalFrame);
        // The quad is 10 by 10 units, while 64 by 64 is the size in pixels of one frame on the
        // sheet.
        EXPECT_EQ(strip->SetFrames(files, 64, 64), S_OK);
        EXPECT_EQ(strip->Load(), S_OK);
        // The process owns the strip from here on, so the returned pointer is good only until that
        // process is killed or dropped.
        processes_.Attach(factory_->CreateAnimationProcess(strip));
        return strip;
    }
    PixelFrame Draw()
    {
        // Zero time passes here: strips advance only through processes_, so a test may draw as
        // often as it likes without moving the frame clock.
        scene_->Update(0.0f);
        scene_->UpdateFrustum();
        CDrawManagerNode* top = CreateDrawManagerNode(nullptr);
        top->AddRef();
        top->SetScene(scene_);
        BuildDrawTree(scene_->GetRootNode(), top->GetDeferredList(), top, scene_, scene_->GetFrustum());
        // EXPECT rather than ASSERT, since gtest's fatal checks cannot be used in a function that
        // returns a value.
        EXPECT_EQ(top->Draw(nullptr), S_OK);
        top->Release();
        return ReadFrame(device_);
    }
    // The quad's centre on screen: half its height above the position.
    uint32_t AtQuad(const PixelFrame& frame, float height = 10.0f)
    {
        D3DXVECTOR2 screen;
        // Up is negative z. A quad 10 high at scale 1 is sampled at z = -5, at scale 2 at z = -10.
        camera_->ProjectToScreen(&screen, D3DXVECTOR3(0, 0, -height * renderer_->scale * 0.5f));
        return frame.At(static_cast<int>(screen.x), static_cast<int>(screen.y));
    }
    // The width in pixels of the lit run through the quad's centre row.
    int RunWidth(const PixelFrame& frame)
    {
        D3DXVECTOR2 screen;
        camera_->ProjectToScreen(&screen, D3DXVECTOR3(0, 0, -5.0f * renderer_->scale));
        const int y = static_cast<int>(screen.y);
        int n = 0;
        // Counts all lit pixels of the row, which equals one run only while a single quad is on
        // screen.
        for (int x = 0; x < frame.width; ++x) n += frame.At(x, y) != 0;
        return n;
    }

    TempDir dir_;
    HWND window_ = nullptr;
    CDrawManager* manager_ = nullptr;
    IDirect3DDevice9* device_ = nullptr;
    CScene* scene_ = nullptr;
    CCamera* camera_ = nullptr;
    CAnimManager* anims_ = nullptr;   // the scene's
    StandInIconRenderer* renderer_ = nullptr;
    RecordingProcessFactory* factory_ = nullptr;
    CProcessManager processes_;
};

TEST_F(MapAnimationDrawTest, EachTickShowsItsFrameFromEitherSheetAndAFinishedStripNothing)
{
    Play(32, 20, 0, CBitStripAnimation::kNoFinalFrame);
    // A 50 ms frame lasts four 16 ms ticks, so tick 127 shows 127 / 4 = 31, the last frame. Frames
    // 16 to 31 come from the second sheet.
    for (uint32_t tick = 1; tick <= 127; ++tick) {
        processes_.UpdateProcesses(16);
        const uint32_t shown = AtQuad(Draw());
        ASSERT_TRUE(Near(shown, FrameColour(tick / 4))) << "tick " << tick << ": " << std::hex << shown << " for "
                                                         << FrameColour(tick / 4);
    }
    processes_.UpdateProcesses(16);
    EXPECT_EQ(NonBlack(Draw()), 0);
    // The process killed itself on seeing the strip finished, and that kill took it off the
    // manager's list.
    EXPECT_EQ(anims_->GetAnimationCount(), 0u);
}

TEST_F(MapAnimationDrawTest, AHoldKeepsTheFinalFramesColour)
{
    // The final frame, 31, lies beyond the 20 frames played, so its colour can only come from the
    // hold. The play ends at tick 20 * 4 = 80.
    Play(20, 20, 650, 31);
    for (int tick = 1; tick <= 80; ++tick) processes_.UpdateProcesses(16);
    EXPECT_TRUE(Near(AtQuad(Draw()), FrameColour(31)));
    for (int tick = 81; tick <= 200; ++tick) processes_.UpdateProcesses(16);
    EXPECT_TRUE(Near(AtQuad(Draw()), FrameColour(31)));
    // The hold loses 16 ms per frame tick, so 41 of them use up 650 ms; 80 + 41 * 4 = 244.
    for (int tick = 201; tick <= 244; ++tick) processes_.UpdateProcesses(16);
    EXPECT_EQ(NonBlack(Draw()), 0);
}

TEST_F(MapAnimationDrawTest, TheGridSheetAndAFramePastTheSheets)
{
    Play(32, 20, 0, CBitStripAnimation::kNoFinalFrame, {"Gfx/map_data/test/Grid_512x256.png"});
    for (int tick = 1; tick <= 44; ++tick) processes_.UpdateProcesses(16);   // frame 11: column 3, row 1
    EXPECT_TRUE(Near(AtQuad(Draw()), FrameColour(11)));
    // Ends the first strip, which would otherwise be drawn at the same spot as the next one.
    processes_.RemoveAll(true);

    Play(32, 20, 0, CBitStripAnimation::kNoFinalFrame, {"Gfx/map_data/test/Strip_1.png"});   // 16 frames only
    for (int tick = 1; tick <= 60; ++tick) processes_.UpdateProcesses(16);
    EXPECT_TRUE(Near(AtQuad(Draw()), FrameColour(15)));
    // Tick 64 / 4 = 16. The strip still has frames to play, so the empty picture comes from the
    // missing sheet and not from a finished process.
    for (int tick = 61; tick <= 64; ++tick) processes_.UpdateProcesses(16);
    EXPECT_EQ(NonBlack(Draw()), 0) << "frame 16 lies past the one sheet";
}

TEST_F(MapAnimationDrawTest, TheQuadFacesTheCameraScalesWithTheIconScaleAndTakesTheOpacity)
{
    // At 0 frames a second a frame lasts 60,000 ms, so this single frame stays up for the whole
    // test.
    CBitStripAnimation* strip = Play(1, 0, 0, CBitStripAnimation::kNoFinalFrame);
    // The first update puts the strip on the manager's list; before it nothing would be drawn.
    processes_.UpdateProcesses(16);
    const int width = RunWidth(Draw());
    // Without this an empty picture would pass the doubling check below, as 0 is twice 0.
    ASSERT_GT(width, 5);
    renderer_->scale = 2.0f;
    const int doubled = RunWidth(Draw());
    EXPECT_NEAR(doubled, 2 * width, 3);
    renderer_->scale = 1.0f;

    strip->SetAlpha(0.5f);
    // Blending over black halves the colour: frame 0's red 10 and green 240 become about 5 and
    // 120.
    const uint32_t half = AtQuad(Draw());
    EXPECT_NEAR(PixelFrame::Red(half), PixelFrame::Red(FrameColour(0)) / 2, 3);
    EXPECT_NEAR(PixelFrame::Green(half), PixelFrame::Green(FrameColour(0)) / 2, 3);
    strip->SetAlpha(1.0f);

    // Orbiting: the quad keeps facing the camera, so its size on screen holds.
    camera_->SetPathMode(false);
    camera_->SetFocus(D3DXVECTOR2(0, 0));
    // Equal limits pin the distance at 60, so only the angle varies between the pictures.
    camera_->SetDistanceLimits(60.0f, 60.0f);
    camera_->SetDistance(60.0f, true);
    std::vector<int> counts;
    for (float yaw : {0.0f, 1.0f, 2.0f, 3.5f}) {
        camera_->SetRotation(0.5f, yaw);
        camera_->Update(0.0f);
        Draw();   // the manager takes the camera's direction in the scene's update
        counts.push_back(NonBlack(Draw()));
    }
    const auto [least, most] = std::minmax_element(counts.begin(), counts.end());
    EXPECT_GT(*least, 20);
    // Allows less than 20 percent spread, in whole numbers: a least count of 100 needs a most
    // below 120.
    EXPECT_LT(*most, *least * 12 / 10);
}

TEST_F(MapAnimationDrawTest, TheNumberSheetOf37EndsOnFrame18)
{
    // The builder's tree through the process manager, until the hold shows the final frame.
    processes_.Attach(CreateNumberSheetAnimation(3.7f, D3DXVECTOR3(0, 0, 0)));
    // With 32 ms frames the 16 frames are over well before tick 80, and the hold's 41 frame ticks,
    // at least two ticks each, reach past it.
    for (int tick = 1; tick <= 80; ++tick) processes_.UpdateProcesses(16);
    ASSERT_EQ(factory_->made.size(), 1u);
    ASSERT_TRUE(factory_->made[0]->Strip()->HasReachedEnd());
    const PixelFrame held = Draw();
    EXPECT_GT(NonBlack(held), 20);
    processes_.RemoveAll(true);

    // The same sheet, place and size, played up to frame 18 itself: the same picture.
    auto* strip = new CBitStripAnimation(6.25f, 6.25f, 19, 31, 0, CBitStripAnimation::kNoFinalFrame);
    // Nineteen frames make 18 an ordinary played frame, reached without any hold.
    strip->SetFrames({"gfx/map_data/anim/NumberSheet.png"}, 256, 256);
    strip->Load();
    strip->SetPosition(D3DXVECTOR3(-5, 0, -18));
    strip->SetScale(D3DXVECTOR3(2, 2, 2));
    processes_.Attach(factory_->CreateAnimationProcess(strip));
    while (strip->GetCurrentFrame() < 18) processes_.UpdateProcesses(16);
    const PixelFrame direct = Draw();
    // Exact equality, with no tolerance: both strips must give the same quad, frame and opacity.
    EXPECT_EQ(held.pixels, direct.pixels);
    processes_.RemoveAll(true);
}

} // namespace
} // namespace bxtest
