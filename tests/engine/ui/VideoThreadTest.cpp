// The video window with the render thread: frames are decoded on this thread while the render
// thread makes the tile texture and copies the frames into it, and each frame shows in the
// window's rectangle (pixels read back while the thread is paused).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

#include "engine/foundation/CThread.h"
#include "engine/render/CDrawManager.h"
#include "engine/render/CDrawManagerNode.h"
#include "engine/render/CResourceManager.h"
#include "engine/render/DrawManagerThread.h"
#include "engine/render/IGFXEffect.h"
#include "engine/render/IRenderer.h"
#include "engine/render/TextureTileVertex.h"
#include "engine/ui/CBinkVideoState.h"
#include "engine/ui/IWindowHost.h"
#include "engine/ui/classBinkWin.h"
#include "platform/d3d9/DeviceHooks.h"
#include "platform/d3d9/SdlWindow.h"
#include "tests/platform/bink/MovieMaker.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestPaths.h"

namespace bxtest {
namespace {

// Plays a short movie in a window while a real render thread draws, and checks the pixels after
// each clock step. This thread steps the clock, decodes and builds the draw tree; the render
// thread makes the texture, copies the frame and draws. The two meet through atomics, bounded
// waits and Pause and Resume. This thread touches the device only while the render thread is
// paused or stopped, and gives it up again before resuming. At the end the thread must stop before
// the windows, resources and manager it uses are destroyed.
constexpr int kWidth = 128, kHeight = 96;
// Microseconds. Atomic because the movie code may ask for the time on either thread while the test
// steps it.
std::atomic<uint64_t> g_now{1'000'000};
uint64_t TestClock() { return g_now.load(); }

// Counts finished frames. The render thread raises the counter after the base class has drawn, so
// a waiting test knows that a counted frame is complete.
class CountingDrawManager : public CDrawManager {
public:
    HRESULT RenderFrame() override
    {
        const HRESULT hr = CDrawManager::RenderFrame();
        ++frames;
        return hr;
    }
    std::atomic<int> frames{0};
};

struct Host : IWindowHost {
    POINT GetMousePosition() override { return {0, 0}; }
    int16_t GetWheelDelta() override { return 0; }
    uint16_t GetModifierWord() override { return 0; }
    int32_t GetScreenWidth() override { return kWidth; }
    int32_t GetScreenHeight() override { return kHeight; }
    void PostToMainWindow(uint32_t, WPARAM, LPARAM) override {}
};

// Waits (bounded) for a condition the render thread brings about.
template <typename F>
bool WaitFor(F done)
{
    // A steady clock is not moved by changes of the system time. On timeout the caller gets false,
    // so a stuck render thread fails the test and does not hang it.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// The red of the back buffer at (x, y), read while the render thread is paused.
int RedAt(CDrawManager* manager, CThread* thread, int x, int y)
{
    // -1 stands for a read that failed; a real red value lies between 0 and 255.
    if (!thread->Pause()) return -1;
    int red = -1;
    IDirect3DDevice9* device = manager->GetNativeDevice();
    IDirect3DSurface9* target = nullptr;
    if (device->GetRenderTarget(0, &target) == D3D_OK) {
        D3DSURFACE_DESC desc{};
        target->GetDesc(&desc);
        IDirect3DSurface9* copy = nullptr;
        // GetRenderTargetData copies into a system-memory surface of the same size and format, so
        // the copy is made from the target's own description.
        if (device->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM, &copy,
                                                nullptr) == D3D_OK) {
            D3DLOCKED_RECT locked{};
            if (device->GetRenderTargetData(target, copy) == D3D_OK &&
                copy->LockRect(&locked, nullptr, D3DLOCK_READONLY) == D3D_OK) {
                uint32_t p = 0;
                // Rows are found through Pitch, since a row may be longer than width x 4 bytes.
                std::memcpy(&p, static_cast<const char*>(locked.pBits) + y * locked.Pitch + x * 4, 4);
                red = int(p >> 16 & 0xFF);
                copy->UnlockRect();
            }
            copy->Release();
        }
        target->Release();
    }
    // Must come before Resume, so that this thread has let go of the device when the render thread
    // carries on.
    bx::d3d9::ReleaseDeviceThread(device);
    thread->Resume();
    return red;
}

TEST(VideoThread, FramesCopiedOnTheRenderThreadShowInTheWindow)
{
    TempDir movies;
    // Six frames of 64 x 48 at 10 frames per second, so one frame lasts 100,000 microseconds.
    ASSERT_TRUE(MakeMovie(movies / "intro.bik", 64, 48, 10, 6));
    HWND window = bx::d3d9::CreateSdlWindow("video thread", kWidth, kHeight, false);
    ASSERT_NE(window, nullptr);
    auto* manager = new CountingDrawManager;
    manager->SetThreaded(1);
    SetDrawManager(manager);
    // Making the device on a loaded machine under a sanitizer can outlast the default wait.
    const unsigned long savedWaitLimit = CThread::GetWaitLimit();
    CThread::SetWaitLimit(60000);
    auto* thread = new CThread(GfxThreadProc, new GfxThreadStart{window, kWidth, kHeight, 1, 0});
    SetGfxThread(thread);
    // The pause leaves the device to this thread for setting up the effect, and the result of the
    // thread's start is read while it stands still.
    ASSERT_TRUE(thread->Pause());
    ASSERT_EQ(GetGfxThreadInitResult(), S_OK);
    {
        IRenderer* renderer = manager->GetRenderer();
        IGFXEffect* effect = nullptr;
        const std::string fx = (contentDir() / "Gfx" / "fx" / "ScreenSpace.fx").string();
        ASSERT_EQ(renderer->CreateEffectFromFile(&effect, fx.c_str(), nullptr, 0), S_OK);
        ASSERT_EQ(manager->InitializeScreenSpaceEffect(effect), S_OK);
        effect->Release();
        renderer->Release();
        bx::d3d9::ReleaseDeviceThread(manager->GetNativeDevice());
    }
    ASSERT_EQ(CreateResourceManager(), S_OK);
    thread->Resume();

    Host host;
    MWin::SetWindowHost(&host);
    BinkSetClock(TestClock);
    InitVideo(nullptr);
    AddMovieFolder(movies.str().c_str(), "*.bik");
    auto* root = new MWin(nullptr);
    root->SetSize(kWidth, kHeight);
    auto* video = new classBinkWin(root, MWin::NextWindowId());
    video->SetPosition(16, 8);
    video->SetSize(64, 48);
    video->Show();
    ASSERT_EQ(video->OpenMovie("intro", 10, 0, 0), S_OK);
    // The texture is made by the render thread, so this wait can succeed only after the Resume
    // above.
    ASSERT_TRUE(WaitFor([&] { return video->AreTexturesReady() != 0; }));

    auto draw = [&] {
        CDrawManagerNode* top = CreateDrawManagerNode(nullptr);
        top->AddRef();
        root->BuildDrawTree(top);
        manager->SetRootNode(top);
        top->Release();
        // Waits for two more frames because one may already be under way with the old tree when
        // the new root is set. The second one certainly began afterwards.
        const int seen = manager->frames.load();
        return WaitFor([&] { return manager->frames.load() >= seen + 2; });
    };
    for (int index = 0; index < 5; ++index) {
        SCOPED_TRACE(index);
        // The first frame is due at once; each later one needs a full frame time.
        if (index > 0) g_now += 100'000;
        classEditFieldWin::BroadcastFrameUpdate(0.1f);
        ASSERT_TRUE(draw());   // a first frame decodes here, on the draw-tree build
        ASSERT_TRUE(WaitFor([&] { return !video->GetVideoState()->IsCopyPending(); }));
        ASSERT_TRUE(draw());   // the copied frame reaches the node
        // (40, 30) is inside the window, which covers x 16 to 80 and y 8 to 56. The tolerance of 8
        // allows for lossy compression.
        EXPECT_LE(std::abs(RedAt(manager, thread, 40, 30) - FrameRed(index)), 8);
        EXPECT_EQ(RedAt(manager, thread, 4, 4), RedAt(manager, thread, 120, 90));   // outside: the clear colour
    }

    EXPECT_TRUE(thread->Stop(1));
    SetGfxThread(nullptr);
    delete thread;
    CThread::SetWaitLimit(savedWaitLimit);
    manager->ReleaseRootNodes();
    ReleaseTextureTileInputLayout();
    {
        IDirect3DDevice9* device = manager->GetNativeDevice();
        // Unbinds what the last frame left set, so the device no longer holds references to
        // objects about to be released.
        device->SetVertexDeclaration(nullptr);
        device->SetStreamSource(0, nullptr, 0, 0);
        device->SetIndices(nullptr);
        device->SetTexture(0, nullptr);
        bx::d3d9::ReleaseDeviceThread(device);
    }
    root->DeleteAllChildren();
    delete root;
    // With no delay the flush deletes waiting windows now, while the video code and the manager
    // still exist. The delay of 5 is put back afterwards.
    MWin::SetDeletionDelay(0);
    MWin::FlushPendingDeletions();
    MWin::SetDeletionDelay(5);
    ShutdownVideo();
    BinkSetClock(nullptr);
    MWin::SetWindowHost(nullptr);
    // Release returns the count that is left, so the loop drops references until the manager is
    // gone.
    if (CResourceManager* m = GetResourceManager())
        while (m->Release() > 0) {
        }
    delete manager;
    bx::d3d9::DestroySdlWindow(window);
}

}   // namespace
}   // namespace bxtest
