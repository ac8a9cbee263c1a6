// The draw manager on an offscreen device: what device creation leaves behind, the engine's frame
// with its fixed states and root-node swap, registered scenes, device loss and recovery (also the
// 50 failed resets), new renderer settings, the screen-space effect and the shut-down sequence.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/render/CDrawManagerNode.h"
#include "engine/render/CLib3DComponentFactory.h"
#include "engine/render/IGFXBuffer.h"
#include "engine/render/IGFXEffect.h"
#include "engine/render/IGFXInputLayout.h"
#include "engine/render/IGFXSurface.h"
#include "engine/render/IRenderer.h"
#include "platform/d3d9/DeviceHooks.h"
#include "platform/d3d9/DeviceLog.h"
#include "platform/win32/Debug.h"
#include "platform/win32/WinUser.h"
#include "tests/engine/foundation/FoundationTestLog.h"
#include "tests/engine/render/DrawManagerFixture.h"
#include "tests/engine/render/HostDouble.h"
#include "tests/engine/scene/SceneDoubles.h"
#include "tests/engine/scene/SceneNodeDouble.h"
#include "tests/support/TestPaths.h"

namespace bxtest {
namespace {

using Node = SceneNodeDouble<ISceneNode>;

// Drives a real draw manager through its whole life and checks the results from outside: pixels
// read back from the render target, render states, reference counts, log lines and the calls
// recorded by the host double. PixelAt does the reading back, Boxes stands in for the message box,
// and the fixture builds root nodes and gives them back. Nodes, buffers and surfaces must be
// released in the right order, since a live default-pool resource or back buffer makes a Direct3D
// 9 reset fail. The last tests cover shut-down and the component factory without a device.
uint32_t PixelAt(IDirect3DDevice9* device, int x, int y)
{
    uint32_t pixel = 0;
    IDirect3DSurface9* target = nullptr;
    if (device->GetRenderTarget(0, &target) != D3D_OK) return 0;
    D3DSURFACE_DESC desc{};
    target->GetDesc(&desc);
    IDirect3DSurface9* copy = nullptr;
    // A render target cannot in general be locked for reading, so it is first copied into a
    // system-memory surface, which must match it in size and format.
    if (device->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM, &copy, nullptr) ==
            D3D_OK &&
        device->GetRenderTargetData(target, copy) == D3D_OK) {
        D3DLOCKED_RECT locked{};
        if (copy->LockRect(&locked, nullptr, D3DLOCK_READONLY) == D3D_OK) {
            // Rows are Pitch bytes apart, which may exceed width times 4; the 4 bytes per pixel
            // hold for 32-bit formats only.
            std::memcpy(&pixel, static_cast<const char*>(locked.pBits) + y * locked.Pitch + x * 4, 4);
            copy->UnlockRect();
        }
    }
    if (copy) copy->Release();
    target->Release();
    // Drops the top byte, leaving 0xRRGGBB. A failed read also gives 0, so a black result alone
    // does not prove that the read worked.
    return pixel & 0x00FFFFFFu;
}

// The handler is a plain function without a context argument, so the texts land in a static list
// that outlives each test and has to be cleared before use.
struct Boxes {
    static inline std::vector<std::string> shown;
    static int Record(HWND, const char* text, const char* caption, UINT)
    {
        shown.push_back(std::string(caption) + ": " + text);
        return IDOK;
    }
};

class DrawManagerFrameTest : public DrawManagerTest {
protected:
    void SetUp() override
    {
        // The base comes first because it creates the window that the host double is given.
        DrawManagerTest::SetUp();
        host_.window = window_;
    }
    void TearDown() override
    {
        // Prints the captured log only for a failed test, while it can still be matched to that
        // test.
        if (HasFailure()) std::printf("%s\n", capture_.Read().c_str());
        // The nodes go while the manager still exists: ReleaseNodes calls it to empty its slots,
        // and the base then deletes it.
        ReleaseNodes();
        DrawManagerTest::TearDown();
    }

    // A root draw node over a scene node named "root" (the test's reference on the node).
    CDrawManagerNode* MakeRoot()
    {
        // A second call within one test puts the earlier scene node aside instead of losing its
        // reference; ReleaseNodes frees both.
        if (sceneRoot_) sceneRoots_.push_back(sceneRoot_);
        sceneRoot_ = new Node("root");
        sceneRoot_->AddRef();
        sceneRoot_->log = &drawLog_;
        CDrawManagerNode* root = CreateDrawManagerNode(nullptr);
        root->AddRef();
        root->SetName("DrawManagerRoot");
        BuildDrawTree(sceneRoot_, nullptr, root, nullptr, nullptr);
        roots_.push_back(root);
        return root;
    }
    // Gives up the test's references on the draw nodes, then the manager's slots, and the scene
    // nodes last. The lists are cleared and the pointer is nulled, so a second call finds nothing
    // to release.
    void ReleaseNodes()
    {
        for (CDrawManagerNode* n : roots_) n->Release();
        roots_.clear();
        if (manager_) manager_->ReleaseRootNodes();
        if (sceneRoot_) sceneRoot_->Release();
        sceneRoot_ = nullptr;
        for (Node* n : sceneRoots_) n->Release();
        sceneRoots_.clear();
    }
    uint32_t State(int32_t state)
    {
        // A marker that survives if the call writes nothing, so a failed query does not pass for a
        // state of 0.
        uint32_t value = 0xDEADu;
        manager_->GetRenderState(state, &value);
        return value;
    }

    // Members are constructed before SetUp runs, so the capture already listens while the device
    // is being created.
    LogCapture capture_;
    HostDouble host_;
    std::vector<std::string> drawLog_;
    std::vector<CDrawManagerNode*> roots_;
    Node* sceneRoot_ = nullptr;
    std::vector<Node*> sceneRoots_;   // earlier roots, one reference each
};

TEST_F(DrawManagerFrameTest, InitializationLeavesAReadyDeviceAndTellsTheShell)
{
    const std::string log = capture_.Read();
    EXPECT_EQ(CountOf(log, "Device is now ready"), 1u) << log;
    EXPECT_EQ(CountOf(log, "Unable to retrieve animation core pointer"), 1u);
    EXPECT_EQ(host_.screenWidth, 64);
    EXPECT_EQ(host_.screenHeight, 48);
    EXPECT_FALSE(manager_->IsDeviceLost());
    ASSERT_NE(manager_->GetComponentFactory(), nullptr);

    // Left-handed, 45 degrees vertically, 64:48, near 1, far 1000.
    const D3DXMATRIX& p = manager_->GetProjection();
    // 45 degrees is 0.785398 radians, so yScale is 1 / tan(0.392699), about 2.4142. Dividing by
    // the aspect 64/48 gives about 1.8107 for _11.
    const float yScale = 1.0f / std::tan(0.785398f / 2.0f);
    EXPECT_NEAR(p._22, yScale, 1e-4f);
    EXPECT_NEAR(p._11, yScale / (64.0f / 48.0f), 1e-4f);
    // Depth terms for near 1 and far 1000: far / (far - near) is 1000/999, and _43 is that times
    // minus near.
    EXPECT_NEAR(p._33, 1000.0f / 999.0f, 1e-5f);
    EXPECT_NEAR(p._43, -1000.0f / 999.0f, 1e-5f);
    EXPECT_FLOAT_EQ(p._34, 1.0f);
    D3DMATRIX onDevice{};
    device_->GetTransform(D3DTS_PROJECTION, &onDevice);
    EXPECT_EQ(std::memcmp(&onDevice, &p, sizeof onDevice), 0);

    D3DVIEWPORT9 viewport{};
    ASSERT_EQ(manager_->GetViewport(&viewport), S_OK);
    EXPECT_EQ(viewport.Width, 64u);
    EXPECT_EQ(viewport.Height, 48u);
    EXPECT_EQ(PixelAt(device_, 3, 3), 0x0a0a0au);

    // An index equal to the list's size is one past the end and yields -1 in both fields instead
    // of reading beyond the list.
    const GFXResolution past = manager_->GetWindowedResolution(manager_->GetWindowedResolutionList().size());
    EXPECT_EQ(past.width, static_cast<uint32_t>(-1));
    EXPECT_EQ(past.height, static_cast<uint32_t>(-1));
    EXPECT_EQ(manager_->GetFullscreenResolution(manager_->GetResolutionList().size()).width, static_cast<uint32_t>(-1));

    // The device layer's lines reach the debug log; compiled shaders are cached per user.
    bx::d3d9::DeviceLog("device layer line %d", 7);
    EXPECT_EQ(CountOf(capture_.Read(), "device layer line 7"), 1u);
    const char* cache = std::getenv("XDG_CACHE_HOME");
    // Copied at once, because setenv may invalidate the pointer that getenv returned.
    const std::string saved = cache ? cache : "";
    setenv("XDG_CACHE_HOME", "/var/cache/someone", 1);
    EXPECT_EQ(GetShaderCacheFolder(), "/var/cache/someone/ballotrix/shaders");
    if (cache) setenv("XDG_CACHE_HOME", saved.c_str(), 1);
    else unsetenv("XDG_CACHE_HOME");

    IGFXSurface* backBuffer = nullptr;
    EXPECT_EQ(manager_->GetBackBuffer(nullptr), E_INVALIDARG);
    ASSERT_EQ(manager_->GetBackBuffer(&backBuffer), S_OK);
    // The back buffer comes with a reference of its own; keeping it would stand in the way of a
    // later reset.
    backBuffer->Release();
}

TEST_F(DrawManagerFrameTest, EngineFrameNeedsARootAndSetsItsFixedStates)
{
    // Without a root node the frame fails before it reaches the host: not even the overlay is
    // asked for.
    EXPECT_EQ(manager_->RenderFrame(), E_FAIL);
    EXPECT_TRUE(host_.calls.empty());

    // Has to be set before the frame, which turns it into the point filtering checked below.
    host_.filtering = 0;
    manager_->SetRootNode(MakeRoot());
    ASSERT_EQ(manager_->RenderFrame(), S_OK);
    const std::vector<std::string> drawn = {"push root", "render root", "pop root"};
    EXPECT_EQ(drawLog_, drawn);
    EXPECT_EQ(host_.calls, std::vector<std::string>{"overlay"});

    // Pairs of the engine's own state numbers, not Direct3D's, and the values a frame must leave
    // behind.
    const struct {
        int32_t state;
        uint32_t value;
    } states[] = {{12, 1}, {0, 1}, {40, 1}, {45, 1}, {8, 24}, {59, 0}, {1, 5}, {13, 1}, {6, 13}, {7, 14}};
    for (const auto& s : states) EXPECT_EQ(State(s.state), s.value) << "state " << s.state;
    IRenderer* renderer = manager_->GetRenderer();
    ASSERT_NE(renderer, nullptr);
    for (int32_t sampler : {4, 5, 6}) {
        uint32_t value = 0;
        renderer->GetSamplerState(0, sampler, &value);
        EXPECT_EQ(value, 2u) << "point filtering, sampler state " << sampler;
    }
    for (int32_t address : {0, 1}) {
        uint32_t value = 0;
        renderer->GetSamplerState(0, address, &value);
        EXPECT_EQ(value, 2u) << "clamped, sampler state " << address;
    }
    // The index in this table is the stage state's number, so state 1 must read 64.
    const uint32_t stage[] = {3, 64, 4, 3, 64, 4};
    for (int32_t i = 0; i < 6; ++i) {
        uint32_t value = 0;
        renderer->GetTextureStageState(0, i, &value);
        EXPECT_EQ(value, stage[i]) << "stage state " << i;
    }
    renderer->Release();
}

TEST_F(DrawManagerFrameTest, RootNodesKeepOneReferencePerSlotAndSwapOnlyANewOne)
{
    CDrawManagerNode* first = MakeRoot();
    manager_->SetRootNode(first);
    manager_->SetRootNode(first);
    EXPECT_EQ(first->GetRefCount(), 3);   // the pool's, the test's, the pending slot's
    EXPECT_EQ(manager_->SwapRootNode(), first);
    // The swap adds the current slot's reference while the pending slot keeps its own: 3 becomes
    // 4.
    EXPECT_EQ(first->GetRefCount(), 4);
    EXPECT_EQ(manager_->SwapRootNode(), first);   // pending and current the same: nothing
    EXPECT_EQ(first->GetRefCount(), 4);

    CDrawManagerNode* second = MakeRoot();
    manager_->SetRootNode(second);
    EXPECT_EQ(first->GetRefCount(), 3);           // pending slot let go
    EXPECT_EQ(manager_->SwapRootNode(), second);
    EXPECT_EQ(first->GetRefCount(), 2);           // current slot let go
    EXPECT_EQ(manager_->GetRootNode(), second);
    manager_->ReleaseRootNodes();
    // Both slots held the second node, so releasing them takes it from 4 back to the pool's and
    // the test's references.
    EXPECT_EQ(second->GetRefCount(), 2);
    EXPECT_EQ(manager_->RenderFrame(), E_FAIL);
}

TEST_F(DrawManagerFrameTest, RegisteredScenesResetTheirBatchesAndRefreshTheirCameras)
{
    std::vector<std::string> calls;
    SceneDouble a(&calls), b(&calls);
    a.batches = {new BatchDouble(&calls), new BatchDouble(&calls)};
    b.batches = {new BatchDouble(&calls)};
    manager_->RegisterScene(nullptr);
    manager_->RegisterScene(&a);
    manager_->RegisterScene(&b);
    manager_->RegisterScene(&a);
    // Null is ignored and a scene registered twice counts twice: a, b, a makes 3.
    EXPECT_EQ(manager_->GetRegisteredSceneCount(), 3u);
    manager_->UnregisterScene(&a);   // the first occurrence only
    EXPECT_EQ(manager_->GetRegisteredSceneCount(), 2u);

    manager_->UpdateRegisteredScenes();
    // After the removal each scene is registered once, so a's two batches and b's one give three
    // pairs, each unlocked before it is reset.
    const std::vector<std::string> expected = {"unlock", "reset", "unlock", "reset", "unlock", "reset"};
    EXPECT_EQ(calls, expected);
    // The update must leave no reference behind on the batches it visited.
    for (BatchDouble* batch : a.batches) EXPECT_EQ(batch->refs, 1);
    manager_->PrepareRegisteredScenes();
    EXPECT_EQ(a.camera.copies, 1);
    EXPECT_EQ(b.camera.copies, 1);
    // The scenes are locals of this test, so the manager has to forget them before they go out of
    // scope.
    manager_->UnregisterScene(&a);
    manager_->UnregisterScene(&b);
    EXPECT_EQ(manager_->GetRegisteredSceneCount(), 0u);
}

TEST_F(DrawManagerFrameTest, LostDeviceInTheEngineFrameRecoversThroughValidateDevice)
{
    manager_->SetRootNode(MakeRoot());
    ASSERT_EQ(manager_->RenderFrame(), S_OK);
    bx::d3d9::SimulateDeviceLoss(device_);
    EXPECT_EQ(manager_->RenderFrame(), D3DERR_DEVICELOST);
    EXPECT_TRUE(manager_->IsDeviceLost());
    // The second overlay comes before the loss: the frame is still drawn, and only then does the
    // host hear about it.
    EXPECT_EQ(host_.calls, (std::vector<std::string>{"overlay", "overlay", "lost"}));

    // Lost, not yet resettable: the caller hears so at once and no attempt is counted.
    EXPECT_EQ(manager_->ValidateDevice(), CDrawManager::kDeviceStillLost);
    EXPECT_EQ(manager_->GetFailedResetCount(), 0);
    EXPECT_TRUE(manager_->IsDeviceLost());
    // The first call found the simulated device not yet ready for a reset; this one resets it and
    // clears the target to the start-up colour again.
    EXPECT_EQ(manager_->ValidateDevice(), S_OK);
    EXPECT_FALSE(manager_->IsDeviceLost());
    EXPECT_EQ(PixelAt(device_, 1, 1), 0x0a0a0au);
    EXPECT_EQ(CountOf(capture_.Read(), "Device has been lost"), 1u);
    // The root node outlives the loss, so rendering goes on without setting it again.
    EXPECT_EQ(manager_->RenderFrame(), S_OK);
}

TEST_F(DrawManagerFrameTest, FiftyFailedResetsShowTheFatalErrorBox)
{
    Boxes::shown.clear();
    // Keeps a real box from opening and waiting for a click.
    SetMessageBoxHandler(Boxes::Record);
    // A live default-pool buffer keeps every reset from succeeding.
    IRenderer* renderer = manager_->GetRenderer();
    IGFXBuffer* dynamic = nullptr;
    ASSERT_EQ(renderer->CreateVertexBuffer(&dynamic, 256, 2, 0), S_OK);
    bx::d3d9::SimulateDeviceLoss(device_);
    EXPECT_EQ(manager_->ValidateDevice(), CDrawManager::kDeviceStillLost);
    // All 50 attempts happen inside this one call; the call before it added none.
    EXPECT_EQ(manager_->ValidateDevice(), E_FAIL);
    EXPECT_EQ(manager_->GetFailedResetCount(), 50);
    ASSERT_EQ(Boxes::shown.size(), 1u);
    // Searching backwards from position 0 is a prefix test; the rest of the message is left open.
    EXPECT_EQ(Boxes::shown[0].rfind("Fatal Error: DX Error: ", 0), 0u) << Boxes::shown[0];
    EXPECT_EQ(CountOf(capture_.Read(), "ValidateDevice::Reset"), 50u);
    SetMessageBoxHandler(nullptr);

    MSG msg{};
    bool quit = false;
    // Empties the queue so that no quit message reaches a later test. Both sides are cut to int
    // because wParam can be wider than the 32-bit error code.
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
        if (msg.message == WM_QUIT) quit = static_cast<int>(msg.wParam) == static_cast<int>(E_FAIL);
    EXPECT_TRUE(quit);

    dynamic->Release();
    // Once the buffer is gone the same device resets, so even 50 failures do not rule out a
    // recovery.
    EXPECT_EQ(manager_->ValidateDevice(), S_OK);
    renderer->Release();
}

TEST_F(DrawManagerFrameTest, NewRendererSettingsResetTheDeviceWithTheNewSize)
{
    const int32_t windowed = 1;
    D3DDISPLAYMODE mode{80, 60, 0, D3DFMT_X8R8G8B8};
    ASSERT_EQ(manager_->ApplyRendererSettings(80, 60, &windowed, &mode), S_OK);
    IGFXSurface* backBuffer = nullptr;
    ASSERT_EQ(manager_->GetBackBuffer(&backBuffer), S_OK);
    GFXSurfaceDesc desc{};
    backBuffer->GetDesc(&desc);
    EXPECT_EQ(desc.width, 80u);
    EXPECT_EQ(desc.height, 60u);
    // Must go before the next reset, so that the refusal below is due to the dynamic buffer alone.
    backBuffer->Release();

    // A reset the device refuses is reported and leaves no back buffer behind.
    IRenderer* renderer = manager_->GetRenderer();
    IGFXBuffer* dynamic = nullptr;
    ASSERT_EQ(renderer->CreateVertexBuffer(&dynamic, 256, 2, 0), S_OK);
    EXPECT_EQ(manager_->ApplyRendererSettings(64, 48, &windowed, &mode), E_FAIL);
    EXPECT_EQ(CountOf(capture_.Read(), "Failed to apply renderer settings changes."), 1u);
    dynamic->Release();
    renderer->Release();
}

// A strip over the left half in red, drawn from pixel positions.
TEST_F(DrawManagerFrameTest, ScreenSpaceQuadsMapPixelsToTheViewport)
{
    IRenderer* renderer = manager_->GetRenderer();
    IGFXEffect* effect = nullptr;
    const std::string path = (contentDir() / "Gfx" / "fx" / "ScreenSpace.fx").string();
    ASSERT_EQ(renderer->CreateEffectFromFile(&effect, path.c_str(), nullptr, 0), S_OK) << capture_.Read();
    EXPECT_EQ(manager_->RenderTextureQuad(4, 0, nullptr), E_FAIL);   // no effect yet
    ASSERT_EQ(manager_->InitializeScreenSpaceEffect(effect), S_OK);
    // Read while the test still holds its own reference: a value above 1, checked at the end,
    // shows that the manager took one too.
    const LONG held = effect->GetRefCount();
    effect->Release();


    struct TileVertex {
        float x, y, z, w;
        float r, g, b, a;
        float u, v;
    };
    // Ten floats of 4 bytes. The element offsets 0, 16 and 32 and the stream's stride depend on
    // there being no padding.
    static_assert(sizeof(TileVertex) == 40);
    // Corners in strip order, covering x from 0 to 32 of the 64-pixel width and the full height of
    // 48.
    const TileVertex quad[4] = {{0, 0, 0.5f, 1, 1, 0, 0, 1, 0, 0},
                                {32, 0, 0.5f, 1, 1, 0, 0, 1, 1, 0},
                                {0, 48, 0.5f, 1, 1, 0, 0, 1, 0, 1},
                                {32, 48, 0.5f, 1, 1, 0, 0, 1, 1, 1}};
    const GFXInputElement elements[] = {{GFXDU_POSITION, 0, GFXEF_FLOAT4, 0, 0, 0, 0, 0},
                                        {GFXDU_COLOR, 0, GFXEF_FLOAT4, 0, 16, 0, 0, 0},
                                        {GFXDU_TEXCOORD, 0, GFXEF_FLOAT2, 0, 32, 0, 0, 0},
                                        GFX_INPUT_ELEMENT_END};
    IGFXInputLayout* layout = nullptr;
    IGFXBuffer* buffer = nullptr;
    // The count of 3 leaves out the end marker.
    ASSERT_EQ(renderer->CreateInputLayout(&layout, elements, 3), S_OK);
    ASSERT_EQ(renderer->CreateVertexBuffer(&buffer, sizeof quad, 0, 0), S_OK);
    void* data = nullptr;
    ASSERT_EQ(buffer->Map(GFXMAP_WRITE, &data, true), S_OK);
    std::memcpy(data, quad, sizeof quad);
    buffer->Unmap();

    // Black everywhere first, so that the right half shows whether the quad stayed inside its
    // bounds.
    manager_->ClearTarget(0xff000000u);
    renderer->SetRenderState(13, 0);
    ASSERT_EQ(renderer->BeginScene(), S_OK);
    renderer->SetInputLayout(layout);
    renderer->SetVertexBuffer(0, buffer, 0, sizeof(TileVertex));
    manager_->SetPrimitiveTopology(GFXPT_TRIANGLESTRIP);
    // Four strip vertices make the two triangles of the quad.
    EXPECT_EQ(manager_->RenderTextureQuad(4, 0, nullptr), S_OK);
    renderer->EndScene();
    // x = 8 lies left of the quad's edge at 32 and must be red; x = 48 lies beyond it and keeps
    // the clear colour.
    EXPECT_EQ(PixelAt(device_, 8, 24), 0xff0000u);
    EXPECT_EQ(PixelAt(device_, 48, 24), 0x000000u);

    // The renderer cannot unbind a declaration: the device lets go of it and of the stream.
    device_->SetVertexDeclaration(nullptr);
    device_->SetStreamSource(0, nullptr, 0, 0);
    buffer->Release();
    layout->Release();
    renderer->Release();
    manager_->Shutdown();
    EXPECT_GT(held, 1);
}

TEST_F(DrawManagerFrameTest, TheDeviceCursorFollowsTheMouseInsideTheDisplay)
{
    // ShowCursor returns the previous visibility, so each check below reads the state and hides
    // the cursor again in one call.
    device_->ShowCursor(FALSE);
    host_.mouseX = 10;
    host_.mouseY = 12;
    manager_->UpdateHardwareCursor();   // the shell draws its own cursor: nothing
    EXPECT_EQ(device_->ShowCursor(FALSE), FALSE);
    host_.drawnCursor = true;
    host_.mouseX = -1;
    manager_->UpdateHardwareCursor();   // outside the display: nothing
    EXPECT_EQ(device_->ShowCursor(FALSE), FALSE);
    // The last pixel column is 63, so 64 shows that the limit itself is accepted.
    host_.mouseX = 64;                  // on the display's edge still counts
    manager_->UpdateHardwareCursor();
    EXPECT_EQ(device_->ShowCursor(FALSE), TRUE);
}

// Each callback notes the counter and then raises it, so its number is its place in the order.
// These are globals because the callbacks take no arguments.
int g_order = 0;
int g_firstAt = -1, g_secondAt = -1;
void FirstCallback() { g_firstAt = g_order++; }
void SecondCallback() { g_secondAt = g_order++; }

TEST_F(DrawManagerFrameTest, ShutDownRunsOnceInItsOrder)
{
    // Globals keep their values between runs, so a repeated test has to start them afresh.
    g_order = 0;
    g_firstAt = g_secondAt = -1;
    manager_->AddShutdownCallback(FirstCallback);
    manager_->AddShutdownCallback(SecondCallback);
    CDrawManagerNode* root = MakeRoot();
    manager_->SetRootNode(root);
    manager_->Shutdown();
    EXPECT_TRUE(manager_->IsDestroyed());
    EXPECT_EQ(g_firstAt, 0);
    EXPECT_EQ(g_secondAt, 1);
    // The pool's reference and the test's remain.
    EXPECT_EQ(root->GetRefCount(), 2);   // the slot's reference is gone
    EXPECT_EQ(manager_->GetRenderer(), nullptr);
    EXPECT_EQ(manager_->GetNativeDevice(), nullptr);
    EXPECT_EQ(manager_->GetComponentFactory(), nullptr);
    EXPECT_EQ(manager_->RenderFrame(), E_FAIL);
    manager_->Shutdown();
    // Still 2 after the second Shutdown: the callbacks did not run again.
    EXPECT_EQ(g_order, 2);
    const std::string log = capture_.Read();
    EXPECT_EQ(CountOf(log, "LEAK (CLib3DComponentFactory)"), 0u) << log;
}

TEST(ComponentFactory, MakesOnlyTheDirect3D9RendererAndNoAnimationCore)
{
    CLib3DComponentFactory factory;
    EXPECT_EQ(factory.CreateRenderer(2, nullptr), E_FAIL);
    EXPECT_EQ(factory.GetRenderer(), nullptr);
    // Kind 0 succeeds without making anything and kind 1 is refused, so the pointer stays null
    // after both.
    EXPECT_EQ(factory.CreateAnimationCore(0), S_OK);
    EXPECT_EQ(factory.CreateAnimationCore(1), E_FAIL);
    EXPECT_EQ(factory.GetAnimationCore(), nullptr);
}

} // namespace
} // namespace bxtest
