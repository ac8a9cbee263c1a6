// Particles drawn offscreen by the real draw manager, unthreaded: the coin burst over a map point
// seen edge-on (when it appears, where it flies, how it fades and when it is gone), billboards
// that keep facing an orbiting camera, back-to-front blending, and the drawing node's part.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/foundation/MersenneTwister.h"
#include "engine/render/CDrawManager.h"
#include "engine/render/CDrawManagerNode.h"
#include "engine/render/CRenderStateManager.h"
#include "engine/render/CResourceManager.h"
#include "engine/scene/CCamera.h"
#include "engine/scene/CDrawParticlesNode.h"
#include "engine/scene/CParticleEffectManager.h"
#include "engine/scene/CScene.h"
#include "platform/d3d9/SdlWindow.h"
#include "tests/engine/scene/ParticleDrawSupport.h"
#include "tests/engine/scene/ParticleSettings.h"
#include "tests/engine/scene/SceneDrawSupport.h"

namespace bxtest {
namespace {

constexpr int kWidth = 128, kHeight = 96;
constexpr float kTick = 1.0f / 60.0f;

// Simulation and drawing are kept apart: AdvanceTo steps the particle manager, while Draw renders
// the scene with a zero time step and reads the pixels back. A test can therefore draw several
// frames of one moment, from different cameras or with an effect hidden.
class ParticleDrawTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The same seed before each test makes whatever draws on this generator repeat, so pixel
        // counts can be compared with fixed limits.
        CosmeticMersenneTwister().Seed(1214);
        window_ = bx::d3d9::CreateSdlWindow("particle draw test", kWidth, kHeight, false);
        ASSERT_NE(window_, nullptr);
        manager_ = new CDrawManager;
        SetDrawManager(manager_);
        int32_t windowed = 1, multisample = 0;
        ASSERT_EQ(manager_->InitializeDevice(window_, kWidth, kHeight, &windowed, &multisample), S_OK);
        // The device exists only once InitializeDevice has succeeded, and the scene resources and
        // textures that follow are made after it.
        device_ = manager_->GetNativeDevice();
        CreateSceneResources();
        ASSERT_EQ(AddResourceFolder((contentDir() / "Gfx").string().c_str(), "*.png"), S_OK);
        scene_ = CreateScene();
        ASSERT_NE(scene_, nullptr);
        scene_->SetFlags(1);
        scene_->SetClearColor(0, 0, 0, 1);
        camera_ = scene_->GetCamera();
        camera_->SetViewport(D3DVIEWPORT9{0, 0, kWidth, kHeight, 1.0f, 1000.0f});
        camera_->SetYUp(false);   // the map: z = 0, smaller z higher
        camera_->SetPathMode(true);
        // Seen from 60 units along negative y, the plane z = 0 shrinks to a line, so a coin's
        // height above the map reads directly as its screen row.
        camera_->SetPathPose(D3DXVECTOR3(0, -60, 0), D3DXVECTOR3(0, 1, 0));   // the map plane edge-on
        camera_->Update(0.0f);
        node_ = new CDrawParticlesNode;
        ASSERT_EQ(scene_->AddNode(node_), S_OK);
        CreateParticleEffectManager();
        particles_ = GetParticleEffectManager();
    }
    // Users go before what they use: effects, scene, resources and render states, then the draw
    // manager, then the window. One test has already destroyed the particle manager, so that call
    // must also work when there is none. The scene is null if SetUp stopped early.
    void TearDown() override
    {
        DestroyParticleEffectManager();
        if (scene_) scene_->Destroy();
        DestroySceneResources();
        DestroyRenderStateManager();
        delete manager_;
        bx::d3d9::DestroySdlWindow(window_);
    }
    // Ticks the manager as the shell does, 60 times a second, up to the time.
    void AdvanceTo(float seconds)
    {
        // The half tick of slack keeps rounding in the summed time from adding or losing a step.
        // For 0.3 s, 17 ticks give 0.283 + 0.008, still below, so an 18th runs; then 0.308 ends
        // the loop. Times count from the start of the test, and one already passed does nothing.
        while (time_ + kTick * 0.5f < seconds) {
            particles_->Update(kTick);
            time_ += kTick;
        }
    }
    // One frame through the draw manager's traversal, which draws deferred nodes in a later pass.
    PixelFrame Draw()
    {
        scene_->Update(0.0f);
        // The frustum has to follow the camera before the tree is built, because BuildDrawTree is
        // given it along with the scene's nodes.
        scene_->UpdateFrustum();
        CDrawManagerNode* top = CreateDrawManagerNode(nullptr);
        top->AddRef();
        top->SetScene(scene_);
        BuildDrawTree(scene_->GetRootNode(), top->GetDeferredList(), top, scene_, scene_->GetFrustum());
        EXPECT_EQ(top->Draw(nullptr), S_OK);
        top->Release();
        return ReadFrame(device_);
    }
    // Screen rows grow downward, so a smaller result is higher in the picture.
    float ScreenY(const D3DXVECTOR3& p)
    {
        D3DXVECTOR2 screen;
        EXPECT_EQ(camera_->ProjectToScreen(&screen, p), S_OK);
        return screen.y;
    }

    HWND window_ = nullptr;
    CDrawManager* manager_ = nullptr;
    IDirect3DDevice9* device_ = nullptr;
    CScene* scene_ = nullptr;
    CCamera* camera_ = nullptr;
    CDrawParticlesNode* node_ = nullptr;   // the scene's
    CParticleEffectManager* particles_ = nullptr;
    float time_ = 0.0f;
};

TEST_F(ParticleDrawTest, TheCoinBurstRisesAfterAThirdOfASecondFadesAtTheEndAndIsGone)
{
    const D3DXVECTOR3 point(0, 0, 0);
    int32_t id = -1;
    ASSERT_EQ(particles_->CreateEffect(Effect("GainMoneyEffect", {CoinBurstEmitter()}), point, nullptr, &id), 1);
    const float level = ScreenY(point);

    AdvanceTo(0.3f);
    PixelFrame early = Draw();
    // An unreadable frame has no pixels and would count as zero non-black ones, so without this
    // check the next expectation could pass on nothing.
    ASSERT_FALSE(early.pixels.empty());
    EXPECT_EQ(NonBlack(early), 0) << "no coin before 0.33 s";

    AdvanceTo(0.6f);
    const CoinPixels rising = FindCoins(Draw());
    // Counts particles rather than pixels, so coins that overlap on the screen are still told
    // apart.
    EXPECT_EQ(particles_->GetParticlesDrawn(), 15u);
    ASSERT_GT(rising.count, 20);
    EXPECT_LT(rising.maxY, level) << "every coin above the point's level";

    AdvanceTo(2.3f);
    const CoinPixels full = FindCoins(Draw());
    // With no coin found maxY stays -1, which would satisfy the level check below.
    ASSERT_GT(full.count, 0);
    EXPECT_GT(full.brightest, 170);
    EXPECT_LE(full.maxY, level + 6) << "bounced on the point's level, never sunk below it";

    AdvanceTo(3.3f);   // a quarter of a second left of a 0.7 to 0.8 s fade
    const CoinPixels fading = FindCoins(Draw());
    ASSERT_GT(fading.count, 0);
    // About 0.25 s of a 0.7 to 0.8 s fade leaves roughly a third of the opacity if it falls
    // evenly, well under the 0.6 limit. The dimmest pixels fail IsCoin and drop out, which lifts
    // the mean a little, hence the wide margin.
    EXPECT_LT(fading.meanRed, full.meanRed * 0.6) << fading.meanRed << " of " << full.meanRed;

    AdvanceTo(3.7f);
    EXPECT_EQ(NonBlack(Draw()), 0) << "nothing after 3.7 s";
}

TEST_F(ParticleDrawTest, BillboardsKeepTheirScreenSizeAndFaceAnOrbitingCamera)
{
    // Turns the burst into one motionless, long-lived coin at the origin, so that the camera is
    // the only thing that changes between frames.
    ParticleEmitterSettings still = CoinBurstEmitter();
    still.settings[S::kBurstCount] = 1;
    still.settings[S::kGravityEnabled] = 0;
    still.SetFloat(S::kStartTime, 0.0f);
    still.SetFloat(S::kSpeed, 0.0f);
    still.SetFloat(S::kSpeedVariation, 0.0f);
    still.SetFloat(S::kLifetime, 100.0f);
    still.SetFloat(S::kFadeIn, 0.0f);
    still.SetFloat(19, 0.0f);
    still.SetFloat(22, 0.0f);
    for (size_t i : {10, 11, 12, 13}) still.SetFloat(i, 8.0f);
    particles_->CreateEffect(Effect("Still", {still}), D3DXVECTOR3(0, 0, 0), nullptr, nullptr);
    AdvanceTo(0.1f);

    camera_->SetPathMode(false);
    camera_->SetFocus(D3DXVECTOR2(0, 0));
    // Equal limits pin the distance at 40, so a change in the coin's pixel count cannot come from
    // zooming.
    camera_->SetDistanceLimits(40.0f, 40.0f);
    camera_->SetDistance(40.0f, true);
    std::vector<int> sizes;
    for (float yaw : {0.0f, 0.8f, 1.6f, 2.4f, 3.9f}) {
        camera_->SetRotation(0.6f, yaw);
        camera_->Update(0.0f);
        const PixelFrame frame = Draw();
        int count = 0;
        double sx = 0, sy = 0;
        for (int y = 0; y < frame.height; ++y)
            for (int x = 0; x < frame.width; ++x)
                if (PixelFrame::IsCoin(frame.At(x, y))) {
                    ++count;
                    sx += x;
                    sy += y;
                }
        ASSERT_GT(count, 0) << "yaw " << yaw;
        D3DXVECTOR2 centre;
        camera_->ProjectToScreen(&centre, D3DXVECTOR3(0, 0, 0));
        // The mean position of the coin's pixels must fall on the projected origin, within two
        // pixels.
        EXPECT_NEAR(sx / count, centre.x, 2.0) << "yaw " << yaw;
        EXPECT_NEAR(sy / count, centre.y, 2.0) << "yaw " << yaw;
        sizes.push_back(count);
    }
    const auto [smallest, largest] = std::minmax_element(sizes.begin(), sizes.end());
    // In whole numbers: if the smallest count is 100, the largest may be 119 at most. A quad that
    // did not turn with the camera would narrow at some yaws and break this.
    EXPECT_LT(*largest, *smallest * 12 / 10) << "the quad faces the camera from every side";
}

TEST_F(ParticleDrawTest, OverlappingEffectsBlendTheFarOneFirst)
{
    // A motionless plate of one colour at half opacity, large enough for both plates to cover the
    // middle of the screen.
    auto plate = [](float red, float blue) {
        ParticleEmitterSettings e = PlainEmitter("ParticleEmitter_BillboardQuad");
        e.SetFloat(S::kSpeed, 0.0f);
        e.SetFloat(S::kOpacity, 0.5f);
        e.SetFloat(S::kLifetime, 100.0f);
        for (size_t i : {10, 11, 12, 13}) e.SetFloat(i, 30.0f);
        e.colorKeys = {ParticleColorKey{{red, 0.0f, blue, 1.0f}}};
        return e;
    };
    // The near one first in the list: only the sort puts the far one under it.
    particles_->CreateEffect(Effect("Near", {plate(0, 1)}), D3DXVECTOR3(0, -20, 0), nullptr, nullptr);
    // The camera stands at y = -60, so this plate is 80 units away and the near one 40.
    particles_->CreateEffect(Effect("Far", {plate(1, 0)}), D3DXVECTOR3(0, 20, 0), nullptr, nullptr);
    AdvanceTo(0.1f);
    const uint32_t centre = Draw().At(kWidth / 2, kHeight / 2);
    // The numbers are places in creation order: 1, the far plate, is drawn before 0, the near one.
    EXPECT_EQ(particles_->GetLastDrawOrder(), (std::vector<int32_t>{1, 0}));
    // Red at half over black, then blue at half over that.
    EXPECT_NEAR(PixelFrame::Red(centre), 64, 6);
    // Blue ends at 255 x 0.5, about 128, while red is halved twice to about 64. Drawn the other
    // way round, the two values would change places.
    EXPECT_NEAR(PixelFrame::Blue(centre), 128, 6);
    EXPECT_EQ(PixelFrame::Green(centre), 0);
}

TEST_F(ParticleDrawTest, TheNodeDrawsInTheDeferredPassAndNothingWithoutAManager)
{
    EXPECT_TRUE(node_->IsDeferred());
    ParticleEmitterSettings e = PlainEmitter("ParticleEmitter_BillboardQuad");
    e.SetFloat(S::kSpeed, 0.0f);
    for (size_t i : {10, 11, 12, 13}) e.SetFloat(i, 30.0f);
    int32_t id = -1;
    particles_->CreateEffect(Effect("Plate", {e}), D3DXVECTOR3(0, 0, 0), nullptr, &id);
    AdvanceTo(0.1f);
    // Taken as a base so that the later checks count only this test's own frames.
    const int before = node_->GetRenderCount();
    EXPECT_GT(NonBlack(Draw()), 0);
    EXPECT_EQ(node_->GetRenderCount(), before + 1);
    particles_->SetEffectHidden(id, 1);
    EXPECT_EQ(NonBlack(Draw()), 0) << "hidden";
    particles_->SetEffectHidden(id, 0);
    // From here particles_ points at a destroyed manager and must not be used, though the node is
    // still in the scene and gets drawn once more.
    DestroyParticleEffectManager();
    EXPECT_EQ(NonBlack(Draw()), 0);
    // Three frames, three renders: the node's turn still comes when its effect is hidden and when
    // there is no manager, it just leaves no pixels.
    EXPECT_EQ(node_->GetRenderCount(), before + 3);
}

} // namespace
} // namespace bxtest
