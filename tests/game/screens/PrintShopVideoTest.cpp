// The print shop and the game's display: full screen with multisampling, the device is reset
// without it while the print shop is shown and with it again on Back (the back buffer read
// back); a window or a setting of 0 leaves the device alone; a lost device marks the preview
// for a refresh through the shell's device-lost handling.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/foundation/CProcessManager.h"
#include "engine/foundation/DebugLog.h"
#include "engine/foundation/PrefsFile.h"
#include "engine/render/CDrawManager.h"
#include "engine/render/CResourceManager.h"
#include "engine/ui/CCustomListBox.h"
#include "game/screens/CPrintShopWnd.h"
#include "game/screens/CPrintingWnd.h"
#include "game/screens/PrintDeviceWork.h"
#include "game/shell/CBXShell.h"
#include "game/shell/CBXShellDrawManagerHost.h"
#include "game/shell/GameScreens.h"
#include "game/shell/Preferences.h"
#include "platform/d3d9/D3D9.h"
#include "platform/d3d9/D3DXGdi.h"
#include "platform/d3d9/DeviceHooks.h"
#include "platform/win32/Windows.h"
#include "tests/game/screens/PrintShopDrawSupport.h"
#include "tests/game/shell/ShellStandIns.h"
#include "tests/platform/print/PrivateCups.h"

namespace fs = std::filesystem;

namespace {

CBXShell& Shell()
{
    static CBXShell* shell = [] {
        const fs::path install = shellstandins::Home() / "install";
        fs::create_directories(install);
        fs::current_path(install);
        auto* made = new CBXShell();
        SetGameShell(made);
        return made;
    }();
    return *shell;
}

// The samples of the device's back buffer (0 for none), or -1 when it cannot be read; read on
// the thread that holds the device.
int BackBufferSamples()
{
    int samples = -1;
    RunPrintDeviceWork("Test back buffer", [&]() -> HRESULT {
        IDirect3DDevice9* device = GetDrawManager() ? GetDrawManager()->GetNativeDevice() : nullptr;
        IDirect3DSurface9* back = nullptr;
        if (!device || device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back) != D3D_OK || !back) return E_FAIL;
        D3DSURFACE_DESC desc{};
        back->GetDesc(&desc);
        back->Release();
        samples = static_cast<int>(desc.MultiSampleType);
        return S_OK;
    });
    return samples;
}

class PrintShopVideoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Shell();
        prefs = std::make_unique<PrefsFile>((shellstandins::Home() / "video.ini").string().c_str(), false);
        SetPreferences(prefs.get());
        ASSERT_EQ(CreateResourceManager(), S_OK);
    }
    void TearDown() override
    {
        delete shop;
        shop = nullptr;
        SetPreferences(nullptr);
        Shell().ShutdownGraphics();
        if (HWND window = Shell().m_mainWindow) {
            ReleaseDC(window, Shell().m_deviceContext);
            Shell().m_deviceContext = nullptr;
            Shell().m_mainWindow = nullptr;
            DestroyWindow(window);
        }
        UnregisterClassA(Shell().GetTitle(), nullptr);
        Shell().m_renderThread = 0;
        prefs.reset();
        fs::remove(shellstandins::Home() / "video.ini");
    }
    void Start(int32_t fullscreen, int32_t multisample)
    {
        Shell().m_fullscreen = fullscreen;
        Shell().m_width = 640;
        Shell().m_height = 480;
        Shell().m_multisample = multisample;
        prefs->WriteInt("Video", "DisplayWidth", 640);
        prefs->WriteInt("Video", "DisplayHeight", 480);
        prefs->WriteInt("Video", "Fullscreen", fullscreen);
        prefs->WriteInt("Video", "Multisample", multisample);
        ASSERT_EQ(Shell().InitializeShellWindow(nullptr, SW_SHOW), 0);
        shop = static_cast<CPrintShopWnd*>(CreatePrintShopWnd(nullptr));
        ASSERT_NE(shop, nullptr);
    }
    void Back() { shop->HandleEvent(shop, MWinMsg::Word(MWinMsg::ButtonClicked) | CPrintShopWnd::kBack, 0, 0); }

    std::unique_ptr<PrefsFile> prefs;
    CPrintShopWnd* shop = nullptr;
};

TEST_F(PrintShopVideoTest, FullScreenMultisamplingIsOffWhileThePrintShopIsShown)
{
    Start(1, 4);
    SetGameRootNode();
    ASSERT_EQ(BackBufferSamples(), 4);
    shop->OnShow();
    EXPECT_EQ(BackBufferSamples(), 0);
    EXPECT_FALSE(GetDrawManager()->IsDeviceLost());
    EXPECT_EQ(GetDrawManager()->RenderFrame(), D3D_OK);
    EXPECT_TRUE(shop->IsPreviewRefreshPending());   // the preview went with the device's memory
    Back();
    EXPECT_EQ(BackBufferSamples(), 4);
    EXPECT_EQ(Shell().m_width, 640);
    EXPECT_EQ(Shell().m_fullscreen, 1);
    EXPECT_EQ(GetDrawManager()->RenderFrame(), D3D_OK);
}

TEST_F(PrintShopVideoTest, TheRenderThreadResetsTheDeviceForThePrintShop)
{
    Shell().m_renderThread = 1;
    Start(1, 4);
    ASSERT_EQ(BackBufferSamples(), 4);
    shop->OnShow();
    EXPECT_EQ(BackBufferSamples(), 0);
    EXPECT_TRUE(shop->IsPreviewRefreshPending());
    Back();
    EXPECT_EQ(BackBufferSamples(), 4);
    EXPECT_FALSE(GetDrawManager()->IsDeviceLost());
}

TEST_F(PrintShopVideoTest, AWindowOrASettingOfZeroLeavesTheDeviceAlone)
{
    const struct {
        int32_t fullscreen, multisample;
    } cases[] = {{0, 4}, {1, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fullscreen);
        Start(c.fullscreen, c.multisample);
        const int before = BackBufferSamples();
        ASSERT_EQ(before, c.multisample);
        shop->OnShow();
        EXPECT_EQ(BackBufferSamples(), before);
        EXPECT_FALSE(shop->IsPreviewRefreshPending());   // no reset happened
        Back();
        EXPECT_EQ(BackBufferSamples(), before);
        TearDown();
        shop = nullptr;
        SetUp();
    }
}

// Through the game's processes the notice stays up for a short wait (frames are drawn in it)
// before the print holds the main thread.
TEST_F(PrintShopVideoTest, TheNoticeIsUpForTheWaitBeforePrinting)
{
    bxtest::PrivateCups cups;   // without a default printer
    ASSERT_TRUE(cups.running());
    Start(0, 0);
    ASSERT_EQ(SetResourceBaseFolder("gfx"), S_OK);
    StringTableManager strings;
    bxtest::LoadPrintShopContent(GetDrawManager(), strings);
    const std::string log = (shellstandins::Home() / "notice.err").string();
    SetDebugLogPath(log.c_str());
    auto* processes = new CProcessManager;
    Shell().SetProcessManager(processes);
    shop->LoadLayout();
    for (int pass = 0; pass < 50 && !shop->IsReady(); ++pass) GetDrawManager()->ExecuteTaskPass();
    ASSERT_TRUE(shop->IsReady());
    static_cast<classEditFieldWin*>(shop)->Show();
    processes->UpdateProcesses(16);   // the one-shot refill
    ASSERT_EQ(shop->GetList()->GetEntryCount(), 3);

    ASSERT_TRUE(shop->StartPrint());
    CPrintingWnd* notice = shop->GetPrintingNotice();
    EXPECT_FALSE(notice->IsHiddenInTree());
    for (int frame = 0; frame < 5; ++frame) processes->UpdateProcesses(16);   // 80 ms of frames
    EXPECT_FALSE(notice->IsHiddenInTree());
    EXPECT_EQ(bxtest::readFile(log).find("Printing Started"), std::string::npos);
    for (int frame = 0; frame < 4; ++frame) processes->UpdateProcesses(16);
    const std::string written = bxtest::readFile(log);
    EXPECT_NE(written.find("Printing Started"), std::string::npos) << written;
    EXPECT_NE(written.find("FAILED to print because there is no default printer"), std::string::npos) << written;
    EXPECT_TRUE(notice->IsHiddenInTree());
    EXPECT_FALSE(processes->HasProcesses());

    bxtest::DestroyPosterWindows();
    delete shop;
    shop = nullptr;
    Shell().SetProcessManager(nullptr);
    delete processes;
    bxtest::UnloadPrintShopContent();
}

TEST_F(PrintShopVideoTest, ADeviceLossMarksThePreviewForARefresh)
{
    Start(0, 0);
    SetGameRootNode();
    EXPECT_FALSE(shop->IsPreviewRefreshPending());
    // The game's frame finds the device lost and runs the shell's device-lost handling.
    bx::d3d9::SimulateDeviceLoss(GetDrawManager()->GetNativeDevice());
    GetDrawManager()->RenderFrame();
    ASSERT_TRUE(GetDrawManager()->IsDeviceLost());
    EXPECT_TRUE(shop->IsPreviewRefreshPending());
    for (int pass = 0; pass < 5 && GetDrawManager()->IsDeviceLost(); ++pass) Shell().OnDeviceReset();
    EXPECT_FALSE(GetDrawManager()->IsDeviceLost());
    shop->HandleEvent(shop, MWinMsg::Word(MWinMsg::MouseMove), 0, 0);
    EXPECT_FALSE(shop->IsPreviewRefreshPending());
    // Without a print shop the shell has no one to tell.
    delete shop;
    shop = nullptr;
    EXPECT_EQ(GetDeviceLostNotice(), nullptr);
    Shell().OnDeviceLost();
}

} // namespace
