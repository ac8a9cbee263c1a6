// A scene view window with the render thread: the five effect tasks queued from this thread run
// on the render thread in queue order, the window's draw tree is rebuilt here every frame while
// the render thread draws the last one, and an effect switched on through a task changes the
// view's pixels there. Everything is given back once the thread has stopped.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/foundation/CThread.h"
#include "engine/render/CDrawManager.h"
#include "engine/render/CDrawManagerNode.h"
#include "engine/render/CEffectWrapper.h"
#include "engine/render/CRenderStateManager.h"
#include "engine/render/CResourceManager.h"
#include "engine/render/DXSASManager.h"
#include "engine/render/DrawManagerThread.h"
#include "engine/render/IGFXEffect.h"
#include "engine/render/IGFXTexture.h"
#include "engine/render/IRenderer.h"
#include "engine/render/TextureTileVertex.h"
#include "engine/scene/CDXSASDrawManagerNode.h"
#include "engine/scene/CDXSASEngine.h"
#include "engine/scene/CScene.h"
#include "engine/ui/CBackgroundNode.h"
#include "engine/ui/CModelViewWindowTasks.h"
#include "engine/ui/CSceneViewWindow.h"
#include "platform/d3d9/DeviceHooks.h"
#include "platform/d3d9/SdlWindow.h"
#include "tests/engine/render/HostDouble.h"
#include "tests/engine/scene/SceneDrawSupport.h"
#include "tests/support/RenderThreadStart.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestPaths.h"

namespace bxtest {
namespace {

// One test hands tasks and draw trees to a render thread and judges the outcome by pixels read
// back there. On this side frame() builds a tree and makes it the root, and look() queues a
// RunTask that draws that tree, copies the target into pixels and reads the engine's counts.
// Waiting for the task's done flag lets this thread use those results without a lock. Recorded
// wraps the window tasks so that a RunLog shows their turn and thread. Setup touches the device
// only while the render thread is paused, and teardown only after it has stopped.
constexpr int kWidth = 256, kHeight = 192;
// The scene's clear colour as bytes: 0.2, 0.4 and 0.6 times 255 are 51, 102 and 153, or 0x33, 0x66
// and 0x99. Change it together with the SetClearColor call in the test.
constexpr uint32_t kSky = 0x336699u;

// Runs the function once on the render thread and completes.
class RunTask : public CDrawManagerTask {
public:
    explicit RunTask(std::function<void()> run) : run_(std::move(run)) { SetThreadSafe(1); }
    void Execute() override
    {
        run_();
        // Stored after run_ has returned, so a thread that loads true also sees everything run_
        // wrote, such as the pixels and the counts.
        done.store(true);
        Complete();
    }
    std::atomic<bool> done{false};

private:
    std::function<void()> run_;
};

// Polls every 2 ms and gives up with false after 60 seconds. The condition is tested before the
// clock, so one that already holds returns true at once.
bool WaitFor(const std::function<bool()>& condition)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// Where each window task ran: its place in the queue and whether on the device's thread.
struct RunLog {
    // Guards the two fields below, which the tasks write as they run and the test reads at the
    // end.
    std::mutex lock;
    std::vector<int> order;
    // Starts true and is only ever ANDed, so a single run off the device's thread leaves it false
    // for good. It is also true when nothing ran, so it means something only together with order.
    bool allOnDevice = true;
};

// Puts a log entry in front of a window task's own Run and then forwards to it, so the real work
// still happens. The index is the place the test expects the task to take. The log is not owned
// and must outlive the task.
template <class Task>
class Recorded : public Task {
public:
    template <class... Args>
    Recorded(RunLog* log, int index, Args&&... args) : Task(std::forward<Args>(args)...), log_(log), index_(index)
    {
    }

protected:
    void Run(CModelViewWindow* window) override
    {
        {
            // The inner block ends the lock before Task::Run, so the log is not held while the
            // task does its work.
            std::lock_guard<std::mutex> guard(log_->lock);
            log_->order.push_back(index_);
            log_->allOnDevice = log_->allOnDevice && GetDrawManager()->IsDeviceThread();
        }
        Task::Run(window);
    }

private:
    RunLog* log_;
    int index_;
};

int32_t RenderModeCommand(const char*, CEffectWrapper*, CDrawManagerNode*) { return 1; }

// Every pixel of the bound target as 0xRRGGBB (render thread).
std::vector<uint32_t> ReadAll(IDirect3DDevice9* device)
{
    // Stays all zero if a step below fails, which reads as black. The red and sky counts are then
    // 0, so a failed read cannot pass for a drawn view.
    std::vector<uint32_t> pixels(size_t(kWidth) * kHeight, 0);
    IDirect3DSurface9* target = nullptr;
    if (device->GetRenderTarget(0, &target) != D3D_OK) return pixels;
    D3DSURFACE_DESC desc{};
    target->GetDesc(&desc);
    IDirect3DSurface9* copy = nullptr;
    // GetRenderTargetData copies only into a system memory surface of the target's own size and
    // format, hence the values taken from its description.
    if (device->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM, &copy, nullptr) ==
            D3D_OK &&
        device->GetRenderTargetData(target, copy) == D3D_OK) {
        D3DLOCKED_RECT locked{};
        if (copy->LockRect(&locked, nullptr, D3DLOCK_READONLY) == D3D_OK) {
            for (int y = 0; y < kHeight; ++y)
                for (int x = 0; x < kWidth; ++x) {
                    uint32_t p = 0;
                    // Rows are Pitch bytes apart, which may be more than width times 4. The read
                    // takes four bytes per pixel and needs a target of at least kWidth by kHeight.
                    std::memcpy(&p, static_cast<const char*>(locked.pBits) + y * locked.Pitch + x * 4, 4);
                    // Drops the top byte so that colours compare as plain RGB: 0xFF336699 becomes
                    // 0x336699.
                    pixels[size_t(y) * kWidth + x] = p & 0x00FFFFFFu;
                }
            copy->UnlockRect();
        }
    }
    if (copy) copy->Release();
    target->Release();
    return pixels;
}

TEST(ViewWindowThread, EffectTasksRunInQueueOrderOnTheRenderThreadWhileTheViewIsDrawnThere)
{
    namespace fs = std::filesystem;
    TempDir dir;
    const fs::path gfx = dir.path() / "gfx";
    fs::create_directories(gfx / "fx");
    fs::create_directories(gfx / "UI");
    fs::copy_file(fixture("engine/scene/fixtures/dxsas/invert.fx"), gfx / "fx" / "invert.fx");
    HWND window = bx::d3d9::CreateSdlWindow("view window thread", kWidth, kHeight, false);
    ASSERT_NE(window, nullptr);
    HostDouble host;
    host.window = window;
    host.displayWidth = kWidth;
    host.displayHeight = kHeight;
    auto* manager = new CDrawManager;
    // Threaded mode and the global manager are both set before the thread object is created, so
    // the thread finds them in place.
    manager->SetThreaded(1);
    SetDrawManager(manager);
    auto* thread = new CThread(GfxThreadProc, new GfxThreadStart{window, kWidth, kHeight, 1, 0});
    SetGfxThread(thread);
    // The pause has to succeed before this thread reads the init result or touches the device.
    ASSERT_TRUE(PauseStartedGfxThread(thread));
    ASSERT_EQ(GetGfxThreadInitResult(), S_OK);
    {
        // While paused the device is lent to this thread: the screen-space effect and a picture.
        IRenderer* renderer = manager->GetRenderer();
        IGFXTexture* texture = nullptr;
        ASSERT_EQ(renderer->CreateTexture(&texture, 4, 4, 1, 21, 0), S_OK);
        GFXLockedRect locked{};
        ASSERT_EQ(texture->LockRect(GFXMAP_WRITE, 0, &locked, nullptr), S_OK);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x) {
                const uint32_t red = 0xFFFF0000u;
                std::memcpy(static_cast<char*>(locked.bits) + y * locked.pitch + 4 * x, &red, 4);
            }
        texture->UnlockRect(0);
        ASSERT_EQ(renderer->SaveTextureToFile((gfx / "UI" / "red.png").string().c_str(), texture, 3), S_OK);
        texture->Release();
        IGFXEffect* effect = nullptr;
        const std::string fx = (contentDir() / "Gfx" / "fx" / "ScreenSpace.fx").string();
        ASSERT_EQ(renderer->CreateEffectFromFile(&effect, fx.c_str(), nullptr, 0), S_OK);
        ASSERT_EQ(manager->InitializeScreenSpaceEffect(effect), S_OK);
        effect->Release();
        renderer->Release();
        // The loan ends here, ahead of Resume, after which the render thread uses the device
        // again.
        bx::d3d9::ReleaseDeviceThread(manager->GetNativeDevice());
    }
    ASSERT_EQ(CreateResourceManager(), S_OK);
    // With this base, files below the temporary folder are asked for as gfx/fx/invert.fx and
    // gfx/UI/red.png. The folders are registered before Resume, so the render thread never meets a
    // half-filled list.
    ASSERT_EQ(SetResourceBaseFolder("gfx"), S_OK);
    for (const char* pattern : {"*.fx", "*.png"}) ASSERT_EQ(AddResourceFolder(gfx.string().c_str(), pattern), S_OK);
    ASSERT_EQ(AddResourceFolder((contentDir() / "Gfx").string().c_str(), "*.fx"), S_OK);
    thread->Resume();

    // A view in the top left quarter: the red background over its top half, the sky below, a
    // wire box, and the camera turning by itself.
    auto* root = new MWin(nullptr);
    root->SetSize(kWidth, kHeight);
    auto* view = new CSceneViewWindow(root);
    view->SetPosition(0, 0);
    view->SetSize(kWidth / 2, kHeight / 2);
    view->Show();
    view->UpdateDrawCoordinates();
    view->GetScene()->SetClearColor(0.2f, 0.4f, 0.6f, 1.0f);
    auto* background = new CBackgroundNode;
    // Sized against the whole 256 by 192 screen, not the view: the test looks for red in the
    // view's top 48 rows now, and for its inverse in the top 96 once the view fills the screen.
    background->SetTexture(RECT{0, 0, kWidth, kHeight / 2}, "gfx/UI/red.png");
    ASSERT_EQ(view->AddSceneNode(background, nullptr), S_OK);
    auto* box = new BoxNode(D3DXVECTOR3(-30, -30, -30), D3DXVECTOR3(30, 30, 30), 0.0f, 1.0f, 0.0f);
    box->SetThreadSafe(1);
    ASSERT_EQ(view->AddSceneNode(box, nullptr), S_OK);

    RunLog log;
    CEffectWrapper* invert = GetResourceManager()->GetEffect("gfx/fx/invert.fx", true, true);   // loads there
    ASSERT_NE(invert, nullptr);
    // The order matters: the engine is set up first, and the last two tasks name the "Invert"
    // effect that the third one adds. Each index equals the position in the array, which is what
    // the log is compared with.
    CDrawManagerTask* tasks[] = {
        new Recorded<CModelViewWindowInitDXSASEngineTask>(&log, 0, view),
        new Recorded<CModelViewWindowAddDXSASUserDefinedCommandTask>(&log, 1, view, "SetRenderMode", nullptr,
                                                                     RenderModeCommand),
        new Recorded<CModelViewWindowAddDXSASEffectTask>(&log, 2, view, invert, "Invert", 0),
        new Recorded<CModelViewWindowSetDXSASEffectUIParameterValueIntTask>(&log, 3, view, "Invert", "Nothing", 1),
        new Recorded<CModelViewWindowEnableDXSASEffectTask>(&log, 4, view, "Invert", 0),
    };
    invert->Release();
    for (CDrawManagerTask* task : tasks) {
        // This extra reference keeps the task alive after the queue is finished with it, so IsDone
        // can still be asked further down.
        task->AddRef();
        manager->QueueTask(task);
    }

    CDrawManagerNode* latest = nullptr;   // the last tree built here (one reference)
    auto frame = [&] {
        classEditFieldWin::BroadcastFrameUpdate(0.016f);
        CDrawManagerNode* top = CreateDrawManagerNode(nullptr);
        top->AddRef();
        root->BuildDrawTree(top);
        // The new tree becomes the root before the previous one loses the reference held here, so
        // the manager is not left with a root that this release could free.
        manager->SetRootNode(top);
        if (latest) latest->Release();
        latest = top;
    };
    // One frame of the latest tree drawn and read on the render thread.
    std::vector<uint32_t> pixels;
    int32_t commands = 0, effects = 0, enabled = 0;
    // Returns only when the task has run or the wait has timed out. As frame() and look() take
    // turns on this thread, latest is not replaced while a successful look draws it.
    auto look = [&] {
        auto* task = new RunTask([&] {
            IDirect3DDevice9* device = manager->GetNativeDevice();
            manager->PrepareRegisteredScenes();
            // Cleared to black, so that any pixel the view does not touch reads as 0 in the checks
            // outside it.
            device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
            device->BeginScene();
            latest->Draw(nullptr);
            device->EndScene();
            pixels = ReadAll(device);
            // Null as long as there is no engine, in which case the counts keep their earlier
            // values, at first 0. A returned engine carries a reference that is released below.
            if (CDXSASEngine* engine = view->GetDXSASEngine()) {
                commands = static_cast<int32_t>(engine->GetUserDefinedCommandCount());
                effects = static_cast<int32_t>(engine->GetEffectCount());
                enabled = engine->GetEnabledEffectCount();
                engine->Release();
            }
        });
        task->AddRef();
        manager->QueueTask(task);
        const bool done = WaitFor([&] { return task->done.load(); });
        task->Release();
        return done;
    };
    // Counts exact matches, adding 1 for each equal pixel; the right and bottom edges are
    // excluded.
    auto count = [&](RECT r, uint32_t colour) {
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) n += pixels[size_t(y) * kWidth + x] == colour;
        return n;
    };

    // The scene inside the view only, once the picture has loaded and the engine's own tasks
    // have added the effect (switched off by the last task: it ran after the adding).
    auto seen = [&] {
        return "red " + std::to_string(count(RECT{0, 0, kWidth / 2, kHeight / 4}, 0xFF0000u)) + ", sky " +
               std::to_string(count(RECT{0, kHeight / 4, kWidth / 2, kHeight / 2}, kSky)) + ", inverted sky " +
               std::to_string(count(RECT{0, kHeight / 4, kWidth / 2, kHeight / 2}, 0xFFFFFFu - kSky)) +
               ", at " + std::to_string(pixels[20 * kWidth + 64]) + " " + std::to_string(pixels[70 * kWidth + 64]) +
               " " + std::to_string(pixels[150 * kWidth + 200]) + ", effects " + std::to_string(effects) + ", enabled " + std::to_string(enabled);
    };
    bool drawn = false;
    // The picture and the effect arrive some frames later, so frames are repeated until everything
    // shows in the same one, 500 at most.
    for (int attempt = 0; attempt < 500 && !drawn; ++attempt) {
        frame();
        ASSERT_TRUE(look());
        // Each area holds 128 by 48, or 6144, pixels. A threshold of 500 leaves room for the box
        // lines, whose place shifts as the camera turns.
        drawn = effects == 1 && count(RECT{0, 0, kWidth / 2, kHeight / 4}, 0xFF0000u) > 500 &&
                count(RECT{0, kHeight / 4, kWidth / 2, kHeight / 2}, kSky) > 500;
    }
    ASSERT_TRUE(drawn) << seen();
    // These two are exact: 128 by 192 pixels on the right and 128 by 96 at the bottom left must
    // all be black, so neither the scene's clear nor its drawing may leave the view.
    EXPECT_EQ(count(RECT{kWidth / 2, 0, kWidth, kHeight}, 0), kWidth / 2 * kHeight);
    EXPECT_EQ(count(RECT{0, kHeight / 2, kWidth / 2, kHeight}, 0), kWidth / 2 * kHeight / 2);
    EXPECT_EQ(enabled, 0);
    EXPECT_GE(commands, 1);
    for (CDrawManagerTask* task : tasks) {
        EXPECT_TRUE(task->IsDone());
        task->Release();
    }
    {
        std::lock_guard<std::mutex> guard(log.lock);
        EXPECT_EQ(log.order, (std::vector<int>{0, 1, 2, 3, 4}));
        EXPECT_TRUE(log.allOnDevice);
    }

    // Switched on through a task, the effect inverts the view (grown to the whole screen, as the
    // effect's targets and quad are the screen's).
    view->SetSize(kWidth, kHeight);
    view->UpdateDrawCoordinates();
    auto* enable = new CModelViewWindowEnableDXSASEffectTask(view, "Invert", 1);
    enable->AddRef();
    manager->QueueTask(enable);
    bool inverted = false;
    for (int attempt = 0; attempt < 500 && !inverted; ++attempt) {
        frame();
        ASSERT_TRUE(look());
        // Red inverted is 0xFFFFFF minus 0xFF0000, or 0x00FFFF, and the sky becomes 0xCC9966. Each
        // half now has 256 by 96, or 24576, pixels, so more than a fifth must match.
        inverted = enabled == 1 && count(RECT{0, kHeight / 2, kWidth, kHeight}, 0xFFFFFFu - kSky) > 5000 &&
                   count(RECT{0, 0, kWidth, kHeight / 2}, 0x00FFFFu) > 5000;
    }
    EXPECT_TRUE(inverted) << seen();
    enable->Release();

    // Stopping comes first: from here on this thread alone touches the nodes, the windows and the
    // device.
    EXPECT_TRUE(thread->Stop(1));
    SetGfxThread(nullptr);
    delete thread;
    // The manager's hold on the trees and the reference in latest must both go, or the node count
    // below would not reach zero.
    manager->ReleaseRootNodes();
    latest->Release();
    root->DeleteAllChildren();
    delete root;
    // With no delay the flush deletes the windows now, while the device still exists. The setting
    // is static and outlives this test, so it is set to 5 afterwards.
    MWin::SetDeletionDelay(0);
    MWin::FlushPendingDeletions();
    MWin::SetDeletionDelay(5);
    CDXSASReportLeaks();
    ReleaseTextureTileInputLayout();
    {
        IDirect3DDevice9* device = manager->GetNativeDevice();
        // Bound objects are kept alive by the device and in turn keep it alive, so the bindings
        // are cleared before the manager is deleted.
        device->SetVertexDeclaration(nullptr);
        device->SetStreamSource(0, nullptr, 0, 0);
        device->SetIndices(nullptr);
        device->SetTexture(0, nullptr);
        bx::d3d9::ReleaseDeviceThread(device);
    }
    // Checked after trees and windows are gone, so any node still counted is one that some frame
    // failed to give back.
    EXPECT_EQ(GetDrawManagerNodesInUse(), 0u);
    EXPECT_EQ(GetDXSASNodesInUse(), 0u);
    DestroySceneResources();
    DestroyRenderStateManager();
    delete manager;
    bx::d3d9::DestroySdlWindow(window);
}

} // namespace
} // namespace bxtest
