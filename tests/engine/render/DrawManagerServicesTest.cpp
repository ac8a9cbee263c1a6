// The draw manager with the resource manager on an offscreen device: the screen-space effect
// from the cache or through its task, maintenance every 60 frames, queued ambient colour and
// screen shots, wrapper forwarders, fonts across a device loss, the release of the global
// manager at shut-down, and the animated cursor with its folder settings.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "engine/render/CAnimatedMouseCursor.h"
#include "engine/render/CDrawManagerNode.h"
#include "engine/render/CEffectWrapper.h"
#include "engine/render/CFontManager.h"
#include "engine/render/CIndexBufferWrapper.h"
#include "engine/render/CInitialize2DScreenSpaceEffectTask.h"
#include "engine/render/CSurfaceWrapper.h"
#include "engine/render/CTextureWrapper.h"
#include "engine/render/CVertexBufferWrapper.h"
#include "engine/render/IGFXSurface.h"
#include "platform/d3d9/DeviceHooks.h"
#include "tests/engine/foundation/FoundationTestLog.h"
#include "tests/engine/render/HostDouble.h"
#include "tests/engine/render/ResourceFixture.h"

namespace bxtest {
namespace {

namespace fs = std::filesystem;

class DrawManagerServicesTest : public ResourceTest {
protected:
    void SetUp() override
    {
        ResourceTest::SetUp();
        host_.window = window_;
        host_.displayWidth = 64;
        host_.displayHeight = 48;
    }
    void TearDown() override
    {
        if (root_) root_->Release();
        root_ = nullptr;
        if (manager_) manager_->ReleaseRootNodes();
        ResourceTest::TearDown();
    }
    // A new draw manager made after the installed content's effects were indexed, as the game
    // indexes them before it makes its device.
    void RecreateWithContentEffects(CDrawManager* fresh = nullptr)
    {
        if (renderer_) renderer_->Release();
        renderer_ = nullptr;
        delete manager_;   // ends the global resource manager too
        ASSERT_EQ(GetResourceManager(), nullptr);
        ASSERT_EQ(CreateResourceManager(), S_OK);
        resources_ = GetResourceManager();
        ASSERT_EQ(SetResourceBaseFolder("gfx"), S_OK);
        ASSERT_EQ(AddResourceFolder((contentDir() / "Gfx" / "fx").string().c_str(), "*.fx"), S_OK);
        manager_ = fresh ? fresh : new CDrawManager;
        SetDrawManager(manager_);
        int32_t windowed = 1, multisample = 0;
        ASSERT_EQ(manager_->InitializeDevice(window_, 64, 48, &windowed, &multisample), S_OK);
        renderer_ = manager_->GetRenderer();
    }
    // A root without a scene: frames need one, nothing is drawn.
    void SetEmptyRoot()
    {
        root_ = CreateDrawManagerNode(nullptr);
        root_->AddRef();
        manager_->SetRootNode(root_);
    }
    // A cursor folder holding the image (a strip of frames, colour from the coordinates) and
    // the definition text.
    std::string CursorFolder(const char* image, uint32_t width, const char* definition)
    {
        const fs::path folder = dir_.path() / "Cursors";
        fs::create_directories(folder);
        if (image) WriteImage(folder / image, width, 32, 1, 3);
        std::ofstream(folder / "Default.ini") << definition;
        return folder.string();
    }
    void RunPasses(int passes)
    {
        for (int i = 0; i < passes; ++i) manager_->ExecuteTaskPass();
    }

    HostDouble host_;
    LogCapture capture_;
    CDrawManagerNode* root_ = nullptr;
};

TEST_F(DrawManagerServicesTest, TheScreenSpaceEffectComesFromTheCacheOrItsTask)
{
    EXPECT_FALSE(manager_->HasScreenSpaceEffect());   // the index was empty at creation
    EXPECT_EQ(CountOf(capture_.Read(), "No screen-space effect"), 1u);
    RecreateWithContentEffects();
    EXPECT_TRUE(manager_->HasScreenSpaceEffect()) << capture_.Read();

    CEffectWrapper* effect = resources_->GetEffect("Gfx\\fx\\ScreenSpace.fx", false, false);
    ASSERT_NE(effect, nullptr);
    effect->ReleaseObject();
    EXPECT_EQ(manager_->InitializeScreenSpaceEffect(effect), E_FAIL);
    auto* task = new CInitialize2DScreenSpaceEffectTask(effect);
    task->AddRef();
    EXPECT_STREQ(task->GetName(), "Initialize2DScreenSpaceEffectTask");
    task->Execute();
    EXPECT_FALSE(task->IsDone());   // not loaded: tried again next pass
    ASSERT_EQ(effect->Reload(), S_OK);
    task->Execute();
    EXPECT_TRUE(task->IsDone());
    task->Release();
    EXPECT_TRUE(manager_->HasScreenSpaceEffect());
    effect->Release();
}

// Counts the reset hook's runs.
class ResetCountingDrawManager : public CDrawManager {
public:
    void OnDeviceReset() override
    {
        ++resets;
        CDrawManager::OnDeviceReset();
    }
    int resets = 0;
};

TEST_F(DrawManagerServicesTest, ReloadingALoadedEffectRunsTheResetHook)
{
    auto* counting = new ResetCountingDrawManager;
    RecreateWithContentEffects(counting);
    CEffectWrapper* effect = resources_->GetEffect("Gfx\\fx\\ScreenSpace.fx", false, false);
    ASSERT_NE(effect, nullptr);
    ASSERT_TRUE(effect->IsLoaded());
    const int before = counting->resets;
    EXPECT_EQ(effect->Reload(), S_OK);
    EXPECT_EQ(counting->resets, before + 1);
    EXPECT_TRUE(effect->IsLoaded());
    effect->ReleaseObject();
    EXPECT_EQ(effect->Reload(), S_OK);   // not loaded: a load, no reset
    EXPECT_EQ(counting->resets, before + 1);
    EXPECT_TRUE(effect->IsLoaded());
    effect->Release();
}

TEST_F(DrawManagerServicesTest, MaintenanceRunsEverySixtyFrames)
{
    CSurfaceWrapper* blank = resources_->GetSurface("blank", 8, 8, 21, 1, true, false);
    ASSERT_NE(blank, nullptr);
    ASSERT_TRUE(blank->IsLoaded());
    blank->Release();   // the cache's reference keeps the wrapper
    SetEmptyRoot();
    for (int frame = 1; frame < 60; ++frame) ASSERT_EQ(manager_->RenderFrame(), S_OK);
    EXPECT_TRUE(blank->IsLoaded());
    ASSERT_EQ(manager_->RenderFrame(), S_OK);
    EXPECT_FALSE(blank->IsLoaded());   // nobody but the cache held it
}

TEST_F(DrawManagerServicesTest, AmbientColourAndScreenShotsGoThroughTheQueue)
{
    ASSERT_EQ(manager_->UpdateAmbientColor(0xFF102030u), S_OK);
    DWORD ambient = 0;
    manager_->GetNativeDevice()->GetRenderState(D3DRS_AMBIENT, &ambient);
    EXPECT_EQ(ambient, 0xFF102030u);   // the device thread ran it at once
    EXPECT_EQ(manager_->GetPendingTaskCount(), 0u);

    EXPECT_EQ(manager_->TakeScreenShot(nullptr, 3), E_INVALIDARG);
    const std::string shot = (dir_.path() / "shot.png").string();
    ASSERT_EQ(manager_->TakeScreenShot(shot.c_str(), 3), S_OK);
    GFXImageInfo info{};
    ASSERT_EQ(renderer_->GetImageInfoFromFile(shot.c_str(), &info), S_OK);
    EXPECT_EQ(info.width, 64u);
    EXPECT_EQ(info.height, 48u);
}

TEST_F(DrawManagerServicesTest, WrapperForwardersNeedAWrapper)
{
    EXPECT_EQ(manager_->SetVertexBuffer(0, nullptr, 0, 24), E_FAIL);
    EXPECT_EQ(manager_->SetIndexBuffer(nullptr), E_FAIL);
    CVertexBufferWrapper* vertices = resources_->GetVertexBuffer("vb", 240, 0, 0, true, false);
    CIndexBufferWrapper* indices = resources_->GetIndexBuffer("ib", 60, false, 0, 0, true, false);
    ASSERT_TRUE(vertices && indices);
    const LONG held = vertices->GetRefCount();
    EXPECT_EQ(manager_->SetVertexBuffer(0, vertices, 0, 24), S_OK);
    EXPECT_EQ(manager_->SetIndexBuffer(indices), S_OK);
    EXPECT_EQ(vertices->GetRefCount(), held);   // the call's reference is given back
    manager_->GetNativeDevice()->SetStreamSource(0, nullptr, 0, 0);
    manager_->GetNativeDevice()->SetIndices(nullptr);
    vertices->Release();
    indices->Release();
}

TEST_F(DrawManagerServicesTest, FontsAreOwnedAndToldOfDeviceLossAndReset)
{
    ASSERT_NE(manager_->GetFontManager(), nullptr);
    std::string name;
    ASSERT_EQ(manager_->GetFont(&name, "DejaVu Sans", -16, 1, 0, true, true), S_OK);
    EXPECT_EQ(manager_->GetFontManager()->GetFontCount(), 1u);
    std::string bold;
    ASSERT_EQ(manager_->GetFont(&bold, "DejaVu Sans", -16, 1, 0, false, true), S_OK);
    EXPECT_EQ(bold, name);   // weight 1 is bold both times: the same font
    ID3DXFont* font = manager_->GetFontManager()->GetFont(name.c_str());
    ASSERT_NE(font, nullptr);

    bx::d3d9::SimulateDeviceLoss(manager_->GetNativeDevice());
    manager_->OnDeviceLost();
    EXPECT_EQ(manager_->ValidateDevice(), CDrawManager::kDeviceStillLost);
    EXPECT_EQ(manager_->ValidateDevice(), S_OK);   // the reset tells the fonts
    RECT rect{0, 0, 64, 48};
    EXPECT_GT(font->DrawTextA(nullptr, "Ok", -1, &rect, 0, 0xFFFFFFFFu), 0);
    font->Release();
    manager_->Shutdown();
    EXPECT_EQ(manager_->GetFontManager(), nullptr);
}

TEST_F(DrawManagerServicesTest, ShutDownEndsTheGlobalResourceManagerOrReportsItsLeak)
{
    manager_->Shutdown();
    EXPECT_EQ(GetResourceManager(), nullptr);
    EXPECT_EQ(CountOf(capture_.Read(), "has leaked"), 0u);
    resources_ = nullptr;

    CDrawManager second;
    SetDrawManager(&second);
    int32_t windowed = 1, multisample = 0;
    ASSERT_EQ(second.InitializeDevice(window_, 64, 48, &windowed, &multisample), S_OK);
    CResourceManager* kept = AcquireResourceManager();   // a scoped use never ended
    second.Shutdown();
    // The slot's own reference and the one never given back.
    EXPECT_EQ(CountOf(capture_.Read(), "WARNING: GameUninitialize: Global Resource Manager has leaked.  Refs: 2"), 1u);
    EXPECT_EQ(kept->Release(), 1);
    EXPECT_EQ(kept->Release(), 0);
    EXPECT_EQ(GetResourceManager(), nullptr);
    SetDrawManager(manager_);
}

TEST_F(DrawManagerServicesTest, ShutDownLeavesNoReferenceOfTheDeviceOrTheDirect3DObject)
{
    // Frames drawn and a device reset: the references made on the way are all given back.
    SetEmptyRoot();
    for (int i = 0; i < 3; ++i) manager_->RenderFrame();
    bx::d3d9::SimulateDeviceLoss(manager_->GetNativeDevice());
    manager_->OnDeviceLost();
    EXPECT_EQ(manager_->ValidateDevice(), CDrawManager::kDeviceStillLost);
    EXPECT_EQ(manager_->ValidateDevice(), S_OK);
    root_->Release();
    root_ = nullptr;
    manager_->ReleaseRootNodes();
    renderer_->Release();
    renderer_ = nullptr;
    manager_->Shutdown();
    const std::string log = capture_.Read();
    EXPECT_EQ(CountOf(log, "not cleared"), 0u) << log;
    EXPECT_EQ(manager_->GetNativeDevice(), nullptr);
    resources_ = nullptr;
}

TEST_F(DrawManagerServicesTest, ACursorMoveFromAnotherThreadWaitsForTheNextFrame)
{
    IDirect3DDevice9* device = manager_->GetNativeDevice();
    device->ShowCursor(FALSE);
    host_.drawnCursor = true;
    host_.mouseX = 10;
    host_.mouseY = 12;
    std::thread([&] { manager_->UpdateHardwareCursor(); }).join();
    EXPECT_EQ(device->ShowCursor(FALSE), FALSE);   // the device was left alone
    SetEmptyRoot();
    ASSERT_EQ(manager_->RenderFrame(), S_OK);
    EXPECT_EQ(device->ShowCursor(FALSE), TRUE);    // the frame moved and showed it
    ASSERT_EQ(manager_->RenderFrame(), S_OK);
    EXPECT_EQ(device->ShowCursor(FALSE), FALSE);   // once only
}

TEST_F(DrawManagerServicesTest, CursorFoldersGetATrailingSeparator)
{
    const struct {
        const char* folder;
        const char* stored;
    } cases[] = {{"Gfx\\Cursors\\Default", "Gfx\\Cursors\\Default\\"}, {"Gfx/Cursors/", "Gfx/Cursors/"},
                 {"Gfx\\Cursors\\", "Gfx\\Cursors\\"}, {"", "\\"}};
    for (const auto& c : cases) {
        CAnimatedMouseCursor cursor(c.folder, "Missing.png");
        EXPECT_EQ(cursor.GetFolder(), c.stored);
        EXPECT_TRUE(cursor.GetImageName().empty());   // no such file
        EXPECT_EQ(cursor.GetImage(), nullptr);
    }
}

TEST_F(DrawManagerServicesTest, CursorFramesCycleThirtyTimesASecond)
{
    const std::string folder = CursorFolder("Busy.png", 128, "[Busy]\nFrames=4\nHot spot x=3\nHot spot y=40\n");
    CAnimatedMouseCursor cursor((folder + "/").c_str(), "Busy.png");
    EXPECT_EQ(cursor.GetImageName(), "Busy.png");
    EXPECT_EQ(cursor.GetFrameCount(), 4);
    EXPECT_EQ(cursor.GetHotSpotX(), 3);
    EXPECT_EQ(cursor.GetHotSpotY(), 31);   // kept on the 32 x 32 cursor
    RunPasses(2);                          // the image and the surface load, frame 1 is shown
    ASSERT_TRUE(cursor.GetImage()->IsLoaded());
    EXPECT_EQ(manager_->GetActiveTaskCount() + manager_->GetPendingTaskCount(), 0u);

    std::vector<int32_t> frames;
    while (frames.size() < 5) {
        std::this_thread::sleep_for(std::chrono::milliseconds(40));   // more than one 30th
        cursor.Tick(0.0f);
        frames.push_back(cursor.GetCurrentFrame());
    }
    EXPECT_EQ(frames, (std::vector<int32_t>{2, 3, 4, 1, 2}));
    // The device cursor's surface holds frame 2: x from 32 on.
    IGFXSurface* surface = cursor.GetCursorSurface()->GetSurface(true);
    GFXLockedRect locked{};
    ASSERT_EQ(surface->LockRect(&locked, nullptr, GFXMAP_READ), S_OK);
    EXPECT_EQ(static_cast<const uint8_t*>(locked.bits)[0], 32);
    surface->UnlockRect();
    surface->Release();

    // The same image again keeps the loaded image and starts at frame 1.
    CTextureWrapper* image = cursor.GetImage();
    cursor.SetImage("Busy.png");
    EXPECT_EQ(cursor.GetImage(), image);
    EXPECT_EQ(cursor.GetCurrentFrame(), 1);
    // A cursor-tick event advances it; any other event does not.
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
    EXPECT_EQ(cursor.HandleEvent(0x80420001u, 40, 0), S_OK);
    EXPECT_EQ(cursor.GetCurrentFrame(), 2);
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
    cursor.HandleEvent(0x80430001u, 40, 0);
    EXPECT_EQ(cursor.GetCurrentFrame(), 2);
    manager_->ReleaseAllTasks();
}

TEST_F(DrawManagerServicesTest, TheInstalledCursorsLoadWithTheirSettings)
{
    const std::string folder = (contentDir() / "Gfx" / "Cursors" / "Default").string();
    const struct {
        const char* image;
        int32_t frames, hotX, hotY, width;
    } cursors[] = {{"Arrow.png", 1, 1, 2, 32}, {"DropActivist.png", 8, 16, 30, 256}};
    for (const auto& c : cursors) {
        CAnimatedMouseCursor cursor(folder.c_str(), c.image);
        EXPECT_EQ(cursor.GetImageName(), c.image);
        EXPECT_EQ(cursor.GetFrameCount(), c.frames) << c.image;
        EXPECT_EQ(cursor.GetHotSpotX(), c.hotX) << c.image;
        EXPECT_EQ(cursor.GetHotSpotY(), c.hotY) << c.image;
        RunPasses(2);
        ASSERT_NE(cursor.GetImage(), nullptr);
        ASSERT_TRUE(cursor.GetImage()->IsLoaded()) << c.image;
        EXPECT_EQ(cursor.GetImage()->GetImageWidth(), c.width);
        EXPECT_EQ(manager_->GetActiveTaskCount() + manager_->GetPendingTaskCount(), 0u) << c.image;   // shown
    }
}

TEST_F(DrawManagerServicesTest, CursorFrameCountsBelowOneCountAsOne)
{
    for (const char* definition : {"[Busy]\nHot spot x=1\n", "[Busy]\nFrames=0\n", "[Busy]\nFrames=-4\n"}) {
        const std::string folder = CursorFolder("Busy.png", 64, definition);
        CAnimatedMouseCursor cursor(folder.c_str(), "Busy.png");
        EXPECT_EQ(cursor.GetFrameCount(), 1) << definition;
        RunPasses(2);
        const uint32_t queued = manager_->GetActiveTaskCount() + manager_->GetPendingTaskCount();
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
        cursor.Tick(0.04f);
        EXPECT_EQ(cursor.GetCurrentFrame(), 1);
        EXPECT_EQ(manager_->GetActiveTaskCount() + manager_->GetPendingTaskCount(), queued);   // nothing queued
        manager_->ReleaseAllTasks();
    }
}

TEST_F(DrawManagerServicesTest, TheCursorImageIsAppliedAgainAfterAReset)
{
    const std::string folder = CursorFolder("Busy.png", 128, "[Busy]\nFrames=4\n");
    host_.drawnCursor = true;
    manager_->CreateCursor(window_, 0, folder.c_str(), "Busy.png");
    CAnimatedMouseCursor* cursor = manager_->GetCursor();
    ASSERT_NE(cursor, nullptr);
    EXPECT_EQ(cursor->GetWindow(), window_);
    RunPasses(2);
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
    EXPECT_EQ(manager_->TickCursor(0.04f), S_OK);
    EXPECT_EQ(cursor->GetCurrentFrame(), 2);
    manager_->SetCursorImage("Missing.png");   // nothing changes on the device; no name
    EXPECT_TRUE(cursor->GetImageName().empty());
    manager_->SetCursorImage("Busy.png");
    RunPasses(1);

    std::this_thread::sleep_for(std::chrono::milliseconds(40));
    manager_->ForwardCursorEvent(0x80420000u, 40, 0);
    EXPECT_EQ(cursor->GetCurrentFrame(), 2);
    // The shell's lost handler lets the device's own objects go before the reset.
    bx::d3d9::SimulateDeviceLoss(manager_->GetNativeDevice());
    manager_->OnDeviceLost();
    ASSERT_EQ(InvalidateResources(), S_OK);
    EXPECT_EQ(manager_->ValidateDevice(), CDrawManager::kDeviceStillLost);
    EXPECT_EQ(manager_->ValidateDevice(), S_OK);
    ASSERT_EQ(RestoreResources(), S_OK);
    EXPECT_EQ(cursor->GetCurrentFrame(), 1);   // re-applied from its first frame
    EXPECT_EQ(cursor->GetImageName(), "Busy.png");

    // A shell that draws no device cursor gets only the process's first cursor.
    host_.drawnCursor = false;
    manager_->CreateCursor(window_, 0, folder.c_str(), "Busy.png");
    EXPECT_EQ(manager_->GetCursor(), nullptr);
    manager_->ReleaseAllTasks();
}

} // namespace
} // namespace bxtest
