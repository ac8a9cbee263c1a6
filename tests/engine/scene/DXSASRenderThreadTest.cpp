// The effect-script engine with the render thread: the engine is set up and its effect added
// through tasks queued from the main thread, and the inverting post-process draws on the render
// thread; the pixels are read there.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

#include "engine/foundation/CThread.h"
#include "engine/render/CDrawManager.h"
#include "engine/render/CDrawManagerTask.h"
#include "engine/render/CEffectWrapper.h"
#include "engine/render/CResourceManager.h"
#include "engine/render/DXSASManager.h"
#include "engine/scene/DXSASFactories.h"
#include "engine/render/DrawManagerThread.h"
#include "engine/scene/CDXSASDrawManagerNode.h"
#include "engine/scene/CDXSASEngine.h"
#include "engine/scene/CScene.h"
#include "platform/d3d9/SdlWindow.h"
#include "tests/engine/render/HostDouble.h"
#include "tests/engine/scene/SceneDrawSupport.h"
#include "tests/support/RenderThreadStart.h"
#include "tests/support/TempDir.h"

namespace bxtest {
namespace {

// Runs the function once on the render thread and completes.
class RunTask : public CDrawManagerTask {
public:
    explicit RunTask(std::function<void()> run) : run_(std::move(run)) {}
    void Execute() override
    {
        run_();
        // Set only after the function has returned, so a thread that sees the flag true also sees
        // everything the function wrote. The waiting side needs its own reference to the task,
        // since it reads this flag while the queue finishes with the object.
        done.store(true);
        Complete();
    }
    std::atomic<bool> done{false};

private:
    std::function<void()> run_;
};

// Polls the flag every 2 ms and gives up after 60 seconds, so a stuck render thread fails the test
// instead of hanging it.
bool WaitFor(const std::atomic<bool>& flag)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!flag.load()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// Clears the left half of the bound target.
class LeftHalf : public CSceneNode {
public:
    HRESULT Render(CScene*) override
    {
        IDirect3DDevice9* device = GetDrawManager()->GetNativeDevice();
        D3DVIEWPORT9 viewport{};
        device->GetViewport(&viewport);
        const D3DRECT rect{0, 0, static_cast<LONG>(viewport.Width / 2), static_cast<LONG>(viewport.Height)};
        return device->Clear(1, &rect, D3DCLEAR_TARGET, 0xFFFF8000u, 1.0f, 0);
    }
};

// The main thread builds the objects and queues tasks; the render thread runs engine
// initialisation, drawing, pixel reads and the engine's clearing. Results come back through
// captured locals, read only after the task's done flag is seen.
TEST(DXSASRenderThread, TheInvertingPostProcessDrawsOnTheRenderThread)
{
    namespace fs = std::filesystem;
    TempDir dir;
    fs::create_directories(dir.path() / "gfx" / "fx");
    fs::copy_file(fixture("engine/scene/fixtures/dxsas/invert.fx"), dir.path() / "gfx" / "fx" / "invert.fx");
    HWND window = bx::d3d9::CreateSdlWindow("dxsas render thread", 64, 48, false);
    ASSERT_NE(window, nullptr);
    HostDouble host;
    host.window = window;
    auto* manager = new CDrawManager;
    // Threaded mode is chosen before the manager is published and before the render thread starts,
    // so that thread finds it already set.
    manager->SetThreaded(1);
    SetDrawManager(manager);
    ASSERT_EQ(CreateResourceManager(), S_OK);
    ASSERT_EQ(SetResourceBaseFolder("gfx"), S_OK);
    ASSERT_EQ(AddResourceFolder((dir.path() / "gfx").string().c_str(), "*.fx"), S_OK);
    auto* thread = new CThread(GfxThreadProc, new GfxThreadStart{window, 64, 48, 1, 0});
    SetGfxThread(thread);
    // The render thread is held paused while its initialisation result is checked, and resumed
    // only once that is known to be S_OK.
    ASSERT_TRUE(PauseStartedGfxThread(thread));
    ASSERT_EQ(GetGfxThreadInitResult(), S_OK);
    thread->Resume();

    // Main thread: the engine, the scene and the node; device work goes through tasks.
    CDXSASEngine* engine = CreateDXSASEngine();
    CScene* scene = CreateScene();
    scene->SetFlags(1);
    scene->SetClearColor(0.2f, 0.4f, 0.6f, 1.0f);
    scene->AddNode(new LeftHalf);
    CDXSASDrawManagerNode* node = CreateDXSASDrawManagerNode(scene, engine);
    node->AddRef();
    BuildDrawTree(scene->GetRootNode(), nullptr, node, scene, nullptr);
    auto queue = [&](RunTask* task) {
        task->SetThreadSafe(1);
        // An extra reference for the caller, taken before queueing because the task may run and
        // complete at once. Each caller releases it after waiting.
        task->AddRef();
        manager->QueueTask(task);
        return task;
    };
    HRESULT init = E_FAIL;
    RunTask* setUp = queue(new RunTask([&] { init = engine->Init(); }));
    ASSERT_TRUE(WaitFor(setUp->done));
    ASSERT_EQ(init, S_OK);
    CEffectWrapper* wrapper = GetResourceManager()->GetEffect("gfx/fx/invert.fx", true, true);   // loads there
    ASSERT_NE(wrapper, nullptr);
    // The effect is added by way of the queue, so it may not be enabled when this returns. The
    // frame loop below allows for that.
    ASSERT_EQ(engine->QueueAddEffect(wrapper, "Invert", 1), S_OK);
    wrapper->Release();

    // Plain variables are enough: one frame task is in flight at a time, and the main thread reads
    // them only after waiting for it.
    uint32_t left = 0, right = 0;
    int frames = 0;
    std::atomic<bool> inverted{false};
    // Draws up to 50 frames, stopping at the first that shows the inverted scene.
    for (int attempt = 0; attempt < 50 && !inverted.load(); ++attempt) {
        RunTask* frame = queue(new RunTask([&] {
            IDirect3DDevice9* device = GetDrawManager()->GetNativeDevice();
            device->BeginScene();
            node->Draw(nullptr);
            device->EndScene();
            // Sample points well inside each half: the edge is at x = 32, and y = 24 is the middle
            // row.
            left = ScenePixelAt(device, 8, 24);
            right = ScenePixelAt(device, 56, 24);
            ++frames;
            // The clear colour 0x336699 inverts to 0xCC9966, since 0xFF - 0x33 = 0xCC and so on.
            // The enabled count is checked too, so the colour is accepted only with the effect in
            // place.
            if (engine->GetEnabledEffectCount() == 1 && right == 0xCC9966u) inverted.store(true);
        }));
        ASSERT_TRUE(WaitFor(frame->done));
        frame->Release();
    }
    EXPECT_TRUE(inverted.load()) << std::hex << left << " " << right;
    // Orange 0xFF8000 inverted, from the last frame drawn.
    EXPECT_EQ(left, 0x007FFFu);

    // The engine is cleared in a task so its device objects are let go on the render thread, while
    // that thread still runs.
    RunTask* tearDown = queue(new RunTask([&] { engine->Clear(false); }));
    ASSERT_TRUE(WaitFor(tearDown->done));
    tearDown->Release();
    setUp->Release();
    node->Release();
    engine->Release();
    scene->Destroy();
    // The thread must have stopped before the manager and window it uses are destroyed.
    EXPECT_TRUE(thread->Stop(1));
    SetGfxThread(nullptr);
    delete thread;
    CDXSASReportLeaks();
    DestroySceneResources();
    DestroyRenderStateManager();
    delete manager;
    bx::d3d9::DestroySdlWindow(window);
}

} // namespace
} // namespace bxtest
