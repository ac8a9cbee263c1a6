// Scenes drawn by the render thread: the first box draws wait for the render thread to load
// their buffers, the render copy of the camera is refreshed between frames while the main thread
// orbits and zooms, and the batch list is shared under the batch lock.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "engine/foundation/CThread.h"
#include "engine/render/CDrawManager.h"
#include "engine/render/CDrawManagerTask.h"
#include "engine/render/DrawManagerThread.h"
#include "engine/scene/CCamera.h"
#include "engine/scene/CScene.h"
#include "engine/scene/ISceneNodeBatch.h"
#include "platform/d3d9/SdlWindow.h"
#include "tests/engine/scene/SceneDrawSupport.h"
#include "tests/support/RenderThreadStart.h"

namespace bxtest {
namespace {

template <class Pred>
bool WaitFor(Pred pred)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!pred()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// Runs once a pass on the render thread: refreshes the registered scenes' render cameras as a
// frame does, draws the scene, asks done(), draws the batches, and completes when done said so.
class DrawSceneTask : public CDrawManagerTask {
public:
    DrawSceneTask(CScene* scene, std::function<bool()> done) : scene_(scene), done_(std::move(done)) {}
    void Execute() override
    {
        CDrawManager* manager = GetDrawManager();
        manager->UpdateRegisteredScenes();
        manager->PrepareRegisteredScenes();
        results.push_back(scene_->Render());
        const bool done = done_();   // reads the frame before the batch pass clears it again
        scene_->BeginRender();
        scene_->RenderBatches();
        scene_->EndRender();
        if (!manager->IsDeviceThread()) wrongThread = true;
        if (done) {
            finished.store(true);
            Complete();
        }
    }
    std::vector<HRESULT> results;   // the render thread's
    bool wrongThread = false;
    std::atomic<bool> finished{false};

private:
    CScene* scene_;
    std::function<bool()> done_;
};

// A batch whose counters any thread may read.
class CountingBatch : public ISceneNodeBatch {
public:
    bool QueryInterface(REFIID, void**) override { return false; }
    LONG AddRef() override { return ++refs; }
    LONG Release() override { return --refs; }   // owned by the test
    LONG GetRefCount() override { return refs; }
    HRESULT Initialize(CScene*) override { return S_OK; }
    HRESULT Render(CScene*) override
    {
        ++renders;
        return S_OK;
    }
    HRESULT AdvanceTime(float) override { return S_OK; }
    void SetId(int32_t) override {}
    int32_t GetId() override { return 0; }
    int32_t GetMode() override { return 0; }
    void Reset() override {}
    void Update() override { locked = true; }
    void Unlock() override { locked = false; }
    bool IsLocked() override { return locked; }
    bool IsEmpty() override { return false; }
    void SetVisible(bool) override {}
    bool IsVisible() override { return true; }
    void SetRenderOrder(int32_t) override {}
    int32_t GetRenderOrder() override { return 0; }
    void SetFlags(uint32_t) override {}
    uint32_t GetFlags() override { return 0; }

    std::atomic<LONG> refs{1};
    std::atomic<int> renders{0};
    std::atomic<bool> locked{false};
};

class SceneRenderThreadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window_ = bx::d3d9::CreateSdlWindow("scene render thread", 64, 48, false);
        ASSERT_NE(window_, nullptr);
        manager_ = new CDrawManager;
        manager_->SetThreaded(1);
        SetDrawManager(manager_);
        CreateSceneResources();
        thread_ = new CThread(GfxThreadProc, new GfxThreadStart{window_, 64, 48, 1, 0});
        SetGfxThread(thread_);
        ASSERT_TRUE(PauseStartedGfxThread(thread_));
        ASSERT_EQ(GetGfxThreadInitResult(), S_OK);
        scene_ = CreateScene();
        scene_->SetFlags(1);
        scene_->SetClearColor(0, 0, 0, 1);
        camera_ = scene_->GetCamera();
        camera_->SetViewport(D3DVIEWPORT9{0, 0, 64, 48, 1.0f, 1000.0f});
        camera_->SetYUp(true);
        camera_->SetDistanceLimits(5.0f, 200.0f);
        camera_->SetDistance(40.0f, true);
        camera_->SetRotation(0.7f, 0.3f);
        camera_->Update(0.0f);
        thread_->Resume();
    }
    void TearDown() override
    {
        if (thread_) {
            EXPECT_TRUE(thread_->Stop(1));
            SetGfxThread(nullptr);
            delete thread_;
        }
        if (scene_) scene_->Destroy();
        DestroySceneResources();
        DestroyRenderStateManager();
        delete manager_;
        bx::d3d9::DestroySdlWindow(window_);
    }

    HWND window_ = nullptr;
    CDrawManager* manager_ = nullptr;
    CThread* thread_ = nullptr;
    CScene* scene_ = nullptr;
    CCamera* camera_ = nullptr;
};

TEST_F(SceneRenderThreadTest, FirstDrawsFailUntilTheRenderThreadLoadedTheBuffers)
{
    EXPECT_NE(scene_->GetRenderCamera(), camera_);   // the render thread draws with the copy
    EXPECT_TRUE(scene_->HasBatchLock());
    BoxNode* node = new BoxNode(D3DXVECTOR3(-5, 0, -5), D3DXVECTOR3(5, 0, 5), 1, 0, 0);
    scene_->AddNode(node);
    scene_->Update(0.0f);
    D3DXVECTOR2 edge;
    camera_->ProjectToScreen(&edge, D3DXVECTOR3(5, 0, 0));
    std::vector<HRESULT> draws;
    std::atomic<bool> red{false};
    DrawSceneTask* task = new DrawSceneTask(scene_, [&] {
        draws.push_back(node->lastDraw);
        if (node->lastDraw != S_OK) return false;
        red = ColourNear(manager_->GetNativeDevice(), edge.x, edge.y, 0xff0000u);
        return true;
    });
    task->AddRef();
    manager_->QueueTask(task);
    ASSERT_TRUE(WaitFor([&] { return task->finished.load(); }));
    ASSERT_TRUE(thread_->Pause());   // the render thread's records are ours to read now
    ASSERT_GE(draws.size(), 2u);
    EXPECT_EQ(draws.front(), E_FAIL);
    EXPECT_EQ(draws.back(), S_OK);
    EXPECT_TRUE(red.load());
    EXPECT_FALSE(task->wrongThread);
    for (HRESULT hr : task->results) EXPECT_EQ(hr, S_OK);
    task->Release();
    thread_->Resume();
}

TEST_F(SceneRenderThreadTest, FramesDrawWhileTheMainThreadOrbitsAndZooms)
{
    BoxNode* node = new BoxNode(D3DXVECTOR3(-5, 0, -5), D3DXVECTOR3(5, 0, 5), 0, 1, 0);
    CBoundBox bounds;
    bounds.SetMinMax(D3DXVECTOR3(-5, -1, -5), D3DXVECTOR3(5, 1, 5));
    node->SetLocalBounds(&bounds);
    scene_->AddNode(node);
    scene_->Update(0.0f);   // bounds rebuilt before the render thread reads them
    CountingBatch batch;
    scene_->AddBatch(&batch);
    batch.AddRef();   // kept by the test as well

    std::atomic<int> frames{0};
    DrawSceneTask* task = new DrawSceneTask(scene_, [&] { return ++frames >= 60; });
    task->AddRef();
    manager_->QueueTask(task);
    CountingBatch other;
    other.AddRef();
    float zoom = 0.5f;
    for (int i = 0; !task->finished.load(); ++i) {
        camera_->AddRotation(0.01f, 0.02f, false);
        camera_->AddZoom(zoom, false);
        if (i % 50 == 0) zoom = -zoom;
        // Every other stretch flies instead, so the render copy shares a path in flight.
        camera_->SetPathMode((i / 50) % 2 == 1);
        if (i % 50 == 25)
            camera_->FlyTo(D3DXVECTOR3(static_cast<float>(i % 7), 20.0f, -30.0f), D3DXVECTOR3(0, -0.5f, 1), 0.3f,
                           i % 100 == 25);
        scene_->Update(0.016f);
        if (i % 3 == 0) scene_->AddBatch(&other);
        else scene_->RemoveBatch(&other);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        ASSERT_LT(i, 1000000);
    }
    ASSERT_TRUE(thread_->Pause());
    EXPECT_FALSE(task->wrongThread);
    for (HRESULT hr : task->results) EXPECT_EQ(hr, S_OK);
    EXPECT_GE(batch.renders.load(), 1);
    // After the last copy the render camera is the camera as the frame saw it.
    camera_->CopyToRenderCopy();
    CCamera* copy = scene_->GetRenderCamera();
    EXPECT_EQ(copy->GetDistance(), camera_->GetDistance());
    EXPECT_EQ(copy->GetYaw(), camera_->GetYaw());
    scene_->RemoveAllBatches();
    task->Release();
    thread_->Resume();
}

// The render thread walks the registered scenes every frame: a scene made meanwhile reaches that
// walk only once it is whole (its batch lock made), and a camera switched meanwhile is read whole.
TEST_F(SceneRenderThreadTest, ScenesMadeWhileTheRenderThreadWalksTheRegistryAreWhole)
{
    class WalkRegistryTask : public CDrawManagerTask {
    public:
        void Execute() override
        {
            CDrawManager* manager = GetDrawManager();
            while (!stop.load()) {
                manager->UpdateRegisteredScenes();
                manager->PrepareRegisteredScenes();
                ++walks;
            }
            Complete();
        }
        std::atomic<bool> stop{false};
        std::atomic<int> walks{0};
    };
    auto* task = new WalkRegistryTask;
    task->AddRef();
    manager_->QueueTask(task);
    ASSERT_TRUE(WaitFor([&] { return task->walks.load() > 0; }));
    for (int i = 0; i < 20; ++i) {
        CScene* scene = CreateScene();
        ASSERT_NE(scene, nullptr);
        EXPECT_TRUE(scene->HasBatchLock());
        scene->SetActiveCamera(scene->AddCamera(new CBXCamera));
        // A whole walk begins after both: the render thread reads this scene.
        const int seen = task->walks.load();
        EXPECT_TRUE(WaitFor([&] { return task->walks.load() >= seen + 2; }));
        scene->Destroy();
    }
    task->stop = true;
    EXPECT_TRUE(WaitFor([&] { return task->IsDone() != 0; }));
    EXPECT_GT(task->walks.load(), 0);
    task->Release();
}

TEST_F(SceneRenderThreadTest, ApplyFromAnotherThreadQueuesItsMatrices)
{
    EXPECT_FALSE(manager_->IsDeviceThread());
    camera_->SetDistance(77.0f, true);
    camera_->Apply(true);   // queued: this thread does not hold the device
    D3DXMATRIX expected;
    camera_->GetViewMatrix(&expected);
    std::atomic<float> seen{0.0f};
    std::atomic<bool> done{false};
    class ReadViewTask : public CDrawManagerTask {
    public:
        ReadViewTask(std::atomic<float>* out, std::atomic<bool>* flag) : out_(out), flag_(flag) {}
        void Execute() override
        {
            D3DMATRIX view{};
            GetDrawManager()->GetNativeDevice()->GetTransform(D3DTS_VIEW, &view);
            out_->store(view._43);
            flag_->store(true);
            Complete();
        }

    private:
        std::atomic<float>* out_;
        std::atomic<bool>* flag_;
    };
    manager_->QueueTask(new ReadViewTask(&seen, &done));
    ASSERT_TRUE(WaitFor([&] { return done.load(); }));
    EXPECT_FLOAT_EQ(seen.load(), expected._43);
}

TEST_F(SceneRenderThreadTest, MapCameraRenderCopyKeepsTheOrthographicHeight)
{
    CBXCamera* map = new CBXCamera;
    scene_->SetActiveCamera(scene_->AddCamera(map));
    map->SetViewport(D3DVIEWPORT9{0, 0, 64, 48, 1.0f, 1000.0f});
    map->SetOrthographic(true);
    map->SetDistanceLimits(10.0f, 100.0f);
    map->SetDistance(40.0f, true);
    map->CopyToRenderCopy();
    CCamera* copy = scene_->GetRenderCamera();
    ASSERT_NE(copy, map);
    copy->Update(0.0f);   // as its Apply does on the render thread
    D3DXMATRIX projection;
    copy->GetProjectionMatrix(&projection);
    EXPECT_NEAR(2.0f / projection._22, 40.0f, 1e-3f);
}

} // namespace
} // namespace bxtest
