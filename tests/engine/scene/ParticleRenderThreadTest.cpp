// The coin burst drawn by the render thread while the main thread ticks the particle manager:
// the same pixels as unthreaded, and the manager's lock shared by updates, draws and resets.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include "engine/foundation/CThread.h"
#include "engine/foundation/MersenneTwister.h"
#include "engine/render/CDrawManager.h"
#include "engine/render/CDrawManagerNode.h"
#include "engine/render/CDrawManagerTask.h"
#include "engine/render/DrawManagerThread.h"
#include "engine/scene/CCamera.h"
#include "engine/scene/CDrawParticlesNode.h"
#include "engine/scene/CParticleEffect.h"
#include "engine/scene/CParticleEffectManager.h"
#include "engine/scene/CScene.h"
#include "platform/d3d9/SdlWindow.h"
#include "tests/engine/scene/ParticleDrawSupport.h"
#include "tests/engine/scene/ParticleSettings.h"
#include "tests/engine/scene/SceneDrawSupport.h"
#include "tests/support/RenderThreadStart.h"

namespace bxtest {
namespace {

// A coin burst is drawn over and over by a render thread while the test's own thread moves the
// particle manager on in fixed ticks. The fixture builds window, draw manager, thread, scene and
// particle manager, and lets the thread run once all of them exist. DrawLoopTask and the test meet
// through atomics: the test raises a request number, and the task answers with a frame copied
// under its mutex. Emitter state read by the test while the thread runs is read under the particle
// system's lock.
constexpr int kWidth = 128, kHeight = 96;
constexpr float kTick = 1.0f / 60.0f;

template <class Pred>
bool WaitFor(Pred pred)
{
    // The predicate is tried before the clock, so a condition that already holds returns at once.
    // It runs on the calling thread and must take whatever lock its data needs.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!pred()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Draws the scene through the traversal on every pass of the render thread; on request it keeps
// the frame it drew. Completes once told to stop.
class DrawLoopTask : public CDrawManagerTask {
public:
    explicit DrawLoopTask(CScene* scene) : scene_(scene) {}
    void Execute() override
    {
        // A request that arrives during the draw waits for the next pass. With served at 1 and
        // requested going from 1 to 2 mid-draw, wanted is still 1 here and nothing is captured
        // until the following pass.
        const int wanted = requested.load();   // a capture asked before this pass's draw
        CDrawManager* manager = GetDrawManager();
        manager->UpdateRegisteredScenes();
        manager->PrepareRegisteredScenes();
        // The frustum is refreshed before BuildDrawTree receives it below.
        scene_->UpdateFrustum();
        CDrawManagerNode* top = CreateDrawManagerNode(nullptr);
        // This reference keeps the pass's fresh top node alive until the draw has ended.
        top->AddRef();
        top->SetScene(scene_);
        BuildDrawTree(scene_->GetRootNode(), top->GetDeferredList(), top, scene_, scene_->GetFrustum());
        top->Draw(nullptr);
        top->Release();
        ++passes;
        if (wanted > served.load()) {
            {
                // The frame is stored before served is raised. The other way round, Capture could
                // wake and copy the previous frame.
                std::lock_guard<std::mutex> guard(lock);
                captured = ReadFrame(manager->GetNativeDevice());
            }
            served.store(wanted);
        }
        if (stop.load()) Complete();
    }
    // A frame drawn wholly after the call.
    PixelFrame Capture()
    {
        // Each call gets its own number. The wait accepts a higher served value too, as one frame
        // can answer several requests. On a timeout the expectation fails but the last stored
        // frame is still returned, empty if there was none.
        const int request = ++requested;
        EXPECT_TRUE(WaitFor([this, request] { return served.load() >= request; }));
        std::lock_guard<std::mutex> guard(lock);
        return captured;
    }
    std::atomic<int> requested{0};
    std::atomic<int> served{0};
    std::atomic<bool> stop{false};
    std::atomic<int> passes{0};

private:
    // Held without a reference, so the scene must outlive the task's last pass.
    CScene* scene_;
    std::mutex lock;
    PixelFrame captured;
};

class ParticleRenderThreadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CosmeticMersenneTwister().Seed(1214);
        window_ = bx::d3d9::CreateSdlWindow("particle render thread", kWidth, kHeight, false);
        ASSERT_NE(window_, nullptr);
        manager_ = new CDrawManager;
        manager_->SetThreaded(1);
        SetDrawManager(manager_);
        CreateSceneResources();
        ASSERT_EQ(AddResourceFolder((contentDir() / "Gfx").string().c_str(), "*.png"), S_OK);
        thread_ = new CThread(GfxThreadProc, new GfxThreadStart{window_, kWidth, kHeight, 1, 0});
        SetGfxThread(thread_);
        // The thread stays paused from here to the Resume at the end, so scene, camera and
        // particle manager are set up without a draw running beside them.
        ASSERT_TRUE(PauseStartedGfxThread(thread_));
        ASSERT_EQ(GetGfxThreadInitResult(), S_OK);
        scene_ = CreateScene();
        scene_->SetFlags(1);
        scene_->SetClearColor(0, 0, 0, 1);
        camera_ = scene_->GetCamera();
        camera_->SetViewport(D3DVIEWPORT9{0, 0, kWidth, kHeight, 1.0f, 1000.0f});
        camera_->SetYUp(false);
        camera_->SetPathMode(true);
        // The eye is 60 units from the effect's origin and looks straight at it along +y.
        camera_->SetPathPose(D3DXVECTOR3(0, -60, 0), D3DXVECTOR3(0, 1, 0));
        camera_->Update(0.0f);
        scene_->AddNode(new CDrawParticlesNode);
        CreateParticleEffectManager();
        particles_ = GetParticleEffectManager();
        thread_->Resume();
    }
    void TearDown() override
    {
        // The thread is stopped before anything it draws with is destroyed. The null checks matter
        // because gtest runs TearDown even when an assertion ended SetUp early.
        if (thread_) {
            EXPECT_TRUE(thread_->Stop(1));
            SetGfxThread(nullptr);
            delete thread_;
        }
        DestroyParticleEffectManager();
        if (scene_) scene_->Destroy();
        DestroySceneResources();
        DestroyRenderStateManager();
        delete manager_;
        bx::d3d9::DestroySdlWindow(window_);
    }
    void AdvanceTo(float seconds)
    {
        // The target is an absolute time, and the half tick absorbs rounding in the sum. For 0.2,
        // after 11 ticks 0.183 + 0.008 is still below it, so a twelfth runs; then 0.208 ends the
        // loop.
        while (time_ + kTick * 0.5f < seconds) {
            particles_->Update(kTick);
            time_ += kTick;
        }
    }

    HWND window_ = nullptr;
    CDrawManager* manager_ = nullptr;
    CThread* thread_ = nullptr;
    CScene* scene_ = nullptr;
    CCamera* camera_ = nullptr;
    CParticleEffectManager* particles_ = nullptr;
    float time_ = 0.0f;
};

TEST_F(ParticleRenderThreadTest, TheCoinBurstShowsAsUnthreadedWhileTheMainThreadTicks)
{
    D3DXVECTOR2 point;
    ASSERT_EQ(camera_->ProjectToScreen(&point, D3DXVECTOR3(0, 0, 0)), S_OK);
    CParticleEffect* effect = nullptr;
    int32_t id = -1;
    ASSERT_EQ(particles_->CreateEffect(Effect("GainMoneyEffect", {CoinBurstEmitter()}), D3DXVECTOR3(0, 0, 0), &effect,
                                       &id),
              1);
    DrawLoopTask* loop = new DrawLoopTask(scene_);
    // The test's own reference, so the counters and the frame can be read until the Release at the
    // end.
    loop->AddRef();
    manager_->QueueTask(loop);
    ASSERT_TRUE(WaitFor([&] { return loop->passes.load() > 2; }));

    AdvanceTo(0.2f);
    const PixelFrame early = loop->Capture();
    // Without this check a missing frame could pass for a black one. At 0.2 s the burst's start
    // time of 0.33 s has not come.
    ASSERT_FALSE(early.pixels.empty());
    EXPECT_EQ(NonBlack(early), 0);

    // Ticks race the render thread's draws here; the manager's lock keeps them apart.
    AdvanceTo(0.6f);
    ASSERT_TRUE(WaitFor([&] { return FindCoins(loop->Capture()).count > 0; }));   // first draws load the coin
    const CoinPixels rising = FindCoins(loop->Capture());
    EXPECT_GT(rising.count, 20);
    // About 0.27 s after the burst, gravity has taken some 12 off a speed near 40, so the coins
    // still climb. Screen y grows downwards, so even the lowest coin pixel must lie above the
    // emission point.
    EXPECT_LT(rising.maxY, point.y);

    // A reset runs on the render thread under the same lock: the ring keeps its size.
    const auto* emitter = static_cast<CParticleEmitterBase*>(effect->GetEmitter(0));
    EXPECT_TRUE(particles_->ResetEffect(id));
    ASSERT_TRUE(WaitFor([&] {
        std::lock_guard<std::recursive_mutex> guard(ParticleSystemLock());
        // The age stood near 0.6 and no tick runs meanwhile, so a value below 0.5 shows the reset
        // has happened. The lock is let go between polls, which lets the render thread in.
        return emitter->GetAge() < 0.5f;   // back at its start time, 0.33
    }));
    {
        std::lock_guard<std::recursive_mutex> guard(ParticleSystemLock());
        EXPECT_EQ(emitter->GetParticles().size(), 15u);
    }
    // Its one burst was spent before: nothing comes again.
    time_ = 0.0f;
    // The clock was zeroed because AdvanceTo counts to an absolute time; from 0.6 it would have
    // run just 3.2 s.
    AdvanceTo(3.8f);
    EXPECT_EQ(NonBlack(loop->Capture()), 0);

    loop->stop.store(true);
    // The task must be done before TearDown destroys the scene it points to.
    ASSERT_TRUE(WaitFor([&] { return loop->IsDone() != 0; }));
    loop->Release();
    effect->Release();
}

} // namespace
} // namespace bxtest
