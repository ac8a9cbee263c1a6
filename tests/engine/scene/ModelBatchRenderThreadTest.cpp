// Instanced model batches set up and drawn by the render thread, in both instancing modes: the
// copies past the table open an overflow batch from the render thread, whose set-up tasks run
// there too, and every copy shows once the chain is ready.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "engine/foundation/CThread.h"
#include "engine/render/CDrawManager.h"
#include "engine/render/CDrawManagerTask.h"
#include "engine/render/CResourceManager.h"
#include "engine/render/DrawManagerThread.h"
#include "engine/scene/CModelBatch.h"
#include "engine/scene/CScene.h"
#include "engine/scene/IAnimationManager.h"
#include "engine/scene/ISkinnedModel.h"
#include "platform/d3d9/DeviceHooks.h"
#include "platform/d3d9/SdlWindow.h"
#include "tests/engine/scene/SceneDrawSupport.h"
#include "tests/engine/scene/SkinnedModelDrawSupport.h"
#include "tests/support/RenderThreadStart.h"
#include "tests/support/TempDir.h"

namespace bxtest {
namespace {

// Tests the condition before the clock, so one that already holds returns at once without
// sleeping. After 120 seconds it gives up and returns false, which the callers report as a failure
// instead of hanging.
template <class Pred>
bool WaitFor(Pred pred)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (!pred()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

constexpr int kCopies = 600;
constexpr UINT kWidth = 160, kHeight = 120;

// 30 columns of 20 copies round the camera's axis, 3.6 pixels apart.
D3DXVECTOR3 Cell(int i)
{
    // The remainder picks the column and the quotient the row: copy 31 is in column 1 of row 1, at
    // (-2.65, -1.6, 0).
    return D3DXVECTOR3(-3.05f + 0.4f * static_cast<float>(i % 30), -2.05f + 0.45f * static_cast<float>(i / 30), 0);
}

// One frame a pass on the render thread, as the draw manager's frame does it: the batches are
// unlocked and emptied, the copies added as graphic nodes would while drawing, the scene drawn,
// and the frame read; done once every copy of the chain showed.
class BatchFrameTask : public CDrawManagerTask {
public:
    // Both pointers are borrowed without a reference, so the scene and the batch must outlive the
    // task's last pass.
    BatchFrameTask(CScene* scene, CModelBatch* batch) : scene_(scene), batch_(batch) {}
    const char* GetName() override { return "ModelBatchFrameTask"; }
    void Execute() override
    {
        CDrawManager* manager = GetDrawManager();
        manager->UpdateRegisteredScenes();
        // Has to come before the copies are added, since it empties the batches. For the same
        // reason each pass adds all 600 again.
        manager->PrepareRegisteredScenes();
        for (int i = 0; i < kCopies; ++i) {
            D3DXMATRIX world;
            const D3DXVECTOR3 at = Cell(i);
            D3DXMatrixScaling(&world, 0.3f, 0.3f, 0.3f);
            // Written after the scaling call, which fills the whole matrix and would wipe an
            // earlier position. The translation sits in the fourth row, as D3DX multiplies row
            // vectors.
            world._41 = at.x;
            world._42 = at.y;
            batch_->AddInstance(&world, 1.0f);
        }
        scene_->Update(1.0f / 60);
        // The draw manager's scene node: the scene's bracket round its walk and its batch pass.
        if (FAILED(scene_->BeginRender()) || FAILED(scene_->RenderBatches()) || FAILED(scene_->EndRender()))
            failures.fetch_add(1);
        frames.fetch_add(1);
        CModelBatch* overflow = batch_->GetOverflowBatch();
        // The first batch's table takes 512 copies, so 88 of the 600 belong in the overflow batch.
        // Until that batch exists and holds all 88, the pass ends without Complete and the task
        // runs again next frame.
        if (overflow && overflow->GetInstanceCount() == kCopies - 512) {
            // Every copy's centre shows the effect's colour.
            const Frame frame(manager->GetNativeDevice());
            int shown = 0;
            for (int i = 0; i < kCopies; ++i) {
                D3DXVECTOR2 p;
                scene_->GetCamera()->ProjectToScreen(&p, Cell(i));
                shown += frame.Near(p, 0x8080FFu);
            }
            // Stored before the finished flag, because the test's thread reads this count as soon
            // as it sees the flag.
            drawn.store(shown);
            finished.store(true);
            Complete();
        }
    }
    std::atomic<int> frames{0};
    std::atomic<int> failures{0};
    std::atomic<int> drawn{0};
    std::atomic<bool> finished{false};

private:
    CScene* scene_;
    CModelBatch* batch_;
};

// Clears the device's bindings from the render thread, which is the one using the device. TearDown
// queues it and waits, so that nothing stays bound when the scene, batch and model are released.
class UnbindTask : public CDrawManagerTask {
public:
    void Execute() override
    {
        IDirect3DDevice9* device = GetDrawManager()->GetNativeDevice();
        UnbindDrawState(device);
        device->SetStreamSource(1, nullptr, 0, 0);
        done.store(true);
        Complete();
    }
    std::atomic<bool> done{false};
};

class ModelBatchRenderThreadTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        window_ = bx::d3d9::CreateSdlWindow("model batches, render thread", kWidth, kHeight, false);
        ASSERT_NE(window_, nullptr);
        manager_ = new CDrawManager;
        manager_->SetThreaded(1);
        SetDrawManager(manager_);
        RegisterGameMaterials();
        namespace fs = std::filesystem;
        const fs::path gfx = dir_.path() / "Gfx";
        fs::create_directories(gfx / "Models");
        fs::create_directories(gfx / "fx");
        fs::copy_file(fixture("engine/scene/fixtures/fx/Batch.fx"), gfx / "fx" / "Batch.fx");
        fs::copy_file(fixture("engine/scene/fixtures/models/cube.x"), gfx / "Models" / "cube.x");
        ASSERT_EQ(CreateResourceManager(), S_OK);
        ASSERT_EQ(SetResourceBaseFolder("gfx"), S_OK);
        for (const char* pattern : {"*.x", "*.png", "*.fx"})
            ASSERT_EQ(AddResourceFolder(gfx.string().c_str(), pattern), S_OK);
        ASSERT_EQ(InitializeAnimationManager(), S_OK);
        // The limit is shared by all threads of the process, so the old value is kept for TearDown
        // to put back.
        savedWaitLimit_ = CThread::GetWaitLimit();
        CThread::SetWaitLimit(60000);
        // Must be in force while the new thread sets up its device, as that decides the instancing
        // mode: a false parameter simulates shader model 2 and leads to shader instancing. It is
        // switched off again once the thread is paused.
        bx::d3d9::SimulateShaderModel2(!GetParam());
        thread_ = new CThread(GfxThreadProc, new GfxThreadStart{window_, kWidth, kHeight, 1, 0});
        SetGfxThread(thread_);
        // The thread stays paused while the scene is created and configured, so it can't draw a
        // half-built one.
        ASSERT_TRUE(PauseStartedGfxThread(thread_));
        bx::d3d9::SimulateShaderModel2(false);
        ASSERT_EQ(GetGfxThreadInitResult(), S_OK);
        scene_ = CreateScene();
        scene_->SetFlags(1);
        scene_->SetClearColor(0, 0, 0, 1);
        LookAtFigure(scene_->GetCamera(), kWidth, kHeight);
        thread_->Resume();
    }
    void TearDown() override
    {
        // After a fatal failure the thread may still be paused, and the queued task would then
        // never run and the wait would last its full 120 seconds.
        if (thread_ && !HasFatalFailure()) {
            auto* unbind = new UnbindTask;
            // An extra hold, because the flag is read after the render thread may have completed
            // the task and let go of it.
            unbind->AddRef();
            manager_->QueueTask(unbind);
            EXPECT_TRUE(WaitFor([&] { return unbind->done.load(); }));
            unbind->Release();
        }
        if (thread_) {
            EXPECT_TRUE(thread_->Stop(1));
            SetGfxThread(nullptr);
            delete thread_;
        }
        // From here on the thread has stopped, so objects can go in order of use: tasks first,
        // then the scene, batch and model, then the managers, and the window last.
        if (manager_) manager_->ReleaseAllTasks();
        if (scene_) scene_->Destroy();
        if (batch_) batch_->Release();
        if (model_) model_->Release();
        DestroySceneResources();
        DestroyRenderStateManager();
        delete manager_;
        bx::d3d9::DestroySdlWindow(window_);
        CThread::SetWaitLimit(savedWaitLimit_);
    }

    unsigned long savedWaitLimit_ = 10000;
    TempDir dir_;
    HWND window_ = nullptr;
    CDrawManager* manager_ = nullptr;
    CThread* thread_ = nullptr;
    CScene* scene_ = nullptr;
    ISkinnedModel* model_ = nullptr;
    CModelBatch* batch_ = nullptr;
};

TEST_P(ModelBatchRenderThreadTest, TheOverflowBatchIsSetUpOnTheRenderThreadAndEveryCopyShows)
{
    IAnimationManager* animation = GetResourceManager()->GetAnimationManager();
    ASSERT_NE(animation, nullptr);
    model_ = animation->FindOrCreateSkinnedModel("Gfx\\Models\\cube.x", true);
    animation->Release();
    ASSERT_NE(model_, nullptr);
    batch_ = CreateModelBatch("Gfx\\fx\\Batch.fx");
    ASSERT_NE(batch_, nullptr);
    batch_->SetModel(model_);
    scene_->AddBatch(batch_);
    batch_->AddRef();   // a graphic's hold
    ASSERT_EQ(batch_->Initialize(scene_), S_OK);

    auto* task = new BatchFrameTask(scene_, batch_);
    task->AddRef();
    manager_->QueueTask(task);
    EXPECT_TRUE(WaitFor([&] { return task->finished.load(); })) << task->frames.load() << " frames";
    // With the thread paused, the batch can be read here without the render thread changing it.
    ASSERT_TRUE(thread_->Pause());
    EXPECT_EQ(task->failures.load(), 0);
    EXPECT_EQ(batch_->GetMode(), GetParam() ? CSceneNodeBatch::kHardwareInstancing : CSceneNodeBatch::kShaderInstancing);
    EXPECT_EQ(task->drawn.load(), kCopies);
    task->Release();
    thread_->Resume();
    // Gives back the extra hold taken after AddBatch; the fixture's own is released in TearDown.
    batch_->Release();
}

INSTANTIATE_TEST_SUITE_P(Instancing, ModelBatchRenderThreadTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Hardware" : "Shader"; });

} // namespace
} // namespace bxtest
