// Skinned models set up and drawn by the render thread while the game's thread asks for
// cross-fades, map switches and track descriptions (also under TSan). Scaling a frame changes the
// shared model and is left to set-up time.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

#include "engine/foundation/CThread.h"
#include "engine/render/CDrawManager.h"
#include "engine/render/CDrawManagerTask.h"
#include "engine/render/CResourceManager.h"
#include "engine/render/DrawManagerThread.h"
#include "engine/scene/CBoundBox.h"
#include "engine/scene/CScene.h"
#include "engine/scene/CSkinnedModelNode.h"
#include "engine/scene/IAnimationManager.h"
#include "engine/scene/ISkinnedModel.h"
#include "platform/d3d9/SdlWindow.h"
#include "tests/engine/scene/SceneDrawSupport.h"
#include "tests/engine/scene/SkinnedModelDrawSupport.h"
#include "tests/support/RenderThreadStart.h"
#include "tests/support/TempDir.h"

namespace bxtest {
namespace {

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

// One frame a pass on the render thread: the scene's clocks advance, the scene is drawn, done()
// looks at the frame, and the task completes once done() said so.
class FrameTask : public CDrawManagerTask {
public:
    FrameTask(CScene* scene, std::function<bool()> done) : scene_(scene), done_(std::move(done)) {}
    const char* GetName() override { return "SkinnedModelFrameTask"; }
    void Execute() override
    {
        CDrawManager* manager = GetDrawManager();
        manager->UpdateRegisteredScenes();
        manager->PrepareRegisteredScenes();
        scene_->Update(1.0f / 60);
        if (FAILED(scene_->Render())) failures.fetch_add(1);
        frames.fetch_add(1);
        if (done_()) {
            finished.store(true);
            Complete();
        }
    }
    std::atomic<int> frames{0};
    std::atomic<int> failures{0};
    std::atomic<bool> finished{false};

private:
    CScene* scene_;
    std::function<bool()> done_;
};

// Lets the device go of what the last draw left bound, on the thread that holds the device.
class UnbindTask : public CDrawManagerTask {
public:
    void Execute() override
    {
        UnbindDrawState(GetDrawManager()->GetNativeDevice());
        done.store(true);
        Complete();
    }
    std::atomic<bool> done{false};
};

class SkinnedModelRenderThreadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window_ = bx::d3d9::CreateSdlWindow("skinned models, render thread", 64, 48, false);
        ASSERT_NE(window_, nullptr);
        manager_ = new CDrawManager;
        manager_->SetThreaded(1);
        SetDrawManager(manager_);
        RegisterGameMaterials();
        CopySkinnedModelFixtures(dir_.path() / "Gfx");
        ASSERT_EQ(CreateResourceManager(), S_OK);
        ASSERT_EQ(SetResourceBaseFolder("gfx"), S_OK);
        for (const char* pattern : {"*.x", "*.png", "*.fx"})
            ASSERT_EQ(AddResourceFolder((dir_.path() / "Gfx").string().c_str(), pattern), S_OK);
        ASSERT_EQ(InitializeAnimationManager(), S_OK);
        // The device starts slowly under the thread sanitizer on a busy machine.
        savedWaitLimit_ = CThread::GetWaitLimit();
        CThread::SetWaitLimit(60000);
        thread_ = new CThread(GfxThreadProc, new GfxThreadStart{window_, 64, 48, 1, 0});
        SetGfxThread(thread_);
        ASSERT_TRUE(PauseStartedGfxThread(thread_));
        ASSERT_EQ(GetGfxThreadInitResult(), S_OK);
        scene_ = CreateScene();
        scene_->SetFlags(1);
        scene_->SetClearColor(0, 0, 0, 1);
        LookAtFigure(scene_->GetCamera(), 64, 48);
        thread_->Resume();
    }
    void TearDown() override
    {
        if (thread_ && !HasFatalFailure()) {
            auto* unbind = new UnbindTask;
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
        if (manager_) manager_->ReleaseAllTasks();
        if (scene_) scene_->Destroy();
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
};

TEST_F(SkinnedModelRenderThreadTest, NodesSetUpAndDrawWhileTheGameThreadChangesThem)
{
    // Three figures side by side, each on its own clock; the scene owns them.
    CSkinnedModelNode* nodes[3];
    for (int i = 0; i < 3; ++i) {
        nodes[i] = new CSkinnedModelNode;
        nodes[i]->SetModelName(kWaver);
        nodes[i]->SetAnimationFile(kWaver);
        nodes[i]->SetEffectFile(kModelEffect);
        nodes[i]->PlayAnimation("Idle", 0);   // remembered until the render thread made the controller
        D3DXMATRIX place;
        D3DXMatrixTranslation(&place, 3.0f * (i - 1), 0, 4.0f * i);
        nodes[i]->SetLocalTransform(&place);
        scene_->AddNode(nodes[i]);
        ASSERT_EQ(nodes[i]->Initialize(scene_), S_OK);
    }
    std::atomic<int> handFrames{0};
    IDirect3DDevice9* device = manager_->GetNativeDevice();
    FrameTask* task = new FrameTask(scene_, [&] {
        // Runs on the render thread: reads the frame it just drew.
        uint32_t count = 0;
        D3DXVECTOR2 centre(0, 0);
        if (Frame(device).Centroid(kHandColour, kColourMask, &centre) > 0) count = 1;
        return (handFrames += static_cast<int>(count)) >= 40;
    });
    task->AddRef();
    manager_->QueueTask(task);
    // The figures' shared model: the game's thread asks for its box while the render thread draws it.
    IAnimationManager* animation = GetResourceManager()->GetAnimationManager();
    ASSERT_NE(animation, nullptr);
    ISkinnedModel* shared = animation->FindOrCreateSkinnedModel(kWaver, true);
    ASSERT_NE(shared, nullptr);

    const char* sets[] = {"Wave", "Idle"};
    for (int i = 0; !task->finished.load(); ++i) {
        CSkinnedModelNode* node = nodes[i % 3];
        switch (i % 4) {
        case 0: node->PlayAnimation(sets[(i / 4) % 2], 0.2f); break;
        case 1: node->PlaySecondaryAnimation(sets[(i / 7) % 2], 0.1f); break;
        case 2: node->SetUseNormalMap(i % 2); break;
        default: {
            std::string tracks;
            node->DescribeTracks(&tracks);
            node->SetAnimationSpeed(1.0f);
            shared->CalcBoundingBox();
            break;
        }
        }
        std::this_thread::sleep_for(std::chrono::microseconds(300));
        ASSERT_LT(i, 2000000);
    }
    ASSERT_TRUE(thread_->Pause());   // the render thread's state is ours to read now
    EXPECT_EQ(task->failures.load(), 0);
    EXPECT_GE(handFrames.load(), 40);
    for (CSkinnedModelNode* node : nodes) {
        EXPECT_NE(node->GetCurrentTechnique(), nullptr);
        EXPECT_GE(node->GetTrackCount(), 4u);
    }
    CBoundBox box;
    shared->GetBoundingBox(&box);
    EXPECT_FALSE(box.IsEmpty());
    shared->Release();
    animation->Release();
    task->Release();
    thread_->Resume();
}

// The game's thread and a render-thread task ask the animation manager for the same model files
// at once: each file is loaded into one shared model, and both threads are handed that model.
TEST_F(SkinnedModelRenderThreadTest, ModelsAskedForOnBothThreadsAreKeptOncePerFile)
{
    IAnimationManager* animation = GetResourceManager()->GetAnimationManager();
    ASSERT_NE(animation, nullptr);
    const char* const files[] = {kWaver, kProps};
    constexpr int kRounds = 200;
    auto ask = [&](std::vector<ISkinnedModel*>& seen) {
        for (int i = 0; i < kRounds; ++i) {
            ISkinnedModel* model = animation->FindOrCreateSkinnedModel(files[i % 2], true);
            seen.push_back(model);
            for (uint32_t k = 0, n = animation->GetSkinnedModelCount(); k < n; ++k)
                if (ISkinnedModel* listed = animation->GetSkinnedModel(k)) listed->Release();
            if (model) model->Release();
        }
    };
    class AskTask : public CDrawManagerTask {
    public:
        explicit AskTask(std::function<void()> work) : work_(std::move(work)) {}
        void Execute() override
        {
            work_();
            done.store(true);
            Complete();
        }
        std::atomic<bool> done{false};

    private:
        std::function<void()> work_;
    };
    std::vector<ISkinnedModel*> mine, theirs;
    auto* task = new AskTask([&] { ask(theirs); });
    task->AddRef();
    manager_->QueueTask(task);
    ask(mine);
    EXPECT_TRUE(WaitFor([&] { return task->done.load(); }));
    task->Release();
    EXPECT_EQ(animation->GetSkinnedModelCount(), 2u);
    ASSERT_EQ(mine.size(), theirs.size());
    for (size_t i = 0; i < mine.size(); ++i) {
        EXPECT_NE(mine[i], nullptr) << i;
        EXPECT_EQ(mine[i], theirs[i]) << i;
    }
    animation->Release();
}

// A shared model's box is computed on the render thread (the box task its load queues, and again
// by figures set up there) while figures on the game's thread read it: every box read is whole.
TEST_F(SkinnedModelRenderThreadTest, TheSharedModelsBoxIsComputedOnTheRenderThreadWhileTheGameThreadReadsIt)
{
    IAnimationManager* animation = GetResourceManager()->GetAnimationManager();
    ASSERT_NE(animation, nullptr);
    ISkinnedModel* model = animation->FindOrCreateSkinnedModel(kWaver, true);
    ASSERT_NE(model, nullptr);
    CBoundBox whole;
    ASSERT_TRUE(WaitFor([&] {
        model->GetBoundingBox(&whole);
        return !whole.IsEmpty();
    }));
    class ComputeTask : public CDrawManagerTask {
    public:
        explicit ComputeTask(ISkinnedModel* model) : model_(model) {}
        void Execute() override
        {
            for (int i = 0; i < 2000; ++i) model_->CalcBoundingBox();
            done.store(true);
            Complete();
        }
        std::atomic<bool> done{false};

    private:
        ISkinnedModel* model_;
    };
    auto* task = new ComputeTask(model);
    task->AddRef();
    manager_->QueueTask(task);
    int reads = 0, torn = 0;
    while (!task->done.load() || reads < 1000) {
        CBoundBox box;
        model->GetBoundingBox(&box);
        if (box.IsEmpty() || box.GetMin() != whole.GetMin() || box.GetMax() != whole.GetMax()) ++torn;
        ++reads;
    }
    task->Release();
    EXPECT_EQ(torn, 0) << "of " << reads << " reads";
    model->Release();
    animation->Release();
}

// The animation manager and its shared models and attachment sets are taken and given back by the
// game's thread and the render thread at once: no reference is lost or counted twice.
TEST(SharedModelCounts, TwoThreadsTakingAndGivingBackLeaveEveryCountAsItWas)
{
    IAnimationManager* animation = nullptr;
    ASSERT_EQ(CreateAnimationManager(&animation), S_OK);
    ISkinnedModel* model = CreateSkinnedModel("Figure", "Figure.x");
    IBoneNodeAttachmentSet* set = CreateBoneNodeAttachmentSet("Hats", "Head");
    ASSERT_TRUE(model && set);
    std::vector<ICoreUnknown*> shared = {animation, model, set};
    auto churn = [&] {
        for (int i = 0; i < 100000; ++i)
            for (ICoreUnknown* object : shared) {
                object->AddRef();
                object->Release();
            }
    };
    std::thread other(churn);
    churn();
    other.join();
    for (ICoreUnknown* object : shared) EXPECT_EQ(object->GetRefCount(), 1);
    set->Release();
    model->Release();
    animation->Release();
}

} // namespace
} // namespace bxtest
