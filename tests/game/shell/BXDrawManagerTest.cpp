// The game's draw manager: its frame's fixed states, device loss met on the drawing thread, and
// creation with and without the render thread (which owns the device once created).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "engine/foundation/CThread.h"
#include "engine/foundation/PrefsFile.h"
#include "engine/render/CInputLayoutWrapper.h"
#include "engine/render/CResourceManager.h"
#include "engine/render/CDrawManagerNode.h"
#include "engine/render/CFXIncludeParser.h"
#include "engine/render/DrawManagerThread.h"
#include "engine/render/IRenderer.h"
#include "game/shell/CBXDrawManager.h"
#include "platform/d3d9/DeviceHooks.h"
#include "platform/d3d9/SdlWindow.h"
#include "tests/engine/foundation/FoundationTestLog.h"
#include "tests/engine/render/HostDouble.h"
#include "tests/engine/scene/SceneNodeDouble.h"
#include "tests/support/TempDir.h"

// The program's preferences; the tests set their own file.
namespace {
// Null unless a test points it at its own file, so most tests create the draw manager without any
// preferences.
PrefsFile* g_testPrefs = nullptr;
}
PrefsFile* GetPreferences() { return g_testPrefs; }

namespace bxtest {
namespace {

using Node = SceneNodeDouble<ISceneNode>;

// Gives each test a window, and in Root a small draw tree whose one node logs what is done to it.
// Tests create the draw manager themselves, because they differ in how.
class BXDrawManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window_ = bx::d3d9::CreateSdlWindow("game draw manager", 64, 48, false);
        ASSERT_NE(window_, nullptr);
    }
    void TearDown() override
    {
        // The root's reference goes first, then the manager, and the window last, because the
        // device was made on it. Deleting is harmless where a test has already deleted the
        // manager: the getter then returns null.
        if (root_) root_->Release();
        delete GetDrawManager();
        EXPECT_EQ(GetDrawManager(), nullptr);
        if (scene_) scene_->Release();
        bx::d3d9::DestroySdlWindow(window_);
    }
    CBXDrawManager* Manager() { return static_cast<CBXDrawManager*>(GetDrawManager()); }
    // A root over one scene node that logs its drawing.
    CDrawManagerNode* Root()
    {
        scene_ = new Node("map");
        // The fixture takes its own references to the node and to the root, so both stay readable
        // whatever the tree or the manager releases. TearDown gives them back.
        scene_->AddRef();
        scene_->log = &drawLog_;
        root_ = CreateDrawManagerNode(nullptr);
        root_->AddRef();
        BuildDrawTree(scene_, nullptr, root_, nullptr, nullptr);
        return root_;
    }

    LogCapture capture_;
    HWND window_ = nullptr;
    CDrawManagerNode* root_ = nullptr;
    Node* scene_ = nullptr;
    std::vector<std::string> drawLog_;
};

class StatesHost : public HostDouble {};

TEST_F(BXDrawManagerTest, GameFrameSetsTheGameStates)
{
    StatesHost host;
    host.window = window_;
    host.wireframe = 1;
    int32_t windowed = 1, multisample = 0;
    ASSERT_EQ(CreateDrawManager(window_, 64, 48, &windowed, &multisample, 0, 0, 0), S_OK) << capture_.Read();
    CBXDrawManager* manager = Manager();
    ASSERT_NE(manager, nullptr);
    // Without a root node the frame fails and does not reach the overlay, which is why a single
    // overlay call is recorded after the two frames.
    EXPECT_EQ(manager->RenderFrame(), E_FAIL);

    manager->SetRootNode(Root());
    ASSERT_EQ(manager->RenderFrame(), S_OK);
    EXPECT_EQ(drawLog_, (std::vector<std::string>{"push map", "render map", "pop map"}));
    EXPECT_EQ(host.calls, std::vector<std::string>{"overlay"});
    // Pairs of the manager's state number and the value that a game frame must leave in it.
    const struct {
        int32_t state;
        uint32_t value;
    } states[] = {{12, 1}, {0, 1}, {9, 30}, {3, 1}, {40, 0}, {8, 26}, {59, 0}, {1, 4}, {13, 1}, {6, 13}, {7, 14}};
    for (const auto& s : states) {
        // Starts from a value that is in none of the pairs, so a state the getter does not fill in
        // cannot pass by chance.
        uint32_t value = 0xDEAD;
        manager->GetRenderState(s.state, &value);
        EXPECT_EQ(value, s.value) << "state " << s.state;
    }
    // The sampler and texture stage settings are read from the device itself, so they show what
    // actually reached it.
    IDirect3DDevice9* device = manager->GetNativeDevice();
    DWORD value = 0;
    for (D3DSAMPLERSTATETYPE filter : {D3DSAMP_MAGFILTER, D3DSAMP_MINFILTER, D3DSAMP_MIPFILTER}) {
        device->GetSamplerState(0, filter, &value);
        EXPECT_EQ(value, static_cast<DWORD>(D3DTEXF_LINEAR));
    }
    for (D3DSAMPLERSTATETYPE address : {D3DSAMP_ADDRESSU, D3DSAMP_ADDRESSV}) {
        device->GetSamplerState(0, address, &value);
        EXPECT_EQ(value, static_cast<DWORD>(D3DTADDRESS_WRAP));
    }
    device->GetTextureStageState(0, D3DTSS_COLOROP, &value);
    EXPECT_EQ(value, static_cast<DWORD>(D3DTOP_MODULATE));
    device->GetTextureStageState(0, D3DTSS_ALPHAARG1, &value);
    EXPECT_EQ(value, static_cast<DWORD>(D3DTA_TEXTURE));

    // A second creation replaces the first draw manager.
    ASSERT_EQ(CreateDrawManager(window_, 64, 48, &windowed, &multisample, 0, 0, 0), S_OK);
    EXPECT_NE(GetDrawManager(), nullptr);
    EXPECT_EQ(root_->GetRefCount(), 2);   // the old manager let its slot go
}

TEST_F(BXDrawManagerTest, CreationAppliesTheMipCapAndMakesTheGameInputLayouts)
{
    HostDouble host;
    host.window = window_;
    TempDir dir;
    const std::string path = (dir.path() / "prefs.ini").string();
    PrefsFile prefs(path.c_str(), false);
    g_testPrefs = &prefs;
    int32_t windowed = 1, multisample = 0;
    // Both 0 and -1 end up as -1; a positive number is applied as it is.
    const struct {
        int32_t setting;
        int32_t applied;
    } caps[] = {{0, -1}, {3, 3}, {-1, -1}};
    for (const auto& c : caps) {
        ASSERT_TRUE(prefs.WriteInt("Video", "MaxMipMapLevels", c.setting));
        // The cap is taken over at creation, so each setting needs a new manager, which replaces
        // the one before.
        ASSERT_EQ(CreateDrawManager(window_, 64, 48, &windowed, &multisample, 0, 0, 0), S_OK);
        EXPECT_EQ(Manager()->GetMaxMipLevels(), c.applied) << c.setting;
    }
    // The preferences are local to this test, so the global pointer is cleared before they are
    // destroyed.
    g_testPrefs = nullptr;

    CBXDrawManager* manager = Manager();
    for (int32_t index = 0; index < 2; ++index) {
        // Asking with true gives the caller a reference of its own, released at the end of the
        // loop. The calls below pass false and have nothing to release.
        CInputLayoutWrapper* layout = manager->GetGameInputLayout(index, true);
        ASSERT_NE(layout, nullptr) << index;
        EXPECT_EQ(layout->GetElementCount(), 3);
        EXPECT_TRUE(layout->IsLoaded());
        EXPECT_EQ(manager->SetInputLayout(layout), S_OK);
        layout->Release();
    }
    manager->GetNativeDevice()->SetVertexDeclaration(nullptr);   // the device lets go of the last one
    // There are two layouts, 0 and 1. Any index past them, or a layout already released, gives
    // null.
    EXPECT_EQ(manager->GetGameInputLayout(2, false), nullptr);
    EXPECT_EQ(manager->SetInputLayout(nullptr), E_FAIL);
    manager->ReleaseInputLayouts();
    EXPECT_EQ(manager->GetGameInputLayout(0, false), nullptr);
    // Releasing is not final: the layouts can be made again on the same manager.
    EXPECT_EQ(manager->InitializeInputLayouts(), 1);
    EXPECT_NE(manager->GetGameInputLayout(1, false), nullptr);
}

TEST_F(BXDrawManagerTest, LostDeviceRunsTheShellHandlersAndRetriesEachFrame)
{
    HostDouble host;
    host.window = window_;
    int32_t windowed = 1, multisample = 0;
    ASSERT_EQ(CreateDrawManager(window_, 64, 48, &windowed, &multisample, 0, 0, 0), S_OK);
    CBXDrawManager* manager = Manager();
    manager->SetRootNode(Root());
    bx::d3d9::SimulateDeviceLoss(manager->GetNativeDevice());
    // The loss is noticed when the finished frame is presented, so the overlay has already been
    // drawn and the frame still reports success.
    ASSERT_EQ(manager->RenderFrame(), S_OK);
    // Present failed: lost, then reset, which hears that the device cannot be reset yet.
    EXPECT_EQ(host.calls, (std::vector<std::string>{"overlay", "lost", "reset"}));
    EXPECT_EQ(host.lastValidate, CDrawManager::kDeviceStillLost);
    EXPECT_TRUE(manager->IsDeviceLost());
    EXPECT_EQ(CountOf(capture_.Read(), "Error flipping back buffer to primary buffer."), 1u);

    // The next frame tries the reset first, then draws.
    drawLog_.clear();
    // The recorded calls add up over both frames, so this frame's share is the last three: reset,
    // restored, overlay.
    ASSERT_EQ(manager->RenderFrame(), S_OK);
    EXPECT_EQ(host.calls, (std::vector<std::string>{"overlay", "lost", "reset", "reset", "restored", "overlay"}));
    EXPECT_FALSE(manager->IsDeviceLost());
    // The log was emptied before this frame, so three entries mean one complete pass: push, render
    // and pop.
    EXPECT_EQ(drawLog_.size(), 3u);
}

TEST_F(BXDrawManagerTest, EffectIncludesAreLookedForInTheTwoEffectFolders)
{
    // Built directly and without a device, since making the include resolver does not need one.
    CBXDrawManager manager;
    ID3DXInclude* resolver = manager.CreateEffectIncludeResolver();
    ASSERT_NE(resolver, nullptr);
    auto* parser = static_cast<CFXIncludeParser*>(resolver);
    EXPECT_EQ(parser->GetFolderCount(), 2u);
    // The resolver goes back to the manager that made it and is not deleted by the caller.
    manager.DeleteEffectIncludeResolver(resolver);
}

// Counts frames from the render thread.
class ThreadedHost : public HostDouble {
public:
    // Called on the render thread while the main thread reads the count, hence the atomic.
    void DrawFrameRate() override { frames.fetch_add(1); }
    std::atomic<int> frames{0};
};

TEST_F(BXDrawManagerTest, ThreadedCreationReturnsWithTheDeviceMadeOnTheRenderThread)
{
    ThreadedHost host;
    host.window = window_;
    host.drawnCursor = true;
    int32_t windowed = 1, multisample = 0;
    ASSERT_EQ(CreateDrawManager(window_, 64, 48, &windowed, &multisample, 1, 0, 0), S_OK) << capture_.Read();
    CBXDrawManager* manager = Manager();
    CThread* thread = GetGfxThread();
    ASSERT_NE(thread, nullptr);
    // The thread is handed over suspended, with the device already made. That leaves time to set
    // the root node before the first frame is drawn.
    EXPECT_TRUE(thread->IsSuspended());
    EXPECT_EQ(GetGfxThreadInitResult(), S_OK);
    EXPECT_NE(manager->GetNativeDevice(), nullptr);
    // The device belongs to the render thread, not to the thread that asked for the manager.
    EXPECT_EQ(manager->GetDeviceThreadId(), thread->GetThreadID());
    EXPECT_TRUE(manager->IsThreaded());

    manager->SetRootNode(Root());
    thread->Resume();
    // The time limit turns a render thread that never draws into a failed check instead of a test
    // that hangs.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (host.frames.load() < 3 && std::chrono::steady_clock::now() < end) {
        // The main thread's cursor work while the render thread draws.
        manager->UpdateHardwareCursor();
        manager->TickCursor(0.002f);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_GE(host.frames.load(), 3);
    // Deleting the manager stops the thread first.
    delete manager;
    EXPECT_EQ(GetGfxThread(), nullptr);
    EXPECT_EQ(GetDrawManager(), nullptr);
}

} // namespace
} // namespace bxtest
